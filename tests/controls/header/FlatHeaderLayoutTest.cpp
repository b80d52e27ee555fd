// The header's images, bitmaps, owner-drawn items, layout and font, and the
// grid header keeping the bar fitted while a divider moves.
#include <gtest/gtest.h>

#include <string>

#include "base/SyncObjects.h"
#include "tests/controls/header/HeaderTestGrid.h"
#include "tests/support/WindowCapture.h"

namespace {
// Checks how the header lays out item images and bitmaps, passes owner-drawn items to DrawItem,
// computes its layout rectangle, keeps its font, and picks the hot divider. It also checks that a
// divider drag keeps the grid's bar fitted. SolidBitmap fills a bitmap with one colour so a render
// can be searched for it with FindColor or CountColor. OwnerDrawHeader records the last DrawItem
// call instead of painting anything. Each test builds a CHeaderTestGrid and works through the
// header's methods and messages.
HBITMAP SolidBitmap(int cx, int cy, COLORREF color) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, cx, cy);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  HBRUSH brush = ::CreateSolidBrush(color);
  RECT rc = {0, 0, cx, cy};
  ::FillRect(dc, &rc, brush);
  ::DeleteObject(brush);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return bmp;
}

// A report header that stores the item index and rectangle of the last DrawItem call, so a test
// can see which item was handed to owner drawing.
class OwnerDrawHeader : public CReportHeaderCtrl {
public:
  using CReportHeaderCtrl::CReportHeaderCtrl;
  int drawn = -1;
  RECT rect = {};

protected:
  void DrawItem(DRAWITEMSTRUCT* dis) override {
    drawn = static_cast<int>(dis->itemID);
    rect = dis->rcItem;
  }
};
}  // namespace

TEST(FlatHeaderLayout, ImageAtTheLeftAndBitmapAtTheRightEdge) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {60, 120, 60}));
  CFlatHeaderCtrl& h = grid.header;
  HIMAGELIST images = ::ImageList_Create(12, 12, ILC_COLOR24, 1, 1);
  HBITMAP green = SolidBitmap(12, 12, RGB(0, 200, 0));
  ASSERT_EQ(::ImageList_Add(images, green, nullptr), 0);
  ::DeleteObject(green);
  h.SetImageList(images);
  HBITMAP blue = SolidBitmap(10, 10, RGB(0, 0, 200));
  HDITEMA hdi = {};
  hdi.mask = HDI_FORMAT | HDI_IMAGE | HDI_BITMAP;
  hdi.fmt = HDF_STRING | HDF_LEFT | HDF_IMAGE | HDF_BITMAP;
  hdi.iImage = 0;
  hdi.hbm = blue;
  h.SetItem(1, &hdi);
  CWindowCapture shot;
  ASSERT_TRUE(shot.Render(h.m_hWnd));
  const RECT rc = ItemRect(h, 1);
  // The image list's green image sits at the left margin, and the blue item bitmap ends 6 pixels
  // before the right edge.
  const RECT img = shot.FindColor(rc, RGB(0, 200, 0));
  EXPECT_EQ(img.left, rc.left + 6);
  EXPECT_EQ(img.right - img.left, 12);
  const RECT bmp = shot.FindColor(rc, RGB(0, 0, 200));
  EXPECT_EQ(bmp.right, rc.right - 6);
  EXPECT_EQ(bmp.right - bmp.left, 10);
  // Margin, 12-pixel image, gap, 10-pixel bitmap and margin: 6 + 12 + 6 + 10 + 6 = 40.
  EXPECT_EQ(h.CalcBestWidth(
                [&] {
                  HDITEMA a = {};
                  a.fmt = HDF_IMAGE | HDF_BITMAP;
                  a.hbm = blue;
                  return a;
                }(),
                false),
            6 + 12 + 6 + 10 + 6);
  // A bitmap that does not fit whole is left out.
  h.SetItemWidth(1, 30);
  ASSERT_TRUE(shot.Render(h.m_hWnd));
  const RECT narrow = ItemRect(h, 1);
  EXPECT_EQ(shot.CountColor(narrow, RGB(0, 0, 200)), 0);
  h.SetImageList(nullptr);
  ::ImageList_Destroy(images);
  ::DeleteObject(blue);
}

TEST(FlatHeaderLayout, OwnerDrawnItemsGoToDrawItem) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {}));
  OwnerDrawHeader h(&grid);
  ASSERT_TRUE(h.Create(WS_VISIBLE, {0, 0, 400, 26}, grid.m_hWnd, 9));
  HDITEMA hdi = {};
  hdi.mask = HDI_FORMAT | HDI_WIDTH;
  hdi.cxy = 50;
  hdi.fmt = HDF_STRING;
  h.InsertItem(0, &hdi);
  // Only the second item is owner-drawn. The check below shows DrawItem got index 1 with its
  // 50..100 rectangle.
  hdi.fmt = HDF_OWNERDRAW;
  h.InsertItem(1, &hdi);
  CWindowCapture shot;
  ASSERT_TRUE(shot.Render(h.m_hWnd));
  EXPECT_EQ(h.drawn, 1);
  EXPECT_EQ(h.rect.left, 50);
  EXPECT_EQ(h.rect.right, 100);
}

TEST(FlatHeaderLayout, FixedHeightAndWideLayout) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {60}));
  CFlatHeaderCtrl& h = grid.header;
  RECT rc = {0, 10, 300, 100};
  WINDOWPOS pos = {};
  HDLAYOUT layout = {&rc, &pos};
  ASSERT_TRUE(h.Layout(&layout));
  const int natural = pos.cy;
  EXPECT_GT(natural, 0);
  EXPECT_EQ(pos.cx, 300);
  h.SetFixedHeight(40);
  rc = {0, 10, 300, 100};
  ASSERT_TRUE(h.Layout(&layout));
  EXPECT_EQ(pos.cy, 40);
  // Layout hands the header's height out of the rectangle: a top of 10 plus the fixed 40 gives 50.
  EXPECT_EQ(rc.top, 50);
  // Option 3 widens the laid-out header by one border width on each side.
  EXPECT_EQ(h.SetOption(3, 1), 1);
  rc = {0, 10, 300, 100};
  ASSERT_TRUE(h.Layout(&layout));
  EXPECT_EQ(pos.cx, 300 + 2 * ::GetSystemMetrics(SM_CXBORDER));
}

TEST(FlatHeaderLayout, SetFontKeepsItsOwnCopy) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {60}));
  CFlatHeaderCtrl& h = grid.header;
  LOGFONTA lf = {};
  lf.lfHeight = -17;
  lstrcpyA(lf.lfFaceName, "Tahoma");
  HFONT mine = ::CreateFontIndirectA(&lf);
  // The header copies the font, so deleting the caller's font right away leaves it a valid handle
  // of its own with the same height.
  h.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(mine), 0);
  ::DeleteObject(mine);  // the header does not need it any more
  HFONT held = reinterpret_cast<HFONT>(h.SendMessage(WM_GETFONT));
  ASSERT_NE(held, nullptr);
  EXPECT_NE(held, mine);
  LOGFONTA back = {};
  ASSERT_NE(::GetObjectA(held, sizeof(back), &back), 0);
  EXPECT_EQ(back.lfHeight, -17);
  CWindowCapture shot;
  EXPECT_TRUE(shot.Render(h.m_hWnd));
}

TEST(FlatHeaderLayout, HotDividerByScreenPoint) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {60, 70, 80}));
  CFlatHeaderCtrl& h = grid.header;
  const RECT r1 = ItemRect(h, 1);
  POINT pt = {r1.right - 10, 5};  // right half of item 1: the gap after it
  ::ClientToScreen(h.m_hWnd, &pt);
  // HDM_SETHOTDIVIDER with TRUE reads a screen point from lParam. The right half of item 1 answers
  // divider 2, and the left half answers 1.
  EXPECT_EQ(h.SendMessage(HDM_SETHOTDIVIDER, TRUE, MAKELPARAM(pt.x, pt.y)), 2);
  EXPECT_NE(h.GetDropMarkerWindow(), nullptr);
  pt = {r1.left + 10, 5};
  ::ClientToScreen(h.m_hWnd, &pt);
  EXPECT_EQ(h.SendMessage(HDM_SETHOTDIVIDER, TRUE, MAKELPARAM(pt.x, pt.y)), 1);
  pt = {390, 5};  // over no item
  ::ClientToScreen(h.m_hWnd, &pt);
  // A point over no item answers -1 and removes the drop marker window.
  EXPECT_EQ(h.SendMessage(HDM_SETHOTDIVIDER, TRUE, MAKELPARAM(pt.x, pt.y)), -1);
  EXPECT_EQ(h.GetDropMarkerWindow(), nullptr);
}

TEST(FlatHeaderLayout, GridHeaderDividerDragKeepsTheBarFitted) {
  // The sync objects are created under a process-unique scope before the grid exists, and closed
  // only after the inner block has destroyed it.
  std::string scope = ".fit" + std::to_string(::GetCurrentProcessId());
  ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  {
    CHeaderTestGrid grid;
    ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80}));
    ASSERT_TRUE(grid.MakeBar());
    grid.ShowWindow(SW_SHOW);
    grid.bar.SyncWidths();
    CFlatHeaderCtrl& h = grid.header;
    const RECT rc = ItemRect(h, 0);
    // Pressing on item 0's last pixel grabs its divider.
    CHeaderTestGrid::Mouse(h, WM_LBUTTONDOWN, rc.right - 1, 8, MK_LBUTTON);
    ASSERT_TRUE(h.IsTracking());
    // Moving from rc.right - 1 to rc.right + 29 drags the divider 30 pixels, so the width goes
    // from 60 to 90. The bar must follow it, and the grid sees one order-changed call.
    CHeaderTestGrid::Mouse(h, WM_MOUSEMOVE, rc.right + 29, 8, MK_LBUTTON);
    CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, rc.right + 29, 8);
    EXPECT_EQ(h.GetItemWidth(0), 90);
    EXPECT_EQ(grid.bar.GetTotalWidth(), h.GetTotalWidth());
    EXPECT_EQ(grid.orderChangedCalls, 1);
  }
  GetSyncObjects().CloseSyncObjects();
}
