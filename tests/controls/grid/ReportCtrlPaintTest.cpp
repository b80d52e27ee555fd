// The grid's painting, read back as pixels of the rendered grid.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include "controls/pictures/Picture.h"
#include "framework/GdiObjects.h"
#include "tests/controls/grid/GridTestHost.h"
#include "tests/support/RealInput.h"
#include "tests/support/WindowCapture.h"

namespace {
// Adds nothing to GridTest. It only groups these tests under one name, and the `host` window that
// CreateIn uses comes from GridTest.
class GridPaintTest : public GridTest {};

int RowMiddle(const CReportCtrl& grid, int line) {
  return grid.GetRowsTop() + line * grid.GetRowHeight() + grid.GetRowHeight() / 2;
}

// Fills a fresh CGridItemInfo for one cell and passes it to SetItem. Text, colour and second image
// are always written, but mask decides which of them the grid is asked to take.
void SetCell(CReportCtrl& grid, int item, int column, UINT mask, const char* text, COLORREF color = 0,
             int image2 = -1) {
  auto info = std::make_unique<CGridItemInfo>();
  info->item = item;
  info->subitem = column;
  info->mask = mask;
  info->SetText(text);
  info->textColor = color;
  info->image2 = image2;
  // The info is passed by reference and freed when the unique_ptr leaves scope on return.
  grid.SetItem(*info);
}

// Writes a 24-bit BMP of one colour.
std::string WriteBmp(int w, int h, COLORREF color) {
  // The name holds the process id and the size, so two sizes written in one run get separate
  // files, and the same size written twice reuses one.
  char dir[MAX_PATH], path[MAX_PATH];
  ::GetTempPathA(MAX_PATH, dir);
  std::snprintf(path, sizeof(path), "%sgridpic_%lu_%dx%d.bmp", dir, ::GetCurrentProcessId(), w, h);
  // Each BMP row is padded up to a multiple of four bytes. An 8-pixel row is 24 bytes already,
  // while a 10-pixel row of 30 bytes becomes 32.
  int stride = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER fh = {};
  BITMAPINFOHEADER ih = {};
  ih.biSize = sizeof(ih);
  ih.biWidth = w;
  // A positive height stores rows bottom-up; with one colour throughout, the row order makes no
  // difference.
  ih.biHeight = h;
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  fh.bfType = 0x4D42;
  // Pixel data starts right after the two headers, and the file size adds the padded rows to that
  // offset.
  fh.bfOffBits = sizeof(fh) + sizeof(ih);
  fh.bfSize = fh.bfOffBits + stride * h;
  // Padding bytes stay zero because the string starts zero-filled and the loop writes only the
  // first w * 3 bytes of each row.
  std::string pixels(static_cast<size_t>(stride) * h, '\0');
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Each BMP pixel is stored blue, green, red, the reverse of the COLORREF component order.
      pixels[y * stride + x * 3] = static_cast<char>(GetBValue(color));
      pixels[y * stride + x * 3 + 1] = static_cast<char>(GetGValue(color));
      pixels[y * stride + x * 3 + 2] = static_cast<char>(GetRValue(color));
    }
  FILE* f = std::fopen(path, "wb");
  std::fwrite(&fh, sizeof(fh), 1, f);
  std::fwrite(&ih, sizeof(ih), 1, f);
  std::fwrite(pixels.data(), 1, pixels.size(), f);
  std::fclose(f);
  // Returns the full path so callers can load the file and later delete it with DeleteFileA.
  return path;
}
}  // namespace

TEST_F(GridPaintTest, SelectedRowBackgroundFollowsTheFocusAndStyle) {
  // The highlight colour is read from the system at run time, so the expectation holds under any
  // colour scheme.
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  struct Case {
    DWORD style;
    bool focus;
    bool highlighted;
  } cases[] = {{0, true, true}, {0, false, false}, {GS_SHOWSELALWAYS, false, true}};
  for (const Case& c : cases) {
    // A new grid per case, so the style passed to CreateIn and the focus are the only differences.
    TestGrid grid;
    ASSERT_TRUE(grid.CreateIn(host, c.style));
    AddColumns(grid, 2, 100);
    AddRows(grid, {"a", "b", "c"});
    grid.SelectItem(1, false, false);
    if (c.focus)
      real_input::FocusWindow(grid.m_hWnd);
    else
      ::SetFocus(nullptr);
    CWindowCapture cap;
    ASSERT_TRUE(cap.Render(grid.m_hWnd));
    // x 150 lies in the second of two 100-wide columns. Comparing the match with a bool lets one
    // line cover both the highlighted and the plain case, and the streamed style and focus name a
    // failing case.
    EXPECT_EQ(cap.Pixel(150, RowMiddle(grid, 1)) == highlight, c.highlighted) << c.style << " " << c.focus;
    EXPECT_EQ(cap.Pixel(150, RowMiddle(grid, 0)), CReportCtrl::kGridBackground);
    grid.DestroyWindow();
  }
}

TEST_F(GridPaintTest, KeepTextColourStyleKeepsACellsOwnColourWhenSelected) {
  for (DWORD style : {DWORD{0}, DWORD{GS_KEEPTEXTCOLOR}}) {
    TestGrid grid;
    ASSERT_TRUE(grid.CreateIn(host, style));
    AddColumns(grid, 1, 200);
    grid.InsertItem(0);
    // Ten wide capitals in pure red give enough red pixels for the count below.
    SetCell(grid, 0, 0, GIF_TEXT | GIF_TEXTCOLOR, "MMMMMMMMMM", RGB(255, 0, 0));
    grid.SelectItem(0, false, false);
    real_input::FocusWindow(grid.m_hWnd);
    CWindowCapture cap;
    ASSERT_TRUE(cap.Render(grid.m_hWnd));
    // The rectangle is the whole first row: the full 200-pixel column, one row height down from
    // the top of the rows.
    RECT cell = {0, grid.GetRowsTop(), 200, grid.GetRowsTop() + grid.GetRowHeight()};
    // Counts only exact pure red. With GS_KEEPTEXTCOLOR the selected cell keeps its own colour, so
    // more than five such pixels must appear; without it the selection colour replaces every red
    // pixel.
    int red = cap.CountColor(cell, RGB(255, 0, 0));
    if (style)
      EXPECT_GT(red, 5);
    else
      EXPECT_EQ(red, 0);
    grid.DestroyWindow();
  }
}

TEST_F(GridPaintTest, GroupRowBandFadesFromFaceToBackgroundUnderADarkLine) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 2, 100);
  const char* groups[] = {"x", "x", "y"};
  for (int i = 0; i < 3; ++i) {
    int item = grid.InsertItem(i);
    grid.SetItemText(item, 0, "v");
    grid.SetItemText(item, 1, groups[i]);
  }
  grid.SetArrangedBy(1, 1);
  CWindowCapture cap;
  ASSERT_TRUE(cap.Render(grid.m_hWnd));
  RECT client;
  ::GetClientRect(grid.m_hWnd, &client);
  int w = client.right;
  int top = grid.GetRowsTop() + 2 * grid.GetRowHeight();  // the "y" group starts on line 2
  int y = top + grid.GetRowHeight() - 3;
  // Just right of the middle the band is the button face, while both outer edges have faded to the
  // grid background.
  EXPECT_EQ(cap.Pixel(w / 2 + 2, y), ::GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(cap.Pixel(0, y), CReportCtrl::kGridBackground);
  EXPECT_EQ(cap.Pixel(w - 1, y), CReportCtrl::kGridBackground);
  // The pixel row just above the group row carries the dark line.
  EXPECT_EQ(cap.Pixel(w / 2, top - 1), ::GetSysColor(COLOR_3DDKSHADOW));
  // A member row is an ordinary row.
  EXPECT_EQ(cap.Pixel(w / 2, RowMiddle(grid, 1)), CReportCtrl::kGridBackground);
}

TEST_F(GridPaintTest, CheckBoxValueTwoShowsARedCross) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 1, 100);
  grid.InsertItem(0);
  grid.InsertItem(0);
  SetCell(grid, 0, 0, GIF_IMAGE2, "", 0, 2);
  SetCell(grid, 1, 0, GIF_IMAGE2, "", 0, 1);
  CWindowCapture cap;
  ASSERT_TRUE(cap.Render(grid.m_hWnd));
  int h = grid.GetRowHeight();
  RECT row0 = {0, grid.GetRowsTop(), 100, grid.GetRowsTop() + h};
  RECT row1 = {0, grid.GetRowsTop() + h, 100, grid.GetRowsTop() + 2 * h};
  // Second image 2 leaves more than four pure red pixels in row 0, and second image 1 leaves none
  // in row 1.
  EXPECT_GT(cap.CountColor(row0, RGB(255, 0, 0)), 4);
  EXPECT_EQ(cap.CountColor(row1, RGB(255, 0, 0)), 0);
}

TEST_F(GridPaintTest, GridLinesRunUnderEachRow) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, GS_HGRIDLINES));
  AddColumns(grid, 2, 100);
  AddRows(grid, {"a", "b", "c"});
  CWindowCapture cap;
  ASSERT_TRUE(cap.Render(grid.m_hWnd));
  COLORREF line = ::GetSysColor(COLOR_3DLIGHT);
  for (int i = 1; i <= 3; ++i) {
    // The last pixel row of each line i, for i from 1 to 3, carries the GS_HGRIDLINES line. Two
    // rows higher, inside the row, that colour must not appear.
    int y = grid.GetRowsTop() + i * grid.GetRowHeight() - 1;
    EXPECT_EQ(cap.Pixel(150, y), line) << i;
    EXPECT_NE(cap.Pixel(150, y - 2), line) << i;
  }
}

TEST_F(GridPaintTest, FocusRectangleOfTheFocusCellOnlyWhileTheGridHasTheFocus) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, GS_CELLFOCUS));
  AddColumns(grid, 3, 100);
  AddRows(grid, {"a", "b", "c"});
  ::SendMessageA(grid.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(150, RowMiddle(grid, 1)));
  ASSERT_EQ(grid.GetFocusColumn(), 1);
  // A one-pixel strip along the top edge of the focus cell, x 101 to 198, which is 98 pixels. The
  // column edges at 100 and 199 are left out.
  RECT edge = {101, grid.GetRowsTop() + grid.GetRowHeight(), 199,
               grid.GetRowsTop() + grid.GetRowHeight() + 1};
  real_input::FocusWindow(grid.m_hWnd);
  CWindowCapture focused;
  ASSERT_TRUE(focused.Render(grid.m_hWnd));
  // With the focus, more than 20 of the 98 strip pixels must differ from the background.
  EXPECT_GT(98 - focused.CountColor(edge, CReportCtrl::kGridBackground), 20);
  ::SetFocus(nullptr);
  CWindowCapture unfocused;
  ASSERT_TRUE(unfocused.Render(grid.m_hWnd));
  // Without the focus, all 98 pixels are background, so no focus mark is drawn.
  EXPECT_EQ(unfocused.CountColor(edge, CReportCtrl::kGridBackground), 98);
}

namespace {
// Counts WM_PAINT messages and DrawBackground calls, then passes each on to TestGrid so painting
// itself is unchanged.
class PaintCountingGrid : public TestGrid {
public:
  int paints = 0;
  int draws = 0;

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_PAINT) ++paints;
    return TestGrid::WindowProc(msg, wp, lp);
  }
  void DrawBackground(HDC dc, const RECT& rc) override {
    ++draws;
    TestGrid::DrawBackground(dc, rc);
  }
};
}  // namespace

TEST_F(GridPaintTest, NothingIsDrawnWhileAnUpdateIsHeldAndOnePaintFollowsItsEnd) {
  PaintCountingGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 2);
  AddRows(grid, {"a", "b"});
  // Lets the paints from creating and filling the grid finish before counting starts.
  real_input::PumpFor(100);
  // Two nested holds: drawing must wait until both are ended.
  grid.BeginUpdate();
  grid.BeginUpdate();
  // The counters are reset after the holds, so only what follows the invalidation is counted.
  grid.paints = grid.draws = 0;
  ::InvalidateRect(grid.m_hWnd, nullptr, FALSE);
  real_input::PumpFor(300);
  EXPECT_EQ(grid.draws, 0);
  // At most one WM_PAINT arrives while held. The grid validates the region without drawing, so the
  // system does not keep resending it.
  EXPECT_LE(grid.paints, 1);  // validated, not sent again and again
  grid.EndUpdate();
  real_input::PumpFor(100);
  // One EndUpdate leaves the count at one, so nothing is drawn yet.
  EXPECT_EQ(grid.draws, 0);
  grid.EndUpdate();
  // A third EndUpdate on a count of zero leaves it at zero, as GetUpdateCount then shows.
  grid.EndUpdate();  // never below 0
  EXPECT_EQ(grid.GetUpdateCount(), 0);
  real_input::PumpFor(300);
  // Ending the last hold produces exactly one background draw.
  EXPECT_EQ(grid.draws, 1);
  EXPECT_LE(grid.paints, 2);
}

TEST_F(GridPaintTest, PictureCellWithAPathThatCannotBeLoadedDrawsNothing) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 1, 120);
  grid.InsertItem(0);
  grid.InsertItem(0);
  std::string good = WriteBmp(8, 8, RGB(0, 200, 0));
  // Row 0 points at a path the test expects to be missing; row 1 points at the green bitmap just
  // written.
  SetCell(grid, 0, 0, GIF_TEXT | GIF_PICTURE, "Z:\\no\\such\\picture.jpg");
  SetCell(grid, 1, 0, GIF_TEXT | GIF_PICTURE, good.c_str());
  // Picture view is turned on after the cells are set, so both cells are drawn as pictures in this
  // render.
  grid.SetPictureView(true, true);
  CWindowCapture cap;
  ASSERT_TRUE(cap.Render(grid.m_hWnd));
  int h = grid.GetRowHeight();
  RECT row0 = {0, grid.GetRowsTop(), 120, grid.GetRowsTop() + h};
  RECT row1 = {0, grid.GetRowsTop() + h, 120, grid.GetRowsTop() + 2 * h};
  // 120 columns times the row height means every pixel of row 0 is background. A picture that
  // fails to load leaves the cell empty, text included.
  EXPECT_EQ(cap.CountColor(row0, CReportCtrl::kGridBackground), 120 * h);
  EXPECT_GT(cap.CountColor(row1, RGB(0, 200, 0)), 10);
  ::DeleteFileA(good.c_str());
}

TEST(Picture, DrawFitStaysInsideBothSidesAndCentres) {
  std::string tall = WriteBmp(20, 80, RGB(0, 0, 255));
  CPicture pic;
  // IsPath is 0 before any load, becomes 1 for the path just loaded, and stays 0 for any other
  // path.
  EXPECT_EQ(pic.IsPath(tall.c_str()), 0);
  ASSERT_TRUE(pic.Load(tall.c_str()));
  EXPECT_EQ(pic.IsPath(tall.c_str()), 1);
  EXPECT_EQ(pic.IsPath("other"), 0);
  HDC screen = ::GetDC(nullptr);
  CMemoryDC dc;
  dc.CreateCompatibleDC(screen);
  CBitmap bmp;
  // A 60 x 120 off-screen bitmap filled white below, so any blue found afterwards came from
  // DrawFit.
  bmp.CreateCompatibleBitmap(screen, 60, 120);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bmp.Get());
  RECT all = {0, 0, 60, 120};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  // The box is x 10 to 20 and y 10 to 110. The scale is the smaller of 10/20 and 100/80, which is
  // 0.5, so the 20 x 80 picture becomes 10 x 40. The 60 spare rows split evenly, 30 above and 30
  // below, placing it at y 40.
  pic.DrawFit(dc, 10, 10, 20, 110);  // 10 wide, 100 high: 10 x 40 at y 40..80
  int inside = 0, outside = 0, minY = 1000, maxY = -1;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 60; ++x) {
      // Only exact blue counts. Scaling may blend edge pixels, which is why the extremes are
      // checked within 2 and the count has slack.
      if (::GetPixel(dc, x, y) != RGB(0, 0, 255)) continue;
      if (x >= 10 && x < 20 && y >= 10 && y < 110) {
        ++inside;
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      } else {
        ++outside;
      }
    }
  EXPECT_EQ(outside, 0);
  // 10 x 40 is 400 pixels at most; a floor of 300 allows for blended edges.
  EXPECT_GE(inside, 300);
  EXPECT_NEAR(minY, 40, 2);
  EXPECT_NEAR(maxY, 79, 2);
  pic.DrawFit(dc, 30, 0, 30, 50);  // no width: nothing
  ::SelectObject(dc, old);
  // Loading a missing file fails, and IsPath for that path stays 0.
  EXPECT_FALSE(pic.Load("Z:\\missing.bmp"));
  EXPECT_EQ(pic.IsPath("Z:\\missing.bmp"), 0);
  ::DeleteFileA(tall.c_str());
}

TEST_F(GridPaintTest, NoGdiObjectIsLeftAfterPaintingAThousandTimes) {
  std::string picture = WriteBmp(16, 16, RGB(200, 0, 0));
  // The count is taken before the grid and image list exist, and checked after both are destroyed.
  long before = GetLiveGdiObjectCount();
  {
    TestGrid grid;
    ASSERT_TRUE(grid.CreateIn(host, GS_HGRIDLINES | GS_VGRIDLINES | GS_CELLFOCUS));
    // Images are 16 x 16, so the 32 x 16 bitmap adds two, indices 0 and 1. The bitmap is deleted
    // right away because ImageList_Add copies it.
    HIMAGELIST images = ::ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2);
    HBITMAP bmp = ::CreateBitmap(32, 16, 1, 32, nullptr);
    ::ImageList_Add(images, bmp, nullptr);
    ::DeleteObject(bmp);
    grid.SetImageLists(images, nullptr);
    AddColumns(grid, 3, 100);
    for (int i = 0; i < 20; ++i) grid.InsertItem(i);
    for (int i = 0; i < 20; ++i) {
      // Second images cycle through 0 to 7 over the 20 rows.
      SetCell(grid, i, 0, GIF_TEXT | GIF_IMAGE2, "x", 0, i % 8);
      SetCell(grid, i, 1, GIF_TEXT | GIF_PICTURE, picture.c_str());
      auto info = std::make_unique<CGridItemInfo>();
      info->item = i;
      info->subitem = 2;
      // Column 2 gets image 0 and overlay 1, both inside the two-image list.
      info->mask = GIF_TEXT | GIF_IMAGE | GIF_OVERLAY;
      info->image = 0;
      info->overlay = 1;
      info->SetText("image");
      grid.SetItem(*info);
    }
    // Arranging by column 0 and then by none takes that column out of the header and puts it back
    // before the paint loop.
    grid.SetArrangedBy(0, 1);
    grid.SetArrangedBy(-1, 1);
    real_input::FocusWindow(grid.m_hWnd);
    // Editing cell 0,2 keeps an edit control alive while the grid paints; 1 is the expected
    // return.
    EXPECT_EQ(grid.BeginEdit(0, 2, 1), 1);
    for (int i = 0; i < 1000; ++i) {
      // From iteration 500 picture view is on, so pictures are painted 500 times. UpdateWindow
      // paints synchronously, once per invalidation.
      if (i == 500) grid.SetPictureView(true, true);
      ::InvalidateRect(grid.m_hWnd, nullptr, FALSE);
      ::UpdateWindow(grid.m_hWnd);
    }
    grid.EndEdit(true, nullptr);
    // Messages posted by ending the edit are handled before the window goes.
    real_input::PumpFor(50);
    grid.DestroyWindow();
    ::ImageList_Destroy(images);
  }
  // Checked after the block closes, so the grid's destructor has run as well.
  EXPECT_EQ(GetLiveGdiObjectCount(), before);
  ::DeleteFileA(picture.c_str());
}
