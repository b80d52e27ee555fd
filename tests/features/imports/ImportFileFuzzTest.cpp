// The file import's readers on mutated files of every kind (CSV, tab,
// text, the program's auction files, Lotkeeper's columns): fields cut and
// repeated, huge numbers, invalid UTF-8, NUL bytes, lines longer than the
// read buffer, CR-only and mixed line ends. No reader crashes and every
// candidate it gives is an item number. Fixed seed and count.
#include <gtest/gtest.h>

#include <string>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "base/SyncObjects.h"
#include "features/imports/ImportFileReader.h"
#include "tests/support/FuzzSupport.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"
#include "tests/support/AuctionListAccess.h"

namespace {

class ImportFileFuzzTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseTestDataRoot();
    const std::string scope = ".impfuzz" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
  }
  void TearDown() override {
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    GetSyncObjects().CloseSyncObjects();
  }
  TempFolder dir;
};

std::string LotkeeperSeed() {
  std::string line(1120, ' ');
  auto put = [&line](size_t column, const std::string& text) { line.replace(column, text.size(), text); };
  put(2, "7100001");
  put(22, "Brass telescope");
  put(125, "12.50");
  put(224, "2026-12-01 10:00:00");
  put(399, "1899-12-30 00:00:00");
  put(1094, "$4.50");
  return line + "\r\n" + line + "\r\n";
}

}  // namespace

TEST_F(ImportFileFuzzTest, MutatedFilesOfEveryKindNeverCrashAndGiveItemNumbers) {
  struct Seed {
    int kind;
    std::string content;
  } seeds[] = {
      {kImportFileCsv, LoadFuzzInput("import-csv-cr-only.csv")},
      {kImportFileCsv, "\"Item #\",\"Title\"\r\n\"110000000001\",\"a\"\r\n\"110000000002\",\"b\"\r\n"},
      {kImportFileTab, "Item\tTitle\r\n110000000001\tlamp\r\n110000000002\tvase\r\n"},
      {kImportFileText, "see 110000000001 and\nalso 110000000002\r\n"},
      {kImportFileTw3, "<!TarnwickHeader!>\r\r\n110000000001\t" + std::string(48, '\t') + "\r\r\n"},
      {kImportFileLotkeeper, LotkeeperSeed()},
  };
  for (const Seed& seed : seeds) ASSERT_FALSE(seed.content.empty());
  CFuzzMutator mutator(20261214, {",", ";", "\t", "\"", "'", "110000000003", "<!TarnwickHeader!>",
                                  "<!BeginTarnwickGroup!>", "99999999999999999999999999999999", "\r", "\n"});
  const std::string path = dir.File("fuzz.txt");
  const int kMutations = 600;
  int found = 0;
  for (int i = 0; i < kMutations; ++i) {
    SCOPED_TRACE(i);
    const Seed& seed = seeds[static_cast<size_t>(i) % (sizeof seeds / sizeof seeds[0])];
    ASSERT_TRUE(WriteWholeFile(path, mutator.Mutate(seed.content)));
    CImportFileReader reader;
    ASSERT_GE(reader.ReadFile(seed.kind, path.c_str(), ","), 0);
    for (CObject* object : reader.Candidates) {
      const char* number = static_cast<CAuctionItem*>(object)->ItemNumber;
      EXPECT_TRUE(CImportFileReader::IsImportItemNumber(number)) << number;
      ++found;
    }
  }
  EXPECT_GT(found, 0);
}
