// The flat header's records, fitting, sort mark, tooltips and painting, on a
// real header in a test window.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "framework/GdiObjects.h"
#include "tests/controls/header/HeaderTestGrid.h"
#include "tests/support/WindowCapture.h"

namespace {
// Exercises the flat header control in a real test window: its per-item records, column fitting,
// sort mark, tooltips and painting. Each test builds a CHeaderTestGrid whose header starts with
// the listed column widths, then acts through the header's own methods, window messages or
// simulated mouse input. The results are checked through getters, the calls the grid records from
// the header, or pixels captured from a render. The helpers above the tests compare two renders,
// measure caption text in the header's font and change only an item's format. kBack is the colour
// the paint tests expect beyond the last item.
constexpr COLORREF kBack = 0xFCF2F2;

// Reads the header's summed item widths, which the fitting test compares against the starting and
// target sums.
int Sum(const CFlatHeaderCtrl& h) {
  return h.GetTotalWidth();
}

// Treats a pixel as caption ink when its three channels add up to less than 384. For example,
// black text at 0 counts as dark, while a light face near 240 per channel, 720 in all, does not.
bool Dark(COLORREF c) {
  return GetRValue(c) + GetGValue(c) + GetBValue(c) < 384;
}

// Bounding box of the pixels that differ between two renders inside rc.
RECT DiffBox(const CWindowCapture& a, const CWindowCapture& b, const RECT& rc, int* topRow, int* bottomRow) {
  // An all-zero box means no pixel in rc differed; the row counts below then stay 0 because the
  // column loop runs zero times.
  RECT box = {0, 0, 0, 0};
  bool any = false;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) {
      if (a.Pixel(x, y) == b.Pixel(x, y)) continue;
      // The first differing pixel seeds the box, so the zero start can't drag left and top to 0.
      if (!any) box = {x, y, x + 1, y + 1};
      any = true;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  *topRow = *bottomRow = 0;
  // Counts the differing pixels on the box's first and last rows. The paint tests read a narrow
  // row as a triangle's apex and a wide row as its base.
  for (int x = box.left; x < box.right; ++x) {
    if (a.Pixel(x, box.top) != b.Pixel(x, box.top)) ++*topRow;
    if (a.Pixel(x, box.bottom - 1) != b.Pixel(x, box.bottom - 1)) ++*bottomRow;
  }
  return box;
}

// Measures text with the header's own font selected into its window DC, so the expected widths
// match the font the header paints with. The DC's old object is restored before release.
int TextWidthIn(const CFlatHeaderCtrl& h, const char* text) {
  HDC dc = ::GetDC(h.m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, h.GetFont());
  SIZE sz = {};
  ::GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &sz);
  ::SelectObject(dc, old);
  ::ReleaseDC(h.m_hWnd, dc);
  return sz.cx;
}

// Only HDI_FORMAT is in the mask, so the item's width, text and other fields stay as they were.
void SetFormat(const CHeaderCtrl& h, int item, int fmt) {
  HDITEMA hdi = {};
  hdi.mask = HDI_FORMAT;
  hdi.fmt = fmt;
  h.SetItem(item, &hdi);
}
}  // namespace

TEST(FlatHeader, FreshHeaderHasTheDefaults) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {50, 60, 70}));
  CFlatHeaderCtrl& h = grid.header;
  EXPECT_EQ(h.GetRecordCount(), 3);
  EXPECT_EQ(h.GetMargin(), 6);
  EXPECT_EQ(h.GetSortColumn(), -1);
  // Seeded with 5 so the check below proves GetSortIndicator writes 0 when no column is sorted.
  int dir = 5;
  EXPECT_EQ(h.GetSortIndicator(&dir), -1);
  EXPECT_EQ(dir, 0);
  EXPECT_EQ(h.GetDropKind(), 0);
  EXPECT_FALSE(h.IsAutoFit());
  // 50 + 60 + 70 = 180.
  EXPECT_EQ(h.GetTotalWidth(), 180);
  EXPECT_EQ(h.GetHeight(), 26);
  h.SetFixedHeight(40);
  EXPECT_EQ(h.GetHeight(), 40);
  HeaderItemRecord rec;
  ASSERT_EQ(h.GetItemEx(1, &rec), 1);
  EXPECT_EQ(rec.flags, 0u);
  EXPECT_EQ(rec.minWidth, 0);
  EXPECT_EQ(rec.maxWidth, 0);
  EXPECT_TRUE(rec.text.empty());
  EXPECT_EQ(h.SendMessage(WM_GETFONT), reinterpret_cast<LRESULT>(::GetStockObject(DEFAULT_GUI_FONT)));
}

// With two items, index 2 is one past the end and -1 is below it. Options 0 and 8 lie outside the
// accepted range, so they return 0 and leave the margin at 6.
TEST(FlatHeader, OutOfRangeItemsAndOptionsAnswerZeroAndChangeNothing) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {50, 60}));
  CFlatHeaderCtrl& h = grid.header;
  HeaderItemRecord rec;
  rec.minWidth = 99;
  EXPECT_EQ(h.GetItemEx(2, &rec), 0);
  EXPECT_EQ(h.GetItemEx(-1, &rec), 0);
  EXPECT_EQ(h.SetItemEx(2, rec), 0);
  EXPECT_EQ(h.SetItemEx(-1, rec), 0);
  EXPECT_EQ(h.SetOption(0, 3), 0);
  EXPECT_EQ(h.SetOption(8, 3), 0);
  EXPECT_EQ(h.GetMargin(), 6);
  EXPECT_EQ(h.SetOption(1, 4), 1);
  EXPECT_EQ(h.GetMargin(), 4);
  // Item 1 answers data word 101 here. Lookups by an unknown word, or by -1, answer -1.
  EXPECT_EQ(h.GetItemDataAt(-1), -1);
  EXPECT_EQ(h.GetItemDataAt(1), 101);
  EXPECT_EQ(h.FindItemByData(101), 1);
  EXPECT_EQ(h.FindItemByData(-1), -1);
  EXPECT_EQ(h.FindItemByData(555), -1);
  EXPECT_EQ(h.GetTotalWidth(), 110);
}

// Each record gets a distinct minimum of 10, 11 and 12, so its position can be traced after later
// inserts and deletes.
TEST(FlatHeader, InsertPutsTheRecordWhereTheItemGoesAndAFailedInsertLeavesNone) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {50, 60, 70}));
  CFlatHeaderCtrl& h = grid.header;
  for (int i = 0; i < 3; ++i) {
    HeaderItemRecord rec;
    rec.minWidth = 10 + i;
    ASSERT_EQ(h.SetItemEx(i, rec), 1);
  }
  HDITEMA hdi = {};
  hdi.mask = HDI_WIDTH | HDI_LPARAM;
  hdi.cxy = 30;
  hdi.lParam = 999;
  // Position 99 lies past the end, so the item lands at index 3 with a fresh zeroed record.
  EXPECT_EQ(h.InsertItem(99, &hdi), 3);
  ASSERT_EQ(h.GetRecordCount(), 4);
  HeaderItemRecord rec;
  ASSERT_EQ(h.GetItemEx(3, &rec), 1);
  EXPECT_EQ(rec.minWidth, 0);
  ASSERT_EQ(h.GetItemEx(2, &rec), 1);
  EXPECT_EQ(rec.minWidth, 12);
  // A record in the middle moves the later ones along.
  EXPECT_EQ(h.InsertItem(1, &hdi), 1);
  ASSERT_EQ(h.GetItemEx(2, &rec), 1);
  EXPECT_EQ(rec.minWidth, 11);
  // The system header refuses an insert without an item.
  EXPECT_EQ(h.SendMessage(HDM_INSERTITEMA, 0, 0), -1);
  EXPECT_EQ(h.GetRecordCount(), 5);
  EXPECT_EQ(h.GetItemCount(), 5);
  // Deleting index 0 removes the record with minimum 10. The item inserted at 1 becomes index 0.
  EXPECT_TRUE(h.DeleteItem(0));
  EXPECT_EQ(h.GetRecordCount(), 4);
  ASSERT_EQ(h.GetItemEx(0, &rec), 1);
  EXPECT_EQ(rec.minWidth, 0);  // the inserted one
  ASSERT_EQ(h.GetItemEx(1, &rec), 1);
  EXPECT_EQ(rec.minWidth, 11);
}

// Each case sets one record on a single column and checks both the resulting width and the limits
// read back. With kHeaderFixedWidth, the minimum and maximum read back as the current width, 20 or
// 90, whatever was stored. For kHeaderBestWidth with a minimum of 60, the best width for "A" is
// below 60, so the minimum raises it.
TEST(FlatHeader, SetItemExClampsUnlessFixedAndFollowsTheContent) {
  struct Case {
    DWORD flags;
    int minWidth, maxWidth, startWidth;
    int expectWidth;  // -1: the best width, -2: the best width with the sort mark
    int expectMin, expectMax;
  };
  const Case cases[] = {
      {0, 40, 0, 20, 40, 40, 0},                    // raised to the minimum
      {0, 0, 50, 90, 50, 0, 50},                    // lowered to the maximum
      {0, 10, 200, 90, 90, 10, 200},                // within: unchanged
      {kHeaderFixedWidth, 40, 50, 20, 20, 20, 20},  // fixed: no clamping, reads as width
      {kHeaderFixedWidth, 0, 10, 90, 90, 90, 90},   //
      {kHeaderBestWidth, 0, 0, 90, -1, 0, 0},       // follows the caption
      {kHeaderBestWidth | kHeaderSortMarkRoom, 0, 0, 90, -2, 0, 0},
      {kHeaderBestWidth, 60, 0, 90, 60, 60, 0},  // best width, then the minimum
  };
  for (const Case& c : cases) {
    CHeaderTestGrid grid;
    ASSERT_TRUE(grid.Make(400, 100, {c.startWidth}));
    CFlatHeaderCtrl& h = grid.header;
    HDITEMA hdi = {};
    char text[16] = "A";
    hdi.mask = HDI_TEXT | HDI_FORMAT;
    hdi.pszText = text;
    hdi.fmt = HDF_STRING | HDF_LEFT;
    // The best width is the 6-pixel margin, the caption, and the 6-pixel margin. Room for the sort
    // mark adds an 8-pixel mark plus a 6-pixel gap, which is the 14 used for the -2 cases.
    const int best = h.CalcBestWidth(hdi, false);
    EXPECT_EQ(best, 6 + TextWidthIn(h, "A") + 6);
    EXPECT_EQ(h.CalcBestWidth(hdi, true), best + 8 + 6);
    HeaderItemRecord rec;
    rec.flags = c.flags;
    rec.minWidth = c.minWidth;
    rec.maxWidth = c.maxWidth;
    ASSERT_EQ(h.SetItemEx(0, rec), 1);
    const int want = c.expectWidth == -1 ? best : c.expectWidth == -2 ? best + 14 : c.expectWidth;
    EXPECT_EQ(h.GetItemWidth(0), want) << "flags " << c.flags;
    HeaderItemRecord back;
    ASSERT_EQ(h.GetItemEx(0, &back), 1);
    EXPECT_EQ(back.minWidth, c.expectMin) << "flags " << c.flags;
    EXPECT_EQ(back.maxWidth, c.expectMax) << "flags " << c.flags;
  }
}

// The call to the parent packs the sorted column's data word into the low word of lp and the
// direction into the high word. Here that is 102 and 1.
TEST(FlatHeader, SortColumnSendsTheDataWordAndDirectionToTheParent) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {50, 60, 70}));
  CFlatHeaderCtrl& h = grid.header;
  h.SetSortColumn(2, 1, true);
  ASSERT_EQ(grid.calls.size(), 1u);
  EXPECT_EQ(grid.calls[0].op, static_cast<WPARAM>(kGridCallSortColumn));
  EXPECT_EQ(static_cast<short>(LOWORD(grid.calls[0].lp)), 102);
  EXPECT_EQ(static_cast<short>(HIWORD(grid.calls[0].lp)), 1);
  int dir = 0;
  EXPECT_EQ(h.GetSortIndicator(&dir), 102);
  EXPECT_EQ(dir, 1);
  // Deleting an item before the sort column keeps the mark on its column.
  h.DeleteItem(0);
  // After the delete, column 2 becomes index 1, and the mark follows it there.
  EXPECT_EQ(h.GetSortColumn(), 1);
  EXPECT_EQ(h.GetSortIndicator(&dir), 102);
  // Deleting the sorted column itself clears the mark, so the column reads -1.
  h.DeleteItem(1);
  EXPECT_EQ(h.GetSortColumn(), -1);
  HDITEMA hdi = {};
  hdi.mask = HDI_WIDTH | HDI_LPARAM;
  hdi.cxy = 40;
  hdi.lParam = 100;
  h.InsertItem(0, &hdi);
  hdi.lParam = 102;
  h.InsertItem(2, &hdi);
  // SetSortIndicator finds the column by data word 100, which is index 0. Its false argument sends
  // nothing, so the recorded call count stays at 1.
  h.SetSortIndicator(100, 0, false);
  EXPECT_EQ(grid.calls.size(), 1u);
  EXPECT_EQ(h.GetSortColumn(), 0);
  // Removing the mark sends the "no column" data word.
  h.SetSortColumn(-1, 0, true);
  ASSERT_EQ(grid.calls.size(), 2u);
  EXPECT_EQ(static_cast<short>(LOWORD(grid.calls[1].lp)), -1);
}

// The image width comes from image 0 of the list, not from the size the list was created with. An
// empty 16x12 list adds 0 to the best width; with one image, it adds 16.
TEST(FlatHeader, ImageListSizeComesFromImageZero) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {50}));
  CFlatHeaderCtrl& h = grid.header;
  HDITEMA hdi = {};
  hdi.fmt = HDF_IMAGE;
  HIMAGELIST empty = ::ImageList_Create(16, 12, ILC_COLOR32, 0, 1);
  h.SetImageList(empty);
  EXPECT_EQ(h.CalcBestWidth(hdi, false), 6 + 0 + 6);
  HIMAGELIST full = ::ImageList_Create(16, 12, ILC_COLOR32, 1, 1);
  HDC screen = ::GetDC(nullptr);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 12);
  ::ReleaseDC(nullptr, screen);
  ASSERT_EQ(::ImageList_Add(full, bmp, nullptr), 0);
  ::DeleteObject(bmp);
  h.SetImageList(full);
  EXPECT_EQ(h.CalcBestWidth(hdi, false), 6 + 16 + 6);
  h.SetImageList(nullptr);
  EXPECT_EQ(h.CalcBestWidth(hdi, false), 6 + 0 + 6);
  ::ImageList_Destroy(empty);
  ::ImageList_Destroy(full);
}

TEST(FlatHeader, TooltipTextIsTheHotColumnsRecordTextCutTo79) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {50, 60, 70}));
  CFlatHeaderCtrl& h = grid.header;
  HeaderItemRecord rec;
  // 103 characters of text, longer than the tooltip buffer.
  rec.text = std::string(100, 'x') + "END";
  ASSERT_EQ(h.SetItemEx(1, rec), 1);
  const RECT rc = ItemRect(h, 1);
  // Moving the mouse over item 1 makes it the hot column. The tooltip text is then taken from that
  // column's record.
  CHeaderTestGrid::Mouse(h, WM_MOUSEMOVE, rc.left + 10, 5);
  EXPECT_EQ(h.GetHotColumn(), 1);

  NMTTDISPINFOA a = {};
  a.hdr.hwndFrom = nullptr;
  a.hdr.idFrom = CFlatHeaderCtrl::kToolId;
  a.hdr.code = TTN_GETDISPINFOA;
  h.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&a));
  ASSERT_EQ(a.lpszText, a.szText);
  // The text is copied into the notification's own buffer and cut to 79 characters plus the
  // terminator. Only the leading x's survive, and "END" is lost.
  EXPECT_EQ(std::strlen(a.szText), 79u);
  EXPECT_EQ(std::string(a.szText), std::string(79, 'x'));

  // The wide-character request gets the same cut length.
  NMTTDISPINFOW w = {};
  w.hdr.idFrom = CFlatHeaderCtrl::kToolId;
  w.hdr.code = TTN_GETDISPINFOW;
  h.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&w));
  ASSERT_EQ(w.lpszText, w.szText);
  EXPECT_EQ(std::wcslen(w.szText), 79u);

  // An item without text gives no tooltip.
  const RECT rc0 = ItemRect(h, 0);
  CHeaderTestGrid::Mouse(h, WM_MOUSEMOVE, rc0.left + 10, 5);
  NMTTDISPINFOA none = {};
  none.hdr.idFrom = CFlatHeaderCtrl::kToolId;
  none.hdr.code = TTN_GETDISPINFOA;
  // Seeded with a non-null pointer, so the null below shows the header cleared it.
  none.lpszText = const_cast<char*>("stale");
  h.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&none));
  EXPECT_EQ(none.lpszText, nullptr);
}

// FitColumns over generated column sets: widths stay within their limits,
// columns at their limit keep their width, the sum reaches the target when
// the limits allow it and fitting starts at the first position.
TEST(FlatHeader, FitColumnsPropertiesOverGeneratedColumnSets) {
  // The fixed seed makes every run generate the same 120 column sets.
  std::mt19937 gen(1234);
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(600, 100, {}));
  CFlatHeaderCtrl& h = grid.header;
  for (int round = 0; round < 120; ++round) {
    while (h.GetItemCount() > 0) h.DeleteItem(0);
    const int n = 1 + static_cast<int>(gen() % 7);
    std::vector<HeaderItemRecord> recs(n);
    std::vector<int> widths(n);
    for (int i = 0; i < n; ++i) {
      HeaderItemRecord& r = recs[i];
      r.minWidth = static_cast<int>(gen() % 40);
      // About one column in four gets maxWidth 0, meaning no maximum. Its starting width is then
      // drawn up to 300.
      r.maxWidth = (gen() % 4 == 0) ? 0 : r.minWidth + static_cast<int>(gen() % 150);
      const int maxW = r.maxWidth > 0 ? r.maxWidth : 300;
      // Some columns start at a limit.
      const int pick = static_cast<int>(gen() % 5);
      widths[i] = pick == 0   ? r.minWidth
                  : pick == 1 ? maxW
                              : r.minWidth + static_cast<int>(gen() % (maxW - r.minWidth + 1));
      HDITEMA hdi = {};
      hdi.mask = HDI_WIDTH;
      hdi.cxy = widths[i];
      ASSERT_EQ(h.InsertItem(i, &hdi), i);
      ASSERT_EQ(h.SetItemEx(i, r), 1);
      ASSERT_EQ(h.GetItemWidth(i), widths[i]);
    }
    const int sum = Sum(h);
    int target = 20 + static_cast<int>(gen() % 900);
    // Every tenth round asks for the current sum, where fitting must change nothing.
    if (round % 10 == 0) target = sum;
    long long minSum = 0, maxSum = 0;
    for (const HeaderItemRecord& r : recs) {
      minSum += r.minWidth;
      // A column with no maximum is counted as kMaxWidth, the same cap the width check below
      // applies.
      maxSum += r.maxWidth > 0 ? r.maxWidth : CFlatHeaderCtrl::kMaxWidth;
    }
    // The target can't fall below the sum of minimums. For example, minimums adding to 90 with a
    // target of 50 give an effective target of 90.
    const long long effective = std::max<long long>(target, minSum);
    const bool growing = effective > sum;
    h.FitColumns(-1, target);
    int newSum = 0;
    bool anyChanged = false;
    for (int i = 0; i < n; ++i) {
      const int w = h.GetItemWidth(i);
      newSum += w;
      anyChanged |= w != widths[i];
      const int maxW = recs[i].maxWidth > 0 ? recs[i].maxWidth : CFlatHeaderCtrl::kMaxWidth;
      EXPECT_GE(w, recs[i].minWidth) << "round " << round << " column " << i;
      EXPECT_LE(w, maxW) << "round " << round << " column " << i;
      // A column is frozen when it starts at the limit in the direction of change: its maximum
      // when growing, its minimum when shrinking. Zero-width columns are left out of this check.
      const bool atLimit = widths[i] != 0 && (growing ? widths[i] == maxW : widths[i] == recs[i].minWidth);
      if (effective != sum && atLimit) {
        EXPECT_EQ(w, widths[i]) << "frozen, round " << round << " column " << i;
      }
    }
    if (effective == sum) {
      EXPECT_FALSE(anyChanged) << "round " << round;
    }
    // The sum must land exactly on the effective target whenever the limits can reach it.
    if (effective >= minSum && effective <= maxSum) {
      EXPECT_EQ(newSum, effective) << "round " << round;
    }
  }
}

TEST(FlatHeader, FitColumnsChangesNothingWhenEveryColumnIsAtItsLimit) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(600, 100, {40, 50, 60}));
  CFlatHeaderCtrl& h = grid.header;
  // Each column's maximum equals its current width, so none can grow toward 500.
  for (int i = 0; i < 3; ++i) {
    HeaderItemRecord r;
    r.minWidth = 10;
    r.maxWidth = h.GetItemWidth(i);
    h.SetItemEx(i, r);
  }
  h.FitColumns(-1, 500);
  EXPECT_EQ(h.GetItemWidth(0), 40);
  EXPECT_EQ(h.GetItemWidth(1), 50);
  EXPECT_EQ(h.GetItemWidth(2), 60);
  // Without a maximum a column grows far (counted as 16384).
  HeaderItemRecord open;
  h.SetItemEx(1, open);
  h.FitColumns(-1, 5000);
  // Item 1 keeps the 40 + 60 = 100 taken by its neighbours and absorbs all the rest: 5000 - 100 =
  // 4900.
  EXPECT_EQ(h.GetItemWidth(1), 5000 - 100);
}

TEST(FlatHeader, AutoFitFillsTheParentAndFitToHeaderMatchesAnotherHeader) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {40, 50, 60}));
  CFlatHeaderCtrl& h = grid.header;
  // Option 7 turns on auto-fit, which stretches the columns to the parent's 500-pixel width.
  EXPECT_EQ(h.SetOption(7, 1), 1);
  EXPECT_TRUE(h.IsAutoFit());
  EXPECT_EQ(h.GetTotalWidth(), 500);
  h.SetOption(7, 0);
  ASSERT_TRUE(grid.MakeBar());
  // The bar copies the header's widths, so its total also comes to 500.
  grid.bar.FitToHeader(h, -1);
  EXPECT_EQ(grid.bar.GetTotalWidth(), 500);
}

TEST(FlatHeaderPaint, SortMarkSitsAfterTheCaptionAndPointsByDirection) {
  for (int direction : {1, 0}) {
    CHeaderTestGrid grid;
    ASSERT_TRUE(grid.Make(400, 100, {60, 90, 60}));
    CFlatHeaderCtrl& h = grid.header;
    CWindowCapture plain, marked;
    ASSERT_TRUE(plain.Render(h.m_hWnd));
    h.SetSortColumn(1, direction, false);
    ASSERT_TRUE(marked.Render(h.m_hWnd));
    const RECT rc = ItemRect(h, 1);
    // The inner rectangle drops the item's top and bottom rows and its right 2 pixels, which hold
    // the divider, so only the caption area is compared.
    const RECT inner = {rc.left, rc.top + 1, rc.right - 2, rc.bottom - 1};
    int topRow = 0, bottomRow = 0;
    const RECT box = DiffBox(plain, marked, inner, &topRow, &bottomRow);
    ASSERT_GT(box.right, box.left) << "no sort mark drawn";
    // The grid's item 1 caption is "B". The mark must start at least a 6-pixel gap after the
    // caption and fit within the 8-pixel mark plus one.
    const int captionEnd = rc.left + 6 + TextWidthIn(h, "B");
    EXPECT_GE(box.left, captionEnd + 6);
    EXPECT_LE(box.right, captionEnd + 6 + 8 + 1);
    EXPECT_LE(box.right - box.left, 9);
    EXPECT_GE(box.bottom - box.top, 8);
    // Direction 1 puts the triangle's apex, with at most 2 differing pixels, on the top row and
    // the base, with 7 or more, on the bottom row. Direction 0 reverses this.
    if (direction != 0) {
      EXPECT_LE(topRow, 2) << "apex at the top";
      EXPECT_GE(bottomRow, 7);
    } else {
      EXPECT_GE(topRow, 7) << "apex at the bottom";
      EXPECT_LE(bottomRow, 2);
    }
    // The other items did not change.
    int t = 0, b = 0;
    const RECT other = ItemRect(h, 0);
    const RECT otherBox = DiffBox(plain, marked, {other.left, 1, other.right - 2, other.bottom - 1}, &t, &b);
    EXPECT_EQ(otherBox.right, otherBox.left);
  }
}

// With HDF_RIGHT, the mark sits flush against the right margin and the caption is pushed left to
// make room for it.
TEST(FlatHeaderPaint, RightAlignedSortMarkStandsAtTheRightEdgeAfterTheCaption) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {60, 120, 60}));
  CFlatHeaderCtrl& h = grid.header;
  SetFormat(h, 1, HDF_STRING | HDF_RIGHT);
  CWindowCapture plain, marked;
  ASSERT_TRUE(plain.Render(h.m_hWnd));
  h.SetSortColumn(1, 1, false);
  ASSERT_TRUE(marked.Render(h.m_hWnd));
  const RECT rc = ItemRect(h, 1);
  // 6-pixel margin and 8-pixel mark.
  const int markLeft = rc.right - 6 - 8;
  int topRow = 0, bottomRow = 0;
  // Starting one column before the mark's expected left edge shows the mark begins exactly at
  // markLeft.
  const RECT box =
      DiffBox(plain, marked, {markLeft - 1, rc.top + 1, rc.right - 2, rc.bottom - 1}, &topRow, &bottomRow);
  ASSERT_GT(box.right, box.left);
  EXPECT_EQ(box.left, markLeft);
  EXPECT_EQ(box.right, rc.right - 6 + 1);
  EXPECT_LE(topRow, 2);
  // The caption moved left and ends before the mark.
  int captionRight = -1;
  for (int y = rc.top + 2; y < rc.bottom - 2; ++y)
    for (int x = rc.left; x < markLeft; ++x)
      if (Dark(marked.Pixel(x, y))) captionRight = std::max(captionRight, x);
  ASSERT_GE(captionRight, 0);
  // The caption's last dark pixel must stay at least about 6 pixels short of the mark.
  EXPECT_LT(captionRight, markLeft - 6 + 1);
  int plainCaptionRight = -1;
  for (int y = rc.top + 2; y < rc.bottom - 2; ++y)
    for (int x = rc.left; x < rc.right - 2; ++x)
      if (Dark(plain.Pixel(x, y))) plainCaptionRight = std::max(plainCaptionRight, x);
  // In the render without a mark, the caption reached further right, so adding the mark moved it.
  EXPECT_GT(plainCaptionRight, captionRight);
}

TEST(FlatHeaderPaint, BackgroundDividersAndPressedItem) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {60, 70, 80}));
  CFlatHeaderCtrl& h = grid.header;
  HeaderItemRecord noDivider;
  // Item 0 gets kHeaderNoDivider, so its edge should show plain face colour.
  noDivider.flags = kHeaderNoDivider;
  h.SetItemEx(0, noDivider);
  CWindowCapture shot;
  ASSERT_TRUE(shot.Render(h.m_hWnd));
  const int mid = shot.Height() / 2;
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF hilight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  // Past the last item the header paints kBack, and it does so up to its right edge.
  EXPECT_EQ(shot.Pixel(h.GetTotalWidth() + 5, mid), kBack);
  EXPECT_EQ(shot.Pixel(shot.Width() - 1, mid), kBack);
  const RECT r0 = ItemRect(h, 0), r1 = ItemRect(h, 1);
  EXPECT_EQ(shot.Pixel(r0.right - 1, mid), face) << "no divider after a 0x20 item";
  EXPECT_EQ(shot.Pixel(r0.right, mid), face);
  // A drawn divider is a shadow column at the item's last pixel and a highlight column at the next
  // item's first pixel.
  EXPECT_EQ(shot.Pixel(r1.right - 1, mid), shadow);
  EXPECT_EQ(shot.Pixel(r1.right, mid), hilight);
  EXPECT_EQ(shot.Pixel(r1.right - 3, mid), face);

  // Pressing item 1 inverts it while the button is down.
  CHeaderTestGrid::Mouse(h, WM_LBUTTONDOWN, r1.left + 20, mid, MK_LBUTTON);
  ASSERT_TRUE(shot.Render(h.m_hWnd));
  EXPECT_EQ(shot.Pixel(r1.right - 3, mid), face ^ 0xFFFFFF);
  EXPECT_EQ(shot.Pixel(r0.right - 3, mid), face);
  CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, r1.left + 20, mid);
  ASSERT_TRUE(shot.Render(h.m_hWnd));
  EXPECT_EQ(shot.Pixel(r1.right - 3, mid), face);
}

TEST(FlatHeaderPaint, OverLongCaptionsAreCutNotOverrun) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {60, 70}));
  CFlatHeaderCtrl& h = grid.header;
  // 300 'W' characters plus a sort mark are far wider than the 70-pixel item.
  std::string longText(300, 'W');
  HDITEMA hdi = {};
  hdi.mask = HDI_TEXT;
  hdi.pszText = longText.data();
  h.SetItem(1, &hdi);
  h.SetSortColumn(1, 1, false);
  CWindowCapture shot;
  ASSERT_TRUE(shot.Render(h.m_hWnd));
  // The background just past the last item stays kBack, so the long caption was clipped to its
  // item.
  EXPECT_EQ(shot.Pixel(h.GetTotalWidth() + 2, shot.Height() / 2), kBack);
}

TEST(FlatHeaderPaint, PaintingAThousandTimesLeavesNoGdiObjectBehind) {
  const long start = GetLiveGdiObjectCount();
  {
    CHeaderTestGrid grid;
    ASSERT_TRUE(grid.Make(400, 100, {60, 70, 80}));
    ASSERT_TRUE(grid.MakeBar());
    grid.header.SetSortColumn(1, 1, false);
    // Setting a font makes the header hold its own copy, which accounts for the one extra object
    // while the grid lives.
    grid.header.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(ANSI_VAR_FONT)), 0);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 400, 60);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    // Painting both header and bar 1000 times into a memory DC would leave a clear surplus if any
    // paint leaked a pen, brush or font.
    for (int i = 0; i < 1000; ++i) {
      grid.header.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
      grid.bar.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    }
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    EXPECT_EQ(GetLiveGdiObjectCount(), start + 1);  // the header's font copy
  }
  // Destroying the grid releases the font copy as well.
  EXPECT_EQ(GetLiveGdiObjectCount(), start);
}
