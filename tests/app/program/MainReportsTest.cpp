// The main window's File > Export commands and its bug report commands
// over the real auction grid.
#include <string>

#include "auctions/AuctionLine.h"
#include "base/ObjectList.h"
#include "base/UiMessage.h"
#include "features/export/GridExport.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/TestPaths.h"

namespace {

class MainReportsTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    seams = GetExportSeams();
    GetExportSeams().ListSeparator = [] { return std::string(","); };
    GetExportSeams().MessageBox = [this](HWND, const char* text, const char*, UINT) {
      boxes.emplace_back(text);
      return IDOK;
    };
  }
  void TearDown() override {
    GetExportSeams() = seams;
    MainWindowTest::TearDown();
  }
  // Runs a command with the save dialog answering name in the temp folder.
  std::string RunExport(UINT command, const char* name) {
    const std::string path = temp.File(name);
    GetExportSeams().AskPath = [this, path](HWND, std::string& chosen, int index) {
      askedIndex = index;
      chosen = path;
      return true;
    };
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, command, 0);
    return ReadWholeFile(path);
  }

  ExportSeams seams;
  TempFolder temp;
  int askedIndex = 0;
};

TEST_F(MainReportsTest, ExportCommandsPreselectTheirFilterAndWriteTheGrid) {
  realGrid = true;
  Open();
  // The rows as the grid takes newly added auctions, whatever view an
  // earlier test left selected.
  CObjectList added(false);
  added.Add(AddAuction("330000000001", 1));
  added.Add(AddAuction("330000000002", 1));
  CUiMessage message;
  SendUiMessage(&message, dlg->Grid().m_hWnd, kUiAuctionsAdded, &added, 0);
  Pump();
  ASSERT_EQ(dlg->Grid().GetItemCount(), 2);
  struct Case {
    UINT command;
    const char* name;
    int filterIndex;
  } cases[] = {{ID_CMD_EXPORT_EXCEL, "a.xls", 1}, {ID_CMD_EXPORT_CSV, "a.csv", 2},
               {ID_CMD_EXPORT_TAB, "a.tdf", 3},   {ID_CMD_EXPORT_TEXT, "a.txt", 4},
               {ID_CMD_EXPORT_TWF, "a.twf", 5},   {ID_CMD_EXPORT_TW3, "a.tw3", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(dlg->IsCommandAvailable(c.command));
    askedIndex = 0;
    const std::string content = RunExport(c.command, c.name);
    EXPECT_EQ(askedIndex, c.filterIndex);
    EXPECT_NE(content.find("330000000001"), std::string::npos);
    EXPECT_NE(content.find("330000000002"), std::string::npos);
    const bool auctionForm = c.filterIndex >= 5;
    EXPECT_EQ(content.rfind(kAuctionFileHeader, 0) == 0, auctionForm);
  }
  EXPECT_TRUE(boxes.empty());
  // The auction-file commands hand over the listed auctions; a ".tw3" name
  // from the CSV command has none and writes text.
  const std::string text = RunExport(ID_CMD_EXPORT_CSV, "b.tw3");
  EXPECT_EQ(text.find(kAuctionFileHeader), std::string::npos);
  EXPECT_NE(text.find("330000000001"), std::string::npos);
}

}  // namespace
