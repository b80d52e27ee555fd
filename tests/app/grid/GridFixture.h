// Shared helpers of the auction grid's tests: the process's locks, auction
// records made from a few fields, and a request port that records what the
// grid queues instead of queueing it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/RequestQueuePort.h"
#include "base/ObjectList.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"
#include "settings/AppSettings.h"
#include "settings/ItemFlag.h"
#include "settings/ProfileStore.h"
#include "site/Currency.h"
#include "tests/support/TestDataRoot.h"

// The numbered locks of this process: made again whenever another suite
// closed them.
inline void EnsureGridTestLocks() {
  static bool settingsReady = false;
  UseTestDataRoot();
  if (AcquireLock(kLockData)) {
    ReleaseLock(kLockData);
  } else {
    std::string scope = ".app" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  }
  if (settingsReady) return;
  CAppSettings& settings = GetAppSettings();
  SetProfileFolder(settings.GetSettingsFolder().c_str());
  if (settings.ItemFlags.IsEmpty()) FillItemFlags(settings.ItemFlags);
  settingsReady = true;
}

// An open auction in US dollars with the given item number and title.
inline CAuctionItem* MakeAuction(const char* number, const char* title, int state = kStateOpen) {
  auto* a = new CAuctionItem(0);
  CopyItemText(a->ItemNumber, number);
  CopyItemText(a->Title, title);
  a->State = state;
  a->ListingKind = kListingAuction;
  a->Currency = &GetCurrencyTable()[kUsDollarId];
  a->SellerFeedback = -1;
  a->HighBidderFeedback = -1;
  a->AddedTime = CTime(2026, 4, 1, 12, 0, 0);
  a->EndTime = CurrentTime() + CTimeSpan(10 * 86400);
  return a;
}

// Owns the test's auctions.
struct AuctionSet {
  CObjectList list{true};
  CAuctionItem* Add(CAuctionItem* a) {
    list.Add(a);
    return a;
  }
  CAuctionItem* At(int i) const { return static_cast<CAuctionItem*>(list.GetAt(i)); }
};

// A request port that records each request (type, priority, item) and
// queues nothing. Installed for the life of the object.
class RecordingPort {
public:
  struct Call {
    int type;
    int priority;
    CObject* item;
  };
  RecordingPort() {
    m_saved = GetRequestQueuePort();
    Current() = this;
    GetRequestQueuePort().AddRequest = &Add;
  }
  ~RecordingPort() {
    GetRequestQueuePort() = m_saved;
    Current() = nullptr;
  }
  std::vector<Call> calls;

private:
  static RecordingPort*& Current() {
    static RecordingPort* port = nullptr;
    return port;
  }
  static CRequest* Add(uint32_t, int type, CObject* item, HWND, int priority, int, CRequest*, int, uint32_t,
                       uint32_t, int, uint32_t, QueueWakeups*) {
    if (Current() != nullptr) Current()->calls.push_back({type, priority, item});
    return nullptr;
  }
  RequestQueuePort m_saved;
};
