// The toolbar and rich edit wrappers as real windows: buttons added and
// found by command, a button's place, RTF streamed in and read back as text.
#include <gtest/gtest.h>

#include <string>

#include "framework/RichEditCtrl.h"
#include "framework/ToolBarCtrl.h"

namespace {
// Creates real toolbar and rich edit controls inside a plain top-level host window and checks the
// wrappers against what the controls report. The fixture builds the host before each test and
// destroys it after. The checks cover button lookup by command id, button rectangles by command
// and by index, the check state, and RTF or plain text streamed in and read back.
class HostTest : public ::testing::Test {
protected:
  CWnd host;
  void SetUp() override {
    CWnd::CreateArgs a;
    a.title = "Host";
    a.x = a.y = 20;
    a.cx = 400;
    a.cy = 300;
    ASSERT_TRUE(host.Create(a));
  }
  void TearDown() override { host.DestroyWindow(); }
};

TEST_F(HostTest, ToolBarButtonsAreFoundByCommandAndStandSideBySide) {
  CToolBar bar;
  ASSERT_TRUE(bar.Create(host, 50));
  TBBUTTON buttons[3] = {{0, 11, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
                         {0, 0, 0, BTNS_SEP, {}, 0, 0},
                         {1, 12, TBSTATE_ENABLED, BTNS_CHECK, {}, 0, 0}};
  ASSERT_TRUE(bar.AddButtons(3, buttons));
  EXPECT_EQ(bar.GetButtonCount(), 3);
  EXPECT_EQ(bar.CommandToIndex(11), 0);
  // The separator takes index 1, so the check button with command 12 sits at index 2, and an
  // unknown command gives -1.
  EXPECT_EQ(bar.CommandToIndex(12), 2);
  EXPECT_EQ(bar.CommandToIndex(99), -1);
  RECT a = {}, b = {}, byIndex = {};
  ASSERT_TRUE(bar.GetRect(11, &a));
  ASSERT_TRUE(bar.GetRect(12, &b));
  ASSERT_TRUE(bar.GetItemRect(2, &byIndex));
  // a.right < b.left + 1 means the first button ends at or before the point where the second
  // begins.
  EXPECT_LT(a.right, b.left + 1);
  EXPECT_TRUE(EqualRect(&b, &byIndex));
  EXPECT_TRUE(bar.CheckButton(12, TRUE));
  EXPECT_TRUE(bar.IsButtonChecked(12));
  EXPECT_EQ(::GetDlgCtrlID(bar), 50);
}

TEST_F(HostTest, RichEditTakesRtfAndPlainText) {
  CRichEditCtrl edit;
  ASSERT_TRUE(edit.Create(host, RECT{0, 0, 300, 200}, 60, WS_VISIBLE | ES_MULTILINE));
  char cls[64] = {};
  ::GetClassNameA(edit, cls, sizeof(cls));
  // The ANSI class name shows which rich edit window class the wrapper creates.
  EXPECT_STREQ(cls, "RichEdit20A");
  EXPECT_GT(edit.StreamIn("{\\rtf1\\ansi {\\b Bold} and plain\\par}"), 0);
  // The braces and the bold control word leave no text of their own. Only the first 14 characters
  // are compared, so the paragraph end that \par adds is not part of the check.
  EXPECT_EQ(edit.GetText().substr(0, 14), "Bold and plain");
  edit.StreamIn("just text", SF_TEXT);
  EXPECT_EQ(edit.GetText(), "just text");
  EXPECT_EQ(edit.GetTextLength(), 9);
}
}  // namespace
