// The main window's commands over a recording grid, its menus, and the
// clock, wake-up and power handling with a fake clock, wake timer and
// keep-awake.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/program/CommandLine.h"
#include "app/program/MainApp.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionList.h"
#include "settings/AppSettings.h"
#include "settings/ImportSource.h"
#include "site/EbayClock.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "resources/grid_ids.h"
#include "resources/resource.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/HeldLock.h"

namespace {
// One row of kGridCommands: the command sent to the main window, and the message, wParam code and
// lParam value the fixture must record as the last one the grid received for it.
struct GridCase {
  UINT command;
  UINT message;
  int code;
  LPARAM value;
};
// The mode commands share one code and differ only in the value, as do undelete and delete-all.
// Bid and multiple bid are expected to send the same message, code and value. The columns command
// is the only row expected as a plain WM_COMMAND.
const GridCase kGridCommands[] = {
    {ID_CMD_REFRESH_ALL, WM_GRID_COMMAND, 79, 1},  {ID_CMD_DELETE, WM_GRID_COMMAND, 61, 0},
    {ID_CMD_GRID_COLUMNS, WM_COMMAND, 777, 0},     {ID_CMD_PICTURES, WM_GRID_COMMAND, 64, 1},
    {ID_CMD_MODE_COMPACT, WM_GRID_COMMAND, 65, 1}, {ID_CMD_MODE_EXTENDED, WM_GRID_COMMAND, 65, 3},
    {ID_CMD_MODE_DEFAULT, WM_GRID_COMMAND, 65, 0}, {ID_CMD_MODE_SELLER, WM_GRID_COMMAND, 65, 2},
    {ID_CMD_BID, WM_GRID_COMMAND, 74, 0},          {ID_CMD_MULTIPLE_BID, WM_GRID_COMMAND, 74, 0},
    {ID_CMD_NOTE, WM_GRID_COMMAND, 76, 0},         {ID_CMD_CANCEL_BID, WM_GRID_COMMAND, 75, 0},
    {ID_CMD_UNDELETE, WM_GRID_COMMAND, 70, 0},     {ID_CMD_DELETE_ALL, WM_GRID_COMMAND, 70, 1},
};

// Item texts of a menu, "-" for separators.
std::vector<std::string> MenuTexts(HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    char text[128] = {};
    ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof(text), MF_BYPOSITION);
    // GetMenuItemID yields 0 for a separator, so those rows become "-". A popup item yields -1 and
    // keeps its text. Texts longer than 127 characters are cut by the buffer.
    texts.push_back(::GetMenuItemID(menu, i) == 0 ? "-" : text);
  }
  return texts;
}

// Pins the eBay clock for a test. Its "now" is always localNow, and the sync pair records eBay
// time as offset seconds behind local time; for example, an offset of 3600 puts eBay one hour
// behind.
void SyncClock(CTime localNow, int64_t offset) {
  CEbayClock& clock = GetEbayClock();
  // The lambda captures the localNow parameter by value, so the clock stays at that moment until
  // SyncClock is called again.
  clock.SetNowSource([localNow] { return localNow; });
  clock.SyncLocalTime = localNow;
  clock.SyncEbayTime = localNow - CTimeSpan(offset);
}
}  // namespace

// Each command goes through WM_COMMAND to the main window. Only the last recorded grid message is
// compared, so any messages sent before it do not fail the case.
TEST_F(MainWindowTest, CommandsReachTheGridWithTheirCodes) {
  Open();
  for (const GridCase& c : kGridCommands) {
    // SCOPED_TRACE prints the command id with any failure inside the loop.
    SCOPED_TRACE(c.command);
    gridMessages.clear();
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, c.command, 0);
    // ASSERT stops the test at the first command that reaches the grid not at all, since back() on
    // an empty vector would be undefined.
    ASSERT_FALSE(gridMessages.empty());
    const RecordedMessage& m = gridMessages.back();
    EXPECT_EQ(m.message, c.message);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(c.code));
    EXPECT_EQ(m.lParam, c.value);
  }
}

TEST_F(MainWindowTest, DialogsOfThisBuildOpenAndMissingOnesAreDisabled) {
  Open();
  // The About box: its version line, then closed by its own message from a
  // timer that runs inside the box's modal loop.
  static std::string version;
  // Static storage is needed because the timer callback is a captureless lambda converted to a
  // TIMERPROC, which cannot capture locals. Both are reset first so an earlier run leaves nothing
  // behind.
  static bool seen;
  version.clear();
  seen = false;
  // With no window this is a thread timer. Its WM_TIMER is dispatched by the About box's modal
  // loop while the SendMessageA below is still blocked. The callback waits until the box exists,
  // then reads it, kills itself and closes the box.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND about = ::FindWindowA(nullptr, "About Tarnwick");
    if (about == nullptr) return;
    char text[128] = {};
    ::GetDlgItemTextA(about, IDC_ABOUT_VERSION, text, sizeof(text));
    version = text;
    seen = true;
    ::KillTimer(nullptr, id);
    ::SendMessageA(about, WM_USER + 204, 0, 0);
  });
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_ABOUT, 0);
  ::KillTimer(nullptr, timer);
  // If the box never appeared, seen stays false and the version checks would mean nothing, so the
  // test stops here; the KillTimer above removes the timer in that case.
  ASSERT_TRUE(seen);
  // rfind at position 0 tests for a prefix: the version line must start with this text, whatever
  // follows it.
  EXPECT_EQ(version.rfind("Tarnwick Free version ", 0), 0u) << version;
  // The box must be gone after its close message, not merely hidden.
  EXPECT_EQ(::FindWindowA(nullptr, "About Tarnwick"), nullptr);
  // Without an options dialog in this build its command does nothing.
  EXPECT_FALSE(dlg->IsCommandAvailable(ID_CMD_OPTIONS));
  // The update check and the import sheet are part of this build.
  EXPECT_TRUE(dlg->IsCommandAvailable(ID_CMD_CHECK_UPDATES));
  EXPECT_TRUE(dlg->IsCommandAvailable(ID_CMD_IMPORT));
  EXPECT_TRUE(dlg->IsCommandAvailable(ID_CMD_SAVE));
  // A fresh copy of the Tools menu resource, so the grayed states read below come only from
  // UpdateMenuItemStates.
  HMENU menu = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(IDM_TOOLS));
  HMENU tools = ::GetSubMenu(menu, 0);
  // The states follow IsCommandAvailable: the options entry is grayed, while clock sync stays
  // enabled.
  dlg->UpdateMenuItemStates(tools, IDM_TOOLS);
  EXPECT_NE(::GetMenuState(tools, ID_CMD_OPTIONS, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(::GetMenuState(tools, ID_CMD_SYNC_CLOCK, MF_BYCOMMAND) & MF_GRAYED, 0u);
  ::DestroyMenu(menu);
}

TEST_F(MainWindowTest, AddTakesTheBoxTextAndAnEmptyBoxAddsNothing) {
  Open();
  ::SetDlgItemTextA(dlg->m_hWnd, IDC_MAIN_ITEM_BOX, "");
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_ADD, 0);
  // An empty box adds nothing, and the next case shows that text which is not an item number adds
  // nothing either.
  EXPECT_EQ(GetAuctionList().GetCount(), 0);
  ::SetDlgItemTextA(dlg->m_hWnd, IDC_MAIN_ITEM_BOX, "not an item");
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_ADD, 0);
  EXPECT_EQ(GetAuctionList().GetCount(), 0);
  ::SetDlgItemTextA(dlg->m_hWnd, IDC_MAIN_ITEM_BOX, "110000000301");
  ::SetFocus(::GetDlgItem(dlg->m_hWnd, IDC_MAIN_ITEM_BOX));
  // Enter in the box adds it.
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, IDOK, 0);
  // IDOK with the focus in the item box is handled as an add of the box's text.
  EXPECT_NE(GetAuctionList().LookupAuction("110000000301"), nullptr);
  char left[64] = {};
  ::GetDlgItemTextA(dlg->m_hWnd, IDC_MAIN_ITEM_BOX, left, sizeof(left));
  // After a successful add the box is emptied for the next number.
  EXPECT_STREQ(left, "");
}

namespace {
// What a timer saw of the modal dialog a command opened, and how it closed it.
struct ModalCase {
  UINT command;
  const char* caption;
  const char* typed;  // put into the add dialog's box before OK; null: Cancel
};
// Shared with CloseModal, which as a plain TIMERPROC has no other way to learn the current case.
// It points into the test's local array only while that case runs.
const ModalCase* g_modal = nullptr;
bool g_modalSeen = false;

// Runs every 50 ms inside the modal loop the command starts. It does nothing until a window with
// the case's caption is visible, so a dialog still being created is left alone.
void CALLBACK CloseModal(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = ::FindWindowA(nullptr, g_modal->caption);
  if (dialog == nullptr || !::IsWindowVisible(dialog)) return;
  // The flag is set and the timer killed on the first tick that finds the dialog, so each command
  // is answered once.
  g_modalSeen = true;
  ::KillTimer(nullptr, id);
  // The answer is posted, not sent, so the dialog handles it from its own loop after this callback
  // returns. The box text is set first so OK reads it. A null typed text takes Cancel.
  if (g_modal->typed != nullptr) {
    ::SetDlgItemTextA(dialog, IDC_ADD_AUCTION_TEXT, g_modal->typed);
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  } else {
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
}
}  // namespace

TEST_F(MainWindowTest, HelpAddAndEasySnipeCommandsOpenTheirDialogs) {
  Open();
  const ModalCase cases[] = {
      {ID_CMD_LICENSE, "Tarnwick License Agreement", nullptr},
      {ID_CMD_EASY_SNIPE, "Set Pending Bid", nullptr},
      {ID_CMD_ADD_AUCTION, "Add auction", nullptr},
      {ID_CMD_ADD_AUCTION, "Add auction", "110000000303"},
      {ID_CMD_ADD_SEARCH, "Add auction", "110000000304"},
  };
  // Cases run in order: the three Cancel cases add nothing and the two OK cases add one auction
  // each, which is the count of 2 checked after the loop.
  for (const ModalCase& c : cases) {
    g_modal = &c;
    g_modalSeen = false;
    EXPECT_TRUE(dlg->IsCommandAvailable(c.command)) << c.command;
    // A fresh thread timer for each case. SendMessageA blocks until the dialog closes, and the
    // KillTimer after it also covers a dialog that never appeared.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &CloseModal);
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, c.command, 0);
    ::KillTimer(nullptr, timer);
    // Without the flag, the command returned without showing a visible window with the expected
    // caption.
    EXPECT_TRUE(g_modalSeen) << c.caption;
  }
  // Cancel adds nothing; OK adds the typed auction.
  EXPECT_EQ(GetAuctionList().GetCount(), 2);
  // The search command opens the same "Add auction" dialog, so its typed number is added like the
  // plain add.
  EXPECT_NE(GetAuctionList().LookupAuction("110000000303"), nullptr);
  EXPECT_NE(GetAuctionList().LookupAuction("110000000304"), nullptr);
}

TEST_F(MainWindowTest, SearchOnlyCurrentViewTogglesTheOptionAndSearchesAgain) {
  realGrid = true;  // the search box works on the window's own grid
  Open();
  // FindCurrentView is global settings state; it is saved here so it can be restored at the end.
  const int before = GetAppSettings().FindCurrentView;
  std::vector<std::string> searched;
  // The stub records each searched text and returns 1 in place of the grid's filtering.
  dlg->SearchBox().Filter = [&](const char* text) {
    searched.push_back(text);
    return 1;
  };
  ::SetDlgItemTextA(dlg->m_hWnd, IDC_MAIN_SEARCH, "bell");
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_FIND_CURRENT_VIEW, 0);
  // Any nonzero value toggles to 0 and 0 toggles to 1, and the box text is searched again at once.
  EXPECT_EQ(GetAppSettings().FindCurrentView, before ? 0 : 1);
  EXPECT_EQ(searched, std::vector<std::string>{"bell"});
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_FIND_CURRENT_VIEW, 0);
  EXPECT_EQ(GetAppSettings().FindCurrentView, before);
  // The second toggle restores the option and searches once more, two searches in all.
  EXPECT_EQ(searched.size(), 2u);
  // With an empty box there is nothing to search again.
  ::SetDlgItemTextA(dlg->m_hWnd, IDC_MAIN_SEARCH, "");
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_FIND_CURRENT_VIEW, 0);
  // With an empty box the option still toggles, but no search runs, so the count stays at 2.
  EXPECT_EQ(searched.size(), 2u);
  // Restored explicitly because three toggles leave the opposite of the starting value.
  GetAppSettings().FindCurrentView = before;
}

TEST_F(MainWindowTest, FindRunsTheSearchAtOnceForAChangeJustTyped) {
  // Enter or the Find button right after typing: the text just typed is
  // searched now, not 600 ms later and not never.
  realGrid = true;
  Open();
  std::vector<std::string> searched;
  dlg->SearchBox().Filter = [&](const char* text) {
    searched.push_back(text);
    return 1;
  };
  HWND box = ::GetDlgItem(dlg->m_hWnd, IDC_MAIN_SEARCH);
  ::SetFocus(box);
  ::SetWindowTextA(box, "bell");
  // Typing alone only marks the change as pending; the search waits for the delayed tick.
  ASSERT_TRUE(dlg->SearchBox().HasPendingChange());
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_FIND, 0);
  EXPECT_EQ(searched, std::vector<std::string>{"bell"});
  // Find consumes the pending change as it runs it, and marks the filter active.
  EXPECT_FALSE(dlg->SearchBox().HasPendingChange());
  EXPECT_TRUE(dlg->SearchBox().IsFilterActive());
  // Nothing is left for the timer to search again.
  dlg->SearchBox().OnTick();
  EXPECT_EQ(searched.size(), 1u);
}

TEST(MainMenus, SelectOnlyAndRefreshOnlyFromTheViewTable) {
  HMENU select = ::CreatePopupMenu();
  HMENU refresh = ::CreatePopupMenu();
  ::AppendMenuA(select, MF_STRING, 32867, "(views)");
  ::AppendMenuA(refresh, MF_STRING, 32967, "(views)");
  // The placeholders are replaced, since neither expected list holds "(views)". The refresh menu
  // gets only the open-auction entries, which match the first seven entries of the select menu.
  FillSelectOnlyMenu(select, refresh, GetMenuViewTable());
  const std::vector<std::string> expectSelect = {"Open auctions",       "  - High bid",
                                                 "  - Outbid",          "  - Pending bid",
                                                 "  - Conditional bid", "  - No bid",
                                                 "  - Placed bid",      "-",
                                                 "Closed auctions",     "  - Won auctions",
                                                 "  - Lost auctions",   "  - Recently added",
                                                 "  - Recent Auctions", "-",
                                                 "Selling auctions",    "-",
                                                 "Auctions only",       "Buy It Now only"};
  EXPECT_EQ(MenuTexts(select), expectSelect);
  const std::vector<std::string> expectRefresh = {"Open auctions",   "  - High bid",        "  - Outbid",
                                                  "  - Pending bid", "  - Conditional bid", "  - No bid",
                                                  "  - Placed bid"};
  EXPECT_EQ(MenuTexts(refresh), expectRefresh);
  // Ids: base plus the view's index in the table (Open is index 1).
  EXPECT_EQ(::GetMenuItemID(select, 0), kSelectOnlyBase + 1);
  // Position 6 of the refresh menu is "  - Placed bid", table index 7, so its id is the refresh
  // base plus 7.
  EXPECT_EQ(::GetMenuItemID(refresh, 6), kRefreshOnlyBase + 7);
  ::DestroyMenu(select);
  ::DestroyMenu(refresh);
}

TEST_F(MainWindowTest, FavouriteWithBlanksOpensWithPercentTwenty) {
  Open();
  // Added to the global favourites and removed at the end, so later tests do not see it.
  auto* favourite = new CImportSource;
  favourite->Name = "Sextants";
  favourite->Url = "https://www.ebay.com/sch/i.html?_nkw=brass sextant&amp;_sop=1";
  favourite->Type = 4;
  favourite->ID = 7;
  GetAppSettings().Favorites.Add(favourite);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, 49152 + 7, 0);
  // The favourite's command id is 49152 plus its ID, 49159 here. The fixture records each address
  // the window opens.
  ASSERT_EQ(opened.size(), 1u);
  // Trace: the blank in "brass sextant" becomes %20 and "&amp;" becomes a plain "&"; the rest of
  // the address is unchanged.
  EXPECT_EQ(opened[0], "https://www.ebay.com/sch/i.html?_nkw=brass%20sextant&_sop=1");
  GetAppSettings().Favorites.Remove(favourite);
}

TEST_F(MainWindowTest, OptionsRestartAnsweredNoKeepsRunning) {
  Open();
  int shown = 0;
  // Stub for the options dialog: it counts the calls and asks for a restart without showing
  // anything.
  dlg->Seams.RunOptions = [&](HWND, int) {
    ++shown;
    return 1;  // the options ask for a restart
  };
  // The fixture answers message boxes with IDNO, so the restart question is declined.
  answer = IDNO;
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_OPTIONS, 0);
  // Pump lets anything the command posted run before the window's state is checked.
  Pump();
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Would you like to restart application for changes to take effect?");
  // Declining keeps the window open and not in its closing state.
  EXPECT_FALSE(IsGone());
  EXPECT_FALSE(dlg->IsClosing());
}

TEST_F(MainWindowTest, RequestClockSetBuildsTheLineOnlyWithTheOption) {
  Open();
  SyncClock(localNow, 3600);
  // With the option off, the request is refused and nothing is run elevated.
  GetAppSettings().SynchronizeClock = 0;
  EXPECT_EQ(dlg->RequestClockSet(), 0);
  EXPECT_TRUE(elevated.empty());
  GetAppSettings().SynchronizeClock = 1;
  EXPECT_EQ(dlg->RequestClockSet(), 1);
  ASSERT_EQ(elevated.size(), 1u);
  // Worked value: SyncClock put eBay time at localNow minus 3600 s. The line carries that moment
  // as epoch seconds, cast to int for %d, and carries 3600 as the local difference.
  const long lastSync = static_cast<long>((localNow - CTimeSpan(3600)).GetTime());
  char expected[256];
  std::snprintf(expected, sizeof(expected), "%s%s%d%s%s%d%s%s", "<SYNHRO_TIME>", "<EBAY_TIME>",
                static_cast<int>(lastSync), "</EBAY_TIME>", "<LOCAL_TIME>", 3600, "</LOCAL_TIME>",
                "</SYNHRO_TIME>");
  // The elevated entry is the program path and the tag line, joined by "|".
  EXPECT_EQ(elevated[0], GetProgramPath() + "|" + expected);
}

TEST_F(MainWindowTest, ManualSyncWithOneSecondReportsNoNumber) {
  Open();
  SyncClock(localNow, 0);
  // A difference of 1 s is logged without a number, and the text keeps its trailing space.
  GetEbayClock().LastDifference = 1;
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_SYNC_CLOCK, 0);
  CEventLog& log = GetEventLog();
  ASSERT_GT(log.GetSize(), 0);
  const auto* last = static_cast<const CLogEntry*>(log.GetAt(log.GetSize() - 1));
  EXPECT_STREQ(last->Text, "Synchronizing with eBay time ");
  EXPECT_EQ(last->Kind, 701);
  // A larger difference is appended as ": -7s difference.", with its sign kept.
  GetEbayClock().LastDifference = -7;
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_SYNC_CLOCK, 0);
  last = static_cast<const CLogEntry*>(log.GetAt(log.GetSize() - 1));
  EXPECT_STREQ(last->Text, "Synchronizing with eBay time : -7s difference.");
}

TEST_F(MainWindowTest, ManualSyncLogsTheLastRoundTrip) {
  Open();
  SyncClock(localNow, 0);
  // Round trips in milliseconds and the start of the result text each must give, in seconds with
  // two decimals: 350 ms gives 0.35, 1250 ms gives 1.25, and 0 gives 0.00.
  struct Case {
    int roundTripMs;
    const char* result;
  } cases[] = {{350, "res=1 (0.35 sec.)"}, {1250, "res=1 (1.25 sec.)"}, {0, "res=1 (0.00 sec.)"}};
  CEventLog& log = GetEventLog();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    GetEbayClock().RoundTripMs = c.roundTripMs;
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_SYNC_CLOCK, 0);
    ASSERT_GT(log.GetSize(), 0);
    const auto* last = static_cast<const CLogEntry*>(log.GetAt(log.GetSize() - 1));
    // A prefix match via rfind at 0, so any text after the seconds does not matter.
    EXPECT_EQ(std::string(last->ResultText).rfind(c.result, 0), 0u) << last->ResultText;
  }
}

namespace {
// A wake-up case: snipes set up with the given bid times, and what CheckWakeUp must then do with
// the wake timer, keep-awake and a suspend query.
struct WakeCase {
  const char* name;
  std::vector<int64_t> bidsIn;  // seconds from now to each snipe's bid time
  int armedIn;                  // the wake time from now; -1 no timer
  int keepAwake;
  bool suspendRefused;
};
// Leads from WakeLeadSeconds: 2000 s gives 540, so the timer is armed 1460 s out; 500 s gives 496,
// armed 4 s out; 8 s gives -1, so no timer. In the two-bid case the 4 s matches the 300 s bid
// (lead 296). A refused suspend goes with keepAwake 1.
const WakeCase kWakeCases[] = {
    {"bid in 2000 s", {2000}, 2000 - 540, 0, false},
    {"bid in 500 s", {500}, 4, 1, true},
    {"lone bid in 8 s", {8}, -1, 1, true},
    {"bid in 8 s and another in 300 s", {8, 300}, 4, 1, true},
    {"no snipes", {}, -1, 0, false},
};
}  // namespace

TEST_F(MainWindowTest, WakeTimerAndKeepAwakeFollowTheNextBid) {
  Open();
  for (const WakeCase& c : kWakeCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    armed.clear();
    cancels = 0;
    keepAwake.clear();
    suspends = 0;
    // Re-pinned in each case, so every case measures its bid times from the same fixed localNow.
    SyncClock(localNow, 7 * 3600);
    int n = 0;
    for (int64_t seconds : c.bidsIn)
      AddAuction(("11000000040" + std::to_string(n++)).c_str(), kStateOpen, 10, seconds + 10);
    const long answer = dlg->CheckWakeUp(5);
    // The answer is the seconds to the first listed bid, or 0 with no snipes. The two-bid case
    // still answers 8, though its timer follows the later bid.
    EXPECT_EQ(answer, c.bidsIn.empty() ? 0 : static_cast<long>(c.bidsIn[0]));
    // No timer wanted: nothing armed, at least one cancel, and no next bid item named.
    if (c.armedIn < 0) {
      EXPECT_TRUE(armed.empty());
      EXPECT_GE(cancels, 1);
      EXPECT_STREQ(dlg->GetNextBidItem(), "");
    } else {
      ASSERT_EQ(armed.size(), 1u);
      // The armed time is an absolute moment; its distance from localNow in seconds is the case's
      // armedIn.
      EXPECT_EQ((armed[0] - localNow).GetTotalSeconds(), c.armedIn);
    }
    // A suspend query, and the suspend command that asks it first.
    const LRESULT query = ::SendMessageA(dlg->m_hWnd, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0);
    // The window denies the query in the cases marked suspendRefused and allows it in the others.
    EXPECT_EQ(query == BROADCAST_QUERY_DENY, c.suspendRefused);
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_SUSPEND, 0);
    // The suspend command suspends only when the same question is not refused.
    EXPECT_EQ(suspends, c.suspendRefused ? 0 : 1);
    // keepAwake is checked only when this case recorded a call.
    if (!keepAwake.empty()) {
      EXPECT_EQ(keepAwake.back(), c.keepAwake);
    }
  }
}

// The real timer answers 0 when asked for the moment it already holds: a
// second check in the same second keeps it armed for the coming bid.
TEST_F(MainWindowTest, ASecondWakeCheckForTheSameMomentKeepsTheTimer) {
  Open();
  // With both seams cleared, the window arms and cancels the real timer.
  dlg->Seams.ArmWakeTimer = nullptr;
  dlg->Seams.CancelWakeTimer = nullptr;
  // Real current time, so the moment asked for is still in the future.
  localNow = CTime::GetCurrentTime();  // the real timer refuses a moment already past
  EXPECT_TRUE(ClearCollection(GetAuctionList()));
  SyncClock(localNow, 7 * 3600);
  AddAuction("110000000500", kStateOpen, 10, 600 + 10);
  // 600 s to the bid; with its 540 s lead the timer is set 60 s out.
  EXPECT_EQ(dlg->CheckWakeUp(0), 600);
  ASSERT_TRUE(dlg->IsWakeTimerArmed());
  // Asked for the same moment again, the real timer answers 0. The timer must stay armed and the
  // next bid item must stay named.
  EXPECT_EQ(dlg->CheckWakeUp(5), 600);
  EXPECT_TRUE(dlg->IsWakeTimerArmed());
  EXPECT_STREQ(dlg->GetNextBidItem(), "110000000500");
}

// Two notices of other threads that read the auctions: the housekeeping
// thread's wake-up check and the grid's recount of the views. While another
// thread holds lock #1 the window does neither (it does not wait for the
// hold, and a check that could not read leaves the wake timer as it is);
// the next tick of the status timer after the hold does it.
TEST_F(MainWindowTest, NoticesThatReadTheAuctionsDuringAnotherThreadsHoldAreDoneAtTheNextTick) {
  Open();
  // The views pane is a pop-up of the window's thread, not a child.
  HWND auctionsOnly = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND top, LPARAM found) -> BOOL {
        // The pane is recognised by its auctions-only check box; any other top-level window of
        // this thread is skipped.
        HWND check = ::GetDlgItem(top, IDC_VIEW_AUCTIONS_ONLY);
        if (check == nullptr) return TRUE;
        *reinterpret_cast<HWND*>(found) = check;
        // FALSE stops the enumeration at the first match.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&auctionsOnly));
  ASSERT_NE(auctionsOnly, nullptr);
  // Reads the check box's caption, where the window writes the auctions-only count.
  const auto auctionsOnlyText = [&] {
    char text[64] = {};
    ::GetWindowTextA(auctionsOnly, text, sizeof(text));
    return std::string(text);
  };
  struct Case {
    const char* name;
    std::function<void()> notice;
    std::function<bool()> done;
  };
  // Each case posts one notice and says how to see that it has been carried out.
  const Case cases[] = {
      {"the wake-up check", [&] { PostUiMessageTo(dlg->m_hWnd, kUiRearmWakeUp, nullptr, 0); },
       [&] {
         // Done once the timer is armed at 1460 s, the 2000 s bid less its 540 s lead, with no
         // cancel.
         return armed.size() == 1 && (armed[0] - localNow).GetTotalSeconds() == 2000 - 540 && cancels == 0;
       }},
      {"the views' counts", [&] { ::PostMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventCollectionChanged, 0); },
       [&] { return auctionsOnlyText() == "Auctions only  (1)"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    SyncClock(localNow, 7 * 3600);
    // Resets the counts so the label reads bare before the add; "(1)" can then come only from the
    // notice.
    dlg->UpdateViewCounts(nullptr, 1);
    ASSERT_EQ(auctionsOnlyText(), "Auctions only");
    AddAuction("110000000600", kStateOpen, 10, 2000 + 10);
    armed.clear();
    cancels = 0;
    {
      // Holds kLockData for this block, as another thread would; Held() confirms it was taken.
      HeldLock held(kLockData);
      ASSERT_TRUE(held.Held());
      c.notice();
      // 300 ms of pumping lets the posted notice arrive and be put off while the lock is held.
      Pump(300);
      EXPECT_FALSE(c.done());
    }
    // The status timer's next tick.
    ::SendMessageA(dlg->m_hWnd, WM_TIMER, 0, 0);
    // After the block the lock is free. The WM_TIMER above stands for the status timer's tick,
    // which does the deferred work.
    EXPECT_TRUE(c.done());
  }
}

TEST(WakeLead, FromTheSecondsToTheBid) {
  // Rule from these values: 540 or more seconds to the bid give a lead of 540; from 539 down to 11
  // the lead is four seconds less; 10 or fewer give -1, meaning no wake-up.
  EXPECT_EQ(WakeLeadSeconds(2000), 540);
  EXPECT_EQ(WakeLeadSeconds(540), 540);
  EXPECT_EQ(WakeLeadSeconds(539), 535);
  EXPECT_EQ(WakeLeadSeconds(11), 7);
  EXPECT_EQ(WakeLeadSeconds(10), -1);
  EXPECT_EQ(WakeLeadSeconds(0), -1);
}

// The View menu checks the grid's picture view and its view mode.
TEST_F(MainWindowTest, ViewMenuChecksPictureViewAndTheGridsMode) {
  realGrid = true;
  Open();
  // Loads a fresh View menu for every read and lets UpdateMenuItemStates mark it, so each result
  // reflects only the grid's current state.
  const auto checked = [&](UINT id) {
    HMENU resource = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(IDM_VIEW));
    HMENU popup = ::GetSubMenu(resource, 0);
    dlg->UpdateMenuItemStates(popup, IDM_VIEW);
    const bool on = (::GetMenuState(popup, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
    ::DestroyMenu(resource);
    return on;
  };
  const struct {
    UINT command;
  } modes[] = {{ID_CMD_MODE_COMPACT}, {ID_CMD_MODE_EXTENDED}, {ID_CMD_MODE_SELLER}, {ID_CMD_MODE_DEFAULT}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.command);
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, m.command, 0);
    // After each mode command exactly that mode is checked, and the other three are not.
    for (const auto& other : modes) EXPECT_EQ(checked(other.command), other.command == m.command);
  }
  // The starting picture state is whatever was left before; only the toggling is checked.
  const bool pictures = checked(ID_CMD_PICTURES);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_PICTURES, 0);
  EXPECT_NE(checked(ID_CMD_PICTURES), pictures);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_PICTURES, 0);
  EXPECT_EQ(checked(ID_CMD_PICTURES), pictures);
}

// A grid font chosen in the options is the grid's as soon as they close.
TEST_F(MainWindowTest, OptionsGridFontAppliesAtOnce) {
  realGrid = true;
  Open();
  CAppSettings& settings = GetAppSettings();
  const LOGFONTA saved = settings.UserGridFont;
  // The stub sets the user grid font as the options would and returns 0, so no restart is asked.
  dlg->Seams.RunOptions = [&](HWND, int) {
    LOGFONTA font = {};
    font.lfHeight = -23;
    std::snprintf(font.lfFaceName, sizeof(font.lfFaceName), "%s", "Courier New");
    settings.UserGridFont = font;
    return 0;
  };
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_OPTIONS, 0);
  LOGFONTA shown = {};
  // The grid window reports its current font. GetObjectA must fill the whole LOGFONTA.
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(dlg->GetGridWindow(), WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(::GetObjectA(font, sizeof(shown), &shown), static_cast<int>(sizeof(shown)));
  EXPECT_STREQ(shown.lfFaceName, "Courier New");
  // A negative lfHeight is a character height in LOGFONT terms; the grid must keep it as given.
  EXPECT_EQ(shown.lfHeight, -23);
  // Global settings restored for later tests.
  settings.UserGridFont = saved;
}
