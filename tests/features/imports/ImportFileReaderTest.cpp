// The file import's readers over small files: CSV, tab-delimited and free
// text (table), the program's own auction files and Lotkeeper's fixed
// columns, against the real auction list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/AuctionList.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"
#include "features/imports/ImportFileReader.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/AppSettingsAccess.h"

namespace {

// Each test gets sync objects under its own scope and starts and ends with an empty auction list.
// Accounts added through AddAccount are taken out of the settings again at teardown, by pointer.
class ImportFileReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseTestDataRoot();
    // The process id in the scope gives two test processes running at once different sync object
    // names.
    const std::string scope = ".impread" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    // Emptying the list first keeps numbers loaded by an earlier test from counting as already
    // imported.
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
  }
  void TearDown() override {
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    CObjectList& accounts = AccountsOf(GetAppSettings());
    // Only the accounts this fixture added are removed; any others in the settings stay.
    for (CEbayAccount* account : m_accounts) accounts.Remove(account);
    GetSyncObjects().CloseSyncObjects();
  }

  // A failed write is only a non-fatal expectation, so the test goes on and the reader sees
  // whatever the file then holds.
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(WriteWholeFile(path, content));
    return path;
  }
  // Puts a number into the live auction list so that the reader finds it there. A deleted item
  // gets kStateDeleted and goes to the deleted collection; the cases below show that both kinds
  // count in AlreadyImported.
  static void Load(const char* number, bool deleted = false) {
    auto* auction = new CAuctionItem(0);
    CopyItemText(auction->ItemNumber, number);
    if (deleted) {
      auction->State |= kStateDeleted;
      DeletedOf(GetAuctionList()).Add(auction);
    } else {
      ListedOf(GetAuctionList()).Add(auction);
    }
  }
  // Collects the candidates' item numbers in reader order, so a whole result can be compared with
  // one expected vector.
  static std::vector<std::string> Numbers(const CImportFileReader& reader) {
    std::vector<std::string> out;
    for (CObject* object : reader.Candidates) out.push_back(static_cast<CAuctionItem*>(object)->ItemNumber);
    return out;
  }
  // Does no bounds check; callers use it after ReadFile's return has confirmed the count.
  static CAuctionItem* At(const CImportFileReader& reader, int index) {
    return static_cast<CAuctionItem*>(reader.Candidates.GetAt(index));
  }
  // The pointer is kept so TearDown can take this account out of the settings again.
  void AddAccount(const char* user, const char* password) {
    auto* account = new CEbayAccount;
    account->SetUserName(user);
    account->SetPassword(password);
    AccountsOf(GetAppSettings()).Add(account);
    m_accounts.push_back(account);
  }

  TempFolder dir;
  std::vector<CEbayAccount*> m_accounts;
};

// listed and deleted are loaded into the auction list before the file is read. expected is the
// candidate numbers in order, and already is the expected AlreadyImported count.
struct DelimitedCase {
  const char* name;
  int kind;
  const char* separator;
  std::string content;
  std::vector<const char*> listed;
  std::vector<const char*> deleted;
  std::vector<std::string> expected;
  int already;
};

// The rule the cases show: a line yields at most its first run of digits that is long enough and
// short enough to be an item number. With "x " + 32 eights + " 4444444", the 32-digit run is
// skipped whole and 4444444 is taken; "12345" is too short and gives nothing. Text files take a
// separator of "".
TEST_F(ImportFileReaderTest, DelimitedAndTextFilesGiveTheirFirstItemNumberPerLine) {
  const std::string digits31(31, '7');
  const std::string digits32(32, '8');
  const DelimitedCase cases[] = {
      {"csv_quoted_field", kImportFileCsv, ",", "abc,\"1234567\",x\r\n", {}, {}, {"1234567"}, 0},
      {"csv_single_quotes", kImportFileCsv, ",", "'7654321',x\n", {}, {}, {"7654321"}, 0},
      {"csv_five_digits", kImportFileCsv, ",", "12345\r\n", {}, {}, {}, 0},
      {"csv_first_number_wins", kImportFileCsv, ",", "a,,1111111,2222222\r\n", {}, {}, {"1111111"}, 0},
      {"csv_last_line_without_end",
       kImportFileCsv,
       ",",
       "x,1111111\r\ny,2222222",
       {},
       {},
       {"1111111", "2222222"},
       0},
      {"csv_locale_semicolon", kImportFileCsv, ";", "abc;1234567;x\r\n", {}, {}, {"1234567"}, 0},
      {"csv_semicolon_line_with_comma", kImportFileCsv, ",", "abc;1234567;x\r\n", {}, {}, {}, 0},
      {"csv_field_of_32_digits", kImportFileCsv, ",", "a," + digits32 + "\r\n", {}, {}, {}, 0},
      {"tab_fields", kImportFileTab, "\t", "name\t\"9876543\"\tmore\r\n", {}, {}, {"9876543"}, 0},
      {"tab_ignores_commas", kImportFileTab, "\t", "a,9876543\r\n", {}, {}, {}, 0},
      {"text_words_and_numbers",
       kImportFileText,
       "",
       "see 123 and 1234567890 now\r\n",
       {},
       {},
       {"1234567890"},
       0},
      {"text_last_line_ends_in_number",
       kImportFileText,
       "",
       "first 1111111 x\r\nlast 2222222",
       {},
       {},
       {"1111111", "2222222"},
       0},
      {"text_one_per_line", kImportFileText, "", "1111111 2222222\r\n", {}, {}, {"1111111"}, 0},
      {"text_digits_inside_words", kImportFileText, "", "item#3333333abc\r\n", {}, {}, {"3333333"}, 0},
      {"text_run_of_31_digits", kImportFileText, "", "x " + digits31 + " y\r\n", {}, {}, {digits31}, 0},
      {"text_run_of_32_digits",
       kImportFileText,
       "",
       "x " + digits32 + " 4444444\r\n",
       {},
       {},
       {"4444444"},
       0},
      {"duplicates_give_one",
       kImportFileCsv,
       ",",
       "1234567\r\nx,1234567\r\n\"1234567\"\r\n",
       {},
       {},
       {"1234567"},
       0},
      {"loaded_counts_once", kImportFileCsv, ",", "5555555\r\n6666666\r\n", {"5555555"}, {}, {"6666666"}, 1},
      {"deleted_counts_too", kImportFileText, "", "5555555\r\n6666666\r\n", {}, {"6666666"}, {"5555555"}, 1},
      {"empty_file", kImportFileText, "", "", {}, {}, {}, 0},
      {"lines_without_numbers", kImportFileCsv, ",", "a,b\r\nc,d\r\n", {}, {}, {}, 0},
      {"binary_bytes",
       kImportFileText,
       "",
       std::string("\x00\x01\xff\xfe\x12\x34", 6) + "ab\x00"
                                                    "12",
       {},
       {},
       {},
       0},
  };
  // The cases share one fixture, so the list is cleared and refilled for each; SCOPED_TRACE names
  // the case that fails.
  for (const DelimitedCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    for (const char* number : c.listed) Load(number);
    for (const char* number : c.deleted) Load(number, true);
    const std::string path = Write(std::string(c.name) + ".txt", c.content);
    CImportFileReader reader;
    // ReadFile returns the number of new candidates. For loaded_counts_once, 5555555 is already
    // listed, so it adds to AlreadyImported rather than to the candidates and the return is 1.
    EXPECT_EQ(reader.ReadFile(c.kind, path.c_str(), c.separator), static_cast<int>(c.expected.size()));
    EXPECT_EQ(Numbers(reader), c.expected);
    EXPECT_EQ(reader.AlreadyImported, c.already);
    EXPECT_EQ(reader.CheckedCount(), static_cast<int>(c.expected.size()));
  }
}

// A file that cannot be opened gives kImportFileOpenError and no candidates.
TEST_F(ImportFileReaderTest, AFileThatCannotBeOpenedIsReported) {
  CImportFileReader reader;
  EXPECT_EQ(reader.ReadFile(kImportFileCsv, dir.File("missing.csv").c_str(), ","), kImportFileOpenError);
  EXPECT_EQ(reader.GetCount(), 0);
}

TEST_F(ImportFileReaderTest, ALineLongerThanTheBufferIsReadAsSeveralLines) {
  // The number after the first 4127 characters starts a line of its own.
  const std::string line = std::string(4127, 'x') + "1234567 2345678\r\n";
  // The first 4127 characters hold no number. The next piece starts with 1234567, and since a
  // piece counts as a line and yields one number, 2345678 in that same piece is not taken.
  CImportFileReader reader;
  reader.ReadFile(kImportFileText, Write("long.txt", line).c_str(), "");
  EXPECT_EQ(Numbers(reader), std::vector<std::string>{"1234567"});
}

// A number that the read buffer cuts in two is read whole, as part of the
// later piece of the line; never as two numbers made of its halves.
TEST_F(ImportFileReaderTest, ANumberCutByTheBufferIsReadWhole) {
  // With pieces of 4127 characters, as the long-line test shows, 4120 x's and a space leave room
  // for six digits before the cut; 4125 x's and a space leave room for one.
  const std::string x4120(4120, 'x');
  struct Case {
    const char* name;
    int kind;
    std::string content;
    std::vector<std::string> expected;
  } cases[] = {
      {"text, cut after six digits", kImportFileText, x4120 + " 123456789012\r\n", {"123456789012"}},
      {"text, cut after one digit", kImportFileText, std::string(4125, 'x') + " 1234567\r\n", {"1234567"}},
      {"text, the number ends the buffer and the file", kImportFileText, x4120 + " 123456", {"123456"}},
      {"text, the number ends the buffer and the line",
       kImportFileText,
       x4120 + " 123456\r\n2345678\r\n",
       {"123456", "2345678"}},
      {"text, an earlier number in the first piece",
       kImportFileText,
       "1111111 " + x4120.substr(8) + " 123456789012\r\n",
       {"1111111", "123456789012"}},
      // Forty digits are no item number, and neither is either part of them.
      {"text, a run too long for a number",
       kImportFileText,
       std::string(4100, 'x') + " " + std::string(40, '9') + "\r\n",
       {}},
      {"text, a run longer than a number on both sides of the cut",
       kImportFileText,
       std::string(4080, 'x') + " " + std::string(60, '9') + "\r\n",
       {}},
      {"csv, cut inside the field", kImportFileCsv, x4120 + ",123456789012,x\r\n", {"123456789012"}},
  };
  // Each case overwrites cut.txt. A fresh reader per case means no candidate carries over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImportFileReader reader;
    reader.ReadFile(c.kind, Write("cut.txt", c.content).c_str(), ",");
    EXPECT_EQ(Numbers(reader), c.expected);
  }
}

// Empty or null locale text falls back to a comma. Longer text is cut to six characters, so
// "abcdefgh" gives "abcdef".
TEST_F(ImportFileReaderTest, TheCsvSeparatorComesFromTheLocale) {
  EXPECT_EQ(CsvSeparatorFromLocale(";"), ";");
  EXPECT_EQ(CsvSeparatorFromLocale(""), ",");
  EXPECT_EQ(CsvSeparatorFromLocale(nullptr), ",");
  EXPECT_EQ(CsvSeparatorFromLocale("abcdefgh"), "abcdef");
  EXPECT_FALSE(GetCsvSeparator().empty());
}

TEST_F(ImportFileReaderTest, CutColumnTrimsAndNeverReadsPastTheLine) {
  char out[64];
  // Columns 2 to 10 of the line cover spaces around "hello"; trimming leaves just the word.
  CImportFileReader::CutColumn(2, 10, "ab  hello   xyz", out, sizeof(out));
  EXPECT_STREQ(out, "hello");
  // An end past the line's length stops at the line's end, giving "xyz".
  CImportFileReader::CutColumn(12, 40, "ab  hello   xyz", out, sizeof(out));
  EXPECT_STREQ(out, "xyz");
  // out is filled with stale text first, to show that a start past the line empties out rather
  // than leaving it unchanged.
  std::strcpy(out, "stale");
  CImportFileReader::CutColumn(30, 40, "short", out, sizeof(out));
  EXPECT_STREQ(out, "");
  // With an output size of 5, four characters fit with the terminator: "0123".
  CImportFileReader::CutColumn(0, 40, "0123456789", out, 5);
  EXPECT_STREQ(out, "0123");
}

// ---- The program's own auction files ----

std::string Line(const char* number, int state, const char* title, int fees = 0, CTime end = CTime()) {
  // Builds one record in the current layout through WriteAuctionLine, with price 1234 and group 9
  // fixed. The end time is set only when a nonzero one is given, so otherwise the record keeps its
  // constructor default.
  CAuctionItem record(0);
  CopyItemText(record.ItemNumber, number);
  record.State = state;
  CopyItemText(record.Title, title);
  record.EbayFees = fees;
  record.CurrentPrice = 1234;
  record.GroupId = 9;
  if (end.GetTime() != 0) record.EndTime = end;
  std::string line;
  WriteAuctionLine(line, record, 0);
  return line + kAuctionLineEnd;
}

// Builds a line in the older layout: kAuctionFieldCountV1 fields, each followed by a tab. All hold
// "0" except the number, title, price and fields 5 and 6. The price is decimal text, which the
// reader turns into cents: "12.50" becomes 1250 and "3" becomes 300.
std::string V1Line(const char* number, const char* title, const char* price) {
  std::vector<std::string> fields(kAuctionFieldCountV1, "0");
  fields[0] = number;
  fields[1] = title;
  fields[2] = price;
  fields[5] = "1";
  fields[6] = "1";
  std::string line;
  for (const std::string& field : fields) line += field + "\t";
  return line + "\r\n";
}

// Of the five records, 3000002 is deleted in the file and skipped without being counted, and
// 3000003 is already loaded, so AlreadyImported is 1. 3000005 follows the group marker and its
// group line and is never read, leaving two candidates.
TEST_F(ImportFileReaderTest, OwnFileWithHeaderSkipsDeletedRecordsAndEndsAtTheGroupMarker) {
  Load("3000003");
  std::string marker;
  AppendGroupMarker(marker, 4);
  const std::string content = std::string(kAuctionFileHeader) + kAuctionLineEnd +
                              Line("3000001", 1, "first") + Line("3000002", 1 | kStateDeleted, "deleted") +
                              Line("3000003", 1, "loaded") + Line("3000004", 1, "second") + marker +
                              kAuctionLineEnd + "1\t0\tgroup\t0\t-1\t\r\r\n" +
                              Line("3000005", 1, "after the marker");
  CImportFileReader reader;
  EXPECT_EQ(reader.ReadFile(kImportFileTw3, Write("own.tw3", content).c_str(), ","), 2);
  EXPECT_EQ(Numbers(reader), (std::vector<std::string>{"3000001", "3000004"}));
  EXPECT_EQ(reader.AlreadyImported, 1);
  EXPECT_STREQ(At(reader, 0)->Title, "first");
  EXPECT_EQ(At(reader, 0)->CurrentPrice, 1234);
  // Candidates read from the program's own file carry kStatusImportChecked.
  EXPECT_NE(At(reader, 1)->StatusFlags & kStatusImportChecked, 0);
}

// Without kAuctionFileHeader the file is read in the older field layout, here under
// kImportFileTwf.
TEST_F(ImportFileReaderTest, OwnFileWithoutHeaderIsReadWithTheOlderLayout) {
  const std::string content = V1Line("4000001", "old one", "12.50") + V1Line("4000002", "old two", "3");
  CImportFileReader reader;
  EXPECT_EQ(reader.ReadFile(kImportFileTwf, Write("old.twf", content).c_str(), ","), 2);
  EXPECT_EQ(Numbers(reader), (std::vector<std::string>{"4000001", "4000002"}));
  EXPECT_STREQ(At(reader, 0)->Title, "old one");
  EXPECT_EQ(At(reader, 0)->CurrentPrice, 1250);
  EXPECT_EQ(At(reader, 1)->CurrentPrice, 300);
}

// Reading stops at the first line that does not parse as a record. Records before it stay as
// candidates, and the return counts only them.
TEST_F(ImportFileReaderTest, OwnFileStopsAtAMalformedLineAndKeepsWhatWasRead) {
  const std::string content = std::string(kAuctionFileHeader) + kAuctionLineEnd + Line("5000001", 1, "kept") +
                              "this is no auction line\r\r\n" + Line("5000002", 1, "never read");
  CImportFileReader reader;
  EXPECT_EQ(reader.ReadFile(kImportFileTw3, Write("broken.tw3", content).c_str(), ","), 1);
  EXPECT_EQ(Numbers(reader), std::vector<std::string>{"5000001"});
  // A record whose number is no item number ends the reading too.
  const std::string badNumber = std::string(kAuctionFileHeader) + kAuctionLineEnd +
                                Line("5000003", 1, "kept") + Line("12ab", 1, "bad") +
                                Line("5000004", 1, "never read");
  CImportFileReader second;
  // "12ab" parses as a record but is no item number, so reading stops there too and 5000004 is
  // never reached.
  EXPECT_EQ(second.ReadFile(kImportFileTw3, Write("badnumber.tw3", badNumber).c_str(), ","), 1);
}

// A closed record with an end time keeps it and gets kEndHandledByPass. A closed record with no
// end time gets no mark and an end time two days, 172800 seconds, before the read. An open record
// keeps TimeNotSet.
TEST_F(ImportFileReaderTest, ClosedRecordsGetTheHandledMarkAndAnEndTime) {
  const std::string content = std::string(kAuctionFileHeader) + kAuctionLineEnd +
                              Line("6000001", kStateClosed, "fees", 150, CTime(2026, 1, 2, 3, 4, 5)) +
                              Line("6000002", kStateClosed, "no end", 0, TimeNotSet.Get()) +
                              Line("6000003", kStateOpen, "open", 0, TimeNotSet.Get());
  // before is taken ahead of ReadFile, so the record's age, measured from it, lies within five
  // seconds of two days.
  const CTime before = CurrentTime();
  CImportFileReader reader;
  ASSERT_EQ(reader.ReadFile(kImportFileTw3, Write("closed.tw3", content).c_str(), ","), 3);
  EXPECT_EQ(At(reader, 0)->EndHandledFlags & kEndHandledByPass, kEndHandledByPass);
  EXPECT_EQ(At(reader, 0)->EndTime, CTime(2026, 1, 2, 3, 4, 5));
  EXPECT_EQ(At(reader, 1)->EndHandledFlags & kEndHandledByPass, 0);
  const int64_t age = (before - At(reader, 1)->EndTime).GetTotalSeconds();
  EXPECT_GE(age, 172800 - 5);
  EXPECT_LE(age, 172800 + 5);
  EXPECT_EQ(At(reader, 2)->EndTime, TimeNotSet.Get());
}

// ---- Lotkeeper ----

// One line of Lotkeeper's data file, its columns placed as the file has them.
class LotkeeperLine {
public:
  // Grows the line with spaces to column plus text length, then overwrites, so columns can be put
  // in any order. A later Put over the same columns replaces what was there.
  LotkeeperLine& Put(int column, const std::string& text) {
    if (m_text.size() < column + text.size()) m_text.resize(column + text.size(), ' ');
    m_text.replace(static_cast<size_t>(column), text.size(), text);
    return *this;
  }
  std::string Text() const { return m_text + "\r\n"; }

private:
  std::string m_text;
};

// Formats a time as "YYYY-MM-DD HH:MM:SS", the form the date columns are read in.
std::string Ymd(const CTime& time) {
  char text[32];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", time.GetYear(), time.GetMonth(),
                time.GetDay(), time.GetHour(), time.GetMinute(), time.GetSecond());
  return text;
}

// Fills every column the Lotkeeper tests check. Amounts are text that the reader turns into cents:
// "12.50" at 125 gives price 1250, "20.00" at 289 max bid 2000, "45.00" at 1059 buy-it-now 4500,
// and "$4.50" at 1094 shipping 450 with source 3.
LotkeeperLine FullLine(const char* number, const CTime& end) {
  LotkeeperLine line;
  line.Put(2, number)
      .Put(22, "Brass telescope")
      .Put(125, "12.50")
      .Put(155, "3")
      .Put(224, Ymd(end))
      .Put(289, "20.00")
      .Put(399, "1899-12-30 00:00:00")
      .Put(578, "1")
      .Put(581, "$")
      .Put(596, "2")
      .Put(605, "a note")
      .Put(867, "someone")
      .Put(931, "the seller")
      .Put(1059, "45.00")
      .Put(1094, "$4.50")
      .Put(1109, "Leeds");
  return line;
}

TEST_F(ImportFileReaderTest, LotkeeperColumnsFillTheRecord) {
  // An end two days ahead keeps the item open. The expected end time is rebuilt from the parts
  // that Ymd wrote into the line.
  const CTime end = CurrentTime() + CTimeSpan(2 * 86400);
  CImportFileReader reader;
  const std::string content = FullLine("7000001", end).Text();
  ASSERT_EQ(reader.ReadFile(kImportFileLotkeeper, Write("lot.dat", content).c_str(), ","), 1);
  CAuctionItem* r = At(reader, 0);
  EXPECT_STREQ(r->ItemNumber, "7000001");
  EXPECT_STREQ(r->Title, "Brass telescope");
  EXPECT_EQ(r->CurrentPrice, 1250);
  EXPECT_EQ(r->BidCount, 3);
  EXPECT_EQ(r->EndTime, CTime(end.GetYear(), end.GetMonth(), end.GetDay(), end.GetHour(), end.GetMinute(),
                              end.GetSecond()));
  EXPECT_EQ(r->MaxBid, 2000);
  EXPECT_EQ(r->SnipeKind, kSnipeNone);  // "1899": no snipe
  EXPECT_EQ(r->BidQuantity, 1);
  EXPECT_EQ(r->Quantity, 2);
  EXPECT_STREQ(r->Notes, "a note");
  EXPECT_STREQ(r->HighBidder, "someone");
  EXPECT_STREQ(r->Seller, "the seller");
  EXPECT_EQ(r->BuyItNowPrice, 4500);
  EXPECT_EQ(r->ShippingCost, 450);
  EXPECT_EQ(r->ShippingSource, 3);
  EXPECT_STREQ(r->Location, "Leeds");
  EXPECT_EQ(r->ItemFlags & kItemReserveNotMet, 0);
  EXPECT_NE(r->StatusFlags & kStatusImportChecked, 0);
  EXPECT_EQ(PlainState(r->State), kStateOpen);
}

// Each row overwrites one column of a full line and checks what that does to shipping, snipe,
// state, flags and bidder fields. A snipe time ten seconds before the end gives kSnipeAtBidTime
// with a lead of 10 and a pending state; a snipe time after the end is ignored. Shipping texts are
// padded to 15 characters, so they cover all of "$4.50" and stop at column 1109, where the
// location starts.
TEST_F(ImportFileReaderTest, LotkeeperColumnTable) {
  const CTime end = CurrentTime() + CTimeSpan(2 * 86400);
  // The account's user name matches column 955 in the account rows, so the reader can copy its
  // user and password into the record.
  AddAccount("bidder1", "secret");
  struct Row {
    const char* name;
    int column;
    std::string text;
    int shipping, shippingSource, snipeKind, lead, state, reserve, ownHigh;
    const char* bidUser;
    const char* password;
    const char* highBidder;
  } rows[] = {
      {"snipe_1899", 399, "1899-12-30 00:00:00", 450, 3, 0, 0, kStateOpen, 0, 0, "", "", "someone"},
      {"later_snipe_time", 399, Ymd(end - CTimeSpan(10)), 450, 3, kSnipeAtBidTime, 10, kStatePending, 0, 0,
       "", "", "someone"},
      {"snipe_after_end", 399, Ymd(end + CTimeSpan(10)), 450, 3, 0, 0, kStateOpen, 0, 0, "", "", "someone"},
      {"shipping_free", 1094, "Free           ", -1, 0, 0, 0, kStateOpen, 0, 0, "", "", "someone"},
      {"shipping_calculate", 1094, "Calculate      ", -2, 0, 0, 0, kStateOpen, 0, 0, "", "", "someone"},
      {"shipping_zero", 1094, "$0.00          ", 0, 0, 0, 0, kStateOpen, 0, 0, "", "", "someone"},
      {"reserve_not_met", 249, "RESERVE NOT MET", 450, 3, 0, 0, kStateOpen, 1, 0, "", "", "someone"},
      {"outbid_status", 269, "OUTBID", 450, 3, 0, 0, kStateOutbid, 0, 1, "", "", "someone"},
      {"account_by_user", 955, "bidder1", 450, 3, 0, 0, kStateOpen, 0, 0, "bidder1", "secret", "someone"},
      // The user's own bid on eBay's page counts as a bid placed at once.
      {"placed_makes_user_high_bidder", 269, "PLACED", 450, 3, kSnipeBidNow, 0, kStateHighBidder, 0, 1,
       "bidder1", "secret", "bidder1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LotkeeperLine line = FullLine("7100001", end);
    line.Put(row.column, row.text);
    // This row also needs the user at 955, and a row has room for only one column, so it is added
    // by name.
    if (std::string(row.name) == "placed_makes_user_high_bidder") line.Put(955, "bidder1");
    CImportFileReader reader;
    ASSERT_EQ(reader.ReadFile(kImportFileLotkeeper,
                              Write(std::string(row.name) + ".dat", line.Text()).c_str(), ","),
              1);
    CAuctionItem* r = At(reader, 0);
    EXPECT_EQ(r->ShippingCost, row.shipping);
    EXPECT_EQ(r->ShippingSource, row.shippingSource);
    EXPECT_EQ(r->SnipeKind, row.snipeKind);
    EXPECT_EQ(r->LeadSeconds, row.lead);
    EXPECT_EQ(PlainState(r->State), row.state);
    EXPECT_EQ(r->ItemFlags & kItemReserveNotMet, row.reserve);
    EXPECT_EQ((r->ItemFlags & kItemOwnHighBidder) != 0, row.ownHigh != 0);
    EXPECT_STREQ(r->BidUserId, row.bidUser);
    EXPECT_STREQ(r->BidPassword, row.password);
    EXPECT_STREQ(r->HighBidder, row.highBidder);
  }
}

// A short second line must not take the first line's text for its missing columns. Quantity 1 and
// the empty fields show the record's own defaults instead.
TEST_F(ImportFileReaderTest, LotkeeperShortLineAfterALongOneReadsNoStaleColumns) {
  const CTime end = CurrentTime() + CTimeSpan(2 * 86400);
  LotkeeperLine shortLine;
  shortLine.Put(2, "7200002");
  const std::string content = FullLine("7200001", end).Text() + shortLine.Text();
  CImportFileReader reader;
  ASSERT_EQ(reader.ReadFile(kImportFileLotkeeper, Write("short.dat", content).c_str(), ","), 2);
  CAuctionItem* r = At(reader, 1);
  EXPECT_STREQ(r->ItemNumber, "7200002");
  EXPECT_STREQ(r->Title, "");
  EXPECT_STREQ(r->Notes, "");
  EXPECT_STREQ(r->Seller, "");
  EXPECT_STREQ(r->Location, "");
  EXPECT_EQ(r->CurrentPrice, 0);
  EXPECT_EQ(r->Quantity, 1);
  EXPECT_EQ(r->ShippingCost, 0);
  EXPECT_EQ(r->SnipeKind, kSnipeNone);
}

// Text that cannot be read in a column must leave the same value as the blank column does; for
// price, quantity and end time, that is also a fresh record's default.
TEST_F(ImportFileReaderTest, LotkeeperColumnsWithoutUsableTextLeaveTheDefaults) {
  const CTime end = CurrentTime() + CTimeSpan(2 * 86400);
  struct Row {
    const char* name;
    int column;
    std::string text;
  } rows[] = {
      {"text_price", 125, "abc       "},
      {"price_too_large", 125, "9999999999"},
      {"text_bids", 155, "x1  "},
      {"text_quantity", 596, "many   "},
      {"bad_end", 224, "someday            "},
      {"max_bid_too_large", 289, "9999999999"},
  };
  // The reader is local to the lambda, so the values are copied out before it goes. A failing
  // ASSERT returns from the lambda only, and the loop goes on.
  auto read = [&](const std::string& name, int column, const std::string& text, CAuctionItem* out) {
    LotkeeperLine line = FullLine("7300001", end);
    line.Put(column, text);
    CImportFileReader reader;
    ASSERT_EQ(reader.ReadFile(kImportFileLotkeeper, Write(name + ".dat", line.Text()).c_str(), ","), 1);
    const CAuctionItem* r = At(reader, 0);
    out->CurrentPrice = r->CurrentPrice;
    out->BidCount = r->BidCount;
    out->Quantity = r->Quantity;
    out->EndTime = r->EndTime;
    out->MaxBid = r->MaxBid;
  };
  const CAuctionItem fresh(1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The same line with the column blank: what the record's defaults give.
    CAuctionItem blank(0), bad(0);
    // The blank has the bad text's length, so the columns after it stay where they are.
    read(std::string(row.name) + "_blank", row.column, std::string(row.text.size(), ' '), &blank);
    read(row.name, row.column, row.text, &bad);
    // Bids and max bid are only compared with the blank read. Price, quantity and end time are
    // also compared with the fresh record.
    switch (row.column) {
      case 125:
        EXPECT_EQ(blank.CurrentPrice, fresh.CurrentPrice);
        EXPECT_EQ(bad.CurrentPrice, fresh.CurrentPrice);
        break;
      case 155: EXPECT_EQ(bad.BidCount, blank.BidCount); break;
      case 596:
        EXPECT_EQ(blank.Quantity, fresh.Quantity);
        EXPECT_EQ(bad.Quantity, fresh.Quantity);
        break;
      case 224:
        EXPECT_EQ(blank.EndTime, fresh.EndTime);
        EXPECT_EQ(bad.EndTime, fresh.EndTime);
        break;
      case 289: EXPECT_EQ(bad.MaxBid, blank.MaxBid); break;
      default: break;
    }
  }
}

// Lotkeeper lines follow the same rules as other kinds. The loaded 7400001 counts as already
// imported, the repeated 7400002 gives one candidate, and the line with no number gives none, so
// the return is 1.
TEST_F(ImportFileReaderTest, LotkeeperLinesGoThroughTheCommonSink) {
  Load("7400001");
  const CTime end = CurrentTime() + CTimeSpan(2 * 86400);
  LotkeeperLine noNumber;
  noNumber.Put(22, "a title only");
  const std::string content = FullLine("7400001", end).Text() + FullLine("7400002", end).Text() +
                              FullLine("7400002", end).Text() + noNumber.Text();
  CImportFileReader reader;
  EXPECT_EQ(reader.ReadFile(kImportFileLotkeeper, Write("sink.dat", content).c_str(), ","), 1);
  EXPECT_EQ(Numbers(reader), std::vector<std::string>{"7400002"});
  EXPECT_EQ(reader.AlreadyImported, 1);
}

}  // namespace
