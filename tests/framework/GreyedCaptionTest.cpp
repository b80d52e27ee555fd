// Greyed push-button captions: a dialog's push button draws its greyed
// caption over as many columns as the enabled one, its last letter whole;
// a button left to itself (no framework dialog) loses the end of it here.
#include <gtest/gtest.h>

#include "framework/Dialog.h"
#include "framework/DialogTemplate.h"
#include "framework/GreyedCaption.h"
#include "tests/support/WindowCapture.h"

namespace {
constexpr int kButtonId = 400;

// Columns inside the frame holding a pixel clearly darker than the face.
int CaptionColumns(HWND button) {
  CWindowCapture capture;
  if (!capture.Render(button)) return 0;
  const COLORREF face = capture.Pixel(4, capture.Height() / 2);
  const int faceSum = GetRValue(face) + GetGValue(face) + GetBValue(face);
  int columns = 0;
  for (int x = 3; x < capture.Width() - 3; ++x)
    for (int y = 3; y < capture.Height() - 3; ++y) {
      const COLORREF c = capture.Pixel(x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) + 60 < faceSum) {
        ++columns;
        break;
      }
    }
  return columns;
}

class ButtonDialog : public CDialog {
public:
  CDialogTemplate tmpl{"Buttons", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 160, 40};
  ButtonDialog() {
    tmpl.AddItem("BUTTON", "View seller's auctions", kButtonId, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10,
                 10, 120, 14);
    SetTemplate(tmpl.Get());
  }
};
}  // namespace

TEST(GreyedCaption, ADialogsGreyedButtonDrawsItsCaptionWhole) {
  ButtonDialog dialog;
  ASSERT_TRUE(dialog.Create(0, nullptr));
  HWND button = dialog.GetDlgItem(kButtonId);
  const int enabled = CaptionColumns(button);
  ASSERT_GT(enabled, 40);
  ::EnableWindow(button, FALSE);
  EXPECT_EQ(CaptionColumns(button), enabled) << "the greyed caption lost its end";
  // A text set while greyed is drawn whole too.
  ::SetWindowTextA(button, "Delete Favorite");
  ::EnableWindow(button, TRUE);
  const int other = CaptionColumns(button);
  ::EnableWindow(button, FALSE);
  EXPECT_EQ(CaptionColumns(button), other);
  dialog.DestroyWindow();
}

TEST(GreyedCaption, OnlyPlainPushButtonsAreRedrawn) {
  // A check box keeps its own greyed drawing: no caption is drawn over its
  // box.
  ButtonDialog dialog;
  ASSERT_TRUE(dialog.Create(0, nullptr));
  HWND check =
      ::CreateWindowExA(0, "Button", "Check me", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_DISABLED, 10,
                        40, 120, 20, dialog.m_hWnd, nullptr, nullptr, nullptr);
  ::SendMessageA(check, WM_SETFONT, ::SendMessageA(dialog.m_hWnd, WM_GETFONT, 0, 0), FALSE);
  CWindowCapture before;
  ASSERT_TRUE(before.Render(check));
  KeepGreyedCaptionWhole(check);
  CWindowCapture after;
  ASSERT_TRUE(after.Render(check));
  int differing = 0;
  for (int y = 0; y < before.Height(); ++y)
    for (int x = 0; x < before.Width(); ++x)
      if (before.Pixel(x, y) != after.Pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
  dialog.DestroyWindow();
}
