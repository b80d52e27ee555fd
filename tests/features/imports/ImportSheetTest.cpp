// The import sheet and its pages as real windows: the first page of a kind,
// the My eBay Import rule, the saved-search limit, the seller and blocked
// seller pages, the search page's folder captions and the limits kept per
// page.
#include "auctions/AuctionItem.h"
#include "auctions/AuctionItemPool.h"
#include "auctions/AuctionList.h"
#include "base/PlaceholderTimes.h"
#include "core/ChangedFlags.h"
#include "engine/requests/Request.h"
#include "engine/requests/RequestQueue.h"
#include "engine/imports/ImportRun.h"
#include "features/imports/BlockSellers.h"
#include "features/imports/ImportSheetDlg.h"
#include "resources/resource.h"
#include "settings/BlockedSeller.h"
#include "settings/ImportSource.h"
#include "settings/ImportTask.h"
#include "tests/features/imports/ImportWindowsFixture.h"
#include "tests/support/AuctionListAccess.h"

using namespace options_test;
using import_test::DialogWatch;

namespace {
// Fixture that opens the import sheet as a real modal window and checks its pages while they are
// shown.
class ImportSheetTest : public ImportWindowsFixture {
protected:
  // Opens the sheet on kind, runs body while it is shown, then presses Exit.
  INT_PTR WithSheet(int kind, const std::function<void(CImportSheetDlg&)>& body) {
    CImportSheetDlg sheet(kind, 0, nullptr);
    DialogWatch watch;
    // body runs while the sheet is up. Cancel is pressed only if the window still exists, since
    // body may have closed it.
    watch.On("Import", [&](HWND dialog) {
      body(sheet);
      if (::IsWindow(dialog)) Click(dialog, IDCANCEL);
    });
    INT_PTR result = sheet.DoModal();
    EXPECT_TRUE(watch.Seen("Import"));
    // Read after DoModal has returned, so later checks see what the closed sheet reported.
    m_changed = sheet.DefinitionsChanged();
    return result;
  }
  // This needs both Import and Add-scheduled enabled, and ImportDisabled needs both disabled. When
  // the two buttons disagree, both helpers are false, so tests that check each one catch that
  // state.
  static bool ImportEnabled(CImportSheetDlg& sheet) {
    return ::IsWindowEnabled(sheet.GetDlgItem(IDOK)) != 0 &&
           ::IsWindowEnabled(sheet.GetDlgItem(IDC_IMP_ADD_SCHEDULED)) != 0;
  }
  static bool ImportDisabled(CImportSheetDlg& sheet) {
    return !::IsWindowEnabled(sheet.GetDlgItem(IDOK)) &&
           !::IsWindowEnabled(sheet.GetDlgItem(IDC_IMP_ADD_SCHEDULED));
  }
  // Setting the text and then sending CBN_EDITCHANGE gives the page the same notice a typed change
  // raises, so its handler runs.
  static void TypeInCombo(HWND page, int id, const char* text) {
    ::SetDlgItemTextA(page, id, text);
    ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE),
                   reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
  }
  // Returns the active page's position in the order My eBay, seller, search, scheduled, blocked,
  // which the tests compare with the kImportPage values. Returns -1 if none matches.
  static int ActiveIndex(CImportSheetDlg& sheet) {
    CBaseImportPage* active = sheet.ActivePage();
    CBaseImportPage* pages[] = {&sheet.m_myEbay, &sheet.m_seller, &sheet.m_search, &sheet.m_scheduled,
                                &sheet.m_blocked};
    for (int i = 0; i < 5; ++i)
      if (pages[i] == active) return i;
    return -1;
  }
  bool m_changed = false;
};
}  // namespace

TEST_F(ImportSheetTest, KindChoosesTheFirstPage) {
  struct Case {
    int kind;
    int page;
  } cases[] = {{0x800, kImportPageMyEbay}, {1, kImportPageMyEbay}, {0, kImportPageMyEbay},
               {3, kImportPageSeller},     {4, kImportPageSearch}, {5, kImportPageScheduled},
               {6, kImportPageBlocked}};
  // Kinds 0, 1 and 0x800 all open on the My eBay page, and 3 to 6 each open their own page. Two
  // real sheets then confirm this for 0x800 and 6.
  for (const Case& c : cases) EXPECT_EQ(CImportSheetDlg::FirstPageOfKind(c.kind), c.page) << c.kind;
  int shown = -1;
  WithSheet(0x800, [&](CImportSheetDlg& sheet) { shown = ActiveIndex(sheet); });
  EXPECT_EQ(shown, kImportPageMyEbay);
  WithSheet(6, [&](CImportSheetDlg& sheet) { shown = ActiveIndex(sheet); });
  EXPECT_EQ(shown, kImportPageBlocked);
}

TEST_F(ImportSheetTest, MyEbayImportRules) {
  struct Case {
    std::vector<int> checks;
    const char* user;
    const char* password;
    bool enabled;
  } cases[] = {
      {{IDC_IMP_BIDDING}, "anna", "", true},
      {{IDC_IMP_BIDDING, IDC_IMP_WATCHING}, "anna", "", false},
      {{IDC_IMP_BIDDING, IDC_IMP_WATCHING}, "anna", "pw", true},
      {{IDC_IMP_SELLING}, "", "", false},
      {{IDC_IMP_SELLING}, "anna", "", true},
      {{IDC_IMP_WON}, "anna", "pw", true},
      {{IDC_IMP_SAVED_SEARCHES}, "", "pw", false},
      {{}, "anna", "pw", false},
  };
  // A fresh sheet has Bidding and Watching checked. With no account there is no user, so import
  // starts disabled.
  WithSheet(1, [&](CImportSheetDlg& sheet) {
    HWND page = sheet.m_myEbay.m_hWnd;
    ASSERT_NE(page, nullptr);
    // Bidding on and Watching start checked; no account, so no user.
    EXPECT_EQ(::IsDlgButtonChecked(page, IDC_IMP_BIDDING), BST_CHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(page, IDC_IMP_WATCHING), BST_CHECKED);
    EXPECT_TRUE(ImportDisabled(sheet));
    // Each case first clears all seven checks, so only its own checks count. The table shows that
    // Watching needs a password while Bidding or Selling needs only a user, and that with no user
    // or nothing checked import stays off.
    for (const Case& c : cases) {
      for (int id : {IDC_IMP_BIDDING, IDC_IMP_WATCHING, IDC_IMP_SELLING, IDC_IMP_WON, IDC_IMP_SOLD,
                     IDC_IMP_UNSOLD, IDC_IMP_SAVED_SEARCHES})
        ::CheckDlgButton(page, id, BST_UNCHECKED);
      for (int id : c.checks) ::CheckDlgButton(page, id, BST_CHECKED);
      TypeInCombo(page, IDC_IMP_USER, c.user);
      SetText(page, IDC_IMP_PASSWORD, c.password);
      // A click on a check (its state already set) runs the page's rule.
      Click(page, IDC_IMP_BIDDING);
      EXPECT_EQ(ImportEnabled(sheet), c.enabled) << c.checks.size() << " " << c.user << " " << c.password;
      EXPECT_EQ(ImportDisabled(sheet), !c.enabled);
    }
    // The password edit hides what is typed.
    EXPECT_NE(::GetWindowLongA(::GetDlgItem(page, IDC_IMP_PASSWORD), GWL_STYLE) & ES_PASSWORD, 0);
  });
}

TEST_F(ImportSheetTest, SavedSearchesAloneGiveLimitZero) {
  WithSheet(1, [&](CImportSheetDlg& sheet) {
    HWND page = sheet.m_myEbay.m_hWnd;
    for (int id : {IDC_IMP_BIDDING, IDC_IMP_WATCHING}) ::CheckDlgButton(page, id, BST_UNCHECKED);
    ::CheckDlgButton(page, IDC_IMP_SAVED_SEARCHES, BST_CHECKED);
    SetText(page, IDC_IMP_LIMIT, "40");
    TypeInCombo(page, IDC_IMP_USER, "anna  ");
    SetText(page, IDC_IMP_PASSWORD, "pw ");
    CImportTask task;
    // With Saved searches as the only check, the typed 40 becomes limit 0. The user and password
    // lose their trailing spaces.
    EXPECT_EQ(sheet.m_myEbay.FillDefinition(task), 1);
    EXPECT_EQ(task.Type, 0x4000);
    EXPECT_EQ(task.Limit, 0);
    EXPECT_STREQ(task.User, "anna");
    EXPECT_STREQ(task.Pass, "pw");
    ::CheckDlgButton(page, IDC_IMP_WATCHING, BST_CHECKED);
    CImportTask both;
    sheet.m_myEbay.FillDefinition(both);
    // Once Watching is added, the typed limit 40 is kept.
    EXPECT_EQ(both.Type, 0x4200);
    EXPECT_EQ(both.Limit, 40);
  });
}

TEST_F(ImportSheetTest, SellerPageNeedsASellerAndOpensTheSellersItemsEncoded) {
  WithSheet(3, [&](CImportSheetDlg& sheet) {
    HWND page = sheet.m_seller.m_hWnd;
    ASSERT_NE(page, nullptr);
    // A seller of only spaces counts as empty: import, View seller and Add favorite are all off.
    TypeInCombo(page, IDC_IMP_SELLER, "   ");
    EXPECT_TRUE(ImportDisabled(sheet));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_IMP_VIEW_SELLER)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_IMP_ADD_FAVORITE)));
    TypeInCombo(page, IDC_IMP_SELLER, " bob&co ");
    EXPECT_TRUE(ImportEnabled(sheet));
    CImportTask task;
    sheet.m_seller.FillDefinition(task);
    EXPECT_EQ(task.Type, 3);
    // Surrounding spaces are trimmed, but "&" stays in the task's Url.
    EXPECT_EQ(task.Url, "bob&co");
    Click(page, IDC_IMP_VIEW_SELLER);
    ASSERT_EQ(import_test::Opened().size(), 1u);
    const std::string& opened = import_test::Opened()[0];
    // The opened address carries the seller encoded, with "&" written as %26.
    EXPECT_NE(opened.find("?ViewSellersOtherItems&userid=bob%26co&ssPageName=STRK:MEWA:MESOI"),
              std::string::npos)
        << opened;
  });
}

TEST_F(ImportSheetTest, BlockedSellersPageAddsNormalisedNamesAndDeletes) {
  WithSheet(6, [&](CImportSheetDlg& sheet) {
    HWND page = sheet.m_blocked.m_hWnd;
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(ImportDisabled(sheet));
    TypeInCombo(page, IDC_IMP_SELLER, "");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_IMP_BLOCK_ADD)));
    // Spaces and the tab around the name are dropped and the name is lowercased, giving
    // "someseller".
    TypeInCombo(page, IDC_IMP_SELLER, "  SomeSeller\t ");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, IDC_IMP_BLOCK_ADD)));
    Click(page, IDC_IMP_BLOCK_ADD);
    ASSERT_EQ(sheet.m_blocked.RowCount(), 1);
    EXPECT_EQ(sheet.m_blocked.RowText(0), "someseller");
    // The same seller again adds nothing.
    TypeInCombo(page, IDC_IMP_SELLER, "SOMESELLER");
    Click(page, IDC_IMP_BLOCK_ADD);
    EXPECT_EQ(sheet.m_blocked.RowCount(), 1);
    // The blocked page never enables Import or Add scheduled.
    EXPECT_TRUE(ImportDisabled(sheet));
  });
  EXPECT_TRUE(m_changed);
  ASSERT_EQ(GetAppSettings().BlockedSellers.GetSize(), 1);
  EXPECT_NE(GetAppSettings().FindBlockedSeller("someseller"), nullptr);
  // The grid's "Block seller(s)" goes the same way.
  EXPECT_EQ(BlockSellers({"Anna ", "someseller", "\t"}), 1);
  EXPECT_NE(GetAppSettings().FindBlockedSeller("anna"), nullptr);

  WithSheet(6, [&](CImportSheetDlg& sheet) {
    ASSERT_EQ(sheet.m_blocked.RowCount(), 2);
    HWND list = ::GetDlgItem(sheet.m_blocked.m_hWnd, IDC_IMP_BLOCKED_LIST);
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    ::SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(Text(sheet.m_blocked.m_hWnd, IDC_IMP_SELLER), "someseller");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(sheet.m_blocked.m_hWnd, IDC_IMP_DELETE)));
    Click(sheet.m_blocked.m_hWnd, IDC_IMP_DELETE);
    EXPECT_EQ(sheet.m_blocked.RowCount(), 1);
  });
  // Deleting removed "someseller", leaving "anna".
  EXPECT_EQ(GetAppSettings().BlockedSellers.GetSize(), 1);
  EXPECT_EQ(GetAppSettings().FindBlockedSeller("someseller"), nullptr);
}

// The favourite's Parent 1 is the folder's ID, so the tree puts it under the folder.
TEST_F(ImportSheetTest, SearchPageCaptionsFollowTheSelectedEntry) {
  auto* folder = new CImportSource;
  folder->Type = 4;
  folder->Folder = 1;
  folder->ID = 1;
  folder->Name = "Lamps";
  auto* favourite = new CImportSource;
  favourite->Type = 4;
  favourite->ID = 2;
  favourite->Parent = 1;
  favourite->Name = "Brass";
  favourite->Url = "https://www.ebay.com/sch/i.html?_nkw=brass";
  GetAppSettings().Favorites.Add(folder);
  GetAppSettings().Favorites.Add(favourite);
  WithSheet(4, [&](CImportSheetDlg& sheet) {
    HWND page = sheet.m_search.m_hWnd;
    CFavoritesTreeCtrl& tree = sheet.m_search.Tree();
    HTREEITEM folderItem = tree.FindItemByData(reinterpret_cast<LPARAM>(folder));
    HTREEITEM favouriteItem = tree.FindItemByData(reinterpret_cast<LPARAM>(favourite));
    ASSERT_NE(folderItem, nullptr);
    ASSERT_NE(favouriteItem, nullptr);
    EXPECT_EQ(tree.GetParentItem(favouriteItem), folderItem);
    // Selecting the favourite puts its Url in the box, switches the captions to "Favorite" and
    // enables import. The task then takes the favourite's name and Url.
    tree.Select(favouriteItem, TVGN_CARET);
    EXPECT_EQ(Text(page, IDC_IMP_URL), favourite->Url);
    EXPECT_EQ(Text(page, IDC_IMP_DELETE_FAVORITE), "&Delete Favorite");
    EXPECT_EQ(Text(page, IDC_IMP_EDIT_FAVORITE), "&Edit Favorite");
    EXPECT_TRUE(ImportEnabled(sheet));
    CImportTask task;
    sheet.m_search.FillDefinition(task);
    EXPECT_EQ(task.Favorite, "Brass");
    EXPECT_EQ(task.Url, favourite->Url);
    // Selecting the folder clears the Url, switches the captions to "Folder" and turns import off.
    tree.Select(folderItem, TVGN_CARET);
    EXPECT_EQ(Text(page, IDC_IMP_URL), "");
    EXPECT_EQ(Text(page, IDC_IMP_DELETE_FAVORITE), "&Delete Folder");
    EXPECT_EQ(Text(page, IDC_IMP_EDIT_FAVORITE), "&Edit Folder");
    EXPECT_TRUE(ImportDisabled(sheet));
  });
}

// Each page keeps its own limit under its own profile name. The values are read back after the
// sheet has closed, and reopening the seller page shows 44 again.
TEST_F(ImportSheetTest, LimitsPersistPerPage) {
  WithSheet(1, [&](CImportSheetDlg& sheet) {
    SetText(sheet.m_myEbay.m_hWnd, IDC_IMP_LIMIT, "33");
    sheet.Sheet().SetActivePage(kImportPageSeller);
    SetText(sheet.m_seller.m_hWnd, IDC_IMP_LIMIT, "44");
    sheet.Sheet().SetActivePage(kImportPageSearch);
    SetText(sheet.m_search.m_hWnd, IDC_IMP_LIMIT, "55");
  });
  EXPECT_EQ(GetProfileIntEx("Options\\Advanced", "MaxItemMyEbay", 0), 33);
  EXPECT_EQ(GetProfileIntEx("Options\\Advanced", "MaxItemSell", 0), 44);
  EXPECT_EQ(GetProfileIntEx("Options\\Advanced", "MaxItemSearch", 0), 55);
  std::string seller;
  WithSheet(3, [&](CImportSheetDlg& sheet) { seller = Text(sheet.m_seller.m_hWnd, IDC_IMP_LIMIT); });
  EXPECT_EQ(seller, "44");
}

TEST_F(ImportSheetTest, WatchingListImportFromThePageIntoABidGroup) {
  AddAccount("anna", "pw1");
  CBidGroup* group = GetBidGroupList().AddGroup();
  group->Name = "Cameras";
  int groupId = group->GroupId;
  std::vector<std::string> n = Numbers(500, 4);
  SetValues({{"myebay.watching", Join(n)}});
  // The sheet is opened with the group's id, so the imported auctions go into that group.
  CImportSheetDlg sheet(1, groupId, nullptr);
  DialogWatch watch;
  watch.On("Import", [&](HWND dialog) {
    HWND page = sheet.m_myEbay.m_hWnd;
    ::CheckDlgButton(page, IDC_IMP_BIDDING, BST_UNCHECKED);
    // Whatever the click left, the check is then set directly and the buttons are worked out again
    // before OK.
    Click(page, IDC_IMP_WATCHING);
    ::CheckDlgButton(page, IDC_IMP_WATCHING, BST_CHECKED);
    sheet.m_myEbay.UpdateButtons();
    EXPECT_TRUE(ImportEnabled(sheet));
    Click(dialog, IDOK);
  });
  watch.On("Select auctions to import", [](HWND dialog) { Click(dialog, IDOK); });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_TRUE(watch.Seen("Select auctions to import"));
  for (const std::string& number : n) EXPECT_EQ(GroupOf(number), groupId) << number;
  GetBidGroupList().RemoveAll();
}

namespace {
// What happens while the blocked sellers' question is open.
std::function<void()> g_whileAsked;
// Stands in for the message box: it runs the hook while the question counts as open, then returns
// RecordBox's answer.
int AskWhileRemoving(HWND owner, const char* text, const char* caption, UINT type) {
  if (g_whileAsked) g_whileAsked();
  return import_test::RecordBox(owner, text, caption, type);
}
// Adds a new open auction to the listed collection and returns it.
CAuctionItem* ListedBy(const char* number, const char* seller) {
  auto* auction = new CAuctionItem(0);
  CopyItemText(auction->ItemNumber, number);
  CopyItemText(auction->Seller, seller);
  auction->State = kStateOpen;
  ListedOf(GetAuctionList()).Add(auction);
  return auction;
}
}  // namespace

// "Delete auctions" of a seller asks first. While the question is open one
// of the seller's auctions goes for good and a new auction of another
// seller takes its memory: Yes deletes the seller's auctions that are still
// listed and nothing else.
TEST_F(ImportSheetTest, BlockedSellersDeleteOnlyWhatIsStillListedAfterTheQuestion) {
  // Turned on for this test only and off again at its end.
  AuctionItemPool::SetPoisonFreedRecords(true);
  CAuctionItem* gone = ListedBy("120000000901", "spammer");
  CAuctionItem* stays = ListedBy("120000000902", "spammer");
  CAuctionItem* reused = nullptr;
  // Frees what nothing holds any more: the window's notices handled, the
  // queued requests run as a worker runs them, the removed records aged.
  auto sweep = [] {
    CRequestQueue& queue = GetRequestQueue();
    while (CRequest* request = queue.GetNextRequest(0, 0, 0)) queue.RequestDone(0, request, 0, 0);
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    CAuctionList& list = GetAuctionList();
    if (list.Lock(kLockData)) {
      for (CObject* object : RemovedOf(list))
        static_cast<CAuctionItem*>(object)->DeletedTime = CurrentTime() - CTimeSpan(3600);
      list.Unlock(kLockData);
    }
    return list.SweepRemovedItems();
  };
  // Clears what earlier steps left, so the later count of 1 can only be `gone`.
  sweep();
  // While the question is open: `gone` is deleted and swept, which frees its memory. Then a new
  // auction of another seller is added and takes that memory, as the address check below confirms.
  g_whileAsked = [&] {
    CObjectList one(gone, false);
    EXPECT_TRUE(GetAuctionList().DeleteAuctions(32, nullptr, one, 0, 0, 1, 0).Done());
    EXPECT_EQ(sweep(), 1);
    reused = ListedBy("120000000903", "collector");
  };
  // Routes the sheet's message boxes through the hook.
  GetImportWindowServices().ShowMessage = &AskWhileRemoving;
  WithSheet(6, [&](CImportSheetDlg& sheet) {
    HWND page = sheet.m_blocked.m_hWnd;
    ASSERT_NE(page, nullptr);
    TypeInCombo(page, IDC_IMP_SELLER, "spammer");
    Click(page, IDC_IMP_DELETE_AUCTIONS);
  });
  g_whileAsked = nullptr;
  ASSERT_EQ(import_test::Boxes().size(), 1u);
  ASSERT_NE(reused, nullptr);
  // The same address shows the memory was reused.
  EXPECT_EQ(static_cast<void*>(reused), static_cast<void*>(gone));
  // The new auction must stay listed, so Yes may act only on the spammer's auctions still listed
  // after the question.
  EXPECT_GE(ListedOf(GetAuctionList()).IndexOf(reused), 0) << "another seller's auction was deleted";
  EXPECT_FALSE(IsDeletedState(reused->State));
  // `stays` was still listed, so Yes moved it to the deleted collection.
  EXPECT_GE(DeletedOf(GetAuctionList()).IndexOf(stays), 0);
  EXPECT_TRUE(ClearCollection(GetAuctionList()));
  AuctionItemPool::SetPoisonFreedRecords(false);
}
