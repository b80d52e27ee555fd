// The picture (707): written to the data folder under the item number,
// removed again when the transfer fails, 209 when it cannot be created.
#include "tests/engine/executor/ExecutorFixture.h"

#include "tests/support/TestPaths.h"

TEST_F(ExecutorTest, PictureFetch) {
  struct Case {
    const char* name;
    bool failTransfer;
    bool blockPath;
    int result;
    bool fileLeft;
  } cases[] = {
      {"written", false, false, 0, true},
      {"transfer failure leaves no file", true, false, -1, false},
      {"uncreatable file", false, true, 209, false},
  };
  const char number[] = "140000000004";
  const std::string file = GetAppSettings().GetDataFolder() + "\\" + number;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScenario();
    ::DeleteFileA(file.c_str());
    ::RemoveDirectoryA(file.c_str());
    if (c.failTransfer) site.SetFault(FakeFault::Truncate, 0, "/pics/");
    if (c.blockPath) {
      ASSERT_TRUE(::CreateDirectoryA(file.c_str(), nullptr));
    }
    CAuctionItem auction;
    CopyItemText(auction.ItemNumber, number);
    CopyItemText(auction.PictureUrl, "https://pics.ebay.com/pics/140000000004.jpg");
    CEbayWorker worker(0);
    int result = worker.ExecuteRequest(nullptr, 707, &auction, 0, 0, 0);
    if (c.result == -1) {
      EXPECT_GT(result, kCommErrorBase);
    } else {
      EXPECT_EQ(result, c.result);
    }
    DWORD attributes = ::GetFileAttributesA(file.c_str());
    bool isFile = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(isFile, c.fileLeft);
    if (c.fileLeft) {
      EXPECT_EQ(ReadWholeFile(file), "PICTURE /pics/140000000004.jpg");
    }
    EXPECT_EQ(site.Requests().size(), c.blockPath ? 0u : 1u);
    ::DeleteFileA(file.c_str());
    ::RemoveDirectoryA(file.c_str());
  }
}
