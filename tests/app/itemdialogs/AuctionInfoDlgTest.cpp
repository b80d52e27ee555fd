// The detail texts of an auction and of a selection, and the detail panel
// as a real window: plain and linked bid counts, the seller's feedback
// forms, the reserve and unknown-bidder tooltips, the price history, the
// immediate-payment line, escaped page texts, the selection summary with
// summed prices, mixed currencies, the display currency with and without a
// rate, the picture requested once and looked for at most three times, the
// "AVDispCurrency" switch, the panel's colours, and a group chosen while the
// auctions are busy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/itemdialogs/AuctionDetailText.h"
#include "app/itemdialogs/AuctionPanelDlg.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionListServices.h"
#include "auctions/BidGroup.h"
#include "auctions/BidGroupList.h"
#include "base/RequestCodes.h"
#include "base/UiMessageCodes.h"
#include "resources/itemdetail_ids.h"
#include "tests/app/grid/GridFixture.h"
#include "site/SiteTable.h"
#include "tests/support/HeldLock.h"
#include "tests/support/WindowCapture.h"

namespace {

// Returns true when part occurs anywhere in text; an empty part always matches.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
// Checks the size first, so a tail longer than the text gives false instead of reaching compare
// with a start before the beginning.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A panel whose picture-file lookup is answered from pictureThere and counted in lookups, so no
// file on disk decides the picture tests.
class CountingPanel : public CAuctionPanelDlg {
public:
  CountingPanel() : CAuctionPanelDlg(nullptr) {}
  // Mutable because the overridden PictureFileExists is const but must still count each call.
  mutable int lookups = 0;
  bool pictureThere = false;

protected:
  bool PictureFileExists(const char*) const override {
    ++lookups;
    return pictureThere;
  }
};

// A visible 700 by 300 popup that serves as the parent window for the panels these tests create.
class Host : public CWnd {
public:
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    a.cx = 700;
    a.cy = 300;
    return Create(a);
  }
};

class AuctionInfoDlgTest : public ::testing::Test {
protected:
  // Sets up the lock objects and site table the grid code needs, makes the host window, then saves
  // the display settings and two currency rates that the tests overwrite.
  void SetUp() override {
    EnsureGridTestLocks();
    CAppSettings& settings = GetAppSettings();
    // The site table is global settings state, so it is filled only once and reused by later
    // tests.
    if (settings.Sites.IsEmpty()) FillSiteTable(settings.Sites);
    ASSERT_TRUE(host.Make());
    savedDisplay = settings.DisplayCurrency;
    savedShowIn = settings.ShowInCurrency;
    // The rates of currency-table entries 2 and 4 are saved here because tests change RateToUsd,
    // and TearDown puts them back for the next test.
    savedRate = GetCurrencyTable()[2].RateToUsd;
    savedEuro = GetCurrencyTable()[4].RateToUsd;
    // Each test starts with both switches at 0, so amounts appear in the site's currency unless a
    // test turns the display currency on.
    settings.DisplayCurrency = 0;
    settings.ShowInCurrency = 0;
  }
  void TearDown() override {
    CAppSettings& settings = GetAppSettings();
    settings.DisplayCurrency = savedDisplay;
    settings.ShowInCurrency = savedShowIn;
    GetCurrencyTable()[2].RateToUsd = savedRate;
    GetCurrencyTable()[4].RateToUsd = savedEuro;
    host.DestroyWindow();
  }
  // Adds an auction to the fixture's set with the given number and current price in cents; 500 is
  // shown as $5.00.
  CAuctionItem* Make(const char* number, int price) {
    CAuctionItem* a = set.Add(MakeAuction(number, "Leica lens"));
    a->CurrentPrice = price;
    return a;
  }
  AuctionSet set;
  Host host;
  int savedDisplay = 0, savedShowIn = 0;
  double savedRate = 0, savedEuro = 0;
};

}  // namespace

// Each row sets the fields that decide the bid, seller, reserve, history and payment texts on a
// fresh auction priced at 500, and checks the texts built from them.
TEST_F(AuctionInfoDlgTest, DetailTextsFollowTheAuctionsFields) {
  struct Row {
    const char* name;
    int bids, feedback, positive, itemFlags, startPrice, startBin, bin;
    bool bidsLinked;
    const char* sellerTail;
    const char* reserveTip;
    int reserveIcon;
    const char* history;
    bool immediate;
  } rows[] = {
      {"no bids", 0, -1, 0, 0, 0, 0, 0, false, "</a>", "", 0, "", false},
      {"bids and feedback", 5, 120, 9950, 0, 0, 0, 0, true, "</a> (120 | 99.50%)", "", 0, "", false},
      {"percentage only", 2, -1, 9800, kItemReserveNotMet, 0, 0, 0, true, "</a> (98.00%)", "Reserve not met",
       324, "", false},
      {"unknown bidder", 1, 7, 0, kItemHighBidderUnknown, 100, 0, 0, true, "</a> (7 | 0.00%)",
       "Uknown high bidder", 447, "History:\r\nStarting bid: $1.00 -> $5.00", false},
      {"buy it now history", 0, -1, 0, kItemImmediatePayment, 0, 900, 1200, false, "</a>", "", 0,
       "History\r\nStarting BuyItNow: $9.00 -> $12.00", true},
      {"both histories", 3, -1, 0, 0, 100, 900, 1200, true, "</a>", "", 0,
       "History:\r\nStarting bid: $1.00 -> $5.00\r\nStarting BuyItNow: $9.00 -> $12.00", false},
  };
  // SCOPED_TRACE puts the row's name on any failure inside the loop, so a failing row can be told
  // apart.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CAuctionItem* a = Make("123456789", 500);
    CopyItemText(a->Seller, "lens_shop");
    a->BidCount = r.bids;
    a->SellerFeedback = r.feedback;
    a->SellerPositive = r.positive;
    a->ItemFlags = r.itemFlags;
    a->StartPrice = r.startPrice;
    a->StartBuyItNowPrice = r.startBin;
    a->BuyItNowPrice = r.bin;
    const AuctionDetailTexts t = MakeAuctionDetailTexts(a);
    EXPECT_EQ(t.bidsLinked, r.bidsLinked);
    if (r.bidsLinked) {
      // rfind with a start of 0 tests only the front, so this passes only when the bids text
      // begins with the link.
      EXPECT_EQ(t.bids.rfind("<a href='", 0), 0u) << t.bids;
      EXPECT_TRUE(EndsWith(t.bids, "<font color=\"blue\"><u>" + std::to_string(r.bids) + "</u></font></a>"))
          << t.bids;
    } else {
      // Only rows with no bids are unlinked, so the plain text is always the zero count.
      EXPECT_EQ(t.bids, "0 bids");
    }
    // SellerPositive is in hundredths of a percent: 9950 ends in "(120 | 99.50%)" and 9800 with
    // feedback -1 ends in "(98.00%)". With feedback -1 and positive 0 nothing follows the link.
    EXPECT_TRUE(EndsWith(t.seller, std::string("<u>lens_shop</u></font>") + r.sellerTail)) << t.seller;
    EXPECT_EQ(t.reserveTip, r.reserveTip);
    EXPECT_EQ(t.reserveIcon, r.reserveIcon);
    // The history shows the start price and then the current price: StartPrice 100 against
    // CurrentPrice 500 gives "$1.00 -> $5.00", and BuyItNow 900 to 1200 gives "$9.00 -> $12.00".
    EXPECT_EQ(t.historyTip, r.history);
    EXPECT_EQ(t.immediatePayment,
              r.immediate ? "<font color=\"blue\">immediate payment required</font>" : std::string());
    EXPECT_EQ(t.itemNumber, "Item #: 123456789");
  }
}

// Text that comes from the auction page is escaped before it is placed in label markup, while the
// markup the labels add around it is left as it is.
TEST_F(AuctionInfoDlgTest, PageTextsAreEscapedInTheMarkup) {
  CAuctionItem* a = Make("123456789", 500);
  CopyItemText(a->Title, "<a href='http://evil/'>Lens & cap</a>");
  CopyItemText(a->Seller, "<b>shop");
  CopyItemText(a->HighBidder, "x<y");
  CopyItemText(a->Notes, "<i>note");
  const AuctionDetailTexts t = MakeAuctionDetailTexts(a);
  // Only '<' and '&' are escaped: '<' becomes &lt; and '&' becomes &amp;, while '>' and the quotes
  // stay as they are.
  EXPECT_TRUE(Contains(t.title, "&lt;a href='http://evil/'>Lens &amp; cap&lt;/a>")) << t.title;
  EXPECT_FALSE(Contains(t.title, "<a href='http://evil/'>"));
  EXPECT_TRUE(Contains(t.seller, "<u>&lt;b>shop</u>"));
  EXPECT_EQ(t.highBidder, "x&lt;y");
  EXPECT_EQ(t.notes, "&lt;i>note");
  // The title label's own markup is exact.
  EXPECT_EQ(t.title.rfind("<a href='", 0), 0u);
  EXPECT_TRUE(Contains(t.title, "'><font size=\"+4\" color=\"black\"><b>&nbsp;"));
}

// Prices are in cents. The sum is 500 + 250 + 125 = 875, shown as $8.75. Only a's shipping of 100
// counts, so the total is 975, shown as $9.75.
TEST_F(AuctionInfoDlgTest, PriceBlockSumsTheSelectionAndConverts) {
  CAuctionItem* a = Make("100000001", 500);
  CAuctionItem* b = Make("100000002", 250);
  CAuctionItem* c = Make("100000003", 125);
  a->ShippingCost = 100;
  b->ShippingCost = kShippingFree;  // a code adds nothing
  a->MaxBid = 700;
  PriceBlockTexts p = MakePriceBlock({a, b, c}, false);
  EXPECT_EQ(p.price, "<b>$8.75 </b> | Total: $9.75");
  EXPECT_EQ(p.shipping, "$1.00<a href=\"app:MESSAGE_NOTIFY\"> ( customize )</a>");
  // The max bid block shows a's 700 alone, and the max bid total adds a's shipping: 700 + 100 =
  // 800, shown as $8.00.
  EXPECT_EQ(p.maxBid, "<font color=\"blue\"><b>$7.00 <b></font>");
  EXPECT_EQ(p.maxBidTotal, "<font color=\"blue\"><b>$8.00 <b></font>");
  EXPECT_TRUE(p.buyItNow.empty());
  EXPECT_TRUE(EndsWith(p.shippingTip, "click here to enter custom shipping"));

  // One auction with a shipping code names the code.
  PriceBlockTexts one = MakePriceBlock({b}, false);
  // The shipping line names FREE for a single auction with the code. It shows a sum in dollars
  // only when the selection has real costs.
  EXPECT_EQ(one.shipping, "FREE<a href=\"app:MESSAGE_NOTIFY\"> ( customize )</a>");

  // Mixed currencies are summed in the site's currency (US dollars here).
  GetCurrencyTable()[2].RateToUsd = 0.5;  // one dollar is 0.50 GBP
  c->Currency = &GetCurrencyTable()[2];
  p = MakePriceBlock({a, c}, false);
  // c's 125 is converted to the site's currency at rate 0.5, which gives 250. The sum is 500 + 250
  // = 750 ($7.50), and adding a's shipping of 100 gives 850 ($8.50).
  EXPECT_EQ(p.price, "<b>$7.50 </b> | Total: $8.50");

  // A display currency without a rate leaves the amounts alone, even when on.
  GetAppSettings().DisplayCurrency = 4;
  GetCurrencyTable()[4].RateToUsd = 0.0;
  // With RateToUsd at 0 there is no way to convert, so converted stays false and the dollar
  // amounts are kept.
  p = MakePriceBlock({a}, true);
  EXPECT_FALSE(p.converted);
  EXPECT_EQ(p.price, "<b>$5.00 </b> | Total: $6.00");
  // With a rate and the switch on the sums are converted and marked.
  GetCurrencyTable()[4].RateToUsd = 2.0;
  // At rate 2.0, 500 becomes 1000 (EUR 10.00) and the total 600 becomes 1200 (EUR 12.00). The "~"
  // marks the amounts as converted.
  p = MakePriceBlock({a}, true);
  EXPECT_TRUE(p.converted);
  EXPECT_EQ(p.price, "<b>~ EUR 10.00 </b> | Total: ~ EUR 12.00");
  // Off, unless the settings always convert.
  EXPECT_FALSE(MakePriceBlock({a}, false).converted);
  GetAppSettings().ShowInCurrency = 1;
  EXPECT_TRUE(MakePriceBlock({a}, false).converted);
}

// A selection of several auctions turns the title into a count and hides the seller. Going back to
// one auction shows the seller and the escaped title again.
TEST_F(AuctionInfoDlgTest, PanelShowsTheSelectionSummaryAndEscapedTitle) {
  CAuctionItem* a = Make("100000001", 500);
  CAuctionItem* b = Make("100000002", 250);
  CAuctionItem* c = Make("100000003", 125);
  CopyItemText(a->Title, "Lens <b>bold</b>");
  RecordingPort port;
  CountingPanel panel;
  ASSERT_TRUE(panel.CreatePanel(host.m_hWnd));
  ::ShowWindow(panel.m_hWnd, SW_SHOWNA);
  // SetSelection returns 1 for a selection that is not empty and 0 for an empty one. Calling it
  // again with the same auctions also returns 1.
  EXPECT_EQ(panel.SetSelection({a, b, c}), 1);
  EXPECT_EQ(panel.Label(IDC_INFO_TITLE)->GetHtmlText(), "<b>Select 3 auctions</b>");
  // No auction here has shipping, so the total equals the sum: 500 + 250 + 125 = 875, shown as
  // $8.75 for both.
  EXPECT_EQ(panel.Label(IDC_INFO_PRICE)->GetHtmlText(), "<b>$8.75 </b> | Total: $8.75");
  EXPECT_FALSE(::IsWindowVisible(panel.GetDlgItem(IDC_INFO_SELLER)));
  EXPECT_EQ(panel.SetSelection({a, b, c}), 1);  // the same selection changes nothing
  EXPECT_EQ(panel.SetSelection({a}), 1);
  EXPECT_TRUE(::IsWindowVisible(panel.GetDlgItem(IDC_INFO_SELLER)));
  EXPECT_TRUE(Contains(panel.Label(IDC_INFO_TITLE)->GetHtmlText(), "Lens &lt;b>bold&lt;/b>"));
  const std::vector<std::string>& targets = panel.Label(IDC_INFO_SHIPPING)->LinkTargets();
  (void)targets;
  EXPECT_TRUE(Contains(panel.Label(IDC_INFO_SHIPPING)->GetHtmlText(), "app:MESSAGE_NOTIFY"));
  // An empty selection returns 0 and clears the title label.
  EXPECT_EQ(panel.SetSelection({}), 0);
  EXPECT_EQ(panel.Label(IDC_INFO_TITLE)->GetHtmlText(), "");
  panel.DestroyWindow();
}

namespace {
// Ends the custom shipping dialog once it is up, noting that it was.
int g_shippingSeen = 0;
// Timer callback that runs while the shipping dialog's message loop is pumping. It finds the
// dialog by its caption and ends it with IDCANCEL.
void CALLBACK EndShippingDialog(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = ::FindWindowA(nullptr, "Custom shipping");
  // Ticks that come before the dialog is shown return here without counting, so the timer simply
  // waits for it to appear.
  if (dialog == nullptr || !::IsWindowVisible(dialog)) return;
  ++g_shippingSeen;
  ::EndDialog(dialog, IDCANCEL);
}
}  // namespace

// Following the shipping link's target must open the custom shipping dialog exactly once.
TEST_F(AuctionInfoDlgTest, TheShippingLinkOpensTheCustomShippingDialog) {
  // The link sends its code with no message record; the panel must still
  // act on it.
  CAuctionItem* a = Make("100000001", 500);
  a->ShippingCost = 100;
  RecordingPort port;
  CountingPanel panel;
  ASSERT_TRUE(panel.CreatePanel(host.m_hWnd));
  ::ShowWindow(panel.m_hWnd, SW_SHOWNA);
  ASSERT_EQ(panel.SetSelection({a}), 1);
  g_shippingSeen = 0;
  // A thread timer with no window, firing every 50 ms. It is set before the link is followed
  // because the dialog opened by the link is only closed from inside its own message loop.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &EndShippingDialog);
  panel.Label(IDC_INFO_SHIPPING)->FollowLink("app:MESSAGE_NOTIFY", SW_SHOW);
  ::KillTimer(nullptr, timer);
  // Exactly one: once the dialog has ended, FindWindowA no longer finds it and later ticks return
  // early.
  EXPECT_EQ(g_shippingSeen, 1);
  EXPECT_EQ(::FindWindowA(nullptr, "Custom shipping"), nullptr);
  panel.DestroyWindow();
}

// Building the detail text repeatedly must ask the port for the picture only once and look for the
// picture file at most three times per auction.
TEST_F(AuctionInfoDlgTest, PictureIsRequestedOnceAndLookedForThreeTimes) {
  CAuctionItem* a = Make("100000001", 500);
  CopyItemText(a->PictureUrl, "http://i.ebayimg.com/a.jpg");
  RecordingPort port;
  CountingPanel panel;
  ASSERT_TRUE(panel.CreatePanel(host.m_hWnd));
  panel.SetSelection({a});
  panel.RefreshSelection();
  // Five builds with the file missing. They are counted against the lookups made by SetSelection
  // and RefreshSelection.
  for (int i = 0; i < 5; ++i) panel.BuildAuctionDetailText(1);
  ASSERT_EQ(port.calls.size(), 1u);
  EXPECT_EQ(port.calls[0].type, kRequestPicture);
  // The single request is a picture request at priority 70 for this auction.
  EXPECT_EQ(port.calls[0].priority, 70);
  EXPECT_EQ(port.calls[0].item, a);
  // Lookups stop at three, and the panel's attempt counter agrees with the overridden method's
  // count.
  EXPECT_EQ(panel.lookups, 3);
  EXPECT_EQ(panel.GetPictureAttempts(), 3);
  panel.pictureThere = true;
  // Once three attempts are used up, a further build looks no more, even though the file would now
  // be found.
  panel.BuildAuctionDetailText(1);
  EXPECT_EQ(panel.lookups, 3);
  // Another auction is looked for afresh.
  CAuctionItem* b = Make("100000002", 500);
  CopyItemText(b->PictureUrl, "http://i.ebayimg.com/b.jpg");
  panel.SetSelection({b});
  panel.RefreshSelection();
  // A new auction starts its own count. Its first lookup finds the file because pictureThere is
  // still true, so no request is added.
  EXPECT_EQ(panel.lookups, 4);
  EXPECT_EQ(port.calls.size(), 1u);  // found at once: nothing asked for
  panel.DestroyWindow();
}

// The switch is read from the profile when the panel is created and written back when it is
// destroyed. The panel's bands are also checked pixel by pixel.
TEST_F(AuctionInfoDlgTest, PanelKeepsItsDisplayCurrencySwitchAndPaintsItsBands) {
  // Stored as 1, so the new panel starts with conversion on and shows 500 at rate 2.0 as EUR
  // 10.00.
  WriteProfileIntEx("Options\\Valut", "AVDispCurrency", 1);
  CAuctionItem* a = Make("100000001", 500);
  GetAppSettings().DisplayCurrency = 4;
  GetCurrencyTable()[4].RateToUsd = 2.0;
  {
    CountingPanel panel;
    ASSERT_TRUE(panel.CreatePanel(host.m_hWnd));
    EXPECT_TRUE(panel.GetDisplaySwitch());
    ::SetWindowPos(panel.m_hWnd, nullptr, 0, 0, 640, 240, SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    panel.SetSelection({a});
    EXPECT_EQ(panel.Label(IDC_INFO_PRICE)->GetHtmlText(), "<b>~ EUR 10.00 </b> | Total: ~ EUR 10.00");
    // A BN_CLICKED command from the switch button turns conversion off, and the price label goes
    // back to $5.00.
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PANEL_DISPLAY_CURRENCY, BN_CLICKED),
                      reinterpret_cast<LPARAM>(panel.GetDlgItem(IDC_PANEL_DISPLAY_CURRENCY)));
    EXPECT_FALSE(panel.GetDisplaySwitch());
    EXPECT_EQ(panel.Label(IDC_INFO_PRICE)->GetHtmlText(), "<b>$5.00 </b> | Total: $5.00");

    CWindowCapture capture;
    ASSERT_TRUE(capture.Render(panel.m_hWnd));
    RECT band;
    ::GetWindowRect(panel.GetDlgItem(IDC_INFO_BAND), &band);
    ::MapWindowPoints(nullptr, panel.m_hWnd, reinterpret_cast<POINT*>(&band), 2);
    // The band's rectangle in panel coordinates is as wide as the captured panel.
    EXPECT_EQ(band.right - band.left, capture.Width());  // stretched to the panel's width
    // Samples three pixels in from the right edge: on the band's top row, near the panel's bottom,
    // and three rows above the band.
    EXPECT_EQ(capture.Pixel(capture.Width() - 3, band.top), CAuctionInfoDlg::kBandColour);
    EXPECT_EQ(capture.Pixel(capture.Width() - 3, capture.Height() - 2), CAuctionPanelDlg::kLowerBack);
    EXPECT_EQ(capture.Pixel(capture.Width() - 3, band.top - 3), CAuctionInfoDlg::kDetailBack);
    panel.DestroyWindow();
  }
  // Read with a default of 1, so 0 can only come from the value the panel saved when it was
  // destroyed.
  EXPECT_EQ(GetProfileIntEx("Options\\Valut", "AVDispCurrency", 1), 0);
}

TEST_F(AuctionInfoDlgTest, BidOnThisAuctionIsGreyedForABoughtOrEndedItem) {
  CAuctionItem* open = Make("123456781", 500);
  CAuctionItem* ended = Make("123456782", 500);
  ended->State = kStateLost;
  CAuctionItem* closed = Make("123456783", 500);
  closed->State = kStateClosed;
  CAuctionItem* bought = Make("123456784", 500);
  bought->ListingKind = kListingFixedPrice;
  bought->State = kStateHighBidder;
  CAuctionItem* leading = Make("123456785", 500);  // an auction the user leads takes a higher bid
  leading->State = kStateHighBidder;
  CAuctionPanelDlg panel(host.m_hWnd);
  ASSERT_TRUE(panel.CreatePanel(host.m_hWnd));
  panel.ShowWindow(SW_SHOW);
  HWND bid = panel.GetDlgItem(IDC_PANEL_BID);
  ASSERT_NE(bid, nullptr);
  // What the button draws in each state: greyed differs from enabled.
  auto drawn = [&] {
    CWindowCapture capture;
    EXPECT_TRUE(capture.Render(bid));
    std::vector<COLORREF> pixels;
    for (int y = 0; y < capture.Height(); ++y)
      for (int x = 0; x < capture.Width(); ++x) pixels.push_back(capture.Pixel(x, y));
    return pixels;
  };
  panel.SetSelection({open});
  ASSERT_TRUE(::IsWindowEnabled(bid));
  // The reference image is taken with an open auction selected, while the button is known to be
  // enabled.
  const std::vector<COLORREF> enabledLook = drawn();
  const struct {
    const char* name;
    std::vector<CAuctionItem*> selection;
    bool enabled;
  } rows[] = {
      {"lost", {ended}, false},
      {"closed", {closed}, false},
      {"bought", {bought}, false},
      {"leading", {leading}, true},
      {"open", {open}, true},
      {"nothing", {}, false},
      {"two ended", {ended, closed}, false},
      {"ended and open", {ended, open}, true},
  };
  // Per the rows, the button is enabled when at least one selected auction can still take a bid.
  // An empty selection greys it.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    panel.SetSelection(row.selection);
    EXPECT_EQ(::IsWindowEnabled(bid) != FALSE, row.enabled);
    if (!row.enabled) {
      // A disabled button must also look different from the reference image, not only report that
      // it is disabled.
      EXPECT_NE(drawn(), enabledLook) << "a greyed button looks so";
    }
  }
  // An auction that ends while it is shown greys the button with the
  // refresh that tells the panel.
  panel.SetSelection({open});
  ASSERT_TRUE(::IsWindowEnabled(bid));
  // The auction's state is changed directly. The refresh that follows is what must re-check the
  // button and grey it.
  open->State = kStateLost;
  panel.BuildAuctionDetailText(1);
  EXPECT_FALSE(::IsWindowEnabled(bid));
  panel.DestroyWindow();
}

namespace {
std::vector<std::string> g_told;
// Stands in for the AskUser service: it records each text and answers IDOK without showing
// anything.
int RecordTold(HWND, const char* text, const char*, UINT) {
  g_told.push_back(text);
  return IDOK;
}

// The group id of the combo's current entry (-1: none chosen).
int ChosenGroup(HWND combo) {
  // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is chosen, so that case maps to -1
  // instead of reading item data.
  const LRESULT at = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  return at < 0 ? -1 : static_cast<int>(::SendMessageA(combo, CB_GETITEMDATA, at, 0));
}

// Chooses the entry of groupId in the combo as the user does.
void ChooseGroup(CAuctionPanelDlg& panel, int groupId) {
  HWND combo = panel.GetDlgItem(IDC_INFO_GROUP);
  const int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
  // Picks the entry whose item data is the group id. If ids repeat, the last match is the one
  // chosen.
  for (int i = 0; i < count; ++i)
    if (static_cast<int>(::SendMessageA(combo, CB_GETITEMDATA, i, 0)) == groupId)
      ::SendMessageA(combo, CB_SETCURSEL, i, 0);
  // CB_SETCURSEL sends no notification, so the CBN_SELCHANGE the user's choice would cause is sent
  // by hand.
  panel.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_GROUP, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}
}  // namespace

// Another task holds the auction data past the wait when a group is chosen
// in the panel: the auctions keep their group, the combo shows it again and
// one message says that the auctions are busy. Once they are free the same
// choice is taken.
TEST_F(AuctionInfoDlgTest, AGroupChosenWhileTheAuctionsAreBusyGoesBackAndIsSaidOnce) {
  // The services are copied before AskUser is replaced, and the copy is put back at the end.
  const AuctionListServices saved = GetAuctionListServices();
  GetAuctionListServices().AskUser = &RecordTold;
  g_told.clear();
  GetBidGroupList().Add(new CBidGroup(5, "five", -1));
  GetBidGroupList().Add(new CBidGroup(6, "six", -1));
  CAuctionItem* a = Make("100000001", 500);
  CAuctionItem* b = Make("100000002", 700);
  a->GroupId = b->GroupId = 5;
  CountingPanel panel;
  ASSERT_TRUE(panel.CreatePanel(host.m_hWnd));
  ::ShowWindow(panel.m_hWnd, SW_SHOWNA);
  ASSERT_EQ(panel.SetSelection({a, b}), 1);
  HWND combo = panel.GetDlgItem(IDC_INFO_GROUP);
  ASSERT_EQ(ChosenGroup(combo), 5);
  {
    // Holds the data lock for this block, so the panel's wait for it fails while group 6 is
    // chosen.
    HeldLock held(kLockData);
    ASSERT_TRUE(held.Held());
    ChooseGroup(panel, 6);
  }
  EXPECT_EQ(a->GroupId, 5);
  EXPECT_EQ(b->GroupId, 5);
  EXPECT_EQ(ChosenGroup(combo), 5) << "the combo shows the auctions' group again";
  ASSERT_EQ(g_told.size(), 1u);
  // The single message is the lock-failure text built for no named auctions.
  EXPECT_EQ(g_told[0], GoneAuctionsText({}, kAuctionLockFailed));

  // With the lock released, the same choice moves both auctions to group 6, and no further message
  // is added.
  ChooseGroup(panel, 6);
  EXPECT_EQ(a->GroupId, 6);
  EXPECT_EQ(b->GroupId, 6);
  EXPECT_EQ(ChosenGroup(combo), 6);
  EXPECT_EQ(g_told.size(), 1u);
  panel.DestroyWindow();
  GetBidGroupList().RemoveAll();
  GetAuctionListServices() = saved;
}
