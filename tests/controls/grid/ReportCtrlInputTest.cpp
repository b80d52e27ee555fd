// The grid's input: clicks, keys by real input, the wheel, header clicks and
// widths, the in-place editor, tooltips, the focus, and the router.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "controls/lists/CellListCtrl.h"
#include "controls/header/FlatHeaderCtrl.h"
#include "controls/labels/HtmlStatic.h"
#include "controls/buttons/ImageButton.h"
#include "tests/controls/grid/GridTestHost.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "tests/support/WindowCapture.h"

namespace {
// Drives the grid through sent mouse messages, synthesized key input and direct notifications,
// then checks the selection, anchor, focus row, sort order, editor results, tooltip text and
// styles, and the notifications counted at the host. Small helpers turn a shown line into a client
// point at the middle of that row and send a press/release pair there. Subclasses each override a
// virtual (wheel step, tip text, cell request, header menu) to script or record what the grid asks
// for. Tests that use real input first give the grid the keyboard focus, because synthesized keys
// go to the focused window.
class GridInputTest : public GridTest {};

// Collects the selected item indices into a set, so tests compare the selection without depending
// on the order GetSelectedItems reports it in.
std::set<UINT> Selection(const CReportCtrl& grid) {
  std::vector<UINT> v;
  grid.GetSelectedItems(&v);
  return std::set<UINT>(v.begin(), v.end());
}

LPARAM RowPoint(const CReportCtrl& grid, int line, int x = 40) {
  return MAKELPARAM(x, grid.GetRowsTop() + line * grid.GetRowHeight() + grid.GetRowHeight() / 2);
}

// The press carries the given modifier flags and the release has MK_LBUTTON removed. Both go to
// the same point and straight to the window procedure, without passing through the queue.
void Click(CReportCtrl& grid, int line, WPARAM keys = 0) {
  ::SendMessageA(grid.m_hWnd, WM_LBUTTONDOWN, keys, RowPoint(grid, line));
  ::SendMessageA(grid.m_hWnd, WM_LBUTTONUP, keys & ~MK_LBUTTON, RowPoint(grid, line));
}

// Makes two 100-pixel columns and ten rows whose column-0 text is their own index, "0" to "9".
void TenRows(CReportCtrl& grid) {
  AddColumns(grid, 2, 100);
  for (int i = 0; i < 10; ++i) grid.SetItemText(grid.InsertItem(i), 0, std::to_string(i).c_str());
}
}  // namespace

TEST_F(GridInputTest, ClickTableWithTheAnchor) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  TenRows(grid);
  // Shift extends from the anchor without moving it (2..5). Ctrl toggles one row and moves the
  // anchor: it adds 7 and later removes 3. Ctrl+Shift adds anchor..row to the kept selection
  // (7..9). A later plain Shift replaces everything with anchor..row (3..6). The focus always
  // follows the clicked line.
  struct Step {
    int line;
    WPARAM keys;
    std::set<UINT> selection;
    int anchor;
  } steps[] = {
      {2, 0, {2}, 2},
      {5, MK_SHIFT, {2, 3, 4, 5}, 2},
      {7, MK_CONTROL, {2, 3, 4, 5, 7}, 7},
      {9, MK_CONTROL | MK_SHIFT, {2, 3, 4, 5, 7, 8, 9}, 9},
      {3, MK_CONTROL, {2, 4, 5, 7, 8, 9}, 3},
      {6, MK_SHIFT, {3, 4, 5, 6}, 3},
      {1, 0, {1}, 1},
  };
  for (const Step& s : steps) {
    Click(grid, s.line, s.keys);
    EXPECT_EQ(Selection(grid), s.selection) << s.line;
    EXPECT_EQ(grid.GetAnchorRow(), s.anchor) << s.line;
    EXPECT_EQ(grid.GetFocusRow(), s.line);
  }
}

TEST_F(GridInputTest, ShiftClickUnderSingleSelectionSelectsOnlyTheRow) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, GS_SINGLESEL));
  TenRows(grid);
  Click(grid, 2);
  // Under GS_SINGLESEL the Shift range collapses to the clicked row, so row 2 is dropped.
  Click(grid, 6, MK_SHIFT);
  EXPECT_EQ(Selection(grid), std::set<UINT>{6});
}

TEST_F(GridInputTest, ClickBelowTheRowsClearsTheSelection) {
  TestGrid grid;
  // 99 is a value no notification sets, so reading -1 afterwards proves that GN_SELECTIONCHANGED
  // came with row -1.
  int reportedRow = 99;
  host.onNotify = [&](NMHDR* nm) -> LRESULT {
    if (static_cast<int>(nm->code) == GN_SELECTIONCHANGED) reportedRow = reinterpret_cast<NMGRID*>(nm)->row;
    return 0;
  };
  ASSERT_TRUE(grid.CreateIn(host, 0));
  TenRows(grid);
  Click(grid, 3);
  ASSERT_EQ(Selection(grid), std::set<UINT>{3});
  Click(grid, 15);
  EXPECT_TRUE(Selection(grid).empty());
  EXPECT_EQ(reportedRow, -1);
}

TEST_F(GridInputTest, MovementKeysByRealInput) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  TenRows(grid);
  // Synthesized keys go to the window with keyboard focus; the assert stops the table from running
  // against another window.
  real_input::FocusWindow(grid.m_hWnd);
  ASSERT_EQ(::GetFocus(), grid.m_hWnd);
  // End moves the anchor to 9, so Shift+Home selects 9 back to 0, which is all ten rows. PgDn
  // reaches the last row here. Ctrl+PgUp moves only the focus and keeps {9}.
  struct Step {
    WORD key;
    bool ctrl, shift;
    int focus;
    std::set<UINT> selection;
  } steps[] = {
      {VK_DOWN, false, false, 0, {0}},  // no focus row yet: row 0
      {VK_DOWN, false, false, 1, {1}},
      {VK_DOWN, false, true, 2, {1, 2}},
      {VK_DOWN, true, false, 3, {1, 2}},  // Ctrl moves only the focus
      {VK_SPACE, false, false, 3, {1, 2, 3}},
      {VK_UP, false, false, 2, {2}},
      {VK_END, false, false, 9, {9}},
      {VK_DOWN, false, false, 9, {9}},  // nothing past the last row
      {VK_HOME, false, true, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {VK_UP, false, false, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // nothing above row 0
      {VK_NEXT, false, false, 9, {9}},
      {VK_PRIOR, true, false, 0, {9}},
  };
  // Modifiers go down before the key and come up after it in reverse order. The pump lets the
  // queued input reach the grid before the checks run.
  for (const Step& s : steps) {
    if (s.ctrl) real_input::KeyDown(VK_CONTROL);
    if (s.shift) real_input::KeyDown(VK_SHIFT);
    real_input::PressKey(s.key);
    if (s.shift) real_input::KeyUp(VK_SHIFT);
    if (s.ctrl) real_input::KeyUp(VK_CONTROL);
    real_input::PumpFor(30);
    EXPECT_EQ(grid.GetFocusRow(), s.focus) << s.key;
    EXPECT_EQ(Selection(grid), s.selection) << s.key;
  }
}

namespace {
// Grid whose wheel step can be set. It counts the line-up and line-down WM_VSCROLL messages
// reaching its window procedure before passing them on.
class WheelGrid : public TestGrid {
public:
  int step = 3;
  int lineMessages = 0;

protected:
  // Replaces the system wheel setting, so the cases don't depend on the machine.
  int GetWheelScrollLines() override { return step; }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_VSCROLL && (LOWORD(wp) == SB_LINEUP || LOWORD(wp) == SB_LINEDOWN)) ++lineMessages;
    return TestGrid::WindowProc(msg, wp, lp);
  }
};
}  // namespace

TEST_F(GridInputTest, WheelPostsLineMessagesByTheStep) {
  // One notch is 120. Step 3 with delta 120 gives 3 lines, and half a notch (60) gives none. A
  // delta of -240 is two notches down, so 6 lines. A step of a million is held to 10 line
  // messages.
  struct Case {
    int step;
    int delta;
    int lines;
  } cases[] = {{3, 120, 3}, {3, 60, 0}, {3, -240, 6}, {1000000, 120, 10}};
  for (const Case& c : cases) {
    WheelGrid grid;
    grid.step = c.step;
    ASSERT_TRUE(grid.CreateIn(host, 0));
    TenRows(grid);
    ::SendMessageA(grid.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), 0);
    // Pumps so that the posted line messages are dispatched and counted.
    real_input::PumpFor(50);
    EXPECT_EQ(grid.lineMessages, c.lines) << c.step << " " << c.delta;
    // Each case uses a new window, so its count starts at zero.
    grid.DestroyWindow();
  }
}

namespace {
// Rectangle of the header item at a display position. HDM_ORDERTOINDEX maps the shown position to
// the item index that HDM_GETITEMRECT expects; the two differ once columns are reordered.
RECT HeaderItemRect(const CReportCtrl& grid, int position) {
  HWND h = grid.GetHeaderWnd();
  int item = static_cast<int>(::SendMessageA(h, HDM_ORDERTOINDEX, position, 0));
  RECT rc = {};
  ::SendMessageA(h, HDM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&rc));
  return rc;
}

// Sends a hit test, a move, a press and a release at the item's centre, in the order a real click
// arrives.
void ClickHeader(const CReportCtrl& grid, int position) {
  RECT rc = HeaderItemRect(grid, position);
  LPARAM pt = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  HWND h = grid.GetHeaderWnd();
  ::SendMessageA(h, WM_NCHITTEST, 0, pt);  // the header tracks its hot item from hit tests
  ::SendMessageA(h, WM_MOUSEMOVE, 0, pt);
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, pt);
  ::SendMessageA(h, WM_LBUTTONUP, 0, pt);
  real_input::PumpFor(20);
}

// Column-0 texts in the grid's current shown order.
std::vector<std::string> Column0(TestGrid& grid) {
  std::vector<std::string> v;
  for (int item : grid.OrderItems()) v.push_back(CellText(grid, item, 0));
  return v;
}
}  // namespace

TEST_F(GridInputTest, HeaderClicksSortAsTheHeaderSetsTheDirection) {
  // Runs the same clicks with and without GS_NOSORT; both must produce exactly one GN_HEADERCLICK.
  for (DWORD style : {DWORD{0}, DWORD{GS_NOSORT}}) {
    TestGrid grid;
    ASSERT_TRUE(grid.CreateIn(host, style));
    AddColumns(grid, 1, 100);
    for (const char* t : {"b", "c", "a"}) grid.SetItemText(grid.InsertItem(0), 0, t);
    // Clears the notifications from creation and inserts, so the count sees only the click.
    host.codes.clear();
    ClickHeader(grid, 0);
    EXPECT_EQ(host.Count(GN_HEADERCLICK), 1);
    if (style & GS_NOSORT) {
      EXPECT_EQ(Column0(grid), (std::vector<std::string>{"b", "c", "a"}));
    } else {
      // A new column keeps the header's direction (0: down), a second click flips it.
      EXPECT_EQ(Column0(grid), (std::vector<std::string>{"c", "b", "a"}));
      ClickHeader(grid, 0);
      EXPECT_EQ(Column0(grid), (std::vector<std::string>{"a", "b", "c"}));
    }
    grid.DestroyWindow();
  }
}

// Sets the header width to 5 directly, as a drag would. The grid raises it to 10, so the total
// shown width is 10 + 100 = 110, and the owner gets one GN_COLUMNWIDTH.
TEST_F(GridInputTest, ColumnWidthsBelowTenAreRaisedToTen) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 2, 100);
  HDITEMA hdi = {};
  hdi.mask = HDI_WIDTH;
  hdi.cxy = 5;
  ::SendMessageA(grid.GetHeaderWnd(), HDM_SETITEMA, 0, reinterpret_cast<LPARAM>(&hdi));
  EXPECT_EQ(grid.GetColumnWidth(0), 10);
  EXPECT_EQ(grid.GetTotalShownWidth(), 110);
  EXPECT_EQ(host.Count(GN_COLUMNWIDTH), 1);
}

TEST_F(GridInputTest, EditorStoresOnEnterAndTabButNotOnEscape) {
  // A start key of '$' replaces the text, so typing 12 stores "$12". Start key 1 keeps "old" and
  // typing appends to it. Escape drops what was typed. Start key 8 opens with the last character
  // already removed, "old" to "ol", and Enter stores that.
  struct Case {
    WORD endKey;
    int startKey;
    const char* typed;
    const char* stored;
  } cases[] = {
      {VK_RETURN, '$', "12", "$12"},
      {VK_TAB, 1, "9", "old9"},
      {VK_ESCAPE, 1, "zz", "old"},
      {VK_RETURN, 8, "", "ol"},
  };
  for (const Case& c : cases) {
    TestGrid grid;
    int ends = 0;
    // Counts GN_ENDEDIT at the host; each case must end exactly once.
    host.onNotify = [&](NMHDR* nm) -> LRESULT {
      if (static_cast<int>(nm->code) == GN_ENDEDIT) ++ends;
      return 0;
    };
    ASSERT_TRUE(grid.CreateIn(host, GS_CELLFOCUS));
    AddColumns(grid, 2, 150);
    grid.SetItemText(grid.InsertItem(0), 1, "old");
    real_input::FocusWindow(grid.m_hWnd);
    // BeginEdit must return 1 and the editor must hold the focus; otherwise the typed keys would
    // go to the grid.
    ASSERT_EQ(grid.BeginEdit(0, 1, c.startKey), 1);
    ASSERT_NE(grid.GetEditorWnd(), nullptr);
    ASSERT_EQ(::GetFocus(), grid.GetEditorWnd());
    // The low byte of VkKeyScanA is the virtual key. The shift state in the high byte is dropped,
    // which is enough for digits and lowercase letters.
    for (const char* p = c.typed; *p; ++p) real_input::PressKey(static_cast<WORD>(::VkKeyScanA(*p) & 0xFF));
    real_input::PressKey(c.endKey);
    real_input::PumpFor(50);
    EXPECT_EQ(grid.GetEditorWnd(), nullptr) << c.stored;
    EXPECT_EQ(CellText(grid, 0, 1), c.stored);
    EXPECT_EQ(ends, 1) << c.stored;
    // The focus went back to the grid; losing it again sends nothing more.
    ::SetFocus(nullptr);
    real_input::PumpFor(20);
    EXPECT_EQ(ends, 1);
    grid.DestroyWindow();
  }
}

TEST_F(GridInputTest, TypingOnTheFocusCellStartsTheEditorWithTheCharacter) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, GS_CELLFOCUS));
  AddColumns(grid, 2, 150);
  grid.SetItemText(grid.InsertItem(0), 1, "19.99");
  // The first click makes row 0 the focus row. The press at x 200 lands in column 1 (150 to 300)
  // and sets the focus column.
  Click(grid, 0);
  ::SendMessageA(grid.m_hWnd, WM_LBUTTONDOWN, 0, RowPoint(grid, 0, 200));
  ASSERT_EQ(grid.GetFocusColumn(), 1);
  real_input::FocusWindow(grid.m_hWnd);
  // The second press on the focused row may open the editor. It is closed unsaved, so that the
  // typed character is what starts a new one.
  if (grid.GetEditorWnd() != nullptr) grid.EndEdit(false, nullptr);
  real_input::PumpFor(20);
  real_input::KeyDown(VK_SHIFT);
  real_input::PressKey('4');  // "$"
  real_input::KeyUp(VK_SHIFT);
  real_input::PumpFor(30);
  ASSERT_NE(grid.GetEditorWnd(), nullptr);
  char text[64] = {};
  ::GetWindowTextA(grid.GetEditorWnd(), text, sizeof(text));
  EXPECT_STREQ(text, "$");
  grid.EndEdit(false, nullptr);
}

namespace {
// Tip text is built from the hit row, so the test can tell which row the grid asked about.
class TipGrid : public TestGrid {
protected:
  int GetItemTip(const GridHitTest& hit, CGridItemInfo* cell) override {
    wsprintfA(cell->text, "tip of row %d", hit.item);
    return 1;
  }
};
}  // namespace

TEST_F(GridInputTest, ToolTipTextOfATipCellComesBackWide) {
  TipGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, GS_CELLTIPS));
  AddColumns(grid, 1, 200);
  grid.InsertItem(0);
  grid.InsertItem(0);
  auto info = std::make_unique<CGridItemInfo>();
  info->item = 1;
  info->subitem = 0;
  info->mask = GIF_TEXT | GIF_TIP;
  info->SetText("has a tip");
  grid.SetItem(*info);
  // The grid looks up the cell under the cursor, so the cursor is put 3 pixels into row 1, in
  // screen coordinates, before the notify.
  POINT pt = {50, grid.GetRowsTop() + grid.GetRowHeight() + 3};
  ::ClientToScreen(grid.m_hWnd, &pt);
  ::SetCursorPos(pt.x, pt.y);
  HWND tip = grid.GetToolTipWnd();
  // A wide TTN_NEEDTEXTW request is sent through the ANSI SendMessageA; the grid must answer in
  // UTF-16 even though the tip text it builds is ANSI.
  NMTTDISPINFOW disp = {};
  ASSERT_NE(tip, nullptr);
  disp.hdr.hwndFrom = tip;
  disp.hdr.idFrom = 7777;
  disp.hdr.code = TTN_NEEDTEXTW;
  ::SendMessageA(grid.m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&disp));
  ASSERT_NE(disp.lpszText, nullptr);
  EXPECT_EQ(std::wstring(disp.lpszText), L"tip of row 1");
  // A cell without a tip gives none.
  pt = {50, grid.GetRowsTop() + 3};
  ::ClientToScreen(grid.m_hWnd, &pt);
  ::SetCursorPos(pt.x, pt.y);
  // Resets the pointer so a stale one from the first answer can't pass the second check.
  disp.lpszText = nullptr;
  ::SendMessageA(grid.m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&disp));
  ASSERT_NE(disp.lpszText, nullptr);
  // Row 0 has no GIF_TIP, so the answer is an empty string rather than a null pointer.
  EXPECT_EQ(std::wstring(disp.lpszText), L"");
}

namespace {
// A cell tip showing a title from eBay's pages.
class TitleTipGrid : public TestGrid {
protected:
  // Gives the same ampersand text whatever cell is hit.
  int GetItemTip(const GridHitTest&, CGridItemInfo* cell) override {
    wsprintfA(cell->text, "%s", "Chest & oak");
    return 1;
  }
};

// The pixels of a text drawn on a background of its own, as a count of the
// pixels that are not the background: the same wherever it is drawn.
int InkOf(const char* text, HFONT font, UINT format) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // A 400 by 60 bitmap in the screen's format. The text is drawn at 10,10 inside it with the font
  // handed in.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 400, 60);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  RECT rc = {0, 0, 400, 60};
  ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));
  RECT at = {10, 10, 390, 50};
  ::DrawTextA(dc, text, -1, &at, format | DT_SINGLELINE);
  int ink = 0;
  // Counts every pixel that is not white, including the edges of smoothed glyphs.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 400; ++x)
      if (::GetPixel(dc, x, y) != RGB(255, 255, 255)) ++ink;
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return ink;
}

// This thread's tooltip windows.
std::vector<HWND> ThreadTips() {
  // The callback receives the vector through lp and keeps windows whose class name matches the
  // tooltip class, ignoring case. It returns TRUE to visit every window.
  std::vector<HWND> found;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM lp) -> BOOL {
        char name[64] = "";
        ::GetClassNameA(window, name, sizeof(name));
        if (lstrcmpiA(name, TOOLTIPS_CLASSA) == 0)
          reinterpret_cast<std::vector<HWND>*>(lp)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}
}  // namespace

// A title with "&" in a cell tip: the tip shows the "&" (it draws as the
// text drawn without prefix processing does, not as "Chest _oak").
TEST_F(GridInputTest, ACellTipShowsAnAmpersandAsItIs) {
  TitleTipGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, GS_CELLTIPS));
  AddColumns(grid, 1, 200);
  grid.InsertItem(0);
  grid.InsertItem(0);
  auto info = std::make_unique<CGridItemInfo>();
  info->item = 1;
  info->subitem = 0;
  info->mask = GIF_TEXT | GIF_TIP;
  info->SetText("Chest & oak");
  grid.SetItem(*info);
  HWND tip = grid.GetToolTipWnd();
  ASSERT_NE(tip, nullptr);
  // Both styles are checked before the tip shows: no prefix processing, and showing even when the
  // window is inactive.
  EXPECT_NE(::GetWindowLongA(tip, GWL_STYLE) & TTS_NOPREFIX, 0);
  EXPECT_NE(::GetWindowLongA(tip, GWL_STYLE) & TTS_ALWAYSTIP, 0);

  real_input::FocusWindow(grid.m_hWnd);
  POINT pt = {50, grid.GetRowsTop() + grid.GetRowHeight() + 3};
  ::ClientToScreen(grid.m_hWnd, &pt);
  // The static nudge persists between calls and cycles the x offset through 0, 1, 2.
  const auto shown = [&] {
    // Moved a little each time, so that the grid and the tip see a move.
    static int nudge = 0;
    real_input::MoveMouseTo(POINT{pt.x + (nudge++ % 3), pt.y});
    real_input::PumpFor(50);
    return ::IsWindowVisible(tip) != 0;
  };
  // Polls for up to 10 seconds until the tip is visible.
  ASSERT_TRUE(PumpUntil(shown, 10000)) << "the cell tip never showed";
  // A further pump lets the tip finish drawing before it is captured.
  real_input::PumpFor(100);
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(tip));
  // The tip's ink is all captured pixels minus those in its background colour.
  const COLORREF background = static_cast<COLORREF>(::SendMessageA(tip, TTM_GETTIPBKCOLOR, 0, 0));
  const int tipInk = capture.Width() * capture.Height() -
                     capture.CountColor(RECT{0, 0, capture.Width(), capture.Height()}, background);
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(tip, WM_GETFONT, 0, 0));
  const int plainInk = InkOf("Chest & oak", font, DT_NOPREFIX);
  const int prefixedInk = InkOf("Chest & oak", font, 0);
  // If the two renderings had equal ink, the comparison below would prove nothing.
  ASSERT_NE(plainInk, prefixedInk);
  // The tip must be nearer the count drawn with DT_NOPREFIX than the count drawn with prefix
  // processing.
  EXPECT_LT(std::abs(tipInk - plainInk), std::abs(tipInk - prefixedInk))
      << "tip " << tipInk << ", as it is " << plainInk << ", with the prefix " << prefixedInk;
}

// Every control whose tip shows text from outside (titles, sellers, flags,
// notes, column names) makes its tip with TTS_NOPREFIX.
TEST_F(GridInputTest, EveryTipThatShowsOutsideTextTakesItAsItIs) {
  struct Case {
    const char* name;
    std::function<HWND(HWND)> make;  // the tip's owner, its tip made
  };
  CHtmlStatic label;
  CImageButton button;
  CFlatHeaderCtrl header;
  CCellListCtrl cells;
  TitleTipGrid grid;
  const Case cases[] = {
      {"grid",
       [&](HWND) {
         EXPECT_TRUE(grid.CreateIn(host, GS_CELLTIPS));
         return grid.m_hWnd;
       }},
      {"column header",
       [&](HWND parent) {
         EXPECT_TRUE(header.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 20}, parent, 701));
         return header.m_hWnd;
       }},
      {"HTML label",
       [&](HWND parent) {
         HWND hwnd = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 30, 200, 20, parent,
                                       reinterpret_cast<HMENU>(702), nullptr, nullptr);
         EXPECT_TRUE(label.Subclass(hwnd));
         label.SetHtmlTextAndTip("<A HREF=\"http://a.example/\">Chest &amp; oak</A>", "Chest & oak", 0, 0);
         CWindowCapture drawn;  // the link tips are made as the label draws
         EXPECT_TRUE(drawn.Render(label.m_hWnd));
         return label.m_hWnd;
       }},
      {"image button",
       [&](HWND parent) {
         EXPECT_TRUE(button.Create("Flag", WS_CHILD | WS_VISIBLE, RECT{0, 60, 80, 90}, parent, 703));
         button.SetTooltipText("Seller's & buyer's flag");
         EXPECT_NE(button.GetToolTipWindow(), nullptr);  // made when first asked for
         return button.m_hWnd;
       }},
      {"cell list",
       [&](HWND parent) {
         EXPECT_TRUE(cells.Create(parent, RECT{0, 100, 300, 200}, 704, WS_VISIBLE | LVS_REPORT));
         cells.EnableCellTips(TRUE);
         return cells.m_hWnd;
       }},
  };
  // For each control, the thread's tooltip windows are listed before and after it is made. Every
  // new one must have TTS_NOPREFIX, and at least one must appear.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<HWND> before = ThreadTips();
    ASSERT_NE(c.make(host.m_hWnd), nullptr);
    int made = 0;
    for (HWND tip : ThreadTips()) {
      if (std::find(before.begin(), before.end(), tip) != before.end()) continue;
      ++made;
      EXPECT_NE(::GetWindowLongA(tip, GWL_STYLE) & TTS_NOPREFIX, 0);
    }
    EXPECT_GT(made, 0) << "no tip made";
  }
  // The controls are declared outside the lambdas, so they live through the loop and are destroyed
  // here.
  cells.DestroyWindow();
  button.DestroyWindow();
  label.DestroyWindow();
  header.DestroyWindow();
  grid.DestroyWindow();
}

TEST_F(GridInputTest, TabFromAButtonReachesTheGrid) {
  ::SetWindowLongPtrA(host.m_hWnd, GWL_EXSTYLE,
                      ::GetWindowLongPtrA(host.m_hWnd, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
  // WS_EX_CONTROLPARENT, set above, lets IsDialogMessage move focus among the host's tab-stop
  // children. The button takes the focus first.
  HWND button = ::CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 60, 20,
                                  host.m_hWnd, reinterpret_cast<HMENU>(1), nullptr, nullptr);
  TestGrid grid;
  RECT rc = {0, 30, 400, 300};
  ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, rc, host.m_hWnd, 100));
  AddColumns(grid, 1);
  real_input::FocusWindow(button);
  ASSERT_EQ(::GetFocus(), button);
  real_input::KeyDown(VK_TAB);
  real_input::KeyUp(VK_TAB);
  // Pumps for 300 ms through IsDialogMessageA, which handles Tab itself instead of dispatching it.
  DWORD end = ::GetTickCount() + 300;
  while (::GetTickCount() < end) {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (::IsDialogMessageA(host.m_hWnd, &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(5);
  }
  EXPECT_EQ(::GetFocus(), grid.m_hWnd);
  // The grid asks only for arrow keys, so Tab is left to the dialog manager.
  EXPECT_EQ(::SendMessageA(grid.m_hWnd, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  ::DestroyWindow(button);
}

namespace {
struct RouterLog {
  std::vector<std::string> calls;
};

// Writes each handler's name to the shared log. activateAnswer is what OnItemActivate returns.
// NotifyOwner is made public so the test can call it directly.
class RouterGrid : public TestGridT<CReportCtrlEx> {
public:
  RouterLog* log = nullptr;
  int activateAnswer = 0;
  using CReportCtrlEx::NotifyOwner;

protected:
  int OnGetCellInfo(CGridItemInfo* info) override {
    log->calls.push_back("cell " + std::to_string(info->subitem));
    return 0;
  }
  int OnSelectionChanged(NMGRID*) override {
    log->calls.push_back("selection");
    return 0;
  }
  int OnItemActivate(NMGRID*) override {
    log->calls.push_back("activate");
    return activateAnswer;
  }
  int OnItemClick(NMGRID*) override {
    log->calls.push_back("click");
    return 0;
  }
};
}  // namespace

TEST_F(GridInputTest, RouterTurnsNotificationsIntoCalls) {
  RouterLog log;
  RouterGrid grid;
  grid.log = &log;
  grid.activateAnswer = 7;
  ASSERT_TRUE(grid.CreateIn(host, GS_ONDEMAND));
  AddColumns(grid, 2);
  grid.SetItemCount(5, true);
  grid.SelectItem(2, false, false);
  // Codes that have a handler are consumed, with a parent count of 0. The Tab key and the header
  // click have no handler and reach the parent once. Enter's activation returns the handler's 7,
  // while a double click's activation yields 0.
  struct Case {
    int code;
    LPARAM key;
    const char* call;  // "" none
    LRESULT answer;
    int parentCount;  // WM_NOTIFY of that code at the parent
  } cases[] = {
      {GN_SELECTIONCHANGED, 0, "selection", 0, 0},
      {GN_KEYDOWN, VK_RETURN, "activate", 7, 0},
      {GN_KEYDOWN, VK_TAB, "", 0, 1},
      {GN_DBLCLICK, 0, "activate", 0, 0},
      {GN_CLICK, 0, "click", 0, 0},
      {GN_HEADERCLICK, 0, "", 0, 1},
  };
  for (const Case& c : cases) {
    log.calls.clear();
    host.codes.clear();
    NMGRID nm = {};
    nm.hdr.hwndFrom = grid.m_hWnd;
    nm.hdr.code = static_cast<UINT>(c.code);
    nm.key = c.key;
    EXPECT_EQ(grid.NotifyOwner(&nm.hdr), c.answer) << c.code;
    EXPECT_EQ(log.calls, c.call[0] ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.code;
    EXPECT_EQ(host.Count(c.code), c.parentCount) << c.code;
  }
  // A cell request for the row itself marks a selected row but asks no cell.
  auto rec = std::make_unique<NMGRIDCELL>();
  rec->hdr.code = static_cast<UINT>(GN_GETCELLINFO);
  rec->info.item = 2;
  // Subitem -1 requests the row itself, not a cell.
  rec->info.subitem = -1;
  log.calls.clear();
  grid.NotifyOwner(&rec->hdr);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_TRUE(rec->info.state & GIS_SELECTED);
  EXPECT_TRUE(rec->info.mask & GIF_STATE);
  // Reset clears the state and mask, so row 3's answer is its own.
  rec->info.Reset(true);
  rec->info.item = 3;
  rec->info.subitem = 1;
  grid.NotifyOwner(&rec->hdr);
  EXPECT_EQ(log.calls, std::vector<std::string>{"cell 1"});
  EXPECT_FALSE(rec->info.state & GIS_SELECTED);
}

namespace {
class MenuGrid : public TestGrid {
public:
  int menuColumn = -99;
  POINT menuPoint = {};

protected:
  LRESULT OnHeaderMenu(int column, POINT pt) override {
    menuColumn = column;
    menuPoint = pt;
    return 5;
  }
};
}  // namespace

TEST_F(GridInputTest, RightButtonKeepsASelectedRowsSelectionAndHeaderMenuGetsTheColumn) {
  MenuGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  TenRows(grid);
  Click(grid, 2);
  Click(grid, 4, MK_SHIFT);
  ::SendMessageA(grid.m_hWnd, WM_RBUTTONDOWN, 0, RowPoint(grid, 3));
  EXPECT_EQ(Selection(grid), (std::set<UINT>{2, 3, 4}));
  EXPECT_EQ(grid.GetFocusRow(), 3);
  ::SendMessageA(grid.m_hWnd, WM_RBUTTONDOWN, 0, RowPoint(grid, 7));
  EXPECT_EQ(Selection(grid), std::set<UINT>{7});
  ::SendMessageA(grid.m_hWnd, WM_RBUTTONDOWN, MK_CONTROL, RowPoint(grid, 8));
  EXPECT_EQ(Selection(grid), (std::set<UINT>{7, 8}));
  EXPECT_EQ(host.Count(GN_RCLICK), 3);
  // The header's right button: op 2 with the click point and the column.
  POINT pt = {12, 5};
  // The block holds a pointer to the point, then column 1. Op 2 passes both to OnHeaderMenu and
  // returns its 5.
  LPARAM block[] = {reinterpret_cast<LPARAM>(&pt), 1};
  EXPECT_EQ(::SendMessageA(grid.m_hWnd, WM_GRID_CALL, 2, reinterpret_cast<LPARAM>(block)), 5);
  EXPECT_EQ(grid.menuColumn, 1);
  EXPECT_EQ(grid.menuPoint.x, 12);
  // A double click is offered to the owner as the activation.
  ::SendMessageA(grid.m_hWnd, WM_LBUTTONDBLCLK, 0, RowPoint(grid, 5));
  EXPECT_EQ(host.Count(GN_DBLCLICK), 1);
}

TEST_F(GridInputTest, NewItemRowTakesTheFocusAboveRowZero) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, GS_NEWITEMROW));
  TenRows(grid);
  real_input::FocusWindow(grid.m_hWnd);
  real_input::PressKey(VK_DOWN);  // no focus row: the new-item row
  EXPECT_EQ(grid.GetFocusRow(), -1);
  real_input::PressKey(VK_DOWN);
  EXPECT_EQ(grid.GetFocusRow(), 0);
  real_input::PressKey(VK_UP);
  EXPECT_EQ(grid.GetFocusRow(), -1);
  real_input::PressKey(VK_UP);  // nothing above it
  EXPECT_EQ(grid.GetFocusRow(), -1);
  // The new-item row sits above row 0, so the rows begin more than one row height down.
  EXPECT_GT(grid.GetRowsTop(), grid.GetRowHeight());
}

TEST_F(GridInputTest, BorderIsDrawnAsASunkenEdgeInsideTheWindow) {
  TestGrid grid;
  RECT rc = {0, 0, 300, 200};
  ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, rc, host.m_hWnd, 100));
  RECT client;
  ::GetClientRect(grid.m_hWnd, &client);
  // With WS_BORDER the client area is narrower by two edge widths; where SM_CXEDGE is 2, that is
  // 300 - 4 = 296.
  EXPECT_EQ(client.right, 300 - 2 * ::GetSystemMetrics(SM_CXEDGE));
  EXPECT_EQ(client.bottom, 200 - 2 * ::GetSystemMetrics(SM_CYEDGE));
}

namespace {
class LongTipGrid : public TestGrid {
protected:
  int GetItemTip(const GridHitTest&, CGridItemInfo* cell) override {
    // Fills the whole tip buffer with 'x'.
    std::memset(cell->text, 'x', sizeof(cell->text));  // no terminator
    return 1;
  }
};

class CountingExGrid : public TestGridT<CReportCtrlEx> {
public:
  std::vector<int> asked;

protected:
  // Records each item the grid requests and answers it with fixed text.
  int OnGetCellInfo(CGridItemInfo* info) override {
    asked.push_back(info->item);
    info->SetText("cell");
    info->mask |= GIF_TEXT;
    return 0;
  }
};
}  // namespace

TEST_F(GridInputTest, ATipTextIsCutToTheDescriptorsText) {
  LongTipGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, GS_CELLTIPS));
  AddColumns(grid, 1, 200);
  grid.InsertItem(0);
  auto info = std::make_unique<CGridItemInfo>();
  info->item = 0;
  info->subitem = 0;
  info->mask = GIF_TEXT | GIF_TIP;
  grid.SetItem(*info);
  POINT pt = {50, grid.GetRowsTop() + 3};
  ::ClientToScreen(grid.m_hWnd, &pt);
  ::SetCursorPos(pt.x, pt.y);
  NMTTDISPINFOA disp = {};
  disp.hdr.hwndFrom = grid.GetToolTipWnd();
  disp.hdr.code = TTN_NEEDTEXTA;
  ::SendMessageA(grid.m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&disp));
  ASSERT_NE(disp.lpszText, nullptr);
  // The test expects an answer of 511 'x' characters.
  EXPECT_EQ(std::string(disp.lpszText), std::string(511, 'x'));
}

TEST_F(GridInputTest, RedrawItemsAsksTheOwnerForEachListedRowAgain) {
  CountingExGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, GS_ONDEMAND));
  AddColumns(grid, 1);
  grid.SetItemCount(10, true);
  real_input::PumpFor(50);  // the first paint fills the cache
  grid.asked.clear();
  // Row 40 is beyond the ten rows and is never requested. Rows 2 and 5 are each requested once, in
  // that order.
  grid.RedrawItems({2, 5, 40});
  EXPECT_EQ(grid.asked, (std::vector<int>{2, 5}));
}
