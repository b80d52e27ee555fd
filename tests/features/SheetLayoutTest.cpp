// The options dialog and the import sheet laid out as Windows makes them, on
// every page in turn: the sheet inside the dialog and clear of its buttons,
// the page inside the tab's display area, and the page's controls whole,
// apart and with captions that fit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "features/imports/ImportSheetDlg.h"
#include "tests/features/imports/ImportWindowsFixture.h"
#include "tests/features/options/OptionsFixture.h"
#include "tests/support/DialogLayout.h"
#include "tests/support/WindowCapture.h"

using namespace options_test;
using import_test::DialogWatch;

namespace {
class OptionsLayoutTest : public OptionsFixture {};
class ImportSheetLayoutTest : public ImportWindowsFixture {};
}  // namespace

TEST_F(OptionsLayoutTest, EveryPageShowsWhole) {
  auto dialog = Open(0);
  // Every page the dialog has here (the alerts page needs its hook).
  ASSERT_GE(dialog->GetPageCount(), 7);
  for (int i = 0; i < dialog->GetPageCount(); ++i) {
    ASSERT_NE(ShowPage(*dialog, i), nullptr) << i;
    const std::vector<std::string> faults =
        CheckEmbeddedSheet(dialog->m_hWnd, dialog->GetSheet().m_hWnd, "Options");
    EXPECT_TRUE(faults.empty()) << JoinFaults(faults);
  }
  PressCancel(*dialog);
}

TEST_F(ImportSheetLayoutTest, EveryPageShowsWhole) {
  CImportSheetDlg sheet(1, 0, nullptr);
  DialogWatch watch;
  int pages = 0;
  watch.On("Import", [&](HWND dialog) {
    HWND tab = sheet.Sheet().GetTabControl();
    pages = TabCtrl_GetItemCount(tab);
    for (int i = 0; i < pages; ++i) {
      sheet.Sheet().SetActivePage(i);
      Pump();
      const std::vector<std::string> faults = CheckEmbeddedSheet(dialog, sheet.Sheet().m_hWnd, "Import");
      EXPECT_TRUE(faults.empty()) << JoinFaults(faults);
    }
    if (::IsWindow(dialog)) Click(dialog, IDCANCEL);
  });
  sheet.DoModal();
  EXPECT_TRUE(watch.Seen("Import"));
  EXPECT_EQ(pages, 5);
}

TEST_F(ImportSheetLayoutTest, TheSheetFillsItsDialogWithoutAStripBeside) {
  // Fresh: no placement kept from an earlier visit.
  CImportSheetDlg sheet(1, 0, nullptr);
  DialogWatch watch;
  RECT client = {}, tab = {}, frame = {};
  watch.On("Import", [&](HWND dialog) {
    ::GetClientRect(dialog, &client);
    HWND tabs = sheet.Sheet().GetTabControl();
    ::GetWindowRect(tabs, &tab);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&tab), 2);
    ::GetWindowRect(sheet.Sheet().m_hWnd, &frame);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
    // The sheet as it shows, beside the test program, for a look by eye.
    CWindowCapture shot;
    if (shot.CaptureScreen(dialog)) shot.SaveBmp("ImportSheet.bmp");
    if (::IsWindow(dialog)) Click(dialog, IDCANCEL);
  });
  sheet.DoModal();
  ASSERT_TRUE(watch.Seen("Import"));
  // The margin right of the tabs is the one left of them, give or take a
  // few pixels; the sheet reaches to within that margin of the edge.
  const int leftMargin = tab.left - client.left, rightMargin = client.right - tab.right;
  EXPECT_LE(std::abs(rightMargin - leftMargin), 8) << "left " << leftMargin << ", right " << rightMargin;
  EXPECT_LE(client.right - frame.right, leftMargin)
      << "sheet ends at " << frame.right << " of " << client.right;
}
