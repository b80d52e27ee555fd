// The event log: line format, the system log's categories, rotation by size
// and the notices to the log pane.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/MessageWindow.h"
#include "base/EventLog.h"
#include "base/PlaceholderTimes.h"
#include "base/UiMessageCodes.h"
#include "resources/version.h"
#include "tests/support/TestPaths.h"

namespace {
// Time stamps in the log lines are built with this format; the tests format the entry's own
// LocalTime with it, so the expected line matches whatever second the entry was made in.
constexpr const char* kStamp = "%Y.%m.%d %H:%M:%S";

// Installed as the eBay time source, so the second bracketed stamp of an entry line is always this
// fixed moment rather than the clock.
CTime FixedEbayTime() {
  return CTime(2024, 1, 2, 3, 4, 5);
}
// The argument is ignored, so the item pointer handed to the log is never read here; the entry's
// ItemNumber takes this text.
const char* FakeItemNumber(const CAuctionItem*) {
  return "123456789";
}

// Counts the lines of a text.
int CountLines(const std::string& text) {
  // Only '\n' is counted: each log line ends in "\r\n" and so counts once, and text after the last
  // newline does not count.
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// Each test gets new sync objects, a pane window that receives the log's notices and a log folder
// of its own.
class EventLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id in the scope keeps these sync objects apart from those of other processes
    // running the tests at the same time.
    std::string scope = ".log" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    ASSERT_TRUE(pane.Create());
    log.SetLogFolder(temp.Path().c_str());
    // GetEventLog hands out one shared log, so size, folder and categories left by an earlier test
    // are set again; 0x1F leaves the 0x20 bit off, which PaneIsToldByFilterAndSilence relies on.
    log.SetMaxFileSizeKb(CEventLog::kDefaultMaxFileSizeKb);
    log.SetShownCategories(0x1F);
  }
  // The time source and item number reader are static, so they are cleared here or they would
  // reach the next test.
  void TearDown() override {
    log.Close();
    CEventLog::SetEbayTimeSource(nullptr);
    CEventLog::SetItemNumberReader(nullptr);
    pane.DestroyWindow();
    GetSyncObjects().CloseSyncObjects();
  }

  // The WM_LOG_ENTRY notices posted to the pane so far.
  std::vector<std::pair<WPARAM, CLogEntry*>> TakeNotices() {
    // PeekMessage with PM_REMOVE, filtered to the pane and WM_LOG_ENTRY, drains only these
    // notices; a second call returns only what was posted since the first.
    std::vector<std::pair<WPARAM, CLogEntry*>> notices;
    MSG msg;
    while (::PeekMessageA(&msg, pane.m_hWnd, WM_LOG_ENTRY, WM_LOG_ENTRY, PM_REMOVE))
      notices.emplace_back(msg.wParam, reinterpret_cast<CLogEntry*>(msg.lParam));
    return notices;
  }

  std::string LogText() {
    // The files are flushed before reading, so lines still buffered are on disk.
    log.FlushFiles();
    return ReadWholeFile(temp.File("log.txt"));
  }
  std::string SysLogText() {
    log.FlushFiles();
    return ReadWholeFile(temp.File("syslog.txt"));
  }

  TempFolder temp;
  CMessageWindow pane;
  CEventLog& log = GetEventLog();
};
}  // namespace

TEST_F(EventLogTest, StartLineIsExact) {
  ASSERT_EQ(log.Init(nullptr, pane.m_hWnd), 0);
  ASSERT_GE(log.GetSize(), 1);
  const CLogEntry* start = static_cast<CLogEntry*>(log.GetAt(log.GetSize() - 1));
  // With no eBay time and no item, the second bracket and the item number field are left empty.
  const std::string expected = "[" + start->LocalTime.Format(kStamp) +
                               "]\t[]\t\t" TW_VERSION_TEXT
                               " program starting ..\t<-1 - 0>\t16\t0\t0\t64\t\r\n";
  EXPECT_EQ(LogText(), expected);
  // The start line is a system entry, so syslog.txt holds exactly the same text.
  EXPECT_EQ(SysLogText(), expected);  // a system event
  EXPECT_EQ(start->LocalTime.Format("%Y"), CurrentTime().Format("%Y"));
  EXPECT_STREQ(start->ResultText, "TID-1");
  EXPECT_EQ(start->Result, -1);
}

TEST_F(EventLogTest, EntryLineIsExactAndTextIsWrittenAsItStands) {
  ASSERT_EQ(log.Init(nullptr, pane.m_hWnd), 0);
  CEventLog::SetEbayTimeSource(&FixedEbayTime);
  CEventLog::SetItemNumberReader(&FakeItemNumber);
  const std::string before = LogText();
  int auctionStandIn = 0;
  // The pointer is only handed to the reader installed above, which ignores it.
  CAuctionItem* auction = reinterpret_cast<CAuctionItem*>(&auctionStandIn);

  // LogEventText writes the text as it stands: "50%" and "%s %d" stay unformatted, unlike the
  // LogEvent call below.
  CLogEntry* entry = LogEventText(kLogRefresh, 713, auction, 3, 34, 2, "50% off %s %d");
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->ItemNumber, "123456789");
  const std::string expected =
      "[" + entry->LocalTime.Format(kStamp) +
      "]\t[2024.01.02 03:04:05]\t123456789\t50% off %s %d\t<3 - 0>\t8\t713\t34\t2\t\r\n";
  EXPECT_EQ(LogText(), before + expected);
  // The one line is the start line.
  EXPECT_EQ(CountLines(SysLogText()), 1);  // refresh entries stay out of syslog.txt

  CLogEntry* formatted = LogEvent(kLogErrors, 0, nullptr, -1, 36, 0, "Error %d: %s", 209, "disk");
  ASSERT_NE(formatted, nullptr);
  EXPECT_STREQ(formatted->Text, "Error 209: disk");
}

TEST_F(EventLogTest, SysLogTakesOnlySystemBidAndErrorEntries) {
  ASSERT_EQ(log.Init(nullptr, pane.m_hWnd), 0);
  for (int category : {1, 2, 4, 8, 16, 32}) LogEvent(category, 0, nullptr, 0, 0, 0, "category %d", category);
  const std::string sys = SysLogText();
  // Six entries: syslog.txt gets categories 1, 2 and 16 plus the start line (4); log.txt gets all
  // six plus the start line (7).
  EXPECT_EQ(CountLines(sys), 4);  // the start line and categories 1, 2, 16
  EXPECT_NE(sys.find("category 1\t"), std::string::npos);
  EXPECT_NE(sys.find("category 2\t"), std::string::npos);
  EXPECT_NE(sys.find("category 16\t"), std::string::npos);
  EXPECT_EQ(sys.find("category 4\t"), std::string::npos);
  EXPECT_EQ(sys.find("category 8\t"), std::string::npos);
  EXPECT_EQ(sys.find("category 32\t"), std::string::npos);
  EXPECT_EQ(CountLines(LogText()), 7);
}

TEST_F(EventLogTest, FilePastTheSizeIsRotatedToOld) {
  // 1025 bytes is one past 1 KB, so the next entry (the start line) is appended and the whole file
  // moves to log.txt.old, leaving log.txt empty.
  const std::string old(1025, 'x');
  ASSERT_TRUE(WriteWholeFile(temp.File("log.txt"), old));
  log.SetMaxFileSizeKb(1);
  ASSERT_EQ(log.Init(nullptr, pane.m_hWnd), 0);  // the start line is the next entry

  const std::string rotated = ReadWholeFile(temp.File("log.txt.old"));
  EXPECT_EQ(rotated.substr(0, old.size()), old);
  EXPECT_NE(rotated.find("program starting"), std::string::npos);
  EXPECT_EQ(LogText(), "");

  // Entries after the rotation start a new log.txt.
  LogEvent(kLogRefresh, 0, nullptr, 0, 0, 0, "after");
  EXPECT_EQ(CountLines(LogText()), 1);
}

TEST_F(EventLogTest, FileAtTheSizeIsNotRotated) {
  // 900 bytes plus the start line stay under 1024, so nothing moves.
  ASSERT_TRUE(WriteWholeFile(temp.File("log.txt"), std::string(900, 'x')));
  log.SetMaxFileSizeKb(1);
  ASSERT_EQ(log.Init(nullptr, pane.m_hWnd), 0);
  EXPECT_EQ(ReadWholeFile(temp.File("log.txt.old")), "");
  EXPECT_EQ(LogText().substr(0, 900), std::string(900, 'x'));
}

TEST_F(EventLogTest, SysLogRotatesOnlyWhenItsEntryWasWritten) {
  log.SetMaxFileSizeKb(0);  // no rotation while the files fill
  ASSERT_EQ(log.Init(nullptr, pane.m_hWnd), 0);
  const std::string text(400, 'y');
  // Four 400-byte system entries put both files past 1 KB while rotation is off.
  for (int i = 0; i < 4; ++i) LogEventText(kLogSystem, 0, nullptr, 0, 0, 0, text.c_str());
  log.SetMaxFileSizeKb(1);

  // A refresh entry reaches only log.txt, so only that file rotates; syslog.txt stays oversized
  // because nothing was written to it.
  LogEventText(kLogRefresh, 0, nullptr, 0, 0, 0, "refresh");
  EXPECT_NE(ReadWholeFile(temp.File("log.txt.old")), "");
  EXPECT_EQ(ReadWholeFile(temp.File("syslog.txt.old")), "");

  // An error entry is written to syslog.txt, which then rotates with that entry inside it.
  LogEventText(kLogErrors, 0, nullptr, 0, 0, 0, "error");
  EXPECT_NE(ReadWholeFile(temp.File("syslog.txt.old")), "");
  EXPECT_EQ(SysLogText(), "");
}

TEST_F(EventLogTest, PaneIsToldByFilterAndSilence) {
  ASSERT_EQ(log.Init(nullptr, pane.m_hWnd), 0);
  TakeNotices();

  CLogEntry image;
  image.Fill(kLogImages, 0, nullptr, 0, 72, 0, "picture");
  // The second argument applies the shown-categories filter; a filtered write of a hidden category
  // is stored and written but not told.
  CLogEntry* hidden = AddLogEntry(image, 1);  // "View Image Requests" is off
  CLogEntry* shown = AddLogEntry(image, 0);   // unfiltered writes are always told
  CLogEntry silent;
  silent.Fill(kLogRefresh, 0, nullptr, 0, 0, 0, "quiet");
  silent.Silent = 1;
  // A silent entry is stored but the pane gets no notice.
  CLogEntry* quiet = AddLogEntry(silent, 1);
  ASSERT_NE(hidden, nullptr);
  ASSERT_NE(quiet, nullptr);

  auto notices = TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].first, static_cast<WPARAM>(kLogNewEntry));
  EXPECT_EQ(notices[0].second, shown);
  EXPECT_NE(LogText().find("picture"), std::string::npos);  // the file takes every entry

  // 0x3F adds the 0x20 bit, so a filtered image entry is told again.
  log.SetShownCategories(0x3F);
  EXPECT_NE(AddLogEntry(image, 1), nullptr);
  EXPECT_EQ(TakeNotices().size(), 1u);
}

TEST_F(EventLogTest, ResultIsAttachedAndToldUnlessSilent) {
  ASSERT_EQ(log.Init(nullptr, pane.m_hWnd), 0);
  CLogEntry* entry = LogEvent(kLogBidChanges, 713, nullptr, 3, 29, 0, "bid");
  ASSERT_NE(entry, nullptr);
  TakeNotices();

  // The formatted result gets a thread suffix and Result is set; the pane gets kLogResultAdded for
  // this entry.
  EXPECT_EQ(log.AppendLogResult(entry, 0, "res=%d (%.2f sec.)", 0, 1.5), 1);
  EXPECT_STREQ(entry->ResultText, "res=0 (1.50 sec.) TID3");
  EXPECT_EQ(entry->Result, 0);
  auto notices = TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].first, static_cast<WPARAM>(kLogResultAdded));
  EXPECT_EQ(notices[0].second, entry);

  const std::string longText(200, 'r');
  entry->Silent = 1;
  EXPECT_EQ(log.AppendLogResult(entry, 215, "%s", longText.c_str()), 1);
  // The 200-character result is cut to 63 characters.
  EXPECT_EQ(std::string(entry->ResultText), std::string(63, 'r'));
  EXPECT_EQ(entry->Result, 215);
  EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(EventLogTest, WithoutAFolderEntriesStillReachMemoryAndPane) {
  // With an empty folder no file is opened, but entries still enter memory and reach the pane.
  log.SetLogFolder("");
  ASSERT_EQ(log.Init(nullptr, pane.m_hWnd), 0);
  const int before = log.GetSize();
  CLogEntry* entry = LogEvent(kLogErrors, 0, nullptr, 0, 0, 0, "no file");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(log.GetSize(), before + 1);
  EXPECT_EQ(TakeNotices().size(), 2u);  // the start line and this entry
  EXPECT_EQ(ReadWholeFile(temp.File("log.txt")), "");
}

TEST(LogEntry, FillCutsTheTextAndResetClears) {
  CLogEntry entry;
  EXPECT_EQ(entry.Result, -1);
  EXPECT_EQ(entry.LocalTime, CTime(TimeNotSet));
  // A 700-character text is cut to 511 characters by Fill.
  const std::string longText(700, 'z');
  entry.Fill(kLogErrors, 5, nullptr, 2, 36, 7, longText.c_str());
  EXPECT_EQ(std::string(entry.Text), std::string(511, 'z'));
  EXPECT_EQ(entry.Category, kLogErrors);
  entry.Reset();
  EXPECT_STREQ(entry.Text, "");
  EXPECT_EQ(entry.Kind, 0);
}
