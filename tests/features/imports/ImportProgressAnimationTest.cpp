// The import progress dialog's busy animation: in run mode the animation
// control holds the program's busy clip (AVI resource 317) and plays it; the
// clip's frames draw a row of blocks whose lit block moves one place a
// frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/imports/ImportProgressDlg.h"
#include "framework/Win.h"
#include "resources/resource.h"
#include "settings/ImportTask.h"
#include "tests/features/imports/ImportWindowsFixture.h"
#include "tests/support/MessagePump.h"

using import_test::DialogWatch;

namespace {
// The clip's colours (scripts/make-busy-avi.py).
constexpr COLORREF kLit = RGB(0, 84, 190);
constexpr COLORREF kIdle = RGB(200, 208, 220);
constexpr int kBlockStep = 14;  // block width and gap
constexpr int kBlocks = 8;

HANDLE g_release = nullptr;

int WaitForRelease(CImportTask&) {
  ::WaitForSingleObject(g_release, 30000);
  return 1;
}

// What the control draws of its current frame, rendered into a bitmap.
struct Frame {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  // The leftmost column holding the colour, -1 when none.
  int FirstColumnOf(COLORREF colour) const {
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y)
        if (At(x, y) == colour) return x;
    return -1;
  }
  // Index of the lit block counted from the row's first block; -1 when the
  // frame shows no row of blocks.
  int LitBlock() const {
    const int lit = FirstColumnOf(kLit);
    const int idle = FirstColumnOf(kIdle);
    if (lit < 0 || idle < 0) return -1;
    // Block 0 is idle unless it is lit, or one of the two fading after it.
    int first = width;
    for (int x = 0; x < width && first == width; ++x)
      for (int y = 0; y < height; ++y)
        if (At(x, y) != At(0, 0)) {
          first = x;
          break;
        }
    return (lit - first) / kBlockStep;
  }
  int CountNot(COLORREF background) const {
    int n = 0;
    for (COLORREF p : pixels) n += p != background ? 1 : 0;
    return n;
  }
};

Frame Render(HWND control) {
  RECT rect = {};
  ::GetClientRect(control, &rect);
  Frame frame;
  frame.width = rect.right;
  frame.height = rect.bottom;
  HDC screen = ::GetDC(control);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, frame.width, frame.height);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) frame.pixels.push_back(::GetPixel(memory, x, y));
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(control, screen);
  return frame;
}

struct Seen {
  bool visible = false;
  int drawn = 0;             // pixels of the rendered control that are not the background
  int firstLit = -1;         // the lit block when first looked at
  bool moved = false;        // the lit block moved while the dialog stayed open
  LRESULT reopened = 0;      // ACM_OPENA of the clip from the program's module
  std::vector<int> seekLit;  // the lit block of frames 0, 3 and 7 shown one by one
  int noClip = -2;           // ACM_OPENA of a resource the module does not have
};
}  // namespace

TEST(ImportProgressAnimationTest, RunModePlaysTheBusyClipFromTheProgramsResources) {
  g_release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(g_release, nullptr);
  Seen seen;
  DialogWatch watch;
  watch.On("Importing ( import limit 5 )", [&](HWND dialog) {
    HWND animation = ::GetDlgItem(dialog, IDC_IMP_ANIMATION);
    seen.visible = ::IsWindowVisible(animation) != FALSE;
    PumpUntil([&] { return Render(animation).LitBlock() >= 0; }, 5000);
    Frame first = Render(animation);
    seen.drawn = first.CountNot(first.At(0, 0));
    seen.firstLit = first.LitBlock();
    // At ten frames a second the lit block moves on while we watch.
    seen.moved = PumpUntil([&] { return Render(animation).LitBlock() != seen.firstLit; }, 5000);

    seen.reopened = ::SendMessageA(
        animation, ACM_OPENA, reinterpret_cast<WPARAM>(::GetModuleHandleA(nullptr)), IDR_IMPORT_BUSY_AVI);
    for (int frame : {0, 3, 7}) {
      ::SendMessageA(animation, ACM_PLAY, 1, MAKELPARAM(frame, frame));
      PumpUntil([] { return false; }, 100);
      seen.seekLit.push_back(Render(animation).LitBlock());
    }
    seen.noClip = static_cast<int>(
        ::SendMessageA(animation, ACM_OPENA, reinterpret_cast<WPARAM>(::GetModuleHandleA(nullptr)), 9317));
    ::SetEvent(g_release);
  });
  CImportTask job;
  CImportProgressDlg dialog(nullptr, 5);
  EXPECT_EQ(dialog.Run(&WaitForRelease, &job, 1), 1);
  ::CloseHandle(g_release);

  ASSERT_TRUE(watch.Seen("Importing ( import limit 5 )"));
  EXPECT_TRUE(seen.visible);
  // A row of eight 10 x 10 blocks at least.
  EXPECT_GE(seen.drawn, kBlocks * 100);
  EXPECT_GE(seen.firstLit, 0);
  EXPECT_LT(seen.firstLit, kBlocks);
  EXPECT_TRUE(seen.moved);
  EXPECT_NE(seen.reopened, 0);
  EXPECT_EQ(seen.seekLit, (std::vector<int>{0, 3, 7}));
  EXPECT_EQ(seen.noClip, 0);
  EXPECT_EQ(dialog.WorkResult(), 1);
}
