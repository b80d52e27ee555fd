// Pictures: JPEG, GIF and BMP from file, resource and memory with their pixel
// sizes, pictures that cannot be read or decoded, drawing stretched and
// fitted (read back as pixels), and the picture static's background.
#include <gtest/gtest.h>

#include <string>

#include "controls/pictures/Picture.h"
#include "controls/pictures/PictureStatic.h"
#include "framework/GdiObjects.h"
#include "tests/controls/resources/controls_test_ids.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowCapture.h"

namespace {
// Resolves a file under the resources folder next to the test data directory, in Windows path
// form.
std::string ResourcePath(const char* name) {
  return WinPathOf(std::string(TW_TEST_DATA_DIR) + "/../controls/resources/" + name);
}

struct PictureCase {
  const char* file;
  UINT id;
  const char* type;
  int width, height;
};
// Each sample picture with its file, resource id and type, and its expected size in pixels.
const PictureCase kPictures[] = {
    {"picture.jpg", IDR_TEST_JPEG, "JPG", 40, 30},
    {"picture.gif", IDR_TEST_GIF, "GIF", 20, 50},
    {"picture.bmp", IDR_TEST_BMP, "BMP", 64, 64},
};

std::string g_errorTitle, g_errorText;
// Keeps only the latest error, so a test can check whether any was reported.
void RecordError(const char* title, const char* text) {
  g_errorTitle = title;
  g_errorText = text;
}

// A memory canvas filled white, read back with GetPixel.
struct Canvas {
  // The members are destroyed after the destructor body and in reverse order: the bitmap first,
  // then the DC.
  CMemoryDC dc;
  CBitmap bmp;
  HGDIOBJ old = nullptr;
  int cx, cy;
  Canvas(int w, int h) : cx(w), cy(h) {
    HDC screen = ::GetDC(nullptr);
    dc.CreateCompatibleDC(screen);
    bmp.CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(nullptr, screen);
    // The previous object is kept so the destructor can select it back, freeing the bitmap from
    // the DC before it is deleted.
    old = ::SelectObject(dc, bmp.Get());
    RECT all = {0, 0, w, h};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
  // Restores the DC's original bitmap so the canvas bitmap is no longer selected when it is
  // destroyed.
  ~Canvas() { ::SelectObject(dc, old); }
  // The bounding box of the pixels that are not white.
  RECT Drawn() {
    // Starts inverted, so a canvas with no drawing stays empty (right < left).
    RECT box = {cx, cy, -1, -1};
    for (int y = 0; y < cy; ++y)
      for (int x = 0; x < cx; ++x) {
        if (::GetPixel(dc, x, y) == RGB(255, 255, 255)) continue;
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    return box;
  }
};

// Compares each channel within a tolerance, since colours can drift after decoding and stretching.
bool Near(COLORREF c, COLORREF want, int tolerance = 40) {
  return std::abs(GetRValue(c) - GetRValue(want)) <= tolerance &&
         std::abs(GetGValue(c) - GetGValue(want)) <= tolerance &&
         std::abs(GetBValue(c) - GetBValue(want)) <= tolerance;
}

class PictureTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_errorTitle.clear();
    g_errorText.clear();
    // Cleared and installed before each test, so a test only sees errors raised during its own
    // run.
    CPicture::SetErrorReporter(&RecordError);
  }
  void TearDown() override { CPicture::SetErrorReporter(nullptr); }
};

TEST_F(PictureTest, LoadsFromFileResourceAndMemoryWithTheirPixelSizes) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.file);
    const std::string path = ResourcePath(c.file);
    CPicture fromFile;
    ASSERT_TRUE(fromFile.Load(path.c_str()));
    EXPECT_EQ(fromFile.GetWidth(), c.width);
    EXPECT_EQ(fromFile.GetHeight(), c.height);
    // Only a picture loaded from that path reports 1. Resource and memory loads report 0.
    EXPECT_EQ(fromFile.IsSameFile(path.c_str()), 1);

    CPicture fromResource;
    ASSERT_TRUE(fromResource.LoadFromResource(c.id, c.type));
    EXPECT_EQ(fromResource.GetWidth(), c.width);
    EXPECT_EQ(fromResource.GetHeight(), c.height);
    EXPECT_EQ(fromResource.IsSameFile(path.c_str()), 0);

    const std::string bytes = ReadWholeFile(path);
    ASSERT_FALSE(bytes.empty());
    CPicture fromMemory;
    ASSERT_TRUE(fromMemory.LoadFromMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(fromMemory.IsLoaded());
    EXPECT_EQ(fromMemory.GetWidth(), c.width);
    EXPECT_EQ(fromMemory.GetHeight(), c.height);
    // A memory load records the byte count it was given.
    EXPECT_EQ(fromMemory.GetDataSize(), bytes.size());

    // Free empties the picture and resets both sizes to 0.
    fromMemory.Free();
    EXPECT_FALSE(fromMemory.IsLoaded());
    EXPECT_EQ(fromMemory.GetWidth(), 0);
    EXPECT_EQ(fromMemory.GetHeight(), 0);
  }
  // No load in this test should report an error.
  EXPECT_TRUE(g_errorText.empty());
}

TEST_F(PictureTest, WhatCannotBeReadOrDecodedLeavesThePictureEmpty) {
  CPicture pic;
  ASSERT_TRUE(pic.Load(ResourcePath("picture.gif").c_str()));
  // Undecodable bytes, from a file, a resource and memory.
  EXPECT_FALSE(pic.Load(ResourcePath("broken.jpg").c_str()));
  EXPECT_FALSE(pic.IsLoaded());
  EXPECT_EQ(pic.GetWidth(), 0);
  // The failed path is not remembered.
  EXPECT_EQ(pic.IsSameFile(ResourcePath("broken.jpg").c_str()), 0);
  EXPECT_FALSE(pic.LoadFromResource(IDR_TEST_BROKEN, "JPG"));
  EXPECT_FALSE(pic.IsLoaded());
  // The broken resource exists, so only decoding fails, and that gives no report.
  EXPECT_TRUE(g_errorText.empty());  // found and locked: no message
  const char junk[] = "GIF89a but not really";
  pic.LoadFromMemory(junk, sizeof(junk));
  EXPECT_FALSE(pic.IsLoaded());
  EXPECT_EQ(pic.GetHeight(), 0);
  // A missing file and no bytes at all.
  EXPECT_FALSE(pic.Load(ResourcePath("no-such-picture.jpg").c_str()));
  EXPECT_FALSE(pic.LoadFromMemory(nullptr, 0));
  // Drawing fails without a DC, whatever the picture holds.
  EXPECT_FALSE(pic.Draw(nullptr, 0, 0, 10, 10));
}

TEST_F(PictureTest, AMissingResourceIsReportedAndGivesFalse) {
  CPicture pic;
  EXPECT_FALSE(pic.LoadFromResource(4242, "JPG"));
  EXPECT_EQ(g_errorTitle, "CPicture Error");
  // The text ends with a tab character.
  EXPECT_EQ(g_errorText, "FindResource() Failed\t");
  EXPECT_FALSE(pic.IsLoaded());
}

TEST_F(PictureTest, DrawStretchesTheWholePictureIntoTheRectangle) {
  CPicture pic;
  ASSERT_TRUE(pic.LoadFromResource(IDR_TEST_JPEG, "JPG"));  // red left half, blue right half
  Canvas canvas(120, 60);
  // The arguments are corners, not sizes: the drawn box is (10, 10) to (110, 30), so 100 × 20.
  EXPECT_TRUE(pic.Draw(canvas.dc, 10, 10, 110, 30));
  RECT drawn = canvas.Drawn();
  EXPECT_EQ(drawn.left, 10);
  EXPECT_EQ(drawn.top, 10);
  EXPECT_EQ(drawn.right, 110);
  EXPECT_EQ(drawn.bottom, 30);
  // Sampling near each end shows the whole picture is stretched across, not cropped.
  EXPECT_TRUE(Near(::GetPixel(canvas.dc, 20, 20), RGB(255, 0, 0)));
  EXPECT_TRUE(Near(::GetPixel(canvas.dc, 100, 20), RGB(0, 0, 255)));
}

TEST_F(PictureTest, DrawFitCentresWithinTheRectangle) {
  struct FitCase {
    UINT id;
    const char* type;
    RECT target;
    RECT expected;
  };
  // A 64 × 64 picture in 200 × 100 scales to 100 × 100, centred at x 50. A 20 × 50 picture scales
  // by 2 to 40 × 100, at x 80 to 120.
  const FitCase cases[] = {
      {IDR_TEST_BMP, "BMP", {0, 0, 200, 100}, {50, 0, 150, 100}},  // square in a wide rectangle
      {IDR_TEST_BMP, "BMP", {0, 0, 100, 200}, {0, 50, 100, 150}},  // square in a tall one
      {IDR_TEST_GIF, "GIF", {0, 0, 200, 100}, {80, 0, 120, 100}},  // tall picture in a wide one
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.type);
    CPicture pic;
    ASSERT_TRUE(pic.LoadFromResource(c.id, c.type));
    Canvas canvas(c.target.right, c.target.bottom);
    pic.DrawFit(canvas.dc, c.target.left, c.target.top, c.target.right, c.target.bottom);
    RECT drawn = canvas.Drawn();
    // One pixel of leeway allows for rounding in scaling and centring.
    EXPECT_NEAR(drawn.left, c.expected.left, 1);
    EXPECT_NEAR(drawn.top, c.expected.top, 1);
    EXPECT_NEAR(drawn.right, c.expected.right, 1);
    EXPECT_NEAR(drawn.bottom, c.expected.bottom, 1);
  }
}

class CountingPictureStatic : public CPictureStatic {
public:
  int overDraws = 0;

protected:
  // Counts calls so the test can check that painting gives subclasses a hook after the picture.
  void DrawOverPicture(HDC, const RECT&) override { ++overDraws; }
};

TEST_F(PictureTest, APictureStaticPaintsItsBackgroundAroundThePicture) {
  CWnd host;
  CWnd::CreateArgs a;
  a.title = "Picture host";
  a.style = WS_OVERLAPPEDWINDOW;
  a.x = a.y = 30;
  a.cx = 300;
  a.cy = 200;
  ASSERT_TRUE(host.Create(a));
  HWND child =
      ::CreateWindowExA(0, "STATIC", "", WS_CHILD | SS_LEFT, 0, 0, 200, 100, host, nullptr, nullptr, nullptr);
  CountingPictureStatic pictureStatic;
  ASSERT_TRUE(pictureStatic.SubclassWindow(child));

  // Loading a picture shows the static window.
  pictureStatic.LoadPicture(ResourcePath("picture.gif").c_str());  // 20 x 50, green
  EXPECT_TRUE(::GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE);
  CWindowCapture cap;
  ASSERT_TRUE(cap.Render(child));
  EXPECT_EQ(cap.Pixel(5, 50), CPictureStatic::kBackground);
  EXPECT_EQ(cap.Pixel(195, 50), CPictureStatic::kBackground);
  // The 20 × 50 picture is fitted to 40 × 100 in the 200 × 100 static.
  EXPECT_TRUE(Near(cap.Pixel(100, 50), RGB(0, 255, 0)));
  // Green from x 80 to 120, the background beside it.
  RECT picture = cap.FindColor(RECT{0, 0, 200, 100}, RGB(0, 255, 0));
  EXPECT_NEAR(picture.left, 80, 1);
  EXPECT_NEAR(picture.right, 120, 1);
  // 78 columns stay clear of the picture's rounded left edge at about 80.
  EXPECT_EQ(cap.CountColor(RECT{0, 0, 78, 100}, CPictureStatic::kBackground), 78 * 100);
  EXPECT_GE(pictureStatic.overDraws, 1);

  // An empty path hides the static, and the whole client area is background.
  pictureStatic.LoadPicture("");
  EXPECT_FALSE(::GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE);
  ASSERT_TRUE(cap.Render(child));
  EXPECT_EQ(cap.CountColor(RECT{0, 0, 200, 100}, CPictureStatic::kBackground), 200 * 100);

  EXPECT_TRUE(pictureStatic.LoadPictureFromResource(IDR_TEST_BMP, "BMP"));
  ASSERT_TRUE(cap.Render(child));
  // The 64 × 64 bitmap fits to 100 × 100 at x 50 to 150, so x 10 stays background.
  EXPECT_TRUE(Near(cap.Pixel(100, 50), RGB(255, 255, 0)));
  EXPECT_EQ(cap.Pixel(10, 50), CPictureStatic::kBackground);
  host.DestroyWindow();
}
}  // namespace
