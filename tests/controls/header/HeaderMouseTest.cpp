// The header's mouse side: click to sort, divider permissions, linked and
// fixed resizing with the cursor clip, and reordering columns by dragging
// them, with the drag image, the drop marker and cancelling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/SyncObjects.h"
#include "controls/header/HeaderDragWnds.h"
#include "core/ChangedFlags.h"
#include "tests/controls/header/HeaderTestGrid.h"
#include "tests/support/RealInput.h"

namespace {
// Each test gets the sync objects under a scope name built from the process id, and TearDown puts
// back every piece of shared state a test can leave changed: the Shift key, the cursor clip and
// the columns-changed flag.
class HeaderMouse : public ::testing::Test {
protected:
  void SetUp() override {
    // For process id 4242 the scope is ".hdr4242", so two test processes running at once create
    // differently named objects.
    std::string scope = ".hdr" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    // After this reset a test expects IsColumnsChanged() to read 0, so a later reading of 1 can
    // only come from the header acting during that test.
    SetColumnsChanged(0, 1);
  }
  void TearDown() override {
    // SetKeyState changes the real keyboard state, which outlives the test, and a divider drag
    // that fails mid-way could leave the cursor clipped, so both are undone here whatever the test
    // did.
    real_input::SetKeyState(VK_SHIFT, false);
    ::ClipCursor(nullptr);
    SetColumnsChanged(0, 1);
    GetSyncObjects().CloseSyncObjects();
  }
};

int Mid(const RECT& rc) {
  // Integer division truncates: an item spanning 60..130 gives 95.
  return (rc.left + rc.right) / 2;
}

std::vector<int> Order(const CHeaderCtrl& h) {
  // Returns the display order as item indices, one slot per item; after item 0 of four is moved to
  // the end it reads {1, 2, 3, 0}.
  std::vector<int> order(h.GetItemCount());
  h.GetOrderArray(order.data(), static_cast<int>(order.size()));
  return order;
}

// A point on the divider at the right of an item, as the system header
// hit-tests it.
int DividerX(CHeaderCtrl& h, int item) {
  // The point is the last pixel column inside the item (rc.right - 1) at y 5. The EXPECTs check
  // that the system header hit-tests it as that item's divider (either flag), so a resize test
  // fails here first if the divider zone is not where it is assumed to be.
  RECT rc = ItemRect(h, item);
  HDHITTESTINFO info = {};
  info.pt = {rc.right - 1, 5};
  h.HitTest(&info);
  EXPECT_EQ(info.iItem, item);
  EXPECT_TRUE(info.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN));
  return rc.right - 1;
}

// Presses an item, moves past the drag threshold and then to x.
void DragItemTo(CHeaderCtrl& h, int item, int x, int y = 8) {
  // The first move goes 20 pixels right of the item's middle, past the drag threshold, so the
  // second move already runs inside a drag. The default y of 8 lies inside the header, which Make
  // places 26 pixels high.
  RECT rc = ItemRect(h, item);
  const int start = Mid(rc);
  CHeaderTestGrid::Mouse(h, WM_LBUTTONDOWN, start, y, MK_LBUTTON);
  CHeaderTestGrid::Mouse(h, WM_MOUSEMOVE, start + 20, y, MK_LBUTTON);
  CHeaderTestGrid::Mouse(h, WM_MOUSEMOVE, x, y, MK_LBUTTON);
}

HCURSOR Arrow() {
  // The shared system arrow, compared against GetCursor() after the header has had a chance to set
  // its own cursor.
  return ::LoadCursor(nullptr, IDC_ARROW);
}
}  // namespace

TEST_F(HeaderMouse, ClickSortsANewColumnKeepingTheDirectionAndFlipsOnTheSortColumn) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {60, 70, 80}));
  CFlatHeaderCtrl& h = grid.header;
  // Column 0 is the sort column with direction 1, so the first click below lands on a column that
  // is not sorted yet.
  h.SetSortColumn(0, 1, false);
  const RECT rc = ItemRect(h, 2);
  // A button down and up at the same point is a click and not a drag, so the header sorts and
  // sends one grid call.
  CHeaderTestGrid::Mouse(h, WM_LBUTTONDOWN, Mid(rc), 8, MK_LBUTTON);
  CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, Mid(rc), 8);
  ASSERT_EQ(grid.calls.size(), 1u);
  EXPECT_EQ(grid.calls[0].op, static_cast<WPARAM>(kGridCallSortColumn));
  // The call's lParam packs two words. The low word is item 2's data word, 102 (100 plus the
  // index, as Make sets it), and the high word is the direction.
  EXPECT_EQ(static_cast<short>(LOWORD(grid.calls[0].lp)), 102) << "the data word, not the index";
  EXPECT_EQ(static_cast<short>(HIWORD(grid.calls[0].lp)), 1) << "a new column keeps the direction";
  // The second click hits the column that is now the sort column, so the direction goes from 1 to
  // 0.
  CHeaderTestGrid::Mouse(h, WM_LBUTTONDOWN, Mid(rc), 8, MK_LBUTTON);
  CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, Mid(rc), 8);
  ASSERT_EQ(grid.calls.size(), 2u);
  EXPECT_EQ(static_cast<short>(HIWORD(grid.calls[1].lp)), 0) << "the sort column flips";
  EXPECT_EQ(h.GetSortColumn(), 2);
  EXPECT_EQ(IsColumnsChanged(), 0) << "a click changes no layout";
}

TEST_F(HeaderMouse, NoDividerItemShowsTheArrowAndSwallowsDoubleClicks) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(400, 100, {60, 70, 80}));
  CFlatHeaderCtrl& h = grid.header;
  HeaderItemRecord rec;
  // kHeaderNoDivider on item 0 makes its right divider behave like plain header surface.
  rec.flags = kHeaderNoDivider;
  h.SetItemEx(0, rec);
  const int x0 = DividerX(h, 0), x1 = DividerX(h, 1);

  // The system header picks its cursor from where the cursor really is.
  auto putCursor = [&](int x) {
    // The client point (x, 8) goes to the real cursor. The cursor is cleared to null so the
    // GetCursor check that follows sees only what the header set on the next move.
    POINT at = {x, 8};
    ::ClientToScreen(h.m_hWnd, &at);
    ::SetCursorPos(at.x, at.y);
    ::SetCursor(nullptr);
  };
  putCursor(x0);
  CHeaderTestGrid::Mouse(h, WM_MOUSEMOVE, x0, 8);
  EXPECT_EQ(::GetCursor(), Arrow());
  // The list is emptied just before the double click, so any notification at all, not only a
  // divider double click, fails the check.
  grid.notifyCodes.clear();
  CHeaderTestGrid::Mouse(h, WM_LBUTTONDBLCLK, x0, 8, MK_LBUTTON);
  EXPECT_TRUE(grid.notifyCodes.empty()) << "swallowed";
  // The button down answers 0 and starts no tracking, and the width stays 60 after the release.
  EXPECT_EQ(CHeaderTestGrid::Mouse(h, WM_LBUTTONDOWN, x0, 8, MK_LBUTTON), 0);
  EXPECT_FALSE(h.IsTracking());
  CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, x0, 8);
  EXPECT_EQ(h.GetItemWidth(0), 60);

  // An ordinary divider gets the system's own cursor and double click.
  putCursor(x1);
  CHeaderTestGrid::Mouse(h, WM_MOUSEMOVE, x1, 8);
  EXPECT_NE(::GetCursor(), Arrow());
  CHeaderTestGrid::Mouse(h, WM_LBUTTONDBLCLK, x1, 8, MK_LBUTTON);
  bool dividerDoubleClick = false;
  // Either the ANSI or the wide divider double-click code counts.
  for (int code : grid.notifyCodes)
    dividerDoubleClick |=
        code == static_cast<int>(HDN_DIVIDERDBLCLICKA) || code == static_cast<int>(HDN_DIVIDERDBLCLICKW);
  EXPECT_TRUE(dividerDoubleClick);
}

TEST_F(HeaderMouse, DividerDragsResizeAsTheRecordsSay) {
  struct Case {
    const char* name;
    DWORD flags1;  // flags of item 1
    int item;      // divider to drag
    bool shift;
    int dx;
    std::vector<int> widths;  // expected afterwards
  };
  // All cases start from widths {60, 70, 80, 90}. Dragging divider 0 by +15 makes item 0 75. With
  // Shift the right neighbour gives up or takes the same 15 (70 becomes 55, or 85 for -15). A
  // fixed item 1 passes its own divider's drag to item 0. A linked drag skips a fixed item 1 and
  // takes the 15 from item 2 (80 becomes 65).
  const Case cases[] = {
      {"plain", 0, 0, false, 15, {75, 70, 80, 90}},
      {"linked narrows the right neighbour", 0, 0, true, 15, {75, 55, 80, 90}},
      {"linked widens the right neighbour", 0, 0, true, -15, {45, 85, 80, 90}},
      {"fixed resizes its left neighbour", kHeaderFixedWidth, 1, false, 15, {75, 70, 80, 90}},
      {"linked skips a fixed neighbour", kHeaderFixedWidth, 0, true, 15, {75, 70, 65, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset is per case, so each case's reading of 1 afterwards proves that this case's drag
    // set the flag.
    SetColumnsChanged(0, 1);
    CHeaderTestGrid grid;
    ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80, 90}));
    CFlatHeaderCtrl& h = grid.header;
    HeaderItemRecord rec;
    rec.flags = c.flags1;
    h.SetItemEx(1, rec);
    // Shift is carried both in the real key state and as MK_SHIFT in the keys word. The button up
    // drops MK_LBUTTON but keeps MK_SHIFT, as a real release with Shift held would.
    real_input::SetKeyState(VK_SHIFT, c.shift);
    const int x = DividerX(h, c.item);
    const WPARAM keys = MK_LBUTTON | (c.shift ? MK_SHIFT : 0);
    CHeaderTestGrid::Mouse(h, WM_LBUTTONDOWN, x, 8, keys);
    EXPECT_TRUE(h.IsTracking());
    CHeaderTestGrid::Mouse(h, WM_MOUSEMOVE, x + c.dx, 8, keys);
    CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, x + c.dx, 8, c.shift ? MK_SHIFT : 0);
    real_input::SetKeyState(VK_SHIFT, false);
    EXPECT_FALSE(h.IsTracking());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(h.GetItemWidth(i), c.widths[i]) << "item " << i;
    EXPECT_EQ(IsColumnsChanged(), 1) << "the layout is to be saved";
    // The grid's OnColumnOrderChanged runs after a width change too, not only after a reorder.
    EXPECT_GE(grid.orderChangedCalls, 1);
  }
}

TEST_F(HeaderMouse, ShiftRefusesTheLastResizableColumn) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80}));
  CFlatHeaderCtrl& h = grid.header;
  HeaderItemRecord fixed;
  fixed.flags = kHeaderFixedWidth;
  // With item 2 fixed, item 1 is the last column a linked drag could take width from.
  h.SetItemEx(2, fixed);
  // Item 1 is the last resizable column (item 2 is fixed).
  const int x = DividerX(h, 1);
  real_input::SetKeyState(VK_SHIFT, true);
  ::SetCursor(nullptr);
  // The cursor was cleared just before, so the arrow seen after this move is the header's choice
  // for a refused linked resize.
  CHeaderTestGrid::Mouse(h, WM_MOUSEMOVE, x, 8, MK_SHIFT);
  EXPECT_EQ(::GetCursor(), Arrow());
  // A refused divider answers 0 to the button down and starts no tracking.
  EXPECT_EQ(CHeaderTestGrid::Mouse(h, WM_LBUTTONDOWN, x, 8, MK_LBUTTON | MK_SHIFT), 0);
  EXPECT_FALSE(h.IsTracking());
  CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, x, 8, MK_SHIFT);
  // The fixed column after it counts as it, too.
  const int x2 = DividerX(h, 2);
  CHeaderTestGrid::Mouse(h, WM_MOUSEMOVE, x2, 8, MK_SHIFT);
  EXPECT_EQ(CHeaderTestGrid::Mouse(h, WM_LBUTTONDOWN, x2, 8, MK_LBUTTON | MK_SHIFT), 0);
  CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, x2, 8, MK_SHIFT);
  // Without Shift the divider may be dragged.
  real_input::SetKeyState(VK_SHIFT, false);
  CHeaderTestGrid::Mouse(h, WM_LBUTTONDOWN, x, 8, MK_LBUTTON);
  EXPECT_TRUE(h.IsTracking());
  CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, x, 8);
}

TEST_F(HeaderMouse, CursorClipKeepsTenPixelsAndTheNeighboursRoom) {
  CHeaderTestGrid grid;
  // Item 0 is 40 wide and item 1 is 70 wide. The grab point is one pixel inside item 0's right
  // edge.
  ASSERT_TRUE(grid.Make(500, 100, {40, 70, 80}));
  CFlatHeaderCtrl& h = grid.header;
  HeaderItemRecord small;
  // The record's minimum of 3 is below 10, so the clip still leaves item 0 at least ten pixels:
  // the left bound lies 40 - 10 - 1 = 29 pixels left of the grab point.
  small.minWidth = 3;  // below 10: ten still holds
  h.SetItemEx(0, small);
  const int x = DividerX(h, 0);
  POINT screen = {x, 8};
  ::ClientToScreen(h.m_hWnd, &screen);

  CHeaderTestGrid::Mouse(h, WM_LBUTTONDOWN, x, 8, MK_LBUTTON);
  RECT clip = {};
  ASSERT_TRUE(::GetClipCursor(&clip));
  EXPECT_EQ(screen.x - clip.left, 40 - 10 - 1);
  CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, x, 8);
  ::GetClipCursor(&clip);
  // After release the clip is wider than the 500-pixel window, so the header no longer confines
  // the cursor.
  EXPECT_GT(clip.right - clip.left, 500) << "released on button up";

  // Linked: the right neighbour keeps ten pixels too.
  real_input::SetKeyState(VK_SHIFT, true);
  CHeaderTestGrid::Mouse(h, WM_LBUTTONDOWN, x, 8, MK_LBUTTON | MK_SHIFT);
  ASSERT_TRUE(::GetClipCursor(&clip));
  EXPECT_EQ(screen.x - clip.left, 40 - 10 - 1);
  // RECT right edges are exclusive, so clip.right - 1 is the last reachable pixel. It lies 60
  // pixels right of the grab point, which leaves item 1 its ten pixels out of 70.
  EXPECT_EQ(clip.right - 1 - screen.x, 70 - 10);
  CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, x, 8, MK_SHIFT);
}

TEST_F(HeaderMouse, DroppingReordersTheColumnsAsTheTableSays) {
  struct Case {
    const char* name;
    int item;    // dragged item (display order = index at the start)
    int target;  // item whose half the drop is on
    bool rightHalf;
    LRESULT endDragAnswer;
    std::vector<int> order;
    int marker;  // drop position shown before the drop (-1: none)
  };
  // A drop on the left half of target k aims at gap k and a drop on the right half at gap k + 1.
  // The two gaps on either side of the dragged item move nothing, so they show no marker (-1).
  // Worked through: item 0 on item 3's right half aims at gap 4 and gives {1, 2, 3, 0}; item 2 on
  // item 0's left half aims at gap 0 and gives {2, 0, 1, 3}.
  const Case cases[] = {
      {"own position", 1, 1, false, 0, {0, 1, 2, 3}, -1},
      {"just right of itself", 1, 1, true, 0, {0, 1, 2, 3}, -1},
      {"next gap changes nothing", 1, 2, false, 0, {0, 1, 2, 3}, -1},
      {"to the first place", 2, 0, false, 0, {2, 0, 1, 3}, 0},
      {"to the last gap", 0, 3, true, 0, {1, 2, 3, 0}, 4},
      {"right by two", 0, 2, true, 0, {1, 2, 0, 3}, 3},
      {"refused by the parent", 0, 3, true, 1, {0, 1, 2, 3}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetColumnsChanged(0, 1);
    CHeaderTestGrid grid;
    ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80, 90}));
    CFlatHeaderCtrl& h = grid.header;
    // This value is returned to HDN_ENDDRAG. The refused case answers 1, and the order stays as it
    // was although the marker was shown.
    grid.endDragAnswer = c.endDragAnswer;
    const RECT t = ItemRect(h, c.target);
    // The drop point lies 5 pixels inside the target's left or right edge, which picks the half.
    DragItemTo(h, c.item, c.rightHalf ? t.right - 5 : t.left + 5);
    ASSERT_TRUE(h.IsDragging());
    EXPECT_NE(h.GetDragImageWindow(), nullptr);
    EXPECT_EQ(::GetCapture(), h.m_hWnd);
    EXPECT_EQ(h.GetDropPosition(), c.marker);
    EXPECT_EQ(h.GetDropMarkerWindow() != nullptr, c.marker >= 0);
    if (c.marker >= 0) {
      RECT marker = {};
      ::GetWindowRect(h.GetDropMarkerWindow(), &marker);
      // Gap 4 lies past the last item, so its line is item 3's right edge; any other gap's line is
      // one pixel left of that item's left edge. The marker is 12 pixels wide with its left at the
      // line minus 6, so it is centred on the line.
      POINT edge = {c.marker >= 4 ? ItemRect(h, 3).right : ItemRect(h, c.marker).left - 1, 0};
      ::ClientToScreen(h.m_hWnd, &edge);
      EXPECT_EQ(marker.left, edge.x - 6);
      EXPECT_EQ(marker.right - marker.left, 12);
    }
    CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, c.rightHalf ? t.right - 5 : t.left + 5, 8);
    EXPECT_EQ(Order(h), c.order);
    EXPECT_FALSE(h.IsDragging());
    EXPECT_EQ(h.GetDragImageWindow(), nullptr);
    EXPECT_EQ(h.GetDropMarkerWindow(), nullptr);
    EXPECT_NE(::GetCapture(), h.m_hWnd);
    // Every case expects the flag set, including those whose order does not change.
    EXPECT_EQ(IsColumnsChanged(), 1);
    ASSERT_EQ(grid.dropKindsAtEndDrag.size(), 1u);
    // The grid recorded GetDropKind while it answered HDN_ENDDRAG, and for a drop inside the
    // header that kind is kDropOnHeader.
    EXPECT_EQ(grid.dropKindsAtEndDrag[0], kDropOnHeader);
    EXPECT_TRUE(grid.calls.empty()) << "a drag does not sort";
  }
}

TEST_F(HeaderMouse, BeginDragAnsweredNonZeroDragsWithoutAnImage) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80, 90}));
  CFlatHeaderCtrl& h = grid.header;
  // A nonzero answer to HDN_BEGINDRAG still lets the drag run, but without the image window; the
  // drop still reorders.
  grid.beginDragAnswer = 1;
  const RECT t = ItemRect(h, 3);
  DragItemTo(h, 0, t.right - 5);
  EXPECT_TRUE(h.IsDragging());
  EXPECT_EQ(h.GetDragImageWindow(), nullptr);
  CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, t.right - 5, 8);
  EXPECT_EQ(Order(h), (std::vector<int>{1, 2, 3, 0}));
}

TEST_F(HeaderMouse, CancelModeAndRightButtonEndADragWithoutReordering) {
  // Each way of cancelling gets its own fresh grid, so the second pass does not start from the
  // first pass's state.
  for (UINT cancel : {static_cast<UINT>(WM_CANCELMODE), static_cast<UINT>(WM_RBUTTONDOWN)}) {
    CHeaderTestGrid grid;
    ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80, 90}));
    CFlatHeaderCtrl& h = grid.header;
    const RECT t = ItemRect(h, 3);
    DragItemTo(h, 0, t.right - 5);
    ASSERT_TRUE(h.IsDragging());
    ASSERT_NE(h.GetDropMarkerWindow(), nullptr);
    h.SendMessage(cancel, 0, MAKELPARAM(t.right - 5, 8));
    EXPECT_FALSE(h.IsDragging());
    EXPECT_EQ(h.GetDragImageWindow(), nullptr);
    EXPECT_EQ(h.GetDropMarkerWindow(), nullptr);
    EXPECT_NE(::GetCapture(), h.m_hWnd);
    // The button up after the cancel drops nothing: the order is unchanged and the grid got no
    // call.
    CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, t.right - 5, 8);
    EXPECT_EQ(Order(h), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(grid.calls.empty());
  }
}

TEST_F(HeaderMouse, EscapeKeyCancelsTheDrag) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80, 90}));
  // PressKey sends real keyboard input, which reaches only the focused window, so the grid is
  // shown and focused first.
  grid.ShowWindow(SW_SHOW);
  real_input::FocusWindow(grid.m_hWnd);
  CFlatHeaderCtrl& h = grid.header;
  const RECT t = ItemRect(h, 3);
  DragItemTo(h, 0, t.right - 5);
  ASSERT_TRUE(h.IsDragging());
  real_input::PressKey(VK_ESCAPE);
  EXPECT_FALSE(h.IsDragging());
  EXPECT_EQ(h.GetDragImageWindow(), nullptr);
  EXPECT_EQ(h.GetDropMarkerWindow(), nullptr);
  EXPECT_NE(::GetCapture(), h.m_hWnd);
  CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, t.right - 5, 8);
  EXPECT_EQ(Order(h), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(HeaderMouse, DropKindsOutsideOverTheBarAndNotAllowed) {
  struct Case {
    const char* name;
    DWORD flags;
    int y;  // header client y of the drop
    int kind;
  };
  // The header stands at y 30..56 of the grid, the bar at 0..28.
  const Case cases[] = {
      {"outside", 0, 60, kDropOutside},
      {"over the bar", 0, -15, kDropOnTarget},
      {"not allowed out", kHeaderNoDragOut, 60, kDropNotAllowed},
      {"not allowed even over the bar", kHeaderNoDragOut, -15, kDropNotAllowed},
  };
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 120, {60, 70, 80, 90}));
  ASSERT_TRUE(grid.MakeBar());
  grid.ShowWindow(SW_SHOW);
  CFlatHeaderCtrl& h = grid.header;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One grid serves all cases, so each case empties the record before its drag.
    grid.dropKindsAtEndDrag.clear();
    HeaderItemRecord rec;
    rec.flags = c.flags;
    h.SetItemEx(1, rec);
    DragItemTo(h, 1, 100, 8);
    DragItemTo(h, 1, 100, c.y);
    EXPECT_EQ(h.GetDropKind(), c.kind);
    // Away from the header's items no gap is aimed at, so every kind reports drop position -1.
    EXPECT_EQ(h.GetDropPosition(), -1);
    CHeaderTestGrid::Mouse(h, WM_LBUTTONUP, 100, c.y);
    ASSERT_EQ(grid.dropKindsAtEndDrag.size(), 1u);
    EXPECT_EQ(grid.dropKindsAtEndDrag[0], c.kind);
    EXPECT_EQ(Order(h), (std::vector<int>{0, 1, 2, 3}));
  }
}

TEST_F(HeaderMouse, DropMarkerByPositionAndItsTwoArrowShape) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80}));
  CFlatHeaderCtrl& h = grid.header;
  // With wParam FALSE, lParam is a gap index and the message returns it. Gap 2 of three items lies
  // at item 2's left edge.
  EXPECT_EQ(h.SendMessage(HDM_SETHOTDIVIDER, FALSE, 2), 2);
  HWND marker = h.GetDropMarkerWindow();
  ASSERT_NE(marker, nullptr);
  char cls[32] = {};
  ::GetClassNameA(marker, cls, sizeof(cls));
  EXPECT_STREQ(cls, "IWND_Drop");
  RECT rc = {};
  ::GetWindowRect(marker, &rc);
  RECT client = {};
  h.GetClientRect(&client);
  // The marker is 20 pixels taller than the header and centred on the header's vertical middle, so
  // its top is tall / 2 above the middle.
  const int tall = client.bottom + 20;
  EXPECT_EQ(rc.bottom - rc.top, tall);
  POINT edge = {ItemRect(h, 2).left - 1, client.bottom / 2};
  ::ClientToScreen(h.m_hWnd, &edge);
  EXPECT_EQ(rc.left, edge.x - 6);
  EXPECT_EQ(rc.top, edge.y - tall / 2);
  HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(marker, rgn), ERROR);
  // The region leaves the marker window shaped as two arrows: a down arrow at the top and an up
  // arrow at the bottom, solid down column 6 but open at the middle and at the corner (1, 1).
  EXPECT_TRUE(::PtInRegion(rgn, 6, 2)) << "the down arrow's shaft";
  EXPECT_TRUE(::PtInRegion(rgn, 6, 6)) << "the down arrow's head";
  EXPECT_FALSE(::PtInRegion(rgn, 1, 1));
  EXPECT_FALSE(::PtInRegion(rgn, 6, tall / 2)) << "open between the arrows";
  EXPECT_TRUE(::PtInRegion(rgn, 6, tall - 6)) << "the up arrow";
  ::DeleteObject(rgn);
  // Past the last gap the marker goes away.
  EXPECT_EQ(h.SendMessage(HDM_SETHOTDIVIDER, FALSE, 5), 5);
  EXPECT_EQ(h.GetDropMarkerWindow(), nullptr);
  EXPECT_EQ(h.SendMessage(HDM_SETHOTDIVIDER, FALSE, 3), 3);
  ::GetWindowRect(h.GetDropMarkerWindow(), &rc);
  POINT last = {ItemRect(h, 2).right, 0};
  ::ClientToScreen(h.m_hWnd, &last);
  EXPECT_EQ(rc.left, last.x - 6);
  EXPECT_EQ(h.SendMessage(HDM_SETHOTDIVIDER, FALSE, -1), -1);
  EXPECT_EQ(h.GetDropMarkerWindow(), nullptr);
}

TEST_F(HeaderMouse, RightButtonTellsTheGridTheColumnAndOpensItsHeaderMenu) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80}));
  CFlatHeaderCtrl& h = grid.header;
  const RECT rc = ItemRect(h, 1);
  // Item 1's data word is 101, and that word, not the index 1, reaches both NotifyOwner and the
  // menu call.
  CHeaderTestGrid::Mouse(h, WM_RBUTTONDOWN, Mid(rc), 8, MK_RBUTTON);
  CHeaderTestGrid::Mouse(h, WM_RBUTTONUP, Mid(rc), 8);
  ASSERT_EQ(grid.ownerNotices.size(), 1u);
  EXPECT_EQ(grid.ownerNotices[0], 101);
  ASSERT_EQ(grid.calls.size(), 1u);
  EXPECT_EQ(grid.calls[0].op, static_cast<WPARAM>(kGridCallHeaderMenu));
  EXPECT_EQ(grid.calls[0].data, 101);
  // The menu call carries the click point in header client coordinates.
  EXPECT_EQ(grid.calls[0].pt.x, Mid(rc));
  EXPECT_EQ(grid.calls[0].pt.y, 8);
  // Right of the last item: column -1 and no menu call.
  CHeaderTestGrid::Mouse(h, WM_RBUTTONDOWN, 450, 8, MK_RBUTTON);
  CHeaderTestGrid::Mouse(h, WM_RBUTTONUP, 450, 8);
  ASSERT_EQ(grid.ownerNotices.size(), 2u);
  EXPECT_EQ(grid.ownerNotices[1], -1);
  EXPECT_EQ(grid.calls.size(), 1u);
}

TEST_F(HeaderMouse, DestroyedMidDragLeavesNoFloatingWindowsOrCapture) {
  CHeaderTestGrid grid;
  ASSERT_TRUE(grid.Make(500, 100, {60, 70, 80, 90}));
  CFlatHeaderCtrl& h = grid.header;
  const RECT t = ItemRect(h, 3);
  DragItemTo(h, 0, t.right - 5);
  ASSERT_TRUE(h.IsDragging());
  HWND image = h.GetDragImageWindow(), marker = h.GetDropMarkerWindow();
  ASSERT_NE(image, nullptr);
  ASSERT_NE(marker, nullptr);
  HWND header = h.m_hWnd;
  // Destroying the header mid-drag takes down the image and marker windows and releases the
  // capture.
  EXPECT_TRUE(h.DestroyWindow());
  EXPECT_FALSE(::IsWindow(image));
  EXPECT_FALSE(::IsWindow(marker));
  EXPECT_NE(::GetCapture(), header);
  EXPECT_FALSE(h.IsDragging());
}
