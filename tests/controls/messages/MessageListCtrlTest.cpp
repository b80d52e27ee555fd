// The message list as a real window: items, heights, selection, check boxes,
// scrolling, keys by real input, focus, painting and GDI hygiene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/messages/MessageListCtrl.h"
#include "framework/GdiObjects.h"
#include "tests/support/RealInput.h"
#include "tests/support/WindowCapture.h"

namespace {
// Records every OnItemSelected call in order, with the item id and both data words, so tests can
// check what each selection change reported.
class RecordingList : public CMessageListCtrl {
public:
  struct Selected {
    int id;
    DWORD w1, w2;
  };
  // One entry per callback; the tests expect an id of -1 when the selection is cleared.
  std::vector<Selected> selected;
  void OnItemSelected(int id, DWORD w1, DWORD w2) override { selected.push_back({id, w1, w2}); }
};

// A popup parent placed at (60, 60). It stays hidden unless asked, because only the real-input and
// focus tests need a visible window.
struct Host : CWnd {
  bool Make(int cx, int cy, bool visible = false) {
    CreateArgs a;
    a.style = WS_POPUP | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
    a.x = 60;
    a.y = 60;
    a.cx = cx;
    a.cy = cy;
    return Create(a);
  }
};

struct Fixture {
  Host host;
  RecordingList list;
  // Creates the host first and then the list with id 55, filling the host at the same size. The &&
  // means the list is never created if the host fails.
  bool Make(int cx = 300, int cy = 200, bool visible = false, DWORD style = WS_VISIBLE | WS_TABSTOP) {
    return host.Make(cx, cy, visible) && list.Create(host.m_hWnd, 0, 0, cx, cy, 55, style);
  }
  // The client rectangle starts at 0, so its bottom is the visible height the list scrolls
  // against.
  int ClientHeight() {
    RECT rc = {};
    list.GetClientRect(&rc);
    return rc.bottom;
  }
};

// Measures the wrapped height of text in the list's own font at the given width. The tests expect
// a plain item to be this height plus 10. The old font is selected back before the DC is released.
int PlainHeight(CMessageListCtrl& list, const char* text, int width) {
  HDC dc = ::GetDC(list.m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, list.GetListFont());
  RECT rc = {0, 0, width, 0};
  ::DrawTextA(dc, text, -1, &rc, DT_CALCRECT | DT_EXTERNALLEADING | DT_WORDBREAK | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::ReleaseDC(list.m_hWnd, dc);
  return rc.bottom;
}

// Lets queued focus and paint messages be handled before a capture.
void Pump() {
  real_input::PumpFor(30);
}
}  // namespace

TEST(MessageList, CreatesAPlainWindowWithItsFontAndNoScrollRange) {
  Fixture f;
  ASSERT_TRUE(f.Make());
  char text[32] = {};
  ::GetWindowTextA(f.list.m_hWnd, text, sizeof(text));
  // The control is expected to carry this string as its window text.
  EXPECT_STREQ(text, "SysListView32");
  EXPECT_TRUE(::GetClassLongA(f.list.m_hWnd, GCL_STYLE) & CS_DBLCLKS);
  EXPECT_EQ(::GetDlgCtrlID(f.list.m_hWnd), 55);
  LOGFONTA lf = {};
  ::GetObjectA(f.list.GetListFont(), sizeof(lf), &lf);
  EXPECT_STREQ(lf.lfFaceName, "Ms Sans Serif");
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(f.list.GetCurSel(), -1);
  EXPECT_EQ(f.list.GetItemCount(), 0);
  // The default selection colour is derived from the system window colour, not fixed.
  EXPECT_EQ(f.list.GetSelectionColor(), DarkenForSelection(::GetSysColor(COLOR_WINDOW)));
}

// The expected values take 0x16 from each channel and stop at 0. So 255 gives 0xE9 and 0x80 gives
// 0x6A, while 0x10 gives 0 without taking anything from its neighbour channel.
TEST(MessageList, SelectionColourDarkensEachChannelWithoutBorrowing) {
  EXPECT_EQ(DarkenForSelection(RGB(255, 255, 255)), RGB(0xE9, 0xE9, 0xE9));
  EXPECT_EQ(DarkenForSelection(RGB(0x10, 0x80, 0xFF)), RGB(0, 0x6A, 0xE9));
  EXPECT_EQ(DarkenForSelection(RGB(0, 0, 0)), RGB(0, 0, 0));
}

TEST(MessageList, IdsHeightsAndItemData) {
  Fixture f;
  ASSERT_TRUE(f.Make());
  CMessageListCtrl& list = f.list;
  EXPECT_EQ(list.AddItem("first", -1, kMessagePlain, 0), 0);
  EXPECT_EQ(list.AddItem("second", -1, kMessagePlain, 33), 1);
  EXPECT_EQ(list.AddItem("<b>third</b>", -1, kMessageMarkup, 0), 2);
  EXPECT_EQ(list.AddItem("C:\\a\\b.txt", -1, kMessagePath, 0), 3);
  EXPECT_EQ(list.AddItem("unknown kind", -1, 9, 0), 4);
  EXPECT_EQ(list.GetItemCount(), 5);
  // The expected text width is the 300-pixel width, less a vertical scroll bar's width, less a
  // 5-pixel margin.
  const int textWidth = 300 - ::GetSystemMetrics(SM_CXVSCROLL) - 5;
  EXPECT_EQ(list.GetItemHeight(0), PlainHeight(list, "first", textWidth) + 10);
  // A positive height passed to AddItem is used as given, not measured.
  EXPECT_EQ(list.GetItemHeight(1), 33) << "a given height is kept";
  EXPECT_GT(list.GetItemHeight(2), 10);
  // An unknown kind such as 9 gets no height.
  EXPECT_EQ(list.GetItemHeight(4), 0);
  int sum = 0;
  for (int i = 0; i < 5; ++i) sum += list.GetItemHeight(i);
  // The total is the plain sum, so the scroll range follows item heights exactly.
  EXPECT_EQ(list.GetTotalHeight(), sum);

  // SetItemData returns the item's record, or nullptr for an id that does not exist. GetItemData
  // gives 0 for missing and negative ids.
  EXPECT_EQ(list.SetItemData(1, 7, 8)->data2, 8u);
  EXPECT_EQ(list.GetItemData(1), 7u);
  EXPECT_EQ(list.SetItemData(9, 1, 1), nullptr);
  EXPECT_EQ(list.GetItemData(9), 0u);
  EXPECT_EQ(list.GetItemData(-1), 0u);
  RECT none = list.GetItemRect(9);
  EXPECT_TRUE(::IsRectEmpty(&none));

  // A long text wraps to more lines; check boxes take margin from the width.
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "word ";
  const int id = list.AddItem(longText.c_str(), -1, kMessagePlain, 0);
  // Read fresh each time, since adding items can bring in the scroll bar and narrow the client
  // area.
  auto clientWidth = [&] {
    RECT rc = {};
    list.GetClientRect(&rc);
    return static_cast<int>(rc.right);
  };
  EXPECT_EQ(list.GetItemHeight(id), PlainHeight(list, longText.c_str(), clientWidth() - 5) + 10);
  // With check boxes the margin taken from the width grows from 5 to 24 pixels. Measured heights
  // are recomputed, but the given height of item 1 is kept.
  list.SetListStyle(kListCheckBoxes);
  // (The scroll bar may come or go with the new heights: the width is read after.)
  EXPECT_EQ(list.GetItemHeight(id), PlainHeight(list, longText.c_str(), clientWidth() - 24) + 10);
  EXPECT_EQ(list.GetItemHeight(1), 33);

  // Clearing the list also restarts ids, so the next item is 0 again.
  list.DeleteAllItems();
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(list.GetTotalHeight(), 0);
  EXPECT_EQ(list.AddItem("again", -1, kMessagePlain, 0), 0);
}

TEST(MessageList, SetCurSelTakesOnlyExistingIds) {
  Fixture f;
  ASSERT_TRUE(f.Make());
  RecordingList& list = f.list;
  for (int i = 0; i < 3; ++i) list.AddItem("item", -1, kMessagePlain, 30);
  list.SetItemData(2, 20, 21);
  // Valid ids run from 0 to count - 1. Both 3 and -2 are ignored, with no callback.
  list.SetCurSel(3);  // the count: no such item
  EXPECT_EQ(list.GetCurSel(), -1);
  list.SetCurSel(-2);
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_TRUE(list.selected.empty());
  // Selecting reports the item's id and data words once.
  list.SetCurSel(2);
  EXPECT_EQ(list.GetCurSel(), 2);
  ASSERT_EQ(list.selected.size(), 1u);
  EXPECT_EQ(list.selected[0].id, 2);
  EXPECT_EQ(list.selected[0].w1, 20u);
  list.SetCurSel(2);
  EXPECT_EQ(list.selected.size(), 1u) << "already current";
  // Clearing is a change too and is reported with id -1.
  list.SetCurSel(-1);
  EXPECT_EQ(list.GetCurSel(), -1);
  ASSERT_EQ(list.selected.size(), 2u);
  EXPECT_EQ(list.selected[1].id, -1);
}

TEST(MessageList, EnsureVisibleWheelAndScrollSteps) {
  Fixture f;
  ASSERT_TRUE(f.Make(300, 100));
  CMessageListCtrl& list = f.list;
  // Ten items of 40 pixels give a 400-pixel content height in a view of about 100.
  for (int i = 0; i < 10; ++i) list.AddItem("item", -1, kMessagePlain, 40);
  const int view = f.ClientHeight();
  // Item 5 spans 200 to 240. EnsureVisible returns 1 when it scrolled and 0 when the item was
  // already in view.
  EXPECT_EQ(list.EnsureVisible(5), 1);
  EXPECT_EQ(list.GetScrollPosition(), 240 - view) << "its bottom meets the view's bottom";
  EXPECT_EQ(list.EnsureVisible(5), 0);
  // Item 1 (40 to 80) lies above the view, so the list scrolls until the item's top is the view's
  // top.
  EXPECT_EQ(list.EnsureVisible(1), 1);
  EXPECT_EQ(list.GetScrollPosition(), 40) << "to its top";
  // A negative delta scrolls down by a fixed 40 pixels, and a positive one scrolls up by 40. The
  // size of the delta does not matter.
  list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-3 * WHEEL_DELTA)), 0);
  EXPECT_EQ(list.GetScrollPosition(), 80) << "40 pixels whatever the delta";
  list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 5 * WHEEL_DELTA), 0);
  EXPECT_EQ(list.GetScrollPosition(), 40);
  list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(list.GetScrollPosition(), 0) << "not above the top";
  // A line is 50 pixels. From 50, one page here also moves 50, to 100.
  list.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(list.GetScrollPosition(), 50);
  list.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(list.GetScrollPosition(), 100);
  for (int i = 0; i < 20; ++i) list.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  SCROLLINFO si = {sizeof(si), SIF_ALL};
  ::GetScrollInfo(list.m_hWnd, SB_VERT, &si);
  // The position stops at nMax - nPage + 1. nMax is 400, the content height itself, and nPage is
  // the view height.
  EXPECT_EQ(list.GetScrollPosition(), si.nMax - static_cast<int>(si.nPage) + 1) << "not beyond the limit";
  EXPECT_EQ(si.nMax, 400);
  EXPECT_EQ(static_cast<int>(si.nPage), view);
  list.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(list.GetScrollPosition(), si.nMax - static_cast<int>(si.nPage) + 1 - 50);
}

TEST(MessageList, ClicksSelectToggleChecksAndReportEmptySpace) {
  Fixture f;
  ASSERT_TRUE(f.Make(300, 200));
  RecordingList& list = f.list;
  // Check boxes are turned on before the items are added.
  list.SetListStyle(kListCheckBoxes);
  for (int i = 0; i < 3; ++i) list.AddItem("item", -1, kMessagePlain, 30);
  list.SetItemData(1, 11, 12);
  CWindowCapture shot;
  // The item rectangles are only known once the list has painted.
  ASSERT_TRUE(shot.Render(list.m_hWnd));  // paints: the rectangles are known
  const RECT r1 = list.GetItemRect(1);
  EXPECT_EQ(r1.top, 30);
  EXPECT_EQ(r1.bottom, 60);
  // The check square sits on the row's vertical middle. The hits below place it from x = left + 3
  // to left + 17 and from y = middle - 8 to middle + 6.
  const int middle = (r1.top + r1.bottom) / 2;
  // One click inside the square both toggles the check and selects the row.
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r1.left + 10, middle));
  EXPECT_EQ(list.GetCheck(1), 1) << "inside the 15 x 15 square";
  EXPECT_EQ(list.GetCurSel(), 1);
  ASSERT_EQ(list.selected.size(), 1u);
  EXPECT_EQ(list.selected[0].id, 1);
  EXPECT_EQ(list.selected[0].w1, 11u);
  EXPECT_EQ(list.selected[0].w2, 12u);
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r1.left + 3, middle - 8));
  EXPECT_EQ(list.GetCheck(1), 0) << "the square's top left corner";
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r1.left + 18, middle));
  EXPECT_EQ(list.GetCheck(1), 0) << "just right of the square";
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r1.left + 10, middle + 7));
  EXPECT_EQ(list.GetCheck(1), 0) << "just below the square";
  // y = 150 is below the last item (60 to 90). A click there clears the selection and reports id
  // -1 with zero data.
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 150));
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_EQ(list.selected.back().id, -1);
  EXPECT_EQ(list.selected.back().w1, 0u);
  list.SetCheck(2, 1);
  EXPECT_EQ(list.GetCheck(2), 1);
  // GetCheck gives 0 for an id that does not exist.
  EXPECT_EQ(list.GetCheck(7), 0);
}

TEST(MessageList, KeysByRealInputMoveTheSelectionAndSpaceToggles) {
  Fixture f;
  // The window must be visible for real keyboard input to reach it.
  ASSERT_TRUE(f.Make(300, 200, true));
  RecordingList& list = f.list;
  list.SetListStyle(kListCheckBoxes);
  for (int i = 0; i < 4; ++i) list.AddItem("item", -1, kMessagePlain, 30);
  real_input::FocusWindow(list.m_hWnd);
  ASSERT_EQ(::GetFocus(), list.m_hWnd);
  // With nothing current, Down starts at the last item.
  real_input::PressKey(VK_DOWN);
  EXPECT_EQ(list.GetCurSel(), 3) << "none current: the last item";
  // Down on the last item stays there.
  real_input::PressKey(VK_DOWN);
  EXPECT_EQ(list.GetCurSel(), 3);
  real_input::PressKey(VK_UP);
  EXPECT_EQ(list.GetCurSel(), 2);
  ASSERT_FALSE(list.selected.empty());
  EXPECT_EQ(list.selected.back().id, 2);
  // Space toggles the check of the current item.
  real_input::PressKey(VK_SPACE);
  EXPECT_EQ(list.GetCheck(2), 1);
  real_input::PressKey(VK_SPACE);
  EXPECT_EQ(list.GetCheck(2), 0);
  real_input::PressKey(VK_UP);
  real_input::PressKey(VK_UP);
  // Up stops at item 0 without wrapping.
  real_input::PressKey(VK_UP);
  EXPECT_EQ(list.GetCurSel(), 0);
  list.SetCurSel(-1);
  // With nothing current, Up starts at item 0.
  real_input::PressKey(VK_UP);
  EXPECT_EQ(list.GetCurSel(), 0) << "none current: item 0";
}

TEST(MessageList, TabReachesTheListAndTheFocusRectangleShowsOnlyWithFocus) {
  Fixture f;
  // The host is 230 tall so the button (y 200 to 225) sits below the 190-pixel list.
  ASSERT_TRUE(f.host.Make(300, 230, true));
  CWnd button;
  CWnd::CreateArgs a;
  a.className = "BUTTON";
  a.title = "OK";
  a.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  a.x = 0;
  a.y = 200;
  a.cx = 80;
  a.cy = 25;
  a.parent = f.host.m_hWnd;
  a.id = 1;
  ASSERT_TRUE(button.Create(a));
  ASSERT_TRUE(f.list.Create(f.host.m_hWnd, 0, 0, 300, 190, 55, WS_VISIBLE | WS_TABSTOP));
  f.list.AddItem("one", -1, kMessagePlain, 30);
  f.list.AddItem("two", -1, kMessagePlain, 30);
  // Item 1 is current so the focus rectangle has an item to mark.
  f.list.SetCurSel(1);
  real_input::FocusWindow(button.m_hWnd);
  ASSERT_EQ(::GetFocus(), button.m_hWnd);
  real_input::KeyDown(VK_TAB);
  real_input::KeyUp(VK_TAB);
  // The host runs dialog navigation on its messages, as a dialog's loop does.
  const DWORD start = ::GetTickCount();
  // For about 200 ms the test dispatches messages itself and passes each through IsDialogMessageA,
  // so the Tab press moves focus between the tab stops.
  while (::GetTickCount() - start < 200) {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!::IsDialogMessageA(f.host.m_hWnd, &msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
    }
    ::Sleep(5);
  }
  EXPECT_EQ(::GetFocus(), f.list.m_hWnd);
  CWindowCapture focused, unfocused;
  ASSERT_TRUE(focused.Render(f.list.m_hWnd));
  ::SetFocus(button.m_hWnd);
  Pump();
  ASSERT_TRUE(unfocused.Render(f.list.m_hWnd));
  const RECT r = f.list.GetItemRect(1);
  const COLORREF selection = f.list.GetSelectionColor();
  // Without focus the current item is still filled with the selection colour, starting at its
  // top-left pixel.
  EXPECT_EQ(unfocused.Pixel(r.left, r.top), selection);
  int differing = 0;
  // Compares the top pixel row of item 1 in both captures. More than 20 differing pixels shows the
  // focus rectangle's dots.
  for (int x = r.left; x < r.right; ++x) differing += focused.Pixel(x, r.top) != unfocused.Pixel(x, r.top);
  EXPECT_GT(differing, 20) << "the dotted focus rectangle";
  const RECT r0 = f.list.GetItemRect(0);
  int other = 0;
  // The same row of item 0 must match exactly: no other item draws a focus mark.
  for (int x = r0.left; x < r0.right; ++x) other += focused.Pixel(x, r0.top) != unfocused.Pixel(x, r0.top);
  EXPECT_EQ(other, 0) << "only the current item";
}

TEST(MessageList, PaintsKindsSelectionAndARedFontRun) {
  Fixture f;
  ASSERT_TRUE(f.Make(300, 200));
  CMessageListCtrl& list = f.list;
  list.AddItem("<font color=#FF0000>RED RED</font> plain", -1, kMessageMarkup, 0);
  list.AddItem("plain words", -1, kMessagePlain, 0);
  std::string path = "C:\\";
  for (int i = 0; i < 60; ++i) path += "folder\\";
  // 3 + 60 × 7 + 8 = 431 characters, well past 259.
  path += "file.txt";  // over 259 characters: cut, then shortened
  list.AddItem(path.c_str(), -1, kMessagePath, 0);
  list.SetCurSel(1);
  CWindowCapture shot;
  ASSERT_TRUE(shot.Render(list.m_hWnd));
  const RECT r0 = list.GetItemRect(0), r1 = list.GetItemRect(1), r2 = list.GetItemRect(2);
  const int red = shot.CountColor(r0, RGB(255, 0, 0));
  EXPECT_GT(red, 10);
  const RECT redBox = shot.FindColor(r0, RGB(255, 0, 0));
  // The text starts at least 5 pixels inside the item, the same margin the heights use.
  EXPECT_GE(redBox.left, r0.left + 5);
  // The plain word after the run is black again.
  EXPECT_EQ(shot.CountColor({redBox.right + 2, r0.top, r0.right, r0.bottom}, RGB(255, 0, 0)), 0);
  EXPECT_GT(shot.CountColor({redBox.right + 2, r0.top, r0.right, r0.bottom}, RGB(0, 0, 0)), 0);
  // The selection fill reaches the item's right edge.
  EXPECT_EQ(shot.Pixel(r1.right - 2, r1.top + 1), list.GetSelectionColor());
  EXPECT_EQ(shot.Pixel(r0.right - 2, r0.top + 1), ::GetSysColor(COLOR_WINDOW));
  // The shortened path stays inside its item.
  const RECT inside = {r2.left, r2.top, r2.right, r2.bottom};
  EXPECT_GT(shot.CountColor(inside, RGB(0, 0, 0)), 0);
  // The item's rectangle height equals its reported height.
  EXPECT_EQ(r2.bottom - r2.top, list.GetItemHeight(2));
}

TEST(MessageList, PaintingAThousandTimesLeavesNoGdiObjectBehind) {
  // Counted before the fixture exists, so its whole life, destruction included, is measured.
  const long start = GetLiveGdiObjectCount();
  {
    Fixture f;
    ASSERT_TRUE(f.Make(300, 200));
    f.list.AddItem("<b>bold</b> <i>it</i> <u>u</u> <sub>s</sub> <font color=#00FF00>g</font>", -1,
                   kMessageMarkup, 0);
    f.list.AddItem("plain", -1, kMessagePlain, 0);
    f.list.AddItem("C:\\x\\y.txt", -1, kMessagePath, 0);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 300, 200);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    // Paints the client area into the memory bitmap each time, walking every markup tag and every
    // item kind.
    for (int i = 0; i < 1000; ++i)
      f.list.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    // Replacing the font just before the fixture is destroyed brings the font change into the
    // count too.
    f.list.SetListFont(static_cast<HFONT>(::GetStockObject(ANSI_VAR_FONT)));
  }
  // The fixture's scope has ended, so any GDI object the list made and kept would show up here.
  EXPECT_EQ(GetLiveGdiObjectCount(), start);
}

TEST(MessageList, ImagesIndentTheTextAndSeparatorsEdgeTheItems) {
  Fixture f;
  ASSERT_TRUE(f.Make(300, 200));
  CMessageListCtrl& list = f.list;
  HIMAGELIST images = ::ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  RECT all = {0, 0, 16, 16};
  HBRUSH red = ::CreateSolidBrush(RGB(220, 0, 0));
  ::FillRect(dc, &all, red);
  ::DeleteObject(red);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  // The image list copies the bitmap on Add, so the bitmap can be deleted right after. Index 0 is
  // the red square.
  ASSERT_EQ(::ImageList_Add(images, bmp, nullptr), 0);
  ::DeleteObject(bmp);
  list.SetImageList(images);
  list.AddItem("text", 0, kMessagePlain, 40);
  list.AddItem("text", 0, kMessagePlain, 40);
  CWindowCapture plain;
  ASSERT_TRUE(plain.Render(list.m_hWnd));
  const RECT r0 = list.GetItemRect(0);
  // An image index alone draws nothing while kListImages is off.
  EXPECT_EQ(plain.CountColor(r0, RGB(220, 0, 0)), 0) << "no images without the style";
  const RECT textPlain = plain.FindColor(r0, RGB(0, 0, 0));
  list.SetListStyle(kListImages | kListSeparators);
  CWindowCapture styled;
  ASSERT_TRUE(styled.Render(list.m_hWnd));
  const RECT image = styled.FindColor(r0, RGB(220, 0, 0));
  // The image is drawn 5 pixels in from the left and the top.
  EXPECT_EQ(image.left, r0.left + 5);
  EXPECT_EQ(image.top, r0.top + 5);
  EXPECT_EQ(image.right - image.left, 16);
  const RECT text = styled.FindColor({image.right, r0.top, r0.right, r0.bottom}, RGB(0, 0, 0));
  // The text moves right by the image's 16 pixels plus a 6-pixel gap.
  EXPECT_EQ(text.left - textPlain.left, 16 + 6);
  const COLORREF window = ::GetSysColor(COLOR_WINDOW);
  // Without separators the bottom row of the item is plain window colour.
  EXPECT_EQ(plain.Pixel(150, r0.bottom - 1), window);
  EXPECT_NE(styled.Pixel(150, r0.bottom - 1), window) << "the bottom edge";
  EXPECT_NE(styled.Pixel(r0.left, r0.top + 20), window) << "the left edge";
  // The list is detached from the image list before it is destroyed, so it never holds a destroyed
  // handle.
  list.SetImageList(nullptr);
  ::ImageList_Destroy(images);
}
