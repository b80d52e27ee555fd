// File > Save and the end of the program on a full disk: the user is told
// that the auctions were not saved and may keep the program running, the
// log has a line for each failed save, and the file on disk stays whole.
#include <cstring>
#include <string>

#include "app/program/MainApp.h"
#include "auctions/AuctionFile.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionList.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/SyncObjects.h"
#include "core/LastRunMark.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "resources/resource.h"
#include "system/AtomicFileWriter.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/LogLines.h"

namespace {

class MainWindowSaveTest : public MainWindowTest {
protected:
  void TearDown() override {
    SetProcessChunkWriter(FileChunkWriter());
    MainWindowTest::TearDown();
  }
  // Opens the window with two auctions, the first saved by File > Save:
  // the file's path and its content as saved.
  void OneSavedOneNew(std::string* path, std::string* saved) {
    Open();
    AddAuction("110000000001", kStateOpen);
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_SAVE, 0);
    Pump();
    *path = GetAuctionFile().GetFileName();
    *saved = ReadWholeFile(*path);
    AddAuction("110000000002", kStateOpen);
  }
  // Lets the window go as the program's end does, and starts it again.
  void Reopen() {
    if (!IsGone()) dlg->CloseProgram();
    Pump();
    dlg.reset();
    ClearProgramExit();
    balloons.clear();
    boxes.clear();
    Open();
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
  std::string path, saved;
  OneSavedOneNew(&path, &saved);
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

// A close from outside (the registered message: no one is asked) on a full
// disk: nothing can be written then, not even a log line. The next start
// says that the last run's auctions and settings were not saved and where
// the last good file is, in its log and in a balloon; a start after a good
// close says nothing.
TEST_F(MainWindowSaveTest, AFailedSaveAtAnOutsideCloseIsToldAtTheNextStart) {
  std::string path, saved;
  OneSavedOneNew(&path, &saved);
  FillTheDisk();
  ::SendMessageA(dlg->m_hWnd, GetExternalMessage(), kExternalClose, 0);
  Pump();
  ASSERT_TRUE(IsGone());
  EXPECT_TRUE(boxes.empty());
  SetProcessChunkWriter(FileChunkWriter());
  EXPECT_EQ(ReadWholeFile(path), saved);
  const int told = LogLinesWith("The last run ended without saving");
  Reopen();

  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_NE(balloons[0].find("were not saved"), std::string::npos) << balloons[0];
  EXPECT_NE(balloons[0].find(path), std::string::npos) << balloons[0];
  EXPECT_EQ(LogLinesWith("The last run ended without saving"), told + 1) << LogTextsWith("The last run");
  EXPECT_GT(LogLinesWith(path.c_str()), 0);
  EXPECT_EQ(GetAuctionList().GetCount(), 1);

  // This run ends well: the next start has nothing to tell.
  Reopen();
  EXPECT_TRUE(balloons.empty());
  EXPECT_EQ(LogLinesWith("The last run ended without saving"), told + 1);
}

// Windows ending the session ends the process once WM_ENDSESSION has been
// answered, without the window's own end: the auctions and settings are
// saved there, as at a close from outside.
TEST_F(MainWindowSaveTest, TheEndOfTheSessionSaves) {
  std::string path, saved;
  OneSavedOneNew(&path, &saved);
  ASSERT_EQ(saved.find("110000000002"), std::string::npos);
  GetAppSettings().SpineTime = 23;
  EXPECT_EQ(::SendMessageA(dlg->m_hWnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  ::SendMessageA(dlg->m_hWnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_NE(ReadWholeFile(path).find("110000000002"), std::string::npos);
  EXPECT_EQ(GetProfileIntEx("Options\\General", "SpineTime", 0), 23);
  EXPECT_TRUE(boxes.empty());
  // The process may end now: the next start has nothing to tell.
  EXPECT_FALSE(LastRunMarkLeft(GetAppSettings().GetDataRoot()));
  // A session end that was called off changes nothing.
  ::SendMessageA(dlg->m_hWnd, WM_ENDSESSION, FALSE, 0);
  EXPECT_FALSE(IsGone());
}

}  // namespace
