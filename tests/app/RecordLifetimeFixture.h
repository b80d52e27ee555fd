// The program's collection shown in a real auction grid that is the
// collection's notice window (as the main window sets it up), freed records
// poisoned, questions answered Yes and recorded, and the helpers that free
// what the sweep may free: what the tests of record lifetime and of the
// windows that hold auctions share.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/grid/AuctionGridCtrl.h"
#include "app/itemdialogs/BidSignInTest.h"
#include "app/grid/GridColumns.h"
#include "auctions/AuctionItemPool.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "engine/requests/RequestQueue.h"
#include "engine/workers/RequestThreadPool.h"
#include "settings/EbayAccount.h"
#include "site/EbayClock.h"
#include "site/SiteTable.h"
#include "tests/app/grid/GridFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/AuctionListAccess.h"

namespace lifetime_test {

// The texts of the questions and messages the model and the dialogs showed.
inline std::vector<std::string>& Told() {
  static std::vector<std::string> told;
  return told;
}
inline int TellYes(HWND, const char* text, const char*, UINT) {
  Told().push_back(text != nullptr ? text : "");
  return IDYES;
}
// Whether something the user was told names the number as gone.
inline bool ToldGone(const std::string& number) {
  for (const std::string& text : Told())
    if (text.find("no longer in the list") != std::string::npos && text.find(number) != std::string::npos)
      return true;
  return false;
}

// Lets the UI thread handle what is posted to it (as the program's message
// loop does), then frees what the sweep may free. The removed records are
// aged past any keeping time first, so that only what still holds a record
// keeps it. The number of records freed.
inline int Sweep() {
  PumpUntil([] { return false; }, 30);
  CAuctionList& list = GetAuctionList();
  if (!list.Lock(kLockData)) return 0;
  const CTime old = CurrentTime() - CTimeSpan(24 * 3600);
  for (CObject* object : RemovedOf(list)) static_cast<CAuctionItem*>(object)->DeletedTime = old;
  list.Unlock(kLockData);
  return list.SweepRemovedItems();
}

// The clean-up options for a test, set and put back: auto-delete all closed
// auctions ended autoDeleteDays ago, purge deleted ones ended deletedDays ago.
class CleanupDays {
public:
  CleanupDays(int autoDeleteDays, int deletedDays) : m_saved(GetAppSettings()) {
    CAppSettings& settings = GetAppSettings();
    settings.AutoDeleteDays = autoDeleteDays;
    settings.AutoDeleteType = 0;
    settings.DeletedItemsDays = deletedDays;
  }
  ~CleanupDays() {
    CAppSettings& settings = GetAppSettings();
    settings.AutoDeleteDays = m_saved.AutoDeleteDays;
    settings.AutoDeleteType = m_saved.AutoDeleteType;
    settings.DeletedItemsDays = m_saved.DeletedItemsDays;
  }

private:
  struct Saved {
    explicit Saved(const CAppSettings& s)
        : AutoDeleteDays(s.AutoDeleteDays),
          AutoDeleteType(s.AutoDeleteType),
          DeletedItemsDays(s.DeletedItemsDays) {}
    int AutoDeleteDays, AutoDeleteType, DeletedItemsDays;
  } m_saved;
};

// The item dialog's bid without its questions, for a test: no confirmation,
// every sign-in test answered "signed in", the eBay clock in step, and the
// default account "sniper" (password "hunter2"); all put back after.
class QuietBidding {
public:
  QuietBidding() : m_confirm(GetAppSettings().ConfirmBid) {
    CAppSettings& settings = GetAppSettings();
    if (settings.Sites.IsEmpty()) FillSiteTable(settings.Sites);
    settings.ConfirmBid = 0;
    SetSignInTester([](HWND, CEbayAccount*) { return 1; });
    CEbayClock& clock = GetEbayClock();
    clock.SyncLocalTime = CurrentTime();
    clock.SyncEbayTime = clock.SyncLocalTime;
    m_account = new CEbayAccount;
    m_account->SetUserName("sniper");
    m_account->SetPassword("hunter2");
    m_account->IsDefault = 1;
    EXPECT_EQ(settings.AddAccount(m_account), 1);
  }
  ~QuietBidding() {
    CAppSettings& settings = GetAppSettings();
    EXPECT_EQ(settings.RemoveAccount(m_account), 1);
    settings.ConfirmBid = m_confirm;
    SetSignInTester(nullptr);
  }
  QuietBidding(const QuietBidding&) = delete;
  QuietBidding& operator=(const QuietBidding&) = delete;

private:
  int m_confirm;
  CEbayAccount* m_account = nullptr;
};

// Every row the grid shows is a record of the list its view draws from.
inline bool RowsAreListed(CAuctionGridCtrl& grid) {
  CAuctionList& list = GetAuctionList();
  const CObjectList& source = grid.CurrentView().ViewId == kViewDeleted ? DeletedOf(list) : ListedOf(list);
  for (int row = 0; row < grid.GetItemCount(); ++row) {
    CAuctionItem* shown = grid.GetRowAuction(row);
    if (shown == nullptr || source.IndexOf(shown) < 0) return false;
  }
  return grid.GetItemCount() == grid.ShownRows().GetSize();
}

// What a refresh that finds the auction gone from eBay tells the grid; with
// a later result, another worker's refresh of the auction stored that one
// before the grid took the notice.
inline void RefreshFindsGone(HWND grid, CAuctionItem* auction, int laterResult = 0) {
  constexpr int kResultItemGone = 220;
  auction->LastResult = laterResult != 0 ? laterResult : kResultItemGone;
  ++auction->NotFoundCount;
  RequestOutcome outcome;
  outcome.Auction = auction;
  outcome.Item = auction;
  outcome.Type = 702;
  outcome.Result = kResultItemGone;
  CUiMessage message;
  SendUiMessageTo(&message, grid, kUiRefreshed, &outcome, 0);
}

// The main window's stand-in: records the events the grid and the
// collection post to it.
class RecordingHost : public CWnd {
public:
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    a.cx = 800;
    a.cy = 400;
    return Create(a);
  }
  int EventsOf(int code) const {
    int count = 0;
    for (int seen : events)
      if (seen == code) ++count;
    return count;
  }
  std::vector<int> events;

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_APP_EVENT) {
      events.push_back(static_cast<int>(wp));
      return 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
};

}  // namespace lifetime_test

// The grid over the program's collection, its notice window.
class RecordLifetimeFixture : public ::testing::Test {
public:
  void SetUp() override {
    EnsureGridTestLocks();
    AuctionItemPool::SetPoisonFreedRecords(true);
    CAuctionList& list = GetAuctionList();
    EXPECT_TRUE(ClearCollection(list));
    // A request an earlier test left queued holds its record: dropped
    // first, so that the sweep leaves no record of that test behind.
    GetRequestQueue().ClearRequestQueue(1);
    lifetime_test::Sweep();
    lifetime_test::Told().clear();
    savedServices = GetAuctionListServices();
    GetAuctionListServices().AskUser = &lifetime_test::TellYes;
    ASSERT_TRUE(host.Make());
    RECT rc = {0, 0, 800, 300};
    ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE | GS_ONDEMAND, rc, host.m_hWnd, 1));
    grid.InitAuctionGrid(host.m_hWnd, nullptr, &list, &columns);
    savedNoticeWindow = list.NoticeWindow;
    savedOwner = list.GetOwner();
    list.NoticeWindow = grid.m_hWnd;
    list.Init(nullptr, host.m_hWnd);
    ShowView(kViewAll);
  }
  void TearDown() override {
    CAuctionList& list = GetAuctionList();
    grid.DestroyWindow();
    host.DestroyWindow();
    list.NoticeWindow = savedNoticeWindow;
    list.Init(nullptr, savedOwner);
    EXPECT_TRUE(ClearCollection(list));
    // A request an earlier test left queued holds its record: dropped
    // first, so that the sweep leaves no record of that test behind.
    GetRequestQueue().ClearRequestQueue(1);
    lifetime_test::Sweep();
    if (list.Lock(kLockData)) {
      PendingOf(list).RemoveAll();
      list.Unlock(kLockData);
    }
    AuctionItemPool::SetPoisonFreedRecords(false);
    GetAuctionListServices() = savedServices;
  }

  CAuctionItem* Listed(const char* number, int state = kStateOpen) {
    CAuctionItem* auction = MakeAuction(number, "Pocket watch", state);
    ListedOf(GetAuctionList()).Add(auction);
    return auction;
  }
  void ShowView(int viewId) {
    ViewRecord view;
    view.Mask = ViewRecord::kViewValid;
    view.ViewId = viewId;
    grid.ApplyView(view);
  }
  bool RowsAreLive() { return lifetime_test::RowsAreListed(grid); }

  RecordingPort port;
  AuctionListServices savedServices;
  HWND savedNoticeWindow = nullptr;
  HWND savedOwner = nullptr;
  CGridColumnSet columns;
  lifetime_test::RecordingHost host;
  CAuctionGridCtrl grid;
};
