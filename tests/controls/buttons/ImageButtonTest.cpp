// The image button read back from its rendered pixels: image placement and
// press offsets, the grey and dark images, the flat hover border, check-box
// buttons, the drop-down menu with the main window's item states, the
// setters' result codes and focus handling.
#include <gtest/gtest.h>

#include <string>

#include "controls/buttons/ImageButton.h"
#include "framework/GdiObjects.h"

#include <commctrl.h>
#include "tests/controls/WidgetTestHost.h"
#include "tests/controls/resources/widget_test_ids.h"
#include "tests/support/WindowCapture.h"

namespace {
// Control ids of the four template buttons. SetUp subclasses only the plain one; the other three
// are subclassed only by the tests that need them.
constexpr int kPlainId = 500, kCheckId = 501, kDefaultId = 502, kOtherId = 503;
// The colour the tests search for wherever the red test icon should be drawn.
const COLORREF kRed = RGB(255, 0, 0);

// Each test gets a fresh host dialog whose plain button is an image button sized to 48x32 pixels,
// so every expected rectangle below is in fixed button pixels.
class ImageButtonTest : public ::testing::Test {
protected:
  // The template positions are in dialog units, which vary with the font. Only the plain button's
  // later pixel size is relied on.
  void SetUp() override {
    CDialogTemplate tmpl("Buttons", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 240, 120);
    tmpl.AddItem("BUTTON", "", kPlainId, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 5, 5, 30, 20);
    tmpl.AddItem("BUTTON", "", kCheckId, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 30, 30, 20);
    tmpl.AddItem("BUTTON", "OK", kDefaultId, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 55, 30,
                 20);
    tmpl.AddItem("BUTTON", "Other", kOtherId, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 80, 30, 20);
    ASSERT_TRUE(host.Open(tmpl));
    // Subclassing has to succeed before the resize that follows. That MoveWindow fixes the button
    // at 48x32 pixels, so a 16-pixel image centred in it lands at left (48-16)/2 = 16 and top
    // (32-16)/2 = 8, giving RECT{16, 8, 32, 24}.
    ASSERT_TRUE(plain.SubclassDlgItem(host.m_hWnd, kPlainId));
    ::MoveWindow(plain.m_hWnd, 10, 10, 48, 32, TRUE);
  }
  // The menu-state hook is static, shared by every CImageButton. Clearing it here keeps the hook
  // from the drop-down test away from the buttons of later tests.
  void TearDown() override {
    CImageButton::SetMenuStateHook(nullptr);
    host.DestroyWindow();
  }
  // RedBox renders the button and returns the bounding box of the pixels in the given colour, in
  // the button's own coordinates. It uses EXPECT_TRUE because a gtest ASSERT cannot be used in a
  // function that returns a value.
  RECT RedBox(CImageButton& button, COLORREF colour = kRed) {
    CWindowCapture capture;
    EXPECT_TRUE(capture.Render(button.m_hWnd));
    return capture.FindColor(RECT{0, 0, capture.Width(), capture.Height()}, colour);
  }
  // Count renders any window and returns how many of its pixels have exactly the given colour. A
  // 16x16 image fully drawn in one colour therefore counts 256.
  static int Count(HWND hwnd, COLORREF colour) {
    CWindowCapture capture;
    EXPECT_TRUE(capture.Render(hwnd));
    return capture.CountColor(RECT{0, 0, capture.Width(), capture.Height()}, colour);
  }

  CWidgetTestHost host;
  CImageButton plain;
};

// RECT has no equality operator, so the four edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace

// Alignment 2 keeps the horizontal centre but moves the image to the top: {16, 0, 32, 16}.
// Alignment 3 puts it in the top-left corner.
TEST_F(ImageButtonTest, ImageWithoutCaptionIsCentredAndAlignmentTwoKeepsItAtTheTop) {
  ASSERT_EQ(plain.SetIcon(IDI_TEST_RED), 0);
  EXPECT_EQ(plain.GetIconWidth(), 16);
  EXPECT_TRUE(SameRect(RedBox(plain), RECT{16, 8, 32, 24}));
  EXPECT_EQ(plain.SetAlign(2), 0);
  EXPECT_TRUE(SameRect(RedBox(plain), RECT{16, 0, 32, 16}));
  // The refusal is reported through a non-zero result, and the alignment set before stays in
  // force.
  EXPECT_EQ(plain.SetAlign(4), 4) << "a value above 3 is refused";
  EXPECT_TRUE(SameRect(RedBox(plain), RECT{16, 0, 32, 16})) << "and changes nothing";
  EXPECT_EQ(plain.SetAlign(3), 0);
  EXPECT_TRUE(SameRect(RedBox(plain), RECT{0, 0, 16, 16}));
}

// By default a pressed image shifts one pixel right and one down: {17, 9, 33, 25}. Pressed style 1
// shifts it two pixels down and none across: {16, 10, 32, 26}.
TEST_F(ImageButtonTest, PressedImageMovesByThePressOffset) {
  ASSERT_EQ(plain.SetIcon(IDI_TEST_RED), 0);
  plain.SendMessage(BM_SETSTATE, TRUE);
  EXPECT_TRUE(SameRect(RedBox(plain), RECT{17, 9, 33, 25}));
  EXPECT_EQ(plain.SetPressedStyle(1), 0);
  EXPECT_TRUE(SameRect(RedBox(plain), RECT{16, 10, 32, 26}));
  // Style 2 is refused with code 6 and leaves style 1 in place, as the unchanged rectangle shows.
  EXPECT_EQ(plain.SetPressedStyle(2), 6);
  EXPECT_TRUE(SameRect(RedBox(plain), RECT{16, 10, 32, 26}));
  plain.SendMessage(BM_SETSTATE, FALSE);
  // Releasing the button returns the image to its centred place.
  EXPECT_TRUE(SameRect(RedBox(plain), RECT{16, 8, 32, 24}));
}

// Disabling swaps in the grey image: no red pixel is left, and all 256 icon pixels turn grey. A
// caption on a disabled button is drawn embossed, in both the highlight and the shadow colours.
TEST_F(ImageButtonTest, DisabledButtonShowsTheGreyImageAndAnEmbossedCaption) {
  ASSERT_EQ(plain.SetIcon(IDI_TEST_RED), 0);
  plain.EnableWindow(FALSE);
  EXPECT_EQ(Count(plain.m_hWnd, kRed), 0);
  // Grey is the luminance of each pixel. Pure red gives 0.299 x 255 = 76.2, which truncates to 76
  // for every channel.
  EXPECT_EQ(Count(plain.m_hWnd, RGB(76, 76, 76)), 256) << "luminance of red: 0.299 x 255";
  plain.SetWindowText("Go");
  EXPECT_GT(Count(plain.m_hWnd, ::GetSysColor(COLOR_BTNHILIGHT)), 0);
  EXPECT_GT(Count(plain.m_hWnd, ::GetSysColor(COLOR_BTNSHADOW)), 0);
  plain.EnableWindow(TRUE);
  // Once enabled, no pixel is left in the shadow colour, and the caption uses the normal text
  // colour.
  EXPECT_EQ(Count(plain.m_hWnd, ::GetSysColor(COLOR_BTNSHADOW)), 0);
  EXPECT_GT(Count(plain.m_hWnd, ::GetSysColor(COLOR_BTNTEXT)), 0);
}

// A second image is what shows while the button is not hovered. That holds for the dark variant,
// for a second icon, and for the bitmaps.
TEST_F(ImageButtonTest, SecondImageVariantsAndBitmaps) {
  ASSERT_EQ(plain.SetIcon(IDI_TEST_RED, CImageButton::kDarkImage), 0);
  EXPECT_EQ(Count(plain.m_hWnd, RGB(191, 0, 0)), 256) << "not hovered: the dark variant";
  ASSERT_EQ(plain.SetIcon(IDI_TEST_RED, IDI_TEST_GREEN), 0);
  EXPECT_EQ(Count(plain.m_hWnd, RGB(0, 160, 0)), 256);
  // The blue box bitmap has 64 blue pixels. Magenta is named as its transparent colour, so none of
  // it reaches the screen.
  ASSERT_EQ(plain.SetBitmaps(IDB_TEST_BLUEBOX, RGB(255, 0, 255)), 0);
  EXPECT_EQ(Count(plain.m_hWnd, RGB(0, 0, 255)), 64);
  EXPECT_EQ(Count(plain.m_hWnd, RGB(255, 0, 255)), 0) << "the transparent colour is masked out";
  plain.EnableWindow(FALSE);
  // The disabled bitmap goes through the same grey conversion. Pure blue gives 0.114 x 255 =
  // 29.07, which becomes 29.
  EXPECT_EQ(Count(plain.m_hWnd, RGB(29, 29, 29)), 64);
}

// A failed setter reports code 1. It also releases every image the button held before: the GDI
// count falls back to its value before the first load, and the icon width reads 0.
TEST_F(ImageButtonTest, UnreadableImagesAnswerTheirCodesAndFreeEverything) {
  const long before = GetLiveGdiObjectCount();
  ASSERT_EQ(plain.SetIcon(IDI_TEST_RED, CImageButton::kGreyImage), 0);
  EXPECT_GT(GetLiveGdiObjectCount(), before);
  EXPECT_EQ(plain.SetIcon(12345), 1);
  EXPECT_EQ(plain.GetIconWidth(), 0);
  EXPECT_EQ(GetLiveGdiObjectCount(), before);
  // A readable first icon is freed too when the second icon cannot be loaded.
  ASSERT_EQ(plain.SetIcon(IDI_TEST_RED, 12346), 1) << "an unreadable second icon";
  EXPECT_EQ(GetLiveGdiObjectCount(), before);
  EXPECT_EQ(plain.SetBitmaps(12347, 0), 1);
  EXPECT_EQ(plain.SetBitmaps(IDB_TEST_BLUEBOX, 0, 12348, 0), 1);
  EXPECT_EQ(GetLiveGdiObjectCount(), before);
  EXPECT_EQ(plain.SetBtnCursor(12349), 1);
  // After the failures no image is drawn at all.
  EXPECT_EQ(Count(plain.m_hWnd, kRed), 0);
}

// In its resting state the button's corner pixel is not the highlight colour. Hovering draws a
// raised border: highlight at the top-left pixel (0, 0) and shadow at the bottom-right pixel (47,
// 31) of the 48x32 button.
TEST_F(ImageButtonTest, FlatButtonShowsItsRaisedBorderOnlyWhileHovered) {
  ASSERT_EQ(plain.SetIcon(IDI_TEST_RED), 0);
  const COLORREF light = ::GetSysColor(COLOR_BTNHILIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(plain.m_hWnd));
  EXPECT_NE(capture.Pixel(0, 0), light);
  RECT rc = {};
  plain.GetWindowRect(&rc);
  real_input::FocusWindow(host.m_hWnd);
  // The window rectangle is in screen coordinates, so its midpoint places the real cursor over the
  // button. The synthetic move at (24, 16), the client centre, then sets the hover state.
  real_input::MoveMouseTo(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  plain.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(24, 16));
  ASSERT_TRUE(plain.IsHovered());
  ASSERT_TRUE(capture.Render(plain.m_hWnd));
  EXPECT_EQ(capture.Pixel(0, 0), light);
  EXPECT_EQ(capture.Pixel(47, 31), shadow);
  plain.SendMessage(WM_MOUSELEAVE);
  EXPECT_FALSE(plain.IsHovered());
  ASSERT_TRUE(capture.Render(plain.m_hWnd));
  EXPECT_NE(capture.Pixel(0, 0), light);
  // With the draw-border flag off, the button can be hovered and still shows no border.
  plain.SetDrawBorder(FALSE);
  plain.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(24, 16));
  ASSERT_TRUE(capture.Render(plain.m_hWnd));
  EXPECT_NE(capture.Pixel(0, 0), light) << "no border without the draw-border flag";
  // The last move carries the same client point as before, yet it ends the hover. The button goes
  // by where the real cursor is, not by the point in the message.
  real_input::MoveMouseTo(POINT{rc.right + 200, rc.bottom + 200});
  plain.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(24, 16));
  EXPECT_FALSE(plain.IsHovered()) << "the cursor left the button";
}

// An auto-check-box template becomes an owner-drawn check-box button. Clicks alternate its check
// between 1 and 0. While checked it shows the sunken border, and its image stays at the centred
// rectangle instead of taking the press offset.
TEST_F(ImageButtonTest, CheckBoxTemplateTogglesOnEveryClickAndLooksPressedWhileChecked) {
  CImageButton check;
  ASSERT_TRUE(check.SubclassDlgItem(host.m_hWnd, kCheckId));
  ::MoveWindow(check.m_hWnd, 10, 60, 48, 32, TRUE);
  EXPECT_TRUE(check.IsCheckBox());
  EXPECT_EQ(::GetWindowLongA(check.m_hWnd, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  ASSERT_EQ(check.SetIcon(IDI_TEST_RED), 0);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  CWindowCapture capture;
  for (int click = 1; click <= 4; ++click) {
    check.SendMessage(BM_CLICK);
    // Processing pending messages before reading back lets everything the click queued take
    // effect.
    real_input::PumpFor(20);
    // Odd-numbered clicks leave the box checked: click 1 checks it, click 2 clears it, and so on.
    const bool checked = click % 2 == 1;
    EXPECT_EQ(check.GetCheck(), checked ? 1 : 0) << click;
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), checked ? 1 : 0);
    ASSERT_TRUE(capture.Render(check.m_hWnd));
    EXPECT_EQ(capture.Pixel(0, 0) == shadow, checked) << "the sunken border while checked";
    EXPECT_TRUE(SameRect(capture.FindColor(RECT{0, 0, 48, 32}, kRed), RECT{16, 8, 32, 24}))
        << "a check box's image never moves";
  }
  // Four clicks produced four notifications, so the owner drawing does not swallow BN_CLICKED.
  EXPECT_EQ(host.CountCommand(kCheckId, BN_CLICKED), 4) << "every click still reaches the parent";
  // The indeterminate state reads back as 1, and a value outside the three BST_ states reads back
  // as 0.
  check.SendMessage(BM_SETCHECK, BST_INDETERMINATE);
  EXPECT_EQ(check.GetCheck(), 1);
  check.SendMessage(BM_SETCHECK, 5);
  EXPECT_EQ(check.GetCheck(), 0);
}

namespace {
// MarkMenu and CloseMenu write these and the drop-down test reads them. The test resets only
// g_hookMenu and g_menuShown before it starts.
HMENU g_hookMenu = nullptr;
UINT g_hookMenuId = 0;
bool g_menuShown = false;
UINT g_secondState = 0;

// The hook records which menu and resource id the button is about to show. It then greys the
// second item and checks the first, so the test can see whether those states reach the menu on
// screen.
void MarkMenu(HMENU menu, UINT menuId) {
  g_hookMenu = menu;
  g_hookMenuId = menuId;
  ::EnableMenuItem(menu, ID_TEST_MENU_SECOND, MF_BYCOMMAND | MF_GRAYED);
  ::CheckMenuItem(menu, ID_TEST_MENU_FIRST, MF_BYCOMMAND | MF_CHECKED);
}

// The class "#32768" is the system's popup-menu window. Until the menu is visible the callback
// returns and the timer fires again. Once it is visible, the callback stops its own timer, reads
// the second item's state from the live menu, and ends the menu.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
  HWND menuWindow = ::FindWindowA("#32768", nullptr);
  if (menuWindow == nullptr || !::IsWindowVisible(menuWindow)) return;
  ::KillTimer(nullptr, id);
  g_menuShown = true;
  g_secondState = ::GetMenuState(g_hookMenu, ID_TEST_MENU_SECOND, MF_BYCOMMAND);
  ::EndMenu();
}
}  // namespace

// A button with a menu shows it on a real click, passes the menu through the hook first, and sends
// the parent no BN_CLICKED. Removing the menu turns clicks back into notifications.
TEST_F(ImageButtonTest, DropDownMenuShowsWithTheHookStatesAndSendsNoClick) {
  g_hookMenu = nullptr;
  g_menuShown = false;
  CImageButton::SetMenuStateHook(&MarkMenu);
  ASSERT_NE(plain.SetMenu(IDR_TEST_DROPMENU, host.m_hWnd)->GetSafeHmenu(), nullptr);
  RECT rc = {};
  plain.GetWindowRect(&rc);
  real_input::FocusWindow(host.m_hWnd);
  real_input::MoveMouseTo(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  // The thread timer, created with no window, is dispatched from whatever message loop is running
  // on this thread, including the menu's own loop.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, &CloseMenu);
  real_input::LeftButtonDown();
  real_input::LeftButtonUp();
  real_input::PumpFor(300);
  ::KillTimer(nullptr, timer);
  EXPECT_TRUE(g_menuShown);
  EXPECT_EQ(g_hookMenuId, static_cast<UINT>(IDR_TEST_DROPMENU));
  EXPECT_NE(g_hookMenu, nullptr);
  EXPECT_TRUE(g_secondState & MF_GRAYED) << "the hook's state is what shows";
  EXPECT_EQ(host.CountCommand(kPlainId, BN_CLICKED), 0);
  plain.SetMenu(0, nullptr);
  plain.SendMessage(BM_CLICK);
  real_input::PumpFor(20);
  EXPECT_EQ(host.CountCommand(kPlainId, BN_CLICKED), 1) << "without a menu the click goes through";
}

// A BS_DEFPUSHBUTTON template makes a default image button and gets the matching dialog code.
// BM_SETSTYLE switches between default and not while the button type stays owner-draw. Disabling
// the focused button moves the focus to the next tab stop.
TEST_F(ImageButtonTest, DefaultButtonStyleAndDisablingMovesTheFocus) {
  CImageButton ok, other;
  ASSERT_TRUE(ok.SubclassDlgItem(host.m_hWnd, kDefaultId));
  ASSERT_TRUE(other.SubclassDlgItem(host.m_hWnd, kOtherId));
  EXPECT_TRUE(ok.IsDefault());
  EXPECT_TRUE(ok.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);
  EXPECT_TRUE(other.SendMessage(WM_GETDLGCODE) & DLGC_UNDEFPUSHBUTTON);
  ok.SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  EXPECT_FALSE(ok.IsDefault());
  EXPECT_EQ(::GetWindowLongA(ok.m_hWnd, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  ok.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_TRUE(ok.IsDefault());
  real_input::FocusWindow(ok.m_hWnd);
  ASSERT_EQ(::GetFocus(), ok.m_hWnd);
  ok.EnableWindow(FALSE);
  EXPECT_EQ(::GetFocus(), other.m_hWnd) << "the focus moves to the next tab stop";
  ASSERT_EQ(ok.SetTooltipText("Accept"), 0);
  ASSERT_NE(ok.GetToolTipWindow(), nullptr);
  // Setting the tooltip text again replaces the tool's text instead of adding a second tool.
  EXPECT_EQ(::SendMessageA(ok.GetToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 1);
  ok.SetTooltipText("Accept again");
  EXPECT_EQ(::SendMessageA(ok.GetToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 1);
}

// The button is created with a caption and a grey second image, then rendered 1000 times. Midway
// it switches to bitmaps with a dark variant. After the window is destroyed and the object goes
// out of scope, the live GDI count must be back where it started.
TEST_F(ImageButtonTest, NoGdiObjectLeftBehind) {
  const long before = GetLiveGdiObjectCount();
  {
    CImageButton button;
    ASSERT_TRUE(button.Create("Caption", WS_CHILD | WS_VISIBLE, RECT{100, 10, 180, 40}, host.m_hWnd, 600));
    ASSERT_EQ(button.SetIcon(IDI_TEST_RED, CImageButton::kGreyImage), 0);
    CWindowCapture capture;
    for (int i = 0; i < 1000; ++i) {
      if (i == 500) {
        ASSERT_EQ(button.SetBitmaps(IDB_TEST_BLUEBOX, RGB(255, 0, 255), CImageButton::kDarkImage, 0), 0);
      }
      // The button is disabled whenever i is a multiple of 3 (0, 3, 6, ...), so the grey and the
      // normal images are both drawn many times.
      button.EnableWindow(i % 3 != 0);
      ASSERT_TRUE(capture.Render(button.m_hWnd));
    }
    button.DestroyWindow();
  }
  EXPECT_EQ(GetLiveGdiObjectCount(), before);
}

namespace {
// The tooltip windows of this thread owned by the given window (a tip made
// for a child button is owned by its top-level window).
int TipWindowsOf(HWND owner) {
  // Search carries the owner and a running count into the callback through LPARAM, because a
  // lambda with no captures is what converts to the enumeration callback.
  struct Search {
    HWND owner;
    int count;
  } search = {owner, 0};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        char name[64] = {};
        ::GetClassNameA(window, name, sizeof(name));
        // Window classes are compared without regard to case, and only tips owned by the given
        // window are counted.
        if (lstrcmpiA(name, TOOLTIPS_CLASSA) == 0 && ::GetWindow(window, GW_OWNER) == s->owner) ++s->count;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.count;
}

// Reads the text the tip holds for the tool identified by the button window and id 1. The buffer's
// size goes in wParam.
std::string TipText(HWND tip, HWND button) {
  char text[128] = {};
  TOOLINFOA ti = {};
  ti.cbSize = sizeof(ti);
  ti.hwnd = button;
  ti.uId = 1;
  ti.lpszText = text;
  ::SendMessageA(tip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&ti));
  return text;
}
}  // namespace

// A button's tip window is made when the mouse first comes over it, with
// the last text set before; a button nobody points at has none.
TEST_F(ImageButtonTest, TheTipWindowIsMadeWhenTheMouseFirstComesOver) {
  // Two texts are set before the mouse comes over the button. No tip window exists yet.
  ASSERT_EQ(plain.SetTooltipText("First"), 0);
  ASSERT_EQ(plain.SetTooltipText("Second"), 0);
  EXPECT_EQ(TipWindowsOf(host.m_hWnd), 0);
  ::SendMessageA(plain.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  // The first move creates exactly one tip, owned by the host dialog. It holds only the last text.
  ASSERT_EQ(TipWindowsOf(host.m_hWnd), 1);
  HWND tip = plain.GetToolTipWindow();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_EQ(TipText(tip, plain.m_hWnd), "Second");
  // Later moves and texts use the same window.
  ::SendMessageA(plain.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
  plain.SetTooltipText("Third");
  EXPECT_EQ(TipWindowsOf(host.m_hWnd), 1);
  EXPECT_EQ(TipText(tip, plain.m_hWnd), "Third");
  // Without a text the mouse makes nothing.
  CImageButton other;
  ASSERT_TRUE(other.SubclassDlgItem(host.m_hWnd, kOtherId));
  ::SendMessageA(other.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  // The count stays at 1, the tip made for the plain button.
  EXPECT_EQ(TipWindowsOf(host.m_hWnd), 1);
  EXPECT_EQ(other.GetToolTipWindow(), nullptr);
}
