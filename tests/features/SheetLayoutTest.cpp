// The options dialog and the import sheet laid out as Windows makes them, on
// every page in turn: the sheet inside the dialog and clear of its buttons,
// the page inside the tab's display area, and the page's controls whole,
// apart and with captions that fit.
#include <gtest/gtest.h>

#include "features/imports/ImportSheetDlg.h"
#include "tests/features/imports/ImportWindowsFixture.h"
#include "tests/features/options/OptionsFixture.h"
#include "tests/support/DialogLayout.h"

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
