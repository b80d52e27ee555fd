// The auction file under the housekeeping thread: restores and Save As while
// the autosave runs, a save that could not run or could not write, and what
// the user and the log are told.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "auctions/AuctionListServices.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "core/DocumentCommands.h"
#include "system/AtomicFileWriter.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestPaths.h"
#include "tests/support/LogLines.h"
#include "tests/support/AuctionListAccess.h"

namespace {

std::vector<std::string> g_told;

int RecordQuestion(HWND, const char* text, const char*, UINT) {
  g_told.push_back(text);
  return IDOK;
}

class AuctionFileSafetyTest : public CoreFixture {
protected:
  void SetUp() override {
    CoreFixture::SetUp();
    g_told.clear();
    GetAuctionListServices().AskUser = &RecordQuestion;
  }
  void TearDown() override {
    if (m_core->CycleThread != nullptr) m_core->StopCycleThread();
    ClearProgramExit();
    SetProcessChunkWriter(FileChunkWriter());
    GetAuctionListServices().AskUser = nullptr;
    CoreFixture::TearDown();
  }
  void AddAuctions(int count) {
    char number[32];
    for (int i = 0; i < count; ++i) {
      std::snprintf(number, sizeof(number), "1100%08d", i);
      AddAuction(number)->EndTime = m_now + CTimeSpan(400LL * 86400);
    }
  }
  // The housekeeping thread for real, with a pass every few milliseconds
  // and 200 s of the simulated clock between passes, so that every pass
  // saves the file.
  void StartFastAutosave() {
    Synchronise();
    m_core->SetSleep([this](DWORD) {
      ::Sleep(20);
      m_now += CTimeSpan(200);
      return WaitForProgramExit(0) != 0;
    });
    ASSERT_EQ(m_core->StartCycleThread(), 0);
    const int before = m_core->AutosaveCount.load();
    ASSERT_TRUE(PumpUntil([&] { return m_core->AutosaveCount.load() > before + 1; }, 20000));
  }
  static void FillTheDisk() {
    SetProcessChunkWriter([](HANDLE, const char*, DWORD) { return false; });
  }
};

TEST_F(AuctionFileSafetyTest, RestoresUnderAFastAutosaveLeaveTheBackupWhole) {
  AddAuctions(500);
  CAuctionFile& file = GetAuctionFile();
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  ASSERT_EQ(file.BackupAuctionFile().Code(), 0);
  std::vector<CBackupEntry> backups;
  ASSERT_GE(file.ListBackups(backups, 0), 1);
  const std::string backupPath = backups[0].GetPath(file.GetBackupFolder());
  const std::string backup = ReadWholeFile(backupPath);
  ASSERT_GT(backup.size(), 10000u);

  StartFastAutosave();
  const int savesBefore = m_core->AutosaveCount.load();
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(m_core->RestoreAuctionBackup(backups[0]).Code(), 0) << "restore " << i;
    ASSERT_EQ(GetAuctionList().GetCount(), 500);
    // The autosave runs between the restores.
    const int saves = m_core->AutosaveCount.load();
    ASSERT_TRUE(PumpUntil([&] { return m_core->AutosaveCount.load() > saves; }, 5000)) << "restore " << i;
  }
  m_core->StopCycleThread();
  EXPECT_GE(m_core->AutosaveCount.load(), savesBefore + 100);
  EXPECT_EQ(ReadWholeFile(backupPath), backup);
  EXPECT_EQ(file.GetFileName(), UseTestDataRoot() + "\\CoreTest.tw3");
  EXPECT_EQ(ReadWholeFile(file.GetFileName()), backup);
}

TEST_F(AuctionFileSafetyTest, SaveAsUnderAFastAutosaveWritesTheNewFileOnly) {
  AddAuctions(200);
  CAuctionFile& file = GetAuctionFile();
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  const std::string first = file.GetFileName();
  const std::string content = ReadWholeFile(first);
  StartFastAutosave();
  for (int i = 0; i < 20; ++i) {
    const std::string target = UseTestDataRoot() + "\\SavedAs" + std::to_string(i) + ".tw3";
    ASSERT_EQ(m_core->SaveAuctionFileUnder(target.c_str()).Code(), 0);
    EXPECT_EQ(file.GetFileName(), target);
    EXPECT_EQ(ReadWholeFile(target), content);
  }
  m_core->StopCycleThread();
  EXPECT_EQ(ReadWholeFile(first), content);
  for (int i = 0; i < 20; ++i)
    ::DeleteFileA((UseTestDataRoot() + "\\SavedAs" + std::to_string(i) + ".tw3").c_str());
}

TEST_F(AuctionFileSafetyTest, SaveAsThatFailsKeepsTheFileItCameFrom) {
  AddAuctions(3);
  CAuctionFile& file = GetAuctionFile();
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  const std::string first = file.GetFileName();
  FillTheDisk();
  const std::string target = UseTestDataRoot() + "\\Elsewhere.tw3";
  EXPECT_EQ(m_core->SaveAuctionFileUnder(target.c_str()).Code(), 209);
  EXPECT_EQ(file.GetFileName(), first);
  EXPECT_EQ(::GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A save that could not take lock #1 wrote nothing: File New and Open stop
// there, say why, and leave the auctions as they are.
TEST_F(AuctionFileSafetyTest, SaveThatCouldNotRunSwitchesNothing) {
  AddAuctions(2);
  CAuctionFile& file = GetAuctionFile();
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  const std::string before = file.GetFileName();
  const std::string saved = ReadWholeFile(before);
  AuctionAt(GetAuctionList(), 0)->SetTitle("Changed since the save");
  file.Modified = 1;

  HANDLE held = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    if (AcquireLock(kLockData)) {
      ::SetEvent(held);
      ::WaitForSingleObject(done, 20000);
      ReleaseLock(kLockData);
    }
  });
  ASSERT_EQ(::WaitForSingleObject(held, 5000), WAIT_OBJECT_0);
  for (int newFile : {1, 0}) {
    SCOPED_TRACE(newFile ? "File New" : "File Open");
    g_told.clear();
    const std::string other = UseTestDataRoot() + "\\Other.tw3";
    EXPECT_EQ(m_core->SwitchAuctionFile(other.c_str(), newFile).Code(), kAuctionFileBusy);
    EXPECT_EQ(file.GetFileName(), before);
    // Lock #1 is held by the thread above: the list is read through the
    // tests' access, as a count that waits for the lock would give up.
    EXPECT_EQ(ListedOf(GetAuctionList()).GetSize(), 2);
    EXPECT_EQ(m_core->RunCycle.load(), 1);
    ASSERT_EQ(g_told.size(), 1u);
    EXPECT_NE(g_told[0].find("were not saved"), std::string::npos) << g_told[0];
    EXPECT_NE(g_told[0].find("busy"), std::string::npos) << g_told[0];
  }
  ::SetEvent(done);
  holder.join();
  ::CloseHandle(held);
  ::CloseHandle(done);
  EXPECT_EQ(ReadWholeFile(before), saved);
  EXPECT_STREQ(AuctionAt(GetAuctionList(), 0)->Title, "Changed since the save");
}

TEST_F(AuctionFileSafetyTest, EveryFailedSaveIsLoggedAndTheFileStaysWhole) {
  AddAuctions(2);
  CAuctionFile& file = GetAuctionFile();
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  const std::string saved = ReadWholeFile(file.GetFileName());
  Synchronise();
  FillTheDisk();
  const int before = LogLinesWith("were not saved");
  // The autosave: a pass more than 180 s after the last save.
  m_now += CTimeSpan(200);
  Pass();
  m_now += CTimeSpan(200);
  const int saves = m_core->AutosaveCount.load();
  Pass();
  EXPECT_EQ(m_core->AutosaveCount.load(), saves + 1);
  const int afterAutosave = LogLinesWith("were not saved");
  EXPECT_GE(afterAutosave, before + 1);
  // File > Save's save, and a switch that must stop.
  EXPECT_EQ(SaveSettingsAndAuctions(nullptr).Code(), 209);
  EXPECT_EQ(LogLinesWith("were not saved"), afterAutosave + 1);
  EXPECT_EQ(m_core->SwitchAuctionFile((UseTestDataRoot() + "\\Other.tw3").c_str(), 1).Code(), 209);
  EXPECT_EQ(LogLinesWith("were not saved"), afterAutosave + 2);
  ASSERT_EQ(g_told.size(), 1u);
  EXPECT_NE(g_told[0].find("disk may be full"), std::string::npos) << g_told[0];
  EXPECT_EQ(ReadWholeFile(file.GetFileName()), saved);
}

}  // namespace
