// The event log pane as a real child window fed by WM_LOG_ENTRY messages:
// appending with and without the keyboard focus, the redraw of an entry that
// got its result, "Clear list", copying rows through the real clipboard,
// the context menu's states and commands, the category icons and the
// double click that asks for the auction.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/log/LogPaneDlg.h"
#include "app/log/LogWindowServices.h"
#include "base/PlaceholderTimes.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "controls/lists/ListClipboard.h"
#include "framework/App.h"
#include "resources/eventlog_ids.h"
#include "tests/support/RealInput.h"

namespace {
// Parent of the pane; records the wParam and Data of each WM_UI_MESSAGE it receives and passes
// every other message on.
struct Host : CWnd {
  std::vector<std::pair<int, INT_PTR>> uiMessages;
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    a.x = 40;
    a.y = 40;
    a.cx = 600;
    a.cy = 160;
    return Create(a);
  }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_UI_MESSAGE) {
      // lParam carries a CUiMessage; only its Data is read, and the message is not freed here.
      auto* m = reinterpret_cast<CUiMessage*>(lp);
      uiMessages.push_back({static_cast<int>(wp), reinterpret_cast<INT_PTR>(m->Data)});
      return 1;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
  ~Host() override {
    if (m_hWnd) DestroyWindow();
  }
};

class TestApp : public CWinApp {};

// Arguments of the last call to the not-in-view popup hook; calls counts every call so far.
struct Popup {
  int x = 0, y = 0, value = -1, show = -1;
  std::string item;
  int calls = 0;
};
Popup g_popup;
void RecordPopup(int x, int y, const char* item, int value, int show) {
  // Rebuilt on each call, carrying the previous count plus one.
  g_popup = Popup{x, y, value, show, item, g_popup.calls + 1};
}

class LogPaneTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The registry key holds the process id so test runs do not share a profile; TearDown deletes
    // the tree again.
    app.SetRegistryKey("Tarnwick Tests", ("LogPane" + std::to_string(::GetCurrentProcessId())).c_str());
    ASSERT_TRUE(host.Make());
    // The host serves as both windows, so the pane's UI messages reach it and are recorded.
    pane.SetWindows(host.m_hWnd, host.m_hWnd);
    ASSERT_TRUE(pane.CreatePane(host.m_hWnd));
    ::MoveWindow(pane.m_hWnd, 0, 0, 600, 160, TRUE);
    pane.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    pane.DestroyWindow();
    ::RegDeleteTreeA(HKEY_CURRENT_USER, app.GetRegistryPath().c_str());
  }
  // Entries get a fixed local time and the result "TID1", so the cells and the copied text are
  // known; the list only points at them, entries owns them.
  CLogEntry* NewEntry(const char* text, const char* item, int category = 1, int icon = 29) {
    auto entry = std::make_unique<CLogEntry>();
    entry->Fill(category, 0, nullptr, 1, icon, 0, text);
    std::snprintf(entry->ItemNumber, sizeof(entry->ItemNumber), "%s", item);
    entry->LocalTime = CTime(2024, 3, 5, 14, 7, 9);
    std::snprintf(entry->ResultText, sizeof(entry->ResultText), "TID1");
    entries.push_back(std::move(entry));
    return entries.back().get();
  }
  // Posted through the queue as the event log does, then pumped for 20 ms so the pane has handled
  // it before the checks.
  void Post(WPARAM code, CLogEntry* entry) {
    ::PostMessageA(pane.m_hWnd, WM_LOG_ENTRY, code, reinterpret_cast<LPARAM>(entry));
    real_input::PumpFor(20);
  }
  void SelectOnly(const std::vector<int>& rows) {
    // Item -1 stands for all rows, so every selection is cleared before the given rows are
    // selected.
    list().SetItemState(-1, 0, LVIS_SELECTED);
    for (int r : rows) list().SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
  }
  CLogListCtrl& list() { return pane.List(); }
  int TopIndex() { return static_cast<int>(list().SendMessage(LVM_GETTOPINDEX)); }
  // Last visible index is the top index plus the rows per page, minus one.
  int LastVisible() { return TopIndex() + static_cast<int>(list().SendMessage(LVM_GETCOUNTPERPAGE)) - 1; }

  TestApp app;
  Host host;
  CLogPaneDlg pane;
  std::vector<std::unique_ptr<CLogEntry>> entries;  // the event log's part: the pane never frees them
};

// Reads the CF_TEXT on the clipboard; an empty string if the clipboard cannot be opened or holds
// no text.
std::string ClipboardText(HWND owner) {
  std::string text;
  if (!::OpenClipboard(owner)) return text;
  if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(::GlobalLock(data))) {
      text = p;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}
}  // namespace

// Five columns, the first two 300 and 85 pixels wide by default, and for each entry its icon,
// text, item number, time, colours and result.
TEST_F(LogPaneTest, ColumnsAndCellsOfTheEntries) {
  EXPECT_EQ(list().GetColumnCount(), 5);
  EXPECT_EQ(list().SendMessage(LVM_GETCOLUMNWIDTH, 0), 300);
  EXPECT_EQ(list().SendMessage(LVM_GETCOLUMNWIDTH, 1), 85);
  EXPECT_EQ(list().GetBackColor(), CLogListCtrl::kBackColor);
  CLogEntry* e = NewEntry("Bid placed", "123456", 1, -1);
  CLogEntry* f = NewEntry("Unknown kind", "", 64, -1);
  CLogEntry* g = NewEntry("Own icon", "", 2, 12);
  // An entry with no time shows an empty time cell.
  g->LocalTime = TimeNotSet;
  Post(kLogNewEntry, e);
  Post(kLogNewEntry, f);
  Post(kLogNewEntry, g);
  ASSERT_EQ(list().GetItemCount(), 3);
  // An icon of -1 takes the category's icon.
  EXPECT_EQ(list().FillCellInfo(0, 0, nullptr).image, 29);
  // Category 64 supplies no icon, so -1 stays.
  EXPECT_EQ(list().FillCellInfo(1, 0, nullptr).image, -1);
  // An icon of its own, 12, is kept.
  EXPECT_EQ(list().FillCellInfo(2, 0, nullptr).image, 12);
  EXPECT_EQ(list().FillCellInfo(0, 0, nullptr).text, "Bid placed");
  EXPECT_EQ(list().FillCellInfo(0, 1, nullptr).text, "123456");
  EXPECT_EQ(list().FillCellInfo(0, 2, nullptr).text, "2024.03.05 14:07:09");
  EXPECT_EQ(list().FillCellInfo(2, 2, nullptr).text, "");  // not set
  EXPECT_EQ(list().FillCellInfo(0, 4, nullptr).text, "TID1");
  const CCellInfo& c = list().FillCellInfo(0, 3, nullptr);
  EXPECT_EQ(c.backColor, 0xFCF2F2u);
  EXPECT_EQ(c.selTextColor, 0x80FAF0u);
  EXPECT_EQ(c.selBackFocusColor, 0x60321Eu);
  EXPECT_EQ(c.selBackNoFocusColor, 0x783C14u);
}

// Forty entries with the focus elsewhere scroll the last into view; with the focus in the list,
// twenty more are added without moving the view.
TEST_F(LogPaneTest, NewEntriesScrollIntoViewOnlyWhileTheListHasNoFocus) {
  for (int i = 0; i < 40; ++i) Post(kLogNewEntry, NewEntry(("entry " + std::to_string(i)).c_str(), "1"));
  ASSERT_EQ(list().GetItemCount(), 40);
  EXPECT_GE(LastVisible(), 39);
  EXPECT_GT(TopIndex(), 0);

  real_input::FocusWindow(list().m_hWnd);
  ASSERT_EQ(::GetFocus(), list().m_hWnd);
  list().EnsureVisible(0, FALSE);
  ASSERT_EQ(TopIndex(), 0);
  for (int i = 40; i < 60; ++i) Post(kLogNewEntry, NewEntry(("entry " + std::to_string(i)).c_str(), "1"));
  EXPECT_EQ(list().GetItemCount(), 60);
  EXPECT_EQ(TopIndex(), 0);  // appended, not scrolled to

  // "Auto scroll" goes to the end once.
  list().SendMessage(WM_COMMAND, ID_LOG_AUTO_SCROLL, 0);
  EXPECT_GE(LastVisible(), 59);
}

TEST_F(LogPaneTest, ResultOfAnEntryRedrawsItsRow) {
  CLogEntry* a = NewEntry("first", "1");
  CLogEntry* b = NewEntry("second", "2");
  Post(kLogNewEntry, a);
  Post(kLogNewEntry, b);
  ::UpdateWindow(list().m_hWnd);
  RECT none = {};
  // After UpdateWindow no part of the list awaits painting, so any region found later comes from
  // the result.
  ASSERT_FALSE(::GetUpdateRect(list().m_hWnd, &none, FALSE));
  std::snprintf(a->ResultText, sizeof(a->ResultText), "res=0 (0.25 sec.) TID1");
  ::SendMessageA(pane.m_hWnd, WM_LOG_ENTRY, kLogResultAdded, reinterpret_cast<LPARAM>(a));
  RECT dirty = {}, row0 = {}, row1 = {};
  ASSERT_TRUE(::GetUpdateRect(list().m_hWnd, &dirty, FALSE));
  list().GetSubItemRect(0, 0, LVIR_BOUNDS, &row0);
  list().GetSubItemRect(1, 0, LVIR_BOUNDS, &row1);
  POINT mid0 = {(row0.left + row0.right) / 2, (row0.top + row0.bottom) / 2};
  POINT mid1 = {(row1.left + row1.right) / 2, (row1.top + row1.bottom) / 2};
  // Row centres are tested, so the dirty rect may be wider than row 0 but must not reach row 1.
  EXPECT_TRUE(::PtInRect(&dirty, mid0));
  EXPECT_FALSE(::PtInRect(&dirty, mid1));
  EXPECT_EQ(list().FillCellInfo(0, 4, nullptr).text, "res=0 (0.25 sec.) TID1");
  // An entry that is not in the list redraws nothing.
  ::UpdateWindow(list().m_hWnd);
  ::SendMessageA(pane.m_hWnd, WM_LOG_ENTRY, kLogResultAdded, reinterpret_cast<LPARAM>(NewEntry("x", "")));
  // With an entry the list does not hold, no region awaits painting.
  EXPECT_FALSE(::GetUpdateRect(list().m_hWnd, &none, FALSE));
}

// Clearing empties both the rows and the entries, so the next entry is row 0 and the view starts
// at the top.
TEST_F(LogPaneTest, ClearListThenANewEntryShowsAtTheTop) {
  for (int i = 0; i < 30; ++i) Post(kLogNewEntry, NewEntry("old", "1"));
  list().SendMessage(WM_COMMAND, ID_LOG_CLEAR_LIST, 0);
  EXPECT_EQ(list().GetItemCount(), 0);
  EXPECT_EQ(list().GetEntryCount(), 0);
  CLogEntry* fresh = NewEntry("fresh", "9");
  Post(kLogNewEntry, fresh);
  ASSERT_EQ(list().GetItemCount(), 1);
  EXPECT_EQ(list().GetEntry(0), fresh);
  EXPECT_EQ(TopIndex(), 0);
}

TEST_F(LogPaneTest, CopyOfThreeSelectedRowsGivesThreeLinesOfFiveCells) {
  const char* texts[] = {"alpha", "beta", "gamma", "delta"};
  for (int i = 0; i < 4; ++i) Post(kLogNewEntry, NewEntry(texts[i], std::to_string(100 + i).c_str()));
  // Rows 0, 2 and 3 selected; only they are copied, in list order.
  SelectOnly({0, 2, 3});
  list().SendMessage(WM_COMMAND, ID_LOG_COPY, 0);
  const std::string t = "2024.03.05 14:07:09";
  // Each cell is followed by a blank and each line ends in CR LF; the empty fourth column leaves
  // two blanks before TID1.
  EXPECT_EQ(ClipboardText(host.m_hWnd), "alpha 100 " + t + "  TID1 \r\n" + "gamma 102 " + t + "  TID1 \r\n" +
                                            "delta 103 " + t + "  TID1 \r\n");
  // One column: each cell followed by a blank, no line breaks.
  EXPECT_EQ(ListRowsText(list().m_hWnd, 1), "100 102 103 ");
  // Nothing selected: the clipboard keeps what it had.
  SelectOnly({});
  // With nothing selected the copy returns 0 and leaves the clipboard as it was, still holding
  // "gamma".
  EXPECT_EQ(CopyListRowsToClipboard(list().m_hWnd, -1), 0);
  EXPECT_NE(ClipboardText(host.m_hWnd).find("gamma"), std::string::npos);
}

// "View auction log" is enabled only when exactly one row is selected and that row has an item
// number.
TEST_F(LogPaneTest, ViewAuctionLogOnlyForOneSelectedRowWithAnItemNumber) {
  Post(kLogNewEntry, NewEntry("with item", "555"));
  Post(kLogNewEntry, NewEntry("without item", ""));
  Post(kLogNewEntry, NewEntry("with item too", "556"));
  HMENU menu = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(IDR_LOG_PANE_MENU));
  ASSERT_NE(menu, nullptr);
  HMENU popup = ::GetSubMenu(menu, 0);
  struct Row {
    std::vector<int> selected;
    bool enabled;
  } rows[] = {{{0}, true}, {{1}, false}, {{2}, true}, {{0, 2}, false}, {{}, false}};
  for (const Row& r : rows) {
    SelectOnly(r.selected);
    // PrepareMenu sets the enabled states for the current selection before each check.
    list().PrepareMenu(popup);
    const UINT state = ::GetMenuState(popup, ID_LOG_VIEW_AUCTION_LOG, MF_BYCOMMAND);
    EXPECT_EQ((state & MF_GRAYED) == 0, r.enabled) << r.selected.size();
  }
  ::DestroyMenu(menu);
  // The commands of the menu, in its order.
  const UINT ids[] = {ID_LOG_CLEAR_LIST,       ID_LOG_COPY,          0,
                      ID_LOG_VIEW_AUCTION_LOG, ID_LOG_VIEW_FULL_LOG, 0,
                      ID_LOG_SETTINGS,         ID_LOG_AUTO_SCROLL};
  menu = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(IDR_LOG_PANE_MENU));
  popup = ::GetSubMenu(menu, 0);
  // Eight entries, the two zeros in ids being separators.
  ASSERT_EQ(::GetMenuItemCount(popup), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(::GetMenuItemID(popup, i), ids[i]) << i;
  ::DestroyMenu(menu);
}

TEST_F(LogPaneTest, LogSettingsAsksTheNotifyWindowForTheEventLogPage) {
  // The settings command reaches the host, the window given to SetWindows, as one UI message with
  // the code and data the test expects.
  list().SendMessage(WM_COMMAND, ID_LOG_SETTINGS, 0);
  ASSERT_EQ(host.uiMessages.size(), 1u);
  EXPECT_EQ(host.uiMessages[0].first, 47);
  EXPECT_EQ(host.uiMessages[0].second, 5);
}

TEST_F(LogPaneTest, DoubleClickOnAnEntryWithAnItemNumberAsksForTheAuction) {
  LogWindowServices saved = GetLogWindowServices();
  GetLogWindowServices().ShowNotInViewPopup = &RecordPopup;
  g_popup = Popup{};
  Post(kLogNewEntry, NewEntry("with item", "8812"));
  Post(kLogNewEntry, NewEntry("without item", ""));
  RECT r0 = {}, r1 = {};
  list().GetSubItemRect(0, 0, LVIR_LABEL, &r0);
  list().GetSubItemRect(1, 0, LVIR_LABEL, &r1);
  const POINT p1 = {r1.left + 30, (r1.top + r1.bottom) / 2};
  // A double click on the row with no item number calls no popup.
  list().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p1.x, p1.y));
  real_input::PumpFor(20);
  EXPECT_EQ(g_popup.calls, 0);
  const POINT p0 = {r0.left + 30, (r0.top + r0.bottom) / 2};
  list().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p0.x, p0.y));
  real_input::PumpFor(20);
  // The hook is restored before the asserts, so a failed ASSERT does not leave it set for later
  // tests.
  GetLogWindowServices() = saved;
  ASSERT_EQ(g_popup.calls, 1);
  POINT screen = p0;
  ::ClientToScreen(list().m_hWnd, &screen);
  EXPECT_EQ(g_popup.item, "8812");
  // The popup lies 10 pixels right of and below the click in screen coordinates.
  EXPECT_EQ(g_popup.x, screen.x + 10);
  EXPECT_EQ(g_popup.y, screen.y + 10);
  EXPECT_EQ(g_popup.show, 1);
}

// Widths are written to the "Views\\Log" profile when the pane is destroyed and read back by the
// next pane; column 1, left alone, keeps its default of 85.
TEST_F(LogPaneTest, ColumnWidthsAreKeptInTheRegistryProfile) {
  list().SendMessage(LVM_SETCOLUMNWIDTH, 0, 222);
  list().SendMessage(LVM_SETCOLUMNWIDTH, 4, 61);
  pane.DestroyWindow();
  EXPECT_EQ(app.GetProfileInt("Views\\Log", "LogViewGrid_Count", 0), 5u);
  EXPECT_EQ(app.GetProfileInt("Views\\Log", "LogViewGrid_Size0", 0), 222u);
  CLogPaneDlg next;
  ASSERT_TRUE(next.CreatePane(host.m_hWnd));
  EXPECT_EQ(next.List().SendMessage(LVM_GETCOLUMNWIDTH, 0), 222);
  EXPECT_EQ(next.List().SendMessage(LVM_GETCOLUMNWIDTH, 4), 61);
  EXPECT_EQ(next.List().SendMessage(LVM_GETCOLUMNWIDTH, 1), 85);
  next.DestroyWindow();
}
