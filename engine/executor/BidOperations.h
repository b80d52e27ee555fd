// The bid operations of the worker: the pre-bid (727), the bid (713) and
// Buy It Now (722). Each runs on the worker's stream with its tools.
#pragma once

class CAuctionItem;
class CEbayWorker;

// Each answers a result code: 400 ready (the pre-bid), 500 high bidder or
// bought, the page's code otherwise, or the transfer's code (7000 and above).
int PreBid(CEbayWorker& worker, CAuctionItem* auction);
int PlaceBid(CEbayWorker& worker, CAuctionItem* auction);
int BuyItNow(CEbayWorker& worker, CAuctionItem* auction);
