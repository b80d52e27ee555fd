// The shared small routines of the model: comparators, word matching, text
// and path helpers, ticks, condition texts, the state colour table, the
// selection counts, distinct sellers, profile numbers, the start-up file
// clean-ups and the opening of auction pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/Win.h"
#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionPages.h"
#include "auctions/AuctionSelection.h"
#include "base/Comparators.h"
#include "auctions/ConditionText.h"
#include "auctions/DistinctSellers.h"
#include "settings/EntryLookup.h"
#include "settings/FileCleanup.h"
#include "settings/ImportSource.h"
#include "base/PlaceholderTimes.h"
#include "settings/ProfileNumbers.h"
#include "settings/ProfileStore.h"
#include "system/ServiceOptions.h"
#include "auctions/StateColors.h"
#include "base/TextHelpers.h"
#include "base/WordMatch.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

namespace {

TEST(ComparatorsTest, ThreeWay) {
  EXPECT_LT(CompareInt(1, 2), 0);
  EXPECT_EQ(CompareInt(2, 2), 0);
  EXPECT_GT(CompareInt(3, 2), 0);
  // Byte order puts uppercase 'B' (0x42) before lowercase 'a' (0x61).
  EXPECT_LT(CompareText("B", "a"), 0);  // byte-wise
  EXPECT_EQ(CompareText("x", "x"), 0);
  // CompareTimes returns exactly -1, 0 or 1, not just a sign.
  EXPECT_EQ(CompareTimes(CTime(100), CTime(100)), 0);
  EXPECT_EQ(CompareTimes(CTime(200), CTime(100)), 1);
  EXPECT_EQ(CompareTimes(CTime(100), CTime(200)), -1);
}

// SplitWords trims trailing blanks, upper-cases the text and splits at each blank. Two blanks in a
// row, or a leading blank, therefore yield an empty word, while "" and "   " yield no words at
// all.
TEST(WordMatchTest, SplitWords) {
  const struct {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"canon  lens ", {"CANON", "", "LENS"}},
      {"nikon", {"NIKON"}},
      {"", {}},
      {"   ", {}},
      {" a b", {"", "A", "B"}},
  };
  for (const auto& c : cases) {
    char text[64];
    strcpy(text, c.text);
    std::vector<std::string> words;
    SplitWords(words, text);
    EXPECT_EQ(words, c.words) << '"' << c.text << '"';
  }
  char text[] = "zoom lens  ";
  std::vector<std::string> words;
  SplitWords(words, text);
  EXPECT_STREQ(text, "ZOOM LENS");  // trimmed and upper-cased in place
  EXPECT_EQ(GetStringAt(words, 1), "LENS");
  // Reading past the last word gives an empty string instead of failing.
  EXPECT_EQ(GetStringAt(words, 2), "");
}

// The words are upper case and the text is mixed case, so matching ignores case; an empty list
// matches any text, and so does an empty word.
TEST(WordMatchTest, MatchAllWords) {
  EXPECT_TRUE(MatchAllWords({}, "anything"));
  EXPECT_TRUE(MatchAllWords({"CANON", "LENS"}, "Canon EF lens 50mm"));
  EXPECT_FALSE(MatchAllWords({"CANON", "NIKON"}, "Canon EF lens 50mm"));
  EXPECT_TRUE(MatchAllWords({"CANON", ""}, "canon"));
}

TEST(TextHelpersTest, Trim) {
  char a[] = "  two words  ";
  // TrimRight works in place, so Trim then starts from "  two words".
  EXPECT_STREQ(TrimRight(a), "  two words");
  EXPECT_STREQ(Trim(a), "two words");
  char tab[] = "\tx\t";
  EXPECT_STREQ(Trim(tab), "\tx\t");  // only the blank counts
  char blanks[] = "   ";
  EXPECT_STREQ(Trim(blanks), "");
}

// Mode 1 returns the part after the last backslash and mode 0 the part before it, so a trailing
// backslash leaves an empty file name and a leading one an empty folder.
TEST(TextHelpersTest, PathParts) {
  const struct {
    const char* path;
    const char* file;
    const char* folder;
  } cases[] = {
      {"C:\\data\\auctions.tw3", "auctions.tw3", "C:\\data"},
      {"auctions.tw3", "auctions.tw3", ""},
      {"", "", ""},
      {"C:\\data\\", "", "C:\\data"},
      {"\\root.txt", "root.txt", ""},
  };
  for (const auto& c : cases) {
    char buffer[64];
    EXPECT_STREQ(GetPathPart(1, c.path, buffer, sizeof(buffer)), c.file) << c.path;
    EXPECT_STREQ(GetPathPart(0, c.path, buffer, sizeof(buffer)), c.folder) << c.path;
  }
  char small[6];
  // A six-byte buffer holds five characters and the terminator, so "longname.txt" comes back as
  // "longn".
  EXPECT_STREQ(GetPathPart(1, "C:\\longname.txt", small, sizeof(small)), "longn");
}

TEST(TextHelpersTest, NumericText) {
  EXPECT_TRUE(IsNumberChar('7', 0));
  EXPECT_FALSE(IsNumberChar('.', 0));
  // A nonzero second argument also admits a decimal point and signs; an exponent 'e' is refused
  // either way.
  EXPECT_TRUE(IsNumberChar('.', 1));
  EXPECT_TRUE(IsNumberChar('-', 1));
  EXPECT_TRUE(IsNumberChar('+', 1));
  EXPECT_FALSE(IsNumberChar('e', 1));
  EXPECT_FALSE(IsNumericText("", 1));
  EXPECT_TRUE(IsNumericText("12345", 0));
  EXPECT_FALSE(IsNumericText("-12.5", 0));
  EXPECT_TRUE(IsNumericText("-12.5", 1));
  EXPECT_FALSE(IsNumericText("12 5", 1));
}

TEST(TextHelpersTest, ElapsedTicks) {
  EXPECT_EQ(ElapsedTicks(5000, 5000), 0u);
  EXPECT_EQ(ElapsedTicks(1000, 1500), 500u);
  // The tick counter wrapped: 0x10 ticks to reach zero plus 0x10 after it give 0x20, which is what
  // unsigned subtraction yields.
  EXPECT_EQ(ElapsedTicks(0xFFFFFFF0u, 0x10u), 0x20u);
}

TEST(ConditionTextTest, ByType) {
  EXPECT_STREQ(GetConditionText(1), "auction is won");
  EXPECT_STREQ(GetConditionText(2), "auction is lost");
  EXPECT_STREQ(GetConditionText(3), "auction has no bids");
  // Types 1 to 3 have texts; 0 and 4 fall outside that range and get the same invalid text.
  EXPECT_STREQ(GetConditionText(0), "Invalid conditional");
  EXPECT_STREQ(GetConditionText(4), "Invalid conditional");
}

TEST(StateColorsTest, TableAndLookUp) {
  EXPECT_EQ(GetStateColorTableSize(), 11);
  EXPECT_EQ(GetStateColorTable()[10].State, 0);
  const struct {
    int state;
    const char* caption;
    COLORREF color;
  } cases[] = {
      {1, "Open Item", 0xFCF2F2},
      {5, "Open Item Outbid", 0x0000FF},
      {9, "Open Item High Bidder", 0x00FF00},
      {33, "Open Item Pending bid", 0x00FF00},
      {4096, "Closed Item", 0xB2B2B2},
      {4112 | 512, "Won auctions", 0x00E000},
      {4128 | 2048, "Lost auctions", 0x0000E0},
      {129, "Open selling", 0xFFFFCC},
      {4224, "Closed selling", 0xCACAA1},
      {1024, "Added item", 0xCAEEF8},
  };
  // A state with extra bits still finds its row: 4112|512 finds the won row and 4128|2048 the lost
  // one. A state with no row, such as 3, gives nullptr.
  for (const auto& c : cases) {
    const StateColor* row = FindStateColor(c.state);
    ASSERT_NE(row, nullptr) << c.state;
    EXPECT_STREQ(row->Caption, c.caption);
    EXPECT_EQ(row->DefaultPair.Color, c.color);
    EXPECT_EQ(row->DefaultPair.Value, 0);
  }
  EXPECT_EQ(FindStateColor(3), nullptr);
}

// This changes the shared table row of state 5. Mode 2 copies pair 1 into pair 2, mode 3 copies
// pair 2 into pair 1, and mode 1 puts the default colour back in both, which also leaves the row
// as other tests expect it.
TEST(StateColorsTest, CopyingPairs) {
  StateColor* row = FindStateColor(5);
  row->ColorPair1 = {0x123456, 7};
  CopyStateColors(2);
  EXPECT_EQ(row->ColorPair2.Color, 0x123456u);
  row->ColorPair2 = {0x654321, 1};
  CopyStateColors(3);
  EXPECT_EQ(row->ColorPair1.Color, 0x654321u);
  CopyStateColors(1);
  EXPECT_EQ(row->ColorPair1.Color, 0x0000FFu);
  EXPECT_EQ(row->ColorPair2.Color, 0x0000FFu);
}

// Sets the data root before building the record; the caller owns the result and hands it to an
// owning list.
CAuctionItem* MakeAuction(int state, const char* seller = "") {
  UseTestDataRoot();
  CAuctionItem* a = new CAuctionItem();
  a->State = state;
  CopyItemText(a->Seller, seller);
  return a;
}

TEST(SelectionTest, CountStates) {
  CAuctionSelection selection;
  CObjectList owner(true);
  const int states[] = {kStateOpen,       kStatePending, kStateBidPlaced, kStateOutbid,
                        kStateHighBidder, kStateWon,     kStateLost,      kStateClosed | kStateDeleted};
  for (int state : states) {
    CAuctionItem* a = MakeAuction(state);
    // Every record ends 100 days in the past; only the first is then moved to the far future,
    // which makes it the one record whose end is still ahead.
    a->EndTime = CurrentTime() - CTimeSpan(100, 0, 0, 0);
    owner.Add(a);
    selection.Add(a);
  }
  static_cast<CAuctionItem*>(selection.GetAt(0))->EndTime = TimeFarFuture;
  selection.CountStates();
  EXPECT_EQ(selection.Selected, 8);
  EXPECT_EQ(selection.Deleted, 1);
  EXPECT_EQ(selection.Open, 5);
  EXPECT_EQ(selection.Pending, 2);
  EXPECT_EQ(selection.Outbid, 1);
  EXPECT_EQ(selection.HighBidder, 1);
  EXPECT_EQ(selection.Closed, 3);
  EXPECT_EQ(selection.Won, 1);
  EXPECT_EQ(selection.Lost, 1);
  EXPECT_EQ(selection.Refreshable, 1);
  EXPECT_EQ(selection.SeveralOpen, 1);
  EXPECT_EQ(selection.AnyOpen, 1);
  EXPECT_EQ(selection.AnyWithBid, 1);
  EXPECT_EQ(selection.AnyRefreshable, 1);

  CAuctionSelection closedOnly;
  // Index 5 is the won record, and a closed auction on its own sets none of the any-flags.
  closedOnly.Add(owner.GetAt(5));
  closedOnly.CountStates();
  EXPECT_EQ(closedOnly.AnyOpen, 0);
  EXPECT_EQ(closedOnly.AnyWithBid, 0);
  EXPECT_EQ(closedOnly.AnyRefreshable, 0);
}

TEST(DistinctSellersTest, OnePerSellerExactly) {
  CObjectList auctions(true);
  auctions.Add(MakeAuction(1, "alpha"));
  auctions.Add(MakeAuction(1, "Alpha"));
  auctions.Add(MakeAuction(1, "alpha"));
  auctions.Add(MakeAuction(1, "beta"));
  CObjectList all(false);
  // Mode 0 takes all 4 records. Mode 1 keeps one per seller name compared with case, so alpha,
  // Alpha and beta give 3, and the third of them is the beta record at index 3.
  EXPECT_EQ(CollectDistinctSellers(auctions, all, 0), 4);
  CObjectList distinct(false);
  EXPECT_EQ(CollectDistinctSellers(auctions, distinct, 1), 3);
  EXPECT_EQ(distinct.GetAt(2), auctions.GetAt(3));
}

class ProfileNumbersTest : public ::testing::Test {
protected:
  // Each test reads and writes profile values in its own temporary folder; TearDown unsets it.
  void SetUp() override { SetProfileFolder(folder.Path().c_str()); }
  void TearDown() override { SetProfileFolder(nullptr); }
  TempFolder folder;
};

TEST_F(ProfileNumbersTest, WholeNumbersAsText) {
  // The double is stored as whole-number text; missing and empty keys fall back to the default,
  // and -1 round-trips.
  EXPECT_EQ(WriteProfileDouble("Views\\Grid", "BgColor#5", 16514802.0), 1);
  EXPECT_EQ(GetProfileStringEx("Views\\Grid", "BgColor#5", ""), "16514802");
  EXPECT_EQ(ReadProfileLong("Views\\Grid", "BgColor#5", 3), 16514802);
  EXPECT_EQ(ReadProfileLong("Views\\Grid", "Missing", 3), 3);
  WriteProfileStringEx("Views\\Grid", "Empty", "");
  EXPECT_EQ(ReadProfileLong("Views\\Grid", "Empty", 9), 9);
  WriteProfileDouble("Views\\Grid", "Negative", -1);
  EXPECT_EQ(ReadProfileLong("Views\\Grid", "Negative", 0), -1);
}

void SetWriteTime(const std::string& path, const CTime& time) {
  HANDLE file = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ULARGE_INTEGER value;
  // CTime counts seconds from 1970, while FILETIME counts 100-nanosecond units from 1601; the code
  // adds the 11644473600 seconds between the two epochs, then multiplies by ten million.
  value.QuadPart = (static_cast<uint64_t>(time.GetTime()) + 11644473600ULL) * 10000000ULL;
  FILETIME ft{value.LowPart, value.HighPart};
  ASSERT_TRUE(::SetFileTime(file, nullptr, nullptr, &ft));
  ::CloseHandle(file);
}

// The age limit is 18 days: a file 17 days 23 hours 59 minutes old is kept and one exactly 18 days
// old goes. Only .html and .zip files are cleared, so the 30-day .txt stays and the count is 2.
TEST(FileCleanupTest, DumpsOfEighteenDaysOrMoreGo) {
  TempFolder temp;
  const CTime now(2026, 6, 1, 12, 0, 0);
  const struct {
    const char* name;
    CTimeSpan age;
    bool kept;
  } files[] = {
      {"young.html", CTimeSpan(17, 23, 59, 0), true}, {"old.html", CTimeSpan(18, 0, 0, 0), false},
      {"old.zip", CTimeSpan(30, 0, 0, 0), false},     {"old.txt", CTimeSpan(30, 0, 0, 0), true},
      {"young.zip", CTimeSpan(1, 0, 0, 0), true},
  };
  for (const auto& f : files) {
    ASSERT_TRUE(WriteWholeFile(temp.File(f.name), "x"));
    SetWriteTime(temp.File(f.name), now - f.age);
  }
  EXPECT_EQ(DeleteOldDumps(temp.Path().c_str(), now), 2);
  for (const auto& f : files)
    EXPECT_EQ(::GetFileAttributesA(temp.File(f.name).c_str()) != INVALID_FILE_ATTRIBUTES, f.kept) << f.name;
}

TEST(FileCleanupTest, CookieJarsGo) {
  TempFolder comm;
  ASSERT_TRUE(WriteWholeFile(comm.File("alice.AN2user"), "jar"));
  ASSERT_TRUE(WriteWholeFile(comm.File("default.AN2user"), "jar"));
  ASSERT_TRUE(WriteWholeFile(comm.File("notes.txt"), "keep"));
  // Only the two .AN2user files go, and an empty folder path deletes nothing.
  EXPECT_EQ(DeleteCookieJars(comm.Path().c_str()), 2);
  EXPECT_EQ(ReadWholeFile(comm.File("notes.txt")), "keep");
  EXPECT_EQ(DeleteCookieJars(""), 0);
}

std::vector<std::string> g_opened;

class AuctionPagesTest : public ::testing::Test {
protected:
  // The options are saved whole and restored in TearDown; the browser hook records each address
  // instead of opening it.
  void SetUp() override {
    UseTestDataRoot();
    saved = GetServiceOptions();
    GetServiceOptions().CurrentSite = nullptr;  // eBay US
    GetServiceOptions().ShowInOwnBrowser = [](const char* address) {
      g_opened.push_back(address);
      return true;
    };
    g_opened.clear();
  }
  void TearDown() override { GetServiceOptions() = saved; }
  ServiceOptions saved;
};

TEST_F(AuctionPagesTest, OpensTheItemAddressInTheOwnBrowser) {
  CAuctionItem item;
  CopyItemText(item.ItemNumber, "123456789");
  CopyItemText(item.Seller, "seller1");
  // The address carries the item number, and the seller page carries the seller name.
  EXPECT_EQ(OpenItemPage(&item, 0), 0);
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_NE(g_opened[0].find("123456789"), std::string::npos) << g_opened[0];
  OpenSellerItemsPage(&item, 0);
  ASSERT_EQ(g_opened.size(), 2u);
  EXPECT_NE(g_opened[1].find("seller1"), std::string::npos) << g_opened[1];
}

TEST_F(AuctionPagesTest, OnlyDigitItemNumbersAreOpened) {
  CAuctionItem item;
  // An item number with a quote, blank or slash, and an empty one, never reach the browser hook,
  // yet both calls still return 0, so the return value alone does not tell an opened page from a
  // refused one.
  CopyItemText(item.ItemNumber, "12345678\" /x");
  EXPECT_EQ(OpenItemPage(&item, 0), 0);
  CopyItemText(item.ItemNumber, "");
  EXPECT_EQ(OpenBidHistoryPage(&item, 0), 0);
  EXPECT_TRUE(g_opened.empty());
}

}  // namespace

namespace {

TEST(FileCleanupTest, StartUpCleanUpUsesTheSettingsFolders) {
  UseTestDataRoot();
  const std::string comm = GetAppSettings().GetCommFolder();
  const std::string temp = GetAppSettings().GetTempFolder();
  ASSERT_TRUE(WriteWholeFile(comm + "\\someone.AN2user", "jar"));
  ASSERT_TRUE(WriteWholeFile(temp + "\\old.zip", "zip"));
  // The no-argument overloads use the settings' comm and temp folders. The 20-day-old zip is past
  // the 18-day limit, and once DeleteOldDumps has taken it, DeleteOldFiles finds no zip left.
  SetWriteTime(temp + "\\old.zip", CurrentTime() - CTimeSpan(20, 0, 0, 0));
  EXPECT_EQ(DeleteCookieJars(), 1);
  EXPECT_EQ(DeleteOldDumps(), 1);
  EXPECT_EQ(DeleteOldFiles("*.zip"), 0);
}

}  // namespace

namespace {

// The search starts at *index and writes back where it found the name, so stepping index past a
// hit continues the scan. Names compare with case, so "Cameras" at index 1 is skipped, and nullptr
// follows the last hit.
TEST(EntryLookupTest, FindsEachEntryOfANameInTurn) {
  CObjectList list(true);
  const char* names[] = {"cameras", "Cameras", "lenses", "cameras"};
  for (const char* name : names) {
    CImportSource* entry = new CImportSource();
    entry->Name = name;
    list.Add(entry);
  }
  int index = 0;
  EXPECT_EQ(FindEntryByName(list, "cameras", &index), list.GetAt(0));
  EXPECT_EQ(index, 0);
  ++index;
  EXPECT_EQ(FindEntryByName(list, "cameras", &index), list.GetAt(3));
  EXPECT_EQ(index, 3);
  ++index;
  EXPECT_EQ(FindEntryByName(list, "cameras", &index), nullptr);
  index = 0;
  EXPECT_EQ(FindEntryByName(list, "tripods", &index), nullptr);
}

}  // namespace
