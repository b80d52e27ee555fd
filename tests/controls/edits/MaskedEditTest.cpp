// The masked amount edit: the display with separators and signs, the plain
// number as its window text, editing by real keys and the clipboard, the
// caret maps and the negative colour (pixels).
#include <gtest/gtest.h>

#include <string>

#include "controls/edits/XrMaskedEdit.h"
#include "tests/controls/edits/EditTestSupport.h"
#include "tests/controls/WidgetTestHost.h"
#include "tests/support/WindowCapture.h"

using namespace edit_test;

namespace {
constexpr int kEditId = 300;

// A dialog holding the masked edit and a plain edit with "hello" behind it in tab order, which the
// Tab and auto-advance tests move to.
class MaskedEdit : public ::testing::Test {
protected:
  void SetUp() override {
    CDialogTemplate tmpl("Amounts", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 80);
    tmpl.AddItem("EDIT", "", kEditId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 10, 100, 14);
    tmpl.AddItem("EDIT", "hello", kEditId + 1, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 30, 100,
                 14);
    ASSERT_TRUE(host.Open(tmpl));
    ASSERT_TRUE(edit.Subclass(host.GetDlgItem(kEditId)));
    // Real key strokes go to the focused window, so the masked edit takes the focus before each
    // test types into it.
    real_input::FocusWindow(edit.m_hWnd);
  }
  void TearDown() override { host.DestroyWindow(); }
  // Puts the caret before the value character of that index.
  void CaretAt(int index) {
    // Value indexes count only digits and the point; in "-1 234.50", value index 1 is display
    // position 3.
    const int pos = edit.ValueToDisplay(index);
    edit.SendMessage(EM_SETSEL, pos, pos);
  }
  // Maps the selection start back from a display position to a value index.
  int CaretIndex() { return edit.DisplayToValue(Selection(edit.m_hWnd).x); }

  CWidgetTestHost host;
  CXrMaskedEdit edit;
};
}  // namespace

TEST_F(MaskedEdit, EmptyControlShowsTheResetValue) {
  EXPECT_EQ(ShownText(edit.m_hWnd), "0.00");
  EXPECT_EQ(Text(edit.m_hWnd), "0.00");
}

TEST_F(MaskedEdit, AmountInCentsShowsSeparatorsAndReadsAsThePlainNumber) {
  ASSERT_TRUE(edit.SetAmountCents(123456));
  // 123456 cents are shown with a space as group separator, while the window text and length (7)
  // leave the separator out.
  EXPECT_EQ(ShownText(edit.m_hWnd), "1 234.56");
  EXPECT_EQ(Text(edit.m_hWnd), "1234.56");
  EXPECT_DOUBLE_EQ(edit.GetAmount(), 1234.56);
  EXPECT_EQ(edit.SendMessage(WM_GETTEXTLENGTH), 7);
  char small[8];
  memset(small, 'x', sizeof(small));
  EXPECT_EQ(edit.SendMessage(WM_GETTEXT, 4, reinterpret_cast<LPARAM>(small)), 3);
  EXPECT_STREQ(small, "123") << "the size counts the terminator";
  // The byte after the terminator keeps its 'x', so nothing is written past the given size.
  EXPECT_EQ(small[4], 'x');
  ASSERT_TRUE(edit.SetAmount(1234567.5));
  EXPECT_EQ(ShownText(edit.m_hWnd), "1 234 567.50");
  EXPECT_FALSE(edit.SetAmount(1e300)) << "a value whose text does not fit is refused";
  // After the refused value, the previous value is still in place.
  EXPECT_EQ(Text(edit.m_hWnd), "1234567.50");
}

TEST_F(MaskedEdit, ForeignCharactersAndTwoDecimalCharactersAreRefused) {
  edit.SetAmountCents(500);
  // A second decimal point makes SetWindowText fail; SetValueText reports the same refusal, and a
  // null text, by returning 0.
  EXPECT_FALSE(::SetWindowTextA(edit.m_hWnd, "1.2.3"));
  EXPECT_EQ(edit.SetValueText("12a", 0, 1), 0);
  EXPECT_EQ(edit.SetValueText(nullptr, 0, 1), 0);
  EXPECT_EQ(Text(edit.m_hWnd), "5.00");
  // Selecting everything first means a paste that is accepted replaces the whole value.
  edit.SendMessage(EM_SETSEL, 0, -1);
  Paste(edit.m_hWnd, "abc");
  EXPECT_EQ(Text(edit.m_hWnd), "5.00") << "letters pasted are refused";
  Paste(edit.m_hWnd, "1.5.5");
  EXPECT_EQ(Text(edit.m_hWnd), "5.00");
  edit.SendMessage(EM_SETSEL, 0, -1);
  // An accepted paste is padded to two decimals: "77.1" becomes "77.10".
  Paste(edit.m_hWnd, "77.1");
  EXPECT_EQ(Text(edit.m_hWnd), "77.10");
}

TEST_F(MaskedEdit, TypingDigitsInsertsAndOvertypes) {
  CaretAt(0);
  // Typed before the zero of "0.00", the 5 gives "5.00", not "50.00", and the caret index moves to
  // 1.
  Type("5");
  EXPECT_EQ(Text(edit.m_hWnd), "5.00");
  EXPECT_EQ(CaretIndex(), 1);
  Type("3");
  EXPECT_EQ(Text(edit.m_hWnd), "53.00");
  // The typed point moves the caret behind the point, so the 7 lands in the first decimal.
  Type(".7");
  EXPECT_EQ(Text(edit.m_hWnd), "53.70");
  // EN_CHANGE notifications sent to the dialog for the typing above must have been counted.
  const int changes = host.CountCommand(kEditId, EN_CHANGE);
  EXPECT_GT(changes, 0);
  Type("-");
  EXPECT_EQ(Text(edit.m_hWnd), "53.70") << "typing a minus sign changes nothing";
  // 0 turns insert mode off: typed digits overtype.
  edit.SetInsertMode(0);
  edit.SetAmountCents(123456);
  CaretAt(4);  // just before the point
  Type("9");
  EXPECT_EQ(Text(edit.m_hWnd), "1234.56") << "overtype on the point changes nothing";
  EXPECT_EQ(CaretIndex(), 5) << "the caret goes behind the point";
  CaretAt(1);
  // With overtyping, the 2 at value index 1 becomes 9.
  Type("9");
  EXPECT_EQ(Text(edit.m_hWnd), "1934.56");
}

TEST_F(MaskedEdit, BackspaceBehindThePointOnlyStepsOverIt) {
  edit.SetAmountCents(123456);
  CaretAt(5);  // just behind the point
  // The first Backspace only moves the caret from value index 5 to 4, in front of the point.
  real_input::PressKey(VK_BACK);
  EXPECT_EQ(Text(edit.m_hWnd), "1234.56");
  EXPECT_EQ(CaretIndex(), 4);
  // The second Backspace deletes the 4; with three integer digits left, no separator is shown.
  real_input::PressKey(VK_BACK);
  EXPECT_EQ(Text(edit.m_hWnd), "123.56");
  EXPECT_EQ(ShownText(edit.m_hWnd), "123.56");
  CaretAt(0);
  real_input::PressKey(VK_DELETE);
  EXPECT_EQ(Text(edit.m_hWnd), "23.56");
}

TEST_F(MaskedEdit, SelectionsSnapToValueCharacters) {
  ASSERT_TRUE(::SetWindowTextA(edit.m_hWnd, "-1234.5"));
  EXPECT_EQ(ShownText(edit.m_hWnd), "-1 234.50");
  EXPECT_EQ(Text(edit.m_hWnd), "-1234.50");
  // A select-all snaps its start past the sign to display position 1; its end stays at the text's
  // end, 9.
  edit.SendMessage(EM_SETSEL, 0, -1);
  POINT sel = Selection(edit.m_hWnd);
  EXPECT_EQ(sel.x, 1) << "the sign is stepped over";
  EXPECT_EQ(sel.y, 9);
  edit.SendMessage(EM_SETSEL, 2, 3);  // the separator
  sel = Selection(edit.m_hWnd);
  EXPECT_EQ(edit.DisplayToValue(sel.x), 1);
  struct Map {
    int display, value;
  } maps[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {7, 5}, {9, 7}};
  for (const Map& m : maps) EXPECT_EQ(edit.DisplayToValue(m.display), m.value) << m.display;
  EXPECT_EQ(edit.ValueToDisplay(0), 1);
  EXPECT_EQ(edit.ValueToDisplay(1), 3);
  EXPECT_EQ(edit.ValueToDisplay(7), 9);
}

TEST_F(MaskedEdit, NegativeOrdersPlaceTheSign) {
  struct Case {
    int order;
    const char* prefix;
    const char* suffix;
    const char* shown;
  } cases[] = {
      {0, "$", "", "$ (1 234.50)"},    {1, "$", "", "($ 1 234.50)"},    {2, "", "EUR", "(1 234.50 EUR)"},
      {3, "$", "", "$ (1 234.50)"},    {4, "$", "", "$ -1 234.50"},     {5, "$", "", "-$ 1 234.50"},
      {6, "", "EUR", "1 234.50- EUR"}, {7, "", "EUR", "1 234.50 EUR-"}, {0, "", "EUR", "(1 234.50) EUR"},
  };
  for (const Case& c : cases) {
    edit.SetNegativeOrder(c.order);
    edit.SetPrefix(c.prefix);
    edit.SetSuffix(c.suffix);
    ASSERT_EQ(edit.SetValueText("-1234.5", 0, 0), 1);
    EXPECT_EQ(ShownText(edit.m_hWnd), c.shown) << c.order;
    EXPECT_EQ(Text(edit.m_hWnd), "-1234.50");
  }
}

TEST_F(MaskedEdit, NegativeAmountIsDrawnInRed) {
  ASSERT_TRUE(::SetWindowTextA(edit.m_hWnd, "-5"));
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(edit.m_hWnd));
  const RECT all = {0, 0, capture.Width(), capture.Height()};
  // More than three pure red pixels must appear for the negative value, and none for the positive
  // one, which uses the system window-text colour instead.
  EXPECT_GT(capture.CountColor(all, RGB(255, 0, 0)), 3);
  ASSERT_TRUE(::SetWindowTextA(edit.m_hWnd, "5"));
  ASSERT_TRUE(capture.Render(edit.m_hWnd));
  EXPECT_EQ(capture.CountColor(all, RGB(255, 0, 0)), 0);
  EXPECT_GT(capture.CountColor(all, ::GetSysColor(COLOR_WINDOWTEXT)), 3);
}

TEST_F(MaskedEdit, TabMovesOnAndSelectsTheNextField) {
  edit.SetAmountCents(4200);
  real_input::KeyDown(VK_TAB);
  real_input::KeyUp(VK_TAB);
  // The dialog must be pumped so that its keyboard handling moves the focus on the Tab.
  host.PumpDialog(150);
  HWND next = host.GetDlgItem(kEditId + 1);
  EXPECT_EQ(::GetFocus(), next);
  POINT sel = Selection(next);
  EXPECT_EQ(sel.x, 0);
  // The plain edit selects all five characters of "hello" when Tab brings the focus.
  EXPECT_EQ(sel.y, 5);
  real_input::KeyDown(VK_SHIFT);
  real_input::KeyDown(VK_TAB);
  real_input::KeyUp(VK_TAB);
  real_input::KeyUp(VK_SHIFT);
  host.PumpDialog(150);
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  sel = Selection(edit.m_hWnd);
  EXPECT_EQ(edit.DisplayToValue(sel.x), 0);
  EXPECT_EQ(edit.DisplayToValue(sel.y), edit.ValueCount()) << "the whole value selected";
}

TEST_F(MaskedEdit, CutCopiesTheValueCharactersAndDeletesThem) {
  edit.SetAmountCents(123456);
  // Display positions 0 to 3 cover "1 2"; only the value characters "12" reach the clipboard, and
  // only they are removed.
  edit.SendMessage(EM_SETSEL, 0, 3);  // "1 2"
  edit.SendMessage(WM_CUT);
  std::string clip;
  ASSERT_TRUE(ReadClipboardText(edit.m_hWnd, &clip));
  EXPECT_EQ(clip, "12");
  EXPECT_EQ(Text(edit.m_hWnd), "34.56");
}

TEST_F(MaskedEdit, AutoAdvanceMovesOnWhenTheCaretReachesTheEnd) {
  edit.SetAmountCents(1200);  // "12.00"
  // For "12.00" there are five value characters, so this is in front of the last decimal.
  CaretAt(edit.ValueCount() - 1);
  EXPECT_EQ(::GetFocus(), edit.m_hWnd) << "off by default, and not before the last character";
  edit.SetAutoAdvance(1);
  CaretAt(edit.ValueCount() - 1);
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  edit.SetInsertMode(0);
  // Overtyping the last decimal leaves the caret at the end, and with auto-advance on, the focus
  // then goes to the next field.
  Type("7");  // overtypes the last decimal and puts the caret behind it
  EXPECT_EQ(Text(edit.m_hWnd), "12.07");
  EXPECT_EQ(::GetFocus(), host.GetDlgItem(kEditId + 1));
}
