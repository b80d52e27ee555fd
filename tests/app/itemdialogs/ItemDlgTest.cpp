// The item dialog over auction records, as a real window driven by
// messages: the bid kind of the radios, the fill rules, the validation
// order, every answer of the model's bid check, the confirmations, the
// immediate-payment Buy It Now, the sign-in test and a snipe that cannot be
// stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/itemdialogs/BidSignInTest.h"
#include "app/itemdialogs/ItemDlg.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/BidGroupList.h"
#include "controls/tray/BalloonTip.h"
#include "resources/itemdetail_ids.h"
#include "settings/AccountCombo.h"
#include "settings/EbayAccount.h"
#include "site/EbayClock.h"
#include "site/SiteTable.h"
#include "tests/app/grid/GridFixture.h"
#include "tests/app/itemdialogs/ItemDlgFixture.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/HeldLock.h"
#include "tests/support/MessagePump.h"
#include "tests/support/WindowCapture.h"
#include "tests/support/AppSettingsAccess.h"

namespace {
// Each question the dialog puts through AskUser is recorded here in the order asked, so a test can
// check which confirmations came up and what they said.
std::vector<std::string> g_asked;
std::vector<int> g_answers;  // taken in turn; IDYES when used up
// Stands in for AskUser. It records the text, then answers with the front of g_answers and removes
// it. For example, {IDCANCEL, IDNO} answers the first question Cancel, the second No, and any
// later one Yes.
int Answer(HWND, const char* text, const char*, UINT) {
  g_asked.push_back(text);
  if (g_answers.empty()) return IDYES;
  const int answer = g_answers.front();
  g_answers.erase(g_answers.begin());
  return answer;
}
std::vector<std::string> g_opened;
// Records each address the dialog hands to the info browser. It returns the same value whatever
// the address, so the dialog goes on as if the browser opened.
int OpenAddress(const char* address) {
  g_opened.push_back(address);
  return 33;
}
int g_signIns = 0;
int g_signInResult = 1;
// Counts sign-in tests and returns whatever the test set. Setting g_signInResult to 0 makes every
// sign-in fail.
int SignIn(HWND, CEbayAccount*) {
  ++g_signIns;
  return g_signInResult;
}
// Reads a window's caption or an edit's or combo's text, up to 1023 characters.
std::string Text(HWND window) {
  char text[1024] = "";
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}
}  // namespace

// Adds to the fixture: the question, browser and sign-in hooks point at the recorders above, and
// ConfirmBid is off. TearDown puts all of these back.
class ItemDlgTest : public ItemDlgFixture {
protected:
  void SetUp() override {
    // The fixture goes first, so the site table, default account and clock are ready before the
    // hooks are swapped.
    ItemDlgFixture::SetUp();
    CAppSettings& settings = GetAppSettings();
    savedServices = GetAuctionListServices();
    GetAuctionListServices().AskUser = &Answer;
    g_asked.clear();
    g_answers.clear();
    g_opened.clear();
    g_signIns = 0;
    // The recorders are globals that outlive each test, so every test starts them empty and with
    // sign-in succeeding.
    g_signInResult = 1;
    SetInfoBrowserOpener(&OpenAddress);
    SetSignInTester(&SignIn);
    savedConfirm = settings.ConfirmBid;
    // With ConfirmBid off, a snipe stores without a question unless a test turns the option on.
    settings.ConfirmBid = 0;
  }
  void TearDown() override {
    // The dialog is destroyed while the recorders are still installed; only then are the balloon
    // removed and the real services put back.
    if (dialog.m_hWnd != nullptr) dialog.DestroyWindow();
    DestroyBalloon();
    GetAppSettings().ConfirmBid = savedConfirm;
    GetAuctionListServices() = savedServices;
    SetInfoBrowserOpener(nullptr);
    SetSignInTester(nullptr);
    // The fixture's tear-down comes last. It detaches the listed auctions and removes the account
    // after nothing else uses them.
    ItemDlgFixture::TearDown();
  }
  void Open(CAuctionItem* a) {
    // Modeless over a one-auction list with no parent. Because this helper returns void, a failed
    // ASSERT_TRUE ends only the helper, not the test.
    ASSERT_TRUE(dialog.CreateModeless({a}, nullptr));
    ::ShowWindow(dialog.m_hWnd, SW_SHOWNA);
  }
  void SetText(int id, const char* text) {
    ::SetWindowTextA(dialog.GetDlgItem(id), text);
    // EN_CHANGE is sent by hand, so the dialog's change handling runs as it would for typing.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE),
                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)));
  }
  void SetAmount(const char* text) {
    // The amount goes in through the amount edit's own setter; then the change notice is sent,
    // with no control handle.
    dialog.AmountEdit().SetValueText(text, 0, 0);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ITEM_AMOUNT, EN_CHANGE), 0);
  }
  void Click(int id) {
    // A synchronous press of the button, as if clicked.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)));
  }

  AuctionListServices savedServices;
  int savedConfirm = 0;
};

// Worked rows, in bid mode on an auction: no radio gives 0, snipe gives 1, and instant gives 4
// whether or not snipe is also set. Buy mode gives 8 every time. An open fixed-price listing gives
// 8 even in bid mode. A won fixed-price listing with snipe gives 1.
TEST_F(ItemDlgTest, BidKindFollowsTheRadiosAndTheListing) {
  CAuctionItem* auction = Make("200000001", 500);
  CAuctionItem* fixed = Make("200000002", 500);
  fixed->ListingKind = kListingFixedPrice;
  CAuctionItem* closedFixed = Make("200000003", 500);
  closedFixed->ListingKind = kListingFixedPrice;
  closedFixed->State = kStateWon;
  struct Row {
    int mode;
    bool snipe, instant;
    CAuctionItem* a;
    int kind;
  } rows[] = {
      {CItemDlg::kModeBid, false, false, auction, 0},     {CItemDlg::kModeBuy, false, false, auction, 8},
      {CItemDlg::kModeBid, true, false, auction, 1},      {CItemDlg::kModeBid, true, true, auction, 4},
      {CItemDlg::kModeBid, false, true, auction, 4},      {CItemDlg::kModeBid, true, false, fixed, 8},
      {CItemDlg::kModeBid, false, false, fixed, 8},       {CItemDlg::kModeBid, true, false, closedFixed, 1},
      {CItemDlg::kModeBuy, false, false, closedFixed, 8}, {CItemDlg::kModeBuy, true, false, auction, 8},
      {CItemDlg::kModeBuy, false, true, auction, 8},
  };
  for (const Row& r : rows) EXPECT_EQ(CItemDlg::BidKindOf(r.mode, r.snipe, r.instant, r.a), r.kind);
}

TEST_F(ItemDlgTest, FillRulesTakeTheLargerAmountAndTheAccountOfTheHighBidder) {
  CAuctionItem* below = Make("200000001", 500);  // no bids: the minimum is the price
  below->MaxBid = 300;
  CAuctionItem* above = Make("200000002", 500);
  above->MaxBid = 900;
  CAuctionItem* closed = Make("200000003", 500);
  closed->State = kStateLost;
  closed->MaxBid = 300;
  CAuctionItem* fixed = Make("200000004", 500);
  fixed->ListingKind = kListingFixedPrice;
  fixed->BuyItNowPrice = 1250;
  // The larger of the minimum and the stored max bid: 500 against 300 gives 500, and 900 against
  // 500 gives 900. The lost auction keeps its 300, and the fixed-price listing takes its Buy It
  // Now price of 1250.
  EXPECT_EQ(CItemDlg::InitialAmount(below), 500);
  EXPECT_EQ(CItemDlg::InitialAmount(above), 900);
  EXPECT_EQ(CItemDlg::InitialAmount(closed), 300);
  EXPECT_EQ(CItemDlg::InitialAmount(fixed), 1250);

  // A second account that matches the high bidder. The dialog picks it over the default "sniper"
  // and fills in its password.
  auto* other = new CEbayAccount();
  other->SetUserName("winner");
  other->SetPassword("pw2");
  AccountsOf(GetAppSettings()).Add(other);
  below->SetHighBidder("winner");
  Open(below);
  EXPECT_EQ(Text(dialog.m_hWnd), "Item # 200000001");
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_ITEM_AMOUNT_CAPTION)), "My max bid ($):");
  // A high bidder means bids: the minimum is the price and its increment.
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_ITEM_MINIMUM)), "Min bid: $5.50");
  // 550, because the minimum of $5.50 beats the stored 300.
  EXPECT_EQ(dialog.ReadAmountCents(), 550);
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_ITEM_ACCOUNT)), "winner");
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_ITEM_PASSWORD)), "pw2");
  // Snipe is the default radio. The 15 seconds come from the spine time the fixture set.
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_ITEM_SNIPE), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(dialog.GetDlgItemInt(IDC_ITEM_SECONDS), 15);
  // The dialog goes before the account is removed from the list, which deletes it.
  dialog.DestroyWindow();
  AccountsOf(GetAppSettings()).Remove(other);

  Open(above);  // no account of the high bidder: the default
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_ITEM_ACCOUNT)), "sniper");
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_ITEM_REENTER)), "hunter2");
  EXPECT_EQ(dialog.ReadAmountCents(), 900);
  // With no shipping set, the total is the amount alone.
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_ITEM_TOTAL)), "Total: $9.00");
  // Both password boxes mask what is typed.
  for (int id : {IDC_ITEM_PASSWORD, IDC_ITEM_REENTER})
    EXPECT_TRUE(::GetWindowLongA(dialog.GetDlgItem(id), GWL_STYLE) & ES_PASSWORD);
}

// Each row breaks the next rule in turn, which shows the order. Amount 499 gives 1017 even with
// every other field empty. Then come a missing user (1150), a missing password (1166), a missing
// re-entry (1170) and a mismatch that differs only in case, "pw" against "pW" (777).
TEST_F(ItemDlgTest, ValidationReportsTheFirstRefusedFieldInOrder) {
  CAuctionItem* a = Make("200000001", 500);
  struct Row {
    int amount;
    const char *user, *password, *reenter;
    int code;
    const char* message;
  } rows[] = {
      {500, "sniper", "pw", "pw", 0, ""},
      {499, "", "", "", 1017,
       "<center><font color=\"red\">My max bid: Please enter 5.00 or more</font></center>"},
      {500, "", "pw", "pw", 1150, "<center><font color=\"red\">Please enter \"eBay ID\"</font></center>"},
      {500, "sniper", "", "pw", 1166,
       "<center><font color=\"red\">Please enter \"eBay Password\"</font></center>"},
      {500, "sniper", "pw", "", 1170, "<center><font color=\"red\">Re-enter Password</font></center>"},
      {500, "sniper", "pw", "pW", 777, "<center><font color=\"red\">Passwords do not match</font></center>"},
  };
  // One dialog serves every row; each row overwrites every field.
  Open(a);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    const CItemDlg::Validation v = CItemDlg::Validate(a, {r.amount, r.user, r.password, r.reenter});
    EXPECT_EQ(v.code, r.code);
    EXPECT_EQ(v.message, r.message);
    // The same through the window.
    char amount[32];
    // Cents become text for the box, for example 499 becomes "4.99".
    std::snprintf(amount, sizeof(amount), "%.2f", r.amount / 100.0);
    SetAmount(amount);
    ::SetWindowTextA(dialog.GetDlgItem(IDC_ITEM_ACCOUNT), r.user);
    SetText(IDC_ITEM_PASSWORD, r.password);
    SetText(IDC_ITEM_REENTER, r.reenter);
    EXPECT_EQ(dialog.ValidateInputs(), r.code);
    EXPECT_EQ(dialog.ErrorText(), r.message);
    // OK is enabled exactly when the code is 0, and the message shows exactly when it is not.
    EXPECT_EQ(::IsWindowEnabled(dialog.GetDlgItem(IDOK)) != 0, r.code == 0);
    EXPECT_EQ(::IsWindowVisible(dialog.GetDlgItem(IDC_ITEM_MESSAGE)) != 0, r.code != 0);
  }
  // An empty amount reads as 0 and is caught.
  SetAmount("");
  EXPECT_EQ(dialog.ValidateInputs(), 1017);
  // Live auctions and classified ads never bid.
  a->ListingKind = kListingLive;
  // A live listing never enables OK, even with valid fields.
  EXPECT_FALSE(CItemDlg::Validate(a, {500, "sniper", "pw", "pw"}).okEnabled);
  // Code 0 even for 100 cents and empty fields: such listings skip the field checks.
  EXPECT_EQ(CItemDlg::Validate(a, {100, "", "", ""}).code, 0);
}

// PlaceBidAction returns kStayOpen when something stops the bid and 0 when the snipe is stored.
// The numbers in the comments are answers of the model's bid check.
TEST_F(ItemDlgTest, EachAnswerOfTheBidCheckStopsOrGoesOn) {
  // 3: below the minimum, a balloon over the amount.
  CAuctionItem* a = Make("200000001", 500);
  // One bid raises the minimum to the price plus its increment, $5.50, so $5.00 is refused.
  a->BidCount = 1;
  Open(a);
  SetAmount("5.00");
  EXPECT_EQ(dialog.PlaceBidAction(CItemDlg::kModeBid), CItemDlg::kStayOpen);
  EXPECT_STREQ(GetBalloonText(), "Unable to place a bid\nPlease enter ($) 5.50 or above ");
  EXPECT_EQ(a->SnipeKind, 0);
  // 4: the bid time has passed, a balloon over the minutes.
  SetAmount("9.00");
  // A lead of 20 days, 28800 minutes.
  dialog.SetDlgItemInt(IDC_ITEM_MINUTES, 20 * 24 * 60);
  EXPECT_EQ(dialog.PlaceBidAction(CItemDlg::kModeBid), CItemDlg::kStayOpen);
  EXPECT_STREQ(GetBalloonText(), "Expired or unrecognized bid date\nUnable to place a bid");
  // Put back so that the later cases are not stopped by the date.
  dialog.SetDlgItemInt(IDC_ITEM_MINUTES, 0);
  // 2: above the Buy It Now price and the warning answered No.
  a->BuyItNowPrice = 800;
  // Buy It Now of $8.00 is below the $9.00 amount, so the warning is asked; No stops the bid.
  g_answers = {IDNO};
  EXPECT_EQ(dialog.PlaceBidAction(CItemDlg::kModeBid), CItemDlg::kStayOpen);
  EXPECT_EQ(g_asked.back(), "Maximum bid is above Buy It Now price, are you sure you want to continue?");
  a->BuyItNowPrice = 0;
  // 7: a web snipe without its login.
  GetAuctionListServices().HasWebSnipeCredentials = [] { return false; };
  dialog.CheckDlgButton(IDC_ITEM_WEB_SNIPE, BST_CHECKED);
  g_asked.clear();
  EXPECT_EQ(dialog.PlaceBidAction(CItemDlg::kModeBid), CItemDlg::kStayOpen);
  ASSERT_EQ(g_asked.size(), 1u);
  dialog.CheckDlgButton(IDC_ITEM_WEB_SNIPE, BST_UNCHECKED);
  EXPECT_EQ(a->SnipeKind, 0);

  // 1: the group's winning limit is reached; No clears the snipe.
  CBidGroup* group = GetBidGroupList().AddGroup();
  // A limit of 1 with one won member in the group means the limit is reached. The snipe stored on
  // the auction gives No something to clear.
  group->WinLimit = 1;
  CAuctionItem* won = Make("200000009", 100);
  won->State = kStateWon;
  won->GroupId = a->GroupId = group->GroupId;
  a->SnipeKind = kSnipeAtBidTime;
  a->MaxBid = 1000;
  g_asked.clear();
  // The first question is answered Cancel and its text is not checked; the second, the note, is
  // answered No.
  g_answers = {IDCANCEL, IDNO};
  EXPECT_EQ(dialog.PlaceBidAction(CItemDlg::kModeBid), CItemDlg::kStayOpen);
  ASSERT_EQ(g_asked.size(), 2u);
  EXPECT_EQ(g_asked[1].rfind("Note that bid may be cancelled if you are the current high bidder", 0), 0u);
  EXPECT_EQ(a->SnipeKind, 0);
  EXPECT_EQ(a->MaxBid, 0);
  // Yes goes on and stores the snipe.
  g_asked.clear();
  g_answers = {IDCANCEL, IDYES};
  EXPECT_EQ(dialog.PlaceBidAction(CItemDlg::kModeBid), 0);
  EXPECT_EQ(a->SnipeKind, kSnipeAtBidTime);
  // 900 because the amount box still holds "9.00" from the earlier case.
  EXPECT_EQ(a->MaxBid, 900);
  // Only the limit is reset; the group stays in the list.
  group->WinLimit = 0;
}

// Cents must fit a 32-bit int. 21474836.47 becomes 2147483647 and is taken; one cent more is
// refused, as are text, empty and negative amounts.
TEST_F(ItemDlgTest, AnAmountThatDoesNotFitIsRefusedAndNothingIsStored) {
  struct Case {
    const char* typed;
    bool taken;
    int cents;
  } cases[] = {
      {"abc", false, 0},
      {"", false, 0},
      {"-4.00", false, 0},
      {"21474836.48", false, 0},  // 2^31 cents
      {"99999999999999", false, 0},
      {"21474836.47", true, 2147483647},
      {"7.25", true, 725},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A different number for each case: "2000001" followed by 10, 11 and so on gives "200000110",
    // "200000111".
    const std::string number = "2000001" + std::to_string(10 + n++);
    CAuctionItem* a = Make(number.c_str(), 500);
    // A refused amount must leave this 650 in place.
    a->MaxBid = 650;
    Open(a);
    // Emptied first, so each case starts from what it types rather than from the initial amount.
    SetAmount("");
    SetAmount(c.typed);
    const int answer = dialog.PlaceBidAction(CItemDlg::kModeBid);
    if (c.taken) {
      EXPECT_EQ(answer, 0);
      EXPECT_EQ(a->MaxBid, c.cents);
      EXPECT_EQ(a->SnipeKind, kSnipeAtBidTime);
    } else {
      EXPECT_EQ(answer, CItemDlg::kStayOpen);
      EXPECT_EQ(a->MaxBid, 650);
      EXPECT_EQ(a->SnipeKind, 0);
      // The field says why, by name.
      EXPECT_EQ(dialog.ValidateInputs(), 1017);
      EXPECT_NE(dialog.ErrorText().find("My max bid"), std::string::npos) << dialog.ErrorText();
      EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(IDOK)));
    }
    // A fresh dialog for each case, opened at the top of the loop.
    dialog.DestroyWindow();
  }
  // Too large says so rather than asking for more.
  CAuctionItem* a = Make("200000199", 500);
  Open(a);
  SetAmount("99999999999999");
  EXPECT_EQ(dialog.ValidateInputs(), 1017);
  // Too large names the upper bound instead of asking for more.
  EXPECT_EQ(dialog.ErrorText(),
            "<center><font color=\"red\">My max bid: Please enter at most 21474836.47</font></center>");
}

TEST_F(ItemDlgTest, ConfirmationsFollowTheOptionAndTheKind) {
  CAuctionItem* a = Make("200000001", 500);
  Open(a);
  SetAmount("7.25");
  dialog.SetDlgItemInt(IDC_ITEM_MINUTES, 1);
  dialog.SetDlgItemInt(IDC_ITEM_SECONDS, 5);
  EXPECT_EQ(dialog.PlaceBidAction(CItemDlg::kModeBid), 0);
  EXPECT_TRUE(g_asked.empty());
  EXPECT_EQ(a->SnipeKind, kSnipeAtBidTime);
  EXPECT_EQ(a->MaxBid, 725);
  // 1 minute and 5 seconds: 1*60 + 5 = 65.
  EXPECT_EQ(a->LeadSeconds, 65);
  EXPECT_STREQ(a->BidUserId, "sniper");
  EXPECT_EQ(g_signIns, 0);  // a known account with its own password

  // An instant bid is always confirmed; No stores nothing.
  CAuctionItem* b = Make("200000002", 500);
  // The previous dialog is closed and a new one opened over the second auction.
  dialog.DestroyWindow();
  Open(b);
  // The radios are switched without a notice; the kind of the action depends on their state when
  // PlaceBidAction is called.
  dialog.CheckDlgButton(IDC_ITEM_SNIPE, BST_UNCHECKED);
  dialog.CheckDlgButton(IDC_ITEM_INSTANT, BST_CHECKED);
  g_answers = {IDNO};
  EXPECT_EQ(dialog.PlaceBidAction(CItemDlg::kModeBid), CItemDlg::kStayOpen);
  ASSERT_EQ(g_asked.size(), 1u);
  // $5.00 is the initial amount: with no bids, the minimum is the price.
  EXPECT_EQ(
      g_asked[0],
      "Are you sure you want to place an instant bid on this item\r\n200000002 Leica lens \r\nBid $5.00  ?");
  EXPECT_EQ(b->SnipeKind, 0);

  // ConfirmBid on asks for a snipe too.
  GetAppSettings().ConfirmBid = 1;
  dialog.CheckDlgButton(IDC_ITEM_INSTANT, BST_UNCHECKED);
  dialog.CheckDlgButton(IDC_ITEM_SNIPE, BST_CHECKED);
  g_asked.clear();
  g_answers = {IDNO};
  EXPECT_EQ(dialog.PlaceBidAction(CItemDlg::kModeBid), CItemDlg::kStayOpen);
  ASSERT_EQ(g_asked.size(), 1u);
  // Only the start of the question is checked.
  EXPECT_EQ(g_asked[0].rfind("Are you sure you want to place a snipe bid on this item:\r\n", 0), 0u);
}

TEST_F(ItemDlgTest, ImmediatePaymentBuyItNowOpensTheConfirmationAndStoresNothing) {
  CAuctionItem* a = Make("200000001", 500);
  // Buy It Now and Best Offer with no bid form, and immediate payment required.
  a->ActionFlags = kActionBuyItNow | kActionBestOffer;
  a->BuyItNowPrice = 1999;
  a->SetImmediatePayment(1);
  Open(a);
  EXPECT_TRUE(::IsWindowVisible(dialog.GetDlgItem(IDC_ITEM_BUY_IT_NOW)));
  EXPECT_FALSE(::IsWindowVisible(dialog.GetDlgItem(IDOK)));  // no bid form
  // The immediate-payment question gets the default Yes, since no answers are queued. The dialog
  // then opens a confirmation address with the item, 1999 cents as 19.99, and quantity 1.
  Click(IDC_ITEM_BUY_IT_NOW);
  ASSERT_EQ(g_asked.size(), 1u) << g_asked.front();
  EXPECT_EQ(
      g_asked[0].rfind("This auction requires immediate payment.\r\nWould you like to continue?\r\n", 0), 0u);
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_NE(g_opened[0].find("?MfcISAPICommand=BinConfirm&fb=1&item=200000001&price=19.99&quantity=1"),
            std::string::npos)
      << g_opened[0];
  // Nothing is stored and the dialog stays open.
  EXPECT_EQ(a->SnipeKind, 0);
  EXPECT_NE(dialog.m_hWnd, nullptr);
  // Best Offer opens a second address of its own.
  Click(IDC_ITEM_BEST_OFFER);
  ASSERT_EQ(g_opened.size(), 2u);
  EXPECT_NE(g_opened[1].find("?MakeBestOffer&rev=7&itemId=200000001"), std::string::npos);
}

TEST_F(ItemDlgTest, AFailedSignInAsksAndOnlyYesStoresTheSnipe) {
  CAuctionItem* a = Make("200000001", 500);
  Open(a);
  ::SetWindowTextA(dialog.GetDlgItem(IDC_ITEM_ACCOUNT), "stranger");
  SetText(IDC_ITEM_PASSWORD, "x");
  SetText(IDC_ITEM_REENTER, "x");
  g_signInResult = 0;
  // No and Cancel both leave the dialog open with nothing stored.
  for (int answer : {IDNO, IDCANCEL}) {
    g_answers = {answer};
    EXPECT_EQ(dialog.PlaceBidAction(CItemDlg::kModeBid), CItemDlg::kStayOpen);
    EXPECT_EQ(a->SnipeKind, 0);
  }
  g_answers = {IDYES};
  EXPECT_EQ(dialog.PlaceBidAction(CItemDlg::kModeBid), 0);
  EXPECT_EQ(a->SnipeKind, kSnipeAtBidTime);
  EXPECT_STREQ(a->BidUserId, "stranger");
  // Three attempts, one sign-in test each.
  EXPECT_EQ(g_signIns, 3);
}

namespace {
// Takes the data lock on another thread when the confirmation is asked
// (after the bid check, before the snipe is stored) and keeps it.
struct LockHolder {
  // Manual-reset events created unsignalled. Once set, they stay set for every later wait.
  HANDLE take = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE taken = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = nullptr;
};
// A global, because AskUser takes a plain function with no captured state.
LockHolder* g_holder = nullptr;
int AnswerAndLock(HWND window, const char* text, const char* caption, UINT type) {
  // Only the first question hands over the lock: later ones find taken already set and go straight
  // to Answer.
  if (g_holder != nullptr && ::WaitForSingleObject(g_holder->taken, 0) != WAIT_OBJECT_0) {
    ::SetEvent(g_holder->take);
    ::WaitForSingleObject(g_holder->taken, INFINITE);
  }
  return Answer(window, text, caption, type);
}
}  // namespace

// ConfirmBid on puts a question between the bid check and the store. The other thread takes the
// data lock at that question.
TEST_F(ItemDlgTest, ASnipeThatCannotBeStoredIsNeverReportedAsPlaced) {
  CAuctionItem* a = Make("200000001", 500);
  Open(a);
  GetAppSettings().ConfirmBid = 1;
  LockHolder holder;
  g_holder = &holder;
  GetAuctionListServices().AskUser = &AnswerAndLock;
  // The thread waits for take, acquires the data lock, signals taken, and holds the lock until
  // done is set.
  holder.thread = ::CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        auto* h = static_cast<LockHolder*>(p);
        ::WaitForSingleObject(h->take, INFINITE);
        AcquireLock(kLockData);
        ::SetEvent(h->taken);
        ::WaitForSingleObject(h->done, INFINITE);
        ReleaseLock(kLockData);
        return 0;
      },
      &holder, 0, nullptr);
  // After this returns, take is set as well, so the thread cannot wait forever if no question
  // came; done then lets it release the lock.
  const int answer = dialog.PlaceBidAction(CItemDlg::kModeBid);
  ::SetEvent(holder.take);
  ::SetEvent(holder.done);
  ::WaitForSingleObject(holder.thread, INFINITE);
  // The handles are closed only after the thread has ended.
  for (HANDLE h : {holder.thread, holder.take, holder.taken, holder.done}) ::CloseHandle(h);
  g_holder = nullptr;
  EXPECT_EQ(answer, CItemDlg::kStayOpen);
  EXPECT_EQ(a->SnipeKind, 0);
  // The confirmation, then a report naming the item that could not be stored.
  ASSERT_EQ(g_asked.size(), 2u);
  EXPECT_EQ(g_asked[0].rfind("Are you sure you want to place a snipe bid", 0), 0u);
  EXPECT_NE(g_asked[1].find("200000001"), std::string::npos);
  EXPECT_NE(g_asked[1].find("could not be stored"), std::string::npos);
}

TEST_F(ItemDlgTest, AnAmountOverTheLimitShowsItsTotalRefused) {
  CAuctionItem* a = Make("200000197", 500);
  a->ShippingCost = 450;
  Open(a);
  SetAmount("5.00");
  // Shipping 4.50 plus amount 5.00 gives 9.50; later, 6.00 gives 10.50.
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_ITEM_TOTAL)), "Total: $9.50");
  // Refused as the field's check says: no total of the shipping alone.
  SetAmount("99999999999999");
  // The refused amount shows as refused, not as the shipping alone.
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_ITEM_TOTAL)), "Total: refused");
  SetAmount("6.00");
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_ITEM_TOTAL)), "Total: $10.50");
}

TEST_F(ItemDlgTest, TheNumberBoxesShowTheirFiguresAtTheRightEdge) {
  CAuctionItem* a = Make("200000196", 500);
  // With a quantity of 3, the quantity box accepts the 2 typed below.
  a->Quantity = 3;  // the quantity box takes input
  Open(a);
  SetAmount("7");
  dialog.SetDlgItemInt(IDC_ITEM_QUANTITY, 2);
  dialog.SetDlgItemInt(IDC_ITEM_MINUTES, 1);
  dialog.SetDlgItemInt(IDC_ITEM_SECONDS, 5);
  {
    // The dialog as it shows, beside the test program, for a look by eye.
    ::RedrawWindow(dialog.m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    CWindowCapture shot;
    // The screenshot is saved only if the capture works; nothing checks it.
    if (shot.CaptureScreen(dialog.m_hWnd)) shot.SaveBmp("ItemDialogNumbers.bmp");
  }
  for (int id : {IDC_ITEM_AMOUNT, IDC_ITEM_QUANTITY, IDC_ITEM_MINUTES, IDC_ITEM_SECONDS}) {
    SCOPED_TRACE(id);
    HWND box = dialog.GetDlgItem(id);
    // Each box has the right-align style.
    EXPECT_TRUE(::GetWindowLongA(box, GWL_STYLE) & ES_RIGHT);
    CWindowCapture capture;
    ASSERT_TRUE(capture.Render(box));
    // The figures' ink: every dark pixel stands in the right half.
    int darkLeft = capture.Width(), dark = 0;
    for (int y = 0; y < capture.Height(); ++y)
      for (int x = 0; x < capture.Width(); ++x) {
        const COLORREF c = capture.Pixel(x, y);
        // A pixel counts as dark when its channels sum below 288.
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96) {
          ++dark;
          darkLeft = std::min(darkLeft, x);
        }
      }
    ASSERT_GT(dark, 0) << "the figure is drawn";
    // The leftmost dark pixel must lie past the middle; with a width of 80 it must be beyond 40.
    EXPECT_GT(darkLeft, capture.Width() / 2);
  }
}

// The account chosen in the dialog while another task holds the accounts'
// lock past its wait: the auction keeps its account and password, no field
// is emptied, and the user is told; once free the same choice is stored.
TEST_F(ItemDlgTest, AnAccountChosenWhileTheAccountsAreBusyLeavesTheAuctionsAccount) {
  // Two accounts besides the fixture's "sniper".
  auto* olduser = new CEbayAccount();
  olduser->SetUserName("olduser");
  olduser->SetPassword("oldpw");
  auto* newuser = new CEbayAccount();
  newuser->SetUserName("newuser");
  newuser->SetPassword("newpw");
  AccountsOf(GetAppSettings()).Add(olduser);
  AccountsOf(GetAppSettings()).Add(newuser);
  CAuctionItem* a = Make("200000001", 500);
  // The auction is bound to olduser, with olduser's password stored on it.
  a->SetBidUserId("olduser", 0);
  CopyItemText(a->BidPassword, "oldpw");
  Open(a);
  HWND combo = dialog.GetDlgItem(IDC_ITEM_ACCOUNT);
  EXPECT_EQ(Text(combo), "olduser");
  // Finds the exact name, selects it and sends the selection change, as a user's choice would.
  const auto choose = [&](const char* name) {
    const LRESULT at =
        ::SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    ASSERT_GE(at, 0);
    ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ITEM_ACCOUNT, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo));
  };
  {
    // The settings lock is held only for this block, so the choice is made while busy.
    HeldLock busy(kLockSettings);
    ASSERT_TRUE(busy.Held());
    choose("newuser");
  }
  // The auction keeps its account and password, and one question says nothing changed.
  EXPECT_STREQ(a->BidUserId, "olduser");
  EXPECT_STREQ(a->BidPassword, "oldpw");
  ASSERT_EQ(g_asked.size(), 1u);
  EXPECT_NE(g_asked[0].find("Nothing was changed"), std::string::npos) << g_asked[0];
  // The fields show the auction's account again, none of them emptied.
  EXPECT_TRUE(PumpUntil([&] { return Text(combo) == "olduser"; }, 5000)) << Text(combo);
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_ITEM_PASSWORD)), "oldpw");
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_ITEM_REENTER)), "oldpw");

  // The lock is free now: the same choice is stored, with no new question.
  choose("newuser");
  EXPECT_STREQ(a->BidUserId, "newuser");
  EXPECT_STREQ(a->BidPassword, "newpw");
  EXPECT_EQ(g_asked.size(), 1u);
  dialog.DestroyWindow();
  AccountsOf(GetAppSettings()).Remove(olduser);  // the list deletes them
  AccountsOf(GetAppSettings()).Remove(newuser);
}

// The dialog opened while another task holds the accounts' lock past its
// wait: the account list cannot be filled then, and fills itself once the
// lock is free, keeping the auction's account chosen.
TEST_F(ItemDlgTest, AnAccountListOpenedWhileTheAccountsAreBusyFillsOnceFree) {
  CAuctionItem* a = Make("200000001", 500);
  // Held before Open, so the account list is filled while the lock is busy.
  HeldLock busy(kLockSettings);
  ASSERT_TRUE(busy.Held());
  Open(a);
  HWND combo = dialog.GetDlgItem(IDC_ITEM_ACCOUNT);
  EXPECT_EQ(::SendMessageA(combo, CB_GETCOUNT, 0, 0), 1) << "only the empty entry while busy";
  EXPECT_TRUE(IsAccountComboWaiting(combo));
  EXPECT_EQ(Text(combo), "sniper") << "the auction's (default) account is shown meanwhile";
  // Still busy a while longer: the list waits without blocking the window.
  EXPECT_TRUE(AnswersWhilePumping(dialog.m_hWnd));
  EXPECT_EQ(::SendMessageA(combo, CB_GETCOUNT, 0, 0), 1);
  busy.Release();
  // Once the lock is released, the count must reach 2 within 5 seconds.
  EXPECT_TRUE(PumpUntil([&] { return ::SendMessageA(combo, CB_GETCOUNT, 0, 0) == 2; }, 5000));
  EXPECT_FALSE(IsAccountComboWaiting(combo));
  // The auction's account is still the one selected.
  const LRESULT at = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  ASSERT_GE(at, 0);
  char chosen[64] = "";
  ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(chosen));
  EXPECT_STREQ(chosen, "sniper");
  EXPECT_EQ(Text(combo), "sniper");
  dialog.DestroyWindow();
}
