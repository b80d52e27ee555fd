// The tooltip relay: a dialog's and a tooltip edit's tooltips see the mouse
// only through the message loop's walk (PreTranslateMessage), and then show
// over their tool when the real cursor rests on it.
#include <gtest/gtest.h>

#include "controls/dialogs/BaseDialog.h"
#include "controls/edits/ToolTipEdit.h"
#include "framework/DialogTemplate.h"
#include "tests/support/RealInput.h"

namespace {
enum { kEdit = 301, kButton = 302 };

class RelayDialog : public CBaseDialog {
public:
  CDialogTemplate tmpl{"Relay", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 200, 80};
  CToolTipEdit edit;
  RelayDialog() {
    tmpl.AddItem("EDIT", "text", kEdit, WS_VISIBLE | WS_BORDER, 10, 10, 100, 14);
    tmpl.AddItem("BUTTON", "Go", kButton, WS_VISIBLE | BS_PUSHBUTTON, 10, 40, 60, 14);
    SetTemplate(tmpl.Get());
  }
  HWND ToolTip() const { return m_toolTip.m_hWnd; }

protected:
  bool OnInitDialog() override {
    CBaseDialog::OnInitDialog();
    edit.SubclassWindow(GetDlgItem(kEdit));
    edit.SetToolTipText("The item number");
    m_toolTip.Create(m_hWnd, TTS_ALWAYSTIP);
    TOOLINFOA ti = {};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = m_hWnd;
    ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(kButton));
    ti.lpszText = const_cast<char*>("Start the import");
    m_toolTip.AddTool(ti);
    return true;
  }
};

// Pumps like the program's loops: each message is offered to the window
// objects first, when walk is set.
bool PumpUntilVisible(HWND tip, bool walk, DWORD ms) {
  DWORD start = ::GetTickCount();
  do {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (walk && CWnd::WalkPreTranslateTree(&msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    if (::IsWindowVisible(tip)) return true;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (::GetTickCount() - start < ms);
  return false;
}

POINT CentreOf(HWND hwnd) {
  RECT rc = {};
  ::GetWindowRect(hwnd, &rc);
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

class ToolTipRelayTest : public ::testing::TestWithParam<int> {
protected:
  RelayDialog dlg;
  void SetUp() override {
    ASSERT_TRUE(dlg.Create());
    real_input::FocusWindow(dlg.GetDlgItem(kButton));
  }
  void TearDown() override { dlg.DestroyWindow(); }
  // The tooltip and its tool for the case: the dialog's over the button, the
  // edit's over itself.
  HWND Tip() const { return GetParam() == 0 ? dlg.ToolTip() : dlg.edit.GetToolTip().m_hWnd; }
  HWND Tool() const { return GetParam() == 0 ? dlg.GetDlgItem(kButton) : dlg.edit.m_hWnd; }
  void Hover(bool walk) {
    real_input::MoveMouseTo(POINT{5, 5});
    PumpUntilVisible(Tip(), walk, 100);
    POINT at = CentreOf(Tool());
    real_input::MoveMouseTo(at, false);
    real_input::MoveMouseTo(POINT{at.x + 1, at.y}, false);
  }
};

TEST_P(ToolTipRelayTest, TheTipShowsOnlyWhenTheLoopRelaysTheMouse) {
  ASSERT_NE(Tip(), nullptr);
  Hover(false);
  EXPECT_FALSE(PumpUntilVisible(Tip(), false, 1500));
  Hover(true);
  EXPECT_TRUE(PumpUntilVisible(Tip(), true, 8000));
}

INSTANTIATE_TEST_SUITE_P(DialogAndEdit, ToolTipRelayTest, ::testing::Values(0, 1));
}  // namespace
