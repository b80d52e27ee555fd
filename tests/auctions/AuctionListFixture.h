// A collection of the test's own on a simulated eBay clock, joined to the
// program's request queue, with helpers that make auctions and bid groups
// and that take what the queue holds out of it (as the workers would) so
// that each test sees exactly what was queued.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/requests/AuctionQueueLink.h"
#include "engine/requests/Request.h"
#include "engine/requests/RequestQueue.h"
#include "framework/Win.h"
#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/BidGroupList.h"
#include "site/EbayClock.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/AuctionListAccess.h"

// One request as a worker would have found it.
struct TakenRequest {
  int type = 0;
  int priority = 0;
  int message = 0;
  std::string item;
  int nextType = 0;  // the follow-up's type, 0 none
  int nextPriority = 0;
  int nextMessage = 0;
};

class AuctionListFixture : public ::testing::Test {
protected:
  // eBay's clock and the computer's agree; the bid time of the made
  // auctions is 12:00:00.
  const CTime kBidTime{2026, 4, 10, 12, 0, 0};

  void SetUp() override {
    UseTestDataRoot();
    std::string scope = ".x" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    LinkAuctionsWithRequestQueue();
    GetRequestQueue().ReleaseDeferredRequests();
    GetRequestQueue().ClearRequestQueue(1);

    CAppSettings& settings = GetAppSettings();
    m_savedOptions = static_cast<AppOptions&>(settings);
    settings.RefreshBeforeBid = 30;
    settings.RandomizeRefreshTime = 0;
    settings.RefreshFixedLess = 0;
    settings.ImportPicture = 0;
    settings.OnUnknownStatus = 0;
    ASSERT_TRUE(settings.SetAutoRefresh(900));
    settings.PreBidLead = 45;

    m_now = kBidTime - CTimeSpan(600);
    CEbayClock& clock = GetEbayClock();
    clock.SetNowSource([this] { return m_now; });
    clock.SyncLocalTime = kBidTime - CTimeSpan(3600);
    clock.SyncEbayTime = kBidTime - CTimeSpan(3600);

    m_list = std::make_unique<CAuctionList>();
    m_list->InstallModelHooks();
    GetAuctionListServices() = AuctionListServices();
    GetAuctionListServices().AskUser = [](HWND, const char*, const char*, UINT) { return s_answer; };
    s_answer = IDOK;
  }

  void TearDown() override {
    GetRequestQueue().ClearRequestQueue(1);
    m_list.reset();
    GetBidGroupList().RemoveAll();
    GetAuctionListServices() = AuctionListServices();
    GetAppSettings().RestoreOptionsForTests(m_savedOptions);
    GetEbayClock().SetNowSource(nullptr);
    GetEbayClock().Reset();
    GetSyncObjects().CloseSyncObjects();
  }

  // Seconds t from the bid time on the simulated clock.
  void SetSecond(long long t) { m_now = kBidTime + CTimeSpan(t); }

  // An open auction of the collection; with a lead, a snipe whose bid time
  // is kBidTime.
  CAuctionItem* AddAuction(const char* number, int state = kStateOpen, int leadSeconds = 0, int groupId = 0) {
    auto* auction = new CAuctionItem(0);
    CopyItemText(auction->ItemNumber, number);
    auction->State = state;
    auction->ListingKind = kListingAuction;
    auction->CurrentPrice = 1000;
    auction->GroupId = groupId;
    auction->EndTime = kBidTime + CTimeSpan(leadSeconds > 0 ? leadSeconds : 3600);
    auction->NextRefreshTime = TimeFarFuture;
    if (leadSeconds > 0) {
      auction->SnipeKind = kSnipeAtBidTime;
      auction->LeadSeconds = leadSeconds;
      auction->MaxBid = 5000;
    }
    ListedOf(*m_list).Add(auction);
    return auction;
  }

  CBidGroup* AddGroup(int winLimit) {
    CBidGroup* group = GetBidGroupList().AddGroup();
    group->Name = "Lenses";
    group->WinLimit = winLimit;
    group->RefreshSeconds = 0;
    return group;
  }

  // Takes every pending request out of the queue in the order a worker
  // would, deleting it and its follow-up, and sets the auctions idle again.
  std::vector<TakenRequest> TakeQueued() {
    std::vector<TakenRequest> taken;
    CRequestQueue& queue = GetRequestQueue();
    while (CRequest* request = queue.GetNextRequest(0, 0, 0)) {
      TakenRequest record;
      record.type = request->Type;
      record.priority = request->Priority;
      record.message = request->Message;
      record.item = request->ItemNumber;
      if (request->Next != nullptr) {
        record.nextType = request->Next->Type;
        record.nextPriority = request->Next->Priority;
        record.nextMessage = request->Next->Message;
      }
      taken.push_back(record);
      queue.RequestDone(0, request, 0, 0);
    }
    for (CObject* object : ListedOf(*m_list)) static_cast<CAuctionItem*>(object)->Activity = kActivityIdle;
    return taken;
  }

  static inline int s_answer = IDOK;
  CTime m_now;
  std::unique_ptr<CAuctionList> m_list;
  AppOptions m_savedOptions{};
};
