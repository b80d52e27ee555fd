// The item page parser on hand-written item pages: every field from a
// fixture, the page-level codes and the refresh bookkeeping.
#include <gtest/gtest.h>

#include <string>

#include "engine/pages/EndTimeReaders.h"
#include "engine/pages/ItemFieldReaders.h"
#include "engine/pages/ItemPageParser.h"
#include "tests/support/FakeSitePages.h"
#include "tests/support/ParsedItemFixtures.h"

// Drives the item page parser over fixture and inline pages and checks the fields it fills in a
// CParsedItem, the codes it returns and the state it writes through its pointer argument.
// ParseItemPage reads one page into one item. ProcessItemPage wraps it and also keeps per-item
// counters (RefreshCount, StateBeforeRefresh, NotFoundCount, PageVariant) that carry from one call
// on the same item to the next. The smaller readers (CleanItemTitle, ParseItemTitle,
// ReadListingFormat, ReadBidCount, ParseUsEndTime, ParseItemEndTime) are also called on their own,
// so that each page form of a field is checked apart from the rest of a page. Items start from
// ItemNumbered, whose number is the one several inline pages quote.
TEST(ItemPageParser, AuctionPageFields) {
  CParsedItem item = ItemNumbered("110011223344");
  int state = 0;
  // ASSERT rather than EXPECT: the field checks below mean nothing unless the page parsed with
  // code 0, so the test stops here otherwise.
  ASSERT_EQ(ParseItemPage(LoadFixturePage("item_auction.html"), item, &state), 0);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(item.Title, "Brass Lamp & Shade");
  EXPECT_EQ(item.Currency, 1);
  EXPECT_EQ(item.CurrentPrice, 2350);
  EXPECT_EQ(item.BuyItNowPrice, 4000);
  EXPECT_EQ(item.ListingKind, 1);  // a bid link and a Buy It Now link: still an auction
  // ActionFlags is a bit set. Bit 1 comes from the bid link, as BidLinkNearTheTopIsNotTrusted
  // shows, so 3 is that bit plus one more.
  EXPECT_EQ(item.ActionFlags, 3);
  EXPECT_EQ(item.Quantity, 3);
  EXPECT_EQ(item.BidCount, 7);
  EXPECT_EQ(item.HistoryKind, 1);
  EXPECT_EQ(item.Seller, "lampseller");
  EXPECT_EQ(item.SellerFeedback, 1234);
  EXPECT_EQ(item.SellerPositive, 9950);
  EXPECT_EQ(item.Location, "Springfield, Oregon, United States");
  EXPECT_EQ(item.ShipsTo, "Worldwide");
  // The picture address keeps its whole query string, with the separator between its parameters
  // unchanged.
  EXPECT_EQ(item.PictureUrl, "http://i.ebayimg.com/00/s/lamp.jpg?a=1&b=2");
  EXPECT_EQ(item.PayPalAccepted, 1);
  EXPECT_EQ(item.ReserveNotMet, 0);
  // The times are compared as GetTime values, so the check is on the instant and not on how a
  // CTime prints.
  EXPECT_EQ(item.EndTime.GetTime(), CTime(2026, 12, 6, 5, 39, 19).GetTime());
}

// A fixed-price page still returns 0 without any end time. An ended page reports state 4096 and
// keeps its price and end time. The same state variable is passed to both calls.
TEST(ItemPageParser, FixedPriceAndEndedPages) {
  CParsedItem fixed = ItemNumbered("220022334455");
  int state = 0;
  EXPECT_EQ(ParseItemPage(LoadFixturePage("item_fixed_price.html"), fixed, &state), 0);  // no end time needed
  EXPECT_EQ(fixed.Title, "Tin Toy Robot");
  EXPECT_EQ(fixed.ListingKind, 2);
  EXPECT_EQ(fixed.ActionFlags, 6);
  EXPECT_EQ(fixed.Currency, 2);
  EXPECT_EQ(fixed.CurrentPrice, 1299);
  EXPECT_EQ(fixed.BuyItNowPrice, 1299);

  CParsedItem ended = ItemNumbered("330033445566");
  EXPECT_EQ(ParseItemPage(LoadFixturePage("item_ended.html"), ended, &state), 0);
  EXPECT_EQ(state, 4096);
  EXPECT_EQ(ended.Currency, 4);
  EXPECT_EQ(ended.CurrentPrice, 800);
  EXPECT_EQ(ended.EndTime.GetTime(), CTime(2026, 11, 30, 10, 0, 0).GetTime());
}

TEST(ItemPageParser, PageLevelCodes) {
  struct Case {
    std::string page;
    int code;
  };
  // Each page-level code is found from a marker in the text. Several markers are cut off
  // mid-phrase, so the parser must match them as substrings. An empty page returns 205, the same
  // code as a page with a title and no price.
  const Case cases[] = {
      {LoadFixturePage("item_not_responding.html"), 219},
      {"This Page Is No Longer Available", 219},
      {"currently experiencing technical difficulties and are unable to comple", 269},
      {"Identity Assurance - Place Your Credit Card on File", 268},
      {"A system connection error has occured. Please try again in a few moments", 263},
      {LoadFixturePage("item_unavailable.html"), 220},
      {"Item 110011223344 is no longer available", 220},
      {"<title>Priceless</title>", 205},
      {"<title>Lamp</title><div>Current bid:</div><span class=\"vi-is1-prcp\">US $1.00</span>", 204},
      {"", 205},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    CParsedItem item = ItemNumbered("110011223344");
    item.Title = "kept";
    int state = 0;
    EXPECT_EQ(ParseItemPage(c.page, item, &state), c.code);
    // For 219 the title set before the call survives, so the parser returns before it writes
    // Title.
    if (c.code == 219) {
      EXPECT_EQ(item.Title, "kept");
    }
    // For 220 NotFoundCount goes from 0 to 1, one step for one unavailable page.
    if (c.code == 220) {
      EXPECT_EQ(item.NotFoundCount, 1);
    }
  }
}

TEST(ItemPageParser, TitlesLoseEbaysTails) {
  struct Case {
    const char* raw;
    const char* clean;
  };
  // Only a trailing eBay suffix is cut: a suffix followed by another word stays as it is. Entities
  // are decoded and surrounding whitespace is trimmed. The Mobile case shows a suffix is also cut
  // out from the middle, leaving both spaces around it.
  const Case cases[] = {
      {"Lamp | eBay UK", "Lamp"},
      {"Lamp | eBay", "Lamp"},
      {"Lamp | eBay stand", "Lamp | eBay stand"},
      {"Car :eBay Motors", "Car "},
      {"A &amp; B - eBay", "A & B"},
      {"\tLamp on eBay\r\n", "Lamp"},
      {"Lamp - eBay Mobile x", "Lamp  x"},
  };
  for (const Case& c : cases) {
    std::string title = c.raw;
    // Trailing spaces are cut from the expected text before the compare. For "Car ",
    // find_last_not_of gives 2, plus 1 is 3, so the expected text is "Car". The value compared is
    // CleanItemTitle's return, not its argument.
    EXPECT_EQ(CleanItemTitle(title),
              std::string(c.clean).substr(0, std::string(c.clean).find_last_not_of(' ') + 1))
        << c.raw;
  }
  std::string title;
  // When both are present, the og:title meta content is taken over the title element.
  EXPECT_EQ(
      ParseItemTitle("<meta property=\"og:title\" content=\"Og Lamp\"></meta><title>Other</title>", title),
      0);
  EXPECT_EQ(title, "Og Lamp");
}

TEST(ItemPageParser, BidLinkNearTheTopIsNotTrusted) {
  CParsedItem item;
  std::string page = "<a href=\"ws/eBayISAPI.dll?MakeBid\">bid</a>";
  // On its own, a bare MakeBid anchor at the very top of the page leaves bit 1 clear.
  ReadListingFormat(page, item);
  EXPECT_EQ(item.ActionFlags & 1, 0);
  page += ",\"bidURL\":\"http://offer.ebay.com/ws/eBayISAPI.dll?MakeBid&item=1\",";
  // The same item is read again with a bidURL field appended. Bit 1 is now set, so the field is
  // accepted where the anchor alone was not.
  ReadListingFormat(page, item);
  EXPECT_EQ(item.ActionFlags & 1, 1);
  // Here the anchor sits 300 bytes in, after "Resume bidding". A fresh item shows that this form
  // also leaves bit 1 clear.
  std::string distant = std::string(300, ' ') + "Resume bidding <a href=\"ws/eBayISAPI.dll?MakeBid\">";
  CParsedItem resumed;
  ReadListingFormat(distant, resumed);
  EXPECT_EQ(resumed.ActionFlags & 1, 0);
}

TEST(ItemPageParser, ProcessItemPageGoneAndBookkeeping) {
  CParsedItem item = ItemNumbered("110011223344");
  std::string blocked = LoadFixturePage("item_blocked.html");
  // The first read of the blocked page returns 274 and sets PageVariant to 1. Reading the same
  // page again on that item returns 275, so the result depends on the PageVariant left by the
  // earlier call.
  EXPECT_EQ(ProcessItemPage(blocked, item), 274);
  EXPECT_EQ(item.PageVariant, 1);
  EXPECT_EQ(ProcessItemPage(blocked, item), 275);

  CParsedItem live = ItemNumbered("110011223344");
  std::string page = LoadFixturePage("item_auction.html");
  // A good page counts one refresh and records the state from before it, the same 1 the auction
  // fixture gives in AuctionPageFields.
  EXPECT_EQ(ProcessItemPage(page, live), 0);
  EXPECT_EQ(live.RefreshCount, 1);
  EXPECT_EQ(live.StateBeforeRefresh, 1);

  CParsedItem stale = ItemNumbered("110011223344");
  // If the not-found counter is already 21 when a not-responding page arrives, the call still
  // returns 219 but sets State to 4096, the state the ended page reports.
  stale.NotFoundCount = 21;
  std::string broken = "Page Not Responding";
  EXPECT_EQ(ProcessItemPage(broken, stale), 219);
  EXPECT_EQ(stale.State, 4096);
}

TEST(EndTimeReaders, PageForms) {
  struct Case {
    const char* page;
    int result;
    int y, mo, d, h, mi, s;
  };
  // The US end-time forms: the item-number "end time" text, a DetailsTimeLeft span with the date
  // inside a nobr, the date in parentheses after a time-left nobr, and the long vi-VR-enddate
  // form. Two-digit years land in the 2000s. With no form on the page the reader returns 204.
  const Case cases[] = {
      {"(item 110011223344 end time Dec-06-26 05:39:19 PST)", 0, 2026, 12, 6, 5, 39, 19},
      {"<span id=\"DetailsTimeLeft\"><b><nobr>Dec-07-26 01:02:03 PDT</nobr></b></span>", 0, 2026, 12, 7, 1, 2,
       3},
      {"<span id=\"DetailsTimeLeft\">2 days <nobr>x</nobr><nobr>(Dec-08-26 01:02:03 PST)</nobr></span>", 0,
       2026, 12, 8, 1, 2, 3},
      {"<span class=\"vi-VR-enddate-sec\">Dec 09, 2026 11:12:13 PST</span>", 0, 2026, 12, 9, 11, 12, 13},
      {"no end time here", 204},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    CParsedItem item = ItemNumbered("110011223344");
    EXPECT_EQ(ParseUsEndTime(c.page, item), c.result);
    if (c.result == 0) {
      EXPECT_EQ(item.EndTime.GetTime(), CTime(c.y, c.mo, c.d, c.h, c.mi, c.s).GetTime());
    }
  }
  // ParseItemEndTime reads the ended-date form, where the day and the clock time sit in separate
  // nested spans. Here that form starts 150 bytes into the page.
  std::string ended =
      std::string(150, ' ') +
      "<div class=\"u-flL\"><span>Dec 10, 2026<span class=\"endedDate\">08:00:00 PST</span></div>";
  CParsedItem item;
  EXPECT_EQ(ParseItemEndTime(ended, item), 0);
  EXPECT_EQ(item.EndTime.GetTime(), CTime(2026, 12, 10, 8, 0, 0).GetTime());
}

// The later page forms of the bid count, seller, positive feedback, ships-to
// and picture, each page carrying one form of each field so that the earlier
// forms cannot answer first.
TEST(ItemPageParser, FurtherFieldForms) {
  struct Case {
    const char* file;
    int bids;
    const char* seller;
    int positive;
    const char* shipsTo;
    const char* picture;
  };
  // An empty string means the page form leaves that field empty. The after_link page yields a bid
  // count and positive feedback, but no seller.
  const Case cases[] = {
      {"item_forms_tes.html", 12, "tinrobots", 9870, "United Kingdom",
       "http://i.ebayimg.com/robot.jpg?x=1&y=2"},
      {"item_forms_bidt.html", 9, "robotmaker", 9720, "Europe, Asia", ""},
      {"item_forms_viewbids.html", 14, "dollshop", 9910, "", ""},
      {"item_forms_after_link.html", 5, "", 9640, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CParsedItem item = ItemNumbered("440044556677");
    int state = 0;
    ASSERT_EQ(ParseItemPage(LoadFixturePage(c.file), item, &state), 0);
    EXPECT_EQ(item.CurrentPrice, 500);
    EXPECT_EQ(item.BidCount, c.bids);
    // BidCountChanged is 1 on every page here, because each one yields a count.
    EXPECT_EQ(item.BidCountChanged, 1);
    EXPECT_EQ(item.Seller, c.seller);
    EXPECT_EQ(item.SellerPositive, c.positive);
    EXPECT_EQ(item.ShipsTo, c.shipsTo);
    EXPECT_EQ(item.PictureUrl, c.picture);
  }
}

TEST(ItemPageParser, BidCountFormsInOrder) {
  struct Case {
    const char* page;
    int bids;
    int kind;
  };
  // The forms in order: a vi-is-bid span, whose label sets HistoryKind 2 or 3; a ViewBids link,
  // whose own text or the text after it holds the count; and a bidt span, which sets HistoryKind 1
  // with no count. An expected count of -1 means the count keeps its value from before the call.
  const Case cases[] = {
      {"<span class=\"vi-is-bid\">Purchases: <span id=\"v4-14\">4</span></span>", 4, 2},
      {"<span class=\"vi-is-bid\">Bidders list <span id=\"v4-14\">6</span></span>", 6, 3},
      {"<a href=\"x?ViewBids&amp;item=110011223344\">8 bids</a>", 8, 0},
      // The link's own text wins over the text after it.
      {"<a href=\"/ws/eBayISAPI.dll?ViewBids&item=1\">3</a> 9 bids", 3, 0},
      {"<a href=\"/ws/eBayISAPI.dll?ViewBids&item=1\">history</a> 11 sold", 11, 0},
      {"<a href=\"/ws/eBayISAPI.dll?ViewBids&item=1\">history</a> no count", -1, 0},
      {"<span class=\"vi-is-bidt\">Bids</span>", -1, 1},
      {"bidt\">Bid", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    CParsedItem item = ItemNumbered("110011223344");
    // Starting from -1 makes a case with no count show up as unchanged, and BidCountChanged must
    // then stay 0.
    item.BidCount = -1;
    ReadBidCount(c.page, item);
    EXPECT_EQ(item.BidCount, c.bids);
    EXPECT_EQ(item.BidCountChanged, c.bids >= 0 ? 1 : 0);
    EXPECT_EQ(item.HistoryKind, c.kind);
  }
}
