/*
 * Runs the main window inside the test process and records what it does. A window class registered
 * once per suite takes the place of the grid and stores grid and command messages in the current
 * fixture. SetUp resets profile values, the auction list, the auction file, the last-run mark and
 * the eBay clock, then creates that recording window. Open builds the dialog, sends its seams to
 * the fixture's recorders, and pumps messages until start-up has run. Tests set the fixture's
 * flags before calling Open.
 */
#include "tests/app/program/MainWindowFixture.h"

#include <string>

#include "app/grid/ViewTable.h"
#include "app/program/CompositionRoot.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionList.h"
#include "base/SyncObjects.h"
#include "core/AppCore.h"
#include "core/LastRunMark.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "site/EbayClock.h"
#include "base/PlaceholderTimes.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/AuctionListAccess.h"

namespace {
// Set in SetUp and cleared at the end of TearDown; while it is null, RecordingGrid records
// nothing.
MainWindowTest* g_fixture = nullptr;
CWinApp* g_app = nullptr;

// Stores WM_GRID_COMMAND and WM_COMMAND and answers 0; other messages, and these two when no
// fixture is set, go to the default procedure.
LRESULT CALLBACK RecordingGrid(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if ((message == WM_GRID_COMMAND || message == WM_COMMAND) && g_fixture != nullptr) {
    g_fixture->gridMessages.push_back({message, wp, lp});
    return 0;
  }
  return ::DefWindowProcA(window, message, wp, lp);
}
}  // namespace

void MainWindowTest::SetUpTestSuite() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &RecordingGrid;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "TwRecordingGrid";
  ::RegisterClassA(&wc);
}

void MainWindowTest::SetUp() {
  UseTestDataRoot();
  app.SetRegistryKey("Tarnwick Test", "Main Window");
  g_app = &app;
  g_fixture = this;
  GetAppCore().SyncScope = ".mw" + std::to_string(::GetCurrentProcessId());
  g_app->WriteProfileInt("Options\\General", "FirstRun", 1);
  g_app->WriteProfileString("Views\\MainViewFree", "Size", "");
  // The two earlier values go through the application object's profile; from here on the Ex calls
  // write into the settings folder.
  SetProfileFolder(GetAppSettings().GetSettingsFolder().c_str());
  WriteProfileIntEx("Views\\MainViewFree", "SecondSel", 0);
  // The views pane's view and two listing checks and the group pane's
  // group, which other suites leave set: every auction is shown.
  WriteProfileIntEx("Views\\View", "LastSelectedView", kViewAll);
  WriteProfileIntEx("Views\\View", "LastSelectedViewA", 0);
  WriteProfileIntEx("Views\\View", "LastSelectedViewB", 0);
  WriteProfileIntEx("Views\\View", "LastSelectedGroup", 0);
  WriteProfileStringEx("Options\\General", "LastFileName", (UseTestDataRoot() + "\\Window.tw3").c_str());
  // Before the first window's core has made the locks the list cannot be
  // emptied (lock #1 does not exist yet): it is empty then.
  EXPECT_TRUE(ClearCollection(GetAuctionList()));
  // The window then finds no file at the path that LastFileName names.
  ForgetAuctionFile();
  // Each test starts as after a run that ended well.
  ::DeleteFileA(LastRunMarkPath(UseTestDataRoot()).c_str());
  GetEbayClock().SetNowSource(nullptr);
  GetEbayClock().Reset();
  // Taken once; seams.LocalNow returns this field, so a test moves local time by assigning it.
  localNow = CTime::GetCurrentTime();
  grid = ::CreateWindowExA(0, "TwRecordingGrid", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           ::GetModuleHandleA(nullptr), nullptr);
}

void MainWindowTest::TearDown() {
  EXPECT_TRUE(ClearCollection(GetAuctionList()));
  // Closes only a window that was opened and still exists; Pump lets its closing messages run
  // before the dialog object is freed.
  if (dlg != nullptr && dlg->m_hWnd != nullptr) dlg->CloseProgram();
  Pump();
  dlg.reset();
  // Closing signalled the program's exit; later tests of this process
  // transfer again.
  ClearProgramExit();
  ::DestroyWindow(grid);
  GetEbayClock().SetNowSource(nullptr);
  GetEbayClock().Reset();
  CAppSettings& settings = GetAppSettings();
  // Options a test may have turned on are reset so the next test's window starts without them.
  settings.AlertOnExit = 0;
  settings.MinimizeOnClose = 0;
  settings.HideMainIcon = 0;
  settings.SynchronizeClock = 0;
  // Cleared after the grid window is destroyed, so the recorder cannot write into a finished
  // fixture.
  g_fixture = nullptr;
}

void MainWindowTest::ForgetAuctionFile() {
  ::DeleteFileA((UseTestDataRoot() + "\\Window.tw3").c_str());
}

void MainWindowTest::Pump(DWORD ms) {
  const DWORD start = ::GetTickCount();
  // Pumps for ms milliseconds, with a cap 1000 ms higher; the default gives 50 ms and a 1050 ms
  // cap. The unsigned subtraction stays right when the tick count wraps.
  PumpUntil([&] { return ::GetTickCount() - start >= ms; }, ms + 1000);
}

void MainWindowTest::Open() {
  dlg = std::make_unique<CMainDlg>();
  MainWindowSeams& seams = dlg->Seams;
  seams.StartEngineThreads = false;
  // Every box stores its text and a "box" event, and returns answer.
  seams.MessageBox = [this](HWND, const char* text, const char*, UINT) {
    boxes.push_back(text);
    events.push_back("box");
    return answer;
  };
  seams.ShowBalloon = [this](const char* text, const char*) { balloons.push_back(text); };
  seams.RunElevated = [this](HWND, const char* file, const char* parameters) {
    elevated.push_back(std::string(file) + "|" + parameters);
    return 1;
  };
  seams.SetKeepAwake = [this](int on) {
    keepAwake.push_back(on);
    return 1;
  };
  seams.ArmWakeTimer = [this](HWND, CTime time) {
    armed.push_back(time);
    return 1;
  };
  seams.CancelWakeTimer = [this] { ++cancels; };
  seams.LocalNow = [this] { return localNow; };
  seams.Suspend = [this] { ++suspends; };
  seams.OpenAddress = [this](const std::string& address) { opened.push_back(address); };
  // Only here do the wizard, options and import go to recorders; the events carry the list's count
  // at that moment, e.g. "options2:0" for page 2 with an empty list.
  if (useSeamsForDialogs) {
    seams.RunWizard = [this](HWND) {
      events.push_back("wizard:" + std::to_string(GetAuctionList().GetCount()));
      if (onWizard) onWizard();
      g_app->WriteProfileInt("Options\\General", "FirstRun", 1);
    };
    seams.RunOptions = [this](HWND, int page) {
      events.push_back("options" + std::to_string(page) + ":" + std::to_string(GetAuctionList().GetCount()));
      return 0;
    };
    seams.RunImportOldSettings = [this](HWND) { events.push_back("import-old"); };
  }
  if (realDialogs) ComposeMainWindow(seams);
  // Unless realGrid is set, the dialog's grid is the recording window.
  if (!realGrid) dlg->SetGridWindow(grid);
  dlg->SetStartupRecord(startRecord);
  ASSERT_TRUE(dlg->Create(IDD_MAIN, nullptr));
  ::ShowWindow(dlg->m_hWnd, SW_SHOWNORMAL);
  // A nonzero timer id marks the end of start-up; with mayEndDuringStart, a window that is already
  // gone counts too.
  ASSERT_TRUE(PumpUntil([&] { return dlg->GetTimerId() != 0 || (mayEndDuringStart && IsGone()); }, 10000))
      << "start-up sequence did not run";
  Pump();
}

CAuctionItem* MainWindowTest::AddAuction(const char* number, int state, int leadSeconds,
                                         int64_t secondsToEnd) {
  // Added to the list below; the caller gets a raw pointer to the listed item.
  auto* auction = new CAuctionItem(0);
  CopyItemText(auction->ItemNumber, number);
  auction->State = state;
  auction->ListingKind = kListingAuction;
  auction->CurrentPrice = 1000;
  auction->EndTime = TimeFarFuture;
  // A nonzero secondsToEnd sets the end from the eBay clock: 60 puts it one minute after the
  // clock's current time.
  if (secondsToEnd != 0) {
    CTime ebayNow;
    GetEbayClock().EbayNow(ebayNow);
    auction->EndTime = ebayNow + CTimeSpan(secondsToEnd);
  }
  // Only a nonzero lead makes a snipe at bid time, bidding up to 5000 against the current price of
  // 1000.
  if (leadSeconds != 0) {
    auction->SnipeKind = kSnipeAtBidTime;
    auction->LeadSeconds = leadSeconds;
    auction->MaxBid = 5000;
    auction->BidQuantity = 1;
  }
  ListedOf(GetAuctionList()).Add(auction);
  return auction;
}
