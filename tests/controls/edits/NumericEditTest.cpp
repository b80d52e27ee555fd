// The numeric and filter edits driven by real key strokes and the clipboard:
// the formatted text, the caret, the sign, paste filtering and the change
// notices the host receives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "controls/edits/FilterEdit.h"
#include "framework/App.h"
#include "controls/edits/NumericEdit.h"
#include "tests/controls/edits/EditTestSupport.h"
#include "tests/controls/WidgetTestHost.h"
#include "tests/support/WindowCapture.h"

using namespace edit_test;

namespace {
// Control id of the edit under test; the numeric template also holds a second, left-aligned edit
// at kEditId + 1, and the filter and Escape dialogs reuse the same id.
constexpr int kEditId = 200;

// Opens a dialog with two edits, takes over the first (right-aligned) one as a CNumericEdit and
// gives it the focus, so the Type and PressKey strokes from edit_test land in it.
class NumericEditTest : public ::testing::Test {
protected:
  void SetUp() override {
    CDialogTemplate tmpl("Numbers", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 80);
    tmpl.AddItem("EDIT", "", kEditId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_RIGHT, 10, 10, 100,
                 14);
    tmpl.AddItem("EDIT", "", kEditId + 1, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 30, 100, 14);
    // A fatal failure here skips the test body, so no test runs against a missing window.
    ASSERT_TRUE(host.Open(tmpl));
    // Subclass can replace the window (see the next test), so every later use goes through
    // edit.m_hWnd rather than an old handle.
    ASSERT_TRUE(edit.Subclass(host.GetDlgItem(kEditId)));
    real_input::FocusWindow(edit.m_hWnd);
  }
  void TearDown() override { host.DestroyWindow(); }
  // EN_CHANGE commands the host has recorded from kEditId so far; tests compare counts before and
  // after a stroke to count its notices.
  int Changes() const { return host.CountCommand(kEditId, EN_CHANGE); }

  CWidgetTestHost host;
  CNumericEdit edit;
};
}  // namespace

TEST_F(NumericEditTest, AnEditMadeLeftAlignedIsMadeAgainRightAligned) {
  // An edit takes its alignment when it is made: the box taken over from a
  // left-aligned template edit stands in its place, right-aligned, with the
  // id, font and tab position it had.
  HWND left = host.GetDlgItem(kEditId + 1);
  // The sibling before the left edit in window order, kept to check that the new box takes the
  // same tab position.
  HWND before = ::GetWindow(left, GW_HWNDPREV);
  const HFONT font = reinterpret_cast<HFONT>(::SendMessageA(left, WM_GETFONT, 0, 0));
  RECT was = {};
  ::GetWindowRect(left, &was);
  CNumericEdit other;
  // Taking over a left-aligned edit destroys that window and puts a new right-aligned one in its
  // place, so `left` is stale after this call.
  ASSERT_TRUE(other.Subclass(left));
  // The id is looked up again because the handle has changed; it must now be the new window.
  HWND now = host.GetDlgItem(kEditId + 1);
  EXPECT_EQ(now, other.m_hWnd);
  EXPECT_FALSE(::IsWindow(left));
  EXPECT_TRUE(::GetWindowLongA(now, GWL_STYLE) & ES_RIGHT);
  EXPECT_EQ(::GetWindow(now, GW_HWNDPREV), before);
  EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageA(now, WM_GETFONT, 0, 0)), font);
  RECT is = {};
  ::GetWindowRect(now, &is);
  EXPECT_TRUE(::EqualRect(&was, &is));
  // Puts a figure in the new box so the capture below has dark pixels whose position can be
  // measured.
  other.SetDoubleValue(7, 0);
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(now));
  // Bounding box of the black pixels over the whole capture; an empty box would mean nothing was
  // drawn.
  const RECT ink = capture.FindColor(RECT{0, 0, capture.Width(), capture.Height()}, RGB(0, 0, 0));
  ASSERT_FALSE(::IsRectEmpty(&ink));
  // With right alignment the figure's left edge lies past the middle of the box.
  EXPECT_GT(ink.left, capture.Width() / 2) << "the figure stands at the right edge";
}

// The leading blank is the sign slot and the default format shows two decimals; typing keeps the
// caret just before the point, so "5" then "7" build the whole part (" 57.00") and ".3" moves past
// the point into the decimals.
TEST_F(NumericEditTest, NewControlShowsZeroAndTypingAFigureKeepsTheCaretBeforeThePoint) {
  EXPECT_EQ(Text(edit.m_hWnd), " 0.00");
  const int before = Changes();
  Type("5");
  EXPECT_EQ(Text(edit.m_hWnd), " 5.00");
  // Caret index 2 is the point's index in " 5.00", so the next figure goes in before the point.
  EXPECT_EQ(Selection(edit.m_hWnd).x, 2);
  EXPECT_EQ(Text(edit.m_hWnd)[2], '.');
  EXPECT_GT(Changes(), before);
  int last = Changes();
  Type("7");
  EXPECT_EQ(Text(edit.m_hWnd), " 57.00");
  EXPECT_EQ(Changes(), last + 1) << "one change notice after every key";
  last = Changes();
  Type(".3");
  EXPECT_EQ(Text(edit.m_hWnd), " 57.30");
  EXPECT_GT(Changes(), last);
  EXPECT_DOUBLE_EQ(edit.GetDoubleValue(), 57.3);
  // The integer read of 57.3 gives 57.
  EXPECT_EQ(edit.GetIntValue(), 57);
}

// SetFormat(3, 0, 0) leaves room for three figures and no decimals, so the fourth typed figure is
// ignored.
TEST_F(NumericEditTest, FormatOfThreeDigitsDropsTheFourth) {
  edit.SetFormat(3, 0, 0);
  EXPECT_EQ(Text(edit.m_hWnd), " 0");
  Type("1234");
  EXPECT_EQ(Text(edit.m_hWnd), " 123");
  EXPECT_EQ(edit.GetIntValue(), 123);
}

// The first character holds the sign: "-" turns it into '-' even on zero, giving a negative zero
// whose sign bit is set yet which compares equal to 0.0; "+" turns it back into a blank.
TEST_F(NumericEditTest, MinusOnZeroGivesNegativeZero) {
  Type("-");
  EXPECT_EQ(Text(edit.m_hWnd), "-0.00");
  EXPECT_TRUE(std::signbit(edit.GetDoubleValue()));
  EXPECT_EQ(edit.GetDoubleValue(), 0.0);
  EXPECT_EQ(edit.GetIntValue(), 0);
  Type("+");
  EXPECT_EQ(Text(edit.m_hWnd), " 0.00");
  // Letters, '*' and '/' leave the text unchanged.
  Type("ab*/");
  EXPECT_EQ(Text(edit.m_hWnd), " 0.00") << "other characters are dropped";
}

// Pastes keep only the number's characters: "abc" adds nothing, and "3.4" goes in at the caret
// after "12", so the figures join the whole part and the ".4" the decimals, giving " 123.40".
TEST_F(NumericEditTest, PastesAreFilteredIntoTheNumber) {
  edit.SendMessage(EM_SETSEL, 0, -1);
  Paste(edit.m_hWnd, "12");
  EXPECT_EQ(Text(edit.m_hWnd), " 12.00");
  Paste(edit.m_hWnd, "abc");
  EXPECT_EQ(Text(edit.m_hWnd), " 12.00");
  Paste(edit.m_hWnd, "3.4");
  EXPECT_EQ(Text(edit.m_hWnd), " 123.40");
  EXPECT_DOUBLE_EQ(edit.GetDoubleValue(), 123.4);
  edit.SendMessage(EM_SETSEL, 0, -1);
  // A paste far longer than any number is cut, and the text stays under 64 characters.
  Paste(edit.m_hWnd, std::string(5000, '9'));
  EXPECT_LT(Text(edit.m_hWnd).size(), 64u) << "a paste of any length stays inside the text";
}

// Backspace and Delete remove a figure without breaking the layout: a removed decimal becomes 0,
// and clearing the whole selection returns to " 0.00".
TEST_F(NumericEditTest, BackspaceAndDeleteKeepTheNumberValid) {
  Type("123.45");
  EXPECT_EQ(Text(edit.m_hWnd), " 123.45");
  real_input::PressKey(VK_BACK);
  // The caret sits after the last decimal, so Backspace clears the 5, which is refilled as 0.
  EXPECT_EQ(Text(edit.m_hWnd), " 123.40");
  // Caret at index 3, just after the '2' of " 123.40": Backspace removes that figure and leaves
  // the caret at 2, before the 3.
  edit.SendMessage(EM_SETSEL, 3, 3);
  real_input::PressKey(VK_BACK);
  EXPECT_EQ(Text(edit.m_hWnd), " 13.40");
  EXPECT_EQ(Selection(edit.m_hWnd).x, 2);
  edit.SendMessage(EM_SETSEL, 0, -1);
  real_input::PressKey(VK_DELETE);
  EXPECT_EQ(Text(edit.m_hWnd), " 0.00");
}

TEST_F(NumericEditTest, MessagesSetAndReadTheValueWithinTheirBuffers) {
  // With wParam 0, WM_NUMEDIT_TEXT sets the value from the string; the shown text is reformatted
  // to two decimals.
  edit.SendMessage(WM_NUMEDIT_TEXT, 0, reinterpret_cast<LPARAM>("-42.5"));
  EXPECT_EQ(Text(edit.m_hWnd), "-42.50");
  char buffer[8];
  memset(buffer, 'x', sizeof(buffer));
  // Low word 1 reads the text back and the high word 4 is the buffer size: "-42" and its
  // terminator fill exactly four bytes, so the decimals are cut and buffer[4] keeps its 'x'.
  edit.SendMessage(WM_NUMEDIT_TEXT, MAKEWPARAM(1, 4), reinterpret_cast<LPARAM>(buffer));
  EXPECT_STREQ(buffer, "-42");
  EXPECT_EQ(buffer[4], 'x') << "nothing written past the given size";
  double value = 7.25;
  // WM_NUMEDIT_VALUE takes a pointer to a double: wParam 0 sets the value and wParam 1 writes it
  // back.
  edit.SendMessage(WM_NUMEDIT_VALUE, 0, reinterpret_cast<LPARAM>(&value));
  EXPECT_EQ(Text(edit.m_hWnd), " 7.25");
  double out = 0;
  edit.SendMessage(WM_NUMEDIT_VALUE, 1, reinterpret_cast<LPARAM>(&out));
  EXPECT_DOUBLE_EQ(out, 7.25);
  EXPECT_EQ(edit.SendMessage(WM_NUMEDIT_QUERY), 0);
  // 1e70 needs more characters than the text holds, so SetDoubleValue returns false and the
  // previous text stays.
  EXPECT_FALSE(edit.SetDoubleValue(1e70, 0)) << "a value whose text does not fit is refused";
  EXPECT_EQ(Text(edit.m_hWnd), " 7.25");
  // With grouping set, the whole part is split into groups of three by blanks.
  edit.SetGrouping(1);
  EXPECT_TRUE(edit.SetDoubleValue(1234567.89, 0));
  EXPECT_EQ(Text(edit.m_hWnd), " 1 234 567.89");
  EXPECT_DOUBLE_EQ(edit.GetDoubleValue(), 1234567.89);
}

// With EM_SETREADONLY set, neither typed figures, the sign key nor a paste change the default
// text.
TEST_F(NumericEditTest, ReadOnlyControlTakesNoInput) {
  edit.SendMessage(EM_SETREADONLY, TRUE);
  Type("9-");
  edit.SendMessage(EM_SETSEL, 0, -1);
  Paste(edit.m_hWnd, "55");
  EXPECT_EQ(Text(edit.m_hWnd), " 0.00");
}

namespace {
// One auto-scrolling edit taken over with SubclassWindow and given the focus; unlike the numeric
// fixture the window is not replaced.
class FilterEditTest : public ::testing::Test {
protected:
  void SetUp() override {
    CDialogTemplate tmpl("Filter", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 60);
    tmpl.AddItem("EDIT", "", kEditId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10,
                 150, 14);
    ASSERT_TRUE(host.Open(tmpl));
    ASSERT_TRUE(edit.SubclassWindow(host.GetDlgItem(kEditId)));
    real_input::FocusWindow(edit.m_hWnd);
  }
  void TearDown() override { host.DestroyWindow(); }

  CWidgetTestHost host;
  CFilterEdit edit;
};
}  // namespace

// With item-number pastes on, a pasted item link gives just its item number, other text gives only
// its digits, and text without digits gives an empty box.
TEST_F(FilterEditTest, ItemNumberPasteKeepsTheNumberOrTheDigits) {
  edit.SetItemNumberPaste(1);
  struct Case {
    const char* clip;
    const char* expected;
  } cases[] = {
      {"https://www.ebay.com/itm/Some-Title-/123456789012?hash=item1", "123456789012"},
      {"http://cgi.ebay.com/ws/eBayISAPI.dll?ViewItem&item=223344556677&rd=1", "223344556677"},
      {"ab 1 2 c34", "1234"},
      {"no digits", ""},
  };
  for (const Case& c : cases) {
    // Each case starts from "old", so the expected text shows that the paste replaced the whole
    // text rather than inserting into it.
    edit.SetText("old");
    Paste(edit.m_hWnd, c.clip);
    EXPECT_EQ(Text(edit.m_hWnd), c.expected) << c.clip;
  }
}

TEST_F(FilterEditTest, PlainPasteReplacesTheWholeTextCutToTheBuffer) {
  edit.SetText("keep this");
  // Only two characters are selected, yet the paste still replaces the whole text.
  edit.SendMessage(EM_SETSEL, 0, 2);
  Paste(edit.m_hWnd, "new");
  EXPECT_EQ(Text(edit.m_hWnd), "new");
  Paste(edit.m_hWnd, std::string(1000, 'a'));
  // A 1000-character paste keeps its first 255 characters.
  EXPECT_EQ(Text(edit.m_hWnd), std::string(255, 'a'));
  // GetText(10) returns ten characters of the longer text.
  EXPECT_EQ(std::string(edit.GetText(10)), std::string(10, 'a'));
  edit.SendMessage(EM_SETREADONLY, TRUE);
  // A read-only box ignores the paste and keeps its text.
  Paste(edit.m_hWnd, "ignored");
  EXPECT_EQ(Text(edit.m_hWnd), std::string(255, 'a'));
}

TEST_F(FilterEditTest, ReadsAndWritesIntegers) {
  // SetInt writes a signed decimal; GetInt reads the leading figures, so "42abc" gives 42.
  edit.SetInt(-1234);
  EXPECT_EQ(Text(edit.m_hWnd), "-1234");
  EXPECT_EQ(edit.GetInt(), -1234);
  edit.SetText("42abc");
  EXPECT_EQ(edit.GetInt(), 42);
  edit.EnableEdit(FALSE);
  EXPECT_FALSE(::IsWindowEnabled(edit.m_hWnd));
}

namespace {
// A modal dialog holding a numeric edit: Escape is posted to the edit, then
// a message that ends the dialog with its own code.
const UINT kEndProbe = WM_APP + 91;
// After the Escape key-down and character are posted to the edit, a message is posted that ends
// the dialog with 42. Posted messages come out of the queue in order, so the edit handles Escape
// before the dialog reaches kEndProbe, and a Cancel would end DoModal with a different code first.
class EscapeDialog : public CDialog {
public:
  // The template is a member, so the data passed to SetTemplate lives as long as the dialog.
  CDialogTemplate tmpl{"Numbers", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 120, 50};
  CNumericEdit edit;
  EscapeDialog() {
    tmpl.AddItem("EDIT", "", kEditId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 5, 5, 80, 12);
    SetTemplate(tmpl.Get());
  }

protected:
  bool OnInitDialog() override {
    // The edit only exists once the dialog is made, so the takeover happens here rather than in
    // the constructor.
    edit.Subclass(GetDlgItem(kEditId));
    ::PostMessageA(edit.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
    ::PostMessageA(edit.m_hWnd, WM_CHAR, VK_ESCAPE, 1);
    ::PostMessageA(m_hWnd, kEndProbe, 0, 0);
    return true;
  }
  // Every message other than kEndProbe returns false and goes on to the normal handling.
  bool OnMessage(UINT msg, WPARAM, LPARAM, LRESULT* result) override {
    if (msg != kEndProbe) return false;
    // 42 is a code the dialog gives only on kEndProbe, which lets the test tell this ending apart
    // from Cancel.
    EndDialog(42);
    *result = 0;
    return true;
  }
};
class EscapeApp : public CWinApp {
public:
  // Stays -1 unless InitInstance runs and the dialog returns.
  INT_PTR result = -1;
  bool InitInstance() override {
    EscapeDialog dlg;
    // DoModal returns only after EndDialog, with the code given to it.
    result = dlg.DoModal();
    return false;
  }
};
}  // namespace

// The app object must exist before CWinApp::Main; a result of 42 shows Main ran its InitInstance
// and that the dialog closed only through kEndProbe.
TEST(NumericEditKeys, EscapeInTheBoxDoesNotCancelItsDialog) {
  EscapeApp app;
  CWinApp::Main(::GetModuleHandleA(nullptr), "", SW_SHOW);
  EXPECT_EQ(app.result, 42) << "the dialog ended by its own message, not by Cancel";
}
