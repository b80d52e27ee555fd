// The fake auction site's list pages for the import runs: a seller's items
// on the search host in several row layouts and paging styles, and the My
// eBay sets behind the session cookie. Switches live in FakeSiteState::values:
//   "list.layout"   "li_nol" (default), "lyr", "clu"
//   "list.paging"   "next" (default: the pager block and a relative next
//                   link), "pgn" (pgn-td-l with an absolute pgn-n link),
//                   "page" (a "Page n of m" line only), "unknown" (a pgn-n
//                   link and no numbers)
//   "list.items"    item numbers of all rows, comma-separated, in page order;
//                   a number ending in "F" is a fixed-price row (no bids)
//   "list.perPage"  rows per page (3)
//   "list.repeat"   "1": every page shows page 1's rows
//   "list.redirect" a host: the first page answers with a redirect to the
//                   same address on that host, whose links are relative
//   "myebay.<set>"  item numbers of a My eBay set (watching, bidding, won,
//                   sold, unsold), comma-separated; "myebay.perPage" (25);
//   "myebay.saved"  saved searches as name|address pairs, ';'-separated.
// A My eBay page without the session cookie is the sign-in page.
#pragma once

class FakeAuctionSite;

void RegisterImportPages(FakeAuctionSite& site);
