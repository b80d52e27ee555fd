/*
 * Runs the core on a thread of its own with three message-only windows and records what reaches
 * them. Prepare writes settings, accounts, routing and the auction file before Start. Start
 * creates a new CAppCore and waits on m_started until the UI thread has run the core's Start and
 * StartCycleThread. Shutdown posts kRunShutdown to that thread and joins it. The static WindowProc
 * reaches the instance through g_runner, which Start sets and Shutdown clears, and Record stores
 * each notice under m_mutex for Notices on the test thread.
 */
#include "tests/support/HeadlessCore.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/AppCore.h"
#include "core/CoreServices.h"
#include "engine/requests/RequestQueue.h"
#include "engine/workers/RequestThreadPool.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "settings/ProfileStore.h"
#include "settings/TestRouting.h"
#include "auctions/AuctionFile.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionNotice.h"
#include "auctions/AuctionList.h"
#include "site/EbayClock.h"
#include "base/AppEvent.h"
#include "base/LockSwitch.h"
#include "base/RequestCodes.h"
#include "base/SyncObjects.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/SiteRouting.h"
#include "tests/support/AppSettingsAccess.h"

namespace {

// Private messages to the main window. The UI loop handles them itself before dispatch, so
// WindowProc never sees them.
constexpr UINT kRunShutdown = WM_APP + 200;
constexpr UINT kHoldThread = WM_APP + 201;
constexpr char kClassName[] = "TwHeadlessCoreWindow";
HeadlessCore* g_runner = nullptr;

// Codes the UI side sends itself; every other sent message comes from a
// worker and carries a RequestOutcome.
bool IsWorkerNotice(int code, const CUiMessage* message) {
  // Pooled messages carry other data: Record reads them in its other branches or not at all.
  if (message == nullptr || message->Pooled) return false;
  return code != kUiFileOpened && code != kUiAuctionsAdded && code != kUiSelectAuction &&
         code != kUiReloadAll && code != kRequestNotifyOnly;
}

}  // namespace

HeadlessCore::HeadlessCore(FakeAuctionSite& site) : m_site(site) {
  m_started = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // A test start: the core takes the routing to the fake site that the
  // options file holds.
  AllowTestRouting(true);
}

HeadlessCore::~HeadlessCore() {
  // A core that is still running is shut down first, so its thread is joined before the event it
  // signals is closed.
  if (m_ui.joinable()) Shutdown();
  ::CloseHandle(m_started);
}

void HeadlessCore::Prepare(const HeadlessOptions& options, const std::function<void()>& make) {
  const std::string root = UseTestDataRoot();
  // The saves below take their locks.
  GetSyncObjects().CreateSyncObjects((".hc" + std::to_string(::GetCurrentProcessId())).c_str());
  CAppSettings& settings = GetAppSettings();
  SetProfileFolder(settings.GetSettingsFolder().c_str());
  settings.LoadSettings(nullptr, nullptr);
  // The loaded accounts are replaced: first one default account from the options, then
  // moreAccounts without IsDefault.
  AccountsOf(settings).DeleteAllObjects();
  auto* account = new CEbayAccount;
  account->SetUserName(options.user.c_str());
  account->SetPassword(options.password.c_str());
  account->IsDefault = 1;
  AccountsOf(settings).Add(account);
  for (const auto& more : options.moreAccounts) {
    auto* other = new CEbayAccount;
    other->SetUserName(more.first.c_str());
    other->SetPassword(more.second.c_str());
    AccountsOf(settings).Add(other);
  }
  settings.RefreshBeforeBid = options.refreshBeforeBid;
  settings.RefreshItemsOnStart = options.refreshItemsOnStart;
  settings.SynchronizeClock = 0;
  settings.WorkingThreads = options.workingThreads;
  settings.RandomizeRefreshTime = 0;
  // No automatic refresh round while a test runs (a period below a minute
  // would be used as one minute).
  if (!settings.SetAutoRefresh(99999999)) ADD_FAILURE() << "the refresh period could not be set";
  settings.IEAutoLogin = 0;
  settings.AutoUpdateDays = 0;
  if (!settings.SaveSettings(1, 1).Saved())
    std::fprintf(stderr, "HeadlessCore: the settings were not saved\n");
  WriteSiteRouting(m_site);
  WriteProfileIntEx("Options\\Internet", "HTTPTimeOut", options.httpTimeOut);

  // A fresh program: the clock not yet synchronised, on the computer's time.
  GetEbayClock().SetNowSource(nullptr);
  GetEbayClock().Reset();

  CAuctionList& list = GetAuctionList();
  EXPECT_TRUE(ClearCollection(list));
  // The collection is emptied before make runs, so the file holds only the test's auctions.
  if (make) make();
  m_filePath = root + "\\" + options.fileName;
  CAuctionFile& file = GetAuctionFile();
  file.SetFileName(m_filePath.c_str());
  EXPECT_EQ(file.SaveFile(1).Code(), 0) << "the test's auction file was not written";
  EXPECT_TRUE(ClearCollection(list));
  GetRequestQueue().ClearRequestQueue(1);
}

bool HeadlessCore::Start() {
  m_core = std::make_unique<CAppCore>();
  m_core->SyncScope = ".hc" + std::to_string(::GetCurrentProcessId());
  // Each start gets a new core and default services, so nothing carries over from an earlier Start
  // in the process.
  GetCoreServices() = CoreServices();
  g_runner = this;
  ::ResetEvent(m_started);
  m_startResult = -1;
  const DWORD start = ::GetTickCount();
  m_ui = std::thread([this] { UiThread(); });
  // How long the start takes is not what a test checks: loading the file on
  // a loaded machine may take many seconds. The bound only keeps a start
  // that hangs from running into the entry's time-out without a word.
  if (::WaitForSingleObject(m_started, kStartHangMs) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "HeadlessCore: the core did not start within %lu ms\n",
                 static_cast<unsigned long>(kStartHangMs));
    return false;
  }
  if (m_startResult != 0)
    std::fprintf(stderr, "HeadlessCore: the core's start failed with %d after %lu ms\n", m_startResult.load(),
                 static_cast<unsigned long>(::GetTickCount() - start));
  return m_startResult == 0;
}

long HeadlessCore::Shutdown() {
  // Without a running UI thread, the last measured time is returned, or -1 if there is none.
  if (!m_ui.joinable()) return m_shutdownMs;
  ::PostMessageA(m_windows[0], kRunShutdown, 0, 0);
  // join waits for the loop to break after the core's Shutdown and the windows' destruction.
  // g_runner is cleared only then, so notices drained on the way are still released.
  m_ui.join();
  g_runner = nullptr;
  return m_shutdownMs;
}

void HeadlessCore::UiThread() {
  m_uiThreadId = ::GetCurrentThreadId();
  // The class is registered once per process, and later runners reuse it.
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &HeadlessCore::WindowProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = kClassName;
    ::RegisterClassA(&wc);
    registered = true;
  }
  // Message-only windows, in the order main, log, list that Record's window index uses.
  for (HWND& window : m_windows)
    window = ::CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               ::GetModuleHandleA(nullptr), nullptr);
  SetMainWindowHandle(m_windows[0]);
  int result = m_core->Start(m_windows[0], m_windows[1], m_windows[2]);
  if (result == 0) result = m_core->StartCycleThread();
  // The result is stored before the event is set, so Start reads it after its wait.
  m_startResult = result;
  ::SetEvent(m_started);
  MSG msg;
  // GetMessageA returns 0 on WM_QUIT and -1 on error; either ends the loop without a core
  // Shutdown.
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == kRunShutdown) {
      const DWORD start = ::GetTickCount();
      m_core->Shutdown();
      m_shutdownMs = static_cast<long>(::GetTickCount() - start);
      SetMainWindowHandle(nullptr);
      // Notices posted meanwhile go back to the pool before the windows go.
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
      for (HWND& window : m_windows) {
        ::DestroyWindow(window);
        window = nullptr;
      }
      break;
    }
    if (msg.message == kHoldThread) {
      ::Sleep(static_cast<DWORD>(msg.wParam));
      continue;
    }
    ::DispatchMessageA(&msg);
  }
}

void HeadlessCore::HoldUiThread(DWORD ms) {
  ::PostMessageA(m_windows[0], kHoldThread, ms, 0);
}

LRESULT CALLBACK HeadlessCore::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only these three messages are recorded, and only while a runner is set; all others go to
  // DefWindowProcA.
  if ((message == WM_UI_MESSAGE || message == WM_APP_EVENT || message == WM_LOG_ENTRY) &&
      g_runner != nullptr) {
    g_runner->Record(window, message, wParam, lParam);
    if (message == WM_UI_MESSAGE) {
      auto* ui = reinterpret_cast<CUiMessage*>(lParam);
      // A pooled message goes back to the pool only after Record has read what it needs from it.
      if (ui != nullptr && ui->Pooled) ReleaseUiMessage(ui);
    }
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

void HeadlessCore::Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HeadlessNotice notice;
  // Any window other than main and log counts as the list window (2).
  notice.window = window == m_windows[0] ? 0 : window == m_windows[1] ? 1 : 2;
  notice.message = message;
  notice.code = static_cast<int>(wParam);
  if (message == WM_UI_MESSAGE) {
    auto* ui = reinterpret_cast<CUiMessage*>(lParam);
    if (ui != nullptr && ui->Pooled && IsPostedRequestNotice(notice.code)) {
      // The window owns a posted notice: read, then delete it.
      const std::unique_ptr<RequestNotice> posted = TakeRequestNotice(ui->Data);
      if (posted != nullptr) {
        notice.type = posted->Type;
        notice.result = posted->Result;
        notice.worker = posted->Worker;
        notice.item = posted->ItemNumber;
      }
    } else if (ui != nullptr && ui->Pooled && (notice.code == 27 || notice.code == kUiConditionCancelled)) {
      // The model's cancel notices name their auction by number; the window
      // owns them.
      const std::unique_ptr<AuctionNotice> posted = TakeAuctionNotice(ui->Data);
      if (posted != nullptr) notice.item = posted->ItemNumber;
    } else if (IsWorkerNotice(notice.code, ui) && ui->Data != nullptr) {
      const auto* outcome = static_cast<const RequestOutcome*>(ui->Data);
      notice.type = outcome->Type;
      notice.result = outcome->Result;
      notice.worker = outcome->Worker;
      if (outcome->Auction != nullptr) {
        // The auction is read under its lock; when the lock is not held, item stays empty.
        CLockSwitch guard(outcome->Auction, 1);
        if (guard.Held()) notice.item = outcome->Auction->ItemNumber;
      }
    }
  }
  if (message == WM_APP_EVENT && notice.code == kAppShowBalloon && lParam != 0) {
    const auto* text = reinterpret_cast<const AppEventText*>(lParam);
    // The balloon text is copied, so the notice does not keep the sender's pointer.
    if (text->text != nullptr) notice.text = text->text;
  }
  // Notices may run on the test thread while Record runs on the UI thread.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_notices.push_back(notice);
}

std::vector<HeadlessNotice> HeadlessCore::Notices() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_notices;
}

CAuctionItem* HeadlessCore::ReloadAndFind(const char* itemNumber) {
  // The collection is emptied first, so only the file's auctions are searched.
  EXPECT_TRUE(ClearCollection(GetAuctionList()));
  CAuctionFile& file = GetAuctionFile();
  file.SetFileName(m_filePath.c_str());
  EXPECT_EQ(file.Load().Code(), 0) << "the test's auction file was not loaded";
  return GetAuctionList().FindAuction(itemNumber);
}
