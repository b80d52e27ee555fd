// The real program in its own process: start and end, and the hand-over of
// a second start to the running copy, and a snipe set in the item dialog
// and bid at its time, through tarnwick.exe itself. Every
// start runs on the test program's data folder with the transport routed to
// a fake site on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/program/MainApp.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/InstanceMessage.h"
#include "resources/itemdetail_ids.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/GridColors.h"
#include "settings/ProfileStore.h"
#include "system/AtomicFileWriter.h"
#include "framework/Time.h"
#include "tests/app/program/ProgramHarness.h"
#include "tests/core/SnipeScenario.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowCapture.h"

namespace {
int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(site.Start());
    RegisterAllFlowsWithBids(site);
    site.WithState([](FakeSiteState& s) {
      s.AddAccount("sniper", "hunter2");
      s.AddItem("220000000101", "Ship's bell", 1500, s.Now() + 3600);
      s.AddItem("220000000102", "Telescope", 2500, s.Now() + 3600);
      return 0;
    });
    file = PrepareProgramData(site);
    WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0);
    // The test program's own log may hold log.txt open, so that it cannot
    // be deleted: each test reads only what was added after this point.
    ::DeleteFileA(LogPath().c_str());
    logStart = ReadWholeFile(LogPath()).size();
  }
  void TearDown() override { site.Stop(); }

  static std::string LogPath() { return UseTestDataRoot() + "\\log.txt"; }
  // The lines of log.txt written since this test began.
  std::string NewLog() const {
    const std::string whole = ReadWholeFile(LogPath());
    return whole.size() > logStart ? whole.substr(logStart) : std::string();
  }
  // File > Save in the running program, then the auction file's text.
  std::string SavedFile(RunningProgram& program) {
    ::SendMessageA(program.Window(), WM_COMMAND, ID_CMD_SAVE, 0);
    return ReadWholeFile(file);
  }

  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  std::string file;
  size_t logStart = 0;
};

std::string AddLine(const char* item) {
  return std::string("\"<ADD_TW_ATEM><URL>") + item + "</URL></ADD_TW_END>\"";
}
}  // namespace

TEST_F(ProgramTest, StartsShowsItsWindowAndEndsWithZeroOnTheExternalClose) {
  RunningProgram program;
  ASSERT_TRUE(program.Start("")) << "main window not found";
  EXPECT_TRUE(::IsWindowVisible(program.Window()));
  // WM_CLOSE is the Escape road: the window minimises and the program runs on.
  ::SendMessageA(program.Window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(program.Answers());
  EXPECT_FALSE(program.HasEnded());
  EXPECT_EQ(program.Close(), 0);
}

TEST_F(ProgramTest, EveryUpwardLinkIsFilledOrListedInTheRunningProgram) {
  // The program writes its link census once its start-up is done when the
  // environment names a file (the test's environment is the program's).
  const std::string census = UseTestDataRoot() + "\\links.txt";
  ::DeleteFileA(census.c_str());
  ::SetEnvironmentVariableA("TARNWICK_HOOK_CENSUS", census.c_str());
  RunningProgram program;
  const bool started = program.Start("");
  ::SetEnvironmentVariableA("TARNWICK_HOOK_CENSUS", nullptr);
  ASSERT_TRUE(started) << "main window not found";
  std::string text;
  ASSERT_TRUE(PumpUntil([&] { return ReadFileWhole(census, text) && !text.empty(); }, 20000))
      << "no census written";
  EXPECT_EQ(program.Close(), 0);

  // One line a member: "Record.Member<TAB>filled|empty<TAB>root|owner|default<TAB>why".
  int lines = 0, filledByRoot = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    ++lines;
    const size_t first = line.find('\t'), second = line.find('\t', first + 1),
                 third = line.find('\t', second + 1);
    ASSERT_NE(third, std::string::npos) << line;
    const std::string state = line.substr(first + 1, second - first - 1);
    const std::string source = line.substr(second + 1, third - second - 1);
    const std::string why = line.substr(third + 1);
    if (source == "default")
      EXPECT_FALSE(why.empty()) << line;
    else
      EXPECT_EQ(state, "filled") << line;
    if (source == "root" && state == "filled") ++filledByRoot;
  }
  EXPECT_GT(lines, 60);
  EXPECT_GT(filledByRoot, 25);
  EXPECT_NE(text.find("MainWindowSeams.RunImportOldSettings\tfilled\troot"), std::string::npos);
  EXPECT_NE(text.find("AuctionModelHooks.VisitAuctions\tfilled\towner"), std::string::npos);
}

TEST_F(ProgramTest, SecondStartHandsItsItemToTheRunningCopy) {
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  EXPECT_EQ(SavedFile(program).find("220000000101"), std::string::npos);
  DWORD elapsed = 0;
  EXPECT_EQ(RunProgramToEnd(AddLine("220000000101"), 60000, &elapsed), 0);
  EXPECT_LT(elapsed, 30000u);
  // The running copy adds it from a posted message: wait until it is saved.
  bool saved = PumpUntil([&] { return SavedFile(program).find("220000000101") != std::string::npos; }, 20000);
  EXPECT_TRUE(saved);
  // Brought forward (the option to keep it minimised is off).
  EXPECT_FALSE(::IsIconic(program.Window()));
  EXPECT_EQ(program.Close(), 0);
  EXPECT_NE(ReadWholeFile(file).find("220000000101"), std::string::npos);
}

TEST_F(ProgramTest, SecondStartWithoutArgumentsSendsNothing) {
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  const std::string before = SavedFile(program);
  EXPECT_EQ(RunProgramToEnd("", 60000), 0);
  EXPECT_TRUE(program.Answers());
  EXPECT_EQ(SavedFile(program), before);
  EXPECT_EQ(program.Close(), 0);
  EXPECT_EQ(CountOf(NewLog(), "Hand-over from another start"), 0);
}

TEST_F(ProgramTest, KeepMinimizedOnImportLeavesTheWindowMinimised) {
  WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 1);
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  ::SendMessageA(program.Window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(PumpUntil([&] { return ::IsIconic(program.Window()) != FALSE; }, 10000));
  EXPECT_EQ(RunProgramToEnd(AddLine("220000000102"), 60000), 0);
  EXPECT_TRUE(PumpUntil([&] { return SavedFile(program).find("220000000102") != std::string::npos; }, 20000));
  EXPECT_TRUE(::IsIconic(program.Window()));
  EXPECT_EQ(program.Close(), 0);
  WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0);
}

TEST_F(ProgramTest, ClockSettingStartWhoseSettingFailsSendsNothing) {
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  const long now = static_cast<long>(CTime::GetCurrentTime().GetTime());
  const std::string line = "\"<SYNHRO_TIME><EBAY_TIME>" + std::to_string(now) +
                           "</EBAY_TIME><LOCAL_TIME>-60</LOCAL_TIME></SYNHRO_TIME>\"";
  // A start on a data folder of its own never sets the computer's clock: the
  // setting fails, and the start ends without a word to the running copy.
  EXPECT_NE(RunProgramToEnd(line, 60000), 0);
  EXPECT_TRUE(program.Answers());
  EXPECT_EQ(program.Close(), 0);
  const std::string log = NewLog();
  EXPECT_EQ(CountOf(log, "Hand-over"), 0);
  EXPECT_EQ(CountOf(log, "Clock synchronisation taken"), 0);
}

TEST_F(ProgramTest, ReceiverIgnoresBadRecordsAndKeepsAnswering) {
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  const std::string before = SavedFile(program);
  const long now = static_cast<long>(CTime::GetCurrentTime().GetTime());
  struct Case {
    const char* name;
    uintptr_t dwData;
    DWORD cbData;
    int kind;
    bool terminated;
    int count;
    int localTime;
  };
  const Case cases[] = {
      {"cbData 2087", 2088, 2087, 1, true, 0, 0},
      {"dwData 0", 0, 2088, 1, true, 0, 0},
      {"kind 7", 2088, 2088, 7, true, 0, 0},
      {"no terminator", 2088, 2088, 1, false, 0, 0},
      {"negative count", 2088, 2088, 1, true, -3, 0},
      {"clock two days off", 2088, 2088, 3, true, 0, 2 * 86400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstanceMessage record;
    if (c.terminated)
      record.SetAddress("220000000101");
    else
      std::memset(record.Address, '2', sizeof(record.Address));
    record.Kind = c.kind;
    record.Count = c.count;
    record.EbayTime = static_cast<int32_t>(now);
    record.LocalTime = c.localTime;
    COPYDATASTRUCT data = {c.dwData, c.cbData, &record};
    ::SendMessageA(program.Window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_TRUE(program.Answers());
  }
  ::Sleep(1000);
  EXPECT_EQ(SavedFile(program), before);
  // The same road with a sound record adds the auction.
  InstanceMessage good;
  good.SetAddress("220000000101");
  good.Kind = 1;
  COPYDATASTRUCT data = {2088, 2088, &good};
  ::SendMessageA(program.Window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  EXPECT_TRUE(PumpUntil([&] { return SavedFile(program).find("220000000101") != std::string::npos; }, 20000));
  EXPECT_EQ(program.Close(), 0);
  const std::string log = NewLog();
  EXPECT_EQ(CountOf(log, "Hand-over from another start ignored"), 6);
  EXPECT_EQ(CountOf(log, "Hand-over from another start: add the auction 220000000101"), 1);
}

TEST_F(ProgramTest, ItemTypedIntoTheBoxIsAddedAndRefreshedFromTheSite) {
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  HWND box = ::GetDlgItem(program.Window(), IDC_MAIN_ITEM_BOX);
  ASSERT_NE(box, nullptr);
  ::SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("220000000102"));
  ::SendMessageA(program.Window(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_ADD, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(program.Window(), IDC_MAIN_ADD)));
  char left[64] = {};
  ::GetWindowTextA(box, left, sizeof(left));
  EXPECT_STREQ(left, "");
  // The core signs in, synchronises its clock and refreshes the new auction
  // from the fake site: its title comes from the site's item page.
  EXPECT_TRUE(PumpUntil([&] { return SavedFile(program).find("Telescope") != std::string::npos; }, 90000));
  EXPECT_NE(SavedFile(program).find("220000000102"), std::string::npos);
  EXPECT_EQ(program.Close(), 0);
  bool pageSeen = false;
  for (const FakeRequest& r : site.Requests()) pageSeen |= r.path.find("220000000102") != std::string::npos;
  EXPECT_TRUE(pageSeen);
}

namespace {
struct MessageBoxSearch {
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindOwnedMessageBox(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<MessageBoxSearch*>(data);
  char name[16] = "";
  ::GetClassNameA(window, name, sizeof(name));
  if (std::strcmp(name, "#32770") != 0 || !::IsWindowVisible(window) ||
      ::GetWindow(window, GW_OWNER) != search->owner)
    return TRUE;
  search->found = window;
  return FALSE;
}

// A message box the dialog opened over itself; null when none.
HWND OwnedMessageBox(HWND owner) {
  MessageBoxSearch search = {owner, nullptr};
  ::EnumWindows(&FindOwnedMessageBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string WindowText(HWND window) {
  char text[512] = "";
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}

// A control's own text in the program's process: GetWindowText across
// processes gives only the caption the system keeps, which an edit control
// does not fill, so the control itself is asked.
std::string ControlText(HWND control) {
  char text[512] = "";
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutA(control, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        5000, &copied);
  return text;
}

struct CaptionSearch {
  const char* caption;
  int count;
};

BOOL CALLBACK CountCaptioned(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<CaptionSearch*>(data);
  search->count += WindowText(window) == search->caption;
  return TRUE;
}

// The top-level windows with a caption.
int WindowsCaptioned(const std::string& caption) {
  CaptionSearch search = {caption.c_str(), 0};
  ::EnumWindows(&CountCaptioned, reinterpret_cast<LPARAM>(&search));
  return search.count;
}

struct ChildSearch {
  int id;
  HWND found;
};

BOOL CALLBACK FindChildById(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ChildSearch*>(data);
  if (::GetDlgCtrlID(window) != search->id) return TRUE;
  search->found = window;
  return FALSE;
}

// The first window below main with that control id (wherever the panes
// put it).
HWND FindChild(HWND main, int id) {
  ChildSearch search = {id, nullptr};
  ::EnumChildWindows(main, &FindChildById, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The seconds a time label says are left ("<b>1m 23s </b> (...)"); -1 when
// it names no time.
long long SecondsLeftInLabel(const std::string& label) {
  const size_t close = label.find("</b>");
  if (label.compare(0, 3, "<b>") != 0 || close == std::string::npos) return -1;
  long long total = 0, number = -1;
  bool any = false;
  for (size_t i = 3; i < close; ++i) {
    const char c = label[i];
    if (c >= '0' && c <= '9') {
      number = (number < 0 ? 0 : number * 10) + (c - '0');
    } else if (number >= 0 && (c == 'd' || c == 'h' || c == 'm' || c == 's')) {
      total += number * (c == 'd' ? 86400 : c == 'h' ? 3600 : c == 'm' ? 60 : 1);
      number = -1;
      any = true;
    }
  }
  return any ? total : -1;
}

}  // namespace

TEST_F(ProgramTest, SnipeSetInTheItemDialogIsBidAtItsTimeByTheSiteClock) {
  const std::string number = "220000000103";
  // The site's clock runs two minutes ahead of this computer's: the program
  // must bid by the site's time, not its own. The item ends late enough for
  // the pre-bid to go in at its own time before the bid.
  const std::time_t end = site.WithState([&](FakeSiteState& s) {
    s.clockOffsetSeconds = 120;
    FakeItem& item = s.AddItem(number, "Barometer", 1000, s.Now() + 100);
    item.fields["bidlink"] = "1";
    return item.endTime;
  });
  const long long bidTimeMs = (static_cast<long long>(end) - 10) * 1000;
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  HWND box = ::GetDlgItem(program.Window(), IDC_MAIN_ITEM_BOX);
  ASSERT_NE(box, nullptr);
  ::SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(number.c_str()));
  ::SendMessageA(program.Window(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_ADD, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(program.Window(), IDC_MAIN_ADD)));
  ASSERT_TRUE(PumpUntil([&] { return SavedFile(program).find("Barometer") != std::string::npos; }, 30000));

  // The item details pane shows the selected auction's time left.
  HWND timeLabel = ShowPaneWith(program.Window(), ID_CMD_PANE_DETAILS, IDC_INFO_TIME);
  ASSERT_NE(timeLabel, nullptr);
  long long firstLeft = -1;
  EXPECT_TRUE(PumpUntil([&] { return (firstLeft = SecondsLeftInLabel(WindowText(timeLabel))) > 0; }, 10000))
      << WindowText(timeLabel);
  PumpUntil([] { return false; }, 2500);

  // Enter on the grid's selected row opens the item dialog. Posted: the
  // dialog is modal inside the program and would hold a sent message.
  HWND grid = FindChild(program.Window(), IDC_MAIN_GRID);
  ASSERT_NE(grid, nullptr);
  const std::string caption = "Item # " + number;
  HWND dialog = nullptr;
  // The new row is selected once the grid has taken the added auction in;
  // Enter again until it has.
  for (int tries = 0; tries < 10 && dialog == nullptr; ++tries) {
    ::PostMessageA(grid, WM_KEYDOWN, VK_RETURN, 0);
    PumpUntil([&] { return (dialog = ::FindWindowA(nullptr, caption.c_str())) != nullptr; }, 2000);
  }
  ASSERT_NE(dialog, nullptr);
  // Filled in once it is shown: OK appears for an auction that takes bids.
  EXPECT_TRUE(PumpUntil([&] { return ::IsWindowVisible(::GetDlgItem(dialog, IDOK)) != FALSE; }, 10000));
  // The Enters that went on while the dialog came up opened no second one.
  EXPECT_EQ(WindowsCaptioned(caption), 1);
  ::SendDlgItemMessageA(dialog, IDC_ITEM_AMOUNT, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("12.50"));
  ::SendDlgItemMessageA(dialog, IDC_ITEM_MINUTES, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("0"));
  ::SendDlgItemMessageA(dialog, IDC_ITEM_SECONDS, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("10"));
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
  // A confirmation, if the program asks one, is answered Yes.
  std::vector<std::string> asked;
  const bool closed = PumpUntil(
      [&] {
        if (!::IsWindow(dialog)) return true;
        HWND question = OwnedMessageBox(dialog);
        if (question != nullptr) {
          asked.push_back(WindowText(question));
          const int answer = ::GetDlgItem(question, IDYES) != nullptr ? IDYES : IDOK;
          ::PostMessageA(question, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
          ::Sleep(300);
        }
        return false;
      },
      15000);
  std::string state;
  if (!closed) {
    state = "OK enabled " + std::to_string(::IsWindowEnabled(::GetDlgItem(dialog, IDOK))) + ", visible " +
            std::to_string(::IsWindowVisible(::GetDlgItem(dialog, IDOK))) + ", amount [" +
            ControlText(::GetDlgItem(dialog, IDC_ITEM_AMOUNT)) + "], seconds [" +
            ControlText(::GetDlgItem(dialog, IDC_ITEM_SECONDS)) + "], message [" +
            ControlText(::GetDlgItem(dialog, IDC_ITEM_MESSAGE)) + "], " +
            std::to_string(WindowsCaptioned(caption)) + " windows captioned so";
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }
  ASSERT_TRUE(closed) << "item dialog still open: " << state << "; questions answered: " << asked.size();

  // The pane was told of the new snipe and has counted down since.
  long long secondLeft = -1;
  EXPECT_TRUE(PumpUntil(
      [&] {
        secondLeft = SecondsLeftInLabel(WindowText(timeLabel));
        return secondLeft > 0 && secondLeft < firstLeft;
      },
      10000))
      << firstLeft << " s then " << WindowText(timeLabel);

  // The pre-bid and the bid go in at their times by the site's clock, and
  // the bid's refresh finds the program's account the high bidder.
  auto confirms = [&] { return CountKind(site.Requests(), number, "confirm"); };
  const long long left = end - site.WithState([](FakeSiteState& s) { return s.Now(); });
  const DWORD waitMs = static_cast<DWORD>(std::max(left + 15, 1LL) * 1000);
  EXPECT_TRUE(PumpUntil([&] { return confirms() > 0; }, waitMs));
  CAuctionItem saved(0);
  EXPECT_TRUE(PumpUntil(
      [&] {
        return SavedAuction(SavedFile(program), number, &saved) &&
               PlainState(saved.State) == kStateHighBidder;
      },
      20000))
      << "state " << saved.State;
  EXPECT_EQ(saved.MaxBid, 1250);
  EXPECT_STREQ(saved.HighBidder, "sniper");
  EXPECT_EQ(saved.BidCount, 1);

  // The site ends the item; the program's refresh after the end finds it won.
  PumpUntil([&] { return site.WithState([&](FakeSiteState& s) { return s.Now() >= end; }); }, 30000);
  site.WithState([&](FakeSiteState& s) { return s.items[number].fields["ended"] = "1"; });
  EXPECT_TRUE(PumpUntil(
      [&] {
        return SavedAuction(SavedFile(program), number, &saved) && PlainState(saved.State) == kStateWon;
      },
      30000))
      << "state " << saved.State;

  // The log pane holds the bid's result.
  HWND log = ShowPaneWith(program.Window(), ID_CMD_PANE_LOG, IDC_LOG_PANE_LIST);
  ASSERT_NE(log, nullptr);
  std::vector<std::string> rows = ReadListRowsOfOtherProcess(log);
  const auto bidLine = std::find_if(rows.begin(), rows.end(), [&](const std::string& row) {
    return row.find("Bid on " + number + " SUCCEEDED") != std::string::npos;
  });
  EXPECT_NE(bidLine, rows.end()) << rows.size() << " log rows";

  // The row, once another auction is added and selected, is drawn in the
  // won colour of the state table.
  ::SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("220000000101"));
  ::SendMessageA(program.Window(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_ADD, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(program.Window(), IDC_MAIN_ADD)));
  const COLORREF won = DefaultGridColors()[FindGridColorIndex(kStateWon)].Background;
  CWindowCapture screen;
  int wonPixels = 0;
  EXPECT_TRUE(PumpUntil(
      [&] {
        ::SetForegroundWindow(program.Window());
        if (!screen.CaptureScreen(grid)) return false;
        wonPixels = screen.CountColor(RECT{0, 0, screen.Width(), screen.Height()}, won);
        return wonPixels > 1000;
      },
      20000))
      << wonPixels << " pixels of the won colour";
  // The window as the run leaves it, for a look by eye while the test runs:
  // in the test's own temporary folder, never in the working folder (which
  // may be the source tree).
  CWindowCapture whole;
  if (whole.CaptureScreen(program.Window())) whole.SaveBmp(UseTestDataRoot() + "\\ProgramTest-snipe-end.bmp");
  EXPECT_EQ(program.Close(), 0);

  const std::vector<FakeRequest> record = site.Requests();
  ASSERT_EQ(CountKind(record, number, "prebid"), 1);
  ASSERT_EQ(CountKind(record, number, "confirm"), 1);
  for (const FakeRequest& r : record) {
    if (ItemOf(r) != number) continue;
    const long long at = site.WithState([&](FakeSiteState& s) { return SiteArrivalMs(r, s); });
    if (KindOf(r) == "prebid") {
      EXPECT_GE(at, bidTimeMs - 45000) << "pre-bid " << (bidTimeMs - at) << " ms before the bid time";
      EXPECT_LE(at, bidTimeMs - 39000) << "pre-bid " << (bidTimeMs - at) << " ms before the bid time";
    } else if (KindOf(r) == "confirm") {
      EXPECT_GE(at, bidTimeMs - 1000) << "bid " << (bidTimeMs - at) << " ms before the bid time";
      EXPECT_LE(at, bidTimeMs + 6000) << "bid " << (at - bidTimeMs) << " ms after the bid time";
      EXPECT_EQ(std::llround(std::strtod(r.FormValue("maxbid").c_str(), nullptr) * 100.0), 1250);
    }
  }
  // The password goes to the site only in form bodies: the sign-in form's
  // and the bid confirmation's, whose form asks for it again. Never in an
  // address, a header or another request.
  int signIns = 0;
  for (const FakeRequest& r : record) {
    const bool signInPost = r.query.compare(0, 13, "SignInWelcome") == 0;
    const bool bidConfirmation = KindOf(r) == "confirm";
    signIns += signInPost && r.FormValue("pass") == "hunter2" && r.FormValue("userid") == "sniper";
    EXPECT_EQ(r.target.find("hunter2"), std::string::npos) << r.target;
    for (const auto& header : r.headers)
      EXPECT_EQ(header.second.find("hunter2"), std::string::npos) << header.first;
    if (!signInPost && !bidConfirmation) {
      EXPECT_EQ(r.body.find("hunter2"), std::string::npos) << r.target;
    }
  }
  EXPECT_GE(signIns, 1);
}

namespace {
// Answers Yes (or OK) to the questions a dialog asks over itself until it
// closes; false when it is still open after timeoutMs.
bool AnswerYesUntilClosed(HWND dialog, DWORD timeoutMs) {
  return PumpUntil(
      [&] {
        if (!::IsWindow(dialog)) return true;
        if (HWND question = OwnedMessageBox(dialog)) {
          const int answer = ::GetDlgItem(question, IDYES) != nullptr ? IDYES : IDOK;
          ::PostMessageA(question, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
          ::Sleep(300);
        }
        return false;
      },
      timeoutMs);
}

// The item dialog of the grid's selected row, opened by Enter on the grid
// (posted: the dialog is modal inside the program); null when it does not
// come.
HWND OpenItemDialog(HWND main, const std::string& number) {
  HWND grid = FindChild(main, IDC_MAIN_GRID);
  if (grid == nullptr) return nullptr;
  const std::string caption = "Item # " + number;
  HWND dialog = nullptr;
  for (int tries = 0; tries < 10 && dialog == nullptr; ++tries) {
    ::PostMessageA(grid, WM_KEYDOWN, VK_RETURN, 0);
    PumpUntil([&] { return (dialog = ::FindWindowA(nullptr, caption.c_str())) != nullptr; }, 2000);
  }
  return dialog;
}

// The lines of the log file that hold a text.
std::vector<std::string> LogLinesHolding(const std::string& log, const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    if (line.find(text) != std::string::npos) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}
}  // namespace

TEST_F(ProgramTest, ASnipeWhoseListingTheSiteRemovesIsToldOnceBeforeItLeaves) {
  const std::string number = "220000000601";
  site.WithState([&](FakeSiteState& s) {
    FakeItem& item = s.AddItem(number, "Ship's clock", 1200, s.Now() + 300);
    item.fields["bidlink"] = "1";
    return 0;
  });
  file = PrepareProgramData(site, true, [&] {
    CAuctionItem* snipe = AddSnipe(number.c_str(), 1600, 30, "sniper");
    snipe->EndTime = CTime::GetCurrentTime() + CTimeSpan(300);
  });
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  // The program reads the listing (its price) once it has started.
  ASSERT_TRUE(PumpUntil([&] { return SavedFile(program).find("Ship's clock") != std::string::npos; }, 90000));
  site.WithState([&](FakeSiteState& s) { return s.items[number].fields["gone"] = "1"; });
  // The wake-up check arms the timer of the coming bid; the refresh it
  // runs finds the listing gone, and the auction leaves the list.
  ::PostMessageA(program.Window(), WM_COMMAND, ID_CMD_CHECK_SUSPEND, 0);
  EXPECT_TRUE(PumpUntil([&] { return SavedFile(program).find(number) == std::string::npos; }, 60000))
      << "the auction is still listed";
  EXPECT_EQ(program.Close(), 0);
  const std::string log = NewLog();
  const std::vector<std::string> told =
      LogLinesHolding(log, "Snipe of $16.00 on " + number + " not placed: eBay no longer has this listing.");
  ASSERT_EQ(told.size(), 1u) << log;
  EXPECT_NE(told[0].find("Alert - auction lost"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find(number), std::string::npos);
  EXPECT_EQ(LogLinesHolding(log, "Alert - auction lost").size(), 1u);
}

TEST_F(ProgramTest, AnOutbidSnipeWhoseBidWasPlacedIsLostWithoutTheOfflineReason) {
  const std::string number = "220000000602";
  const std::time_t end = site.WithState([&](FakeSiteState& s) {
    FakeItem& item = s.AddItem(number, "Sea chest", 1000, s.Now() + 90);
    item.fields["bidlink"] = "1";
    item.fields["competing"] = "3000";
    return item.endTime;
  });
  file = PrepareProgramData(site, true, [&] { AddSnipe(number.c_str(), 1500, 5, "sniper"); });
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  // The bid goes in at its time, and the site's other bidder is higher.
  const long long left = end - site.WithState([](FakeSiteState& s) { return s.Now(); });
  EXPECT_TRUE(PumpUntil([&] { return CountKind(site.Requests(), number, "confirm") > 0; },
                        static_cast<DWORD>(std::max(left + 15, 1LL) * 1000)));
  PumpUntil([&] { return site.WithState([&](FakeSiteState& s) { return s.Now() >= end; }); }, 30000);
  site.WithState([&](FakeSiteState& s) { return s.items[number].fields["ended"] = "1"; });
  CAuctionItem saved(0);
  EXPECT_TRUE(PumpUntil(
      [&] {
        return SavedAuction(SavedFile(program), number, &saved) && PlainState(saved.State) == kStateLost;
      },
      40000))
      << "state " << saved.State;
  EXPECT_EQ(program.Close(), 0);
  const std::string log = NewLog();
  const std::vector<std::string> lost = LogLinesHolding(log, "Alert - auction lost");
  ASSERT_EQ(lost.size(), 1u) << log;
  EXPECT_EQ(lost[0].find("offline"), std::string::npos) << lost[0];
}

TEST_F(ProgramTest, ABuyItNowsLogLineHasNoBidTime) {
  const std::string number = "220000000603";
  site.WithState([&](FakeSiteState& s) {
    FakeItem& item = s.AddItem(number, "Brass compass", 1000, s.Now() + 3600);
    item.fields["bidlink"] = "1";
    item.fields["binprice"] = "2500";
    return 0;
  });
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  HWND box = ::GetDlgItem(program.Window(), IDC_MAIN_ITEM_BOX);
  ASSERT_NE(box, nullptr);
  ::SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(number.c_str()));
  ::SendMessageA(program.Window(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_ADD, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(program.Window(), IDC_MAIN_ADD)));
  ASSERT_TRUE(
      PumpUntil([&] { return SavedFile(program).find("Brass compass") != std::string::npos; }, 90000));
  HWND dialog = OpenItemDialog(program.Window(), number);
  ASSERT_NE(dialog, nullptr);
  HWND buy = ::GetDlgItem(dialog, IDC_ITEM_BUY_IT_NOW);
  ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(buy) != FALSE; }, 10000)) << "no Buy It Now offered";
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_ITEM_BUY_IT_NOW, BN_CLICKED),
                 reinterpret_cast<LPARAM>(buy));
  const bool closed = AnswerYesUntilClosed(dialog, 15000);
  if (!closed) ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(closed) << "item dialog still open";
  auto bought = [&] {
    for (const FakeRequest& r : site.Requests())
      if (r.query.find("BinConfirm") != std::string::npos && r.method == "POST") return true;
    return false;
  };
  EXPECT_TRUE(PumpUntil(bought, 30000));
  EXPECT_EQ(program.Close(), 0);
  const std::string log = NewLog();
  const std::vector<std::string> buying = LogLinesHolding(log, "Now - buying on auction " + number);
  ASSERT_EQ(buying.size(), 1u) << log;
  EXPECT_NE(buying[0].find("Now - buying on auction " + number + " 25.00 1\t"), std::string::npos)
      << buying[0];
  EXPECT_EQ(buying[0].find("1972"), std::string::npos) << buying[0];
}

namespace {
// The position of a window among the top-level windows, topmost first; -1
// when it is not one of them.
int ZPosition(HWND window) {
  int position = 0;
  for (HWND at = ::GetTopWindow(nullptr); at != nullptr; at = ::GetWindow(at, GW_HWNDNEXT), ++position)
    if (at == window) return position;
  return -1;
}
}  // namespace

TEST_F(ProgramTest, ASecondStartWhileOptionsIsOpenLeavesOptionsInFront) {
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  ::PostMessageA(program.Window(), WM_COMMAND, ID_CMD_OPTIONS, 0);
  HWND options = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] {
        options = ::FindWindowA(nullptr, "Options");
        return options != nullptr && ::IsWindowVisible(options);
      },
      20000));
  // The user turned to another program meanwhile.
  HWND other = ::CreateWindowExA(0, "STATIC", "another program", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  ::SetForegroundWindow(other);
  ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == other; }, 5000));

  EXPECT_EQ(RunProgramToEnd("", 60000), 0);
  // What the user must answer comes to the front, over the main window
  // that waits for it.
  const bool inFront = PumpUntil(
      [&] {
        return ::GetForegroundWindow() == options && ZPosition(options) >= 0 &&
               ZPosition(options) < ZPosition(program.Window());
      },
      10000);
  EXPECT_TRUE(inFront) << "foreground " << ::GetForegroundWindow() << " (Options " << options << ", main "
                       << program.Window() << "), Options at " << ZPosition(options) << ", main at "
                       << ZPosition(program.Window());
  ::DestroyWindow(other);
  ::PostMessageA(options, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(options); }, 10000));
  EXPECT_EQ(program.Close(), 0);
}

// A start without the test switch is a user's start: the routing in its
// options file (to the fake site, trusting the fake site's authority) is
// ignored with a line in the log, and the program's first request, for
// eBay's time, goes to the real host names, which this machine cannot
// reach, never to the routed address.
TEST_F(ProgramTest, AUserStartIgnoresTheRoutingInItsOptionsFile) {
  ASSERT_NE(ReadWholeFile(GetAppSettings().GetSettingsFolder() + "\\Options.ini").find("ConnectTo="),
            std::string::npos);
  SetProgramTestRouting(false);
  RunningProgram program;
  const bool started = program.Start("");
  SetProgramTestRouting(true);
  ASSERT_TRUE(started) << "main window not found";
  // The log is written out in batches: it is read once the program has
  // ended. By then the clock sync has been under way long enough that a
  // request to the routed address would have reached the site.
  PumpUntil([] { return false; }, 20000);
  EXPECT_EQ(program.Close(), 0);
  const std::string log = NewLog();
  EXPECT_NE(log.find("are for tests only: ignored"), std::string::npos) << log;
  EXPECT_NE(log.find("Synchronizing with eBay time"), std::string::npos) << log;
  EXPECT_EQ(log.find("ConnectTo is set"), std::string::npos) << log;
  EXPECT_TRUE(site.Requests().empty()) << site.Requests().size() << " requests reached the routed address";
}
