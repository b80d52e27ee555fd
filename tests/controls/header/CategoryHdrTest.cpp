// The "Arranged By:" bar: its three items, the popup of groupable columns,
// flipping the direction, fitting to the grid's header and showing itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/SyncObjects.h"
#include "controls/header/CategoryMenu.h"
#include "tests/controls/header/HeaderTestGrid.h"

namespace {
// The buffer starts zeroed, so an item without text reads back as an empty string.
std::string Caption(const CHeaderCtrl& h, int item, int* fmt = nullptr) {
  char text[100] = {};
  HDITEMA hdi = {};
  hdi.mask = HDI_TEXT | HDI_FORMAT;
  hdi.pszText = text;
  hdi.cchTextMax = sizeof(text);
  h.GetItem(item, &hdi);
  if (fmt != nullptr) *fmt = hdi.fmt;
  return text;
}

// One popup entry: its command id, its item data, and whether it is a separator.
struct MenuEntry {
  UINT id;
  ULONG_PTR data;
  bool separator;
};

// Reads the bar's popup while it is open (from a timer inside the menu's
// own loop), then closes it.
struct PopupReader {
  // The timer callback receives no user pointer, so the active reader is reached through this
  // static. It must be set before the timer fires and cleared afterwards.
  static PopupReader* current;
  CCategoryHdr* bar = nullptr;
  bool opened = false;
  std::vector<MenuEntry> entries;

  // Ticks every 30 ms on the test thread, including inside the popup's own message loop. The first
  // tick that finds an open menu copies each entry and ends the menu; opened stops later ticks
  // from reading again.
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    PopupReader* self = current;
    if (self == nullptr || self->opened) return;
    HMENU menu = self->bar->GetOpenMenu();
    if (menu == nullptr) return;
    self->opened = true;
    const int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
      MENUITEMINFOA mii = {};
      mii.cbSize = sizeof(mii);
      mii.fMask = MIIM_ID | MIIM_DATA | MIIM_FTYPE;
      ::GetMenuItemInfoA(menu, i, TRUE, &mii);
      self->entries.push_back({mii.wID, mii.dwItemData, (mii.fType & MFT_SEPARATOR) != 0});
    }
    ::EndMenu();
  }

  // Clicks the bar at x and reads the popup that opens (if any).
  void Click(CHeaderTestGrid& grid, int x) {
    bar = &grid.bar;
    current = this;
    // A thread timer with no window, so its callback runs from whichever loop is pumping messages,
    // the popup's included.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &PopupReader::OnTimer);
    // Either mouse message may open the popup; its loop runs until the timer ends it. The timer is
    // killed only after both messages are sent.
    CHeaderTestGrid::Mouse(grid.bar, WM_LBUTTONDOWN, x, 10, MK_LBUTTON);
    CHeaderTestGrid::Mouse(grid.bar, WM_LBUTTONUP, x, 10);
    ::KillTimer(nullptr, timer);
    current = nullptr;
  }
};
PopupReader* PopupReader::current = nullptr;

RECT BarItem(CHeaderTestGrid& grid, int item) {
  return ItemRect(grid.bar, item);
}

class CategoryBar : public ::testing::Test {
protected:
  // The sync objects are created under a scope holding the process id, so concurrent test
  // processes do not share them; TearDown closes them.
  void SetUp() override {
    std::string scope = ".bar" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  }
  void TearDown() override { GetSyncObjects().CloseSyncObjects(); }
};
}  // namespace

TEST_F(CategoryBar, WithNothingArrangedItemsOneAndTwoAreEmptyAndTheMarkIsRemoved) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80}));
  ASSERT_TRUE(grid.MakeBar());
  CCategoryHdr& bar = grid.bar;
  // The bar always has three items: the fixed caption, the arranged column and the order.
  ASSERT_EQ(bar.GetItemCount(), 3);
  int fmt = 0;
  EXPECT_EQ(Caption(bar, 0, &fmt), "Arranged By:");
  EXPECT_EQ(fmt & HDF_JUSTIFYMASK, HDF_RIGHT);
  HeaderItemRecord rec;
  // Item 0 has no divider, and its minimum and maximum width equal its width, so it cannot be
  // resized.
  ASSERT_EQ(bar.GetItemEx(0, &rec), 1);
  EXPECT_EQ(rec.flags, static_cast<DWORD>(kHeaderNoDivider));
  EXPECT_EQ(rec.minWidth, bar.GetItemWidth(0));
  EXPECT_EQ(rec.maxWidth, bar.GetItemWidth(0));
  ASSERT_EQ(bar.GetItemEx(1, &rec), 1);
  EXPECT_EQ(rec.minWidth, 20);
  ASSERT_EQ(bar.GetItemEx(2, &rec), 1);
  EXPECT_EQ(rec.minWidth, 10);
  EXPECT_EQ(Caption(bar, 1), "");
  EXPECT_EQ(Caption(bar, 2), "");
  EXPECT_EQ(bar.GetSortColumn(), -1);
  EXPECT_EQ(bar.GetItemWidth(2), 250) << "half the bar";
  // Refresh tells the grid each time: here the "no column" word.
  ASSERT_FALSE(grid.calls.empty());
  // The low word, read as a signed short, carries the arranged column, here -1 for none.
  EXPECT_EQ(grid.calls.back().op, static_cast<WPARAM>(kGridCallSortColumn));
  EXPECT_EQ(static_cast<short>(LOWORD(grid.calls.back().lp)), -1);
}

TEST_F(CategoryBar, RefreshShowsTheArrangedColumnAndTheOrderWithTheMark) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80}));
  ASSERT_TRUE(grid.MakeBar());
  CCategoryHdr& bar = grid.bar;
  grid.arrangedBy = 2;
  grid.arrangedDirection = 1;
  grid.calls.clear();
  // Refresh(false) updates both the column caption and the order text and makes one grid call,
  // whose high word carries direction 1.
  bar.Refresh(false);
  EXPECT_EQ(Caption(bar, 1), "C");
  int fmt = 0;
  EXPECT_EQ(Caption(bar, 2, &fmt), "Lowest on Top");
  EXPECT_EQ(fmt & HDF_JUSTIFYMASK, HDF_LEFT);
  EXPECT_EQ(bar.GetSortColumn(), 2);
  int dir = 0;
  bar.GetSortIndicator(&dir);
  EXPECT_EQ(dir, 1);
  ASSERT_EQ(grid.calls.size(), 1u);
  EXPECT_EQ(static_cast<short>(HIWORD(grid.calls[0].lp)), 1);
  // Direction only leaves item 1 alone.
  grid.arrangedBy = 0;
  grid.arrangedDirection = 0;
  // Refresh(true) changes only the direction: item 1 keeps "C" although arrangedBy is now 0.
  bar.Refresh(true);
  EXPECT_EQ(Caption(bar, 1), "C");
  EXPECT_EQ(Caption(bar, 2), "Highest on Top");
  bar.GetSortIndicator(&dir);
  EXPECT_EQ(dir, 0);
}

TEST_F(CategoryBar, PopupOffersTheGroupableColumnsAndNone) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80, 90}));
  ASSERT_TRUE(grid.MakeBar());
  grid.ShowWindow(SW_SHOW);
  // Column 1 is not groupable and column 3 is not shown. The popup therefore offers columns 0 and
  // 2, a separator, and a None entry whose id and data are -1.
  grid.columns[1].groupable = false;
  grid.columns[3].shown = false;
  PopupReader reader;
  const RECT caption = BarItem(grid, 1);
  reader.Click(grid, caption.left + 5);
  ASSERT_TRUE(reader.opened);
  ASSERT_EQ(reader.entries.size(), 4u);
  EXPECT_EQ(reader.entries[0].id, 0u);
  EXPECT_EQ(reader.entries[0].data, 0u);
  EXPECT_EQ(reader.entries[1].id, 2u);
  EXPECT_EQ(reader.entries[1].data, 2u);
  EXPECT_TRUE(reader.entries[2].separator);
  EXPECT_EQ(reader.entries[3].data, static_cast<ULONG_PTR>(-1));
  EXPECT_EQ(static_cast<short>(reader.entries[3].id), -1);
  EXPECT_EQ(grid.arrangedBy, -1) << "closing the popup chooses nothing";

  // A hidden column that the rows are arranged by is still offered.
  grid.arrangedBy = 3;
  PopupReader again;
  again.Click(grid, caption.left + 5);
  ASSERT_TRUE(again.opened);
  ASSERT_EQ(again.entries.size(), 5u);
  // The hidden column 3 shows up after 0 and 2, making five entries.
  EXPECT_EQ(again.entries[2].id, 3u);
}

TEST_F(CategoryBar, ChoosingAnEntryArrangesByItWithDirectionOne) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80}));
  ASSERT_TRUE(grid.MakeBar());
  // WM_COMMAND with a column number as its id arranges by that column with direction 1.
  grid.bar.SendMessage(WM_COMMAND, 2, 0);
  EXPECT_EQ(grid.arrangedBy, 2);
  EXPECT_EQ(grid.arrangedDirection, 1);
  grid.arrangedDirection = 0;
  // The id 0xFFFF, read as a short, is -1, the None entry's id. It arranges by nothing and still
  // resets the direction to 1.
  grid.bar.SendMessage(WM_COMMAND, 0xFFFF, 0);
  EXPECT_EQ(grid.arrangedBy, -1);
  EXPECT_EQ(grid.arrangedDirection, 1);
}

TEST_F(CategoryBar, ClickOnTheOrderFlipsTheDirectionOnlyWhenArranged) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80}));
  ASSERT_TRUE(grid.MakeBar());
  grid.ShowWindow(SW_SHOW);
  const RECT order = BarItem(grid, 2);
  PopupReader none;
  // With nothing arranged, a click on the order item opens nothing and does not sort.
  none.Click(grid, order.left + 40);
  EXPECT_FALSE(none.opened);
  EXPECT_EQ(grid.arrangedBy, -1);
  EXPECT_EQ(grid.sortRowsCalls, 0);

  grid.arrangedBy = 1;
  grid.arrangedDirection = 1;
  grid.bar.Refresh(false);
  PopupReader flip;
  // Once a column is arranged, the click flips direction 1 to 0, sorts the rows once, and updates
  // the indicator and text. A second click flips it back.
  flip.Click(grid, order.left + 40);
  EXPECT_FALSE(flip.opened);
  EXPECT_EQ(grid.arrangedBy, 1);
  EXPECT_EQ(grid.arrangedDirection, 0);
  EXPECT_EQ(grid.sortRowsCalls, 1);
  int dir = 5;
  grid.bar.GetSortIndicator(&dir);
  EXPECT_EQ(dir, 0);
  EXPECT_EQ(Caption(grid.bar, 2), "Highest on Top");
  flip.Click(grid, order.left + 40);
  EXPECT_EQ(grid.arrangedDirection, 1);
}

TEST_F(CategoryBar, DividerPressNeverOpensThePopupAndTracksTheBar) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80}));
  ASSERT_TRUE(grid.MakeBar());
  grid.ShowWindow(SW_SHOW);
  CCategoryHdr& bar = grid.bar;
  bar.SetItemWidth(1, 80);  // the system header has no divider zone on narrow items
  const RECT item1 = BarItem(grid, 1);
  HDHITTESTINFO info = {};
  // One pixel inside item 1's right edge must hit the divider, checked before pressing.
  info.pt = {item1.right - 1, 10};
  bar.HitTest(&info);
  ASSERT_EQ(info.iItem, 1);
  ASSERT_TRUE(info.flags & HHT_ONDIVIDER);
  PopupReader reader;
  reader.bar = &bar;
  PopupReader::current = &reader;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &PopupReader::OnTimer);
  const int width1 = bar.GetItemWidth(1);
  // A press on the divider starts tracking instead of opening the popup, and the 20-pixel drag
  // resizes item 1.
  CHeaderTestGrid::Mouse(bar, WM_LBUTTONDOWN, item1.right - 1, 10, MK_LBUTTON);
  EXPECT_TRUE(bar.IsTracking());
  CHeaderTestGrid::Mouse(bar, WM_MOUSEMOVE, item1.right + 19, 10, MK_LBUTTON);
  CHeaderTestGrid::Mouse(bar, WM_LBUTTONUP, item1.right + 19, 10);
  ::KillTimer(nullptr, timer);
  PopupReader::current = nullptr;
  EXPECT_FALSE(reader.opened);
  EXPECT_NE(bar.GetItemWidth(1), width1) << "the divider moved";
  EXPECT_GT(grid.layoutMarks, 0) << "the grid is marked while the divider moves";
  EXPECT_GT(grid.layoutCalls, 0);
  EXPECT_EQ(grid.header.GetTotalWidth(), bar.GetTotalWidth()) << "widths synchronised";
}

TEST_F(CategoryBar, SyncWidthsFitsBothWays) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80}));
  ASSERT_TRUE(grid.MakeBar());
  // Both the bar and the grid header end up at 210, the sum of the column widths 60 + 70 + 80.
  grid.bar.SyncWidths();
  EXPECT_EQ(grid.bar.GetTotalWidth(), 210);
  EXPECT_EQ(grid.header.GetTotalWidth(), 210);
}

TEST_F(CategoryBar, UpdateVisibilityShowsAndHidesOnChangesOnly) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80}));
  ASSERT_TRUE(grid.MakeBar());
  CCategoryHdr& bar = grid.bar;
  auto visible = [&] { return (::GetWindowLongA(bar.m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0; };
  ASSERT_TRUE(visible());
  bar.UpdateVisibility();
  // While the bar is always shown, UpdateVisibility keeps it visible and asks the grid for no
  // layout.
  EXPECT_EQ(grid.layoutCalls, 0) << "always shown: nothing changes";
  bar.SetShowOnlyWhileGrouped(true);
  // Shown only while grouped, with nothing arranged, the bar hides and the grid lays out and
  // scrolls once.
  bar.UpdateVisibility();
  EXPECT_FALSE(visible());
  EXPECT_EQ(bar.GetShownState(), SW_HIDE);
  EXPECT_EQ(grid.layoutCalls, 1);
  EXPECT_EQ(grid.scrollCalls, 1);
  grid.arrangedBy = 1;
  bar.UpdateVisibility();
  EXPECT_TRUE(visible());
  EXPECT_EQ(bar.GetShownState(), SW_SHOW);
  EXPECT_EQ(grid.layoutCalls, 2);
  bar.UpdateVisibility();
  // A call that changes no state causes no layout.
  EXPECT_EQ(grid.layoutCalls, 2);
}

TEST_F(CategoryBar, MenuEntriesMeasureTheirCaptionAndDrawSelectedWithGutterAndFrame) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80}));
  grid.columns[0].caption = "Title";
  ASSERT_TRUE(grid.MakeBar());
  CCategoryHdr& bar = grid.bar;
  MEASUREITEMSTRUCT mis = {};
  mis.CtlType = ODT_MENU;
  mis.itemData = 0;
  // Entry data 0 measures column 0's caption: the width is its text extent in the bar's font, and
  // the height is the font height plus 2.
  bar.MeasureMenuItem(&mis);
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ oldFont = ::SelectObject(dc, bar.GetFont());
  SIZE sz = {};
  ::GetTextExtentPoint32A(dc, "Title", 5, &sz);
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, oldFont);
  EXPECT_EQ(mis.itemWidth, static_cast<UINT>(sz.cx));
  EXPECT_EQ(mis.itemHeight, static_cast<UINT>(tm.tmHeight + 2));

  BITMAPINFO bi = {};
  // A 120 x 30 32-bit DIB; the negative height makes it top-down, so y 0 is the top row.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 120, -30, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  CCategoryMenu menu(&bar, 16);
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_MENU;
  dis.itemState = ODS_SELECTED;
  dis.itemData = 0;
  dis.hDC = dc;
  dis.rcItem = {0, 0, 120, 20};
  // A selected entry gets a black frame on its outer pixels and is filled with the gutter colour
  // inside.
  menu.DrawItem(&dis);
  const COLORREF gutter = menu.GetGutterColor();
  EXPECT_EQ(::GetPixel(dc, 0, 0), RGB(0, 0, 0)) << "frame";
  EXPECT_EQ(::GetPixel(dc, 119, 19), RGB(0, 0, 0));
  EXPECT_EQ(::GetPixel(dc, 110, 10), gutter) << "selected fill";
  dis.itemState = 0;
  dis.rcItem = {0, 20, 120, 30};
  // An unselected entry shows the gutter colour at its left edge and the menu colour further
  // right.
  menu.DrawItem(&dis);
  EXPECT_EQ(::GetPixel(dc, 1, 25), gutter) << "gutter strip";
  EXPECT_EQ(::GetPixel(dc, 110, 25), menu.GetMenuColor());
  ::SelectObject(dc, old);
  ::DeleteObject(bmp);
  ::DeleteDC(dc);
}
