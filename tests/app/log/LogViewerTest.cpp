// The log viewer over fixture "log.txt" and "log.txt.old" files written in
// the event log's own format (by a real event log where it can): the field
// table, times of the wrong length, the filters, "Show Refresh", long and
// damaged lines, missing files; and the whole-log view file with its shell
// seam and a locked file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/log/LogLine.h"
#include "app/log/LogViewDlg.h"
#include "app/log/LogWindowServices.h"
#include "auctions/AuctionItem.h"
#include "base/EventLog.h"
#include "base/ObjectList.h"
#include "base/SyncObjects.h"
#include "framework/App.h"
#include "resources/eventlog_ids.h"
#include "settings/ProfileStore.h"
#include "tests/support/TestPaths.h"

namespace {
// One line exactly as the event log writes it.
std::string WriterLine(const char* local, const char* ebay, const char* item, const char* text, long thread,
                       int second, int category, int kind, int icon, unsigned long source) {
  // The line is built in a fixed 4096-byte buffer, so anything longer is cut by snprintf. The
  // 3,000-character message used below still fits. The two times go in brackets and the thread and
  // second as "<thread - second>", and every field, the last one included, is followed by a tab
  // before the closing "\r\n".
  char line[4096];
  std::snprintf(line, sizeof(line), "[%s]\t[%s]\t%s\t%s\t<%ld - %d>\t%d\t%d\t%d\t%lu\t\r\n", local, ebay,
                item, text, thread, second, category, kind, icon, source);
  return line;
}

// Every run of trailing CR and LF characters is stripped before ParseLogLine sees the line,
// because WriterLine ends each line with "\t\r\n".
CLogLine Parse(const std::string& line) {
  CLogLine record;
  std::string cut = line;
  while (!cut.empty() && (cut.back() == '\n' || cut.back() == '\r')) cut.pop_back();
  ParseLogLine(cut, &record);
  return record;
}

// A CTime whose GetTime() is 0 counts as unset and renders as an empty string, so table rows can
// expect "" for a time the parser rejected.
std::string Stamp(const CTime& t) {
  return t.GetTime() == 0 ? std::string() : t.Format("%Y.%m.%d %H:%M:%S");
}

// A bare application object; each fixture gives it a per-process registry key, and each teardown
// deletes that key's tree.
class TestApp : public CWinApp {};

// Copies the services table when constructed and writes it back when destroyed. The ShellOpen and
// ShowMessage hooks a test installs therefore end with that test.
struct ServicesGuard {
  LogWindowServices saved = GetLogWindowServices();
  ~ServicesGuard() { GetLogWindowServices() = saved; }
};

// g_messages records every text sent to ShowMessage, and g_opened every path sent to ShellOpen.
// Each test that uses them clears both first.
std::vector<std::string> g_messages;
std::vector<std::string> g_opened;
int CaptureMessage(HWND, const char* text, const char*, UINT) {
  g_messages.push_back(text);
  // Answers as if the user had dismissed the box.
  return IDOK;
}
INT_PTR OpenOk(HWND, const char* path) {
  g_opened.push_back(path);
  // ViewFullLog treats this result as a successful open and returns 0, as
  // FullLogViewWithAndWithoutTheOldLog shows.
  return 33;
}
INT_PTR OpenFails(HWND, const char* path) {
  g_opened.push_back(path);
  // ViewFullLog passes this result back as its own and reports the view file through ShowMessage.
  return 2;
}
}  // namespace

// Exactly one row is the full bracketed 21-character form. The rest are one character short, one
// longer (a trailing space), a wrong closing character, month 13, letters in the year, empty, "[]"
// and no brackets.
TEST(LogLine, ParseLogTimeReadsOnlyTheExactTwentyOneCharacterForm) {
  struct Row {
    const char* text;
    bool set;
  } rows[] = {
      {"[2024.03.05 14:07:09]", true},
      {"[2024.03.05 14:07:9]", false},
      {"[2024.03.05 14:07:09] ", false},
      {"[2024.03.05 14:07:099", false},
      {"[2024.13.05 14:07:09]", false},
      {"[abcd.03.05 14:07:09]", false},
      {"", false},
      {"[]", false},
      {"2024.03.05 14:07:09xx", false},
  };
  for (const Row& r : rows) {
    // A result whose GetTime() is non-zero is what "set" means here.
    CTime t = ParseLogTime(r.text);
    EXPECT_EQ(t.GetTime() != 0, r.set) << r.text;
  }
  // Formatting the parsed time gives back the text between the brackets, field for field.
  EXPECT_EQ(Stamp(ParseLogTime("[2024.03.05 14:07:09]")), "2024.03.05 14:07:09");
}

TEST(LogLine, FieldsOfTheWritersLine) {
  struct Row {
    std::string line;
    std::string local, ebay, item, message;
    int thread, second, category, icon;
  } rows[] = {
      {WriterLine("2024.03.05 14:07:09", "2024.03.05 05:07:10", "123456789", "Bid placed", 3, 17, 1, 0, 29,
                  64),
       "2024.03.05 14:07:09", "2024.03.05 05:07:10", "123456789", "Bid placed", 3, 17, 1, 29},
      // The writer leaves the eBay time "[]" when the clock is not set.
      {WriterLine("2024.03.05 14:07:09", "", "", "program starting", -1, 0, 16, 0, 0, 64),
       "2024.03.05 14:07:09", "", "", "program starting", -1, 0, 16, 0},
      // An icon of -1 takes the category's icon; an unknown category keeps -1.
      {WriterLine("2024.03.05 14:07:09", "", "42", "Refresh item", 0, 0, 8, 0, -1, 0), "2024.03.05 14:07:09",
       "", "42", "Refresh item", 0, 0, 8, 34},
      {WriterLine("2024.03.05 14:07:09", "", "42", "alert mail", 0, 0, 128, 0, -1, 0), "2024.03.05 14:07:09",
       "", "42", "alert mail", 0, 0, 128, -1},
      // Times of 20 and 22 characters leave the times empty.
      {"[2024.03.05 14:07:9]\t[2024.03.05 14:07:109]\t7\tx\t<1 - 2>\t2\t0\t36\t0\t", "", "", "7", "x", 1, 2,
       2, 36},
  };
  // Every field of every row is checked; the Icon mismatch message includes the line, because the
  // expected icon depends on the category.
  for (const Row& r : rows) {
    CLogLine l = Parse(r.line);
    EXPECT_EQ(Stamp(l.LocalTime), r.local) << r.line;
    EXPECT_EQ(Stamp(l.EbayTime), r.ebay) << r.line;
    // ItemNumber is a character array, so it is compared with EXPECT_STREQ.
    EXPECT_STREQ(l.ItemNumber, r.item.c_str());
    EXPECT_EQ(l.Message, r.message);
    EXPECT_EQ(l.Thread, r.thread);
    EXPECT_EQ(l.Second, r.second);
    EXPECT_EQ(l.Category, r.category);
    EXPECT_EQ(l.Icon, r.icon) << r.line;
  }
}

// In these rows neither time is the exact 21-character form, so both stay 0. A number with
// trailing junk ("4x", "12abc") or one that overflows reads as 0. An overflowing thread zeroes the
// second as well (5 becomes 0), while an overflowing second keeps the thread (7). "<3>" with no "
// - " gives thread 3. The 60-digit item number is cut to 31 characters.
TEST(LogLine, DamagedLinesGiveDefaults) {
  struct Row {
    std::string line;
    std::string item, message;
    int thread, second, category, icon;
  } rows[] = {
      {"no tabs at all", "", "", 0, 0, 0, 0},
      {"[x]\t[y]\t55", "55", "", 0, 0, 0, 0},
      {"\t\t\t\t\t\t\t", "", "", 0, 0, 0, 0},
      {"[a]\t[b]\t1\tm\t<99999999999 - 5>\t99999999999\t0\t-99999999999\t", "1", "m", 0, 0, 0, 0},
      {"[a]\t[b]\t1\tm\t<7 - 99999999999>\t4x\t0\t12abc\t", "1", "m", 7, 0, 0, 0},
      {std::string("[a]\t[b]\t\x01\xff\x80\tbin\x02\x1a\tgarbage\t\xff\t\t\xfe"), "\x01\xff\x80",
       "bin\x02\x1a", 0, 0, 0, 0},
      {"[a]\t[b]\t" + std::string(60, '9') + "\tm\t<3>", std::string(31, '9'), "m", 3, 0, 0, 0},
  };
  for (const Row& r : rows) {
    CLogLine l = Parse(r.line);
    EXPECT_EQ(l.LocalTime.GetTime(), 0);
    EXPECT_EQ(l.EbayTime.GetTime(), 0);
    // ItemNumber is compared as a std::string, so the high bytes in the binary row must match byte
    // for byte.
    EXPECT_EQ(std::string(l.ItemNumber), r.item);
    EXPECT_EQ(l.Message, r.message);
    EXPECT_EQ(l.Thread, r.thread) << r.line;
    EXPECT_EQ(l.Second, r.second) << r.line;
    EXPECT_EQ(l.Category, r.category) << r.line;
    EXPECT_EQ(l.Icon, r.icon) << r.line;
  }
}

// The file holds four writer lines and a last line of binary bytes that still contains "123". The
// fourth line has a 3,000-character message.
TEST(LogLine, LoadLogFileFiltersReadsLongLinesWholeAndSkipsMissingFiles) {
  TempFolder dir;
  const std::string path = dir.File("log.txt");
  std::string content =
      WriterLine("2024.03.05 14:07:09", "", "123", "one", 1, 0, 1, 0, 29, 0) +
      WriterLine("2024.03.05 14:07:10", "", "555", "Refresh 91234 done", 1, 0, 8, 0, 34, 0) +
      WriterLine("2024.03.05 14:07:11", "", "777", "other", 1, 0, 2, 0, 36, 0) +
      WriterLine("2024.03.05 14:07:12", "", "123", std::string(3000, 'L').c_str(), 4, 9, 2, 0, 36, 0) +
      "\x01\x02\x1a\xff binary 123\r\n";
  ASSERT_TRUE(WriteWholeFile(path, content));

  LogLineList all;
  // The default filter takes all five lines, the binary one included.
  EXPECT_EQ(LoadLogFile(path, LogLineFilter{}, all), 5);

  // A viewer for 123 also takes the line with 91234 in its message.
  LogLineList some;
  // "123" matches lines one (item 123), two (91234 in its message) and four, plus the binary line.
  // That makes 4; only the "777" line is left out. File order is kept, so some[1] is the 555 line
  // and some[2] is the long one.
  LogLineFilter by123;
  by123.text = "123";
  EXPECT_EQ(LoadLogFile(path, by123, some), 4);
  ASSERT_EQ(some.size(), 4u);
  EXPECT_STREQ(some[1]->ItemNumber, "555");
  // The 3,000-character message is one record: the message is cut at 511.
  EXPECT_EQ(some[2]->Message, std::string(511, 'L'));
  // The fields after the cut message still come from the same line: thread 4, second 9, category
  // 2.
  EXPECT_EQ(some[2]->Thread, 4);
  EXPECT_EQ(some[2]->Second, 9);
  EXPECT_EQ(some[2]->Category, 2);

  // A list of auctions takes the lines containing any of their numbers.
  LogLineList listed;
  // With itemNumbers set, the text "ignored" plays no part, since it matches no line and yet two
  // lines come back. The empty entry matches nothing: the count is 2 ("777" and "555"), not 5.
  LogLineFilter byList;
  byList.text = "ignored";
  byList.itemNumbers = {"777", "", "555"};
  EXPECT_EQ(LoadLogFile(path, byList, listed), 2);

  LogLineList none;
  // A missing file returns 0 and adds no records.
  EXPECT_EQ(LoadLogFile(dir.File("missing.txt"), LogLineFilter{}, none), 0);
  EXPECT_TRUE(none.empty());
}

class LogViewerTest : public ::testing::Test {
protected:
  // The registry key and the sync scope carry the process id, so runs in separate processes do not
  // share them. The profile folder points at the temp folder and is restored in TearDown.
  // ShowRefresh starts at 1, so each test begins with Refresh lines shown.
  void SetUp() override {
    app.SetRegistryKey("Tarnwick Tests", ("LogView" + std::to_string(::GetCurrentProcessId())).c_str());
    savedProfileFolder = GetProfileFolder();
    SetProfileFolder(dir.Path().c_str());
    WriteProfileIntEx("Views\\LogView", "ShowRefresh", 1);
    const std::string scope = ".logview" + std::to_string(::GetCurrentProcessId());
    // CreateSyncObjects reports success as 0.
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    logPath = dir.File("log.txt");
    // The current log by a real event log, the old one as its rotation leaves it.
    CEventLog writer;
    writer.SetLogFolder(dir.Path().c_str());
    writer.Init(nullptr, nullptr);
    CAuctionItem auction;
    // Four entries for item 4711, two of whose messages contain "Refresh". They are written with
    // icon -1 and thread 2, which the viewer test reads back.
    for (const char* text : {"Refresh item", "Bid placed", "Refresh done", "Outbid"}) {
      CLogEntry entry;
      entry.Fill(1, 0, nullptr, 2, -1, 0, text);
      entry.Auction = &auction;
      std::snprintf(entry.ItemNumber, sizeof(entry.ItemNumber), "%s", "4711");
      writer.WriteLogEntry(entry, 1);
    }
    // This entry has no item number, so the 4711 viewer leaves it out.
    CLogEntry other;
    other.Fill(8, 0, nullptr, 1, 34, 0, "Something else");
    writer.WriteLogEntry(other, 1);
    writer.Close();
    // The old log holds one 4711 line, dated before the entries just written.
    ASSERT_TRUE(WriteWholeFile(logPath + ".old", WriterLine("2024.01.01 10:00:00", "2024.01.01 01:00:00",
                                                            "4711", "old line", 0, 0, 1, 0, 29, 0)));
  }
  // Undoes SetUp: closes the sync objects, restores the profile folder and deletes the test's
  // registry tree.
  void TearDown() override {
    GetSyncObjects().CloseSyncObjects();
    SetProfileFolder(savedProfileFolder.c_str());
    ::RegDeleteTreeA(HKEY_CURRENT_USER, app.GetRegistryPath().c_str());
  }

  TestApp app;
  TempFolder dir;
  std::string logPath;
  std::string savedProfileFolder;
};

TEST_F(LogViewerTest, ViewerListsTheOldLogThenTheLogForOneAuctionAndHidesRefreshLines) {
  CLogViewDlg viewer("4711", nullptr);
  viewer.SetLogPath(logPath);
  ASSERT_TRUE(viewer.Create(IDD_LOG_VIEW, nullptr));
  CLogViewListCtrl& list = viewer.List();
  // 5 records: the old line plus the four 4711 entries.
  EXPECT_EQ(list.GetRecordCount(), 5);
  ASSERT_EQ(list.GetShownCount(), 5);
  // The old log is listed before the current one.
  EXPECT_EQ(list.GetShown(0)->Message, "old line");
  EXPECT_EQ(list.GetShown(1)->Message, "Refresh item");
  EXPECT_EQ(list.GetShown(1)->Icon, 29);  // -1 written: the category's icon
  EXPECT_EQ(list.GetShown(1)->Thread, 2);
  // The list control shows as many rows as there are shown records.
  EXPECT_EQ(list.GetItemCount(), 5);
  // Reads the text of column 4, the thread and second, for row 1, which shows "2 - 0" without the
  // angle brackets.
  char cell[64] = {};
  LVITEMA item = {};
  item.iSubItem = 4;
  item.pszText = cell;
  item.cchTextMax = sizeof(cell);
  list.SendMessage(LVM_GETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(cell, "2 - 0");
  item.iSubItem = 0;
  list.SendMessage(LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
  // Column 0 of row 0 is the old line's local time.
  EXPECT_STREQ(cell, "2024.01.01 10:00:00");

  // "Show &Refresh" off hides every message containing "Refresh".
  ::SendMessageA(viewer.GetDlgItem(IDC_LOG_VIEW_SHOW_REFRESH), BM_CLICK, 0, 0);
  // Clicking the box turns it off. "Refresh item" and "Refresh done" are hidden, so 5 becomes 3.
  EXPECT_EQ(list.GetShownCount(), 3);
  EXPECT_EQ(list.GetItemCount(), 3);
  for (int i = 0; i < list.GetShownCount(); ++i)
    EXPECT_EQ(list.GetShown(i)->Message.find("Refresh"), std::string::npos);
  viewer.DestroyWindow();
  // After the window is destroyed the setting holds 0; the default of 7 would come back had
  // nothing been written.
  EXPECT_EQ(GetProfileIntEx("Views\\LogView", "ShowRefresh", 7), 0);

  // The next viewer starts with the box as it was left.
  CLogViewDlg next("4711", nullptr);
  next.SetLogPath(logPath);
  ASSERT_TRUE(next.Create(IDD_LOG_VIEW, nullptr));
  EXPECT_EQ(next.List().GetShownCount(), 3);
  next.DestroyWindow();
}

// Item 999 matches no line, so the five records all come from 4711.
TEST_F(LogViewerTest, ViewerOfAListOfAuctionsAndOfMissingFiles) {
  CAuctionItem a, b;
  std::snprintf(a.ItemNumber, sizeof(a.ItemNumber), "%s", "4711");
  std::snprintf(b.ItemNumber, sizeof(b.ItemNumber), "%s", "999");
  CObjectList auctions(false);
  auctions.Add(&a);
  auctions.Add(&b);
  CLogViewDlg viewer(auctions, nullptr);
  viewer.SetLogPath(logPath);
  ASSERT_TRUE(viewer.Create(IDD_LOG_VIEW, nullptr));
  EXPECT_EQ(viewer.List().GetShownCount(), 5);
  viewer.DestroyWindow();

  CLogViewDlg empty("4711", nullptr);
  // A missing log still lets the dialog be created, with an empty list.
  empty.SetLogPath(dir.File("nothing.txt"));
  ASSERT_TRUE(empty.Create(IDD_LOG_VIEW, nullptr));
  EXPECT_EQ(empty.List().GetShownCount(), 0);
  EXPECT_EQ(empty.List().GetItemCount(), 0);
  empty.DestroyWindow();
}

TEST_F(LogViewerTest, FullLogViewWithAndWithoutTheOldLog) {
  ServicesGuard guard;
  GetLogWindowServices().ShellOpen = &OpenOk;
  GetLogWindowServices().ShowMessage = &CaptureMessage;
  g_messages.clear();
  g_opened.clear();
  const std::string view = dir.File("logView.txt");
  // The view file is logView.txt in the log's folder.
  EXPECT_EQ(FullLogViewPath(logPath), view);
  const std::string current = ReadWholeFile(logPath);
  const std::string old = ReadWholeFile(logPath + ".old");
  ASSERT_FALSE(current.empty());

  // With the old log present, the view file is the old log followed by the current one, and it is
  // opened once.
  EXPECT_EQ(ViewFullLog(nullptr, logPath), 0);
  EXPECT_EQ(ReadWholeFile(view), old + current);
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0], view);

  ASSERT_TRUE(::DeleteFileA((logPath + ".old").c_str()));
  // Each run rewrites the view file rather than appending, so after three runs it still equals the
  // current log alone.
  for (int run = 0; run < 3; ++run) {
    EXPECT_EQ(ViewFullLog(nullptr, logPath), 0);
    EXPECT_EQ(ReadWholeFile(view), current) << run;
  }
  EXPECT_TRUE(g_messages.empty());

  GetLogWindowServices().ShellOpen = &OpenFails;
  // A failed open makes ViewFullLog return the open result and show one message that ends in " .".
  EXPECT_EQ(ViewFullLog(nullptr, logPath), 2);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "Unable to open file : " + view + " .");
}

TEST_F(LogViewerTest, LockedViewFileIsReported) {
  ServicesGuard guard;
  GetLogWindowServices().ShellOpen = &OpenOk;
  GetLogWindowServices().ShowMessage = &CaptureMessage;
  g_messages.clear();
  g_opened.clear();
  const std::string view = dir.File("logView.txt");
  ASSERT_TRUE(WriteWholeFile(view, "kept"));
  // Share mode 0 keeps any other open of the file from succeeding while this handle lives.
  HANDLE lock = ::CreateFileA(view.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  // Both paths report the same message, open nothing and leave the locked file's "kept" contents
  // as they were.
  EXPECT_EQ(ViewFullLog(nullptr, logPath), 1);  // with the old log: the copy fails
  ASSERT_TRUE(::DeleteFileA((logPath + ".old").c_str()));
  EXPECT_EQ(ViewFullLog(nullptr, logPath), 1);  // without: the view file cannot be started
  ::CloseHandle(lock);
  ASSERT_EQ(g_messages.size(), 2u);
  EXPECT_EQ(g_messages[0], "Unable to open file : " + view + "\nPlease close file if use it.");
  EXPECT_EQ(g_messages[1], g_messages[0]);
  EXPECT_TRUE(g_opened.empty());
  EXPECT_EQ(ReadWholeFile(view), "kept");
}
