#include "engine/executor/WebSnipeOperations.h"

#include "engine/executor/OperationStatus.h"

// The web snipe exchange comes later; until then nothing is sent.
int WebSnipeGetItems(CEbayWorker&, CObject*) {
  return kOperationNotBuilt;
}

int WebSnipeSendItems(CEbayWorker&, CObject*) {
  return kOperationNotBuilt;
}
