// The pane splitter as a real window: layout rectangles, clamping, a drag by
// mouse messages with the inverted drag bar on screen, Escape, hiding and
// exchanging the bottom pane, and the values kept in the registry profile
// from one run to the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/program/PaneSplitter.h"
#include "framework/App.h"

namespace {
constexpr const char* kSection = CPaneSplitter::kProfileSection;
constexpr UINT kId = 6742;

struct Host : CWnd {
  HWND panes[3] = {};
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP | WS_VISIBLE;
    a.x = 60;
    a.y = 60;
    a.cx = 400;
    a.cy = 300;
    return Create(a) && MakePanes();
  }
  // The panes go with a splitter that is destroyed (they are its children).
  bool MakePanes() {
    for (HWND& p : panes)
      p = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 0, 0, 10, 10, m_hWnd,
                            nullptr, nullptr, nullptr);
    return panes[2] != nullptr;
  }
  ~Host() override {
    if (m_hWnd) DestroyWindow();
  }
};

class TestApp : public CWinApp {};

class PaneSplitterTest : public ::testing::Test {
protected:
  void SetUp() override {
    app.SetRegistryKey("Tarnwick Tests", ("Splitter" + std::to_string(::GetCurrentProcessId())).c_str());
    ::RegDeleteTreeA(HKEY_CURRENT_USER, app.GetRegistryPath().c_str());
    ASSERT_TRUE(host.Make());
  }
  void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, app.GetRegistryPath().c_str()); }

  // Grid above, second pane below, as the main window makes it.
  bool MakeHorizontal(CPaneSplitter& s, HWND bottom = nullptr) {
    return s.Create(CPaneSplitter::kSplitHorizontal, WS_VISIBLE, RECT{0, 0, 400, 300}, host.m_hWnd, kId,
                    host.panes[0], bottom != nullptr ? bottom : host.panes[1], 120, 40);
  }
  bool MakeVertical(CPaneSplitter& s) {
    return s.Create(CPaneSplitter::kSplitVertical, WS_VISIBLE, RECT{0, 0, 400, 300}, host.m_hWnd, kId,
                    host.panes[0], host.panes[1], 100, 50);
  }
  int Profile(const char* key, int fallback = -12345) {
    return static_cast<int>(app.GetProfileInt(kSection, key, fallback));
  }
  static RECT PaneRect(HWND pane) {
    RECT rc;
    ::GetWindowRect(pane, &rc);
    ::MapWindowPoints(nullptr, ::GetParent(pane), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }
  static void Mouse(CPaneSplitter& s, UINT msg, int x, int y) {
    s.SendMessage(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
  }
  // The colour on screen at a point of the host's window.
  COLORREF ScreenPixel(int x, int y) {
    HDC dc = ::GetDCEx(host.m_hWnd, nullptr, DCX_WINDOW | DCX_CACHE);
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(host.m_hWnd, dc);
    return c;
  }

  TestApp app;
  Host host;
};

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}
}  // namespace

TEST(PaneSplitterLayout, RectanglesForGivenSizesAndPositions) {
  struct Row {
    RECT area;
    int line;
    RECT bar, first, second;
    int position;
  };
  // Vertical: first the left pane, second the right one; position the left width.
  const Row vertical[] = {
      {{0, 0, 400, 300}, 101, {98, 0, 104, 300}, {0, 0, 100, 300}, {103, 0, 400, 300}, 100},
      {{0, 0, 640, 480}, 321, {318, 0, 324, 480}, {0, 0, 320, 480}, {323, 0, 640, 480}, 320},
      {{10, 5, 210, 105}, 11, {8, 5, 14, 105}, {10, 5, 10, 105}, {13, 5, 210, 105}, 0},
  };
  for (const Row& r : vertical) {
    CPaneSplitter::VerticalLayout l = CPaneSplitter::LayVertical(r.area, r.line);
    EXPECT_TRUE(Same(l.bar, r.bar)) << Text(l.bar);
    EXPECT_TRUE(Same(l.left, r.first)) << Text(l.left);
    EXPECT_TRUE(Same(l.right, r.second)) << Text(l.right);
    EXPECT_EQ(l.position, r.position);
  }
  // Horizontal: first the top pane, second the bottom one; position the bottom height.
  const Row horizontal[] = {
      {{0, 0, 400, 300}, 219, {0, 216, 400, 222}, {0, 0, 400, 217}, {0, 220, 400, 300}, 80},
      {{0, 0, 800, 600}, 99, {0, 96, 800, 102}, {0, 0, 800, 97}, {0, 100, 800, 600}, 500},
      {{103, 0, 400, 300}, 259, {103, 256, 400, 262}, {103, 0, 400, 257}, {103, 260, 400, 300}, 40},
  };
  for (const Row& r : horizontal) {
    CPaneSplitter::HorizontalLayout l = CPaneSplitter::LayHorizontal(r.area, r.line);
    EXPECT_TRUE(Same(l.bar, r.bar)) << Text(l.bar);
    EXPECT_TRUE(Same(l.top, r.first)) << Text(l.top);
    EXPECT_TRUE(Same(l.bottom, r.second)) << Text(l.bottom);
    EXPECT_EQ(l.position, r.position);
  }
}

TEST(PaneSplitterLayout, ClampingKeepsBothMinimums) {
  struct Row {
    int value, low, high, minLow, minHigh, expected;
  } rows[] = {
      {50, 0, 400, 100, 50, 100},   {380, 0, 400, 100, 50, 350},  {200, 0, 400, 100, 50, 200},
      {-90, 0, 400, 100, 50, 100},  {9999, 0, 300, 120, 40, 260}, {150, 0, 100, 80, 80, 80},
      {120, 20, 300, 120, 40, 140},
  };
  for (const Row& r : rows)
    EXPECT_EQ(CPaneSplitter::ClampLine(r.value, r.low, r.high, r.minLow, r.minHigh), r.expected) << r.value;
}

TEST_F(PaneSplitterTest, HorizontalSplitStartsAtTwiceTheBottomMinimumAndMovesThePanes) {
  CPaneSplitter s;
  ASSERT_TRUE(MakeHorizontal(s));
  EXPECT_EQ(::GetParent(host.panes[0]), s.m_hWnd);
  EXPECT_EQ(::GetParent(host.panes[1]), s.m_hWnd);
  EXPECT_EQ(s.GetHorizontalPos(), 80);
  EXPECT_TRUE(Same(PaneRect(host.panes[0]), RECT{0, 0, 400, 217})) << Text(PaneRect(host.panes[0]));
  EXPECT_TRUE(Same(PaneRect(host.panes[1]), RECT{0, 220, 400, 300})) << Text(PaneRect(host.panes[1]));
  // A size change keeps the bottom height.
  ::MoveWindow(s.m_hWnd, 0, 0, 400, 250, TRUE);
  EXPECT_EQ(s.GetHorizontalPos(), 80);
  EXPECT_TRUE(Same(PaneRect(host.panes[1]), RECT{0, 170, 400, 250})) << Text(PaneRect(host.panes[1]));
}

TEST_F(PaneSplitterTest, RealDragMovesThePanesAndRemembersTheHeightForTheCurrentIndex) {
  CPaneSplitter s;
  ASSERT_TRUE(MakeHorizontal(s));
  ASSERT_EQ(s.SetBottomPane(host.panes[1], 0, 2), 1);
  const COLORREF before = ScreenPixel(200, 150);
  Mouse(s, WM_LBUTTONDOWN, 200, 219);
  ASSERT_TRUE(s.IsTracking());
  EXPECT_EQ(::GetCapture(), s.m_hWnd);
  Mouse(s, WM_MOUSEMOVE, 200, 180);
  Mouse(s, WM_MOUSEMOVE, 200, 150);
  EXPECT_EQ(s.DragLine(), 150);
  // The drag bar is drawn inverted over the panes; the panes have not moved yet.
  EXPECT_NE(ScreenPixel(200, 150), before);
  EXPECT_EQ(PaneRect(host.panes[1]).top, 220);
  Mouse(s, WM_LBUTTONUP, 200, 150);
  EXPECT_FALSE(s.IsTracking());
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(s.GetHorizontalPos(), 149);
  EXPECT_TRUE(Same(PaneRect(host.panes[1]), RECT{0, 151, 400, 300})) << Text(PaneRect(host.panes[1]));
  EXPECT_TRUE(Same(PaneRect(host.panes[0]), RECT{0, 0, 400, 148})) << Text(PaneRect(host.panes[0]));
  EXPECT_EQ(s.GetBottomHeight(2), 149);
  EXPECT_EQ(s.GetBottomHeight(0), 0);

  // A drag past the top stops at the top pane's minimum.
  Mouse(s, WM_LBUTTONDOWN, 10, 150);
  Mouse(s, WM_MOUSEMOVE, 10, 5);
  Mouse(s, WM_LBUTTONUP, 10, 5);
  EXPECT_EQ(PaneRect(host.panes[1]).top, 121);
}

TEST_F(PaneSplitterTest, EscapeMidDragLeavesThePanesAndErasesTheBar) {
  CPaneSplitter s;
  ASSERT_TRUE(MakeHorizontal(s));
  const RECT top = PaneRect(host.panes[0]), bottom = PaneRect(host.panes[1]);
  const COLORREF before = ScreenPixel(100, 160);
  Mouse(s, WM_LBUTTONDOWN, 100, 219);
  Mouse(s, WM_MOUSEMOVE, 100, 160);
  EXPECT_NE(ScreenPixel(100, 160), before);
  s.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(s.IsTracking());
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(ScreenPixel(100, 160), before);
  // A button up after Escape changes nothing either.
  Mouse(s, WM_LBUTTONUP, 100, 160);
  EXPECT_TRUE(Same(PaneRect(host.panes[0]), top));
  EXPECT_TRUE(Same(PaneRect(host.panes[1]), bottom));
  EXPECT_EQ(s.GetHorizontalPos(), 80);
}

TEST_F(PaneSplitterTest, StoredWidthBelowMinimumIsRaisedAtTheNextDragNotAtStart) {
  app.WriteProfileInt(kSection, "VertSplitPos6742", 30);
  CPaneSplitter s;
  ASSERT_TRUE(MakeVertical(s));
  EXPECT_EQ(s.GetVerticalPos(), 30);
  EXPECT_EQ(PaneRect(host.panes[0]).right, 30);
  // Pressed and let go on the bar without moving: clamped to the minimum.
  Mouse(s, WM_LBUTTONDOWN, 31, 100);
  Mouse(s, WM_LBUTTONUP, 31, 100);
  EXPECT_EQ(s.GetVerticalPos(), 99);
  EXPECT_EQ(PaneRect(host.panes[0]).right, 99);
  EXPECT_EQ(PaneRect(host.panes[1]).left, 102);
  // Dragging right stops at the right minimum.
  Mouse(s, WM_LBUTTONDOWN, 101, 100);
  Mouse(s, WM_MOUSEMOVE, 390, 100);
  Mouse(s, WM_LBUTTONUP, 390, 100);
  EXPECT_EQ(s.GetVerticalPos(), 349);
  s.DestroyWindow();
  EXPECT_EQ(Profile("VertSplitPos6742"), 349);
}

TEST_F(PaneSplitterTest, SetBottomPaneTwiceWithTheSameWindowHidesThenShows) {
  CPaneSplitter s;
  ASSERT_TRUE(MakeHorizontal(s));
  // Keep 1 (the main window's toggle): the shown pane goes away...
  EXPECT_EQ(s.SetBottomPane(host.panes[1], 1, 0), 0);
  EXPECT_TRUE(s.IsBottomHidden());
  EXPECT_FALSE(::IsWindowVisible(host.panes[1]));
  EXPECT_TRUE(Same(PaneRect(host.panes[0]), RECT{0, 0, 400, 300}));
  // ...and comes back with its height.
  EXPECT_EQ(s.SetBottomPane(host.panes[1], 1, 0), 1);
  EXPECT_FALSE(s.IsBottomHidden());
  EXPECT_TRUE(::IsWindowVisible(host.panes[1]));
  EXPECT_TRUE(Same(PaneRect(host.panes[1]), RECT{0, 220, 400, 300})) << Text(PaneRect(host.panes[1]));
  // Keep 0 (force on) shows it whatever.
  EXPECT_EQ(s.SetBottomPane(host.panes[1], 0, 0), 1);
  EXPECT_TRUE(::IsWindowVisible(host.panes[1]));
}

TEST_F(PaneSplitterTest, ExchangingTheBottomPaneUsesEachIndexsRememberedHeight) {
  CPaneSplitter s;
  s.SetBottomHeight(1, 60);
  s.SetBottomHeight(2, -1);
  s.SetBottomHeight(32, 77);  // ignored
  s.SetBottomHeight(-1, 77);  // ignored
  ASSERT_TRUE(MakeHorizontal(s));
  EXPECT_EQ(s.SetBottomPane(host.panes[2], 1, 1), 1);
  EXPECT_FALSE(::IsWindowVisible(host.panes[1]));
  EXPECT_FALSE(::IsWindowEnabled(host.panes[1]));
  EXPECT_TRUE(::IsWindowVisible(host.panes[2]));
  EXPECT_EQ(s.BottomPane(), host.panes[2]);
  EXPECT_EQ(s.GetHorizontalPos(), 60);
  EXPECT_EQ(s.GetPreviousBottomIndex(), 0);
  // -1: the top pane keeps only its minimum.
  EXPECT_EQ(s.SetBottomPane(host.panes[1], 1, 2), 1);
  EXPECT_EQ(PaneRect(host.panes[0]).bottom, 118);
  // Hidden, then another pane: shown with its own height.
  EXPECT_EQ(s.SetBottomPane(host.panes[1], 1, 2), 0);
  EXPECT_EQ(s.SetBottomPane(host.panes[2], 1, 1), 1);
  EXPECT_FALSE(s.IsBottomHidden());
  EXPECT_EQ(s.GetHorizontalPos(), 60);
  EXPECT_EQ(s.GetBottomHeight(32), 0);
}

TEST_F(PaneSplitterTest, RememberedHeightsAreWrittenWhenNotZeroAndReadBackPerIndex) {
  {
    CPaneSplitter s;
    s.SetBottomHeight(0, 90);
    ASSERT_TRUE(MakeHorizontal(s));
    s.SetBottomPane(host.panes[2], 0, 5);
    Mouse(s, WM_LBUTTONDOWN, 50, (s.HorizontalBarRect().top + s.HorizontalBarRect().bottom) / 2);
    Mouse(s, WM_MOUSEMOVE, 50, 200);
    Mouse(s, WM_LBUTTONUP, 50, 200);
    EXPECT_EQ(s.GetBottomHeight(5), 99);
    s.DestroyWindow();
  }
  EXPECT_EQ(Profile("VertSplitPos_00"), 90);
  EXPECT_EQ(Profile("VertSplitPos_05"), 99);
  for (int i : {1, 2, 4, 6, 31}) {
    char key[32];
    std::snprintf(key, sizeof(key), "VertSplitPos_%02d", i);
    EXPECT_EQ(Profile(key), -12345) << key;  // never written
  }
  EXPECT_EQ(Profile("HorizSplitPos6742"), 99);

  // The next run: each index has its own height back.
  ASSERT_TRUE(host.MakePanes());
  CPaneSplitter next;
  ASSERT_TRUE(MakeHorizontal(next));
  EXPECT_EQ(next.GetBottomHeight(0), 90);
  EXPECT_EQ(next.GetBottomHeight(5), 99);
  EXPECT_EQ(next.GetHorizontalPos(), 90);  // index 0 is current at creation
  next.SetBottomPane(host.panes[2], 0, 5);
  EXPECT_EQ(next.GetHorizontalPos(), 99);
}

TEST_F(PaneSplitterTest, DamagedProfileValuesAreDefaultedOrClamped) {
  app.WriteProfileInt(kSection, "HorizSplitPos6742", -500);
  app.WriteProfileInt(kSection, "VertSplitPos_00", -7);
  app.WriteProfileInt(kSection, "VertSplitPos_01", 2000000000);
  app.WriteProfileInt(kSection, "VertSplitPos_02", 5000);
  {
    CPaneSplitter s;
    ASSERT_TRUE(MakeHorizontal(s));
    EXPECT_EQ(s.GetHorizontalPos(), 80);  // the default, twice the minimum
    EXPECT_EQ(s.GetBottomHeight(0), 0);
    EXPECT_EQ(s.GetBottomHeight(1), 0);
    EXPECT_EQ(s.GetBottomHeight(2), 5000);
    s.SetBottomPane(host.panes[2], 0, 2);
    EXPECT_EQ(PaneRect(host.panes[0]).bottom, 118);  // the bar line clamped to the top minimum
    s.DestroyWindow();
  }
  ASSERT_TRUE(host.MakePanes());
  app.WriteProfileInt(kSection, "HorizSplitPos6742", 900000);
  CPaneSplitter big;
  ASSERT_TRUE(MakeHorizontal(big));
  EXPECT_EQ(big.GetHorizontalPos(), 80);
}
