// Dialogs that choose accounts and auctions, driven as the user drives
// them: an account is chosen in its combo (CB_SETCURSEL and CBN_SELCHANGE)
// and is taken by its name, so its own user name and password are stored
// and shown; an auction a dialog chose is found again by its item number
// after the dialog's last question, so that one removed and freed while the
// question was open (a new auction taking its memory) is left out and named,
// and the rest is still done. Freed records are poisoned.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/itemdialogs/AuctionPanelDlg.h"
#include "app/itemdialogs/ConditionalBidDlg.h"
#include "app/itemdialogs/FlagDlg.h"
#include "app/itemdialogs/ItemCostDlg.h"
#include "app/itemdialogs/MultipleBidDlg.h"
#include "app/itemdialogs/NotesDlg.h"
#include "auctions/AuctionNotifyCodes.h"
#include "resources/biddialogs_ids.h"
#include "resources/itemdetail_ids.h"
#include "resources/itemdialogs_ids.h"
#include "settings/EbayAccount.h"
#include "tests/app/RecordLifetimeFixture.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/HeldLock.h"

using lifetime_test::Sweep;
using lifetime_test::Told;
using lifetime_test::ToldGone;

namespace {

// What happens while a question stands open (the user has not answered).
std::function<void(const std::string&)> g_whileAsked;
int AskAndAnswerYes(HWND owner, const char* text, const char* caption, UINT type) {
  const std::string asked = text != nullptr ? text : "";
  if (g_whileAsked) g_whileAsked(asked);
  return lifetime_test::TellYes(owner, text, caption, type);
}

std::string WindowText(HWND window) {
  char text[512] = "";
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}

// Chooses the entry at as the user does.
void ChooseEntry(HWND dialog, int id, LRESULT at) {
  HWND combo = ::GetDlgItem(dialog, id);
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}
// Chooses the entry with this text as the user does.
void ChooseInCombo(HWND dialog, int id, const char* text) {
  const LRESULT at = ::SendDlgItemMessageA(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(text));
  ASSERT_GE(at, 0) << "no entry " << text;
  ChooseEntry(dialog, id, at);
}
// The entry whose item data is data, or -1.
LRESULT EntryWithData(HWND combo, LRESULT data) {
  const LRESULT count = ::SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    if (::SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) return i;
  return -1;
}

class ChosenByNameTest : public RecordLifetimeFixture {
public:
  void SetUp() override {
    RecordLifetimeFixture::SetUp();
    GetAuctionListServices().AskUser = &AskAndAnswerYes;
    g_whileAsked = nullptr;
  }
  void TearDown() override {
    g_whileAsked = nullptr;
    for (CEbayAccount* account : m_accounts) EXPECT_EQ(GetAppSettings().RemoveAccount(account), 1);
    RecordLifetimeFixture::TearDown();
  }
  void AddAccount(const char* name, const char* password) {
    auto* account = new CEbayAccount;
    account->SetUserName(name);
    account->SetPassword(password);
    ASSERT_EQ(GetAppSettings().AddAccount(account), 1);
    m_accounts.push_back(account);
  }
  CAuctionItem* Biddable(const char* number, int price = 500) {
    CAuctionItem* auction = Listed(number);
    auction->CurrentPrice = price;
    auction->ActionFlags = kActionBidForm;
    auction->BidQuantity = 1;
    auction->Quantity = 1;
    auction->EndTime = CurrentTime() + CTimeSpan(3 * 86400);
    return auction;
  }
  // Takes the auction out as a refresh that finds it gone does (an add's,
  // with the eBay clock set: without it a snipe stays), frees it and lets
  // a new auction take its memory; the new one.
  CAuctionItem* RemoveAndReuse(CAuctionItem* auction, const char* newNumber) {
    CEbayClock& clock = GetEbayClock();
    const CTime saved[2] = {clock.SyncLocalTime, clock.SyncEbayTime};
    clock.SyncLocalTime = CurrentTime();
    clock.SyncEbayTime = clock.SyncLocalTime;
    lifetime_test::RefreshFindsGone(grid.m_hWnd, auction);
    clock.SyncLocalTime = saved[0];
    clock.SyncEbayTime = saved[1];
    EXPECT_EQ(Sweep(), 1) << "the removed record is freed once nothing holds it";
    CAuctionItem* reused = Biddable(newNumber);
    EXPECT_EQ(static_cast<void*>(reused), static_cast<void*>(auction)) << "the memory is taken again";
    return reused;
  }
  static bool Untouched(const CAuctionItem* auction) {
    return auction->SnipeKind == kSnipeNone && auction->MaxBid == 0 && auction->BidUserId[0] == '\0' &&
           auction->ConditionItem[0] == '\0' && !IsDeletedState(auction->State);
  }

private:
  std::vector<CEbayAccount*> m_accounts;
};

}  // namespace

// The detail panel's account combo: choosing an account stores that
// account's user name and password on every selected auction; the empty
// entry stores empty values.
TEST_F(ChosenByNameTest, DetailPanelStoresTheChosenAccountOnEverySelectedAuction) {
  AddAccount("sniper", "hunter2");
  AddAccount("buyer", "secret");
  CAuctionItem* first = Biddable("880000101");
  CAuctionItem* second = Biddable("880000102");
  for (CAuctionItem* auction : {first, second}) {
    auction->SetBidUserId("olduser", 1);
    CopyItemText(auction->BidPassword, "oldpass");
  }
  CAuctionPanelDlg panel(host.m_hWnd);
  ASSERT_TRUE(panel.CreatePanel(host.m_hWnd));
  panel.ShowWindow(SW_SHOW);
  panel.SetSelection({first, second});

  ChooseInCombo(panel.m_hWnd, IDC_PANEL_ACCOUNT, "sniper");
  for (CAuctionItem* auction : {first, second}) {
    SCOPED_TRACE(auction->ItemNumber);
    EXPECT_STREQ(auction->BidUserId, "sniper");
    EXPECT_STREQ(auction->BidPassword, "hunter2");
  }
  ChooseInCombo(panel.m_hWnd, IDC_PANEL_ACCOUNT, "buyer");
  for (CAuctionItem* auction : {first, second}) {
    EXPECT_STREQ(auction->BidUserId, "buyer");
    EXPECT_STREQ(auction->BidPassword, "secret");
  }
  ASSERT_EQ(WindowText(panel.GetDlgItem(IDC_PANEL_ACCOUNT)), "buyer");
  ChooseEntry(panel.m_hWnd, IDC_PANEL_ACCOUNT, 0);  // the empty first entry
  for (CAuctionItem* auction : {first, second}) {
    EXPECT_STREQ(auction->BidUserId, "");
    EXPECT_STREQ(auction->BidPassword, "");
  }
  panel.DestroyWindow();
}

// The detail panel's account choice while another thread holds lock #1
// past its wait: no auction is changed, half or whole, and the user is told.
TEST_F(ChosenByNameTest, DetailPanelAccountChoiceWithTheAuctionsBusyChangesNothingAndSaysSo) {
  AddAccount("sniper", "hunter2");
  CAuctionItem* first = Biddable("880000121");
  CAuctionItem* second = Biddable("880000122");
  for (CAuctionItem* auction : {first, second}) {
    auction->SetBidUserId("olduser", 1);
    CopyItemText(auction->BidPassword, "oldpass");
  }
  CAuctionPanelDlg panel(host.m_hWnd);
  ASSERT_TRUE(panel.CreatePanel(host.m_hWnd));
  panel.ShowWindow(SW_SHOW);
  panel.SetSelection({first, second});
  Told().clear();
  {
    HeldLock busy(kLockData);
    ASSERT_TRUE(busy.Held());
    ChooseInCombo(panel.m_hWnd, IDC_PANEL_ACCOUNT, "sniper");
  }
  for (CAuctionItem* auction : {first, second}) {
    SCOPED_TRACE(auction->ItemNumber);
    EXPECT_STREQ(auction->BidUserId, "olduser");
    EXPECT_STREQ(auction->BidPassword, "oldpass");
  }
  ASSERT_EQ(Told().size(), 1u);
  EXPECT_NE(Told()[0].find("account was not changed"), std::string::npos) << Told()[0];
  ChooseInCombo(panel.m_hWnd, IDC_PANEL_ACCOUNT, "sniper");
  EXPECT_STREQ(first->BidUserId, "sniper") << "once the lock is free the choice is stored";
  panel.DestroyWindow();
}

// An account added after the panel was made is offered the next time the
// panel shows an auction or its list is opened; one removed is no longer.
TEST_F(ChosenByNameTest, DetailPanelOffersTheAccountsAsTheyAreNow) {
  AddAccount("sniper", "hunter2");
  CAuctionItem* shown = Biddable("880000111");
  CAuctionItem* next = Biddable("880000112");
  CAuctionPanelDlg panel(host.m_hWnd);
  ASSERT_TRUE(panel.CreatePanel(host.m_hWnd));
  panel.ShowWindow(SW_SHOW);
  panel.SetSelection({shown});
  HWND combo = panel.GetDlgItem(IDC_PANEL_ACCOUNT);
  const auto listed = [combo](const char* name) {
    return ::SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>(name)) >= 0;
  };
  ASSERT_FALSE(listed("latecomer"));
  AddAccount("latecomer", "pw3");
  panel.SetSelection({next});
  EXPECT_TRUE(listed("latecomer")) << "an account added in the options is missing";
  ChooseInCombo(panel.m_hWnd, IDC_PANEL_ACCOUNT, "latecomer");
  EXPECT_STREQ(next->BidUserId, "latecomer");
  EXPECT_STREQ(next->BidPassword, "pw3");

  AddAccount("another", "pw4");
  ::SendMessageA(panel.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PANEL_ACCOUNT, CBN_DROPDOWN),
                 reinterpret_cast<LPARAM>(combo));
  EXPECT_TRUE(listed("another")) << "the opened list lacks an account added meanwhile";
  EXPECT_EQ(WindowText(combo), "latecomer") << "the chosen entry stays chosen";
  panel.DestroyWindow();
}

// Multiple Bid shows the chosen account's password in both fields, at
// start (the default account) and after another account is chosen.
TEST_F(ChosenByNameTest, MultipleBidFillsThePasswordOfTheChosenAccount) {
  AddAccount("buyer", "secret");
  const lifetime_test::QuietBidding quiet;  // "sniper", "hunter2", the default
  CAuctionItem* first = Biddable("880000121");
  CAuctionItem* second = Biddable("880000122");
  CMultipleBidDlg dialog({first, second}, host.m_hWnd);
  ASSERT_TRUE(dialog.Create(IDD_MULTIPLE_BID, host.m_hWnd));
  EXPECT_EQ(WindowText(dialog.GetDlgItem(IDC_MULTI_ACCOUNT)), "sniper");
  EXPECT_EQ(WindowText(dialog.GetDlgItem(IDC_MULTI_PASSWORD)), "hunter2");
  EXPECT_EQ(WindowText(dialog.GetDlgItem(IDC_MULTI_REENTER)), "hunter2");
  EXPECT_TRUE(::IsWindowEnabled(dialog.GetDlgItem(IDOK))) << "OK stays disabled with the account chosen";

  ChooseInCombo(dialog.m_hWnd, IDC_MULTI_ACCOUNT, "buyer");
  EXPECT_EQ(WindowText(dialog.GetDlgItem(IDC_MULTI_ACCOUNT)), "buyer");
  EXPECT_EQ(WindowText(dialog.GetDlgItem(IDC_MULTI_PASSWORD)), "secret");
  EXPECT_EQ(WindowText(dialog.GetDlgItem(IDC_MULTI_REENTER)), "secret");
  EXPECT_TRUE(::IsWindowEnabled(dialog.GetDlgItem(IDOK)));

  // OK stores what is shown: the chosen account on both auctions.
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  for (CAuctionItem* auction : {first, second}) {
    EXPECT_STREQ(auction->BidUserId, "buyer");
    EXPECT_STREQ(auction->BidPassword, "secret");
    EXPECT_EQ(auction->SnipeKind, kSnipeAtBidTime);
  }
  if (dialog.m_hWnd != nullptr) dialog.DestroyWindow();
}

// Multiple Bid's instant-bid question stands open while one of its auctions
// is removed and freed and a new auction takes its memory: its OK bids on
// the other, never on the new one, and says which one is gone.
TEST_F(ChosenByNameTest, MultipleBidBidsOnlyOnWhatIsStillListedAfterItsQuestion) {
  const lifetime_test::QuietBidding quiet;
  CAuctionItem* stays = Biddable("880000301");
  CAuctionItem* leaves = Biddable("880000302");
  CMultipleBidDlg dialog({stays, leaves}, host.m_hWnd);
  ASSERT_TRUE(dialog.Create(IDD_MULTIPLE_BID, host.m_hWnd));
  ::SendMessageA(dialog.GetDlgItem(IDC_MULTI_INSTANT), BM_CLICK, 0, 0);
  ASSERT_EQ(dialog.IsDlgButtonChecked(IDC_MULTI_INSTANT), static_cast<UINT>(BST_CHECKED));
  dialog.AmountEdit().SetValueText("20.00", 0, 0);
  CAuctionItem* reused = nullptr;
  g_whileAsked = [&](const std::string& text) {
    if (reused == nullptr && text.find("bid now") != std::string::npos)
      reused = RemoveAndReuse(leaves, "880000399");
  };
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  g_whileAsked = nullptr;
  ASSERT_NE(reused, nullptr) << "the instant-bid question was not asked";
  EXPECT_TRUE(Untouched(reused)) << "kind " << reused->SnipeKind << " bid " << reused->MaxBid;
  EXPECT_EQ(stays->SnipeKind, kSnipeBidNow);
  EXPECT_EQ(stays->MaxBid, 2000);
  EXPECT_TRUE(ToldGone("880000302"));
  EXPECT_EQ(dialog.Gone(), std::vector<std::string>{"880000302"});
  if (dialog.m_hWnd != nullptr) dialog.DestroyWindow();
}

// The conditional-bid picker keeps item numbers: its candidate is removed
// and freed while the dialog is open and a new auction takes its memory;
// OK ties no condition to the new auction and says the picked one is gone.
TEST_F(ChosenByNameTest, ConditionalBidTiesOnlyTheAuctionThatWasPicked) {
  CAuctionItem* target = Biddable("880000201");
  CAuctionItem* candidate = Biddable("880000202");
  for (CAuctionItem* auction : {target, candidate}) {
    auction->State = kStatePending;
    auction->SnipeKind = kSnipeAtBidTime;
    auction->MaxBid = 1000;
  }
  candidate->EndTime = target->EndTime - CTimeSpan(3600);
  CConditionalBidDlg dialog(target, host.m_hWnd);
  ASSERT_TRUE(dialog.Create(IDD_CONDITIONAL_BID, host.m_hWnd));
  ChooseEntry(dialog.m_hWnd, IDC_CONDITION_TYPE, EntryWithData(dialog.GetDlgItem(IDC_CONDITION_TYPE), 1));
  ASSERT_EQ(dialog.Picker().GetCount(), 2);
  dialog.Picker().Select(1);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CAuctionPickerCombo::kControlId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(dialog.Picker().m_hWnd));
  ASSERT_TRUE(::IsWindowEnabled(dialog.GetDlgItem(IDOK)));

  CAuctionItem* reused = RemoveAndReuse(candidate, "880000299");
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_STRNE(target->ConditionItem, "880000299") << "tied to an auction the user never picked";
  EXPECT_STREQ(target->ConditionItem, "");
  EXPECT_TRUE(Untouched(reused));
  EXPECT_TRUE(ToldGone("880000202"));
  ASSERT_NE(dialog.m_hWnd, nullptr) << "the dialog stays for another choice";
  EXPECT_EQ(dialog.Picker().GetCount(), 1) << "the gone auction is still offered";
  EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(IDOK)));
  dialog.DestroyWindow();
}

// The grid's Delete on a row whose record had left before the key press
// (its leaving notice still queued): while the question is open the notice
// is handled, the sweep runs and a new auction is added. Nothing the user
// did not choose is deleted, and what left is not acted on again.
TEST_F(ChosenByNameTest, GridDeleteNeverActsOnARecordThatLeftBeforeTheCommand) {
  CAuctionItem* left = Biddable("880000401");
  CAuctionItem* other = Biddable("880000402");
  ShowView(kViewAll);
  PumpUntil([] { return false; }, 30);
  CObjectList one(left, false);
  EXPECT_TRUE(GetAuctionList()
                  .DeleteAuctions(32, nullptr, one, 0, 0, 1, 0)
                  .Done());  // for good; the notice is queued
  ASSERT_GE(grid.ShownRows().IndexOf(left), 0) << "the row went before the notice was handled";
  ASSERT_GE(grid.SelectAuction(left), 0);
  CAuctionItem* added = nullptr;
  int freedWhileAsked = -1;
  g_whileAsked = [&](const std::string& text) {
    if (added != nullptr || text.find("remove item") == std::string::npos) return;
    freedWhileAsked = Sweep();
    added = Biddable("880000499");
  };
  grid.DeleteSelectedAuctions(-1, 0);
  g_whileAsked = nullptr;
  ASSERT_NE(added, nullptr) << "the delete question was not asked";
  EXPECT_EQ(freedWhileAsked, 0) << "the record of a row the command holds was freed under it";
  EXPECT_GE(ListedOf(GetAuctionList()).IndexOf(added), 0) << "an auction nobody chose was deleted";
  EXPECT_TRUE(Untouched(added));
  EXPECT_GE(ListedOf(GetAuctionList()).IndexOf(other), 0);
  EXPECT_TRUE(RowsAreLive());
  EXPECT_EQ(Sweep(), 1) << "the record that left is freed once the command is over";
}

namespace {
struct DeletedViewCase {
  const char* name;
  std::function<CDialog*(CAuctionItem*, HWND)> open;
  std::function<void(CDialog&)> ok;
  std::function<bool(const CAuctionItem&)> stored;
};
}  // namespace

// Notes, Flag and Cost on an auction the Deleted view shows: stored.
TEST_F(ChosenByNameTest, NotesFlagAndCostFindAnAuctionOfTheDeletedView) {
  const DeletedViewCase cases[] = {
      {"notes",
       [](CAuctionItem* a, HWND owner) {
         auto* d = new CNotesDlg({a}, owner);
         EXPECT_TRUE(d->Create(IDD_NOTES, owner));
         return static_cast<CDialog*>(d);
       },
       [](CDialog& d) {
         ::SetDlgItemTextA(d.m_hWnd, IDC_NOTES_EDIT, "kept for the record");
         d.SendMessage(WM_COMMAND, IDOK, 0);
       },
       [](const CAuctionItem& a) { return std::strcmp(a.Notes, "kept for the record") == 0; }},
      {"flag",
       [](CAuctionItem* a, HWND owner) {
         auto* d = new CFlagDlg({a}, -1, owner);
         EXPECT_TRUE(d->Create(IDD_FLAG, owner));
         return static_cast<CDialog*>(d);
       },
       [](CDialog& d) {
         LVITEMA state = {};
         state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
         state.state = LVIS_SELECTED | LVIS_FOCUSED;
         ::SendMessageA(d.GetDlgItem(IDC_FLAG_LIST), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
         d.SendMessage(WM_COMMAND, IDOK, 0);
       },
       [](const CAuctionItem& a) { return a.FlagId != 0; }},
      {"item cost",
       [](CAuctionItem* a, HWND owner) {
         auto* d = new CItemCostDlg(CItemCostDlg::kModeItemCost, {a}, owner);
         EXPECT_TRUE(d->Create(IDD_ITEM_COST, owner));
         return static_cast<CDialog*>(d);
       },
       [](CDialog& d) {
         ::SetDlgItemTextA(d.m_hWnd, IDC_ITEM_COST_AMOUNT, "4.25");
         d.SendMessage(WM_COMMAND, IDOK, 0);
       },
       [](const CAuctionItem& a) { return a.ItemCost == 425; }},
  };
  int n = 0;
  for (const DeletedViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    Told().clear();
    const std::string number = "88000050" + std::to_string(n++);
    CAuctionItem* deleted = Biddable(number.c_str());
    CObjectList one(deleted, false);
    EXPECT_TRUE(GetAuctionList().DeleteAuctions(0, nullptr, one, 0, 0, 0, 0).Done());
    ShowView(kViewDeleted);
    PumpUntil([] { return false; }, 30);
    ASSERT_GE(DeletedOf(GetAuctionList()).IndexOf(deleted), 0);
    CDialog* dialog = c.open(deleted, host.m_hWnd);
    c.ok(*dialog);
    EXPECT_TRUE(c.stored(*deleted));
    EXPECT_FALSE(ToldGone(number)) << "refused as no longer in the list";
    if (dialog->m_hWnd != nullptr) dialog->DestroyWindow();
    delete dialog;
  }
  ShowView(kViewAll);
}

// "Add to bid group" on the selection has the views and groups counted again.
TEST_F(ChosenByNameTest, AddToBidGroupHasTheViewsCountedAgain) {
  CAuctionItem* auction = Biddable("880000601");
  ShowView(kViewAll);
  ASSERT_GE(grid.SelectAuction(auction), 0);
  PumpUntil([] { return false; }, 30);
  host.events.clear();
  grid.SetSelectionGroup(7);
  EXPECT_EQ(auction->GroupId, 7);
  EXPECT_TRUE(PumpUntil([&] { return host.EventsOf(kAppCollectionChanged) > 0; }, 3000))
      << "the group's counts stay as they were";
}
