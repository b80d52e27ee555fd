// The balloon tip over a dialog's edit as real windows: the tracking tooltip
// it shows, the keys (real input through the thread's hooks), clicks,
// focus changes and time-out that close it, one balloon at a time; and the
// tooltip edit's own behaviour.
#include <gtest/gtest.h>

#include <string>

#include "controls/tray/BalloonTip.h"
#include "controls/edits/ToolTipEdit.h"
#include "framework/Dialog.h"
#include "framework/DialogTemplate.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"

namespace {
enum { kEdit = 201, kOther = 202 };

// An edit that counts the keys that reach it.
class CountingEdit : public CToolTipEdit {
public:
  // One counter per key, indexed by the low byte of the virtual-key code, so a test can compare a
  // key's count before and after a balloon to see whether the key reached the edit.
  int keyDowns[256] = {};

protected:
  // Counts each WM_KEYDOWN before the base class sees it, so a key the balloon swallows earlier in
  // the chain leaves its counter unchanged.
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    // Masking with 0xFF keeps the index inside the 256 counters whatever the message carries.
    if (msg == WM_KEYDOWN) ++keyDowns[wp & 0xFF];
    return CToolTipEdit::WindowProc(msg, wp, lp);
  }
};

// A modeless dialog that counts OK and Cancel instead of closing, so a test can tell whether Enter
// or Esc reached the dialog manager while the dialog stays up.
class BalloonDialog : public CDialog {
public:
  CDialogTemplate tmpl{"Balloon", WS_POPUP | WS_CAPTION | WS_VISIBLE, 30, 30, 200, 90};
  CountingEdit edit;
  int cancels = 0, oks = 0;
  BalloonDialog() {
    // The first edit starts with the five characters "12345"; the select-on-focus test expects a
    // selection of 0 to 5 from this.
    tmpl.AddItem("EDIT", "12345", kEdit, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 120,
                 14);
    tmpl.AddItem("EDIT", "other", kOther, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 40, 120,
                 14);
    SetTemplate(tmpl.Get());
  }

protected:
  bool OnInitDialog() override {
    // Subclassing the template's kEdit control lets the CountingEdit see its messages and gives
    // the tooltip edit a window to work on.
    edit.SubclassWindow(GetDlgItem(kEdit));
    return true;
  }
  // Counting replaces closing, so the dialog is still open for the next case after Enter or Esc.
  void OnOK() override { ++oks; }
  void OnCancel() override { ++cancels; }
};

// Pumps like a modeless dialog's loop, so Esc and Enter reach the dialog
// manager as they would in the program.
void PumpDialog(HWND dialog, DWORD ms) {
  // The tick difference is unsigned, so it still comes out right if the tick count wraps during
  // the wait.
  DWORD start = ::GetTickCount();
  do {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Messages the dialog manager handles (Esc, Enter, Tab, arrows) are consumed here and must
      // not be dispatched a second time.
      if (::IsDialogMessageA(dialog, &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  } while (::GetTickCount() - start < ms);
}

// Counts the calling thread's top-level windows of the balloon's class; Closed() expects zero
// after every close, and the replacement test expects exactly one.
int CountBalloonWindows() {
  int count = 0;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND hwnd, LPARAM lp) -> BOOL {
        char cls[64] = {};
        ::GetClassNameA(hwnd, cls, sizeof(cls));
        // A capture-less lambda converts to the enumeration callback, so the counter travels
        // through the LPARAM instead.
        if (std::string(cls) == "XBalloonMsg") ++*reinterpret_cast<int*>(lp);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

// The tool's text as the tooltip holds it (the wide form reads up to 1023
// characters).
std::string ToolText(HWND tip, HWND owner, UINT_PTR id) {
  // Static so the large buffer stays off the stack; clearing its first character makes a tooltip
  // that writes nothing read back as an empty string.
  static WCHAR buf[4096];
  buf[0] = 0;
  TOOLINFOW ti = {};
  ti.cbSize = sizeof(ti);
  ti.hwnd = owner;
  ti.uId = id;
  ti.lpszText = buf;
  ::SendMessageW(tip, TTM_GETTEXTW, 4096, reinterpret_cast<LPARAM>(&ti));
  std::string s;
  // Each wide character is narrowed by truncation, which is enough for the ASCII texts these tests
  // compare.
  for (const WCHAR* p = buf; *p; ++p) s += static_cast<char>(*p);
  return s;
}

class BalloonTipTest : public ::testing::Test {
protected:
  BalloonDialog dlg;
  void SetUp() override {
    ASSERT_TRUE(dlg.Create());
    // Focus is set by real input and then pumped, so activation and focus have settled before any
    // balloon is shown.
    real_input::FocusWindow(dlg.edit.m_hWnd);
    PumpDialog(dlg.m_hWnd, 50);
  }
  void TearDown() override {
    // Any balloon left by a test goes first, while the dialog whose window procedure it replaced
    // still exists.
    DestroyBalloon();
    dlg.DestroyWindow();
    real_input::PumpFor(50);
  }
  // Shows a balloon over the edit and checks it is up.
  HWND Show(const char* text, UINT seconds = 0) {
    // A time-out of 0 seconds means the balloon stays until something closes it, as the time-out
    // test shows.
    EXPECT_TRUE(ShowBalloon(text, dlg.m_hWnd, kEdit, seconds));
    PumpDialog(dlg.m_hWnd, 50);
    HWND tip = GetBalloonToolTip();
    EXPECT_NE(tip, nullptr);
    return tip;
  }
  bool Closed(HWND tip) {
    PumpDialog(dlg.m_hWnd, 50);
    // All four must hold: no balloon window, no balloon tooltip, the old tooltip handle destroyed,
    // and no balloon-class window left on the thread.
    return GetBalloonWindow() == nullptr && GetBalloonToolTip() == nullptr && !::IsWindow(tip) &&
           CountBalloonWindows() == 0;
  }
};

TEST_F(BalloonTipTest, ShowsATrackingBalloonToolTipOverTheEdit) {
  // Saved to check that showing the balloon replaces the dialog's window procedure and that
  // closing it puts this one back.
  WNDPROC before = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(dlg.m_hWnd, GWLP_WNDPROC));
  HWND tip = Show("Enter a number from 1 to 10");
  ASSERT_TRUE(::IsWindow(tip));
  EXPECT_TRUE(::IsWindowVisible(tip));
  char cls[64] = {};
  ::GetClassNameA(tip, cls, sizeof(cls));
  EXPECT_STREQ(cls, TOOLTIPS_CLASSA);
  EXPECT_TRUE(::GetWindowLongA(tip, GWL_STYLE) & TTS_BALLOON);
  // The balloon's tooltip holds its text under the dialog's handle with tool id 10001; the later
  // tests read it the same way.
  EXPECT_EQ(ToolText(tip, dlg.m_hWnd, 10001), "Enter a number from 1 to 10");
  EXPECT_STREQ(GetBalloonTitle(), "Tarnwick Free");

  HWND window = GetBalloonWindow();
  ASSERT_NE(window, nullptr);
  ::GetClassNameA(window, cls, sizeof(cls));
  EXPECT_STREQ(cls, "XBalloonMsg");
  EXPECT_EQ(::GetWindow(window, GW_OWNER), dlg.m_hWnd);
  // The balloon takes neither the activation nor the focus from the dialog.
  EXPECT_EQ(::GetFocus(), dlg.edit.m_hWnd);
  // The dialog's messages pass through the balloon while it shows.
  EXPECT_NE(reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(dlg.m_hWnd, GWLP_WNDPROC)), before);

  DestroyBalloon();
  EXPECT_TRUE(Closed(tip));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(dlg.m_hWnd, GWLP_WNDPROC)), before);
}

TEST_F(BalloonTipTest, EscapeByRealInputClosesItAndTheDialogNeverSeesTheKey) {
  HWND tip = Show("Refused");
  real_input::KeyDown(VK_ESCAPE);
  real_input::KeyUp(VK_ESCAPE);
  PumpDialog(dlg.m_hWnd, 150);
  EXPECT_TRUE(Closed(tip));
  EXPECT_EQ(dlg.cancels, 0);
  // The key closed the balloon and went no further: neither the edit nor the dialog's cancel
  // handler saw it.
  EXPECT_EQ(dlg.edit.keyDowns[VK_ESCAPE], 0);

  // Without a balloon the same key reaches the dialog.
  real_input::FocusWindow(dlg.edit.m_hWnd);
  real_input::KeyDown(VK_ESCAPE);
  real_input::KeyUp(VK_ESCAPE);
  PumpDialog(dlg.m_hWnd, 150);
  EXPECT_EQ(dlg.cancels, 1);
}

TEST_F(BalloonTipTest, KeysCloseItAndOnlyTheNavigationKeysAreSwallowed) {
  struct Case {
    WORD vk;
    bool swallowed;
  };
  // Swallowed keys close the balloon without reaching the edit; the others close it and still
  // reach the edit once.
  const Case cases[] = {{VK_RETURN, true}, {VK_TAB, true}, {VK_DOWN, true}, {VK_LEFT, true},
                        {VK_F1, true},     {'A', false},   {VK_HOME, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    real_input::FocusWindow(dlg.edit.m_hWnd);
    const int before = dlg.edit.keyDowns[c.vk];
    const int oks = dlg.oks;
    HWND tip = Show("Refused");
    real_input::KeyDown(c.vk);
    real_input::KeyUp(c.vk);
    PumpDialog(dlg.m_hWnd, 150);
    EXPECT_TRUE(Closed(tip));
    EXPECT_EQ(dlg.edit.keyDowns[c.vk] - before, c.swallowed ? 0 : 1);
    // Enter is swallowed, so the default button never fired.
    EXPECT_EQ(dlg.oks, oks);                   // Enter never reached the dialog's default button
    EXPECT_EQ(::GetFocus(), dlg.edit.m_hWnd);  // Tab and arrows did not move on
  }
}

TEST_F(BalloonTipTest, ModifierKeysAloneLeaveItOpen) {
  HWND tip = Show("Refused");
  real_input::KeyDown(VK_SHIFT);
  real_input::KeyUp(VK_SHIFT);
  real_input::KeyDown(VK_CONTROL);
  real_input::KeyUp(VK_CONTROL);
  PumpDialog(dlg.m_hWnd, 150);
  EXPECT_TRUE(::IsWindow(tip));
  EXPECT_EQ(GetBalloonToolTip(), tip);
}

TEST_F(BalloonTipTest, AClickClosesIt) {
  HWND tip = Show("Refused");
  RECT rc = {};
  ::GetWindowRect(dlg.GetDlgItem(kOther), &rc);
  // Screen coordinates of the other edit's centre, taken from its window rectangle.
  real_input::MoveMouseTo(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  real_input::LeftButtonDown();
  real_input::LeftButtonUp();
  EXPECT_TRUE(Closed(tip));
}

TEST_F(BalloonTipTest, TheDialogLosingActivationOrFocusOrScrollingClosesIt) {
  const UINT messages[] = {WM_KILLFOCUS, WM_ACTIVATE, WM_VSCROLL, WM_HSCROLL, WM_ENTERMENULOOP};
  for (UINT msg : messages) {
    SCOPED_TRACE(msg);
    HWND tip = Show("Refused");
    ::SendMessageA(dlg.m_hWnd, msg, msg == WM_ACTIVATE ? WA_INACTIVE : 0, 0);
    EXPECT_TRUE(Closed(tip));
  }
  // A real change of the active window.
  HWND tip = Show("Refused");
  HWND other = ::CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE | WS_CAPTION, 400, 400, 100, 60,
                                 nullptr, nullptr, nullptr, nullptr);
  ::SetForegroundWindow(other);
  ::SetActiveWindow(other);
  EXPECT_TRUE(Closed(tip));
  ::DestroyWindow(other);
}

TEST_F(BalloonTipTest, TheTimeOutClosesItAndNoTimeOutKeepsIt) {
  HWND stays = Show("Stays");
  // With no time-out the balloon is still the same visible tooltip after 1.3 seconds.
  PumpDialog(dlg.m_hWnd, 1300);
  EXPECT_EQ(GetBalloonToolTip(), stays);
  EXPECT_TRUE(::IsWindowVisible(stays));

  HWND tip = Show("Goes", 1);
  // A one-second time-out must close the balloon well inside the 15-second limit.
  EXPECT_TRUE(PumpUntil([&] { return GetBalloonWindow() == nullptr; }, 15000));
  EXPECT_TRUE(Closed(tip));
}

TEST_F(BalloonTipTest, ASecondBalloonReplacesTheFirst) {
  HWND first = Show("First");
  // The second call must replace the first balloon, not stack on it: the old tooltip is destroyed
  // and one balloon window remains.
  HWND second = Show("Second");
  EXPECT_NE(first, second);
  PumpDialog(dlg.m_hWnd, 100);
  EXPECT_FALSE(::IsWindow(first));
  EXPECT_TRUE(::IsWindowVisible(second));
  EXPECT_EQ(ToolText(second, dlg.m_hWnd, 10001), "Second");
  EXPECT_EQ(CountBalloonWindows(), 1);
}

TEST_F(BalloonTipTest, NoBalloonForAnEmptyTextANullDialogOrAMissingControl) {
  // Each call is refused: empty text, null text, null dialog, and a control id the dialog does not
  // have.
  EXPECT_FALSE(ShowBalloon("", dlg.m_hWnd, kEdit, 0));
  EXPECT_FALSE(ShowBalloon(nullptr, dlg.m_hWnd, kEdit, 0));
  EXPECT_FALSE(ShowBalloon("Text", nullptr, kEdit, 0));
  EXPECT_FALSE(ShowBalloon("Text", dlg.m_hWnd, 999, 0));
  PumpDialog(dlg.m_hWnd, 50);
  EXPECT_EQ(CountBalloonWindows(), 0);
  EXPECT_EQ(GetBalloonToolTip(), nullptr);
}

TEST_F(BalloonTipTest, LongTextsAreCutAndTheExecutableCanTitleIt) {
  std::string text(5000, 'x');
  BalloonTipArgs args;
  args.title = kBalloonTitleFromExe;
  args.text = text.c_str();
  args.control = dlg.edit.m_hWnd;
  args.parent = dlg.m_hWnd;
  ASSERT_TRUE(ShowBalloonTip(args));
  HWND tip = GetBalloonToolTip();
  EXPECT_TRUE(::IsWindowVisible(tip));
  // 5000 characters come back as 3998, and a 700-character title as 498.
  EXPECT_EQ(std::string(GetBalloonText()), std::string(3998, 'x'));
  EXPECT_STREQ(GetBalloonTitle(), "controls_tests");

  std::string title(700, 't');
  args.title = title.c_str();
  args.text = "short";
  ASSERT_TRUE(ShowBalloonTip(args));
  EXPECT_EQ(std::string(GetBalloonTitle()), std::string(498, 't'));
}

// Focus moves away and back so that the edit's own focus handling runs each time.
TEST_F(BalloonTipTest, TheEditSelectsAllOnFocusUnlessTurnedOff) {
  ::SetFocus(dlg.GetDlgItem(kOther));
  ::SendMessageA(dlg.edit.m_hWnd, EM_SETSEL, 1, 1);
  ::SetFocus(dlg.edit.m_hWnd);
  DWORD start = 0, end = 0;
  ::SendMessageA(dlg.edit.m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 5u);

  dlg.edit.SetSelectOnFocus(FALSE);
  ::SetFocus(dlg.GetDlgItem(kOther));
  ::SendMessageA(dlg.edit.m_hWnd, EM_SETSEL, 2, 2);
  ::SetFocus(dlg.edit.m_hWnd);
  ::SendMessageA(dlg.edit.m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 2u);
}

TEST_F(BalloonTipTest, TheEditsToolTipTextIsCutAt1023) {
  EXPECT_TRUE(dlg.edit.SetToolTipText("Amount in the item's currency"));
  CToolTipCtrl& tip = dlg.edit.GetToolTip();
  ASSERT_TRUE(tip.IsWindow());
  // The edit's tool is keyed by its own window handle, under the dialog.
  const UINT_PTR id = reinterpret_cast<UINT_PTR>(dlg.edit.m_hWnd);
  EXPECT_EQ(ToolText(tip.m_hWnd, dlg.m_hWnd, id), "Amount in the item's currency");
  std::string longText(2000, 'y');
  EXPECT_TRUE(dlg.edit.SetToolTipText(longText.c_str()));
  // Setting a second text replaces the tool rather than adding another, and 2000 characters are
  // cut to 1023.
  EXPECT_EQ(tip.GetToolCount(), 1);
  EXPECT_EQ(ToolText(tip.m_hWnd, dlg.m_hWnd, id), std::string(1023, 'y'));
}

TEST_F(BalloonTipTest, TheEditShowsABalloonOverItself) {
  // The edit's own ShowBalloon uses the same tool id 10001 under the dialog as the free function.
  ASSERT_TRUE(dlg.edit.ShowBalloon("Too high", 0));
  HWND tip = GetBalloonToolTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(ToolText(tip, dlg.m_hWnd, 10001), "Too high");
}
}  // namespace
