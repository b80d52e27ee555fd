// The export of the auction list: each format against a golden file made
// from a fixture grid, the format chosen by the extension, the CSV quoting,
// the auction-file form read back by the auction file's reader, and a
// failing write leaving the previous file as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/BidGroupList.h"
#include "base/SyncObjects.h"
#include "features/export/GridExport.h"
#include "features/imports/ImportFileReader.h"
#include "base/ObjectList.h"
#include "tests/controls/grid/GridTestHost.h"
#include "tests/support/TestPaths.h"
#include "tests/support/BidGroupListAccess.h"

namespace {

// The third caption carries a quote, an ampersand and angle brackets, so the CSV header has quotes
// to double and the sheet's header row has markup to escape; EmptyGridGivesTheHeaderRowOnly shows
// the CSV form, with "Bid" inside doubled quotes.
const char* const kCaptions[] = {"Item #", "Title", "High \"Bid\" & <x>"};
// Each title stresses one format: a tab that is the tab form's own separator, a CR LF inside a
// field, runs of quotes, and a byte above 0x7F. Column 0 holds the item numbers the import round
// trip expects back in this order.
const char* const kRows[][3] = {
    {"110000000001", "Tab\there", "$5.00"},
    {"110000000002", "Line\r\nbreak & <b>", "$1.00"},
    {"110000000003", "5\" \"\"tall", "EUR 2,50"},
    {"110000000004", "Caf\xe9 \"quoted\"", "$0.99"},
};

// Reads a golden file from the export folder under TW_TEST_DATA_DIR; callers compare it byte for
// byte with the exported file.
std::string Golden(const char* name) {
  return ReadWholeFile(WinPathOf(std::string(TW_TEST_DATA_DIR) + "/export/" + name));
}

class GridExportTest : public GridTest {
protected:
  void SetUp() override {
    // The sync objects get a scope tied to the process id, so test processes running at once do
    // not share them; CreateSyncObjects must return 0 or the test stops here.
    std::string scope = ".exp" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    // Three left-aligned, captioned columns of width 80 are defined and shown; their captions make
    // the header row the delimited and sheet exports start with.
    ASSERT_TRUE(grid.CreateIn(host, 0));
    for (int i = 0; i < 3; ++i) {
      GridColumnDesc desc;
      desc.format = HDF_LEFT | GCF_CAPTION;
      desc.width = 80;
      desc.caption = kCaptions[i];
      grid.DefineColumn(i, desc);
      grid.ShowColumn(i, i, 0, false);
    }
    // The real seams are saved before any is replaced, so TearDown can put them back. From here
    // every export sees ";" as the locale's list separator, which the CSV goldens are built with,
    // and message boxes are only recorded, answering IDOK.
    seams = GetExportSeams();
    GetExportSeams().ListSeparator = [] { return std::string(";"); };
    GetExportSeams().MessageBox = [this](HWND, const char* text, const char*, UINT) {
      messages.emplace_back(text);
      return IDOK;
    };
  }
  void TearDown() override {
    // Seams are restored first, then the grid window is destroyed and the sync objects closed,
    // undoing SetUp in reverse.
    GetExportSeams() = seams;
    if (grid.m_hWnd != nullptr) ::DestroyWindow(grid.m_hWnd);
    GetSyncObjects().CloseSyncObjects();
  }
  void FillRows() {
    for (const auto& row : kRows) {
      // Cells are set on the index InsertItem returns, so each row holds one kRows entry column by
      // column.
      const int item = grid.InsertItem(0);
      for (int column = 0; column < 3; ++column) grid.SetItemText(item, column, row[column]);
    }
  }
  // The export through the command's path, the save dialog answering path.
  int Export(const std::string& path, int filterIndex, const CObjectList* auctions = nullptr) {
    // AskPath stands in for the save dialog: it records the filter index the export offers and
    // answers with path, returning true as a confirmed choice.
    GetExportSeams().AskPath = [path, this](HWND, std::string& chosen, int index) {
      askedIndex = index;
      chosen = path;
      return true;
    };
    // auctions stays null unless a test exports the auction-file form.
    return ExportGridToFile(grid, "", filterIndex, auctions);
  }

  TestGrid grid;
  ExportSeams seams;
  TempFolder temp;
  std::vector<std::string> messages;
  int askedIndex = 0;
};

TEST_F(GridExportTest, EachFormatMatchesItsGoldenFile) {
  FillRows();
  struct Case {
    const char* name;
    int filterIndex;
    const char* golden;
  } cases[] = {{"out.csv", 2, "grid.csv"}, {"out.tdf", 3, "grid.tdf"}, {"out.txt", 4, "grid.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Export(temp.File(c.name), c.filterIndex), kExportWritten);
    // The dialog must be offered the same filter index the command was given.
    EXPECT_EQ(askedIndex, c.filterIndex);
    const std::string golden = Golden(c.golden);
    // An empty golden is refused first, so a missing file cannot match an empty export.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadWholeFile(temp.File(c.name)), golden);
  }
  // No successful export shows a message box.
  EXPECT_TRUE(messages.empty());
}

TEST_F(GridExportTest, SheetIsTheWorkbookHeadThenEscapedRowsAndClosingTags) {
  FillRows();
  ASSERT_EQ(Export(temp.File("out.xls"), 1), kExportWritten);
  // The sheet is the workbook template head followed by the body golden. The head is checked on
  // its own for size, the Excel namespace, the windows-1252 charset, landscape page setup and the
  // .xl11 style.
  const std::string head = LoadSheetTemplate();
  ASSERT_GT(head.size(), 3000u);
  EXPECT_NE(head.find("xmlns:x=\"urn:schemas-microsoft-com:office:excel\""), std::string::npos);
  EXPECT_NE(head.find("charset=windows-1252"), std::string::npos);
  EXPECT_NE(head.find("mso-page-orientation:landscape"), std::string::npos);
  EXPECT_NE(head.find(".xl11"), std::string::npos);
  EXPECT_EQ(head.substr(head.size() - 2), "\r\n");
  // The first LF must sit right after the CR of the first CR LF, so the first line ends in CR LF
  // rather than a bare LF.
  EXPECT_EQ(head.find('\n'), head.find("\r\n") + 1);                       // lines end in CR LF
  // rfind('\n', size - 3) skips the final CR LF and finds the end of the line before it; one past
  // that is where the last line starts, and the last "<table" must begin there, so the body's rows
  // follow an open table tag.
  EXPECT_EQ(head.rfind("<table"), head.rfind('\n', head.size() - 3) + 1);  // the table tag is last
  EXPECT_EQ(ReadWholeFile(temp.File("out.xls")), head + Golden("grid_sheet_body.htm"));
}

TEST_F(GridExportTest, LongSheetCellsAreEscapedWholeNeverCut) {
  const int item = grid.InsertItem(0);
  grid.SetItemText(item, 1, std::string(511, '&').c_str());
  ASSERT_EQ(Export(temp.File("long.xls"), 1), kExportWritten);
  std::string cell = "<td>";
  // Each & becomes the five-byte &amp;, so the expected cell holds 2555 escaped bytes between its
  // tags; finding it whole shows the escaped text is not cut at any fixed length.
  for (int i = 0; i < 511; ++i) cell += "&amp;";
  cell += "</td>\r\n";
  EXPECT_NE(ReadWholeFile(temp.File("long.xls")).find(cell), std::string::npos);
}

TEST_F(GridExportTest, CsvQuotingTable) {
  struct Case {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"5\" \"\"tall", "\"5\"\" \"\"\"\"tall\""},
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"\"", "\"\"\"\""},
      {"\"\"", "\"\"\"\"\"\""},
      {"a;b,c", "\"a;b,c\""},
      {"<-dblcomma->", "\"<-dblcomma->\""},
  };
  // Every field is quoted, even empty and plain ones, and each inner quote is doubled: one quote
  // gives four characters, the outer pair around a doubled one. A ";" or "," inside stays as it is
  // because the quotes already protect it.
  for (const Case& c : cases) EXPECT_EQ(QuoteCsvField(c.text), c.quoted) << c.text;
}

TEST_F(GridExportTest, TheExtensionChoosesTheFormatNotTheFilter) {
  struct Case {
    const char* path;
    bool list;
    ExportFormat format;
  } cases[] = {
      {"C:\\a\\b.xls", false, kExportSheet},      {"C:\\a\\b.XlS", false, kExportSheet},
      {"C:\\a\\b.csv", false, kExportCsv},        {"C:\\a\\b.tdf", true, kExportTab},
      {"C:\\a\\b.txt", false, kExportText},       {"C:\\a\\b.twf", false, kExportAuctionFile},
      {"C:\\a\\b.twf", true, kExportAuctionFile}, {"C:\\a\\b.tw3", true, kExportAuctionFile},
      {"C:\\a\\b.tw3", false, kExportText},       {"C:\\a.csv\\b", false, kExportText},
      {"C:\\a\\b.dat", true, kExportText},
  };
  // Traced by the table: the extension is matched case-insensitively (.XlS is the sheet); only the
  // last path part counts, so a folder named a.csv gives text; .twf is the auction form with or
  // without a list, .tw3 only with one; .tdf with a list is tab-delimited; any other extension,
  // like .dat, falls back to text.
  for (const Case& c : cases) EXPECT_EQ(ExportFormatForPath(c.path, c.list), c.format) << c.path;
  FillRows();
  // ".csv" typed while the spreadsheet filter is selected.
  ASSERT_EQ(Export(temp.File("typed.csv"), 1), kExportWritten);
  // The file matches the CSV golden although filter 1 was the sheet, so ExportGridToFile also goes
  // by the extension.
  EXPECT_EQ(ReadWholeFile(temp.File("typed.csv")), Golden("grid.csv"));
}

TEST_F(GridExportTest, AuctionFileNamesWithoutAListWriteBlankSeparatedText) {
  FillRows();
  // ExportFormatForPath names the auction form for .twf even without a list, yet with no auction
  // list passed both names write the blank-separated text of grid.txt.
  for (const char* name : {"nolist.tw3", "nolist.twf"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Export(temp.File(name), 1), kExportWritten);
    EXPECT_EQ(ReadWholeFile(temp.File(name)), Golden("grid.txt"));
  }
}

TEST_F(GridExportTest, EmptyGridGivesTheHeaderRowOnly) {
  ASSERT_EQ(Export(temp.File("empty.csv"), 2), kExportWritten);
  // With no rows only the captions are written, each quoted, joined by ";" and ended by CR LF.
  EXPECT_EQ(ReadWholeFile(temp.File("empty.csv")), "\"Item #\";\"Title\";\"High \"\"Bid\"\" & <x>\"\r\n");
  ASSERT_EQ(Export(temp.File("empty.xls"), 1), kExportWritten);
  const std::string body = Golden("grid_sheet_body.htm");
  // The header row is the body golden up to and including its first "</tr>\r\n", whose seven bytes
  // the + 7 takes in; the closing tags follow with no line end after them.
  const std::string headerRow = body.substr(0, body.find("</tr>\r\n") + 7);
  EXPECT_EQ(ReadWholeFile(temp.File("empty.xls")),
            LoadSheetTemplate() + headerRow + "</table></body></html>");
}

TEST_F(GridExportTest, LocaleSeparatorFallsBackToComma) {
  // An empty locale answer makes the CSV separator fall back to a comma.
  GetExportSeams().ListSeparator = [] { return std::string(); };
  EXPECT_EQ(ExportSeparator(kExportCsv), ",");
  // A null seam lets the export ask the user locale, so the expected value is read the same way
  // here.
  GetExportSeams().ListSeparator = nullptr;
  // The zeroed seven-byte buffer stays empty if GetLocaleInfoA fails, and the expected value then
  // becomes the comma fallback.
  char expected[7] = {};
  ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SLIST, expected, sizeof(expected));
  EXPECT_EQ(ExportSeparator(kExportCsv), expected[0] != '\0' ? std::string(expected) : std::string(","));
  // The tab and text forms use a fixed tab and a blank, whatever the locale says.
  EXPECT_EQ(ExportSeparator(kExportTab), "\t");
  EXPECT_EQ(ExportSeparator(kExportText), " ");
}

// Fixed values throughout, EndTime as a fixed count of seconds, so the written line does not
// depend on when the test runs; the user id and password let the test check which of the two
// survives the export.
void FillAuction(CAuctionItem& a, const char* number, const char* title) {
  CopyItemText(a.ItemNumber, number);
  CopyItemText(a.Title, title);
  a.State = 1;
  a.CurrentPrice = 1250;
  a.EndTime = CTime(1700000000);
  CopyItemText(a.Seller, "seller one");
  a.SnipeKind = 1;
  a.MaxBid = 2000;
  a.LeadSeconds = 8;
  a.GroupId = 2;
  CopyItemText(a.Notes, "note & more");
  CopyItemText(a.BidUserId, "MyUser");
  CopyItemText(a.BidPassword, "Secr3tPass");
}

TEST_F(GridExportTest, Tw3ExportReadsBackFieldByFieldWithoutThePassword) {
  CObjectList auctions(true);
  const char* numbers[] = {"220000000001", "220000000002", "220000000003"};
  const char* titles[] = {"Lamp\twith tab", "Chair \"oak\"", "Caf\xe9 table"};
  for (int i = 0; i < 3; ++i) {
    auto* a = new CAuctionItem(0);
    FillAuction(*a, numbers[i], titles[i]);
    auctions.Add(a);
  }
  FillRows();
  ASSERT_EQ(Export(temp.File("list.tw3"), 6, &auctions), kExportWritten);
  const std::string content = ReadWholeFile(temp.File("list.tw3"));
  // rfind with a start of 0 can only match at position 0, so this checks the file begins with
  // kAuctionFileHeader.
  EXPECT_EQ(content.rfind(kAuctionFileHeader, 0), 0u);
  // The bid password must not appear anywhere in the written file.
  EXPECT_EQ(content.find("Secr3tPass"), std::string::npos);

  // The reader gets its own auction, deleted and group lists, so nothing the export used is reused
  // by the read.
  CObjectList read(true), deleted(true);
  CBidGroupList groups;
  AuctionFileStore store;
  store.Auctions = &read;
  store.DeletedAuctions = &deleted;
  store.Groups = &GroupsOf(groups);
  // ClearAll empties both of the reader's lists and reports 0.
  store.ClearAll = [&] {
    read.RemoveAll();
    deleted.RemoveAll();
    return 0;
  };
  CAuctionFile file(temp.Path(), temp.File("backup"), store);
  // ReadContent parses the exported text in memory; code 0 and three auctions mean all of it was
  // read back.
  ASSERT_EQ(file.ReadContent(content).Code(), 0);
  ASSERT_EQ(read.GetSize(), 3);
  for (int i = 0; i < 3; ++i) {
    const auto& original = *static_cast<CAuctionItem*>(auctions.GetAt(i));
    const auto& back = *static_cast<CAuctionItem*>(read.GetAt(i));
    std::string a, b;
    // Original and read-back items are written the same way and split into fields, so a difference
    // is reported by field index rather than as one long line.
    WriteAuctionLine(a, original, 0);
    WriteAuctionLine(b, back, 0);
    const auto fa = SplitLineFields(a), fb = SplitLineFields(b);
    ASSERT_EQ(fa.size(), fb.size());
    for (size_t f = 0; f < fa.size(); ++f) EXPECT_EQ(fa[f], fb[f]) << "field " << f;
    // The password is not restored, but the user id is.
    EXPECT_STRNE(back.BidPassword, "Secr3tPass");
    EXPECT_STREQ(back.BidUserId, "MyUser");
  }
  // The ".twf" name writes the same auction form.
  ASSERT_EQ(Export(temp.File("list.twf"), 5, &auctions), kExportWritten);
  EXPECT_EQ(ReadWholeFile(temp.File("list.twf")), content);
}

TEST_F(GridExportTest, DelimitedExportsReadBackByTheFileImportGiveTheSameItemNumbers) {
  FillRows();
  struct Case {
    const char* name;
    int filterIndex;
    int kind;
  } cases[] = {
      {"trip.csv", 2, kImportFileCsv}, {"trip.tdf", 3, kImportFileTab}, {"trip.txt", 4, kImportFileText}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Export(temp.File(c.name), c.filterIndex), kExportWritten);
    CImportFileReader reader;
    // Four candidates, one per row, despite the tab and the CR LF inside titles; ";" matches the
    // separator the seam gave the export.
    ASSERT_EQ(reader.ReadFile(c.kind, temp.File(c.name).c_str(), ";"), 4);
    // Item numbers come back in kRows order.
    for (int i = 0; i < 4; ++i)
      EXPECT_STREQ(static_cast<CAuctionItem*>(reader.Candidates.GetAt(i))->ItemNumber, kRows[i][0]);
  }
}

TEST_F(GridExportTest, FailingWriteLeavesThePreviousFileByteForByte) {
  FillRows();
  const std::string target = temp.File("keep.csv");
  const std::string previous = "previous content\r\nline two\r\n";
  ASSERT_TRUE(WriteWholeFile(target, previous));
  // The volume fills up half-way through the content.
  GetExportSeams().Writer = [](HANDLE file, const char* data, DWORD size) {
    DWORD written = 0;
    ::WriteFile(file, data, size / 2, &written, nullptr);
    return false;
  };
  GetExportSeams().ListSeparator = [] { return std::string(";"); };
  EXPECT_EQ(Export(target, 2), kExportNotWritten);
  EXPECT_EQ(ReadWholeFile(target), previous);
  // The target keeps its old bytes, and no file named the target plus ".new" is left behind.
  EXPECT_EQ(::GetFileAttributesA((target + ".new").c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(messages.size(), 1u);
  // One box, naming the full target path after "Unable to write file : ".
  EXPECT_EQ(messages[0], "Unable to write file : " + target);
}

TEST_F(GridExportTest, TargetLockedMidWayIsLeftAlone) {
  FillRows();
  const std::string target = temp.File("locked.txt");
  const std::string previous = "old text\r\n";
  ASSERT_TRUE(WriteWholeFile(target, previous));
  // Another program opens the target while the export is being written.
  HANDLE holder = INVALID_HANDLE_VALUE;
  // The write itself succeeds, but first the target is opened with share mode 0, so the export
  // cannot take over the target while holder stays open.
  GetExportSeams().Writer = [&target, &holder](HANDLE file, const char* data, DWORD size) {
    holder = ::CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD written = 0;
    return ::WriteFile(file, data, size, &written, nullptr) != 0 && written == size;
  };
  EXPECT_EQ(Export(target, 4), kExportNotWritten);
  // The holder must have opened the target for the case to mean anything; closing it lets the old
  // content be read back.
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  ::CloseHandle(holder);
  EXPECT_EQ(ReadWholeFile(target), previous);
  EXPECT_EQ(::GetFileAttributesA((target + ".new").c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Unable to write file : " + target);
}

TEST_F(GridExportTest, TargetsThatCannotBeOpenedAreToldAndNothingIsLeft) {
  FillRows();
  const std::string readOnly = temp.File("ro.csv");
  ASSERT_TRUE(WriteWholeFile(readOnly, "x"));
  ::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  const std::string missingFolder = temp.File("no such folder\\a.csv");
  // Three targets that cannot be opened: a read-only file, a path inside a missing folder, and the
  // temp folder itself. Each gives one "Error open file" box, kExportNotWritten and no .new file.
  for (const std::string& target : {readOnly, missingFolder, temp.Path()}) {
    SCOPED_TRACE(target);
    messages.clear();
    EXPECT_EQ(Export(target, 2), kExportNotWritten);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error open file");
    EXPECT_EQ(::GetFileAttributesA((target + ".new").c_str()), INVALID_FILE_ATTRIBUTES);
  }
  ::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadWholeFile(readOnly), "x");
}

TEST_F(GridExportTest, CancelledDialogWritesNothing) {
  FillRows();
  // A false answer from the dialog is a cancel: kExportCancelled, nothing written, no box.
  GetExportSeams().AskPath = [](HWND, std::string&, int) { return false; };
  EXPECT_EQ(ExportGridToFile(grid, "", 2, nullptr), kExportCancelled);
  EXPECT_TRUE(messages.empty());
}

}  // namespace
