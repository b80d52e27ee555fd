// Addresses the import windows open: only http and https addresses leave
// the program, and a row's page is opened only for an item number.
#include "engine/pages/ImportItem.h"
#include "features/imports/ImportSelectDlg.h"
#include "features/imports/ImportWindowServices.h"
#include "settings/ImportTask.h"
#include "tests/features/imports/ImportWindowsFixture.h"

using namespace options_test;
using import_test::DialogWatch;

namespace {
using ImportAddressesTest = ImportWindowsFixture;
}  // namespace

// Each case checks both the return value and the addresses the fixture's opener recorded: http and
// https open once; ftp, file, a bare program path, a script address and the empty string open
// nothing.
TEST_F(ImportAddressesTest, OnlyWebAddressesAreOpened) {
  struct Case {
    const char* address;
    int opened;
  } cases[] = {
      {"https://www.ebay.com/sch/i.html?_nkw=lamp", 1},
      {"http://www.ebay.com/sch/i.html?_nkw=lamp", 1},
      {"ftp://www.ebay.com/list", 0},
      {"file:///C:/windows/system32/calc.exe", 0},
      {"C:\\windows\\notepad.exe", 0},
      {"javascript:alert(1)", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    import_test::Opened().clear();
    EXPECT_EQ(ImportOpenAddress(c.address), c.opened) << c.address;
    EXPECT_EQ(static_cast<int>(import_test::Opened().size()), c.opened) << c.address;
  }
  // A null address also returns 0.
  EXPECT_EQ(ImportOpenAddress(nullptr), 0);
}

TEST_F(ImportAddressesTest, RowPageOpensOnlyForAnItemNumber) {
  CImportTask job;
  // Three rows: a twelve-digit item number, a short one, and one with extra query text; only the
  // first may open a page.
  for (const char* number : {"220000000123", "12345", "22000000012&x=1"}) {
    auto* row = new CImportItem;
    std::snprintf(row->ItemNumber, sizeof row->ItemNumber, "%s", number);
    row->Text = "Lamp";
    job.Items.Add(row);
  }
  CImportSelectDlg dialog(&job, nullptr);
  DialogWatch watch;
  watch.On("Select auctions to import", [&](HWND window) {
    // Double-clicking each row's description cell asks to open its page; the dialog is then
    // cancelled.
    for (int row = 0; row < 3; ++row) dialog.DoubleClickCell(row, CImportSelectDlg::kDescription);
    Click(window, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_EQ(import_test::Opened().size(), 1u);
  const std::string& opened = import_test::Opened()[0];
  // The one address opened carries ?ViewItem&item= with the first row's number and starts with
  // http.
  EXPECT_NE(opened.find("?ViewItem&item=220000000123"), std::string::npos) << opened;
  EXPECT_EQ(opened.rfind("http", 0), 0u);
}

TEST_F(ImportAddressesTest, TitlesAreCleanedWhenListed) {
  CImportTask job;
  auto* row = new CImportItem;
  std::snprintf(row->ItemNumber, sizeof row->ItemNumber, "%s", "220000000124");
  row->Text = "Lamp &amp; shade";
  row->BidCount = 0;
  row->BuyItNow = 1;
  job.Items.Add(row);
  CImportSelectDlg dialog(&job, nullptr);
  // The description cell shows the title with &amp; turned back into &.
  EXPECT_EQ(dialog.CellText(0, CImportSelectDlg::kDescription), "Lamp & shade");
  // A bid count of 0 shows "--", -1 shows nothing and 4 shows "4". CellText reads the row each
  // time, so changing BidCount changes the cell without any refresh.
  EXPECT_EQ(dialog.CellText(0, CImportSelectDlg::kBids), "--");
  EXPECT_EQ(dialog.CellText(0, CImportSelectDlg::kBuyItNow), "Buy It Now");
  row->BidCount = -1;
  EXPECT_EQ(dialog.CellText(0, CImportSelectDlg::kBids), "");
  row->BidCount = 4;
  EXPECT_EQ(dialog.CellText(0, CImportSelectDlg::kBids), "4");
}
