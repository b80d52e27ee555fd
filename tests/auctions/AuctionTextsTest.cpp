// The texts and the grid icon that the windows show for an auction.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/Win.h"
#include "settings/AccountCombo.h"
#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionTexts.h"
#include "site/CountryTable.h"
#include "site/Currency.h"
#include "settings/EbayAccount.h"
#include "base/EventLog.h"
#include "site/EbayClock.h"
#include "base/PlaceholderTimes.h"
#include "system/ServiceOptions.h"
#include "base/SyncObjects.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"
#include "tests/support/AppSettingsAccess.h"

namespace {

// Each test gets a fresh item with item number "123456789", a title holding '<', '>' and '&', and
// currency 1; the global service options it changes are saved here and restored in TearDown.
class AuctionTextsTest : public ::testing::Test {
protected:
  // Runs in the constructor, so the data root is chosen before SetUp creates the sync objects and
  // before any test touches settings.
  AuctionTextsTest() { UseTestDataRoot(); }
  void SetUp() override {
    // The scope carries the process id, for example ".x1234" for process 1234, so sync objects of
    // test processes running side by side get different names; CreateSyncObjects reports success
    // with 0.
    std::string scope = ".x" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    // Tests below overwrite DisplayCurrency, the time format and the local-time switch; restoring
    // this copy keeps those changes from reaching later tests.
    saved = GetServiceOptions();
    // With no display currency and local currency not hidden, the expected amounts depend only on
    // item.Currency.
    GetServiceOptions().DisplayCurrency = nullptr;
    GetServiceOptions().HideLocalCurrency = 0;
    CopyItemText(item.ItemNumber, "123456789");
    CopyItemText(item.Title, "Lens <50mm> & cap");
    item.Currency = FindCurrency(1);
  }
  // The order undoes SetUp and the tests: options first, then the eBay clock's offset and its
  // pinned now source, and the sync objects last.
  void TearDown() override {
    GetServiceOptions() = saved;
    GetEbayClock().Reset();
    GetEbayClock().SetNowSource(nullptr);
    GetSyncObjects().CloseSyncObjects();
  }
  // A nonzero plain gives the plain text and 0 gives the markup text; the result is copied into
  // the std::string on return, so no caller keeps a pointer into the local buffer.
  std::string Status(int plain) {
    char text[1024];
    return FormatItemStatus(&item, text, sizeof(text), plain);
  }
  ServiceOptions saved;
  CAuctionItem item;
};

// Closed states keep a space before the comma, the deleted and removed bits add a "Deleted "
// prefix to the state's text, and an unknown state such as 77 gives an empty string.
TEST_F(AuctionTextsTest, StatusTextsByState) {
  const struct {
    int state;
    const char* text;
  } cases[] = {
      {kStateOpen, "Open Item"},
      {kStateBidPlaced, "Open Item, My bid placed"},
      {kStateOutbid, "Open Item, Outbid"},
      {kStateHighBidder, "Open Item, High bid"},
      {kStatePending, "Open Item, Pending bid"},
      {kStateSellingOpen, "Open selling item"},
      {kStateClosed, "Closed Item "},
      {kStateWon, "Closed Item , You Won"},
      {kStateLost, "Closed Item , Outbid"},
      {kStateSellingClosed, "Closed selling item"},
      {kStateWon | kStateDeleted, "Deleted Closed Item , You Won"},
      {kStateOpen | kStateRemoved, "Deleted Open Item"},
      {77, ""},
  };
  // Only State changes between rows; every other field keeps its SetUp value, so each row tests
  // the state alone.
  for (const auto& c : cases) {
    item.State = c.state;
    EXPECT_EQ(Status(1), c.text) << c.state;
  }
}

// Remarks follow " - " joined by ", " in a fixed order (new, removed, conditional, listing kind);
// the bid-limit, reserve and high-bidder notes each go on their own line.
TEST_F(AuctionTextsTest, StatusRemarksInOrder) {
  item.StatusFlags = kStatusNewlyAdded | kStatusOverBidLimit;
  item.NotFoundCount = 2;
  item.ConditionType = 1;
  item.ListingKind = kListingFixedPrice;
  item.ItemFlags = kItemReserveNotMet | kItemHighBidderUnknown;
  EXPECT_EQ(Status(1),
            "Open Item - New added, Removed, Conditional Bid, fixed price\nThis bid is over bid limit and "
            "will be cancelled\nReserve not met\nUknown high bidder");
  item.State = kStateClosed;
  item.StatusFlags = 0;
  item.ItemFlags = 0;
  item.ConditionType = 0;
  // A classified listing adds its remark even when closed, while NotFoundCount is still 2 from the
  // first half.
  item.ListingKind = kListingClassified;
  EXPECT_EQ(Status(1), "Closed Item , eBay Classified Ads");  // not found counts only while open
}

// In markup mode only '<' and '&' of the title are escaped; '>' passes through, as the expected
// text shows.
TEST_F(AuctionTextsTest, MarkupStatusEscapesTheTitle) {
  EXPECT_EQ(Status(0),
            " <font color=\"black\">(Open Item)</font><b> 123456789</b> <font color=\"blue\"><b>Lens "
            "&lt;50mm> &amp; cap</b></font>");
}

// Eight bytes hold seven characters plus the terminator, so "Open Item" is cut to "Open It"
// instead of overrunning.
TEST_F(AuctionTextsTest, StatusIsCutToTheBuffer) {
  char text[8];
  EXPECT_STREQ(FormatItemStatus(&item, text, sizeof(text), 1), "Open It");
}

TEST_F(AuctionTextsTest, StateIcons) {
  // A null item still gets an icon, 16.
  EXPECT_EQ(GetItemStateIcon(nullptr, 1), 16);
  // Each field maps to the item member of the same meaning; withActivity is passed as the second
  // argument, so activity icons show only when it is 1.
  struct Case {
    int state, listing, group, condition, notFound, status, activity;
    int withActivity;
    int icon;
  } cases[] = {
      {kStateOpen, 1, 0, 0, 0, 0, 0, 0, 1},
      {kStateSellingOpen, 1, 0, 0, 0, 0, 0, 0, 1},
      {kStateOutbid, 1, 0, 0, 0, 0, 0, 0, 4},
      {kStateHighBidder, 1, 0, 0, 0, 0, 0, 0, 3},
      {kStatePending, 1, 0, 0, 0, 0, 0, 0, 7},
      {kStatePending, 1, 0, 2, 0, 0, 0, 0, 9},
      {kStateClosed, 1, 0, 0, 0, 0, 0, 0, 2},
      {kStateSellingClosed, 1, 0, 0, 0, 0, 0, 0, 2},
      {kStateWon, 1, 0, 0, 0, 0, 0, 0, 5},
      {kStateLost, 1, 0, 0, 0, 0, 0, 0, 6},
      {kStateBidPlaced, 1, 0, 0, 0, 0, 0, 0, 27},
      {kStateOpen, 2, 0, 0, 0, 0, 0, 0, 8},
      {kStateClosed, 2, 0, 0, 0, 0, 0, 0, 2},
      {kStateWon, 1, 3, 0, 0, 0, 0, 0, 17},
      {kStateOpen, 2, 3, 0, 0, 0, 0, 0, 20},
      {kStateOpen, 5, 3, 0, 0, 0, 0, 0, 11},
      {kStateClosed, 6, 0, 0, 0, 0, 0, 0, 12},
      {kStateOpen, 1, 0, 0, 1, 0, 0, 0, 10},
      {kStateClosed, 1, 0, 0, 1, 0, 0, 0, 2},
      {kStateOpen | kStateDeleted, 1, 0, 0, 0, 0, 0, 0, 'A'},
      {kStateOpen, 1, 0, 0, 0, kStatusOverBidLimit, 0, 0, '%'},
      {kStateOpen, 1, 0, 0, 0, 0, kActivityRefreshing, 1, 34},
      {kStateOpen, 1, 0, 0, 0, 0, kActivityBidding, 1, 29},
      {kStateOpen, 1, 0, 0, 0, 0, kActivityQueued, 1, 42},
      {kStateOpen, 1, 0, 0, 0, 0, kActivityRefreshing, 0, 1},
      {kStateOpen, 1, 0, 0, 0, kStatusRefreshPending, 0, 1, ' '},
      {kStateOpen, 6, 0, 0, 0, kStatusRefreshPending, 0, 1, 12},
      {kStateOpen, 1, 0, 0, 0, kStatusRefreshPending, 0, 0, 1},
  };
  for (const Case& c : cases) {
    CAuctionItem a;
    a.State = c.state;
    a.ListingKind = c.listing;
    a.GroupId = c.group;
    a.ConditionType = c.condition;
    a.NotFoundCount = c.notFound;
    a.StatusFlags = c.status;
    a.Activity = c.activity;
    // Every row gets the same refresh time of now, so icons differ only by the table's fields.
    a.LastRefreshTime = CurrentTime();
    EXPECT_EQ(GetItemStateIcon(&a, c.withActivity), c.icon)
        << "state " << c.state << " listing " << c.listing << " status " << c.status;
  }
}

// MaxBid 2500 is shown as $25.00; shipping 450 adds $4.50 to give $29.50, an amount of 1000
// replaces MaxBid ($10.00 + $4.50 = $14.50), negative shipping codes add nothing, -2 appends " +
// shipping", and bold wraps the text in <b>.
TEST_F(AuctionTextsTest, TotalWithShipping) {
  char text[128];
  item.MaxBid = 2500;
  const struct {
    int shipping;
    int amount;
    int bold;
    const char* text;
  } cases[] = {
      {450, -1, 0, "Total: $29.50"},          {0, -1, 0, "Total: $25.00"},
      {-1, -1, 0, "Total: $25.00"},           {-3, 1000, 0, "Total: $10.00"},
      {-4, -1, 1, "<b>Total: $25.00</b>"},    {-2, -1, 1, "<b>Total: $25.00 + shipping</b>"},
      {450, 1000, 1, "<b>Total: $14.50</b>"},
  };
  for (const auto& c : cases) {
    item.ShippingCost = c.shipping;
    EXPECT_STREQ(FormatItemTotal(&item, text, sizeof(text), c.amount, c.bold), c.text) << c.shipping;
  }
}

// A feedback score of -1 gives an empty text; SellerPositive is in hundredths of a percent, so
// 9987 prints as 99.87%.
TEST_F(AuctionTextsTest, SellerFeedback) {
  char text[128];
  item.SellerFeedback = -1;
  EXPECT_STREQ(FormatSellerFeedback(&item, text, sizeof(text)), "");
  item.SellerFeedback = 1520;
  item.SellerPositive = 9987;
  EXPECT_STREQ(FormatSellerFeedback(&item, text, sizeof(text)),
               "Feedback Score: 1520\r\nPositive Feedback: 99.87%");
}

// Zero gives an empty text, negative codes give words (only -3 has a longer long form), and 699
// prints as $6.99.
TEST_F(AuctionTextsTest, ShippingCost) {
  char text[64];
  const struct {
    int cost;
    int longForm;
    const char* text;
  } cases[] = {
      {0, 1, ""},         {-1, 1, "FREE"},    {-2, 0, "Calculate"}, {-3, 1, "Digital delivery"},
      {-3, 0, "Digital"}, {-4, 0, "Pick up"}, {699, 0, "$6.99"},
  };
  for (const auto& c : cases) {
    item.ShippingCost = c.cost;
    EXPECT_STREQ(FormatShippingCost(&item, text, sizeof(text), 0, c.longForm, 0), c.text) << c.cost;
  }
}

TEST_F(AuctionTextsTest, EndDateAndTimeRemaining) {
  char text[128];
  EXPECT_STREQ(FormatEndDate(&item, text, sizeof(text)), "");  // end not known
  GetServiceOptions().DisplayEndDateInLocalTime = 1;
  GetServiceOptions().Time24Fmt = 1;
  strcpy(GetServiceOptions().TimeFormat, "%H:%M:%S");
  // The clock is pinned: now is always 12:00:00 and the sync points are equal, so eBay time adds
  // no offset and the end at 13:30:15 is 1h 30m 15s away, shown without seconds.
  CEbayClock& clock = GetEbayClock();
  const CTime local(2026, 4, 10, 12, 0, 0);
  clock.SetNowSource([local] { return local; });
  clock.SyncLocalTime = local;
  clock.SyncEbayTime = local;  // eBay time equals local time here
  item.EndTime = CTime(2026, 4, 10, 13, 30, 15);
  EXPECT_STREQ(FormatEndDate(&item, text, sizeof(text)), "04 10,26 13:30:15");
  EXPECT_STREQ(FormatTimeRemaining(&item, text, sizeof(text)), "1h 30m");
  // A closed state replaces the countdown; the removed-from-eBay flag then takes precedence over
  // "Item Ended" while the state stays closed.
  item.State = kStateClosed;
  EXPECT_STREQ(FormatTimeRemaining(&item, text, sizeof(text)), "Item Ended");
  item.ItemFlags = kItemRemovedFromEbay;
  EXPECT_STREQ(FormatTimeRemaining(&item, text, sizeof(text)), "Item Removed");
}

}  // namespace

namespace {

// Tests here add heap-created accounts to the global settings; TearDown empties that list before
// the base teardown.
class SettingsTextsTest : public AuctionTextsTest {
protected:
  void TearDown() override {
    AccountsOf(GetAppSettings()).RemoveAll();
    AuctionTextsTest::TearDown();
  }
};

// Only an account with OwnSettings set supplies its own country and postal code; "plain" has a
// country but no OwnSettings, so it falls back to the settings' ShipCountry and zip, as an empty
// or unknown user does.
TEST_F(SettingsTextsTest, BuyerLocationFromTheAccountOrTheSettings) {
  CAppSettings& settings = GetAppSettings();
  settings.ShipCountry = 1;
  strcpy(settings.ShipZipCode, "95125");
  CEbayAccount* own = new CEbayAccount();
  own->SetUserName("buyer");
  own->OwnSettings = 1;
  own->Country = 3;
  own->SetPostalCode("SW1A 1AA");
  CEbayAccount* plain = new CEbayAccount();
  plain->SetUserName("plain");
  plain->Country = 3;
  AccountsOf(settings).Add(own);
  AccountsOf(settings).Add(plain);
  char text[128];
  const struct {
    const char* user;
    std::string text;
  } cases[] = {
      {"buyer", std::string(GetCountryName(3)) + " SW1A 1AA"},
      {"plain", std::string(GetCountryName(1)) + " 95125"},
      {"", std::string(GetCountryName(1)) + " 95125"},
      {"unknown", std::string(GetCountryName(1)) + " 95125"},
  };
  for (const auto& c : cases) {
    CopyItemText(item.BidUserId, c.user);
    EXPECT_EQ(std::string(FormatBuyerLocation(&item, text, sizeof(text))), c.text) << c.user;
  }
}

// The picture is the data folder's file named by the item number: the first delete returns 1, a
// second returns 0 once it is gone, and an item number with path parts returns 0 and leaves
// keep.txt as it was.
TEST_F(SettingsTextsTest, PictureFileByItemNumberOnly) {
  const std::string folder = GetAppSettings().GetDataFolder();
  ASSERT_TRUE(WriteWholeFile(folder + "\\123456789", "jpeg"));
  EXPECT_EQ(DeletePictureFile(&item), 1);
  EXPECT_EQ(::GetFileAttributesA((folder + "\\123456789").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(DeletePictureFile(&item), 0);
  ASSERT_TRUE(WriteWholeFile(folder + "\\keep.txt", "x"));
  CopyItemText(item.ItemNumber, "..\\Data\\keep.txt");
  EXPECT_EQ(DeletePictureFile(&item), 0);
  EXPECT_EQ(ReadWholeFile(folder + "\\keep.txt"), "x");
}

TEST_F(SettingsTextsTest, EventLogNamesTheAuction) {
  char number[32];
  // Copies the item's number into the caller's buffer, bounded by its size.
  CEventLog::CopyItemNumber(&item, number, sizeof(number));
  EXPECT_STREQ(number, "123456789");
}

TEST_F(SettingsTextsTest, AccountComboSelectsTheGivenOrTheDefaultAccount) {
  CEbayAccount* first = new CEbayAccount();
  first->SetUserName("first");
  CEbayAccount* second = new CEbayAccount();
  second->SetUserName("second");
  second->IsDefault = 1;
  AccountsOf(GetAppSettings()).Add(first);
  AccountsOf(GetAppSettings()).Add(second);
  HWND combo = ::CreateWindowExA(0, "COMBOBOX", "", CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(combo, nullptr);
  // With the third argument 1 the list starts with an empty entry whose data is 0; with no account
  // given the default account "second" is selected at index 2.
  FillAccountCombo(combo, nullptr, 1);
  EXPECT_EQ(::SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(::SendMessageA(combo, CB_GETITEMDATA, 0, 0), 0);
  EXPECT_EQ(::SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
  CEbayAccount copy;
  EXPECT_EQ(CopySelectedAccount(combo, &copy), CAppSettings::kAccountFound);
  EXPECT_STREQ(copy.UserName, "second");
  ::SendMessageA(combo, CB_SETCURSEL, 0, 0);  // the empty entry names no account
  EXPECT_EQ(CopySelectedAccount(combo, &copy), CAppSettings::kAccountGone);
  // Filling again with an account and 0 drops the empty entry, giving two entries with "first"
  // selected at index 0.
  FillAccountCombo(combo, first, 0);
  EXPECT_EQ(::SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(::SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
  // The entries carry names, never the records: an account deleted while
  // the combo is open is found gone by its name.
  EXPECT_EQ(::SendMessageA(combo, CB_GETITEMDATA, 0, 0), 0);
  EXPECT_EQ(CopySelectedAccount(combo, &copy), CAppSettings::kAccountFound);
  EXPECT_STREQ(copy.UserName, "first");
  // Once the selected account is removed, the same selection reports kAccountGone.
  ASSERT_EQ(GetAppSettings().RemoveAccount(first), 1);
  EXPECT_EQ(CopySelectedAccount(combo, &copy), CAppSettings::kAccountGone);
  EXPECT_EQ(GetAppSettings().RemoveAccount(second), 1);
  ::DestroyWindow(combo);
}

}  // namespace
