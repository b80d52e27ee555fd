// The grid's cells and tooltips over fixture auctions: every column's text,
// the state colours, images, marks and alert highlight, and the tips.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/grid/AuctionGridCells.h"
#include "app/grid/GridColumns.h"
#include "auctions/BidGroupList.h"
#include "controls/grid/ReportCtrl.h"
#include "tests/app/grid/GridFixture.h"

namespace {

// Each test starts from one fresh auction, "123456789012" titled "Leica M6 body", and a default
// column set. Cell and Tip pass that auction to the production cell functions and return what they
// filled in.
class AuctionCellsTest : public ::testing::Test {
protected:
  // The grid's locks are made ready before any auction is built. The auction is rebuilt here so
  // that no test sees fields a previous test set.
  void SetUp() override {
    EnsureGridTestLocks();
    a.reset(MakeAuction("123456789012", "Leica M6 body"));
  }
  // Row 0 of the given column is filled through GetAuctionCellText, which must return 1 for a
  // filled cell. A failed EXPECT does not stop the test, so the info is still returned and checked
  // by the caller.
  CGridItemInfo Cell(int column) {
    CGridItemInfo info;
    info.item = 0;
    info.subitem = column;
    EXPECT_EQ(GetAuctionCellText(a.get(), column, columns, &info), 1);
    return info;
  }
  std::string Text(int column) { return Cell(column).text; }
  // The image defaults to -1 unless a test passes one, as the item-number tip with image 5 does.
  // The hit is 0 or GHT_ONIMAGE in these tests, and the tip's return value is ignored here.
  std::string Tip(int column, UINT hit = 0, int image = -1) {
    CGridItemInfo info;
    info.image = image;
    GetAuctionCellTip(a.get(), column, hit, &info);
    return info.text;
  }
  // The auction is owned here; reset deletes the previous one when a test swaps in another.
  std::unique_ptr<CAuctionItem> a;
  CGridColumnSet columns;
};

// One row of the text table: setup changes the fresh auction, then the column's text must match
// exactly.
struct TextCase {
  const char* name;
  int column;
  std::function<void(CAuctionItem*)> setup;
  const char* text;
};

}  // namespace

// Money fields are in cents, so 1250 shows as "$12.50", and the total adds price and shipping:
// 1000 + 250 = "$12.50". A zero max bid, price, cost, sold count or start price shows as empty. A
// quantity of 3 with 1 available shows "3+", and 0 shows nothing.
TEST_F(AuctionCellsTest, EveryColumnsText) {
  const TextCase cases[] = {
      {"item number", kColItemNumber, [](CAuctionItem*) {}, "123456789012"},
      {"title", kColTitle, [](CAuctionItem*) {}, "Leica M6 body"},
      {"no max bid", kColMaxBid, [](CAuctionItem*) {}, ""},
      {"max bid", kColMaxBid, [](CAuctionItem* x) { x->MaxBid = 1250; }, "$12.50"},
      {"no price", kColHighBid, [](CAuctionItem*) {}, ""},
      {"price", kColHighBid, [](CAuctionItem* x) { x->CurrentPrice = 999; }, "$9.99"},
      {"free shipping", kColShipping, [](CAuctionItem* x) { x->ShippingCost = kShippingFree; }, "FREE"},
      {"bids", kColBids, [](CAuctionItem* x) { x->BidCount = 7; }, "7"},
      {"qty more", kColQuantity, [](CAuctionItem* x) { x->Quantity = 3, x->QuantityAvailable = 1; }, "3+"},
      {"qty one", kColQuantity, [](CAuctionItem* x) { x->Quantity = 1; }, "1"},
      {"qty zero", kColQuantity, [](CAuctionItem* x) { x->Quantity = 0, x->QuantityAvailable = 1; }, ""},
      {"buy it now", kColBuyItNow, [](CAuctionItem* x) { x->BuyItNowPrice = 2000; }, "$20.00"},
      {"seller", kColSeller,
       [](CAuctionItem* x) { CopyItemText(x->Seller, "camstore"), x->SellerFeedback = 512; },
       "camstore (512)"},
      {"bidder", kColHighBidder,
       [](CAuctionItem* x) { CopyItemText(x->HighBidder, "b***r"), x->HighBidderFeedback = 12; },
       "b***r (12)"},
      {"bidder unknown score", kColHighBidder, [](CAuctionItem* x) { CopyItemText(x->HighBidder, "b***r"); },
       "b***r"},
      {"notes", kColNotes, [](CAuctionItem* x) { CopyItemText(x->Notes, "check lens"); }, "check lens"},
      {"total", kColTotal, [](CAuctionItem* x) { x->CurrentPrice = 1000, x->ShippingCost = 250; }, "$12.50"},
      {"location", kColLocation, [](CAuctionItem* x) { CopyItemText(x->Location, "Bonn"); }, "Bonn"},
      {"ships to", kColShipsTo, [](CAuctionItem* x) { CopyItemText(x->ShipsTo, "Worldwide"); }, "Worldwide"},
      {"no cost", kColItemCost, [](CAuctionItem*) {}, ""},
      {"cost", kColItemCost, [](CAuctionItem* x) { x->ItemCost = 300; }, "$3.00"},
      {"fees", kColEbayFees, [](CAuctionItem* x) { x->EbayFees = 45; }, "$0.45"},
      {"snipe id", kColSnipeId, [](CAuctionItem* x) { CopyItemText(x->BidUserId, "me2"); }, "me2"},
      {"sold zero", kColSold, [](CAuctionItem*) {}, ""},
      {"sold", kColSold, [](CAuctionItem* x) { x->SoldCount = 4; }, "4"},
      {"start price", kColStartPrice, [](CAuctionItem* x) { x->StartPrice = 100; }, "$1.00"},
      {"no start price", kColStartPrice, [](CAuctionItem*) {}, ""},
      {"flag", kColFlag, [](CAuctionItem* x) { x->FlagId = 3; }, ""},
      {"no snipe: no time to bid", kColTimeToBid, [](CAuctionItem*) {}, ""},
  };
  // The auction is rebuilt for each case so that one case's setup cannot leak into the next.
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    a.reset(MakeAuction("123456789012", "Leica M6 body"));
    c.setup(a.get());
    EXPECT_EQ(Text(c.column), c.text);
  }
}

// Bits 0x801 of the mask are both set on a filled cell. The bids column is right-aligned and the
// picture column centred. Bold follows the master column's Bold field rather than the auction.
TEST_F(AuctionCellsTest, CommonPartMaskBoldAlignmentAndSecondLines) {
  CGridItemInfo cell = Cell(kColBids);
  EXPECT_EQ(cell.mask & 0x801u, 0x801u);
  EXPECT_EQ(cell.textFormat, static_cast<UINT>(DT_RIGHT));
  EXPECT_EQ(cell.bold, 0);
  columns.FindMasterColumn(kColBids)->Bold = 1;
  EXPECT_EQ(Cell(kColBids).bold, 1);
  EXPECT_EQ(Cell(kColPicture).textFormat, static_cast<UINT>(DT_CENTER));

  // The second line prefers the subtitle, and with it textFormat carries bit 0x1000000. Once the
  // subtitle is emptied, the notes take its place.
  CopyItemText(a->Subtitle, "with strap");
  CopyItemText(a->Notes, "my note");
  cell = Cell(kColTitle);
  EXPECT_STREQ(cell.text2, "with strap");
  EXPECT_EQ(cell.textFormat & 0x1000000u, 0x1000000u);
  a->Subtitle[0] = '\0';
  EXPECT_STREQ(Cell(kColTitle).text2, "my note");

  // SellerPositive is in hundredths: 9950 reads "Feedback: 99.50".
  a->SellerPositive = 9950;
  EXPECT_STREQ(Cell(kColSeller).text2, "Feedback: 99.50");
}

// Each state's colours are looked up by FindGridColorIndex on the state it should be coloured as.
// A pending auction flagged newly added uses the row of pseudo-state 1024, state 0 is coloured as
// open, and lost with deleted is coloured as lost.
TEST_F(AuctionCellsTest, StateColoursWithTheNewPseudoState) {
  const CAppSettings& settings = GetAppSettings();
  struct Case {
    int state;
    int status;
    int colourState;
  };
  const Case cases[] = {{kStatePending, 0, kStatePending},
                        {kStateOutbid, 0, kStateOutbid},
                        {kStateWon, 0, kStateWon},
                        {kStatePending, kStatusNewlyAdded, 1024},
                        {0, 0, kStateOpen},
                        {kStateLost | kStateDeleted, 0, kStateLost}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    a->State = c.state;
    a->StatusFlags = c.status;
    CGridItemInfo cell = Cell(kColTitle);
    const int row = FindGridColorIndex(c.colourState);
    ASSERT_GE(row, 0);
    // Both bits 0x12 of the mask must be set whenever the colours are filled.
    EXPECT_EQ(cell.mask & 0x12u, 0x12u);
    EXPECT_EQ(cell.textColor, settings.GridColors[row].Text);
    EXPECT_EQ(cell.bkColor, settings.GridColors[row].Background);
  }
}

// The web-snipe flag gives overlay 81. Image 83 appears for the sync flag only while the auction
// is pending; once it is open, another image is shown.
TEST_F(AuctionCellsTest, ImagesAndOverlays) {
  a->ItemFlags = kItemWebSnipePending;
  CGridItemInfo cell = Cell(kColItemNumber);
  EXPECT_EQ(cell.overlay, 81);
  EXPECT_NE(cell.mask & GIF_OVERLAY, 0u);
  a->ItemFlags = kItemWebSyncNeeded;
  a->State = kStatePending;
  EXPECT_EQ(Cell(kColItemNumber).image, 83);
  a->State = kStateOpen;
  EXPECT_NE(Cell(kColItemNumber).image, 83);

  a->SetPayPalAccepted(1);
  EXPECT_EQ(Cell(kColPayPal).image, 50);
  EXPECT_NE(Cell(kColPayPal).mask & GIF_IMAGE, 0u);

  // ShowIconWithNotes is a shared setting, so it is saved and put back before the next test. Only
  // EXPECTs run in between, so the restore always happens.
  const int saved = GetAppSettings().ShowIconWithNotes;
  GetAppSettings().ShowIconWithNotes = 1;
  CopyItemText(a->Notes, "n");
  EXPECT_EQ(Cell(kColTitle).image, 33);
  GetAppSettings().ShowIconWithNotes = 0;
  EXPECT_EQ(Cell(kColTitle).mask & GIF_IMAGE, 0u);
  GetAppSettings().ShowIconWithNotes = saved;

  // The flag column's image is the one the settings give flag 4; the ASSERT stops the test when
  // the settings hold no such flag.
  a->FlagId = 4;
  const CItemFlag* flag = GetAppSettings().FindItemFlag(4);
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(Cell(kColFlag).image, flag->ImageIndex);
}

// The rules apply in order and the last one that fits decides. A max bid of 400 under a price of
// 500 sets warning 1 with image 26 but no image bit. An unknown bidder turns that into 25 with the
// bit. Reserve not met gives 70 even without a max bid, and the warning stays 0 then.
TEST_F(AuctionCellsTest, HighBidImageRulesTheLastThatAppliesWins) {
  struct Case {
    const char* name;
    int maxBid, price, flags;
    int warning, image;
    bool imageBit;
  };
  const Case cases[] = {
      {"nothing", 0, 500, 0, 0, -1, false},
      {"max bid below price", 400, 500, 0, 1, 26, false},
      {"unknown bidder over warning", 400, 500, kItemHighBidderUnknown, 1, 25, true},
      {"reserve wins", 400, 500, kItemHighBidderUnknown | kItemReserveNotMet, 1, 70, true},
      {"reserve alone", 0, 500, kItemReserveNotMet, 0, 70, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a.reset(MakeAuction("1234567", "x"));
    a->MaxBid = c.maxBid;
    a->CurrentPrice = c.price;
    a->ItemFlags = c.flags;
    CGridItemInfo cell = Cell(kColHighBid);
    EXPECT_EQ(cell.spare, c.warning);
    EXPECT_EQ(cell.image, c.image);
    EXPECT_EQ((cell.mask & GIF_IMAGE) != 0, c.imageBit);
  }
}

// A quantity alert marks only the quantity column, and its tip is the alert text. Switching to an
// outbid alert moves the mark to the title, whose tip also shows the alert text. A price alert
// with a snipe marks the high-bid column.
TEST_F(AuctionCellsTest, AKindNineAlertHighlightsOnlyQuantityAndItsTip) {
  a->PendingAlert = kAlertQuantity;
  a->AlertText = "Quantity changed to 2";
  a->Quantity = 2;
  for (int column = 0; column < kGridColumnCount; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ((Cell(column).extra & kCellAlertHighlight) != 0, column == kColQuantity);
  }
  EXPECT_EQ(Tip(kColQuantity), "Quantity changed to 2");
  EXPECT_EQ(Tip(kColBids), "View Bid History");
  a->PendingAlert = kAlertOutbid;
  EXPECT_NE(Cell(kColTitle).extra & kCellAlertHighlight, 0);
  EXPECT_EQ(Tip(kColTitle), "Quantity changed to 2");
  a->PendingAlert = kAlertPriceWithSnipe;
  EXPECT_NE(Cell(kColHighBid).extra & kCellAlertHighlight, 0);
}

// Tips depend on the auction's fields and on where the pointer is. The title tip joins "Place a
// bid", the title and the subtitle with CRLF, but on its image it shows the notes. An empty notes
// cell asks for a note, and an empty location falls back to "Place a bid".
TEST_F(AuctionCellsTest, TooltipTable) {
  EXPECT_EQ(Tip(kColFlag), "Flag item");
  a->FlagId = 2;
  EXPECT_EQ(Tip(kColFlag), GetAppSettings().FindItemFlag(2)->Name);
  EXPECT_EQ(Tip(kColTitle), "Place a bid\r\nLeica M6 body");
  CopyItemText(a->Subtitle, "sub");
  EXPECT_EQ(Tip(kColTitle), "Place a bid\r\nLeica M6 body\r\nsub");
  CopyItemText(a->Notes, "my notes");
  EXPECT_EQ(Tip(kColTitle, GHT_ONIMAGE), "my notes");
  EXPECT_EQ(Tip(kColNotes), "my notes");
  a->Notes[0] = '\0';
  EXPECT_EQ(Tip(kColNotes), "Write a note");
  EXPECT_EQ(Tip(kColBidGroup), "Bid group properites");
  EXPECT_EQ(Tip(kColItemCost), "Item Cost");
  EXPECT_EQ(Tip(kColEndDate), "Place Bid");
  EXPECT_EQ(Tip(kColBuyItNow), "Place Bid");
  // With a starting Buy It Now set, its tip names it: 1000 cents reads "$10.00".
  a->BuyItNowPrice = 900;
  a->StartBuyItNowPrice = 1000;
  EXPECT_EQ(Tip(kColBuyItNow), "Starting BuyItNow: $10.00");
  EXPECT_EQ(Tip(kColSeller), "View seller's other items");
  EXPECT_EQ(Tip(kColLocation), "Place a bid");
  CopyItemText(a->Location, "Bonn");
  EXPECT_EQ(Tip(kColLocation), "Bonn");
  EXPECT_EQ(Tip(kColItemNumber, 0, 5), "Open auction page");
  a->ItemFlags = kItemReserveNotMet;
  EXPECT_EQ(Tip(kColHighBid, GHT_ONIMAGE), "\nReserve not met");
  a->ItemFlags = kItemHighBidderUnknown;
  EXPECT_EQ(Tip(kColHighBid, GHT_ONIMAGE), "\nUknown high bidder");
  // Only the last 15 characters of the shipping tip are checked.
  const std::string shipping = Tip(kColShipping);
  EXPECT_EQ(shipping.substr(shipping.size() - 15), "Custom shipping");
}

// On the image, the status tip gains one newline-led line per payment or web-snipe flag set.
TEST_F(AuctionCellsTest, StatusTipAppendsPaymentAndWebSnipeLines) {
  a->ItemFlags = kItemImmediatePayment | kItemWebSnipePending | kItemWebSyncNeeded;
  const std::string tip = Tip(kColItemNumber, GHT_ONIMAGE);
  EXPECT_NE(tip.find("\nImmediate payment required"), std::string::npos);
  EXPECT_NE(tip.find("\nWeb pending\nAuction need to be synchronized!!!"), std::string::npos);
}

// Six fields get 600 characters cut to 512, the high bidder gets the default-size copy, and both
// feedback scores are widened to 100000. Even so, every column's text, second line and both kinds
// of tip must stay shorter than kGridTextSize.
TEST_F(AuctionCellsTest, FullLengthAndEmptyTextsStayBounded) {
  std::string longText(600, 'W');
  for (char* field : {a->Title, a->Subtitle, a->Notes, a->Seller, a->Location, a->ShipsTo})
    CopyItemText(field, 512, longText.c_str());
  CopyItemText(a->HighBidder, longText.c_str());
  a->HighBidderFeedback = 100000;
  a->SellerFeedback = 100000;
  for (int column = 0; column < kGridColumnCount; ++column) {
    SCOPED_TRACE(column);
    CGridItemInfo cell = Cell(column);
    EXPECT_LT(std::strlen(cell.text), static_cast<size_t>(kGridTextSize));
    EXPECT_LT(std::strlen(cell.text2), static_cast<size_t>(kGridTextSize));
    for (UINT hit : {0u, static_cast<UINT>(GHT_ONIMAGE)}) {
      CGridItemInfo tip;
      GetAuctionCellTip(a.get(), column, hit, &tip);
      EXPECT_LT(std::strlen(tip.text), static_cast<size_t>(kGridTextSize));
    }
  }
  // With an empty number and title, every column still returns 1 for its tip. The second line
  // falls back to a 25-character placeholder, and the returned value is its length.
  a.reset(MakeAuction("", ""));
  for (int column = 0; column < kGridColumnCount; ++column) {
    CGridItemInfo tip;
    EXPECT_EQ(GetAuctionCellTip(a.get(), column, 0, &tip), 1);
  }
  char line[kGridTextSize];
  EXPECT_EQ(GetAuctionSecondLine(a.get(), line, sizeof(line)), 25);
  EXPECT_STREQ(line, "Acution Notes or Subtitle");
}

// A null auction or a column out of range (28, -1) returns 0. The same info is reused across these
// calls, and its mask is still 0 afterwards.
TEST_F(AuctionCellsTest, NoAuctionOrUnknownColumnFillsNothing) {
  CGridItemInfo info;
  EXPECT_EQ(GetAuctionCellText(nullptr, 3, columns, &info), 0);
  EXPECT_EQ(GetAuctionCellText(a.get(), 28, columns, &info), 0);
  EXPECT_EQ(GetAuctionCellText(a.get(), -1, columns, &info), 0);
  EXPECT_EQ(info.mask, 0u);
  EXPECT_EQ(GetAuctionCellTip(nullptr, 3, 0, &info), 0);
}
