// A click into a right-aligned box of each edit kind (masked amount, numeric,
// filter), by real mouse input: the click that brings the focus leaves the
// whole text selected, so that typed digits replace it, also when the click
// activates the window or twitches across a character; so does the first
// click into a box that got the focus with its text selected before any
// click (a dialog opening on it); a click into the box that has the focus
// otherwise, or once a key was pressed in it, places the caret.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "controls/edits/FilterEdit.h"
#include "controls/edits/NumericEdit.h"
#include "controls/edits/XrMaskedEdit.h"
#include "tests/controls/WidgetTestHost.h"
#include "tests/controls/edits/EditTestSupport.h"

using namespace edit_test;

namespace {
constexpr int kBoxId = 400;
constexpr int kOtherId = 401;

struct EditKind {
  const char* name;
  // Takes over the box and gives it the value 15.
  std::function<std::unique_ptr<CToolTipEdit>(HWND)> make;
  // The value the owner reads.
  std::function<std::string(CToolTipEdit&)> value;
  const char* typedTwenty;   // the value after a click and "20"
  const char* caretFiveAt0;  // the value after "5" typed at the caret before the text
};

const EditKind kKinds[] = {
    {"masked",
     [](HWND box) -> std::unique_ptr<CToolTipEdit> {
       auto edit = std::make_unique<CXrMaskedEdit>();
       if (!edit->Subclass(box)) return nullptr;
       edit->SetAmountCents(1500);
       return edit;
     },
     [](CToolTipEdit& edit) { return Text(edit.m_hWnd); }, "20.00", "520.00"},
    {"numeric",
     [](HWND box) -> std::unique_ptr<CToolTipEdit> {
       auto edit = std::make_unique<CNumericEdit>();
       if (!edit->Subclass(box)) return nullptr;
       edit->SetDoubleValue(15.0, 0);
       return edit;
     },
     [](CToolTipEdit& edit) {
       char text[32];
       std::snprintf(text, sizeof(text), "%.2f", static_cast<CNumericEdit&>(edit).GetDoubleValue());
       return std::string(text);
     },
     "20.00", "520.00"},
    {"filter",
     [](HWND box) -> std::unique_ptr<CToolTipEdit> {
       auto edit = std::make_unique<CFilterEdit>();
       if (!edit->SubclassWindow(box)) return nullptr;
       edit->SetText("15");
       return edit;
     },
     [](CToolTipEdit& edit) { return Text(edit.m_hWnd); }, "20", "520"},
};

class ClickFocus : public ::testing::TestWithParam<EditKind> {
protected:
  void SetUp() override {
    CDialogTemplate tmpl("Click", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 60);
    tmpl.AddItem("EDIT", "", kBoxId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_RIGHT, 10, 10, 120,
                 14);
    tmpl.AddItem("EDIT", "other", kOtherId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 30, 120, 14);
    ASSERT_TRUE(host.Open(tmpl));
    edit = GetParam().make(host.GetDlgItem(kBoxId));
    ASSERT_NE(edit, nullptr);
    real_input::FocusWindow(host.GetDlgItem(kOtherId));
    ASSERT_EQ(::GetFocus(), host.GetDlgItem(kOtherId));
  }
  void TearDown() override {
    real_input::LeftButtonUp();
    if (second.m_hWnd != nullptr) second.DestroyWindow();
    host.DestroyWindow();
  }
  // A real click in the empty part left of the right-aligned text, as a
  // hand clicks: the mouse moves a pixel while the button is down.
  void ClickLeftPart() {
    RECT rc;
    ::GetClientRect(edit->m_hWnd, &rc);
    const POINT pt = {rc.left + 3, (rc.top + rc.bottom) / 2};
    PressAndRelease(pt, POINT{pt.x + 1, pt.y});
  }
  // A press at one client point and its release at another.
  void PressAndRelease(POINT from, POINT to) {
    ::ClientToScreen(edit->m_hWnd, &from);
    ::ClientToScreen(edit->m_hWnd, &to);
    real_input::MoveMouseTo(from);
    real_input::LeftButtonDown();
    real_input::MoveMouseTo(to);
    real_input::LeftButtonUp();
    host.PumpDialog(60);
  }
  // The x where a character of the shown text begins.
  int CharLeft(int index) {
    return static_cast<short>(LOWORD(edit->SendMessage(EM_POSFROMCHAR, static_cast<WPARAM>(index), 0)));
  }
  void TypeDigits(const char* digits) {
    Type(digits);
    host.PumpDialog(30);
  }
  // The whole text is selected, and "20" replaces it.
  void ExpectTheWholeTextReplacedByTwenty() {
    const POINT sel = Selection(edit->m_hWnd);
    EXPECT_EQ(sel.x, 0);
    EXPECT_EQ(sel.y, static_cast<LONG>(ShownText(edit->m_hWnd).size())) << "the whole text selected";
    TypeDigits("20");
    EXPECT_EQ(GetParam().value(*edit), GetParam().typedTwenty);
  }

  CWidgetTestHost host, second;
  std::unique_ptr<CToolTipEdit> edit;
};
}  // namespace

TEST_P(ClickFocus, TheClickThatBringsTheFocusSelectsAllAndTypingReplaces) {
  const EditKind& kind = GetParam();
  ClickLeftPart();
  ASSERT_EQ(::GetFocus(), edit->m_hWnd);
  ExpectTheWholeTextReplacedByTwenty();

  // Now the box has the focus: a click places the caret, as everywhere (a
  // click apart from the first, not a double click).
  real_input::PumpFor(::GetDoubleClickTime() + 50);
  ClickLeftPart();
  const POINT caret = Selection(edit->m_hWnd);
  EXPECT_EQ(caret.x, caret.y) << "a caret, not a selection";
  EXPECT_EQ(caret.x, 0);
  TypeDigits("5");
  EXPECT_EQ(kind.value(*edit), kind.caretFiveAt0);
}

TEST_P(ClickFocus, AClickThatActivatesTheWindowSelectsAllEvenWhenTheFocusComesBackFirst) {
  const EditKind& kind = GetParam();
  // The box had the focus when the user went to another window: activating
  // the dialog again hands the box the focus before the click arrives.
  real_input::FocusWindow(edit->m_hWnd);
  CDialogTemplate tmpl("Elsewhere", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 120, 40);
  tmpl.AddItem("EDIT", "", 500, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 10, 80, 14);
  ASSERT_TRUE(second.Open(tmpl));
  ::SetWindowPos(second.m_hWnd, HWND_TOP, 400, 300, 0, 0, SWP_NOSIZE);
  real_input::FocusWindow(second.GetDlgItem(500));
  ASSERT_NE(::GetForegroundWindow(), host.m_hWnd);
  ASSERT_NE(::GetFocus(), edit->m_hWnd);

  ClickLeftPart();
  ASSERT_EQ(::GetFocus(), edit->m_hWnd);
  TypeDigits("20");
  EXPECT_EQ(kind.value(*edit), kind.typedTwenty);
}

TEST_P(ClickFocus, APressThatDragsKeepsItsOwnSelection) {
  // From behind the text to just into its last character.
  const LONG length = static_cast<LONG>(ShownText(edit->m_hWnd).size());
  const LRESULT at = edit->SendMessage(EM_POSFROMCHAR, static_cast<WPARAM>(length - 1), 0);
  RECT rc;
  ::GetClientRect(edit->m_hWnd, &rc);
  const POINT from = {rc.right - 2, (rc.top + rc.bottom) / 2};
  PressAndRelease(from, POINT{static_cast<short>(LOWORD(at)) + 1, from.y});
  ASSERT_EQ(::GetFocus(), edit->m_hWnd);
  const POINT sel = Selection(edit->m_hWnd);
  EXPECT_EQ(sel.y, length);
  EXPECT_GT(sel.x, 0) << "the dragged part, not the whole text";
  EXPECT_LT(sel.x, length);
}

TEST_P(ClickFocus, AClickThatTwitchesAcrossACharacterWhileBringingTheFocusSelectsAll) {
  // Across the middle of the first character: the edit alone would select it.
  RECT rc;
  ::GetClientRect(edit->m_hWnd, &rc);
  const int middle = (CharLeft(0) + CharLeft(1)) / 2;
  const int y = (rc.top + rc.bottom) / 2;
  PressAndRelease(POINT{middle - 1, y}, POINT{middle + 1, y});
  ASSERT_EQ(::GetFocus(), edit->m_hWnd);
  ExpectTheWholeTextReplacedByTwenty();
}

namespace {
// What happened in the box between its focus (given without a click, as a
// dialog that opens on the box gives it) and the first click.
struct BeforeTheClick {
  const char* name;
  const char* keys;  // typed; empty: none
  WORD moveKey;      // pressed; 0: none
  bool keepsTheWholeText;
};
const BeforeTheClick kBefore[] = {
    {"Nothing", "", 0, true},
    {"ACaretMove", "", VK_END, false},
    {"Typing", "3", 0, false},
};
}  // namespace

TEST_P(ClickFocus, TheFirstClickAfterTheFocusCameWithoutOneKeepsTheWholeTextUntilAKeyIsPressed) {
  for (const BeforeTheClick& before : kBefore) {
    SCOPED_TRACE(before.name);
    // 15 again, typed over the focus's selection; then the focus goes and
    // comes back without a click.
    real_input::FocusWindow(edit->m_hWnd);
    TypeDigits("15");
    real_input::FocusWindow(host.GetDlgItem(kOtherId));
    real_input::PumpFor(::GetDoubleClickTime() + 50);
    real_input::FocusWindow(edit->m_hWnd);
    ASSERT_EQ(::GetFocus(), edit->m_hWnd);
    const LONG length = static_cast<LONG>(ShownText(edit->m_hWnd).size());
    ASSERT_EQ(Selection(edit->m_hWnd).y, length) << "the focus selected the text";
    if (before.moveKey != 0) real_input::PressKey(before.moveKey);
    TypeDigits(before.keys);

    ClickLeftPart();
    if (before.keepsTheWholeText) {
      ExpectTheWholeTextReplacedByTwenty();
    } else {
      const POINT sel = Selection(edit->m_hWnd);
      EXPECT_EQ(sel.x, 0);
      EXPECT_EQ(sel.y, 0) << "the caret where the click was";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClickFocus, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<EditKind>& info) {
                           return std::string(info.param.name);
                         });
