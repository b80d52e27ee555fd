// CLockable: base of the records that threads share (auction records, bid
// groups, the eBay clock, log entries, requests, time ranges). It has no
// data; Lock and Unlock take and release the data lock (#1), which guards
// every such record. Any thread may call; the lock is recursive.
#pragma once
#include "framework/Object.h"
#include "base/SyncObjects.h"

class CDumpStream;

class CLockable : public CObject {
public:
  // 1 when the data lock was obtained; the argument is not used.
  virtual int Lock(int unused = 0) {
    (void)unused;
    return AcquireLock(kLockData);
  }
  virtual int Unlock() { return ReleaseLock(kLockData); }
  // Records override this to clear themselves.
  virtual void Reset() {}
  // Requests override this to write themselves into a page-dump stream.
  virtual int Describe(CDumpStream* stream) {
    (void)stream;
    return 0;
  }
};
