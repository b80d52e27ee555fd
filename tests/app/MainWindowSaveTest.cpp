// File > Save and the end of the program on a full disk: the user is told
// that the auctions were not saved and may keep the program running, the
// log has a line for each failed save, and the file on disk stays whole.
#include <cstring>
#include <string>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionList.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "resources/resource.h"
#include "system/AtomicFileWriter.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/LogLines.h"

namespace {

class MainWindowSaveTest : public MainWindowTest {
protected:
  void TearDown() override {
    SetProcessChunkWriter(FileChunkWriter());
    MainWindowTest::TearDown();
  }
  static void FillTheDisk() {
    SetProcessChunkWriter([](HANDLE file, const char* data, DWORD size) {
      DWORD written = 0;
      ::WriteFile(file, data, size / 2, &written, nullptr);
      return false;
    });
  }
};

TEST_F(MainWindowSaveTest, FileSaveOnAFullDiskTellsTheUser) {
  Open();
  AddAuction("110000000001", kStateOpen);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_SAVE, 0);
  Pump();
  ASSERT_TRUE(boxes.empty());
  const std::string path = GetAuctionFile().GetFileName();
  const std::string saved = ReadWholeFile(path);
  ASSERT_NE(saved.find("110000000001"), std::string::npos);

  AddAuction("110000000002", kStateOpen);
  FillTheDisk();
  const int logged = LogLinesWith("were not saved");
  answer = IDNO;
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_SAVE, 0);
  Pump();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("The auctions were not saved to " + path), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("another place"), std::string::npos) << boxes[0];
  EXPECT_EQ(LogLinesWith("were not saved"), logged + 1);
  EXPECT_EQ(ReadWholeFile(path), saved);
  EXPECT_FALSE(IsGone());
}

TEST_F(MainWindowSaveTest, ExitOnAFullDiskAsksAndMayStay) {
  Open();
  AddAuction("110000000001", kStateOpen);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_SAVE, 0);
  Pump();
  const std::string path = GetAuctionFile().GetFileName();
  const std::string saved = ReadWholeFile(path);
  AddAuction("110000000002", kStateOpen);
  FillTheDisk();

  // Cancel: the program stays, with its auctions.
  const int logged = LogLinesWith("were not saved");
  answer = IDCANCEL;
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_EXIT, 0);
  Pump();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("The auctions were not saved to " + path), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("before the program ends"), std::string::npos) << boxes[0];
  EXPECT_FALSE(IsGone());
  EXPECT_FALSE(dlg->IsClosing());
  EXPECT_EQ(GetAuctionList().GetCount(), 2);
  EXPECT_EQ(LogLinesWith("were not saved"), logged + 1);

  // No: the program ends without them; the file on disk is the last one
  // that could be written, whole.
  answer = IDNO;
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_EXIT, 0);
  Pump();
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(IsGone());
  EXPECT_GE(LogLinesWith("were not saved"), logged + 2);
  EXPECT_EQ(ReadWholeFile(path), saved);
}

}  // namespace
