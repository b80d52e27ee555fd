// The auction grid's bug report: code 68 starts the dialog at once; command
// 1388 waits for the selected auctions' refreshes (code 5) first. The main
// window's Help command asks before it sends code 68.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/grid/AuctionGridCtrl.h"
#include "auctions/AuctionNotifyCodes.h"
#include "base/UiMessage.h"
#include "engine/workers/RequestThreadPool.h"
#include "features/bugreport/BugReportDlg.h"
#include "resources/resource.h"
#include "tests/app/grid/GridFixture.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestPaths.h"

namespace {

// A visible top-level popup that parents the grid; WS_CLIPCHILDREN keeps it from painting over the
// grid.
class GridHostWindow : public CWnd {
public:
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    a.cx = 700;
    a.cy = 400;
    return Create(a);
  }
};

// The text of this thread's shown message popup, empty when none is shown.
std::string PopupText() {
  std::string text;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM lp) -> BOOL {
        // A window counts as a message popup only when it is visible and has an IDC_MESSAGE_TEXT
        // label.
        HWND label = ::GetDlgItem(window, IDC_MESSAGE_TEXT);
        if (label == nullptr || !::IsWindowVisible(window)) return TRUE;
        if (::GetDlgItem(window, IDC_BUG_ARCHIVE_PATH) != nullptr) return TRUE;  // the report itself
        // Label text longer than 127 characters is cut off; the popup text the tests expect is
        // shorter.
        char buffer[128] = {};
        ::GetWindowTextA(label, buffer, sizeof(buffer));
        *reinterpret_cast<std::string*>(lp) = buffer;
        // Returning FALSE stops the enumeration at the first popup found.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

class GridBugReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureGridTestLocks();
    // Four auctions numbered 550000000000 to 550000000003, all titled "Brass lamp"; the tests take
    // row i to be set.At(i).
    for (int i = 0; i < 4; ++i)
      set.Add(MakeAuction(("55000000000" + std::to_string(i)).c_str(), "Brass lamp"));
    ASSERT_TRUE(host.Make());
    RECT rc = {0, 0, 700, 400};
    ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE | GS_ONDEMAND, rc, host.m_hWnd, 1));
    grid.InitAuctionGrid(host.m_hWnd, nullptr, &set.list, &columns);
    // The all view is applied so every auction in the set is a row of the grid.
    ViewRecord all;
    all.Mask = ViewRecord::kViewValid;
    all.ViewId = kViewAll;
    grid.ApplyView(all);
    ::CreateDirectoryA(temp.File("Temp").c_str(), nullptr);
    // A copy of the global services, put back in TearDown so later tests get the real ones.
    saved = GetBugReportServices();
    GetBugReportServices().Sources = [this] {
      BugReportSources sources;
      sources.DataRoot = temp.Path();
      sources.SettingsFolder = temp.Path();
      sources.TempFolder = temp.File("Temp");
      sources.LogPath = temp.File("log.txt");
      sources.SysLogPath = temp.File("syslog.txt");
      sources.Auctions = &set.list;
      // Counts how often a report saves the current data; each report is expected to save once.
      sources.SaveCurrent = [this] { ++saves; };
      sources.HeaderText = [](int) { return std::string("header\r\n"); };
      return sources;
    };
    // Records every message box text and answers IDOK at once, so no modal box blocks the test.
    GetBugReportServices().MessageBox = [this](HWND, const char* text, const char*, UINT) {
      boxes.emplace_back(text);
      return IDOK;
    };
  }
  void TearDown() override {
    // The grid is destroyed before its parent host window.
    grid.DestroyWindow();
    host.DestroyWindow();
    GetBugReportServices() = saved;
  }
  // Sends the grid the request-done message a worker sends when an auction's refresh finishes.
  void Refreshed(CAuctionItem* auction) {
    RequestOutcome outcome;
    outcome.Auction = auction;
    CUiMessage message;
    SendUiMessage(&message, grid.m_hWnd, kUiRequestDone, &outcome, 0);
  }
  // A report counts as finished when its dialog window exists, its work has stopped and errors.zip
  // is in the temp folder.
  bool ArchiveDone() const {
    CBugReportDlg* dlg = grid.GetBugReportDialog();
    return dlg != nullptr && dlg->m_hWnd != nullptr && !dlg->IsRunning() &&
           ::GetFileAttributesA(temp.File("errors.zip").c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  AuctionSet set;
  CGridColumnSet columns;
  GridHostWindow host;
  CAuctionGridCtrl grid;
  TempFolder temp;
  BugReportServices saved;
  std::vector<std::string> boxes;
  int saves = 0;
};

TEST_F(GridBugReportTest, Code68StartsTheReportAtOnce) {
  EXPECT_EQ(grid.GetBugReportDialog(), nullptr);
  ::SendMessageA(grid.m_hWnd, WM_GRID_COMMAND, 68, 0);
  ASSERT_NE(grid.GetBugReportDialog(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(grid.GetBugReportDialog()->m_hWnd));
  ASSERT_TRUE(PumpUntil([this] { return ArchiveDone(); }));
  // A plain report saves once and shows no message box.
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(boxes.empty());
  // Shown again for the next report: the same dialog.
  CBugReportDlg* first = grid.GetBugReportDialog();
  ::SendMessageA(grid.m_hWnd, WM_GRID_COMMAND, 68, 0);
  // The second report is awaited by its save count, since the first report's errors.zip already
  // exists.
  ASSERT_TRUE(PumpUntil([this] { return saves == 2 && ArchiveDone(); }));
  EXPECT_EQ(grid.GetBugReportDialog(), first);
}

TEST_F(GridBugReportTest, SelectionIsRefreshedBeforeTheReportStarts) {
  RecordingPort port;
  // Rows 1 and 2 end selected; port records the refreshes the command asks for.
  grid.SelectItem(1, false, true);
  grid.SelectItem(2, true, true);
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, kGridCmdBugReport, 0);
  ASSERT_EQ(grid.BugReportWaiting().GetSize(), 2);
  ASSERT_EQ(port.calls.size(), 2u);
  for (const auto& call : port.calls) EXPECT_EQ(call.priority, 20);
  // Only the two selected auctions are marked kStatusDumpRequested.
  for (int i : {1, 2}) EXPECT_NE(set.At(i)->StatusFlags & kStatusDumpRequested, 0) << i;
  EXPECT_EQ(set.At(0)->StatusFlags & kStatusDumpRequested, 0);
  EXPECT_EQ(PopupText(), "Auction(s) refreshing please wait ...");
  EXPECT_EQ(grid.GetBugReportDialog(), nullptr);
  // A refresh of an auction that is not waited for changes nothing.
  Refreshed(set.At(0));
  EXPECT_EQ(grid.BugReportWaiting().GetSize(), 2);
  // Each answered refresh removes its auction from the wait list; the report starts only once the
  // list is empty.
  Refreshed(set.At(1));
  EXPECT_EQ(grid.BugReportWaiting().GetSize(), 1);
  EXPECT_EQ(grid.GetBugReportDialog(), nullptr);
  Refreshed(set.At(2));
  EXPECT_TRUE(grid.BugReportWaiting().IsEmpty());
  // The popup closes in the same step that starts the report.
  EXPECT_EQ(PopupText(), "");
  ASSERT_NE(grid.GetBugReportDialog(), nullptr);
  ASSERT_TRUE(PumpUntil([this] { return ArchiveDone(); }));
}

// The auctions waited for leave the list before their refreshes answer
// (deleted for good, say): no answer will come, so the wait ends when the
// grid handles their leaving; the popup goes and the report starts.
TEST_F(GridBugReportTest, TheWaitEndsWhenItsAuctionsLeave) {
  RecordingPort port;
  grid.SelectItem(1, false, true);
  grid.SelectItem(2, true, true);
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, kGridCmdBugReport, 0);
  ASSERT_EQ(grid.BugReportWaiting().GetSize(), 2);
  ASSERT_EQ(PopupText(), "Auction(s) refreshing please wait ...");
  // One is refreshed; the other leaves the list.
  Refreshed(set.At(1));
  ASSERT_EQ(grid.BugReportWaiting().GetSize(), 1);
  // DetachAt takes the auction out of the list and leaves it to the test, which deletes it at the
  // end.
  CObject* left = set.list.DetachAt(2);
  ::SendMessageA(grid.m_hWnd, WM_AUCTIONS_LEFT, 1, 0);
  // Handling the leave empties the wait list even though that auction was never refreshed.
  EXPECT_TRUE(grid.BugReportWaiting().IsEmpty());
  // The streamed texts are printed only when a check fails.
  EXPECT_EQ(PopupText(), "") << "the refreshing popup stays";
  ASSERT_NE(grid.GetBugReportDialog(), nullptr) << "the report never starts";
  ASSERT_TRUE(PumpUntil([this] { return ArchiveDone(); }));
  // Deleted last, after the report has finished.
  delete left;
}

}  // namespace

TEST_F(MainWindowTest, HelpBugReportAsksThenSendsCode68) {
  Open();
  struct Case {
    int answer;
    bool sent;
  } cases[] = {{IDYES, false}, {IDNO, true}};
  for (const Case& c : cases) {
    // answer is the reply the fixture gives to the Help command's question; IDYES leaves the grid
    // untouched and IDNO sends sub-code 68.
    answer = c.answer;
    gridMessages.clear();
    boxes.clear();
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_BUG_REPORT, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("right-click on the auction and choose \"Email Bug Report\""), std::string::npos);
    bool sent = false;
    // Any WM_GRID_COMMAND with sub-code 68 among the messages the grid received counts as sent.
    for (const RecordedMessage& m : gridMessages) sent |= m.message == WM_GRID_COMMAND && m.wParam == 68;
    EXPECT_EQ(sent, c.sent) << c.answer;
  }
  gridMessages.clear();
  boxes.clear();
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_AUCTION_BUG_REPORT, 0);
  EXPECT_TRUE(boxes.empty());
  ASSERT_FALSE(gridMessages.empty());
  EXPECT_EQ(gridMessages.back().message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(gridMessages.back().wParam, static_cast<WPARAM>(ID_CMD_AUCTION_BUG_REPORT));
}
