// The core on a simulated clock: the program's collection, queue, clock and
// auction file in a temporary data folder, a message-only window that
// stands in for the main and list windows and records what they are told,
// and helpers that take what the queue holds as a worker would.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/AppCore.h"
#include "core/CoreServices.h"
#include "engine/executor/SignInRecord.h"
#include "engine/requests/AuctionQueueLink.h"
#include "engine/requests/Request.h"
#include "engine/requests/RequestQueue.h"
#include "framework/Win.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "auctions/AuctionFile.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "site/EbayClock.h"
#include "base/AppEvent.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/AppSettingsAccess.h"

// What the stand-in window received, in order.
struct WindowNotice {
  // Decides how the remaining fields were filled: the balloon fields only for WM_APP_EVENT, the
  // selected item number only for WM_UI_MESSAGE.
  UINT message = 0;  // WM_UI_MESSAGE or WM_APP_EVENT
  int code = 0;
  std::string text;  // an AppEventText's text, or the item number of code 56
  // A balloon's (code 712) value and, when the value is 18, the item number
  // its second field points at.
  int value = 0;
  std::string item;
};

class CoreFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // This runs first so that the auction file name set below lies inside the test data root.
    UseTestDataRoot();
    std::string scope = ".c" + std::to_string(::GetCurrentProcessId());
    // Every lock used below and in the tests depends on these objects, and TearDown closes them
    // last. The process id keeps parallel test processes apart.
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    LinkAuctionsWithRequestQueue();
    // Deferred and leftover requests from an earlier test are dropped, so counts taken with
    // TakeQueued come only from this test.
    GetRequestQueue().ReleaseDeferredRequests();
    GetRequestQueue().ClearRequestQueue(1);

    CAppSettings& settings = GetAppSettings();
    AccountsOf(settings).DeleteAllObjects();
    // The options are copied before anything changes them, and TearDown gives them back through
    // RestoreOptionsForTests, so changes made here or in a test do not carry over.
    m_savedOptions = static_cast<AppOptions&>(settings);
    settings.RefreshItemsOnStart = 0;
    settings.RandomizeRefreshTime = 0;
    settings.IEAutoLogin = 0;
    settings.AutoUpdateDays = 0;
    settings.AutoDelete = 0;
    // SetAutoRefresh reports failure, so it is asserted rather than set like the other fields.
    ASSERT_TRUE(settings.SetAutoRefresh(0));
    settings.HTTPTimeOut = 5;
    settings.ShutdownWhenDone = 0;

    m_now = CTime::GetCurrentTime();
    CEbayClock& clock = GetEbayClock();
    clock.Reset();
    // The clock reads m_now, so time moves only when a test or the sleep hook advances it. SetUp
    // calls Reset first, and TearDown removes the source again.
    clock.SetNowSource([this] { return m_now; });

    CAuctionList& list = GetAuctionList();
    EXPECT_TRUE(ClearCollection(list));
    // These timestamps go back to TimeNotSet so no time from an earlier test carries over into
    // this one.
    list.LastRemovedSweep = TimeNotSet;
    list.LastPurge = TimeNotSet;
    list.LastAutoDelete = TimeNotSet;
    list.NoticeWindow = nullptr;
    GetAuctionFile().SetFileName((UseTestDataRoot() + "\\CoreTest.tw3").c_str());
    // The file starts out unmodified, so any save or prompt a test sees comes from what the test
    // itself changed.
    GetAuctionFile().Modified = 0;

    // A single window stands in for both the main window and the list window, so every notice ends
    // up in one ordered record.
    m_window = MakeWindow();
    SetMainWindowHandle(m_window);
    GetCoreServices() = CoreServices();
    // WindowProc is static and has no other way to reach this test, so it records through this
    // pointer.
    s_notices = &m_notices;

    m_core = std::make_unique<CAppCore>();
    // There is no worker pool, so queued requests stay in the queue until a test takes them with
    // TakeQueued.
    m_core->SetWorkerPool(nullptr);
    m_core->MainWindow = m_window;
    m_core->ListWindow = m_window;
    // The hook never really waits. It adds ms/1000 whole seconds to m_now (1500 ms adds 1 s, 999
    // ms adds none) and returns false.
    m_core->SetSleep([this](DWORD ms) {
      m_now += CTimeSpan(static_cast<int64_t>(ms / 1000));
      return false;
    });
    // m_state is prepared here, once, before any Pass runs.
    m_core->BeginCycle(m_state);
  }

  void TearDown() override {
    // The core is destroyed first, before the queue is drained and the collection cleared.
    m_core.reset();
    TakeQueued();
    GetRequestQueue().ClearRequestQueue(1);
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    CAppSettings& settings = GetAppSettings();
    // The settings own their accounts: Remove deletes them.
    for (CEbayAccount* account : m_accounts) AccountsOf(settings).Remove(account);
    settings.RestoreOptionsForTests(m_savedOptions);
    GetCoreServices() = CoreServices();
    SetMainWindowHandle(nullptr);
    ::DestroyWindow(m_window);
    // After this, a late message cannot push into this test's m_notices, which is about to be
    // destroyed.
    s_notices = nullptr;
    GetEbayClock().SetNowSource(nullptr);
    GetEbayClock().Reset();
    // This is closed last because the calls above still take locks.
    GetSyncObjects().CloseSyncObjects();
  }

  void Synchronise() {
    // Sets both sync times to m_now. Before this call FormatClockStatus writes "Unable to
    // synchronize clock " (see ClockStatusAndClockCommand).
    GetEbayClock().SyncLocalTime = m_now;
    GetEbayClock().SyncEbayTime = m_now;
  }

  CEbayAccount* AddAccount(const char* user, const char* password, int isDefault = 0) {
    auto* account = new CEbayAccount;
    account->SetUserName(user);
    account->SetPassword(password);
    account->IsDefault = isDefault;
    AccountsOf(GetAppSettings()).Add(account);
    // The settings own the account. The pointer is kept only so TearDown can remove exactly the
    // accounts this test added.
    m_accounts.push_back(account);
    return account;
  }

  CAuctionItem* AddAuction(const char* number) {
    auto* auction = new CAuctionItem(0);
    CopyItemText(auction->ItemNumber, number);
    auction->State = kStateOpen;
    auction->ListingKind = kListingAuction;
    // The auction is open, ends one day after m_now, and has its next refresh at TimeFarFuture.
    auction->EndTime = m_now + CTimeSpan(86400);
    auction->NextRefreshTime = TimeFarFuture;
    auction->SetTitle("Brass sextant");
    ListedOf(GetAuctionList()).Add(auction);
    return auction;
  }

  // One second later, one pass, then the window's posted notices.
  int Pass() {
    m_now += CTimeSpan(1);
    const int result = m_core->RunPass(m_state);
    Pump();
    return result;
  }

  // The types of the queued requests, in the order a worker takes them; the
  // requests are finished as a worker would (sign-in records freed).
  std::vector<int> TakeQueued() {
    std::vector<int> types;
    CRequestQueue& queue = GetRequestQueue();
    // GetNextRequest is called until it returns null. Sign-in requests carry a CSignInRecord that
    // the taker must delete.
    while (CRequest* request = queue.GetNextRequest(0, 0, 0)) {
      types.push_back(request->Type);
      if (request->Type == kRequestSignIn) delete static_cast<CSignInRecord*>(request->Item);
      queue.RequestDone(0, request, 0, 0);
    }
    // Every auction goes back to kActivityIdle, as it would once a worker had finished with it.
    for (CObject* object : ListedOf(GetAuctionList()))
      static_cast<CAuctionItem*>(object)->Activity = kActivityIdle;
    return types;
  }

  static int Count(const std::vector<int>& values, int value) {
    int n = 0;
    for (int v : values) n += v == value ? 1 : 0;
    return n;
  }

  int CountNotices(UINT message, int code) const {
    int n = 0;
    for (const WindowNotice& notice : m_notices)
      n += notice.message == message && notice.code == code ? 1 : 0;
    return n;
  }

  // The text of the first notice with that message and code.
  std::string TextOf(UINT message, int code) const {
    for (const WindowNotice& notice : m_notices)
      if (notice.message == message && notice.code == code) return notice.text;
    return "<none>";
  }

  // The first notice with that message and code (an empty one when none).
  WindowNotice NoticeOf(UINT message, int code) const {
    for (const WindowNotice& notice : m_notices)
      if (notice.message == message && notice.code == code) return notice;
    return WindowNotice();
  }

  static void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_UI_MESSAGE || message == WM_APP_EVENT) {
      WindowNotice notice;
      notice.message = message;
      notice.code = static_cast<int>(wParam);
      // For WM_APP_EVENT, a non-zero lParam points to an AppEventText. Its text is copied only for
      // balloons; for kAppShowBalloon, a is the value, and b is the item number's text when a is
      // 18.
      if (message == WM_APP_EVENT && lParam != 0) {
        const auto* text = reinterpret_cast<const AppEventText*>(lParam);
        const bool balloon = notice.code == kAppShowBalloon || notice.code == kAppTrayBalloon;
        if (balloon && text->text != nullptr) notice.text = text->text;
        if (notice.code == kAppShowBalloon) notice.value = static_cast<int>(text->a);
        if (notice.code == kAppShowBalloon && text->a == 18 && text->b != 0)
          notice.item = reinterpret_cast<const char*>(text->b);
      }
      // The cast happens for both kinds of message, but ui is only used when the message is
      // WM_UI_MESSAGE.
      auto* ui = reinterpret_cast<CUiMessage*>(lParam);
      if (message == WM_UI_MESSAGE && ui != nullptr && notice.code == kUiSelectAuction && ui->Data != nullptr)
        notice.text = static_cast<const char*>(ui->Data);
      if (s_notices != nullptr) s_notices->push_back(notice);
      // A pooled message is released only after its Data has been copied into notice.text above.
      if (message == WM_UI_MESSAGE && ui != nullptr && ui->Pooled) ReleaseUiMessage(ui);
      // A test sets s_showAnswer to decide whether the window says it showed the auction;
      // kAppAskShowAuction gets that answer.
      return message == WM_APP_EVENT && notice.code == kAppAskShowAuction ? s_showAnswer : 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
  }

  static HWND MakeWindow() {
    // The window class is registered once per process, and every later fixture reuses it.
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc = {};
      wc.lpfnWndProc = &CoreFixture::WindowProc;
      wc.hInstance = ::GetModuleHandleA(nullptr);
      wc.lpszClassName = "TwCoreTestWindow";
      ::RegisterClassA(&wc);
      registered = true;
    }
    // A message-only window (parent HWND_MESSAGE): it is never shown, but it gets the messages the
    // core posts and sends.
    return ::CreateWindowExA(0, "TwCoreTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
  }

  static inline std::vector<WindowNotice>* s_notices = nullptr;
  // This is static and lasts across tests, so each test that sets it to 1 puts it back to 0.
  static inline LRESULT s_showAnswer = 0;
  CTime m_now;
  HWND m_window = nullptr;
  std::unique_ptr<CAppCore> m_core;
  CAppCore::CycleState m_state;
  std::vector<WindowNotice> m_notices;
  std::vector<CEbayAccount*> m_accounts;
  AppOptions m_savedOptions{};
};
