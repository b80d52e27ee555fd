#include "engine/executor/OtherOperations.h"

#include "engine/executor/OperationStatus.h"

// These exchanges come later; until then nothing is sent.
int DownloadFile(CEbayWorker&, CDownloadRecord*) {
  return kOperationNotBuilt;
}

int TestConnection(CEbayWorker&, CProxyTestInfo*) {
  return kOperationNotBuilt;
}

int FetchCurrencyRates(CEbayWorker&, unsigned) {
  return kOperationNotBuilt;
}

int AddToWatchList(CEbayWorker&, CAuctionItem*) {
  return kOperationNotBuilt;
}
