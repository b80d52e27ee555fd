// File Open of an auction file that cannot be read, or only in part: the
// user is told (a message naming the file), and nothing already stored is
// lost: the file left is saved first, a file that was not taken is never
// saved over, and lines that could not be read are written back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auctions/AuctionListServices.h"
#include "tests/core/CoreFixture.h"
#include "tests/core/SnipeScenario.h"
#include "tests/core/SnipeSiteTest.h"
#include "tests/support/HeadlessCore.h"
#include "tests/support/TestPaths.h"
#include "tests/support/AuctionListAccess.h"

namespace {

std::vector<std::string> g_told;

int RecordMessage(HWND, const char* text, const char*, UINT) {
  g_told.push_back(text != nullptr ? text : "");
  return IDOK;
}

class FileLoadProblemTest : public CoreFixture {
protected:
  void SetUp() override {
    CoreFixture::SetUp();
    g_told.clear();
    GetAuctionListServices().AskUser = &RecordMessage;
  }
  void TearDown() override {
    GetAuctionListServices().AskUser = nullptr;
    CoreFixture::TearDown();
  }
};

struct BadFileCase {
  const char* name;
  bool withAuctionLine;  // the file starts with the header and one good auction line
  std::string rest;      // what follows (the whole file without the good part)
  int result;
  const char* says;
  int loaded;  // auctions in the list afterwards
};

class StartFileProblemTest : public SnipeSiteTest {};

}  // namespace

TEST_F(FileLoadProblemTest, OpeningAFileThatCannotBeReadTellsTheUserAndLosesNothing) {
  // One good line of an auction file, as the program writes it.
  AddAuction("110000000001");
  CAuctionFile& file = GetAuctionFile();
  const std::string current = file.GetFileName();
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  const std::string good = ReadWholeFile(current);
  const std::string goodPart = good.substr(0, good.find("<!BeginTarnwickGroup!>"));

  const BadFileCase cases[] = {
      {"a text that is no auction file", false, "Shopping list\r\nmilk\r\nbread\r\n",
       kAuctionFileNotRecognised, "is not an auction file", 0},
      {"not text at all", false, std::string("\xFF\xFEn\0o\0t\0e\0s\0", 12), kAuctionFileNotText,
       "is not an auction file", 0},
      {"the header and lines that cannot be read", true, "garbage one\r\ngarbage two\r\n",
       kAuctionFileLinesKept, "2 line(s) of the file", 1},
  };
  TempFolder temp;
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_told.clear();
    // The file left holds an auction of its own, not yet saved.
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    file.SetFileName(current.c_str());
    AddAuction("220000000002");
    file.Modified = 1;

    const std::string path = temp.File(std::string(c.name) + ".tw3");
    const std::string bytes = (c.withAuctionLine ? goodPart : std::string()) + c.rest;
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    EXPECT_EQ(m_core->SwitchAuctionFile(path.c_str(), 0).Code(), c.result);

    ASSERT_EQ(g_told.size(), 1u);
    EXPECT_NE(g_told[0].find(c.says), std::string::npos) << g_told[0];
    EXPECT_NE(g_told[0].find(path), std::string::npos) << g_told[0];
    EXPECT_EQ(GetAuctionList().GetCount(), c.loaded);
    // The file left was saved before the switch.
    EXPECT_NE(ReadWholeFile(current).find("220000000002"), std::string::npos);
    // A save now (the autosave forces one) loses nothing of the file opened.
    // (A file whose content was not taken refuses the save, unwritten.)
    const AuctionFileResult saved = file.SaveFile(1);
    EXPECT_TRUE(saved.Done() || saved.Is(kAuctionFileProtected)) << saved.Code();
    const std::string after = ReadWholeFile(path);
    if (c.withAuctionLine) {
      EXPECT_NE(after.find("110000000001"), std::string::npos);
      EXPECT_NE(after.find("garbage one"), std::string::npos);
      EXPECT_NE(after.find("garbage two"), std::string::npos);
    } else {
      EXPECT_EQ(after, bytes);
    }
  }
  // A new file says nothing, whatever the file before it said.
  g_told.clear();
  EXPECT_EQ(m_core->SwitchAuctionFile(temp.File("new.tw3").c_str(), 1).Code(), 0);
  EXPECT_TRUE(g_told.empty());
  // A file read whole says nothing.
  g_told.clear();
  EXPECT_EQ(m_core->SwitchAuctionFile(current.c_str(), 0).Code(), 0);
  EXPECT_TRUE(g_told.empty());
}

// The last file, opened at the start, is no auction file: the main window
// is told (a balloon: it is not shown yet), and the file stays as it was
// through the start and the shut-down's saves.
TEST_F(StartFileProblemTest, AStartWithAFileThatCannotBeReadSaysSo) {
  HeadlessCore core(site);
  core.Prepare(HeadlessOptions(), [] { AddSnipe("330000000003", 5000, 5); });
  const std::string foreign = "Shopping list\r\nmilk\r\n";
  ASSERT_TRUE(WriteWholeFile(core.FilePath(), foreign));
  ASSERT_TRUE(core.Start());
  core.Shutdown();
  std::vector<std::string> balloons;
  for (const HeadlessNotice& n : core.Notices())
    if (n.window == 0 && n.message == WM_APP_EVENT && n.code == kAppShowBalloon) balloons.push_back(n.text);
  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_NE(balloons[0].find("is not an auction file"), std::string::npos) << balloons[0];
  EXPECT_NE(balloons[0].find(core.FilePath()), std::string::npos) << balloons[0];
  EXPECT_EQ(ReadWholeFile(core.FilePath()), foreign);
}
