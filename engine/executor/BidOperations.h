// The bid operations of the worker: the pre-bid (727), the bid (713) and
// Buy It Now (722). Each runs on the worker's stream with its tools.
#pragma once

class CAuctionItem;
class CEbayWorker;

// Answered by the operation: 0 or a result code; kOperationNotBuilt until
// the operation exists.
int PreBid(CEbayWorker& worker, CAuctionItem* auction);
int PlaceBid(CEbayWorker& worker, CAuctionItem* auction);
int BuyItNow(CEbayWorker& worker, CAuctionItem* auction);
