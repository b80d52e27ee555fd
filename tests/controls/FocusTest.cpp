// Tab through a dialog of the library's controls: an image button, a
// numeric edit, a masked edit and a colour picker, each showing its focus
// look (a frame and focus rectangle, or its whole text selected).
#include <gtest/gtest.h>

#include "controls/colour/ColourPicker.h"
#include "controls/buttons/ImageButton.h"
#include "controls/edits/NumericEdit.h"
#include "controls/edits/XrMaskedEdit.h"
#include "tests/controls/edits/EditTestSupport.h"
#include "tests/controls/WidgetTestHost.h"
#include "tests/support/WindowCapture.h"

namespace {
// Builds a dialog from an in-memory template with four tab-stop controls, subclasses each with a
// library control, and moves the focus with real Tab presses pumped through the host's dialog
// loop. Before any Tab it records the unfocused look: the number of red pixels in the picker's
// swatch and the button's top-left pixel. Each Tab then checks where the focus landed and what
// that control shows: a black frame on the button, all text selected in either edit, or fewer red
// swatch pixels on the picker. The last Tab must wrap back to the first control.
constexpr int kButtonId = 1100, kNumericId = 1101, kMaskedId = 1102, kPickerId = 1103;

// Sends a real key down and up, then pumps 150 ms through PumpDialog, whose IsDialogMessageA call
// is what turns the Tab into a move to the next tab stop.
void PressTab(CWidgetTestHost& host) {
  real_input::KeyDown(VK_TAB);
  real_input::KeyUp(VK_TAB);
  host.PumpDialog(150);
}
}  // namespace

// The tab order is the order of the template's items: button, numeric edit, masked edit, picker,
// then round to the button.
TEST(ControlFocus, TabMovesThroughTheControlsAndEachShowsItsFocusLook) {
  CWidgetTestHost host;
  CDialogTemplate tmpl("Focus", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 110);
  tmpl.AddItem("BUTTON", "Go", kButtonId, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 50, 16);
  tmpl.AddItem("EDIT", "", kNumericId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_RIGHT, 10, 32, 80,
               14);
  tmpl.AddItem("EDIT", "", kMaskedId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 52, 80, 14);
  tmpl.AddItem("BUTTON", "Colour", kPickerId, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 72, 80, 14);
  ASSERT_TRUE(host.Open(tmpl));
  CImageButton button;
  CNumericEdit numeric;
  CXrMaskedEdit masked;
  CColourPicker picker;
  ASSERT_TRUE(button.SubclassDlgItem(host.m_hWnd, kButtonId));
  ASSERT_TRUE(numeric.Subclass(host.GetDlgItem(kNumericId)));
  ASSERT_TRUE(masked.Subclass(host.GetDlgItem(kMaskedId)));
  ASSERT_TRUE(picker.Subclass(host.GetDlgItem(kPickerId)));
  // A non-flat button draws a raised edge, so without the focus its top-left pixel must be
  // COLOR_BTNHILIGHT, as the check below expects.
  button.SetFlat(FALSE);
  // Both edits are given text so that the whole-text selection made on entry can be measured.
  numeric.SetDoubleValue(12.5, 0);
  masked.SetAmountCents(123456);
  picker.SetColour(RGB(255, 0, 0));

  // The baseline captures are taken with the numeric edit focused, so neither the button nor the
  // picker shows a focus look yet.
  real_input::FocusWindow(numeric.m_hWnd);
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(picker.m_hWnd));
  // The rectangle runs from the picker's left edge to the left of its arrow at full height, so
  // only the colour swatch is counted.
  const RECT swatch = {0, 0, picker.GetArrowRect().left, capture.Height()};
  const int redUnfocused = capture.CountColor(swatch, RGB(255, 0, 0));
  ASSERT_TRUE(capture.Render(button.m_hWnd));
  EXPECT_EQ(capture.Pixel(0, 0), ::GetSysColor(COLOR_BTNHILIGHT)) << "the raised edge without the focus";

  real_input::FocusWindow(button.m_hWnd);
  ASSERT_EQ(::GetFocus(), button.m_hWnd);
  ASSERT_TRUE(capture.Render(button.m_hWnd));
  EXPECT_EQ(capture.Pixel(0, 0), RGB(0, 0, 0)) << "a focused button is framed";

  PressTab(host);
  ASSERT_EQ(::GetFocus(), numeric.m_hWnd);
  // If the numeric edit shows n characters, the selection must run from 0 to n, so Tab selects the
  // whole text.
  POINT sel = edit_test::Selection(numeric.m_hWnd);
  EXPECT_EQ(sel.x, 0);
  EXPECT_EQ(sel.y, static_cast<LONG>(edit_test::Text(numeric.m_hWnd).size()));
  // The same capture object is reused; once the focus moves on, the button's black frame must be
  // gone.
  ASSERT_TRUE(capture.Render(button.m_hWnd));
  EXPECT_NE(capture.Pixel(0, 0), RGB(0, 0, 0));

  PressTab(host);
  ASSERT_EQ(::GetFocus(), masked.m_hWnd);
  sel = edit_test::Selection(masked.m_hWnd);
  // The selection is given in display positions; DisplayToValue maps them so the check asks for
  // value position 0 through ValueCount(), i.e. the whole value.
  EXPECT_EQ(masked.DisplayToValue(sel.x), 0);
  EXPECT_EQ(masked.DisplayToValue(sel.y), masked.ValueCount());

  PressTab(host);
  ASSERT_EQ(::GetFocus(), picker.m_hWnd);
  ASSERT_TRUE(capture.Render(picker.m_hWnd));
  // The focus rectangle is drawn across the swatch and replaces some red pixels, so the count must
  // drop below the unfocused baseline.
  EXPECT_LT(capture.CountColor(swatch, RGB(255, 0, 0)), redUnfocused)
      << "the focus rectangle crosses the swatch";

  PressTab(host);
  EXPECT_EQ(::GetFocus(), button.m_hWnd) << "round to the first control";
  // The host is destroyed while the subclassing control objects are still in scope.
  host.DestroyWindow();
}
