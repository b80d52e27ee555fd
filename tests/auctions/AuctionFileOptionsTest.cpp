// The auction file keeps its name and count in Options.ini: a save that
// changes neither leaves that file alone (its bytes and its time), a save
// under another name writes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionItem.h"
#include "auctions/BidGroupList.h"
#include "base/SyncObjects.h"
#include "framework/Win.h"
#include "settings/ProfileStore.h"
#include "tests/support/BidGroupListAccess.h"
#include "tests/support/TestPaths.h"

namespace {

// The data starts zeroed, so if the call fails the result is a zero time rather than garbage.
FILETIME LastWrite(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  ::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

// An exact match of both halves; any rewrite that moves the write time fails this.
bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

class AuctionFileOptionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string scope = ".o" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    ASSERT_TRUE(::CreateDirectoryA(folder.File("BackUp").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryA(folder.File("Settings").c_str(), nullptr));
    // Points the profile store at the temporary Settings folder, so Options.ini lives there.
    // TearDown resets it with nullptr.
    SetProfileFolder(folder.File("Settings").c_str());
    AuctionFileStore store;
    store.Auctions = &main;
    store.DeletedAuctions = &deleted;
    store.Groups = &GroupsOf(groups);
    store.ClearAll = [this] {
      main.RemoveAll();
      deleted.RemoveAll();
      groups.RemoveAll();
      return 0;
    };
    store.AfterLoad = [this] { groups.OnOptionsLoaded(); };
    // A no-op, so a save that would tell a window has none to tell.
    store.TellWindow = [] {};
    file = std::make_unique<CAuctionFile>(folder.Path(), folder.File("BackUp"), store);
    file->SetFileName(folder.File("Tarnwick.tw3").c_str());
  }
  void TearDown() override {
    // The file object goes first, while the profile folder and sync objects it was built with
    // still exist.
    file.reset();
    SetProfileFolder(nullptr);
    GetSyncObjects().CloseSyncObjects();
  }

  TempFolder folder;
  CObjectList main{true};
  CObjectList deleted{true};
  CBidGroupList groups;
  std::unique_ptr<CAuctionFile> file;
};

}  // namespace

TEST_F(AuctionFileOptionsTest, ASaveThatChangesNoneOfItsValuesLeavesOptionsIniAlone) {
  const std::string options = folder.File("Settings\\Options.ini");
  // A plain file, and one the system's own writer changes (a NUL byte).
  const std::string contents[] = {std::string("[Options\\General]\r\nSpineTime=15\r\n"),
                                  std::string("[Options\\General]\r\nSpineTime=15\r\nOdd\0line\r\n", 43)};
  auto* auction = new CAuctionItem(0);
  CopyItemText(auction->ItemNumber, "1001");
  main.Add(auction);
  for (const std::string& content : contents) {
    SCOPED_TRACE(content.size());
    file->SetFileName(folder.File("Tarnwick.tw3").c_str());
    ASSERT_TRUE(WriteWholeFile(options, content));
    // The first save after the file is rewritten sets LastFileName.
    ASSERT_EQ(file->SaveFile(1).Code(), 0);
    EXPECT_EQ(GetProfileStringEx("Options\\General", "LastFileName", ""), folder.File("Tarnwick.tw3"));
    const std::string bytes = ReadWholeFile(options);
    const FILETIME written = LastWrite(options);

    for (int round = 0; round < 3; ++round) {
      ::Sleep(30);
      ASSERT_EQ(file->SaveFile(1).Code(), 0);
      EXPECT_EQ(ReadWholeFile(options), bytes);
      EXPECT_TRUE(SameTime(LastWrite(options), written)) << "Options.ini was written again";
    }

    // Under another name the value changed: it is written.
    file->SetFileName(folder.File("Other.tw3").c_str());
    ASSERT_EQ(file->SaveFile(1).Code(), 0);
    EXPECT_EQ(GetProfileStringEx("Options\\General", "LastFileName", ""), folder.File("Other.tw3"));
    // The rewrite keeps the other values already in the file.
    EXPECT_EQ(GetProfileIntEx("Options\\General", "SpineTime", 0), 15);
  }
}
