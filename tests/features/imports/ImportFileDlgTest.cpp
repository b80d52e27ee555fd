// The file import dialog as a real window driven by messages over the real
// auction list, auction file and request queue: the count text, the Import
// button, check marks, sorting, Import into the chosen bid group with the
// auction file saved before and after, the "Do not refresh closed auctions"
// option, and files that hold nothing to import.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/BidGroup.h"
#include "auctions/BidGroupList.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"
#include "base/UiMessageCodes.h"
#include "controls/lists/ListUtils.h"
#include "engine/requests/AuctionQueueLink.h"
#include "engine/requests/Request.h"
#include "engine/requests/RequestQueue.h"
#include "features/imports/ImportFileDlg.h"
#include "framework/App.h"
#include "framework/UiWaitGuard.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/GridColors.h"
#include "settings/ProfileStore.h"
#include "tests/support/FuzzSupport.h"
#include "tests/support/SentMessageWaiting.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowCapture.h"
#include "tests/support/AuctionListAccess.h"

namespace {

// Collects the text of every question the code under test asks through AskUser, in order, so each
// test can check which messages were shown and how many.
std::vector<std::string> g_messages;
// Replaces AskUser from SetUp on: it records the text and answers IDOK at once, so no message box
// ever waits for a user.
int Answer(HWND, const char* text, const char*, UINT) {
  g_messages.push_back(text);
  return IDOK;
}

// An instance gives SetRegistryKey and GetRegistryPath a key under HKEY_CURRENT_USER; TearDown
// deletes that whole tree.
class TestApp : public CWinApp {};

// Each test starts with an empty auction list and request queue, a profile folder and auction file
// inside its own temporary folder, and AskUser recording into g_messages; TearDown puts the saved
// values back.
class ImportFileDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseTestDataRoot();
    // The process id in the key keeps test processes that run side by side from sharing or
    // deleting each other's settings.
    app.SetRegistryKey("Tarnwick Tests", ("ImportFile" + std::to_string(::GetCurrentProcessId())).c_str());
    // The sync object names are made per process for the same reason; CreateSyncObjects answers 0
    // when they were made.
    const std::string scope = ".impdlg" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    // The previous profile folder is kept so that TearDown can restore it.
    savedFolder = GetProfileFolder();
    SetProfileFolder(dir.Path().c_str());
    // Linking the auctions with the request queue comes before the queue is cleared, so the
    // refresh requests an import makes land in the queue that Queued reads.
    LinkAuctionsWithRequestQueue();
    GetRequestQueue().ClearRequestQueue(1);
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    // The whole services struct is copied so that TearDown restores AskUser and every other member
    // in one assignment.
    savedServices = GetAuctionListServices();
    GetAuctionListServices().AskUser = &Answer;
    g_messages.clear();
    // Saves of the auction file go to Auctions.tw3 in the temporary folder, never to the file that
    // was set before.
    savedFileName = GetAuctionFile().GetFileName();
    GetAuctionFile().SetFileName(dir.File("Auctions.tw3").c_str());
    saves.clear();
    // Every save writes the header first: a new record of what it wrote.
    GetAuctionFile().SetChunkWriter([this](HANDLE file, const char* data, DWORD size) {
      // A chunk that starts with the header, or the first chunk of all, opens a new entry; later
      // chunks append to it, so saves[0] is the whole text of the first save, saves[1] of the
      // second, and so on.
      if (std::string(data, size).rfind(kAuctionFileHeader, 0) == 0 || saves.empty()) saves.emplace_back();
      saves.back().append(data, size);
      DWORD written = 0;
      // Reports success only when every byte of the chunk reached the file; the file on disk
      // therefore matches the recorded text.
      return ::WriteFile(file, data, size, &written, nullptr) != FALSE && written == size;
    });
  }
  // Undoes SetUp; ClearCollection is expected to succeed, and the bid groups added by tests are
  // removed here as well.
  void TearDown() override {
    // The chunk writer goes back to the plain file writer first, because the lambda captures this
    // fixture and must not outlive it.
    GetAuctionFile().SetChunkWriter(FileChunkWriter());
    GetAuctionFile().SetFileName(savedFileName.c_str());
    GetRequestQueue().ClearRequestQueue(1);
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    GetBidGroupList().RemoveAll();
    GetAuctionListServices() = savedServices;
    SetProfileFolder(savedFolder.c_str());
    GetSyncObjects().CloseSyncObjects();
    ::RegDeleteTreeA(HKEY_CURRENT_USER, app.GetRegistryPath().c_str());
  }

  // Writes the content into the temporary folder and returns the full path the dialog is given.
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(WriteWholeFile(path, content));
    return path;
  }
  // Adds an auction that carries only its item number; a number loaded this way counts as already
  // imported when a file names it again.
  static void Load(const char* number) {
    auto* auction = new CAuctionItem(0);
    CopyItemText(auction->ItemNumber, number);
    ListedOf(GetAuctionList()).Add(auction);
  }
  // Opens the dialog modeless over the file, as DoModal shows it.
  void Open(CImportFileDlg& dialog, const std::string& path, HWND parent = nullptr) {
    // A placement saved by the dialog before would show this one at once
    // (and showing a window under Wine without a window manager is slow).
    ::RegDeleteTreeA(HKEY_CURRENT_USER, (app.GetRegistryPath() + "\\Views\\ImportForm").c_str());
    // The path is set before Create so that the file is read while the window is built; any
    // "nothing found" message is therefore already recorded when Open returns.
    dialog.SetPath(path);
    ASSERT_TRUE(dialog.Create(IDD_IMPORT_FILE, parent));
  }
  // Texts longer than 511 characters come back cut off at that length.
  static std::string Text(HWND window) {
    char text[512] = "";
    ::GetWindowTextA(window, text, sizeof(text));
    return text;
  }
  static bool Enabled(const CImportFileDlg& dialog, int id) {
    return ::IsWindowEnabled(dialog.GetDlgItem(id)) != 0;
  }
  // Sends the same command a click on Import does; on success the dialog closes itself.
  static void Import(CImportFileDlg& dialog) { dialog.SendMessage(WM_COMMAND, IDOK, 0); }
  // Whether a refresh request for the auction waits in the queue.
  static bool Queued(const CAuctionItem* auction) {
    CRequestQueue& queue = GetRequestQueue();
    bool found = false;
    if (!AcquireLock(kLockRequestQueue)) return false;
    // The first pointer is cast so that the braced list holds one type, CObjectList pointers.
    for (const CObjectList* list : {static_cast<const CObjectList*>(&queue), &queue.Deferred()})
      for (CObject* object : *list)
        if (static_cast<CRequest*>(object)->Item == auction) found = true;
    ReleaseLock(kLockRequestQueue);
    return found;
  }
  // Fills in the sender fields so that the dialog's WM_NOTIFY handling takes the message as coming
  // from its own list control.
  void SendNotify(CImportFileDlg& dialog, NMHDR& header) {
    header.hwndFrom = dialog.List().m_hWnd;
    header.idFrom = IDC_IMPORT_FILE_LIST;
    dialog.SendMessage(WM_NOTIFY, IDC_IMPORT_FILE_LIST, reinterpret_cast<LPARAM>(&header));
  }

  TestApp app;
  TempFolder dir;
  std::string savedFolder;
  std::string savedFileName;
  AuctionListServices savedServices;
  // One entry per save of the auction file, in order, as recorded by the chunk writer set in
  // SetUp.
  std::vector<std::string> saves;
};

TEST_F(ImportFileDlgTest, CountTextImportButtonAndImportIntoTheChosenGroup) {
  for (const char* known : {"1000001", "1000002", "1000003"}) Load(known);
  GetBidGroupList().Add(new CBidGroup(5, "books", -1));
  // Six numbers: the three known ones on lines of their own and three new ones in quotes or beside
  // another field.
  const std::string csv = "1000001\r\nx,2000001\r\n1000002\r\n\"2000002\"\r\n1000003\r\n2000003,y";
  CImportFileDlg dialog(kImportFileCsv, 0, nullptr);
  Open(dialog, Write("three.csv", csv));
  EXPECT_EQ(Text(dialog.m_hWnd), "Import");
  EXPECT_TRUE(g_messages.empty());
  // Only the three new numbers become rows; the known ones count in the "already imported" part of
  // the text.
  EXPECT_EQ(dialog.List().GetItemCount(), 3);
  // Read as checked rows, rows in the list and numbers already known: all three new rows start
  // checked.
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_IMPORT_FILE_COUNT)), "3 items of 3 (3 already imported)");
  EXPECT_TRUE(Enabled(dialog, IDOK));  // 3 new and 3 known: there is something to import

  // A click on the second row's check box takes it out.
  RECT cell = {};
  ASSERT_TRUE(dialog.List().GetCellRect(1, 0, LVIR_BOUNDS, &cell));
  NMITEMACTIVATE click = {};
  click.hdr.code = NM_CLICK;
  click.iItem = 1;
  // The point sits half a row height in from the left edge of the row, where the check box is
  // drawn; with top 20 and bottom 38 it is left + 9 across and 29 down.
  click.ptAction = {cell.left + (cell.bottom - cell.top) / 2, (cell.top + cell.bottom) / 2};
  SendNotify(dialog, click.hdr);
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_IMPORT_FILE_COUNT)), "2 items of 3 (3 already imported)");
  // A click on the text beside it changes nothing.
  click.ptAction.x = cell.right - 4;
  SendNotify(dialog, click.hdr);
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_IMPORT_FILE_COUNT)), "2 items of 3 (3 already imported)");
  // The unchecked row is still there and is still the second, holding 2000002.
  EXPECT_STREQ(dialog.List().GetRecord(1)->ItemNumber, "2000002");

  SelectComboByData(dialog.GetDlgItem(IDC_IMPORT_FILE_GROUP), 5);
  Import(dialog);
  // A successful import closes the dialog.
  EXPECT_FALSE(dialog.IsWindow());
  EXPECT_EQ(dialog.GetAddedCount(), 2);
  CAuctionList& list = GetAuctionList();
  // Three known auctions plus the two checked new ones.
  EXPECT_EQ(ListedOf(list).GetSize(), 5);
  for (const char* number : {"2000001", "2000003"}) {
    CAuctionItem* added = list.FindAuction(number);
    ASSERT_NE(added, nullptr) << number;
    EXPECT_EQ(added->GroupId, 5);
  }
  EXPECT_EQ(list.FindAuction("2000002"), nullptr);
  // The list is saved once before the import and once after: the first save holds the known
  // auctions without the new ones, the second holds the new ones too.
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[0].find("2000001"), std::string::npos);
  EXPECT_NE(saves[0].find("1000001"), std::string::npos);
  EXPECT_NE(saves[1].find("2000001"), std::string::npos);
  EXPECT_NE(saves[1].find("2000003"), std::string::npos);
  // What remains on disk is exactly the text of the last save.
  EXPECT_EQ(ReadWholeFile(dir.File("Auctions.tw3")), saves[1]);
}

TEST_F(ImportFileDlgTest, CheckAllAndUncheckAllDecideTheImportButton) {
  CImportFileDlg dialog(kImportFileText, 0, nullptr);
  Open(dialog, Write("two.txt", "see 3000001\r\nand 3000002\r\n"));
  // With no known numbers the count text ends in a space where the "already imported" part would
  // go.
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_IMPORT_FILE_COUNT)), "2 items of 2 ");
  dialog.SendMessage(WM_COMMAND, IDC_IMPORT_FILE_UNCHECK_ALL, 0);
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_IMPORT_FILE_COUNT)), "0 items of 2 ");
  // With nothing checked there is nothing to import, so Import is disabled.
  EXPECT_FALSE(Enabled(dialog, IDOK));
  dialog.SendMessage(WM_COMMAND, IDC_IMPORT_FILE_CHECK_ALL, 0);
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_IMPORT_FILE_COUNT)), "2 items of 2 ");
  EXPECT_TRUE(Enabled(dialog, IDOK));
  dialog.DestroyWindow();
}

TEST_F(ImportFileDlgTest, ColumnClicksSortDescendingThenReverse) {
  CImportFileDlg dialog(kImportFileText, 0, nullptr);
  Open(dialog, Write("sort.txt", "3000002\r\n3000003\r\n3000001\r\n"));
  // Reads the item numbers of the rows in the order they are shown.
  auto order = [&] {
    std::string out;
    for (int row = 0; row < dialog.List().GetItemCount(); ++row)
      out += std::string(dialog.List().GetRecord(row)->ItemNumber) + " ";
    return out;
  };
  // Before any click the rows keep the order of the file.
  EXPECT_EQ(order(), "3000002 3000003 3000001 ");
  NMLISTVIEW columnClick = {};
  columnClick.hdr.code = LVN_COLUMNCLICK;
  columnClick.iSubItem = 0;
  SendNotify(dialog, columnClick.hdr);
  // The first click on a column sorts descending.
  EXPECT_EQ(order(), "3000003 3000002 3000001 ");
  // A click on the same column again reverses the order.
  SendNotify(dialog, columnClick.hdr);
  EXPECT_EQ(order(), "3000001 3000002 3000003 ");
  // Another column sorts in the current direction; equal titles order by
  // item number.
  columnClick.iSubItem = 1;
  // Sorting by column 1 keeps the ascending direction; the rows come out in item-number order
  // because their titles are equal.
  SendNotify(dialog, columnClick.hdr);
  EXPECT_EQ(order(), "3000001 3000002 3000003 ");
  dialog.DestroyWindow();
}

TEST_F(ImportFileDlgTest, RowsShowTheStateColoursAndTheCheckBox) {
  CImportFileDlg dialog(kImportFileText, 0, nullptr);
  Open(dialog, Write("colour.txt", "3000001\r\n"));
  // The window is shown and the focus moved to Cancel, so the list paints as it does for a user
  // and without the focus.
  dialog.ShowWindow(SW_SHOW);
  ::SetFocus(dialog.GetDlgItem(IDCANCEL));
  // The background configured for open auctions in the grid colours.
  const COLORREF openBack = GetAppSettings().GridColors[FindGridColorIndex(kStateOpen)].Background;
  RECT title = {};
  ASSERT_TRUE(dialog.List().GetCellRect(0, 1, LVIR_BOUNDS, &title));
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(dialog.List().m_hWnd));
  // More than four times the cell width in pixels must have that colour, that is more than four
  // full lines across the cell, so a stray border or a few pixels cannot pass.
  EXPECT_GT(capture.CountColor(title, openBack), (title.right - title.left) * 4);
  // Selected without the focus: the dark blue of an unfocused selection.
  dialog.List().SelectRow(0);
  ::SetFocus(dialog.GetDlgItem(IDCANCEL));
  ASSERT_TRUE(capture.Render(dialog.List().m_hWnd));
  // The same threshold for the colour of a selection drawn without the focus.
  EXPECT_GT(capture.CountColor(title, 0x783C14), (title.right - title.left) * 4);
  dialog.DestroyWindow();
}

TEST_F(ImportFileDlgTest, DoNotRefreshClosedAuctionsLeavesClosedOnesUnqueued) {
  // Builds one auction line in the auction file format, ending with the line end.
  auto line = [](const char* number, int state) {
    CAuctionItem record(0);
    CopyItemText(record.ItemNumber, number);
    record.State = state;
    // A closed auction that ended yesterday is still one a refresh would
    // look at.
    record.EndTime = CurrentTime() + CTimeSpan(state == kStateClosed ? -86400 : 86400);
    std::string text;
    WriteAuctionLine(text, record, 0);
    return text + kAuctionLineEnd;
  };
  // A header line followed by a closed and an open auction: a complete file for the Tw3 kind.
  const std::string content = std::string(kAuctionFileHeader) + kAuctionLineEnd +
                              line("4000001", kStateClosed) + line("4000002", kStateOpen);
  const std::string path = Write("closed.tw3", content);
  struct Row {
    const char* name;
    bool noRefresh;
    bool closedQueued;
  } rows[] = {{"checked", true, false}, {"unchecked", false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each pass starts empty, so the second pass imports both auctions again instead of finding
    // them already known.
    GetRequestQueue().ClearRequestQueue(1);
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    CImportFileDlg dialog(kImportFileTw3, 0, nullptr);
    Open(dialog, path);
    // The dialog itself need not be shown, in which case IsWindowVisible of the box is false; the
    // WS_VISIBLE style still tells that the box is set to be shown.
    EXPECT_TRUE(::IsWindowVisible(dialog.GetDlgItem(IDC_IMPORT_FILE_NO_REFRESH)) ||
                (::GetWindowLongA(dialog.GetDlgItem(IDC_IMPORT_FILE_NO_REFRESH), GWL_STYLE) & WS_VISIBLE) !=
                    0);
    // The option starts checked for an auction file.
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_IMPORT_FILE_NO_REFRESH), static_cast<UINT>(BST_CHECKED));
    if (!row.noRefresh) dialog.CheckDlgButton(IDC_IMPORT_FILE_NO_REFRESH, BST_UNCHECKED);
    Import(dialog);
    CAuctionItem* closed = GetAuctionList().FindAuction("4000001");
    CAuctionItem* open = GetAuctionList().FindAuction("4000002");
    ASSERT_NE(closed, nullptr);
    ASSERT_NE(open, nullptr);
    // The open auction is queued for refresh in both passes.
    EXPECT_TRUE(Queued(open));
    EXPECT_EQ(Queued(closed), row.closedQueued);
  }
}

TEST_F(ImportFileDlgTest, TheRefreshOptionIsOfferedOnlyForAuctionFiles) {
  const std::string path = Write("any.txt", "3000001\r\n");
  // Runs over every value from kImportFileCsv to kImportFileTw3, so each kind in that range is
  // checked.
  for (int kind = kImportFileCsv; kind <= kImportFileTw3; ++kind) {
    SCOPED_TRACE(kind);
    CImportFileDlg dialog(kind, 0, nullptr);
    Open(dialog, path);
    const HWND box = dialog.GetDlgItem(IDC_IMPORT_FILE_NO_REFRESH);
    // Only kImportFileTwf and the kinds after it are auction files that get the option.
    const bool offered = kind >= kImportFileTwf;
    EXPECT_EQ((::GetWindowLongA(box, GWL_STYLE) & WS_VISIBLE) != 0, offered);
    // A kind without the option has the box both hidden and disabled, so the keyboard cannot reach
    // it either.
    EXPECT_EQ(::IsWindowEnabled(box) != 0, offered);
    dialog.DestroyWindow();
  }
}

TEST_F(ImportFileDlgTest, ACsvFileOfCrOnlyLinesIsToldWithItsNameAndLineEnds) {
  // Three item numbers on lines that end in CR alone: the reader, which
  // splits at LF, sees one line and finds none of them.
  const std::string path = Write("cr-only.csv", LoadFuzzInput("import-csv-cr-only.csv"));
  CImportFileDlg dialog(kImportFileCsv, 0, nullptr);
  Open(dialog, path);
  // Exactly one message is shown, naming the file and counting each kind of line end it found.
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_NE(g_messages[0].find("No auction numbers were found"), std::string::npos);
  EXPECT_NE(g_messages[0].find(path), std::string::npos);
  EXPECT_NE(g_messages[0].find("line ends found: CR alone (4)"), std::string::npos) << g_messages[0];
  EXPECT_EQ(dialog.List().GetItemCount(), 0);
  // Cancel closes the dialog with nothing imported.
  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);

  g_messages.clear();
  // One line ends in CR LF, one in CR alone and one in LF alone; the message lists the kinds in
  // the order CR LF, LF alone, CR alone.
  const std::string mixed = Write("mixed.csv", "name\r\nlamp\rvase\n");
  CImportFileDlg second(kImportFileCsv, 0, nullptr);
  Open(second, mixed);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_NE(g_messages[0].find("line ends found: CR LF (1), LF alone (1), CR alone (1)"), std::string::npos)
      << g_messages[0];
  second.SendMessage(WM_COMMAND, IDCANCEL, 0);
}

TEST_F(ImportFileDlgTest, FilesWithoutAuctionNumbersAreToldAndImportNothing) {
  // One known auction, so each file below can be checked to add nothing to it.
  Load("1000001");
  struct Row {
    const char* name;
    int kind;
    std::string content;
  } rows[] = {
      {"empty.csv", kImportFileCsv, ""},
      {"binary.txt", kImportFileText, std::string("\x00\x01\x02\xff\xfe\x7f", 6) + "\x00\x00\x10"},
      {"truncated.csv", kImportFileCsv, "name,price\r\nbrass lamp,12.5"},
      {"words.txt", kImportFileText, "nothing here\r\nor here 12345\r\n"},
      {"broken.tw3", kImportFileTw3, "<!TarnwickHeader!>\r\r\nnot an auction line"},
      {"garbage.dat", kImportFileLotkeeper, "  abc\r\n\r\n"},
  };
  // Each row is one kind of file without an auction number: empty, binary, a CSV without numbers,
  // words with a short number, an auction file whose line is not an auction, and blank-looking
  // text.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_messages.clear();
    const std::string path = Write(row.name, row.content);
    CImportFileDlg dialog(row.kind, 0, nullptr);
    Open(dialog, path);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find("No auction numbers were found"), std::string::npos);
    EXPECT_NE(g_messages[0].find(path), std::string::npos);
    // An empty list leaves Import disabled.
    EXPECT_FALSE(Enabled(dialog, IDOK));
    EXPECT_EQ(dialog.List().GetItemCount(), 0);
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    // Cancel leaves the one known auction as the whole list.
    EXPECT_EQ(ListedOf(GetAuctionList()).GetSize(), 1);
  }
  g_messages.clear();
  // A file that cannot be opened gets its own message and no line-end count.
  CImportFileDlg missing(kImportFileCsv, 0, nullptr);
  Open(missing, dir.File("no such file.csv"));
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "Error open file");
  EXPECT_FALSE(Enabled(missing, IDOK));
  // No rows were read, so both counts are zero and the known part is left out.
  EXPECT_EQ(Text(missing.GetDlgItem(IDC_IMPORT_FILE_COUNT)), "0 items of 0 ");
  missing.DestroyWindow();
  EXPECT_EQ(ListedOf(GetAuctionList()).GetSize(), 1);
}

// Stands in for the main window: code 23 adds group 9 and answers its id.
struct GroupParent : CWnd {
  // How many times the dialog asked for a new group.
  int asked = 0;
  // A popup window with no parent is enough for the dialog to send its request to.
  bool Make() {
    CreateArgs args;
    args.style = WS_POPUP;
    return Create(args);
  }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    // Answers code 23 by adding group 9 to the bid group list before returning, so the dialog can
    // find the group when it refills its combo box.
    if (msg == WM_UI_MESSAGE && wp == 23) {
      ++asked;
      GetBidGroupList().Add(new CBidGroup(9, "nine", -1));
      return 9;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
  // Destroys the window if it still exists, so a failed test does not leave it behind.
  ~GroupParent() override {
    if (m_hWnd) DestroyWindow();
  }
};

TEST_F(ImportFileDlgTest, AddNewBidGroupAsksTheParentAndSelectsTheNewGroup) {
  GetBidGroupList().Add(new CBidGroup(5, "books", -1));
  GroupParent parent;
  ASSERT_TRUE(parent.Make());
  // The dialog starts with group 5 chosen; it is declared after the parent, so it is destroyed
  // first at the end of the test while the parent window still exists.
  CImportFileDlg dialog(kImportFileText, 5, parent.m_hWnd);
  Open(dialog, Write("group.txt", "3000001\r\n"), parent.m_hWnd);
  const HWND combo = dialog.GetDlgItem(IDC_IMPORT_FILE_GROUP);
  EXPECT_EQ(GetComboSelData(combo), 5);
  // The combo box holds an empty entry besides one entry for each bid group.
  EXPECT_EQ(::SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);  // the empty entry and "books"
  dialog.SendMessage(WM_COMMAND, IDC_IMPORT_FILE_NEW_GROUP, 0);
  EXPECT_EQ(parent.asked, 1);
  // The combo box was refilled with the new group added, and that group is selected.
  EXPECT_EQ(::SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(GetComboSelData(combo), 9);
  Import(dialog);
  CAuctionItem* added = GetAuctionList().FindAuction("3000001");
  ASSERT_NE(added, nullptr);
  // The import uses the group chosen last.
  EXPECT_EQ(added->GroupId, 9);
}

// The arguments are the checked rows, the rows listed and the numbers already known.
TEST(ImportCountText, FormsOfTheCountText) {
  EXPECT_EQ(FormatImportCountText(3, 3, 3), "3 items of 3 (3 already imported)");
  // When none are known the known part is left out and a trailing space remains.
  EXPECT_EQ(FormatImportCountText(2, 5, 0), "2 items of 5 ");
}

}  // namespace

namespace {
// A window of the test's thread that counts the messages posted (WM_APP + 7)
// and sent (WM_APP + 8) to it.
std::atomic<int> g_posted{0};
// Counts the messages sent with WM_APP + 8, answered on the test thread.
std::atomic<int> g_sent{0};
// Counts sent messages answered while the test thread was inside a UI wait.
std::atomic<int> g_sentInWait{0};
// Window procedure of the counting window; each counted message returns 0 without default
// handling.
LRESULT CALLBACK TimePosted(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_APP + 7) {
    ++g_posted;
    return 0;
  }
  if (message == WM_APP + 8) {
    ++g_sent;
    if (IsInsideUiWait()) ++g_sentInWait;
    return 0;
  }
  return ::DefWindowProcA(window, message, wp, lp);
}
}  // namespace

// The import while another thread holds the auction file past the window's
// wait: the window answers what other threads send it and leaves its posted
// messages for after the wait, the user is told that
// nothing was imported and why, and the dialog stays open with the choice;
// once the file is free the same OK imports.
TEST_F(ImportFileDlgTest, ImportWithTheAuctionFileBusySaysSoAndStaysOpen) {
  // One known auction, so the file below holds two new ones to import.
  Load("1000001");
  CImportFileDlg dialog(kImportFileCsv, 0, nullptr);
  // The file names the known auction and two new ones, so Import starts enabled.
  Open(dialog, Write("two.csv", "1000001\r\n2000001\r\n2000002"));
  ASSERT_TRUE(Enabled(dialog, IDOK));
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &TimePosted;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "TwTimePosted";
  ::RegisterClassA(&wc);
  // A message-only window created on the test thread, so messages to it run only when this thread
  // pumps or answers them.
  HWND timer =
      ::CreateWindowExA(0, "TwTimePosted", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(timer, nullptr);
  // The wait ends at this bound: the other thread's messages wait already
  // as it begins, so that they cannot come after it.
  CAuctionFileGate::SetUiWaitMs(5000);

  // Both events reset manually: held tells that the other thread owns the file gate, release lets
  // it go.
  HANDLE held = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Holds the auction file gate under a reason text that must appear in the user's message, and
  // keeps it until released or for at most 60 seconds.
  std::thread holder([&] {
    if (!GetAuctionFileGate().Enter("a scheduled import's save", 5000)) return;
    ::SetEvent(held);
    ::WaitForSingleObject(release, 60000);
    GetAuctionFileGate().Leave();
  });
  // The import must start only once the gate is held, or it would not have to wait.
  ASSERT_EQ(::WaitForSingleObject(held, 5000), WAIT_OBJECT_0);
  g_posted = 0;
  g_sent = 0;
  g_sentInWait = 0;
  // A change in the count of UI waits begun shows that the import really waited.
  const int waitsBefore = UiWaitsBegun();
  LRESULT answered = 0;
  // Posts one message and sends another to the counting window; the send blocks this thread until
  // the test thread answers it, for at most 60 seconds.
  std::thread poster([&] {
    ::PostMessageA(timer, WM_APP + 7, 0, 0);
    DWORD_PTR result = 0;
    answered = ::SendMessageTimeoutA(timer, WM_APP + 8, 0, 0, SMTO_NORMAL, 60000, &result);
  });
  // The import starts only once the sent message is pending, so the wait finds it there from its
  // start.
  const bool queued = UntilSentMessageWaits();
  Import(dialog);
  const bool waitSeen = UiWaitsBegun() != waitsBefore;
  // Read before any pumping: a posted message that ran inside the wait would already show here.
  const int postedInWait = g_posted.load();
  // The send was answered during the wait, so this thread has finished.
  poster.join();
  ::SetEvent(release);
  holder.join();
  // The wait bound goes back to its default before any assertion can end the test early.
  CAuctionFileGate::SetUiWaitMs(CAuctionFileGate::kUiWaitMs);

  ASSERT_EQ(g_messages.size(), 1u);
  // The message says that nothing was imported and names what holds the file.
  EXPECT_NE(g_messages[0].find("No auction was imported"), std::string::npos) << g_messages[0];
  EXPECT_NE(g_messages[0].find("in use by a scheduled import's save"), std::string::npos) << g_messages[0];
  EXPECT_TRUE(dialog.IsWindow());
  EXPECT_EQ(ListedOf(GetAuctionList()).GetSize(), 1);
  // Nothing was saved, neither before nor after the import.
  EXPECT_TRUE(saves.empty());
  ASSERT_TRUE(queued);
  ASSERT_TRUE(waitSeen);
  // SendMessageTimeoutA returns nonzero only when the message was answered before the timeout.
  EXPECT_NE(answered, 0) << "the sent message was answered during the wait";
  EXPECT_EQ(g_sent.load(), 1);
  EXPECT_EQ(g_sentInWait.load(), 1) << "the sent message was answered inside the wait";
  EXPECT_EQ(postedInWait, 0) << "the posted message ran inside the wait";
  MSG msg;
  while (::PeekMessageA(&msg, timer, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  EXPECT_EQ(g_posted.load(), 1) << "the posted message ran after the wait";

  // With the gate free the same choice imports: the dialog closes, two auctions are added and no
  // further message is shown.
  Import(dialog);
  EXPECT_FALSE(dialog.IsWindow());
  EXPECT_EQ(dialog.GetAddedCount(), 2);
  EXPECT_EQ(ListedOf(GetAuctionList()).GetSize(), 3);
  EXPECT_EQ(g_messages.size(), 1u);
  ::DestroyWindow(timer);
  ::CloseHandle(held);
  ::CloseHandle(release);
}
