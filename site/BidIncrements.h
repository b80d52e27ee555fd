// eBay's bid increments: how much above the current price the next bid must
// be, by the currency of the auction's site. Pure function; any thread.
#pragma once

// The increment in cents for a current price (cents) in the currency with
// that id. Each currency's ladder is read from its lowest step: the first
// step whose bound the price is below (or, for the ladders with inclusive
// bounds, at or below) gives the increment, the last step the rest.
// Currencies without a ladder (0, 13, 14, 16, 19 to 21 and unknown ids) use
// 10 % of the price.
int GetBidIncrement(int currencyId, int priceCents);
