// Favourites and scheduled tasks: ids from the profile counter, the tree's
// folders (drops, deletes, orphans), the schedule texts and the period rule
// in the dialog, task names, "Run task" and "Add scheduled tasks", the
// Scheduled page's last-import stamps and its Delete while the list is
// busy, and everything read back from the INI files after the sheet has
// closed.
#include <atomic>
#include <climits>
#include <cstdlib>
#include <thread>

#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"
#include "controls/lists/ListUtils.h"
#include "core/ChangedFlags.h"
#include "core/ScheduledImports.h"
#include "engine/imports/ImportRun.h"
#include "features/imports/ImportFavorites.h"
#include "features/imports/ImportSheetDlg.h"
#include "features/imports/ImportTexts.h"
#include "features/imports/ScheduleTaskDlg.h"
#include "resources/resource.h"
#include "settings/ImportSource.h"
#include "settings/ImportTask.h"
#include "settings/ProfileStore.h"
#include "site/DateText.h"
#include "tests/support/LogLines.h"
#include "tests/support/MessagePump.h"
#include "tests/features/imports/ImportWindowsFixture.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/HeldLock.h"

using namespace options_test;
using import_test::DialogWatch;

namespace {
// Fixture helpers that build favourites in the application settings and find controls inside the
// property sheet's pages.
class ImportFavoritesTest : public ImportWindowsFixture {
protected:
  // Makes a Type 4 entry and adds it to GetAppSettings().Favorites. Folder 1 marks a folder,
  // Parent holds the ID of the folder it sits in, and 0 means the top.
  static CImportSource* Favourite(int id, const char* name, int folder, int parent, const char* url = "") {
    auto* entry = new CImportSource;
    entry->Type = 4;
    entry->ID = id;
    entry->Name = name;
    entry->Folder = folder;
    entry->Parent = parent;
    entry->Url = url;
    GetAppSettings().Favorites.Add(entry);
    return entry;
  }
  // EnumChildWindows walks every descendant, not only direct children. The callback skips controls
  // with another id or that are hidden, so a control on a page not shown is passed over, and it
  // returns FALSE to stop at the first visible match.
  static HWND FindDescendant(HWND root, int id) {
    struct Search {
      int id;
      HWND found;
    } search = {id, nullptr};
    ::EnumChildWindows(
        root,
        [](HWND child, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          if (::GetDlgCtrlID(child) != s->id || !::IsWindowVisible(child)) return TRUE;
          s->found = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  static bool InFavourites(const CImportSource* entry) {
    return GetAppSettings().Favorites.IndexOf(entry) >= 0;
  }
};
}  // namespace

TEST_F(ImportFavoritesTest, PeriodTextsAndTheThreeMinuteRule) {
  struct Period {
    int hours, minutes;
    const char* text;
  } periods[] = {{1, 30, "1h 30m"},   {2, 0, "2h"},   {0, 45, "45m"},
                 {24, 30, "24h 30m"}, {24, 0, "24h"}, {0, 3, "3m"}};
  // Hours and minutes each appear only when non-zero: 2:0 gives "2h", 0:45 gives "45m", and 24
  // hours stay "24h".
  for (const Period& p : periods) EXPECT_EQ(FormatSchedulePeriod(p.hours, p.minutes), p.text);
  struct Rule {
    int hours, minutes;
    bool accepted;
  } rules[] = {{0, 2, false},   {0, 3, true},    {0, 0, true},    {0, 1, false},
               {1, 0, true},    {-1, 61, false}, {1, -59, false}, {-1, 63, false},
               {1, -57, false}, {0, -3, false},  {-1, 0, false},  {INT_MAX, INT_MAX, true}};
  // Traced by the table: 0:0 is accepted, and a total under three minutes is refused. A negative
  // hour or minute is refused even when the total is 3 or more (-1:63 is 3 minutes).
  // INT_MAX:INT_MAX is accepted, so large values are not refused.
  for (const Rule& r : rules)
    EXPECT_EQ(SchedulePeriodAccepted(r.hours, r.minutes), r.accepted) << r.hours << ":" << r.minutes;
}

TEST_F(ImportFavoritesTest, TheDialogRefusesEveryPeriodThatBreaksTheRule) {
  struct Case {
    const char* hours;
    const char* minutes;
    bool closes;
  } cases[] = {
      {"0", "1", false},   {"-1", "61", false},  {"1", "-59", false},         {"-1", "63", false},
      {"1", "-57", false}, {"0", "2abc", false}, {"99999999999", "1", false}, {"0", "3", true},
      {"", "", true},      {"2", "", true},      {" 1 ", "5", true},
  };
  // Besides the rule, text that is not a whole number ("2abc") and a number too large for an int
  // are refused. Empty fields and blanks around a number are taken and stored as std::atoi reads
  // them: "" as 0, " 1 " as 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hours) + ":" + c.minutes);
    CImportTask task;
    task.Type = 3;
    task.Url = "bob";
    // The stored period starts at 7:7, so a refused OK can be seen to leave it untouched.
    task.TimeHour = 7;
    task.TimeMin = 7;
    CScheduleTaskDlg dialog(&task, nullptr);
    DialogWatch watch;
    bool stayed = false;
    watch.On("New scheduled task", [&](HWND window) {
      SetText(window, IDC_IMP_HOURS, c.hours);
      SetText(window, IDC_IMP_MINUTES, c.minutes);
      Click(window, IDOK);
      // After OK a refused dialog is still visible; Cancel then ends DoModal with IDCANCEL.
      stayed = ::IsWindow(window) && ::IsWindowVisible(window);
      if (stayed) Click(window, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), c.closes ? IDOK : IDCANCEL);
    EXPECT_EQ(stayed, !c.closes);
    if (c.closes) {
      EXPECT_TRUE(import_test::Boxes().empty());
      EXPECT_EQ(task.TimeHour, std::atoi(c.hours));
      EXPECT_EQ(task.TimeMin, std::atoi(c.minutes));
    } else {
      ASSERT_EQ(import_test::Boxes().size(), 1u);
      EXPECT_EQ(import_test::Boxes()[0].text, "Auto import time must be greater than 3 minutes.");
      // The refused period is not stored.
      EXPECT_EQ(task.TimeHour, 7);
      EXPECT_EQ(task.TimeMin, 7);
    }
    // Boxes are cleared per case, so each case counts only its own message.
    import_test::Boxes().clear();
  }
}

TEST_F(ImportFavoritesTest, TaskNamesAndTypeTexts) {
  CImportTask myEbay;
  // The 0x200 and 0x800 bits name "watched" and "won" after the user; a seller task uses its Url
  // as the seller name; a search task adds its Favorite name only when one is set.
  myEbay.Type = 0x200 | 0x800;
  myEbay.SetUser("user");
  EXPECT_EQ(DefaultTaskName(myEbay), "Import from My eBay - user ( watched won )");
  CImportTask seller;
  seller.Type = 3;
  seller.Url = "bob";
  EXPECT_EQ(DefaultTaskName(seller), "Import from seller - bob");
  CImportTask search;
  search.Type = 4;
  EXPECT_EQ(DefaultTaskName(search), "Import from search");
  search.Favorite = "Lamps";
  EXPECT_EQ(DefaultTaskName(search), "Import from search - Lamps");
  struct Type {
    int type;
    const char* text;
  } types[] = {{0x200, "Import from My eBay - watched"},
               {0x4000, "Import from My eBay - Saved search"},
               {0x300, "Import from My eBay"},
               {3, "Import seller"},
               {4, "Import search"},
               {7, ""}};
  // 0x300 gives the plain My eBay text, unlike 0x200 alone; type 7 has no text.
  for (const Type& t : types) EXPECT_EQ(ScheduleTypeText(t.type), t.text) << t.type;
}

TEST_F(ImportFavoritesTest, ThreeMinuteRuleInTheDialog) {
  struct Case {
    const char* hours;
    const char* minutes;
    bool closes;
  } cases[] = {{"0", "2", false}, {"0", "3", true}, {"0", "0", true}};
  for (const Case& c : cases) {
    CImportTask task;
    task.Type = 3;
    task.Url = "bob";
    CScheduleTaskDlg dialog(&task, nullptr);
    DialogWatch watch;
    bool stayed = false;
    watch.On("New scheduled task", [&](HWND window) {
      // The name field opens with the default task name, which OK stores as the task's Name.
      EXPECT_EQ(Text(window, IDC_IMP_NAME), "Import from seller - bob");
      SetText(window, IDC_IMP_HOURS, c.hours);
      SetText(window, IDC_IMP_MINUTES, c.minutes);
      Click(window, IDOK);
      stayed = ::IsWindow(window) && ::IsWindowVisible(window);
      if (stayed) Click(window, IDCANCEL);
    });
    INT_PTR result = dialog.DoModal();
    EXPECT_EQ(result, c.closes ? IDOK : IDCANCEL) << c.minutes;
    // A dialog that closed on OK is not still open after the click.
    EXPECT_EQ(!stayed, c.closes);
    if (!c.closes) {
      ASSERT_EQ(import_test::Boxes().size(), 1u);
      EXPECT_EQ(import_test::Boxes()[0].text, "Auto import time must be greater than 3 minutes.");
      import_test::Boxes().clear();
    } else {
      EXPECT_EQ(task.TimeMin, std::atoi(c.minutes));
      EXPECT_EQ(task.Name, "Import from seller - bob");
    }
  }
}

// The count reaches the file only once lock #5 is let go, so the next id
// also goes above every id the list holds: an adder whose count is not yet
// on disk has put its favourite in the list under the same lock.
TEST_F(ImportFavoritesTest, TheNextIdGoesAboveTheListAndTheStoredCount) {
  struct Case {
    int stored;
    int inList;
    int expected;
  } cases[] = {{7, 3, 8}, {2, 10, 11}, {0, 0, 1}};
  // Traced by the cases: stored 7 with ID 3 listed gives 8, the count plus one; stored 2 with ID
  // 10 listed gives 11, the list's highest plus one; both 0 give 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    WriteProfileIntEx("Favorites", "Count", c.stored);
    auto* listed = new CImportSource;
    listed->ID = c.inList;
    GetAppSettings().Favorites.Add(listed);
    int id = 0;
    {
      // The id is taken into the batch under kLockSettings, the lock is let go, and only Commit
      // writes the new count, which then reads back equal to the id.
      CProfileWriteBatch batch;
      ASSERT_EQ(AcquireLock(kLockSettings), 1);
      id = TakeNextFavoriteId(batch);
      ReleaseLock(kLockSettings);
      EXPECT_EQ(batch.Commit(), 1);
    }
    EXPECT_EQ(id, c.expected);
    EXPECT_EQ(GetProfileIntEx("Favorites", "Count", 0), c.expected);
    // The list is emptied, so the next case's entry is the only one listed.
    GetAppSettings().Favorites.DeleteAllObjects();
  }
}

TEST_F(ImportFavoritesTest, SellerFavouriteTakesTheNextIdAndIsReadBack) {
  WriteProfileIntEx("Favorites", "Count", 7);
  // The model's changed flag starts at 0, so the 1 seen later comes from the second visit.
  ASSERT_EQ(SetImportsChanged(0, 1), 1);
  // A visit that changes nothing leaves the model's flag alone.
  {
    DialogWatch watch;
    watch.On("Import", [](HWND dialog) { Click(dialog, IDCANCEL); });
    RunImportSheet(3, 0, nullptr);
  }
  EXPECT_EQ(IsImportsChanged(), 0);
  DialogWatch watch;
  watch.On("Import", [&](HWND dialog) {
    // The seller box is looked up among the sheet's visible descendants; its parent window is the
    // page that handles its commands.
    HWND seller = FindDescendant(dialog, IDC_IMP_SELLER);
    ASSERT_NE(seller, nullptr);
    HWND page = ::GetParent(seller);
    ::SetWindowTextA(seller, "bob");
    ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_IMP_SELLER, CBN_EDITCHANGE), 0);
    // CBN_EDITCHANGE is sent by hand after setting the text, so the page takes "bob" as if it were
    // typed before Add Favorite is clicked.
    Click(page, IDC_IMP_ADD_FAVORITE);
    EXPECT_EQ(::SendDlgItemMessageA(page, IDC_IMP_FAVORITES_LIST, LB_GETCOUNT, 0, 0), 1);
    // Written at once.
    EXPECT_EQ(GetProfileIntEx("Favorites", "Count", 0), 8);
    Click(dialog, IDCANCEL);
  });
  RunImportSheet(3, 0, nullptr);
  // Adding a favourite sets the changed flag even though the sheet was cancelled.
  EXPECT_EQ(IsImportsChanged(), 1);
  ASSERT_EQ(GetAppSettings().Favorites.GetSize(), 1);
  auto* entry = static_cast<CImportSource*>(GetAppSettings().Favorites.GetAt(0));
  // ID 8 is the stored 7 plus one; the seller text becomes both Name and Url.
  EXPECT_EQ(entry->ID, 8);
  EXPECT_EQ(entry->Type, 3);
  EXPECT_EQ(entry->Name, "bob");
  EXPECT_EQ(entry->Url, "bob");
  // What the model does for a changed flag: the lists are saved, and read
  // back by a settings object of their own.
  ASSERT_EQ(
      GetAppSettings().SaveImportLists(1, CAppSettings::kSaveFavorites | CAppSettings::kSaveScheduled, 1), 1);
  // A second settings object over the same data root reads the saved files, not the list in
  // memory.
  CAppSettings fresh(GetAppSettings().GetDataRoot().c_str());
  fresh.LoadSettings(nullptr, nullptr);
  ASSERT_EQ(fresh.Favorites.GetSize(), 1);
  auto* read = static_cast<CImportSource*>(fresh.Favorites.GetAt(0));
  EXPECT_EQ(read->ID, 8);
  EXPECT_EQ(read->Name, "bob");
}

TEST_F(ImportFavoritesTest, TreeDropsOntoFoldersOnlyAndOrphansGoToTheTop) {
  CImportSource* folder = Favourite(1, "Lamps", 1, 0);
  CImportSource* first = Favourite(2, "Brass", 0, 0, "https://www.ebay.com/sch/i.html?_nkw=brass");
  CImportSource* second = Favourite(3, "Copper", 0, 0, "https://www.ebay.com/sch/i.html?_nkw=copper");
  // Parent 99 names no entry, so Tin is an orphan.
  CImportSource* orphan = Favourite(4, "Tin", 0, 99, "https://www.ebay.com/sch/i.html?_nkw=tin");
  CImportSheetDlg sheet(4, 0, nullptr);
  DialogWatch watch;
  watch.On("Import", [&](HWND dialog) {
    CFavoritesTreeCtrl& tree = sheet.m_search.Tree();
    HTREEITEM folderItem = tree.FindItemByData(reinterpret_cast<LPARAM>(folder));
    HTREEITEM firstItem = tree.FindItemByData(reinterpret_cast<LPARAM>(first));
    HTREEITEM secondItem = tree.FindItemByData(reinterpret_cast<LPARAM>(second));
    HTREEITEM orphanItem = tree.FindItemByData(reinterpret_cast<LPARAM>(orphan));
    ASSERT_NE(orphanItem, nullptr);
    // The orphan is placed at the tree's top, and its Parent is reset to 0 in the model.
    EXPECT_EQ(tree.GetParentItem(orphanItem), nullptr);
    EXPECT_EQ(orphan->Parent, 0);
    // Folders are not dragged; favourites are not drop targets.
    EXPECT_FALSE(tree.CanDrag(folderItem));
    EXPECT_TRUE(tree.CanDrag(firstItem));
    EXPECT_FALSE(tree.CanDropOn(secondItem));
    // A drop on a favourite is refused and leaves Brass's Parent at 0; a drop on the folder moves
    // it there and sets Parent to the folder's ID 1.
    EXPECT_FALSE(tree.OnDrop(firstItem, secondItem));
    EXPECT_EQ(first->Parent, 0);
    EXPECT_TRUE(tree.CanDropOn(folderItem));
    EXPECT_TRUE(tree.OnDrop(firstItem, folderItem));
    EXPECT_EQ(first->Parent, 1);
    Click(dialog, IDCANCEL);
  });
  sheet.DoModal();
  // The move marks the definitions changed even though the sheet was closed with Cancel.
  EXPECT_TRUE(sheet.DefinitionsChanged());
}

TEST_F(ImportFavoritesTest, DeletingAFolderDeletesItsFavourites) {
  CImportSource* folder = Favourite(1, "Lamps", 1, 0);
  Favourite(2, "Brass", 0, 1, "https://www.ebay.com/sch/i.html?_nkw=brass");
  Favourite(3, "Copper", 0, 1, "https://www.ebay.com/sch/i.html?_nkw=copper");
  CImportSource* outside = Favourite(4, "Tin", 0, 0, "https://www.ebay.com/sch/i.html?_nkw=tin");
  CImportSheetDlg sheet(4, 0, nullptr);
  DialogWatch watch;
  watch.On("Import", [&](HWND dialog) {
    CFavoritesTreeCtrl& tree = sheet.m_search.Tree();
    // Selecting the folder and pressing Delete makes the page ask; the fixture answers the box and
    // the delete goes ahead.
    tree.Select(tree.FindItemByData(reinterpret_cast<LPARAM>(folder)), TVGN_CARET);
    // The Delete key asks the page.
    ::SendMessageA(tree.m_hWnd, WM_KEYDOWN, VK_DELETE, 0);
    Click(dialog, IDCANCEL);
  });
  sheet.DoModal();
  ASSERT_EQ(import_test::Boxes().size(), 1u);
  EXPECT_EQ(import_test::Boxes()[0].text,
            "Are you sure you want to delete the folder (Lamps) and all favorites inside?");
  // The folder and its two favourites are gone; only the entry at the top remains.
  ASSERT_EQ(GetAppSettings().Favorites.GetSize(), 1);
  EXPECT_TRUE(InFavourites(outside));
}

TEST_F(ImportFavoritesTest, AddFavoriteWithANewFolderAndTheNameRule) {
  // The counter stands at 20, so the new folder takes 21 and the favourite 22, which is also the
  // stored count afterwards.
  WriteProfileIntEx("Favorites", "Count", 20);
  CImportSheetDlg sheet(4, 0, nullptr);
  DialogWatch watch;
  std::string balloon;
  watch.On("Import", [&](HWND dialog) {
    SetText(sheet.m_search.m_hWnd, IDC_IMP_URL, "https://www.ebay.com/sch/i.html?_nkw=lamp");
    Click(sheet.m_search.m_hWnd, IDC_IMP_ADD_FAVORITE);
    Click(dialog, IDCANCEL);
  });
  watch.On("Add Favorite", [&](HWND dialog) {
    Click(dialog, IDOK);  // no name: refused, the dialog stays
    EXPECT_TRUE(::IsWindowVisible(dialog));
    SetText(dialog, IDC_IMP_NAME, "Lamp");
    ::SetDlgItemTextA(dialog, IDC_IMP_FAV_FOLDER, "Lighting");
    ::SendDlgItemMessageA(dialog, IDC_IMP_FAV_FOLDER, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ::SetDlgItemTextA(dialog, IDC_IMP_FAV_FOLDER, "Lighting");
    // CB_SETCURSEL with -1 clears the folder box's selection and its edit text, and "Lighting" is
    // typed again, so the folder is a new name rather than a listed one.
    Click(dialog, IDOK);
  });
  sheet.DoModal();
  ASSERT_EQ(GetAppSettings().Favorites.GetSize(), 2);
  // The folder is added before the favourite, so it sits at index 0 and the favourite's Parent is
  // its ID.
  auto* folder = static_cast<CImportSource*>(GetAppSettings().Favorites.GetAt(0));
  auto* favourite = static_cast<CImportSource*>(GetAppSettings().Favorites.GetAt(1));
  EXPECT_EQ(folder->Name, "Lighting");
  EXPECT_EQ(folder->Folder, 1);
  EXPECT_EQ(folder->ID, 21);
  EXPECT_EQ(favourite->Name, "Lamp");
  EXPECT_EQ(favourite->Parent, 21);
  EXPECT_EQ(favourite->ID, 22);
  EXPECT_EQ(favourite->Url, "https://www.ebay.com/sch/i.html?_nkw=lamp");
  EXPECT_EQ(GetProfileIntEx("Favorites", "Count", 0), 22);
}

TEST_F(ImportFavoritesTest, AddScheduledTaskThenRunTaskStampsAndRunsACopy) {
  // The fixture's list.items value gives the import three item numbers, which the run below lists.
  SetValues({{"list.items", Join(Numbers(700, 3))}});
  CImportSheetDlg sheet(3, 0, nullptr);
  DialogWatch watch;
  CImportTask* added = nullptr;
  std::vector<std::string> row;
  watch.On("Import", [&](HWND dialog) {
    HWND page = sheet.m_seller.m_hWnd;
    ::SetDlgItemTextA(page, IDC_IMP_SELLER, "anna");
    ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_IMP_SELLER, CBN_EDITCHANGE), 0);
    // Add Scheduled opens the New scheduled task dialog answered below (1h 30m, import on start);
    // the sheet then switches to its Scheduled page, which shows the new task as its one row.
    Click(dialog, IDC_IMP_ADD_SCHEDULED);
    ASSERT_EQ(GetAppSettings().Scheduled.GetSize(), 1);
    added = static_cast<CImportTask*>(GetAppSettings().Scheduled.GetAt(0));
    EXPECT_EQ(sheet.ActivePage(), &sheet.m_scheduled);
    ASSERT_EQ(sheet.m_scheduled.RowCount(), 1);
    // No enabled button that does nothing: the page has no way to stop the
    // schedule.
    EXPECT_FALSE(::IsWindowEnabled(sheet.m_scheduled.GetDlgItem(IDC_IMP_STOP_TASKS)));
    EXPECT_TRUE(::IsWindowEnabled(sheet.m_scheduled.GetDlgItem(IDC_IMP_RUN_TASK)));
    // The five cells are the name, the type text, the period, the on-start flag and an empty
    // last-import stamp.
    for (int c = 0; c < 5; ++c) row.push_back(sheet.m_scheduled.CellText(0, c));
    ASSERT_EQ(sheet.m_scheduled.SelectedTask(), added);
    CTime before = CTime::GetCurrentTime();
    // Running the task returns 1 and stamps LastScheduledStart no earlier than just before; the
    // run opens Select auctions to import, which is answered with OK.
    EXPECT_EQ(sheet.m_scheduled.RunSelectedTask(), 1);
    EXPECT_GE(added->LastScheduledStart.GetTime(), before.GetTime());
    Click(dialog, IDCANCEL);
  });
  watch.On("New scheduled task", [](HWND dialog) {
    SetText(dialog, IDC_IMP_HOURS, "1");
    SetText(dialog, IDC_IMP_MINUTES, "30");
    ::CheckDlgButton(dialog, IDC_IMP_ON_START, BST_CHECKED);
    Click(dialog, IDOK);
  });
  watch.On("Select auctions to import", [](HWND dialog) { Click(dialog, IDOK); });
  sheet.DoModal();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(row,
            (std::vector<std::string>{"Import from seller - anna", "Import seller", "1h 30m", "Yes", ""}));
  EXPECT_TRUE(watch.Seen("Select auctions to import"));
  // All three items reach the auction list.
  EXPECT_EQ(ListedOf(GetAuctionList()).GetSize(), 3);
  // The copy ran: the task itself has no last run yet.
  EXPECT_FALSE(IsTimeSet(added->LastRun));
  EXPECT_TRUE(sheet.DefinitionsChanged());

  // Saved and read back by a separate settings object, every field the dialog set survives.
  ASSERT_EQ(
      GetAppSettings().SaveImportLists(1, CAppSettings::kSaveFavorites | CAppSettings::kSaveScheduled, 1), 1);
  CAppSettings fresh(GetAppSettings().GetDataRoot().c_str());
  fresh.LoadSettings(nullptr, nullptr);
  ASSERT_EQ(fresh.Scheduled.GetSize(), 1);
  auto* read = static_cast<CImportTask*>(fresh.Scheduled.GetAt(0));
  EXPECT_EQ(read->Name, "Import from seller - anna");
  EXPECT_EQ(read->Type, 3);
  EXPECT_EQ(read->Url, "anna");
  EXPECT_EQ(read->TimeHour, 1);
  EXPECT_EQ(read->TimeMin, 30);
  EXPECT_EQ(read->ImportOnStart, 1);
}

TEST_F(ImportFavoritesTest, TheOpenScheduledPageShowsTheRunnersNewStamp) {
  // A 0:0 task set to import on start, which RunDue below runs.
  SetValues({{"list.items", Join(Numbers(720, 2))}});
  auto* task = new CImportTask;
  task->Name = "stamped";
  task->Type = 3;
  task->Url = "stamped";
  task->TimeHour = 0;
  task->TimeMin = 0;
  task->ImportOnStart = 1;
  task->Sheduled = 1;
  GetAppSettings().Scheduled.Add(task);
  CImportSheetDlg sheet(5, 0, nullptr);
  DialogWatch watch;
  std::string before, after;
  int ran = -1;
  watch.On("Import", [&](HWND dialog) {
    ASSERT_EQ(sheet.m_scheduled.RowCount(), 1);
    before = sheet.m_scheduled.CellText(0, 4);
    // The runner looks at the schedule from its own thread while the page
    // is open.
    CScheduledImports runner;
    std::atomic<bool> done{false};
    // RunDue runs on its own thread while this UI thread keeps pumping messages, so the open page
    // can take the runner's update; the test waits up to 60 s for the run, then 10 s for the cell
    // to fill.
    std::thread look([&] {
      ran = runner.RunDue(CTime::GetCurrentTime(), true);
      done = true;
    });
    PumpUntil([&] { return done.load(); }, 60000);
    look.join();
    PumpUntil([&] { return !sheet.m_scheduled.CellText(0, 4).empty(); }, 10000);
    after = sheet.m_scheduled.CellText(0, 4);
    Click(dialog, IDCANCEL);
  });
  sheet.DoModal();
  ASSERT_TRUE(watch.Seen("Import"));
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(before, "");
  ASSERT_TRUE(IsTimeSet(task->LastRun));
  char when[128] = "";
  // The expected text is LastRun formatted with the pattern "%m %d,%y".
  FormatDateTime(task->LastRun, 1, when, sizeof when, "%m %d,%y");
  EXPECT_EQ(after, when);
}

TEST_F(ImportFavoritesTest, DeleteKeepsTheTaskAndItsRowWhileTheScheduledListIsBusy) {
  auto* task = new CImportTask;
  task->Name = "busy";
  task->Type = 3;
  task->Url = "busy";
  task->Sheduled = 1;
  GetAppSettings().Scheduled.Add(task);
  CImportSheetDlg sheet(5, 0, nullptr);
  DialogWatch watch;
  int rowsWhileBusy = -1, rowsAfter = -1;
  bool keptWhileBusy = false, goneAfter = false;
  std::vector<std::string> boxes;
  watch.On("Import", [&](HWND dialog) {
    HWND page = sheet.m_scheduled.m_hWnd;
    // The task's row is selected by the pointer stored as its item data.
    SelectListCtrlByData(::GetDlgItem(page, IDC_IMP_TASK_LIST), reinterpret_cast<LPARAM>(task));
    ASSERT_EQ(sheet.m_scheduled.SelectedTask(), task);
    // Another thread holds the scheduled list over the click.
    HANDLE held = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
      if (AcquireLock(kLockSettings)) {
        ::SetEvent(held);
        ::WaitForSingleObject(release, 60000);
        ReleaseLock(kLockSettings);
      }
    });
    // The click must land while the lock is held, so the test waits up to 10 s for held.
    ASSERT_EQ(::WaitForSingleObject(held, 10000), WAIT_OBJECT_0);
    // Delete first asks for confirmation, then cannot take the lock: it keeps the row and the
    // task, shows a not-deleted box and logs one line naming the task.
    Click(page, IDC_IMP_DELETE);
    rowsWhileBusy = sheet.m_scheduled.RowCount();
    keptWhileBusy = GetAppSettings().Scheduled.IndexOf(task) >= 0;
    ::SetEvent(release);
    holder.join();
    ::CloseHandle(held);
    ::CloseHandle(release);
    for (const import_test::Box& box : import_test::Boxes()) boxes.push_back(box.text);
    // Free again: the same click deletes it.
    Click(page, IDC_IMP_DELETE);
    rowsAfter = sheet.m_scheduled.RowCount();
    goneAfter = GetAppSettings().Scheduled.GetSize() == 0;
    Click(dialog, IDCANCEL);
  });
  sheet.DoModal();
  ASSERT_TRUE(watch.Seen("Import"));
  EXPECT_EQ(rowsWhileBusy, 1);
  EXPECT_TRUE(keptWhileBusy);
  // Only the boxes from the busy click were collected, so the two are the confirmation and the
  // not-deleted message.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Are you sure you want to delete scheduled task(s) - busy ?");
  EXPECT_NE(boxes[1].find("not deleted"), std::string::npos) << boxes[1];
  EXPECT_EQ(LogLinesWith("Scheduled task \"busy\" was not deleted"), 1);
  EXPECT_EQ(rowsAfter, 0);
  EXPECT_TRUE(goneAfter);
}

// The task's Properties with OK pressed while another thread holds the
// scheduled list past its wait: the task is not changed, the dialog stays
// open with the user's edits and says so; the next OK stores them.
TEST_F(ImportFavoritesTest, PropertiesStayOpenWithTheEditsWhileTheScheduledListIsBusy) {
  auto* task = new CImportTask;
  task->Name = "edited";
  task->Type = 3;
  task->Url = "bob";
  task->TimeHour = 1;
  task->TimeMin = 0;
  task->Sheduled = 1;
  GetAppSettings().Scheduled.Add(task);
  CImportSheetDlg sheet(5, 0, nullptr);
  DialogWatch watch;
  bool stayedOpen = false, closedAfter = false;
  std::string urlWhileBusy, fieldWhileBusy;
  std::vector<std::string> boxes;
  // Properties on a seller task opens this dialog; its first OK happens while HeldLock owns
  // kLockSettings.
  watch.On("Schedule - Import from seller", [&](HWND window) {
    SetText(window, IDC_IMP_URL, "alice");
    {
      // HeldLock keeps kLockSettings for this block only. OK here cannot store, so the dialog
      // stays open, Url stays "bob" and one box says nothing was changed.
      HeldLock busy(kLockSettings);
      ASSERT_TRUE(busy.Held());
      Click(window, IDOK);
      stayedOpen = ::IsWindow(window) && ::IsWindowVisible(window);
      urlWhileBusy = task->Url;
    }
    // With the lock freed the field still shows "alice", and the second OK stores it and closes
    // the dialog.
    fieldWhileBusy = Text(window, IDC_IMP_URL);
    for (const import_test::Box& box : import_test::Boxes()) boxes.push_back(box.text);
    Click(window, IDOK);
    closedAfter = !::IsWindow(window) || !::IsWindowVisible(window);
  });
  watch.On("Import", [&](HWND dialog) {
    HWND page = sheet.m_scheduled.m_hWnd;
    SelectListCtrlByData(::GetDlgItem(page, IDC_IMP_TASK_LIST), reinterpret_cast<LPARAM>(task));
    ASSERT_EQ(sheet.m_scheduled.SelectedTask(), task);
    Click(page, IDC_IMP_PROPERTIES);
    Click(dialog, IDCANCEL);
  });
  sheet.DoModal();
  ASSERT_TRUE(watch.Seen("Schedule - Import from seller"));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(urlWhileBusy, "bob") << "nothing is changed while the list is busy";
  EXPECT_EQ(fieldWhileBusy, "alice") << "the user's edit stays on the dialog";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nothing was changed"), std::string::npos) << boxes[0];
  EXPECT_TRUE(closedAfter);
  EXPECT_EQ(task->Url, "alice");
  // Only the edited field changes; the name stays as it was.
  EXPECT_EQ(task->Name, "edited");
}
