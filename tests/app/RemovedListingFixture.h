// The fixture of the tests of a listing the site no longer has: the grid
// over the program's collection with the real request queue, a real worker
// against the fake site, and the eBay clock set from the site's or not.
#pragma once
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "auctions/AuctionTexts.h"
#include "engine/executor/EbayWorker.h"
#include "engine/http/HttpStream.h"
#include "engine/http/PageDump.h"
#include "engine/requests/AuctionQueueLink.h"
#include "engine/requests/RequestQueue.h"
#include "engine/workers/RequestThreadPool.h"
#include "features/alerts/AlertManager.h"
#include "tests/app/RecordLifetimeFixture.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/SiteRouting.h"

namespace removed_listing {

// How a record and its listing stand when the answers begin.
struct RecordSetUp {
  const char* name;
  int state;
  int snipeKind;
  int maxBid;
  const char* highBidder;  // the record's and the site's
  bool ended;              // the site's page shows the end
  bool deleted;            // in the Deleted view
  void (*mark)(CAuctionItem&);
};

inline void NoMark(CAuctionItem&) {}

// The grid notice the refresh comes back with.
enum class Path { kRefresh = 5, kAdded = 21, kAddedMany = 77 };
constexpr char kUser[] = "sniper";

// The site's time now as eBay's (Pacific) clock reads it, which is what the
// program keeps for eBay's time.
inline CTime SiteEbayNow() {
  const FakePacificTime p = ToPacific(std::time(nullptr));
  return CTime(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

inline bool HoldsRemovedMark(CAuctionItem* auction) {
  char status[1024];
  FormatItemStatus(auction, status, sizeof status, 1);
  return std::string(status).find(", Removed") != std::string::npos;
}

// The grid over the program's collection with the real request queue; the
// requests are run one by one on this thread by a real worker against the
// fake site, as a worker thread runs them, so that every notice reaches the
// grid's own handlers.
class RemovedListingRefreshFixture : public RecordLifetimeFixture {
public:
  void SetUp() override {
    RecordLifetimeFixture::SetUp();
    ASSERT_EQ(InitCurlGlobal(), 0);
    ASSERT_TRUE(site.Start());
    RegisterAllFlows(site);
    CAppSettings& settings = GetAppSettings();
    m_savedCaFile = settings.CaFile;
    m_savedConnectTo = settings.ConnectTo;
    m_savedProxy = settings.UseProxy;
    UseSiteRouting(settings, site);
    LinkAuctionsWithRequestQueue();
    GetRequestQueue().ReleaseDeferredRequests();
    for (int i = 0; i < 2; ++i) {
      m_infos[i].Index = i;
      m_workers[i] = std::make_unique<CEbayWorker>(i, &m_dumps[i]);
    }
    m_savedClock[0] = GetEbayClock().SyncLocalTime;
    m_savedClock[1] = GetEbayClock().SyncEbayTime;
    // Lost alerts as the program's defaults have them: on, with their line
    // in the alert messages.
    m_savedAlerts = GetGlobalAlertSettings();
    GetGlobalAlertSettings().Masks[kAlertLost] = 0x13;
  }
  void TearDown() override {
    GetRequestQueue().ClearRequestQueue(1);
    for (auto& worker : m_workers) worker.reset();
    CAppSettings& settings = GetAppSettings();
    CopyItemText(settings.CaFile, m_savedCaFile.c_str());
    CopyItemText(settings.ConnectTo, m_savedConnectTo.c_str());
    settings.UseProxy = m_savedProxy;
    GetEbayClock().SyncLocalTime = m_savedClock[0];
    GetEbayClock().SyncEbayTime = m_savedClock[1];
    site.Stop();
    CleanupCurlGlobal();
    GetGlobalAlertSettings() = m_savedAlerts;
    GetAlertManager().DropQueued();
    RecordLifetimeFixture::TearDown();
  }

  void SetClock(bool synchronised) {
    CEbayClock& clock = GetEbayClock();
    clock.SyncLocalTime = CurrentTime();
    clock.SyncEbayTime = synchronised ? SiteEbayNow() : TimeNotSet.Get();
  }

  // The listing on the site and the record in the list (or the Deleted
  // view) as the kind says.
  CAuctionItem* Make(const RecordSetUp& kind, const std::string& number) {
    site.WithState([&](FakeSiteState& s) {
      FakeItem& item = s.AddItem(number, "Pocket watch", 1200, s.Now() + 3600);
      item.seller = "oldsalt";
      item.highBidder = kind.highBidder;
      item.bidCount = 2;
      item.fields["gone"] = "1";
      if (kind.ended) item.fields["ended"] = "1";
      return 0;
    });
    CAuctionItem* auction = Listed(number.c_str(), kind.state);
    auction->SnipeKind = kind.snipeKind;
    auction->MaxBid = kind.maxBid;
    auction->LeadSeconds = kind.snipeKind == kSnipeAtBidTime ? 10 : 0;
    auction->BuyItNowPrice = 2500;
    auction->SetBidUserId(kUser, 0);
    CopyItemText(auction->HighBidder, kind.highBidder);
    kind.mark(*auction);
    if (kind.deleted) {
      // Deleted while its refresh was queued: the refresh still runs.
      CObjectList& listed = ListedOf(GetAuctionList());
      listed.DetachAt(listed.IndexOf(auction));
      DeletedOf(GetAuctionList()).Add(auction);
      auction->State |= kStateDeleted;
    }
    return auction;
  }

  void SiteHas(const std::string& number, bool has) {
    site.WithState([&](FakeSiteState& s) { return s.items[number].fields["gone"] = has ? "0" : "1"; });
  }

  static bool IsListed(CAuctionItem* auction) {
    CAuctionList& list = GetAuctionList();
    if (!list.Lock(kLockData)) return false;
    const bool listed = ListedOf(list).IndexOf(auction) >= 0 || DeletedOf(list).IndexOf(auction) >= 0;
    list.Unlock(kLockData);
    return listed;
  }

  // Queues the refresh of the path (with a second auction for the code
  // that reports a list of several) and runs what the queue holds.
  void Refresh(Path path, CAuctionItem* auction, CAuctionItem* companion) {
    CObjectList items(auction, false);
    if (path == Path::kAddedMany) items.Add(companion);
    const int refreshKind = path == Path::kRefresh ? 0 : 1;
    ASSERT_EQ(GetAuctionList().QueueItemRequests(0, grid.m_hWnd, items, 0, 0, refreshKind, 0, 60),
              items.GetSize());
    RunQueued();
  }
  void RunQueued() {
    while (CRequest* request = GetRequestQueue().GetNextRequest(0, 0, 0))
      GetRequestThreadPool().RunRequest(m_infos[0], *m_workers[0], request);
    PumpPosted();
  }
  static void PumpPosted() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }

  FakeAuctionSite site;
  CWorkerThreadInfo m_infos[2];
  CPageDump m_dumps[2];
  std::unique_ptr<CEbayWorker> m_workers[2];

private:
  std::string m_savedCaFile, m_savedConnectTo;
  int m_savedProxy = 0;
  CTime m_savedClock[2];
  CAlertSettings m_savedAlerts;
};

}  // namespace removed_listing
