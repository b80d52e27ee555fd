#include "engine/executor/BidOperations.h"

#include "engine/executor/OperationStatus.h"

// The bid exchanges come with the bid engine; until then nothing is sent.
int PreBid(CEbayWorker&, CAuctionItem*) {
  return kOperationNotBuilt;
}

int PlaceBid(CEbayWorker&, CAuctionItem*) {
  return kOperationNotBuilt;
}

int BuyItNow(CEbayWorker&, CAuctionItem*) {
  return kOperationNotBuilt;
}
