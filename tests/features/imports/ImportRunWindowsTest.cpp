// Interactive import runs through their windows against the fake site: the
// progress dialog, the selection dialog (count text, sorting, fixed-price
// choice), Cancel against a page that never answers, and the import
// options dialog of a handed-over list address.

#include <atomic>
#include <thread>

#include "auctions/InstanceMessage.h"
#include "engine/imports/ImportRun.h"
#include "engine/pages/ImportItem.h"
#include "features/imports/ImportOptionsDlg.h"
#include "features/imports/ImportProgressDlg.h"
#include "features/imports/ImportSelectDlg.h"
#include "resources/resource.h"
#include "settings/ImportTask.h"
#include "tests/features/imports/ImportWindowsFixture.h"
#include "tests/support/AuctionListAccess.h"

using namespace options_test;
using import_test::DialogWatch;

namespace {
using ImportRunWindowsTest = ImportWindowsFixture;

// Reads one cell of the selection list by sending LVM_GETITEMTEXTA with iSubItem as the column.
// The control copies into the 256-byte buffer and cuts off longer text. The buffer starts empty,
// so a cell the control does not fill reads as "".
std::string ListText(HWND dialog, int row, int column) {
  char text[256] = "";
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ::SendDlgItemMessageA(dialog, IDC_IMP_SELECT_LIST, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&item));
  return text;
}

// Takes the row count at call time and reads the column from top to bottom, so the result is in
// whatever order the dialog's last sort left.
std::vector<std::string> Column(HWND dialog, int column) {
  std::vector<std::string> values;
  int rows = static_cast<int>(::SendDlgItemMessageA(dialog, IDC_IMP_SELECT_LIST, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < rows; ++r) values.push_back(ListText(dialog, r, column));
  return values;
}

// Sends the dialog the LVN_COLUMNCLICK notice the list view itself would send for a header click.
// iItem is -1 because a header click names no row. The dialog treats it as the user's click, so
// repeated calls go through its sort directions.
void ClickHeader(HWND dialog, int column) {
  NMLISTVIEW click = {};
  click.hdr.hwndFrom = ::GetDlgItem(dialog, IDC_IMP_SELECT_LIST);
  click.hdr.idFrom = IDC_IMP_SELECT_LIST;
  click.hdr.code = LVN_COLUMNCLICK;
  click.iItem = -1;
  click.iSubItem = column;
  ::SendMessageA(dialog, WM_NOTIFY, IDC_IMP_SELECT_LIST, reinterpret_cast<LPARAM>(&click));
}

// The number and price are copied with snprintf, which cuts them to the fixed arrays and ends them
// with a terminator. The caller gets the heap row and has to hand it to an owner.
CImportItem* Row(const char* number, const char* title, int bids, const char* price) {
  auto* row = new CImportItem;
  std::snprintf(row->ItemNumber, sizeof row->ItemNumber, "%s", number);
  row->Text = title;
  row->BidCount = bids;
  std::snprintf(row->Price, sizeof row->Price, "%s", price);
  return row;
}
}  // namespace

// Each case sets the task's four counters and the checked and listed counts. The table shows that
// "already imported" appears only with a nonzero loaded count, and "(n deleted)" only next to it:
// in case five, 1 deleted with 0 loaded shows nothing. "duplicates" appears only when nonzero.
TEST_F(ImportRunWindowsTest, CountTextFollowsTheCounters) {
  struct Case {
    int all, loaded, deleted, duplicates, checked, listed;
    const char* text;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, "0 found, for import 0 of 0"},
      {9, 0, 0, 0, 4, 6, "9 found, for import 4 of 6"},
      {9, 2, 0, 0, 4, 6, "9 found, for import 4 of 6, 2 already imported"},
      {9, 2, 1, 0, 4, 6, "9 found, for import 4 of 6, 2 already imported (1 deleted)"},
      {9, 0, 1, 3, 4, 6, "9 found, for import 4 of 6, 3 duplicates"},
      {9, 2, 1, 3, 6, 6, "9 found, for import 6 of 6, 2 already imported (1 deleted), 3 duplicates"},
  };
  for (const Case& c : cases) {
    CImportTask job;
    job.AllAuctions = c.all;
    job.LoadedAuctions = c.loaded;
    job.DeletedAuctions = c.deleted;
    job.DublicateAuctions = c.duplicates;
    EXPECT_EQ(FormatImportCountText(job, c.checked, c.listed), c.text);
  }
}

// numbers() drops the first five characters of each item number, so "300001" reads "1" and a line
// shows the current order of the four rows.
TEST_F(ImportRunWindowsTest, SortKeysAndTheExchangeSort) {
  CObjectList owner(true);
  std::vector<CImportItem*> rows = {Row("300001", "b lamp", 2, "US $1,200.00"),
                                    Row("300003", "a vase", 0, "$15.50"),
                                    Row("300002", "c clock", 2, "$9.99"), Row("300004", "d desk", -1, "")};
  for (CImportItem* r : rows) owner.Add(r);
  auto numbers = [&] {
    std::string text;
    for (CImportItem* r : rows) text += std::string(r->ItemNumber).substr(5) + " ";
    return text;
  };
  // True sorts descending: 300004 down to 300001.
  SortImportRows(rows, CImportSelectDlg::kItem, true);
  EXPECT_EQ(numbers(), "4 3 2 1 ");
  // Ascending by digit value: the empty price is 0, then 999, 1550 and 120000.
  SortImportRows(rows, CImportSelectDlg::kPrice, false);
  // Digits alone: 0 (none), 999, 1550, 120000.
  EXPECT_EQ(numbers(), "4 2 3 1 ");
  // Descending by bids. The two rows with 2 bids tie and fall back on item number in the same
  // direction, so 300002 comes before 300001, then 0 bids, then -1.
  SortImportRows(rows, CImportSelectDlg::kBids, true);
  // Equal bid counts by item number.
  EXPECT_EQ(numbers(), "2 1 3 4 ");
  // Ascending by title: a vase, b lamp, c clock, d desk.
  SortImportRows(rows, CImportSelectDlg::kDescription, false);
  EXPECT_EQ(numbers(), "3 1 2 4 ");
  EXPECT_EQ(DigitsValue("US $1,200.00"), 120000.0);
  // A 37-digit string gives the same value as its first 32 digits, so DigitsValue stops reading
  // after 32.
  EXPECT_EQ(DigitsValue("1234567890123456789012345678901234567"),
            DigitsValue("12345678901234567890123456789012"));
}

TEST_F(ImportRunWindowsTest, SellerRunShowsProgressAndSelectionAndAddsTheChosenIntoTheGroup) {
  std::vector<std::string> n = Numbers(1, 6);
  // The third number carries an "F". It is the row that the fixed-price check removes, as the
  // count falling to 5 of 6 and its group below show.
  SetValues({{"list.items", Join({n[0], n[1], n[2] + "F", n[3], n[4], n[5]})}});
  DialogWatch watch;
  std::string countBefore, countAfter;
  std::vector<std::string> firstSort, secondSort, thirdSort;
  // The progress dialog needs nothing here; the run goes on to the selection dialog by itself.
  watch.On("Importing ( import limit 100 )", [](HWND) {});
  watch.On("Select auctions to import", [&](HWND dialog) {
    countBefore = Text(dialog, IDC_IMP_COUNT_TEXT);
    // Three clicks on the same header: descending, then ascending, then descending again, as
    // checked after the run.
    ClickHeader(dialog, 0);
    firstSort = Column(dialog, 0);
    ClickHeader(dialog, 0);
    secondSort = Column(dialog, 0);
    ClickHeader(dialog, 0);
    thirdSort = Column(dialog, 0);
    SetCheckAndClick(dialog, IDC_IMP_NO_FIXED, BST_CHECKED);
    countAfter = Text(dialog, IDC_IMP_COUNT_TEXT);
    Click(dialog, IDOK);
  });
  CImportTask job;
  job.Type = kImportSeller;
  job.Url = "anna";
  job.Limit = 100;
  job.GroupID = 7;
  job.Message = 1;
  // RunImport returns only once the run has ended, and both dialogs are driven from the watch's
  // handlers meanwhile.
  RunImport(job);
  EXPECT_TRUE(watch.Seen("Select auctions to import"));
  EXPECT_EQ(countBefore, "6 found, for import 6 of 6");
  EXPECT_EQ(countAfter, "6 found, for import 5 of 6");
  std::vector<std::string> descending = {n[5], n[4], n[3], n[2], n[1], n[0]};
  std::vector<std::string> ascending = {n[0], n[1], n[2], n[3], n[4], n[5]};
  EXPECT_EQ(firstSort, descending);
  EXPECT_EQ(secondSort, ascending);
  EXPECT_EQ(thirdSort, descending);
  EXPECT_EQ(job.AddedAuctions, 5);
  // Only the five rows left checked land in group 7; the row for n[2] is checked to be outside it.
  for (int i : {0, 1, 3, 4, 5}) EXPECT_EQ(GroupOf(n[static_cast<size_t>(i)]), 7) << i;
  EXPECT_EQ(GroupOf(n[2]), -100);
}

// Limit 0 runs the current page. Cancel in the selection dialog must leave the added count at 0
// and nothing listed.
TEST_F(ImportRunWindowsTest, SelectionCancelImportsNothing) {
  SetValues({{"list.items", Join(Numbers(20, 3))}});
  DialogWatch watch;
  watch.On("Select auctions to import", [](HWND dialog) { Click(dialog, IDCANCEL); });
  CImportTask job;
  job.Type = kImportSeller;
  job.Url = "anna";
  job.Limit = 0;
  job.Message = 1;
  RunImport(job);
  EXPECT_TRUE(watch.Seen("Select auctions to import"));
  EXPECT_EQ(job.AddedAuctions, 0);
  EXPECT_EQ(ListedOf(GetAuctionList()).GetSize(), 0);
}

TEST_F(ImportRunWindowsTest, CancelAgainstAPageThatNeverAnswersEndsTheRunCleanly) {
  site.SetFault(FakeFault::Hang, 0, "/sch/");
  DialogWatch watch;
  std::string caption;
  BOOL enabled = TRUE;
  DWORD cancelledAt = 0;
  watch.On("Importing ( import limit 5 )", [&](HWND dialog) {
    // The page request has gone out and hangs.
    PumpUntil([&] { return site.HangingCount() > 0; }, 10000);
    cancelledAt = ::GetTickCount();
    Click(dialog, IDCANCEL);
    // Read right after the click, while the dialog is still up: the button reads "Canceling..."
    // and is disabled.
    caption = Text(dialog, IDCANCEL);
    enabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDCANCEL));
  });
  CImportTask job;
  job.Type = kImportSeller;
  job.Url = "anna";
  job.Limit = 5;
  job.Message = 1;
  RunImport(job);
  DWORD closedAfter = ::GetTickCount() - cancelledAt;
  ASSERT_TRUE(watch.Seen("Importing ( import limit 5 )"));
  EXPECT_EQ(caption, "Canceling...");
  EXPECT_FALSE(enabled);
  // Under ten seconds from the click to RunImport's return, so the run does not wait out the page
  // that never answers.
  EXPECT_LT(closedAfter, 10000u);
  EXPECT_EQ(job.AddedAuctions, 0);
  EXPECT_EQ(WaitForProcessExit(0), 0);

  // Locks 1 and 5 are free: another thread takes them.
  int data = 0, settings = 0;
  // A separate thread tries both locks, so a lock still held by the cancelled run would show
  // there. Each lock is released as soon as it is taken.
  std::thread taker([&] {
    data = AcquireLock(kLockData);
    if (data) ReleaseLock(kLockData);
    settings = AcquireLock(kLockSettings);
    if (settings) ReleaseLock(kLockSettings);
  });
  taker.join();
  EXPECT_EQ(data, 1);
  EXPECT_EQ(settings, 1);

  // The next import works.
  site.ClearFault();
  SetValues({{"list.items", Join(Numbers(40, 2))}});
  CImportTask next;
  next.Type = kImportSeller;
  next.Url = "anna";
  next.Limit = 5;
  next.Message = 1;
  DialogWatch again;
  again.On("Select auctions to import", [](HWND dialog) { Click(dialog, IDOK); });
  RunImport(next);
  // Both new auctions are added, so the cancel left nothing behind that stops a later import.
  EXPECT_EQ(next.AddedAuctions, 2);
}

TEST_F(ImportRunWindowsTest, FailedRunLeavesItsTextAndTheButtonReadsOk) {
  site.SetFault(FakeFault::Reset, 0, "/sch/");
  DialogWatch watch;
  std::string text, button;
  watch.On("Importing current page only", [&](HWND dialog) {
    // A reset connection fails the run. The dialog stays up, shows its error text and relabels
    // Cancel as "OK". The handler waits up to 15 s for that relabel before reading.
    PumpUntil([&] { return Text(dialog, IDCANCEL) == "OK"; }, 15000);
    text = Text(dialog, IDC_IMP_PROGRESS_TEXT);
    button = Text(dialog, IDCANCEL);
    Click(dialog, IDCANCEL);
  });
  CImportTask job;
  job.Type = kImportSeller;
  job.Url = "anna";
  job.Limit = 0;
  job.Message = 1;
  RunImport(job);
  ASSERT_TRUE(watch.Seen("Importing current page only"));
  EXPECT_EQ(button, "OK");
  // rfind with position 0 checks that the text starts with this prefix.
  EXPECT_EQ(text.rfind("Import failed (", 0), 0u) << text;
  EXPECT_EQ(ListedOf(GetAuctionList()).GetSize(), 0);
}

TEST_F(ImportRunWindowsTest, OptionsDialogWritesTheRecordAndTheAlertOption) {
  CBidGroup* group = GetBidGroupList().AddGroup();
  group->Name = "Cameras";
  int groupId = group->GroupId;
  // Per case: whether "number" is picked with 5, whether "Don't show" is checked, OK or Cancel,
  // and the expected Count and alert option. The third case shows that "Don't show" takes effect
  // even on Cancel, setting the alert to 0 in both the settings and the profile.
  struct Case {
    bool number;
    bool dontShow;
    bool ok;
    int count;
    int alert;
  } cases[] = {
      {true, false, true, 5, 1},
      {false, false, true, 0, 1},
      {true, true, false, -1, 0},
  };
  for (const Case& c : cases) {
    // Reset each time, since the third case turns it off.
    GetAppSettings().OnImportAlert = 1;
    InstanceMessage record = {};
    // -1 shows whether the dialog wrote Count at all. Cancel leaves it as it is.
    record.Count = -1;
    DialogWatch watch;
    std::string numberEnabledBefore;
    watch.On("Import", [&](HWND dialog) {
      // The number edit stays disabled until the number choice is made.
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_IMP_NUMBER_EDIT)));
      if (c.number) {
        SetCheckAndClick(dialog, IDC_IMP_CURRENT_PAGE, BST_UNCHECKED);
        SetCheckAndClick(dialog, IDC_IMP_NUMBER, BST_CHECKED);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_IMP_NUMBER_EDIT)));
        SetText(dialog, IDC_IMP_NUMBER_EDIT, "5");
      }
      int index = ComboIndexOf(dialog, IDC_IMP_GROUP, "Cameras");
      ChooseCombo(dialog, IDC_IMP_GROUP, index);
      if (c.dontShow) ::CheckDlgButton(dialog, IDC_IMP_DONT_SHOW, BST_CHECKED);
      Click(dialog, c.ok ? IDOK : IDCANCEL);
    });
    CImportOptionsDlg dialog(&record, 0, nullptr);
    INT_PTR result = dialog.DoModal();
    EXPECT_EQ(result, c.ok ? IDOK : IDCANCEL);
    EXPECT_EQ(record.Count, c.count);
    if (c.ok) {
      EXPECT_EQ(record.Group, groupId);
    }
    EXPECT_EQ(GetAppSettings().OnImportAlert, c.alert);
    EXPECT_EQ(GetProfileIntEx("Options\\Advanced", "OnImportAlert", -1), c.alert);
  }
  // The 5 typed in the first case is kept as the default limit. The current-page OK and the Cancel
  // after it leave it at 5.
  EXPECT_EQ(GetProfileIntEx("Options", "DefaultImportLimit", 0), 5);
  GetBidGroupList().RemoveAll();
}

// The user cancels an interactive import while a scheduled run's page is on
// its way: the Cancel ends the import of its window only, and the scheduled
// run completes with its auctions.
TEST_F(ImportRunWindowsTest, CancelEndsOnlyTheImportOfItsWindowNotAScheduledRunBesideIt) {
  std::vector<std::string> n = Numbers(40, 2);
  SetValues({{"list.items", Join(n)}});
  // The scheduled run's page answers slowly, so that its transfer is in
  // flight when the user cancels; the interactive one's never answers.
  FakeFaultRule slow;
  slow.fault = FakeFault::Slow;
  slow.parameter = 8000;
  slow.pathPrefix = "/sch/scheduled/";
  slow.times = 1;
  site.AddFault(slow);
  // With no count set, this hang applies to every request under "/sch/anna/".
  FakeFaultRule hang;
  hang.fault = FakeFault::Hang;
  hang.pathPrefix = "/sch/anna/";
  site.AddFault(hang);
  // Counts the site's recorded requests whose path starts with prefix.
  auto requestsFor = [this](const std::string& prefix) {
    int count = 0;
    for (const FakeRequest& r : site.Requests()) count += r.path.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  };

  CImportTask scheduled;
  scheduled.Name = "scheduled";
  scheduled.Type = kImportSeller;
  scheduled.Url = "scheduled";
  scheduled.Limit = 0;
  // Marked as scheduled and run on its own thread, beside the interactive run.
  scheduled.Sheduled = 1;
  std::atomic<bool> scheduledDone{false};
  std::thread runner([&] {
    RunImport(scheduled);
    scheduledDone = true;
  });
  // Waits until the scheduled request has gone out, so it is in flight during the cancel.
  ASSERT_TRUE(PumpUntil([&] { return requestsFor("/sch/scheduled/") > 0; }, 20000));

  DialogWatch watch;
  watch.On("Importing ( import limit 5 )", [&](HWND dialog) {
    PumpUntil([&] { return site.HangingCount() > 0; }, 10000);
    Click(dialog, IDCANCEL);
  });
  CImportTask job;
  job.Type = kImportSeller;
  job.Url = "anna";
  job.Limit = 5;
  job.Message = 1;
  RunImport(job);
  ASSERT_TRUE(watch.Seen("Importing ( import limit 5 )"));
  // The cancelled import's own run ended without auctions.
  EXPECT_EQ(job.AddedAuctions, 0);

  // Up to 60 s for the slowed scheduled run to finish.
  PumpUntil([&] { return scheduledDone.load(); }, 60000);
  runner.join();
  EXPECT_EQ(scheduled.EndedCancelled, 0);
  EXPECT_TRUE(scheduled.Failure.empty()) << scheduled.Failure;
  EXPECT_EQ(scheduled.AddedAuctions, 2);
  for (const std::string& number : n)
    EXPECT_NE(GetAuctionList().LookupAuction(number.c_str()), nullptr) << number;
  // Exactly one request: the cancel beside the scheduled run did not end its transfer and make it
  // ask again.
  EXPECT_EQ(requestsFor("/sch/scheduled/"), 1);
}
