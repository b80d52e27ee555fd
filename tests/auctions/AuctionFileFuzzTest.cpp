// The auction file on mutated copies of a saved file (bytes flipped, lines
// cut, dropped and repeated, huge numbers, invalid UTF-8, NUL bytes, long
// lines, other line ends): a load never crashes; a file it refuses is never
// saved over; a file it takes loses nothing across a save and a second load.
// Fixed seed and count, so a failure repeats.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/BidGroupList.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"
#include "framework/Win.h"
#include "tests/support/FuzzSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/BidGroupListAccess.h"

namespace {

class AuctionFileFuzzTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string scope = ".afz" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    ASSERT_TRUE(CreateDirectoryA(folder.File("BackUp").c_str(), nullptr));
  }
  void TearDown() override { GetSyncObjects().CloseSyncObjects(); }

  struct Doc {
    CObjectList main{true};
    CObjectList deleted{true};
    CBidGroupList groups;
    std::unique_ptr<CAuctionFile> file;
  };
  std::unique_ptr<Doc> MakeDoc(const std::string& name) {
    auto doc = std::make_unique<Doc>();
    AuctionFileStore store;
    Doc* d = doc.get();
    store.Auctions = &d->main;
    store.DeletedAuctions = &d->deleted;
    store.Groups = &GroupsOf(d->groups);
    store.ClearAll = [d] {
      d->main.RemoveAll();
      d->deleted.RemoveAll();
      d->groups.RemoveAll();
      return 0;
    };
    store.AfterLoad = [d] { d->groups.OnOptionsLoaded(); };
    d->file = std::make_unique<CAuctionFile>(folder.Path(), folder.File("BackUp"), store);
    d->file->SetFileName(folder.File(name).c_str());
    return doc;
  }

  // A saved file of three auctions (odd characters in a title), a deleted
  // one and two groups: the seed of every mutation.
  std::string SeedFile() {
    auto doc = MakeDoc("Seed.tw3");
    const char* titles[] = {"Brass lamp", "Tab\there\r\nand lines", "Vase \xE9t\xE9"};
    for (int i = 0; i < 3; ++i) {
      auto* a = new CAuctionItem(0);
      CopyItemText(a->ItemNumber, ("11000000000" + std::to_string(i)).c_str());
      CopyItemText(a->Title, titles[i]);
      a->State = 1;
      a->CurrentPrice = 1000 + i;
      a->EndTime = CTime(1700000000 + i);
      doc->main.Add(a);
    }
    auto* gone = new CAuctionItem(0);
    CopyItemText(gone->ItemNumber, "110000000009");
    gone->State = 1 | 512;
    doc->deleted.Add(gone);
    doc->groups.AddGroup()->Name = "Cameras";
    doc->groups.AddGroup()->RefreshSeconds = 90;
    EXPECT_EQ(doc->file->SaveFile(1).Code(), 0);
    return ReadWholeFile(doc->file->GetFileName());
  }

  // One mutated file through a load, a save, a second load and a save.
  void Check(const std::string& content) {
    const std::string path = folder.File("Fuzz.tw3");
    ASSERT_TRUE(WriteWholeFile(path, content));
    auto first = MakeDoc("Fuzz.tw3");
    const int loaded = first->file->LoadFile(0, 0).Code();
    if (loaded != 0 && loaded != kAuctionFileLinesKept) {
      // Refused: the next save leaves the file as it was.
      EXPECT_NE(first->file->SaveFile(1).Code(), 0);
      EXPECT_EQ(ReadWholeFile(path), content) << "a refused file was saved over";
      ++refused;
      return;
    }
    first->file->SetFileName(folder.File("Saved1.tw3").c_str());
    ASSERT_EQ(first->file->SaveFile(1).Code(), 0);
    const std::string saved = ReadWholeFile(folder.File("Saved1.tw3"));
    auto second = MakeDoc("Saved1.tw3");
    const int again = second->file->LoadFile(0, 0).Code();
    ASSERT_TRUE(again == 0 || again == kAuctionFileLinesKept) << again;
    // Lines the first load kept unread (a file without its header line is
    // read in the older layout) went back into the file as they were, under
    // the header: the second load may read more, never less.
    const std::set<std::string> kept = Numbers(*second);
    for (const std::string& number : Numbers(*first))
      EXPECT_TRUE(kept.count(number)) << number << " lost across a save and a load";
    EXPECT_GE(second->groups.GetSize(), first->groups.GetSize());
    EXPECT_LE(second->file->GetUnreadLineCount(), first->file->GetUnreadLineCount());
    ++taken;
  }

  // The item numbers of both lists.
  static std::set<std::string> Numbers(const Doc& doc) {
    std::set<std::string> numbers;
    for (const CObjectList* list : {&doc.main, &doc.deleted})
      for (CObject* object : *list) numbers.insert(static_cast<CAuctionItem*>(object)->ItemNumber);
    return numbers;
  }

  TempFolder folder;
  int refused = 0, taken = 0;
};

}  // namespace

TEST_F(AuctionFileFuzzTest, MutatedFilesAreTakenWholeOrRefusedAndLeftAlone) {
  const std::string seed = SeedFile();
  ASSERT_FALSE(seed.empty());
  CFuzzMutator mutator(20261214, {"\t", "\r\r\n", "<!TarnwickHeader!>", "<!BeginTarnwickGroup!>0000000001",
                                  "110000000001", "!@&", "*", "-1", "4294967296", "\xFF\xFE"});
  const int kMutations = 300;
  for (int i = 0; i < kMutations; ++i) {
    SCOPED_TRACE(i);
    Check(mutator.Mutate(seed));
    if (HasFatalFailure()) return;
  }
  // Each mutation was either taken or refused; most are taken.
  EXPECT_EQ(taken + refused, kMutations);
  EXPECT_GT(taken, 0);
}
