// The main window's small dialogs: the shut-down countdown and its seam,
// statistics, the message popup, the search box's debounce, the account
// test result and the add dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/grid/MessagePopupDlg.h"
#include "app/program/SearchEdit.h"
#include "app/program/ShutdownDlg.h"
#include "app/program/SmallDialogs.h"
#include "app/program/StatisticsDlg.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "resources/grid_ids.h"
#include "settings/Statistics.h"
#include "tests/app/grid/GridFixture.h"
#include "tests/support/MessagePump.h"

namespace {

// Reads through a 256-byte buffer, so longer texts come back cut to 255 characters; the empty
// initializer makes a missing control read as "".
std::string ItemText(HWND dialog, int id) {
  char text[256] = "";
  ::GetDlgItemTextA(dialog, id, text, sizeof(text));
  return text;
}

// Replaces the shut-down seam for a test and records what was called.
struct SeamRecorder {
  // Copied before the constructor replaces any hook, so the destructor can put back every member,
  // including Log, which a test may borrow from here.
  ShutdownSeam saved = GetShutdownSeam();
  std::vector<std::string> calls;
  // The lambdas read these through this at each call, so a test may set them after construction
  // and before the code under test runs.
  bool privilegeOk = true, powerOk = true;
  SeamRecorder() {
    ShutdownSeam& seam = GetShutdownSeam();
    // Every hook holds this, so the recorder has to outlive any call through the seam; the
    // destructor ends that by restoring saved.
    seam.SetPrivilege = [this](bool on) {
      calls.push_back(on ? "privilege on" : "privilege off");
      return privilegeOk;
    };
    seam.PowerOff = [this] {
      calls.push_back("power off");
      return powerOk;
    };
    seam.SignalExit = [this] { calls.push_back("exit"); };
    seam.Log = [this](const char*) { calls.push_back("log"); };
  }
  ~SeamRecorder() { GetShutdownSeam() = saved; }
};

// Runs fn on the first timer tick of a modal loop.
struct ModalDriver {
  // A function-local static because the timer callback is a captureless lambda converted to a
  // TIMERPROC and cannot reach the driver; a later driver replaces an earlier one's action.
  static std::function<void()>& Action() {
    static std::function<void()> action;
    return action;
  }
  explicit ModalDriver(std::function<void()> fn) {
    Action() = std::move(fn);
    // With no window, SetTimer picks the id and the callback runs when the thread's message loop,
    // here DoModal's, dispatches WM_TIMER. Killing the timer first keeps the action to one run
    // even if it pumps messages itself.
    id = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR idEvent, DWORD) {
      ::KillTimer(nullptr, idEvent);
      if (Action()) Action()();
    });
  }
  UINT_PTR id;
};

}  // namespace

TEST(ShutdownDialog, CountsDownFromFiveMinutes) {
  EnsureGridTestLocks();
  SeamRecorder seam;
  CShutdownDlg dialog(nullptr);
  ASSERT_TRUE(dialog.Create(IDD_SHUTDOWN, nullptr));
  EXPECT_EQ(ItemText(dialog.m_hWnd, IDC_SHUTDOWN_COUNTDOWN), "");
  // Each Tick takes one second off 300: 299 reads as 4 min(s), 59 secs.
  dialog.Tick();
  EXPECT_EQ(ItemText(dialog.m_hWnd, IDC_SHUTDOWN_COUNTDOWN), "4 min(s), 59 secs");
  while (dialog.GetSecondsLeft() > 60) dialog.Tick();
  EXPECT_EQ(ItemText(dialog.m_hWnd, IDC_SHUTDOWN_COUNTDOWN), "1 min(s), 0 secs");
  dialog.Tick();
  EXPECT_EQ(ItemText(dialog.m_hWnd, IDC_SHUTDOWN_COUNTDOWN), "59 secs");
  // Nothing reaches the seam while the count runs.
  EXPECT_TRUE(seam.calls.empty());
  while (dialog.IsWindow()) dialog.Tick();
  EXPECT_EQ(seam.calls, (std::vector<std::string>{"privilege on", "power off", "exit", "privilege off"}));
}

TEST(ShutdownWindows, ARefusedPrivilegeOrPowerOffLeavesTheExitEventUnset) {
  EnsureGridTestLocks();
  {
    SeamRecorder seam;
    seam.privilegeOk = false;
    // A refused privilege stops at the log line: no power off, and no privilege off since none was
    // taken.
    EXPECT_EQ(ShutdownWindows(), 0);
    EXPECT_EQ(seam.calls, (std::vector<std::string>{"privilege on", "log"}));
  }
  {
    SeamRecorder seam;
    seam.powerOk = false;
    EXPECT_EQ(ShutdownWindows(), 0);
    // A refused power off is logged, yet the privilege is still dropped afterwards.
    EXPECT_EQ(seam.calls, (std::vector<std::string>{"privilege on", "power off", "log", "privilege off"}));
  }
  {
    SeamRecorder seam;
    seam.privilegeOk = false;
    CShutdownDlg dialog(nullptr);
    ASSERT_TRUE(dialog.Create(IDD_SHUTDOWN, nullptr));
    while (dialog.IsWindow()) dialog.Tick();
    EXPECT_EQ(dialog.GetSecondsLeft(), 0);
    EXPECT_EQ(std::count(seam.calls.begin(), seam.calls.end(), "exit"), 0);
    EXPECT_EQ(std::count(seam.calls.begin(), seam.calls.end(), "privilege on"), 1);
  }
}

TEST(ShutdownWindows, AFailureIsLoggedAsASystemEvent) {
  // The program's own log line, not a recorder: a refused shut-down is a
  // system event, not a change of a bid.
  EnsureGridTestLocks();
  struct Case {
    bool privilegeOk, powerOk;
    const char* text;
  } cases[] = {{false, true, "Shut down: the shutdown privilege was refused"},
               {true, false, "Shut down: Windows refused to power off"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SeamRecorder seam;
    seam.privilegeOk = c.privilegeOk;
    seam.powerOk = c.powerOk;
    // Only Log goes back to the program's hook; SetPrivilege and PowerOff stay recorded, so each
    // case chooses which step fails.
    GetShutdownSeam().Log = seam.saved.Log;
    EXPECT_EQ(ShutdownWindows(), 0);
    CEventLog& log = GetEventLog();
    ASSERT_GT(log.GetSize(), 0);
    // The newest entry is the last one.
    const auto* last = static_cast<const CLogEntry*>(log.GetAt(log.GetSize() - 1));
    EXPECT_STREQ(last->Text, c.text);
    EXPECT_EQ(last->Category, kLogSystem);
  }
}

TEST(StatisticsDialog, ShowsTextsAndCountsAndResets) {
  EnsureGridTestLocks();
  CStatistics& statistics = GetStatistics();
  statistics.Reset(1, 0);
  statistics.AddSample(kRequestRefresh, 1500, 1, 0);
  statistics.AddSample(kRequestRefresh, 500, 1, 0);
  statistics.AddSample(kRequestBid, 250, 1, 0);
  CStatisticsDlg dialog(nullptr);
  ASSERT_TRUE(dialog.Create(IDD_STATISTICS, nullptr));
  char expected[200];
  // Built with Format instead of spelled out, and checked non-empty so the match below cannot pass
  // with two empty texts.
  statistics.Format(kRequestRefresh, expected, sizeof(expected));
  EXPECT_FALSE(std::string(expected).empty());
  EXPECT_EQ(ItemText(dialog.m_hWnd, IDC_STAT_REFRESH_TIME), expected);
  EXPECT_EQ(ItemText(dialog.m_hWnd, IDC_STAT_REFRESH_COUNT), "2");
  EXPECT_EQ(ItemText(dialog.m_hWnd, IDC_STAT_BID_COUNT), "1");
  EXPECT_EQ(ItemText(dialog.m_hWnd, IDC_STAT_SIGNIN_COUNT), "0");
  // No sign-in sample was added, so its time text stays empty while its count reads 0.
  EXPECT_EQ(ItemText(dialog.m_hWnd, IDC_STAT_SIGNIN_TIME), "");
  // The Reset button's click, sent as the dialog would receive it; the fields must change at once.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_STAT_RESET, BN_CLICKED), 0);
  EXPECT_EQ(ItemText(dialog.m_hWnd, IDC_STAT_REFRESH_COUNT), "0");
  EXPECT_EQ(ItemText(dialog.m_hWnd, IDC_STAT_REFRESH_TIME), "");
  dialog.DestroyWindow();
}

TEST(MessagePopup, ShowsAMessageAndHidesOnAnEmptyOne) {
  CMessagePopupDlg popup;
  popup.ShowMessage(nullptr, "Auction(s) refreshing please wait ...");
  ASSERT_TRUE(popup.IsWindow());
  EXPECT_TRUE(popup.IsWindowVisible());
  EXPECT_EQ(ItemText(popup.m_hWnd, IDC_MESSAGE_TEXT), "Auction(s) refreshing please wait ...");
  // An empty text hides and disables the popup but keeps the window, so the next ShowMessage
  // reuses it.
  popup.ShowMessage(nullptr, "");
  EXPECT_FALSE(popup.IsWindowVisible());
  EXPECT_FALSE(::IsWindowEnabled(popup.m_hWnd));
  popup.ShowMessage(nullptr, "again");
  EXPECT_TRUE(popup.IsWindowVisible());
  // Cancel destroys the popup instead of hiding it.
  popup.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_FALSE(popup.IsWindow());
}

namespace {
// A visible 200 by 40 popup to own the WS_CHILD edit control.
class EditParent : public CWnd {
public:
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP | WS_VISIBLE;
    a.cx = 200;
    a.cy = 40;
    return Create(a);
  }
};
}  // namespace

TEST(SearchBox, FiltersOnceAfterSixHundredQuietMillisecondsAndEmptyingRestoresAtOnce) {
  EditParent parent;
  ASSERT_TRUE(parent.Make());
  HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, parent.m_hWnd, nullptr,
                                nullptr, nullptr);
  CSearchEdit search;
  ASSERT_TRUE(search.Attach(edit));
  DWORD now = 10000;
  std::vector<std::string> filtered;
  int clears = 0;
  std::vector<bool> clearButton;
  // The debounce reads this clock, so now drives time without sleeping.
  search.Ticks = [&now] { return now; };
  search.Filter = [&filtered](const char* text) {
    filtered.push_back(text);
    return 3;
  };
  search.ClearFilter = [&clears] { ++clears; };
  search.ShowClearButton = [&clearButton](bool show) { clearButton.push_back(show); };
  search.SendMessage(WM_SETFOCUS, 0, 0);
  // Typing "lei" quickly: three changes 100 ms apart.
  for (const char* text : {"l", "le", "lei"}) {
    ::SetWindowTextA(edit, text);
    now += 100;
    search.OnTick();
  }
  // Changes came at 10000, 10100 and 10200 and ticks at 10100 to 10300: no filter yet, but the
  // clear button is already shown.
  EXPECT_TRUE(filtered.empty());
  ASSERT_FALSE(clearButton.empty());
  EXPECT_TRUE(clearButton.back());
  now += 500;  // 600 ms after the last key: not yet
  search.OnTick();
  EXPECT_TRUE(filtered.empty());
  // At 10801 the last change at 10200 is 601 ms old, so the wait must be strictly longer than 600
  // ms.
  now += 1;
  search.OnTick();
  ASSERT_EQ(filtered.size(), 1u);
  EXPECT_EQ(filtered[0], "lei");
  EXPECT_TRUE(search.IsFilterActive());
  // A tick long after, with no new change, does not filter again.
  now += 2000;
  search.OnTick();
  EXPECT_EQ(filtered.size(), 1u);
  // Emptying the box restores the list at once, without a tick.
  ::SetWindowTextA(edit, "");
  // The change notification itself calls Filter with "" and hides the clear button.
  ASSERT_EQ(filtered.size(), 2u);
  EXPECT_EQ(filtered[1], "");
  EXPECT_FALSE(clearButton.back());
  ::SetWindowTextA(edit, "x");
  // Clear runs ClearFilter once and drops the pending change left by "x".
  search.Clear();
  EXPECT_EQ(clears, 1);
  EXPECT_FALSE(search.IsFilterActive());
  EXPECT_EQ(search.GetText(), "");
  EXPECT_FALSE(search.HasPendingChange());
  parent.DestroyWindow();
}

TEST(TestAccountDialog, SaveAnywayReturns1462) {
  // The 1 makes the Save anyway button visible; clicking it ends DoModal with 1462.
  CTestAccountDlg dialog("Sign in failed", 1, nullptr);
  ModalDriver driver([] {
    HWND found = ::FindWindowA(nullptr, "Test eBay account");
    if (found != nullptr) {
      EXPECT_NE(::GetWindowLongPtrA(::GetDlgItem(found, IDC_SAVE_ANYWAY), GWL_STYLE) & WS_VISIBLE, 0);
      ::PostMessageA(found, WM_COMMAND, MAKEWPARAM(IDC_SAVE_ANYWAY, BN_CLICKED), 0);
    }
  });
  // DoModal's own loop dispatches the driver's timer, which posts the click.
  EXPECT_EQ(dialog.DoModal(), 1462);
}

// With 0 the button is hidden; its posted click must not end the dialog, so only the OK after it
// returns.
TEST(TestAccountDialog, WithoutSaveAnywayOnlyOk) {
  CTestAccountDlg dialog("Signed in", 0, nullptr);
  ModalDriver driver([] {
    HWND found = ::FindWindowA(nullptr, "Test eBay account");
    if (found != nullptr) {
      EXPECT_EQ(::GetWindowLongPtrA(::GetDlgItem(found, IDC_SAVE_ANYWAY), GWL_STYLE) & WS_VISIBLE, 0);
      ::PostMessageA(found, WM_COMMAND, MAKEWPARAM(IDC_SAVE_ANYWAY, BN_CLICKED), 0);
      ::PostMessageA(found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST(AddAuctionDialog, OkKeepsTheTypedText) {
  CAddAuctionDlg dialog(nullptr);
  ModalDriver driver([] {
    HWND found = ::FindWindowA(nullptr, "Add auction");
    if (found != nullptr) {
      ::SetDlgItemTextA(found, IDC_ADD_AUCTION_TEXT, "123456789");
      ::PostMessageA(found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The typed text stays readable after the window is gone.
  EXPECT_EQ(dialog.GetText(), "123456789");
}
