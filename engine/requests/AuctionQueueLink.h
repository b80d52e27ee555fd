// Joins the auction model and the request queue in both directions: the
// queue reads auction records (item number, bid time, bid group, activity)
// through CAuctionItem's locked accessors, and the model queues its requests
// through the global queue (RequestQueuePort). The core start-up calls it
// once on the UI thread before any worker or the housekeeping thread runs;
// test programs call it before they queue anything. Calling it again does no
// harm.
#pragma once

void LinkAuctionsWithRequestQueue();
