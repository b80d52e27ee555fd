// The picture (707): written to the data folder under the item number,
// through a file beside it that takes its place only when whole: a transfer
// that fails leaves no part and keeps a picture already there, 209 when the
// file cannot be created or put in place.
#include "tests/engine/executor/ExecutorFixture.h"

#include <fstream>
#include <string>

#include "tests/support/TestPaths.h"

TEST_F(ExecutorTest, PictureFetch) {
  struct Case {
    const char* name;
    bool failTransfer;
    bool blockPath;   // the written file cannot be made
    bool blockFinal;  // the picture's own path is taken by a folder
    bool oldPicture;  // a picture is there from before
    int result;
    bool fileLeft;
    size_t requests;
  } cases[] = {
      {"written", false, false, false, false, 0, true, 1},
      {"written over an old picture", false, false, false, true, 0, true, 1},
      {"transfer failure leaves no file", true, false, false, false, -1, false, 1},
      {"transfer failure keeps the old picture whole", true, false, false, true, -1, true, 1},
      {"uncreatable file", false, true, false, false, 209, false, 0},
      {"picture that cannot take its place", false, false, true, false, 209, false, 1},
  };
  const char number[] = "140000000004";
  const std::string file = GetAppSettings().GetDataFolder() + "\\" + number;
  const std::string part = file + ".part";
  const std::string oldContent = "OLD PICTURE, WHOLE";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScenario();
    ::DeleteFileA(file.c_str());
    ::RemoveDirectoryA(file.c_str());
    ::RemoveDirectoryA(part.c_str());
    if (c.failTransfer) site.SetFault(FakeFault::Truncate, 0, "/pics/");
    if (c.blockPath) {
      ASSERT_TRUE(::CreateDirectoryA(file.c_str(), nullptr));
      ASSERT_TRUE(::CreateDirectoryA(part.c_str(), nullptr));
    }
    if (c.blockFinal) {
      ASSERT_TRUE(::CreateDirectoryA(file.c_str(), nullptr));
    }
    if (c.oldPicture) {
      std::ofstream(file, std::ios::binary) << oldContent;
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
      EXPECT_EQ(ReadWholeFile(file),
                c.failTransfer ? oldContent : std::string("PICTURE /pics/140000000004.jpg"));
    }
    const DWORD partAttributes = ::GetFileAttributesA(part.c_str());
    EXPECT_TRUE(partAttributes == INVALID_FILE_ATTRIBUTES || (partAttributes & FILE_ATTRIBUTE_DIRECTORY))
        << "a partial picture was left";
    EXPECT_EQ(site.Requests().size(), c.requests);
    ::DeleteFileA(file.c_str());
    ::RemoveDirectoryA(file.c_str());
    ::DeleteFileA(part.c_str());
    ::RemoveDirectoryA(part.c_str());
  }
}
