// The multiple-bid dialog as a real window over auction records: mixed
// currencies and all fixed-price refuse at once, the price range with and
// without "Auctions without a bid only", "Bid includes shipping" skipping an
// auction the amount less its shipping does not reach (storing the full
// amount on the others), the indeterminate web snipe box keeping each
// auction's own flag, the instant-bid question even when nothing
// qualifies, and what OK says when "Auctions without a bid only" left out
// auctions that hold a bid (staying open when it changed nothing).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/itemdialogs/MultipleBidDlg.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "base/SyncObjects.h"
#include "controls/tray/BalloonTip.h"
#include "resources/biddialogs_ids.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "site/Currency.h"
#include "tests/support/AuctionListAccess.h"

namespace {
// Every text passed to the AskUser hook, in call order; the tests compare the whole vector to see
// which questions and notices OK raised, and that none came where none is expected.
std::vector<std::string> g_asked;
// The reply the hook gives to every question; SetUp resets it to IDYES, and a test sets IDNO to
// make the dialog take the declining branch.
int g_answer = IDYES;
// Stands in for AskUser: it records the text and returns g_answer without showing a window, so a
// modal question never blocks the test.
int Answer(HWND, const char* text, const char*, UINT) {
  g_asked.push_back(text);
  return g_answer;
}
// Reads a control's caption into a 1024-byte buffer; longer text is cut by GetWindowTextA, and a
// failed read returns the empty initial string.
std::string Text(HWND window) {
  char text[1024] = "";
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}
}  // namespace

// Each test makes auction records it owns, lists them in the global auction list, and drives the
// dialog; TearDown takes them out of the list and puts back the services, the lead time and the
// sync objects.
class MultipleBidDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id in the scope keeps the named sync objects of test processes running side by
    // side apart.
    const std::string scope = ".multi" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    // The whole services struct is copied so TearDown restores every hook, not only the AskUser
    // one replaced here.
    saved = GetAuctionListServices();
    GetAuctionListServices().AskUser = &Answer;
    g_asked.clear();
    g_answer = IDYES;
    // A lead of 75 seconds is what the tests read back: the dialog shows it as 1 minute 15
    // seconds, and OK stores 75 as each sniped auction's LeadSeconds.
    savedLead = GetAppSettings().SpineTime;
    GetAppSettings().SpineTime = 75;
  }
  void TearDown() override {
    // The records are the test's: taken out of the collection again.
    CAuctionList& list = GetAuctionList();
    // IndexOf gives a negative index for a record that Make already detached in favour of a newer
    // one with the same number, so only records still listed are detached; the unique_ptr in
    // auctions then frees each one.
    for (const auto& a : auctions)
      if (const int at = ListedOf(list).IndexOf(a.get()); at >= 0) ListedOf(list).DetachAt(at);
    GetAuctionListServices() = saved;
    GetAppSettings().SpineTime = savedLead;
    // Closed last, once nothing touches the list any more.
    GetSyncObjects().CloseSyncObjects();
  }
  // Makes an open, auction-type record with its price in cents (500 is 5.00), in US dollars unless
  // another currency id is given, and with an end time far ahead so it counts as running.
  CAuctionItem* Make(const char* number, int price, int currency = kUsDollarId) {
    auctions.push_back(std::make_unique<CAuctionItem>());
    CAuctionItem* a = auctions.back().get();
    CopyItemText(a->ItemNumber, number);
    a->State = kStateOpen;
    a->ListingKind = kListingAuction;
    a->CurrentPrice = price;
    a->Currency = FindCurrency(currency);
    a->EndTime = CTime(2030, 1, 1, 0, 0, 0);
    // In the collection, where OK finds it again by its number (the
    // newest record of a number is the one found).
    CAuctionList& list = GetAuctionList();
    // A record of the same number already listed is detached first, so FindAuction in OK reaches
    // this record and not the stale one.
    if (CAuctionItem* older = list.FindAuction(number); older != nullptr)
      ListedOf(list).DetachAt(ListedOf(list).IndexOf(older));
    // The list holds only the pointer; the record stays owned by auctions.
    ListedOf(list).Add(a);
    return a;
  }
  // Fills the account and both password fields with the same text, so OK's credential checks pass
  // and only the amount and the auctions decide the outcome.
  void Credentials(CMultipleBidDlg& dialog) {
    ::SetWindowTextA(dialog.GetDlgItem(IDC_MULTI_ACCOUNT), "sniper");
    ::SetDlgItemTextA(dialog.m_hWnd, IDC_MULTI_PASSWORD, "hunter2");
    ::SetDlgItemTextA(dialog.m_hWnd, IDC_MULTI_REENTER, "hunter2");
  }
  // CheckDlgButton sends no notification, so the BN_CLICKED is sent by hand to make the dialog
  // react as to a click, for example by recomputing the price range or enabling the minutes.
  static void Check(CMultipleBidDlg& dialog, int id, UINT state) {
    ::CheckDlgButton(dialog.m_hWnd, id, state);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)));
  }

  AuctionListServices saved;
  int savedLead = 0;
  // Owns every record that Make creates; the auction list only points at them.
  std::vector<std::unique_ptr<CAuctionItem>> auctions;
};

// Both dialogs refuse before they show: DoModal returns IDCANCEL and the reason goes through
// AskUser, one message per dialog, in this order.
TEST_F(MultipleBidDlgTest, MixedCurrenciesAndAllFixedPriceCloseAtOnce) {
  CAuctionItem* a = Make("110000000001", 500);
  // Currency id 2 against the US dollar default makes the pair mixed.
  CAuctionItem* b = Make("110000000002", 700, 2);
  CMultipleBidDlg mixed({a, b}, nullptr);
  EXPECT_EQ(mixed.DoModal(), IDCANCEL);
  CAuctionItem* c = Make("110000000003", 500);
  CAuctionItem* d = Make("110000000004", 700);
  // With both fixed price there is no auction left to bid on.
  c->ListingKind = d->ListingKind = kListingFixedPrice;
  CMultipleBidDlg fixed({c, d}, nullptr);
  EXPECT_EQ(fixed.DoModal(), IDCANCEL);
  EXPECT_EQ(g_asked,
            (std::vector<std::string>{"Can not place multiple bids on auctions in different currencies.",
                                      "Can not place multiple bids on fixed price auctions."}));
}

// Ticked by default, the range spans a and b only (5.00 to 9.00); unticking adds the sniped
// auction (20.00); the won auction never counts, though its 1.00 would be the lowest.
TEST_F(MultipleBidDlgTest, PriceRangeFollowsAuctionsWithoutABidOnly) {
  CAuctionItem* a = Make("110000000001", 500);
  CAuctionItem* b = Make("110000000002", 900);
  CAuctionItem* sniped = Make("110000000003", 2000);
  sniped->SnipeKind = kSnipeAtBidTime;
  CAuctionItem* closed = Make("110000000004", 100);
  closed->State = kStateWon;
  CMultipleBidDlg dialog({a, b, sniped, closed}, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_MULTIPLE_BID, nullptr));
  // Only the frame of the caption is checked: it starts with "My max bid (" and ends with ")",
  // whatever currency symbol lies between.
  const std::string symbol = Text(dialog.GetDlgItem(IDC_MULTI_AMOUNT_CAPTION));
  EXPECT_EQ(symbol.rfind("My max bid (", 0), 0u);
  EXPECT_EQ(symbol.back(), ')');
  std::string range = Text(dialog.GetDlgItem(IDC_MULTI_RANGE));
  EXPECT_NE(range.find(") 5.00 - 9.00"), std::string::npos) << range;
  // The amount starts at the lowest minimum of the range, 5.00.
  EXPECT_EQ(dialog.AmountEdit().GetAmount(), 5.0);
  // 75 seconds of lead from SetUp split into 1 minute and 15 seconds.
  EXPECT_EQ(dialog.GetDlgItemInt(IDC_MULTI_MINUTES), 1);
  EXPECT_EQ(dialog.GetDlgItemInt(IDC_MULTI_SECONDS), 15);
  // Unticking brings in the auction that already has a snipe, so the top becomes 20.00 while the
  // bottom stays 5.00, the won auction still left out.
  Check(dialog, IDC_MULTI_WITHOUT_BID_ONLY, BST_UNCHECKED);
  range = Text(dialog.GetDlgItem(IDC_MULTI_RANGE));
  EXPECT_NE(range.find(") 5.00 - 20.00"), std::string::npos) << range;
  EXPECT_TRUE(::GetWindowLongA(dialog.GetDlgItem(IDC_MULTI_PASSWORD), GWL_STYLE) & ES_PASSWORD);
  EXPECT_TRUE(::GetWindowLongA(dialog.GetDlgItem(IDC_MULTI_REENTER), GWL_STYLE) & ES_PASSWORD);
  // The minutes follow the snipe radio.
  Check(dialog, IDC_MULTI_SNIPE, BST_UNCHECKED);
  Check(dialog, IDC_MULTI_INSTANT, BST_CHECKED);
  // With the instant radio chosen, the minutes are disabled.
  EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(IDC_MULTI_MINUTES)));
  dialog.DestroyWindow();
}

// One open dialog, one row per state: OK is enabled only with a non-empty account, a non-empty
// password equal to its re-entry (compared with case, so "pw" and "pW" differ) and an amount above
// zero.
TEST_F(MultipleBidDlgTest, OkNeedsAnAmountAnAccountAndMatchingPasswords) {
  CAuctionItem* a = Make("110000000001", 500);
  CMultipleBidDlg dialog({a}, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_MULTIPLE_BID, nullptr));
  struct Row {
    const char* user;
    const char* password;
    const char* reenter;
    double amount;
    bool ok;
  } rows[] = {
      {"sniper", "pw", "pw", 5.0, true},  {"", "pw", "pw", 5.0, false},       {"sniper", "", "", 5.0, false},
      {"sniper", "pw", "pW", 5.0, false}, {"sniper", "pw", "pw", 0.0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.user);
    ::SetWindowTextA(dialog.GetDlgItem(IDC_MULTI_ACCOUNT), r.user);
    // SetWindowTextA raises no CBN_EDITCHANGE, so it is sent by hand for the dialog to re-check
    // the account.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MULTI_ACCOUNT, CBN_EDITCHANGE),
                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_MULTI_ACCOUNT)));
    ::SetDlgItemTextA(dialog.m_hWnd, IDC_MULTI_PASSWORD, r.password);
    ::SetDlgItemTextA(dialog.m_hWnd, IDC_MULTI_REENTER, r.reenter);
    dialog.AmountEdit().SetAmount(r.amount);
    // The EN_CHANGE comes after every field is set, so the OK state read next reflects the whole
    // row.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MULTI_AMOUNT, EN_CHANGE), 0);
    EXPECT_EQ(::IsWindowEnabled(dialog.GetDlgItem(IDOK)) != 0, r.ok);
  }
  dialog.DestroyWindow();
}

TEST_F(MultipleBidDlgTest, ShippingIsSubtractedForTheComparisonOnlyAndWebSnipesKeepTheirOwnFlag) {
  CAuctionItem* cheap = Make("110000000001", 500);
  CAuctionItem* shipped = Make("110000000002", 900);
  shipped->ShippingCost = 200;
  CAuctionItem* freeShipping = Make("110000000003", 950);
  freeShipping->ShippingCost = -1;  // FREE subtracts nothing
  // Only this auction has the web snipe flag set, so the selection mixes set and clear flags.
  freeShipping->ItemFlags |= kItemWebSnipePending;
  CMultipleBidDlg dialog({cheap, shipped, freeShipping}, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_MULTIPLE_BID, nullptr));
  // The mixed flags show as indeterminate; left that way, OK keeps each auction's own flag rather
  // than setting or clearing all.
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_MULTI_WEB_SNIPE), static_cast<UINT>(BST_INDETERMINATE));
  Credentials(dialog);
  Check(dialog, IDC_MULTI_INCLUDES_SHIPPING, BST_CHECKED);
  dialog.AmountEdit().SetAmount(10.0);
  // wParam is IDOK alone, its high word 0 being BN_CLICKED, as a click on OK sends.
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  // The dialog closing shows that OK accepted.
  EXPECT_FALSE(dialog.IsWindow());
  EXPECT_EQ(g_asked, std::vector<std::string>{});  // 10.00 reaches every minimum
  EXPECT_EQ(cheap->SnipeKind, kSnipeAtBidTime);
  // 1000 cents: the full 10.00 is stored; shipping counted only in the comparison.
  EXPECT_EQ(cheap->MaxBid, 1000) << "the full amount";
  EXPECT_EQ(cheap->LeadSeconds, 75);
  EXPECT_STREQ(cheap->BidUserId, "sniper");
  EXPECT_EQ(shipped->SnipeKind, kSnipeNone) << "9.00 is above 10.00 less 2.00 shipping";
  EXPECT_EQ(freeShipping->SnipeKind, kSnipeAtBidTime);
  EXPECT_EQ(freeShipping->MaxBid, 1000);
  EXPECT_NE(freeShipping->ItemFlags & kItemWebSnipePending, 0) << "its own web snipe flag";
  EXPECT_EQ(cheap->ItemFlags & kItemWebSnipePending, 0);
}

// First an amount of 1.00 below both minimums raises the minimum question, and No keeps the dialog
// open; then instant bidding asks its question although nothing qualifies, and No again stores
// nothing.
TEST_F(MultipleBidDlgTest, BelowTheMinimumAsksAndInstantBidAsksEvenWhenNothingQualifies) {
  CAuctionItem* a = Make("110000000001", 500);
  CAuctionItem* b = Make("110000000002", 900);
  CMultipleBidDlg dialog({a, b}, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_MULTIPLE_BID, nullptr));
  Credentials(dialog);
  dialog.AmountEdit().SetAmount(1.0);
  g_answer = IDNO;
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  ASSERT_EQ(g_asked.size(), 1u);
  // rfind at 0 tests only that the message starts with this sentence; what follows is not checked.
  EXPECT_EQ(g_asked[0].rfind("Bid is below the current minimum price for some items.", 0), 0u);
  EXPECT_TRUE(dialog.IsWindow()) << "No stays in the dialog";

  g_asked.clear();
  g_answer = IDYES;
  Check(dialog, IDC_MULTI_SNIPE, BST_UNCHECKED);
  Check(dialog, IDC_MULTI_INSTANT, BST_CHECKED);
  // Nothing qualifies (every auction already has a snipe): still asked.
  a->SnipeKind = b->SnipeKind = kSnipeAtBidTime;
  dialog.AmountEdit().SetAmount(20.0);
  g_answer = IDNO;
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(g_asked, std::vector<std::string>{"Are you sure you want to bid now on this items?"});
  EXPECT_TRUE(dialog.IsWindow());
  // After No, the auction keeps its MaxBid of 0.
  EXPECT_EQ(a->MaxBid, 0);
  dialog.DestroyWindow();
}

// Each text is typed into the amount field of a fresh dialog and OK is pressed; a refused text
// keeps the dialog open, stores nothing, asks nothing and shows a balloon naming the field.
TEST_F(MultipleBidDlgTest, AmountsThatDoNotFitAreRefusedByNameAndNothingIsStored) {
  struct Case {
    const char* typed;
    bool taken;
    int cents;
    const char* refusal;  // after the field's name
  } cases[] = {
      {"abc", false, 0, "please enter an amount"},
      {"", false, 0, "please enter an amount"},
      {"-4.00", false, 0, "please enter an amount"},                               // the field takes no sign
      {"21474836.48", false, 0, "please enter an amount of at most 21474836.47"},  // 2^31 cents
      {"99999999999999", false, 0, "please enter an amount of at most 21474836.47"},
      {"21474836.47", true, 2147483647, ""},
      {"7.25", true, 725, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The numbers run 1100000210, 1100000211 and so on, so no case replaces the record of an
    // earlier one.
    const std::string number = "11000002" + std::to_string(10 + n++);
    CAuctionItem* a = Make(number.c_str(), 500);
    CMultipleBidDlg dialog({a}, nullptr);
    ASSERT_TRUE(dialog.Create(IDD_MULTIPLE_BID, nullptr));
    // Removes any balloon left over, so the check below reads only the one this OK raises.
    DestroyBalloon();
    Credentials(dialog);
    // The field is emptied first, so the typed text is not added to the amount the dialog put
    // there on opening.
    dialog.AmountEdit().SetValueText("", 0, 0);
    dialog.AmountEdit().SetValueText(c.typed, 1, 0);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    if (c.taken) {
      EXPECT_FALSE(dialog.IsWindow());
      // 21474836.47 becomes 2147483647 cents, the largest int, and 7.25 becomes 725.
      EXPECT_EQ(a->MaxBid, c.cents);
      EXPECT_EQ(a->SnipeKind, kSnipeAtBidTime);
    } else {
      EXPECT_TRUE(dialog.IsWindow());
      EXPECT_EQ(a->MaxBid, 0);
      EXPECT_EQ(a->SnipeKind, kSnipeNone);
      // The balloon names the field, "My max bid: ", then gives the refusal from the table.
      EXPECT_EQ(std::string(GetBalloonText()), std::string("My max bid: ") + c.refusal);
      // The text after << is built only when the expectation fails, that is when g_asked holds an
      // element, so front() has one to read.
      EXPECT_TRUE(g_asked.empty()) << g_asked.front();
      dialog.DestroyWindow();
    }
    DestroyBalloon();
  }
  // A sign that reaches the check (typed before the field could drop it) is
  // refused too.
  int cents = 1;
  // Called directly, the check refuses a sign with its own message, "above 0", unlike the field,
  // which drops the sign and asks for an amount.
  EXPECT_EQ(CMultipleBidDlg::CheckTypedAmount("-4.00", &cents), "My max bid: please enter an amount above 0");
  EXPECT_EQ(CMultipleBidDlg::CheckTypedAmount("21474836.48", &cents),
            "My max bid: please enter an amount of at most 21474836.47");
  // An empty result means accepted; 12.5 with one decimal digit gives 1250 cents.
  EXPECT_EQ(CMultipleBidDlg::CheckTypedAmount("12.5", &cents), "");
  EXPECT_EQ(cents, 1250);
}

namespace {
// The notice OK gives when "Auctions without a bid only" left out every auction.
const char kNothingChanged[] =
    "No auction was changed: each already has a bid (untick \"Auctions without a bid only\" to change "
    "them)";
}  // namespace

// Both auctions hold a snipe of 1210.00; ticked, OK changes neither, says so and stays open;
// unticked, the same OK stores 12.00 on both and closes without a word.
TEST_F(MultipleBidDlgTest, OkThatChangesNothingBecauseEachHoldsABidSaysSoAndStaysOpen) {
  CAuctionItem* a = Make("110000000001", 500);
  CAuctionItem* b = Make("110000000002", 900);
  for (CAuctionItem* auction : {a, b}) {
    auction->SnipeKind = kSnipeAtBidTime;
    auction->MaxBid = 121000;
  }
  CMultipleBidDlg dialog({a, b}, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_MULTIPLE_BID, nullptr));
  ASSERT_EQ(dialog.IsDlgButtonChecked(IDC_MULTI_WITHOUT_BID_ONLY), static_cast<UINT>(BST_CHECKED));
  Credentials(dialog);
  // 12.00 reaches both current prices, 5.00 and 9.00, so no minimum question comes first.
  dialog.AmountEdit().SetAmount(12.0);
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(g_asked, std::vector<std::string>{kNothingChanged});
  EXPECT_TRUE(dialog.IsWindow()) << "the user can untick and press OK again";
  for (CAuctionItem* auction : {a, b}) {
    EXPECT_EQ(auction->MaxBid, 121000);
    EXPECT_EQ(auction->SnipeKind, kSnipeAtBidTime);
  }

  g_asked.clear();
  Check(dialog, IDC_MULTI_WITHOUT_BID_ONLY, BST_UNCHECKED);
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(g_asked, std::vector<std::string>{});
  EXPECT_FALSE(dialog.IsWindow());
  // 1200 cents replaces the 121000 each held before.
  EXPECT_EQ(a->MaxBid, 1200);
  EXPECT_EQ(b->MaxBid, 1200);
}

// Two auctions per case with an amount of 20.00: the table chooses which hold a bid (700 cents),
// whether the second is out of reach (50.00) and whether the box is ticked, and gives the expected
// notice and the dialog's state.
TEST_F(MultipleBidDlgTest, OkSaysHowManyItChangedAndHowManyItLeftOutForHoldingABid) {
  struct Case {
    const char* name;
    bool firstHoldsABid, secondHoldsABid;
    int secondPrice;  // above the amount: the amount does not reach it
    bool ticked;
    const char* told;  // empty: nothing said
    bool staysOpen;
  } cases[] = {
      {"both held", true, true, 900, true, kNothingChanged, true},
      {"both held, unticked", true, true, 900, false, "", false},
      {"one held", true, false, 900, true,
       "1 auction(s) changed; 1 skipped: each already has a bid (untick \"Auctions without a bid only\" to "
       "change them)",
       false},
      {"one held, the other out of reach", true, false, 5000, true,
       "No auction was changed; 1 skipped: each already has a bid (untick \"Auctions without a bid only\" "
       "to change them)",
       true},
      {"none held", false, false, 900, true, "", false},
      // Left out below its minimum after the question: silent, as always.
      {"none held, one out of reach", false, false, 5000, true, "", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two numbers per case, n going up twice, so the numbers of all cases differ.
    const std::string first = "1100000011" + std::to_string(10 + n++);
    const std::string second = "1100000011" + std::to_string(10 + n++);
    CAuctionItem* a = Make(first.c_str(), 500);
    CAuctionItem* b = Make(second.c_str(), c.secondPrice);
    a->SnipeKind = c.firstHoldsABid ? kSnipeAtBidTime : kSnipeNone;
    b->SnipeKind = c.secondHoldsABid ? kSnipeAtBidTime : kSnipeNone;
    a->MaxBid = c.firstHoldsABid ? 700 : 0;
    b->MaxBid = c.secondHoldsABid ? 700 : 0;
    CMultipleBidDlg dialog({a, b}, nullptr);
    ASSERT_TRUE(dialog.Create(IDD_MULTIPLE_BID, nullptr));
    Credentials(dialog);
    if (!c.ticked) Check(dialog, IDC_MULTI_WITHOUT_BID_ONLY, BST_UNCHECKED);
    // 2000 cents reaches 5.00 and 9.00 but not 50.00.
    dialog.AmountEdit().SetAmount(20.0);
    g_asked.clear();
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    // The question about the minimum comes first where one is out of reach.
    if (c.secondPrice > 2000) {
      ASSERT_FALSE(g_asked.empty());
      EXPECT_EQ(g_asked[0].rfind("Bid is below the current minimum price", 0), 0u);
      g_asked.erase(g_asked.begin());
    }
    // An empty told means OK must say nothing after the minimum question.
    EXPECT_EQ(g_asked, *c.told != '\0' ? std::vector<std::string>{c.told} : std::vector<std::string>{});
    EXPECT_EQ(dialog.IsWindow(), c.staysOpen);
    // The first is taken unless the box is ticked and it holds a bid; the second must also lie
    // within 2000 cents.
    const bool firstTaken = !(c.ticked && c.firstHoldsABid);
    const bool secondTaken = !(c.ticked && c.secondHoldsABid) && c.secondPrice <= 2000;
    EXPECT_EQ(a->MaxBid, firstTaken ? 2000 : 700);
    // A second auction that is not taken keeps 700 if it held a bid, else 0.
    EXPECT_EQ(b->MaxBid, secondTaken ? 2000 : (c.secondHoldsABid ? 700 : 0));
    // Only a dialog that stayed open is still there to destroy.
    if (dialog.IsWindow()) dialog.DestroyWindow();
  }
}
