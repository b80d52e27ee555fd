// The refresh (702, 703) against the fake site: the exchanges in order for
// each path through the item page loop, the bid history, the seller's fees
// and the shipping cost, and what lands in the record.
#include "tests/engine/executor/ExecutorFixture.h"

#include "engine/executor/SignInRecord.h"
#include "engine/pages/ItemStatus.h"
#include "site/EbayClock.h"

#include <functional>
#include <memory>

namespace {
// The item number each scenario puts on the fake and in the record; the expected trail lines below
// carry it in their paths.
const char kNumber[] = "110000000001";
// Each constant is one line as Trail() writes it, with the query cut at its first '&' or '=': a
// query "ViewItem=&item=110000000001" becomes "?ViewItem", so only the command is compared.
const std::string kItem = "GET https://www.ebay.com/itm/-/110000000001?ViewItem";
const std::string kItemUk = "GET https://www.ebay.co.uk/itm/-/110000000001?ViewItem";
const std::string kMobile = "GET https://m.ebay.com/Pages/ViewItem.aspx?aid";
const std::string kAdultPost = "POST https://cgi.ebay.com/ws/eBayISAPI.dll?AdultCheck";
const std::string kHistory = "GET https://offer.ebay.com/ws/eBayISAPI.dll?ViewBids";
const std::string kAccount = "GET https://www.ebay.com/ws/eBayISAPI.dll?ViewAccount";
const std::string kShipping = "GET https://frame.ebay.com/ws/eBayISAPI.dll?GetItemShippingCost";
const std::string kShippingUk = "GET https://frame.ebay.co.uk/ws/eBayISAPI.dll?GetItemShippingCost";
const std::string kSignInPage = "GET https://signin.ebay.com/ws/eBayISAPI.dll?SignIn";
const std::string kSignInPost = "POST https://signin.ebay.com/ws/eBayISAPI.dll?SignInWelcome";
}  // namespace

// Each test starts from NewScenario, and the table-driven tests call it again for each case, so no
// case sees the fake item, accounts, cookies or record of the case before.
class RefreshTest : public ExecutorTest {
public:
  void SetUp() override {
    ExecutorTest::SetUp();
    NewScenario();
  }
  // A fresh record, a fresh item on the fake, no accounts and no cookies.
  void NewScenario() {
    ResetScenario();
    // The record's end time is checked against 05:39:19 on the same day, which is 13:39:19 UTC
    // less the 8 hours of PST.
    endUtc = UtcSeconds(2026, 12, 6, 13, 39, 19);  // 05:39:19 PST
    site.WithState([&](FakeSiteState& s) {
      // The price is in cents: the successful cases expect 2350 back in CurrentPrice.
      FakeItem& item = s.AddItem(kNumber, "Brass Lamp", 2350, endUtc);
      item.seller = "lampseller";
      item.bidCount = 7;
      // A high bidder that matches no account, so a refresh shows no leading banner unless a test
      // changes it.
      item.highBidder = "top_bidder";
      return 0;
    });
    // Each scenario adds a new record instead of reusing one; the vector owns them all until the
    // fixture ends and auction always points at the newest, so fields an earlier refresh wrote
    // start again at their defaults.
    records.push_back(std::make_unique<CAuctionItem>());
    auction = records.back().get();
    CopyItemText(auction->ItemNumber, kNumber);
    auction->Quantity = 1;
  }
  // Sets a switch in the fake item's field map; the cases use keys such as "gone", "blocked",
  // "adult", "history" and "fees" to steer what the fake's pages show.
  void SetItemField(const char* name, const char* value) {
    site.WithState([&](FakeSiteState& s) { return s.items[kNumber].fields[name] = value; });
  }

  std::time_t endUtc = 0;
  std::vector<std::unique_ptr<CAuctionItem>> records;
  CAuctionItem* auction = nullptr;
};

// Each case switches the fake item onto one path of the item-page loop and checks the result and
// the exact exchanges: "blocked"="us" sends the worker from the US page to the UK variant and then
// to the UK shipping frame, and the "loop" adult gate ends in 264 after three posts and one more
// item page.
TEST_F(RefreshTest, ItemPagePaths) {
  struct Case {
    const char* name;
    int type;
    std::function<void(RefreshTest&)> setUp;
    int result;
    std::vector<std::string> trail;
  } cases[] = {
      {"plain item", 702, [](RefreshTest&) {}, 0, {kItem, kShipping}},
      {"220 for a new auction: the other variant, then the mobile page",
       703,
       [](RefreshTest& t) { t.SetItemField("gone", "1"); },
       220,
       {kItem, kItemUk, kMobile}},
      {"274: the UK domain",
       702,
       [](RefreshTest& t) { t.SetItemField("blocked", "us"); },
       0,
       {kItem, kItemUk, kShippingUk}},
      {"204: the mobile page for the end time",
       702,
       [](RefreshTest& t) { t.SetItemField("endtime", "none"); },
       0,
       {kItem, kMobile}},
      {"adult gate accepted",
       702,
       [](RefreshTest& t) { t.SetItemField("adult", "gate"); },
       0,
       {kItem, kAdultPost, kItem, kShipping}},
      {"adult gate refused",
       702,
       [](RefreshTest& t) { t.SetItemField("adult", "deny"); },
       265,
       {kItem, kAdultPost}},
      {"adult gate never passed",
       702,
       [](RefreshTest& t) { t.SetItemField("adult", "loop"); },
       264,
       {kItem, kAdultPost, kAdultPost, kAdultPost, kItem}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewScenario();
    c.setUp(*this);
    // Set before the call so that the check at the end shows the worker puts Activity back to idle
    // on every result, 220, 264 and 265 included.
    auction->Activity = kActivityRefreshing;
    CEbayWorker worker(0);
    EXPECT_EQ(worker.ExecuteRequest(nullptr, c.type, auction, 0, 0, 0), c.result);
    EXPECT_EQ(Trail(), c.trail);
    // Title, price and end time are checked only when the refresh succeeded; the failing cases
    // check just the trail and the activity.
    if (c.result == 0) {
      EXPECT_STREQ(auction->Title, "Brass Lamp");
      EXPECT_EQ(auction->CurrentPrice, 2350);
      EXPECT_EQ(auction->EndTime.GetTime(), CTime(2026, 12, 6, 5, 39, 19).GetTime());
    }
    EXPECT_EQ(auction->Activity, 0);
  }
}

// The fake refuses the US page, so the second request goes to the UK host with British English
// first in Accept-Language, and the record keeps variant 1.
TEST_F(RefreshTest, UkVariantAsksForBritishEnglish) {
  SetItemField("blocked", "us");
  CEbayWorker worker(0);
  ASSERT_EQ(worker.ExecuteRequest(nullptr, 702, auction, 0, 0, 0), 0);
  std::vector<FakeRequest> seen = site.Requests();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].Header("Accept-Language"), "en-us");
  EXPECT_EQ(seen[1].host, "www.ebay.co.uk");
  EXPECT_EQ(seen[1].Header("Accept-Language"), "en-gb,en-us");
  EXPECT_EQ(auction->PageVariant, 1);
  // The next request of another kind on the same worker asks as before.
  CEbayClock clock;
  ASSERT_EQ(worker.ExecuteRequest(nullptr, 701, &clock, 0, 0, 0), 0);
  EXPECT_EQ(site.Requests().back().Header("Accept-Language"), "en-us");
}

// Type 703 reads the bid history after the item page and then the shipping cost; the second case
// shows a 702 that sends nothing beyond the item page.
TEST_F(RefreshTest, HistorySellerAndShipping) {
  struct Case {
    const char* name;
    int type;
    std::function<void(RefreshTest&)> setUp;
    std::vector<std::string> trail;
  } cases[] = {
      {"history wanted for a new auction", 703, [](RefreshTest&) {}, {kItem, kHistory, kShipping}},
      {"history not wanted for a plain refresh",
       702,
       [](RefreshTest& t) {
         // A record refreshed before, with its price and shipping already known, needs neither
         // history nor shipping, so the trail is the item page alone.
         t.auction->RefreshCount = 3;
         t.auction->CurrentPrice = 2350;
         t.auction->ShippingCost = 495;
       },
       {kItem}},
      {"history asks for a sign-in: one sign-in, one repeat",
       703,
       [](RefreshTest& t) {
         // The history page asks for a sign-in: the worker signs in once with this account, asks
         // for the history once more and then goes on to shipping.
         t.AddAccount("anna", "pw");
         t.SetItemField("history", "signin");
       },
       {kItem, kHistory, kSignInPage, kSignInPost, kHistory, kShipping}},
      {"the seller is an own account: fees after one sign-in",
       703,
       [](RefreshTest& t) {
         // The item's seller is one of the accounts, so its account page is read for the seller's
         // fees, with one sign-in between the first and the second ask.
         t.AddAccount("lampseller", "pw");
         t.SetItemField("fees", "US $1.20");
       },
       {kItem, kHistory, kAccount, kSignInPage, kSignInPost, kAccount, kShipping}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewScenario();
    c.setUp(*this);
    CEbayWorker worker(0);
    EXPECT_EQ(worker.ExecuteRequest(nullptr, c.type, auction, 0, 0, 0), 0);
    EXPECT_EQ(Trail(), c.trail);
  }
}

// "US $1.20" on the account page lands in EbayFees as 120 cents.
TEST_F(RefreshTest, SellerFeesLandInTheRecord) {
  AddAccount("lampseller", "pw");
  SetItemField("fees", "US $1.20");
  CEbayWorker worker(0);
  ASSERT_EQ(worker.ExecuteRequest(nullptr, 703, auction, 0, 0, 0), 0);
  EXPECT_EQ(auction->EbayFees, 120);
}

// The shipping-cost request takes the country and zip of the record's bidding account first, then
// the settings', and with neither it sends country 1 and no zipCode at all.
TEST_F(RefreshTest, ShippingCountryAndZip) {
  struct Case {
    const char* name;
    int accountCountry;  // -1: none
    const char* accountZip;
    int settingsCountry;
    const char* settingsZip;
    std::string country, zip;
  } cases[] = {
      {"the account's country and zip", 3, "SW1A1", 77, "10115", "3", "SW1A1"},
      {"the settings' when the account has none", -1, "", 77, "10115", "77", "10115"},
      {"the site's country without a zip", -1, "", 0, "", "1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewScenario();
    CEbayAccount* bob = AddAccount("bob", "pw");
    bob->Country = c.accountCountry;
    bob->SetPostalCode(c.accountZip);
    // The record's bidding user names the account whose country and zip apply.
    CopyItemText(auction->BidUserId, "bob");
    GetAppSettings().ShipCountry = c.settingsCountry;
    std::snprintf(GetAppSettings().ShipZipCode, sizeof(GetAppSettings().ShipZipCode), "%s", c.settingsZip);
    // The fake's shipping frame shows US $7.25, which is read back as 725 cents.
    site.WithState([](FakeSiteState& s) { return s.items[kNumber].fields["shipping"] = "US $7.25"; });
    CEbayWorker worker(0);
    ASSERT_EQ(worker.ExecuteRequest(nullptr, 703, auction, 0, 0, 0), 0);
    std::vector<FakeRequest> seen = site.Requests();
    ASSERT_FALSE(seen.empty());
    // The shipping-cost request is the last exchange of a 703, so its query holds the country and
    // zip that were sent.
    const FakeRequest& last = seen.back();
    EXPECT_EQ(last.path, "/ws/eBayISAPI.dll");
    EXPECT_EQ(last.QueryValue("country"), c.country);
    EXPECT_EQ(last.QueryValue("zipCode"), c.zip);
    // An empty zip leaves the parameter out of the query altogether instead of sending it empty.
    EXPECT_EQ(last.query.find("zipCode") != std::string::npos, !c.zip.empty());
    EXPECT_EQ(auction->ShippingCost, 725);
  }
}

TEST_F(RefreshTest, SignedInHighBidderSeesTheBannerAndEndedListingsClose) {
  // Signed in first: the refresh then carries the account's session.
  CEbayAccount* anna = AddAccount("anna", "pw");
  CopyItemText(auction->BidUserId, "anna");
  site.WithState([](FakeSiteState& s) { return s.items[kNumber].highBidder = "anna"; });
  CEbayWorker worker(0);
  CSignInRecord record(auction, anna);
  // Type 712 signs the account in on this worker; the session cookie it leaves makes the following
  // refresh show the high-bidder banner, which is read as kBidResultLeading.
  ASSERT_EQ(worker.ExecuteRequest(nullptr, 712, &record, 0, 0, 0), 0);
  ASSERT_EQ(worker.ExecuteRequest(nullptr, 702, auction, 0, 0, 0), 0);
  EXPECT_EQ(auction->BidResultBits, kBidResultLeading);

  // Without the session the banner is not there.
  NewScenario();
  // NewScenario rebuilt the item and removed accounts and cookies, so the same high bidder is set
  // again but the refresh runs without a session and sets no banner bit.
  site.WithState([](FakeSiteState& s) { return s.items[kNumber].highBidder = "anna"; });
  ASSERT_EQ(worker.ExecuteRequest(nullptr, 702, auction, 0, 0, 0), 0);
  EXPECT_EQ(auction->BidResultBits, 0);

  // For an ended listing, after the refresh either the record's state is closed or the state it
  // had before the refresh carried the closed bit.
  NewScenario();
  SetItemField("ended", "1");
  ASSERT_EQ(worker.ExecuteRequest(nullptr, 702, auction, 0, 0, 0), 0);
  EXPECT_TRUE(IsClosedState(auction->State) || (auction->StateBeforeRefresh & kStateClosed))
      << auction->State;
}
