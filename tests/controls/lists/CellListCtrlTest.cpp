// The cell-drawing list as a real window: cell colours and selection looks
// read back as pixels, buttons, ampersands, cell tooltips, the header's right
// click notice, cell geometry and hit tests.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "controls/lists/CellListCtrl.h"
#include "framework/GdiObjects.h"
#include "tests/support/RealInput.h"
#include "tests/support/WindowCapture.h"

namespace {
// Records each header right-click notice it receives, copying the CHeaderClick that lParam points
// to so the record stays after the message returns.
struct Host : CWnd {
  std::vector<std::pair<WPARAM, CHeaderClick>> headerClicks;
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    a.x = 80;
    a.y = 80;
    a.cx = 400;
    a.cy = 240;
    return Create(a);
  }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_CELL_HEADER_RCLICK) {
      headerClicks.push_back({wp, *reinterpret_cast<CHeaderClick*>(lp)});
      return 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
};

class TestList : public CCellListCtrl {
public:
  // Per-cell hooks keyed by (row, column); GetCellInfo first sets the default text, then runs the
  // hook, so a hook changes only what it needs to.
  std::map<std::pair<int, int>, std::function<void(CCellInfo&)>> cells;
  std::vector<CCellHit> clicks;
  CCellInfo& GetCellInfo(CCellInfo& info, int row, int column, void*) override {
    // Default text, for example "r2c1" for row 2, column 1.
    info.text = "r" + std::to_string(row) + "c" + std::to_string(column);
    auto it = cells.find({row, column});
    if (it != cells.end()) it->second(info);
    return info;
  }
  void OnCellClick(const CCellHit& hit) override { clicks.push_back(hit); }
};

struct Fixture {
  Host host;
  TestList list;
  // Full-row select and show-selection-always by default; passing 0 for the extended style turns
  // full-row select off.
  bool Make(DWORD ex = LVS_EX_FULLROWSELECT, DWORD style = LVS_SHOWSELALWAYS) {
    if (!host.Make()) return false;
    if (!list.Create(host.m_hWnd, RECT{0, 0, 400, 240}, 60, WS_VISIBLE | LVS_REPORT | style)) return false;
    list.SetExtendedStyle(ex);
    list.InsertColumn(0, "One", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Two", LVCFMT_RIGHT, 120);
    list.InsertColumn(2, "Three", LVCFMT_CENTER, 120);
    // Callback text makes every cell's text come from GetCellInfo.
    for (int i = 0; i < 4; ++i) list.InsertItem(i, LPSTR_TEXTCALLBACKA);
    return true;
  }
  RECT Cell(int row, int col) {
    RECT rc = {};
    // The rectangle stays empty if GetCellRect fails.
    list.GetCellRect(row, col, LVIR_BOUNDS, &rc);
    return rc;
  }
  CWindowCapture Capture() {
    CWindowCapture cap;
    // Redrawing first makes the capture show colours and state set since the last paint.
    list.RedrawNow();
    cap.Render(list.m_hWnd);
    return cap;
  }
};

// Pixel count of a rectangle; comparing CountColor with it means every pixel in the rectangle has
// that colour.
int Area(const RECT& rc) {
  return (rc.right - rc.left) * (rc.bottom - rc.top);
}
}  // namespace

TEST(CellList, StartsOnTheWindowColourAndGivesCellGeometry) {
  Fixture f;
  ASSERT_TRUE(f.Make());
  EXPECT_EQ(f.list.GetBackColor(), ::GetSysColor(COLOR_WINDOW));
  CWindowCapture cap = f.Capture();
  // A band from 4 pixels under the last row to 4 pixels above the list's bottom edge, where only
  // the background shows.
  RECT below = {0, f.Cell(3, 0).bottom + 4, 400, 236};
  EXPECT_EQ(cap.CountColor(below, ::GetSysColor(COLOR_WINDOW)), Area(below));
  RECT rc = {};
  // Row 4 and column 3 are one past the last, and -1 is before the first; all three are rejected.
  EXPECT_FALSE(f.list.GetCellRect(4, 0, LVIR_BOUNDS, &rc));
  EXPECT_FALSE(f.list.GetCellRect(0, 3, LVIR_BOUNDS, &rc));
  EXPECT_FALSE(f.list.GetCellRect(-1, 0, LVIR_BOUNDS, &rc));
  RECT c0 = f.Cell(1, 0), c1 = f.Cell(1, 1);
  EXPECT_EQ(c0.right, c1.left);  // column 0 ends where column 1 begins
  EXPECT_EQ(f.list.GetColumnTextAlign(0), static_cast<UINT>(DT_LEFT));
  EXPECT_EQ(f.list.GetColumnTextAlign(1), static_cast<UINT>(DT_RIGHT));
  EXPECT_EQ(f.list.GetColumnTextAlign(2), static_cast<UINT>(DT_CENTER));
  f.list.SetBackColor(RGB(1, 2, 250));
  cap = f.Capture();
  EXPECT_EQ(cap.CountColor(below, RGB(1, 2, 250)), Area(below));

  CCellHit hit;
  // A point 5 pixels into column 1 at the middle height of row 1.
  POINT pt = {c1.left + 5, (c1.top + c1.bottom) / 2};
  ASSERT_TRUE(f.list.HitTestCell(pt, &hit));
  EXPECT_EQ(hit.row, 1);
  EXPECT_EQ(hit.column, 1);
  EXPECT_EQ(f.list.GetSelectedRow(), -1);
  f.list.SelectRow(2);
  EXPECT_EQ(f.list.GetSelectedRow(), 2);
  f.list.SelectRow(3);
  // A second SelectRow moves the selection: row 3 is now reported, not row 2.
  EXPECT_EQ(f.list.GetSelectedRow(), 3);
  EXPECT_EQ(f.list.GetNextItem(3, LVNI_SELECTED), -1);
  EXPECT_FALSE(::GetWindowLongA(f.list.m_hWnd, GWL_STYLE) & LVS_SINGLESEL);
}

TEST(CellList, DrawsOwnColoursHotTextAndSelectionLooks) {
  Fixture f;
  ASSERT_TRUE(f.Make());
  const COLORREF own = RGB(10, 200, 30), ownText = RGB(200, 20, 20);
  // Cell (0,1) gets its own background and text colours and wide text, so enough text pixels are
  // drawn to count.
  f.list.cells[{0, 1}] = [&](CCellInfo& c) {
    c.backColor = own;
    c.textColor = ownText;
    c.text = "WWWW";
  };
  f.list.cells[{2, 1}] = [&](CCellInfo& c) { c.text = "WWWWWW"; };
  // Row 2 is the hot item and should draw its text in the hot-light colour; row 3, not hot, must
  // have none.
  f.list.SetHotItem(2);
  f.list.SelectRow(1);
  ::SetFocus(f.list.m_hWnd);
  ASSERT_EQ(::GetFocus(), f.list.m_hWnd);
  CWindowCapture cap = f.Capture();
  // More than half the cell must be its own background; the rest is text and edges.
  EXPECT_GT(cap.CountColor(f.Cell(0, 1), own), Area(f.Cell(0, 1)) / 2);
  EXPECT_GT(cap.CountColor(f.Cell(0, 1), ownText), 5);
  EXPECT_GT(cap.CountColor(f.Cell(2, 1), ::GetSysColor(COLOR_HOTLIGHT)), 5);
  EXPECT_EQ(cap.CountColor(f.Cell(3, 1), ::GetSysColor(COLOR_HOTLIGHT)), 0);
  COLORREF hi = ::GetSysColor(COLOR_HIGHLIGHT);
  // With full-row select, every column of the selected row is mostly highlight colour while the
  // list has the focus.
  for (int col = 0; col < 3; ++col)
    EXPECT_GT(cap.CountColor(f.Cell(1, col), hi), Area(f.Cell(1, col)) / 2) << col;
  EXPECT_GT(cap.CountColor(f.Cell(1, 1), ::GetSysColor(COLOR_HIGHLIGHTTEXT)), 3);

  // Without the focus (the list shows its selection always): 3-D face.
  ::SetFocus(f.host.m_hWnd);
  cap = f.Capture();
  COLORREF face = ::GetSysColor(COLOR_3DFACE);
  EXPECT_GT(cap.CountColor(f.Cell(1, 1), face), Area(f.Cell(1, 1)) / 2);
  // Not a single highlight pixel remains once the focus has left.
  EXPECT_EQ(cap.CountColor(f.Cell(1, 1), hi), 0);
}

TEST(CellList, WithoutFullRowSelectOnlyColumnZeroLooksSelected) {
  Fixture f;
  // Extended style 0 turns off full-row select, so only column 0 of the selected row is drawn and
  // reported as selected.
  ASSERT_TRUE(f.Make(0));
  f.list.SelectRow(1);
  ::SetFocus(f.list.m_hWnd);
  CWindowCapture cap = f.Capture();
  COLORREF hi = ::GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_GT(cap.CountColor(f.Cell(1, 0), hi), Area(f.Cell(1, 0)) / 2);
  EXPECT_EQ(cap.CountColor(f.Cell(1, 1), hi), 0);
  EXPECT_EQ(cap.CountColor(f.Cell(1, 2), hi), 0);
  EXPECT_TRUE(f.list.IsCellSelected(1, 0));
  EXPECT_FALSE(f.list.IsCellSelected(1, 1));
}

TEST(CellList, ShowsAmpersandsAndButtonsAndFreesItsFonts) {
  Fixture f;
  ASSERT_TRUE(f.Make());
  const COLORREF red = RGB(220, 0, 0);
  f.list.cells[{0, 0}] = [&](CCellInfo& c) {
    // Red, bold, italic text with ampersands; the width check below tells whether they are drawn
    // as prefixes or as plain characters.
    c.text = "A&&B&C";
    c.textColor = red;
    c.bold = 1;
    c.italic = 1;
  };
  f.list.cells[{1, 2}] = [&](CCellInfo& c) {
    c.hasButton = 1;
    c.buttonState = DFCS_BUTTONPUSH;
    c.text = "";
  };
  // GDI objects counted before and after a full paint must match, so any bold or italic font made
  // while painting has been freed.
  long live = GetLiveGdiObjectCount();
  CWindowCapture cap = f.Capture();
  EXPECT_EQ(GetLiveGdiObjectCount(), live);
  RECT drawn = cap.FindColor(f.Cell(0, 0), red);
  ASSERT_FALSE(::IsRectEmpty(&drawn));
  // The text drawn is "A&&B&C" itself: as wide as that text measured plainly.
  HDC dc = ::GetDC(f.list.m_hWnd);
  // Rebuilds the list's own font as bold italic so the measured widths match what the list drew.
  LOGFONTA lf = {};
  ::GetObjectA(reinterpret_cast<HFONT>(f.list.SendMessage(WM_GETFONT)), sizeof(lf), &lf);
  lf.lfWeight = FW_BOLD;
  lf.lfItalic = TRUE;
  CFont bold;
  bold.CreateFontIndirect(lf);
  HGDIOBJ old = ::SelectObject(dc, bold);
  SIZE full = {}, stripped = {};
  ::GetTextExtentPoint32A(dc, "A&&B&C", 6, &full);
  ::GetTextExtentPoint32A(dc, "A&BC", 4, &stripped);
  ::SelectObject(dc, old);
  ::ReleaseDC(f.list.m_hWnd, dc);
  int width = drawn.right - drawn.left;
  // Wider than the prefix-processed "A&BC" and no wider than the raw six characters, with 2 pixels
  // of slack for the italic overhang.
  EXPECT_GT(width, stripped.cx + 2);
  EXPECT_LE(width, full.cx + 2);

  RECT cell = f.Cell(1, 2);
  int side = cell.bottom - cell.top;
  // The button is taken as a square at the cell's left edge, its side equal to the row height.
  RECT button = {cell.left, cell.top, cell.left + side, cell.bottom};
  EXPECT_GT(cap.CountColor(button, ::GetSysColor(COLOR_BTNFACE)), 0);
  // Inset 3 pixels to skip the button edges; the black pixels left inside are the drawn dots.
  RECT inner = {button.left + 3, button.top + 3, button.right - 3, button.bottom - 3};
  RECT dots = cap.FindColor(inner, RGB(0, 0, 0));
  EXPECT_FALSE(::IsRectEmpty(&dots));
  EXPECT_LE(dots.bottom - dots.top, 3);  // three dots in a line
}

TEST(CellList, GivesEachCellsTooltipAndAnnouncesHeaderRightClicks) {
  Fixture f;
  ASSERT_TRUE(f.Make());
  f.list.cells[{0, 1}] = [](CCellInfo& c) { c.toolTip = "first tip"; };
  // A 1500-character tip for cell (2,2), longer than the 1024 characters the answer is expected to
  // keep.
  f.list.cells[{2, 2}] = [](CCellInfo& c) { c.toolTip = std::string(1500, 'x'); };
  f.list.EnableCellTips(TRUE);
  ASSERT_TRUE(f.list.ToolTip().IsWindow());
  // One tool covers the whole list; the text changes by cell.
  EXPECT_EQ(f.list.ToolTip().GetToolCount(), 1);
  auto centre = [&](int r, int c) {
    RECT rc = f.Cell(r, c);
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  };
  EXPECT_EQ(f.list.TipTextAt(centre(0, 1)), "first tip");
  // A cell whose hook sets no tip gives an empty string.
  EXPECT_EQ(f.list.TipTextAt(centre(1, 1)), "");

  // The on-demand request answers for the cell under the message position.
  POINT screen = centre(2, 2);
  ::ClientToScreen(f.list.m_hWnd, &screen);
  // Moves the real cursor over cell (2,2) and pumps messages so the list sees it there.
  real_input::MoveMouseTo(screen);
  real_input::PumpFor(50);
  NMTTDISPINFOA di = {};
  di.hdr.hwndFrom = f.list.ToolTip().m_hWnd;
  di.hdr.idFrom = 7777;
  di.hdr.code = TTN_GETDISPINFOA;
  ::SetCursorPos(screen.x, screen.y);
  // A posted WM_NULL fetched with GetMessage gives this thread a message position at the cursor,
  // which the on-demand request reads.
  MSG m;
  ::PostMessageA(f.host.m_hWnd, WM_NULL, 0, 0);
  ::GetMessageA(&m, nullptr, 0, 0);  // sets the message position
  ::DispatchMessageA(&m);
  // The answer is cell (2,2)'s tip, cut to 1024 characters and flagged to centre the tip.
  f.list.SendMessage(WM_NOTIFY, 7777, reinterpret_cast<LPARAM>(&di));
  ASSERT_NE(di.lpszText, nullptr);
  EXPECT_EQ(std::string(di.lpszText), std::string(1024, 'x'));
  EXPECT_TRUE(di.uFlags & TTF_CENTERTIP);

  HWND header = f.list.GetHeaderCtrl();
  RECT item = {};
  ::SendMessageA(header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  // Centre of header item 2, turned into screen coordinates for the cursor.
  POINT hp = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ::ClientToScreen(header, &hp);
  ::SetCursorPos(hp.x, hp.y);
  real_input::PumpFor(30);
  // A header right-click notice, sent to the list as if it came from its header.
  NMHDR rc = {header, static_cast<UINT_PTR>(::GetDlgCtrlID(header)), static_cast<UINT>(NM_RCLICK)};
  f.list.SendMessage(WM_NOTIFY, rc.idFrom, reinterpret_cast<LPARAM>(&rc));
  ASSERT_EQ(f.host.headerClicks.size(), 1u);
  // The host gets the list's own handle as wParam, the column under the cursor, 2, and the
  // cursor's screen x.
  EXPECT_EQ(f.host.headerClicks[0].first, reinterpret_cast<WPARAM>(f.list.m_hWnd));
  EXPECT_EQ(f.host.headerClicks[0].second.column, 2);
  EXPECT_EQ(f.host.headerClicks[0].second.x, hp.x);
}

TEST(CellList, ClicksReachOnCellClickAndHotTrackingIsRefused) {
  Fixture f;
  ASSERT_TRUE(f.Make());
  RECT rc = f.Cell(2, 1);
  NMITEMACTIVATE act = {};
  act.hdr = {f.list.m_hWnd, 60, static_cast<UINT>(NM_CLICK)};
  // A point 4 pixels right of and 3 pixels below the top-left corner of cell (2,1), sent through
  // the host as a click notice.
  act.ptAction = {rc.left + 4, rc.top + 3};
  f.host.SendMessage(WM_NOTIFY, 60, reinterpret_cast<LPARAM>(&act));
  ASSERT_EQ(f.list.clicks.size(), 1u);
  EXPECT_EQ(f.list.clicks[0].row, 2);
  EXPECT_EQ(f.list.clicks[0].column, 1);
  NMLISTVIEW hot = {};
  hot.hdr = {f.list.m_hWnd, 60, static_cast<UINT>(LVN_HOTTRACK)};
  // The list answers the hot-track notice with -1, and a nonzero answer stops the list view from
  // acting on hot tracking.
  EXPECT_EQ(f.host.SendMessage(WM_NOTIFY, 60, reinterpret_cast<LPARAM>(&hot)), -1);
}
