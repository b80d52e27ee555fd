// Backups of the auction file: names, which files count as this file's
// backups, the thinning rules and the backup list's texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Win.h"
#include "auctions/AuctionBackups.h"
#include "tests/support/TestPaths.h"

namespace {

// A backup made on day `day` of March 2024 at `hour`, of `size` bytes.
CBackupEntry Entry(int day, int hour, uint32_t size) {
  // Builds one thinning input: CreationTime comes from the arguments, and FileName is the stamped
  // name that MakeBackupPath gives for that moment. Day 20 at hour 11 gives
  // "Tarnwick_202403201100.tw3".
  CBackupEntry e;
  e.CreationTime = CTime(2024, 3, day, hour, 0, 0);
  // With an empty folder, substr(1) drops the first character, so FileName is the bare name, the
  // form ListBackups is seen to store in ListIsNewestFirst.
  e.FileName = MakeBackupPath("", "Tarnwick", e.CreationTime).substr(1);
  e.Size = size;
  return e;
}

std::vector<std::string> Names(const std::vector<CBackupEntry>& list) {
  std::vector<std::string> names;
  // Skips the 9 characters of "Tarnwick_" and keeps the 12-digit stamp, so
  // "Tarnwick_202403201100.tw3" becomes "202403201100".
  for (const CBackupEntry& e : list) names.push_back(e.FileName.substr(9, 12));
  return names;
}

TEST(AuctionBackupsTest, BackupNames) {
  // The seconds (59) are dropped, not rounded: 07:09:59 gives the stamp 0709.
  CTime moment(2024, 3, 5, 7, 9, 59);
  EXPECT_EQ(MakeBackupPath("C:\\data\\BackUp", "Tarnwick", moment),
            "C:\\data\\BackUp\\Tarnwick_202403050709.tw3");
  struct Case {
    const char* name;
    bool backup;
  } cases[] = {
      {"Tarnwick_202403050709.tw3", true},
      {"TARNWICK_202403050709.TW3", true},
      {"Tarnwick2_202403050709.tw3", false},
      {"Tarnwick_20240305070.tw3", false},
      {"Tarnwick_2024030507099.tw3", false},
      {"Tarnwick_202403050709.tw3x", false},
      {"Tarnwick.tw3", false},
      {"Tarnwick_2024O3050709.tw3", false},
  };
  // Per the cases, the base name and extension match without regard to case, the base must be
  // exactly "Tarnwick", the stamp must be exactly 12 digits (a letter O fails), and nothing may
  // follow ".tw3".
  for (const Case& c : cases) EXPECT_EQ(IsBackupOf(c.name, "Tarnwick"), c.backup) << c.name;
}

// A fixed "now" makes March 20 today for every thinning case, whatever the real clock says.
const CTime kNow(2024, 3, 20, 12, 0, 0);

TEST(AuctionBackupsTest, ThinningRules) {
  struct Case {
    const char* name;
    std::vector<CBackupEntry> list;  // newest first
    // Not the number removed: the twelve-day case removes six and still expects 1.
    int result;
    std::vector<std::string> kept;
  } cases[] = {
      {"six are never thinned",
       {Entry(20, 11, 1), Entry(20, 10, 1), Entry(20, 9, 1), Entry(19, 9, 1), Entry(18, 9, 1),
        Entry(17, 9, 1)},
       0,
       {"202403201100", "202403201000", "202403200900", "202403190900", "202403180900", "202403170900"}},
      {"the seventh starts: a second earlier day in a row goes",
       {Entry(20, 9, 1), Entry(19, 9, 2), Entry(18, 9, 3), Entry(17, 9, 4), Entry(16, 9, 5), Entry(15, 9, 6),
        Entry(14, 9, 7)},
       1,
       {"202403200900", "202403190900", "202403170900", "202403160900", "202403150900", "202403140900"}},
      {"the older of two of the same size goes",
       {Entry(20, 9, 1), Entry(20, 8, 1), Entry(18, 9, 3), Entry(17, 9, 4), Entry(16, 9, 5), Entry(15, 9, 6),
        Entry(14, 9, 7)},
       1,
       {"202403200900", "202403180900", "202403170900", "202403160900", "202403150900", "202403140900"}},
      {"a third of today's in a row goes",
       {Entry(20, 11, 1), Entry(20, 10, 2), Entry(20, 9, 3), Entry(20, 8, 4), Entry(20, 7, 5),
        Entry(19, 9, 6), Entry(19, 8, 7)},
       1,
       {"202403201100", "202403201000", "202403200900", "202403200700", "202403190900", "202403190800"}},
      {"twelve days keep thinning down to six",
       {Entry(20, 9, 1), Entry(19, 9, 2), Entry(18, 9, 3), Entry(17, 9, 4), Entry(16, 9, 5), Entry(15, 9, 6),
        Entry(14, 9, 7), Entry(13, 9, 8), Entry(12, 9, 9), Entry(11, 9, 10), Entry(10, 9, 11),
        Entry(9, 9, 12)},
       1,
       {"202403200900", "202403190900", "202403120900", "202403110900", "202403100900", "202403090900"}},
  };
  // Not const, because ThinBackups thins the list in place.
  for (Case& c : cases) {
    std::vector<std::string> removed;
    size_t before = c.list.size();
    int result = ThinBackups(c.list, kNow, [&](const CBackupEntry& e) { removed.push_back(e.FileName); });
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(Names(c.list), c.kept) << c.name;
    // The sizes balance, so the callback is called exactly once for each entry taken out of the
    // list.
    EXPECT_EQ(removed.size() + c.list.size(), before) << c.name;
  }
}

TEST(AuctionBackupsTest, ThinningFilesSparesLookAlikes) {
  TempFolder folder;
  std::vector<std::string> own;
  for (int k = 0; k < 7; ++k) {
    // k = 0 gives "Tarnwick_202403100900.tw3". The sizes 100 to 106 all differ, so the same-size
    // rule never applies here.
    std::string name = "Tarnwick_2024031" + std::to_string(k) + "0900.tw3";
    ASSERT_TRUE(WriteWholeFile(folder.File(name), std::string(100 + k, 'x')));
    own.push_back(name);
  }
  // A wrong base name, a missing stamp and another base: none of them count as Tarnwick's backups.
  const char* lookAlikes[] = {"Tarnwick2_202403100900.tw3", "Tarnwick_old.tw3", "Other_202403100900.tw3"};
  for (const char* name : lookAlikes) ASSERT_TRUE(WriteWholeFile(folder.File(name), "y"));

  std::vector<CBackupEntry> list;
  EXPECT_EQ(ListBackups(folder.Path(), "Tarnwick", 0, list), 7);
  // With 1 as the third argument, the three look-alikes are counted as well: 7 + 3 = 10.
  EXPECT_EQ(ListBackups(folder.Path(), "Tarnwick", 1, list), 10);

  // Seven of its own are thinned to six, and the look-alikes must still be on disk afterwards.
  EXPECT_EQ(ThinBackupFiles(folder.Path(), "Tarnwick", CTime::GetCurrentTime()), 1);
  EXPECT_EQ(ListBackups(folder.Path(), "Tarnwick", 0, list), 6);
  for (const char* name : lookAlikes)
    EXPECT_NE(GetFileAttributesA(folder.File(name).c_str()), INVALID_FILE_ATTRIBUTES) << name;
}

TEST(AuctionBackupsTest, ListIsNewestFirst) {
  TempFolder folder;
  const char* names[] = {"Tarnwick_202403100900.tw3", "Tarnwick_202403110900.tw3",
                         "Tarnwick_202403120900.tw3"};
  for (int k = 0; k < 3; ++k) {
    std::string path = folder.File(names[k]);
    ASSERT_TRUE(WriteWholeFile(path, "z"));
    // Sets every file time to the day in that file's name, March 10 + k at 09:00.
    // SystemTimeToFileTime takes the SYSTEMTIME as UTC, and the day of week (0) is ignored.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SYSTEMTIME st = {2024, 3, 0, static_cast<WORD>(10 + k), 9, 0, 0, 0};
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    SetFileTime(file, &ft, &ft, &ft);
    CloseHandle(file);
  }
  std::vector<CBackupEntry> list;
  ASSERT_EQ(ListBackups(folder.Path(), "Tarnwick", 0, list), 3);
  // Newest first: the file of the 12th heads the list.
  EXPECT_EQ(list[0].FileName, names[2]);
  EXPECT_EQ(list[1].FileName, names[1]);
  EXPECT_EQ(list[2].FileName, names[0]);
  EXPECT_EQ(list[0].CreationTime.GetTime(), 1710234000);  // 2024-03-12 09:00 UTC
  EXPECT_EQ(list[0].Size, 1u);
}

TEST(AuctionBackupsTest, BackupListTexts) {
  CBackupEntry e;
  e.FileName = "Tarnwick_202403100900.tw3";
  e.CreationTime = CTime(2024, 3, 10, 9, 5, 0);
  struct Case {
    uint32_t size;
    const char* text;
  } sizes[] = {{0, ""}, {1, "1 KB"}, {1023, "1 KB"}, {1024, "1 KB"}, {4096, "4 KB"}, {5000, "4 KB"}};
  for (const Case& c : sizes) {
    e.Size = c.size;
    EXPECT_EQ(FormatBackupRow(e).Size, c.text) << c.size;
  }
  BackupRowTexts row = FormatBackupRow(e);
  // The row drops the stamp from the name.
  EXPECT_EQ(row.File, "Tarnwick.tw3");
  // The date comes from CreationTime (09:05), not from the stamp (0900).
  EXPECT_EQ(row.Date, "2024.03.10 09:05");
  // A zero time gives an empty date, and a name without a stamp is shown as it is.
  e.CreationTime = CTime(0);
  e.FileName = "plain.tw3";
  row = FormatBackupRow(e);
  EXPECT_EQ(row.Date, "");
  EXPECT_EQ(row.File, "plain.tw3");
}

}  // namespace

// A folder that does not exist holds no backups; one that cannot be read
// (here a plain file in its place) is not taken for one without any: the
// answer says so, the list is empty and nothing is thinned.
TEST(AuctionBackupsTest, AFolderThatCannotBeReadIsNotAnEmptyOne) {
  TempFolder folder;
  ASSERT_TRUE(WriteWholeFile(folder.File("NotAFolder"), "x"));
  const struct {
    const char* name;
    std::string path;
    int count;
    bool error;
  } cases[] = {
      {"missing", folder.File("Missing"), 0, false},
      {"a file", folder.File("NotAFolder"), kBackupsNotListed, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with two entries, so the test shows that the list is emptied on both paths.
    std::vector<CBackupEntry> list(2);
    // Starts nonzero, so the zero expected for a missing folder proves the error is written.
    DWORD error = 12345;
    EXPECT_EQ(ListBackups(c.path, "Tarnwick", 0, list, &error), c.count);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(error != 0, c.error) << error;
    EXPECT_EQ(ThinBackupFiles(c.path, "Tarnwick", CTime::GetCurrentTime()), 0);
  }
}
