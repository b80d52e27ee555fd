// File commands that were done but left something undone beside: File >
// Open whose backup of the file could not be made, and File > Save whose
// settings could not record the file as the one to open at the next start.
// Each is logged and told to the user in one message; the command itself
// is done (the file opened, the auctions written).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "system/AtomicFileWriter.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/FolderBlockedByFile.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

namespace {

std::vector<std::string> g_told;  // AskAuctionListUser's messages
int RecordTold(HWND, const char* text, const char*, UINT) {
  g_told.push_back(text);
  return IDOK;
}

bool WriteThrough(HANDLE file, const char* data, DWORD size) {
  DWORD written = 0;
  return ::WriteFile(file, data, size, &written, nullptr) != FALSE && written == size;
}

enum class Command { kOpen, kSave };

struct NoteCase {
  const char* name;
  Command command;
  const char* logged;  // the log line's words
  std::vector<std::string> says;
};

class FileCommandNotesTest : public MainWindowTest, public ::testing::WithParamInterface<NoteCase> {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    g_told.clear();
    answer = IDNO;
    savedServices = GetAuctionListServices();
    GetAuctionListServices().AskUser = &RecordTold;
  }
  void TearDown() override {
    SetProcessChunkWriter(FileChunkWriter());
    GetAuctionFile().SetFileDialog(nullptr);
    GetAuctionListServices() = savedServices;
    MainWindowTest::TearDown();
  }
  std::vector<std::string> Told() const {
    std::vector<std::string> all = g_told;
    all.insert(all.end(), boxes.begin(), boxes.end());
    return all;
  }

  AuctionListServices savedServices;
};

TEST_P(FileCommandNotesTest, DoneButTellsWhatWasLeftUndone) {
  const NoteCase& c = GetParam();
  Open();
  AddAuction("510000000001", kStateOpen);
  const int logged = LogLinesWith(c.logged);
  std::string path;
  if (c.command == Command::kOpen) {
    // A saved auction file of its own, opened while the backup folder
    // cannot take its copy.
    path = UseTestDataRoot() + "\\Other.tw3";
    std::string text = std::string(kAuctionFileHeader) + kAuctionLineEnd;
    CAuctionItem other(0);
    CopyItemText(other.ItemNumber, "510000000002");
    other.State = kStateOpen;
    AppendAuctionLine(text, other, 0);
    text += kAuctionLineEnd;
    ASSERT_TRUE(WriteWholeFile(path, text));
    const std::string backups = GetAuctionFile().GetBackupFolder();
    ::CreateDirectoryA(backups.c_str(), nullptr);
    FolderBlockedByFile blocked(backups);
    ASSERT_TRUE(blocked.Blocked());
    GetAuctionFile().SetFileDialog([path](std::string& result, int) {
      result = path;
      return 1;
    });
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_OPEN, 0);
    Pump();
    // Opened all the same.
    EXPECT_EQ(GetAuctionFile().GetFileName(), path);
    EXPECT_EQ(GetAuctionList().GetCount(), 1);
  } else {
    // Every file is written but the settings file that would name the
    // file as the last one.
    path = UseTestDataRoot() + "\\Renamed.tw3";
    GetAuctionFile().SetFileName(path.c_str());
    const std::string naming = "LastFileName=" + path;
    SetProcessChunkWriter([naming](HANDLE file, const char* data, DWORD size) {
      return std::string(data, size).find(naming) == std::string::npos && WriteThrough(file, data, size);
    });
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_SAVE, 0);
    Pump();
    SetProcessChunkWriter(FileChunkWriter());
    // Written all the same.
    EXPECT_NE(ReadWholeFile(path).find("510000000001"), std::string::npos);
    EXPECT_NE(GetProfileStringEx("Options\\General", "LastFileName", ""), path);
  }
  EXPECT_EQ(LogLinesWith(c.logged), logged + 1);
  const std::vector<std::string> told = Told();
  ASSERT_EQ(told.size(), 1u);
  for (const std::string& part : c.says)
    EXPECT_NE(told[0].find(part), std::string::npos) << part << "\n" << told[0];
  EXPECT_NE(told[0].find(path), std::string::npos) << told[0];
}

INSTANTIATE_TEST_SUITE_P(
    DoneWithANote, FileCommandNotesTest,
    ::testing::Values(NoteCase{"OpenWithoutBackup",
                               Command::kOpen,
                               "No backup of the auction file",
                               {"No backup of the auction file", "could not be copied"}},
                      NoteCase{"SaveWithoutRecordingTheName",
                               Command::kSave,
                               "could not record it",
                               {"The auctions were saved to", "could not record it as the file to open"}}),
    [](const ::testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

}  // namespace
