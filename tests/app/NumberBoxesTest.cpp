// The boxes that hold amounts and counts, in every dialog that has them,
// made from the program's own templates: each is right-aligned, and a
// figure typed into it is drawn at its right edge.
#include <gtest/gtest.h>

#include "framework/Win.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/Wnd.h"
#include "resources/resource.h"
#include "tests/support/WindowCapture.h"

namespace {

// Returns TRUE only for WM_INITDIALOG and does nothing else, so each box keeps exactly what its
// template gives it, and the style checked below comes from the template alone.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM) {
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// The leftmost dark pixel of what the box draws; -1 when it draws none.
int LeftmostInk(HWND box, int* width) {
  CWindowCapture capture;
  // A capture that fails is reported as -1, the same as a box that draws nothing, so the caller's
  // check fails in both cases; width is then left unset.
  if (!capture.Render(box)) return -1;
  *width = capture.Width();
  // Starting at -1 lets the first dark pixel found set the value; every later row can only move it
  // further left.
  int left = -1;
  for (int y = 0; y < capture.Height(); ++y)
    for (int x = 0; x < capture.Width(); ++x) {
      const COLORREF c = capture.Pixel(x, y);
      // A pixel counts as ink when its three channels sum below 288. Black text (0,0,0) sums to 0
      // and counts, a white background sums to 765 and does not, and a mid-grey border of 128 each
      // sums to 384 and does not.
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96 && (left < 0 || x < left)) left = x;
    }
  return left;
}

}  // namespace

TEST(NumberBoxesTest, AmountsAndCountsStandAtTheRightEdge) {
  // The templates use common, date and animation controls and rich edit boxes, whose window
  // classes must be registered before CreateDialogParamA can build them.
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_ANIMATE_CLASS};
  ::InitCommonControlsEx(&icc);
  ::LoadLibraryA("riched20.dll");
  // Each row gives a name for the failure trace, a dialog template and the box within it; several
  // templates share one box id.
  const struct {
    const char* name;
    int dialog;
    int box;
  } boxes[] = {
      {"item dialog: max bid", IDD_ITEM, IDC_ITEM_AMOUNT},
      {"item dialog: quantity", IDD_ITEM, IDC_ITEM_QUANTITY},
      {"item dialog: minutes", IDD_ITEM, IDC_ITEM_MINUTES},
      {"item dialog: seconds", IDD_ITEM, IDC_ITEM_SECONDS},
      {"Set Pending Bid: max bid", IDD_SET_PENDING_BID, IDC_PENDING_AMOUNT},
      {"Set Pending Bid: seconds", IDD_SET_PENDING_BID, IDC_PENDING_SECONDS},
      {"Multiple Bid: max bid", IDD_MULTIPLE_BID, IDC_MULTI_AMOUNT},
      {"Multiple Bid: minutes", IDD_MULTIPLE_BID, IDC_MULTI_MINUTES},
      {"Multiple Bid: seconds", IDD_MULTIPLE_BID, IDC_MULTI_SECONDS},
      {"import options: number to import", IDD_IMPORT_OPTIONS, IDC_IMP_NUMBER_EDIT},
      {"My eBay import: limit", IDD_IMPORT_PAGE_MYEBAY, IDC_IMP_LIMIT},
      {"seller import: limit", IDD_IMPORT_PAGE_SELLER, IDC_IMP_LIMIT},
      {"search import: limit", IDD_IMPORT_PAGE_SEARCH, IDC_IMP_LIMIT},
      {"new scheduled task: hours", IDD_SCHEDULE_TASK, IDC_IMP_HOURS},
      {"new scheduled task: minutes", IDD_SCHEDULE_TASK, IDC_IMP_MINUTES},
      {"task properties: limit", IDD_SCHEDULE_PROPERTY, IDC_IMP_LIMIT},
      {"task properties: hours", IDD_SCHEDULE_PROPERTY, IDC_IMP_HOURS},
      {"task properties: minutes", IDD_SCHEDULE_PROPERTY, IDC_IMP_MINUTES},
      {"alerts: minutes before the end", IDD_SETTING_ALERT, IDC_ALERT_MINUTES},
      {"group alerts: minutes before the end", IDD_ALERT_PAGE_GROUP, IDC_ALERT_MINUTES},
      {"bid group: refresh minutes", IDD_GROUP_PAGE_MAIN, IDC_GROUP_REFRESH_MINUTES},
  };
  // Page templates are children: every template is made below one host.
  HWND host = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  for (const auto& b : boxes) {
    // Each failure names the row it came from.
    SCOPED_TRACE(b.name);
    HWND dialog =
        ::CreateDialogParamA(GetResourceInstance(), MAKEINTRESOURCEA(b.dialog), host, &PlainDialogProc, 0);
    // An ASSERT inside the loop ends the whole test at the first template that cannot be made.
    ASSERT_NE(dialog, nullptr);
    ::EnableWindow(dialog, TRUE);
    ::ShowWindow(dialog, SW_SHOWNA);
    HWND box = ::GetDlgItem(dialog, b.box);
    ASSERT_NE(box, nullptr);
    ::ShowWindow(box, SW_SHOWNA);
    ::EnableWindow(box, TRUE);
    // Only the ES_RIGHT bit of the style is tested, so other style bits do not matter.
    EXPECT_TRUE(::GetWindowLongA(box, GWL_STYLE) & ES_RIGHT);
    ::SetWindowTextA(box, "7");
    int width = 0;
    const int left = LeftmostInk(box, &width);
    ASSERT_GE(left, 0) << "the figure is drawn";
    // With a box 60 pixels wide, a right-aligned "7" has its leftmost ink near 50, which is
    // greater than 30 and passes. A left-aligned one starts near 2 and fails.
    EXPECT_GT(left, width / 2) << "the figure stands at the left";
    ::DestroyWindow(dialog);
  }
  ::DestroyWindow(host);
}
