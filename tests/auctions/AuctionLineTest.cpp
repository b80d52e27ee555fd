// The auction file's line format: auction lines of both layouts, group lines,
// the marker, the field splitter and the alert settings text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/AlertSettingsText.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/BidGroupList.h"
#include "auctions/GoneListing.h"
#include "site/Currency.h"
#include "base/SyncObjects.h"

namespace {

class AuctionLineTest : public ::testing::Test {
protected:
  // Sync objects are created per process id, as in the record tests.
  void SetUp() override {
    std::string scope = ".x" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  }
  void TearDown() override { GetSyncObjects().CloseSyncObjects(); }
};

// A record as the program would have it after refreshes and a snipe.
void Fill(CAuctionItem& a) {
  CopyItemText(a.ItemNumber, "123456789012");
  a.ListingKind = 1;
  a.ActionFlags = 3;
  a.State = 33;
  a.ItemFlags = 512 | 1;
  // Tab, CR and LF in the title test the escaping: the written line must hold no raw line end, yet
  // the title reads back unchanged.
  CopyItemText(a.Title, "Lamp\twith tab\r\nand line end");
  CopyItemText(a.Subtitle, "");
  a.CurrentPrice = 1250;
  a.BuyItNowPrice = 4999;
  a.StartPrice = 999;
  a.StartBuyItNowPrice = 5999;
  a.Currency = FindCurrency(3);
  a.BidCount = a.PreviousBidCount = 4;
  a.Quantity = 2;
  a.QuantityAvailable = 1;
  a.BoughtCount = 1;
  a.EndTime = CTime(1700000000);
  a.DeletedTime = CTime(1600000000);
  a.AddedTime = CTime(1690000000);
  a.NoticeTime = CTime(1695000000);
  CopyItemText(a.Seller, "seller one");
  a.SellerFeedback = 1234;
  a.SellerPositive = 9980;
  a.TopRatedSeller = 1;
  CopyItemText(a.HighBidder, "b***r");
  a.HighBidderFeedback = 17;
  CopyItemText(a.Location, "Leeds, UK");
  CopyItemText(a.ShipsTo, "Worldwide");
  a.ShippingCost = -1;
  a.ShippingSource = 2;
  a.GroupId = 3;
  CopyItemText(a.Notes, "note !@& literal? no");
  CopyItemText(a.PictureUrl, "http://pics.example/1.jpg");
  a.FlagId = 2;
  a.ItemCost = 100;
  a.EbayFees = 25;
  a.PageVariant = 16;
  a.SnipeKind = 1;
  a.MaxBid = 2000;
  a.BidQuantity = 1;
  a.LeadSeconds = 8;
  CopyItemText(a.BidUserId, "MyUser");
  // The tab in the password tests escaping of a field that is also enciphered.
  CopyItemText(a.BidPassword, "pa\tss");
  a.ConditionType = 2;
  a.ConditionValue = 5;
  CopyItemText(a.ConditionItem, "998877");
  a.EndHandledFlags = 1;
  a.NotFoundCount = 2;
  a.SoldCount = 3;
  a.AlertSettings.Own = 1;
  // Sets an alert mask and a price threshold so the alert settings field carries values other than
  // the defaults.
  a.AlertSettings.Masks[4] = 7;
  a.AlertSettings.PriceDirection = 1;
  a.AlertSettings.PriceThreshold = 12345;
}

// A line written with credentials has 50 tab-ended fields and no CR or LF. Reading it and writing
// again gives the same text, and reading raises no alert.
TEST_F(AuctionLineTest, AuctionLineRoundTripsEveryField) {
  CAuctionItem a;
  Fill(a);
  std::string line;
  WriteAuctionLine(line, a, 1);
  EXPECT_EQ(SplitLineFields(line).size(), 50u);
  EXPECT_EQ(line.back(), '\t');
  EXPECT_EQ(line.find('\r'), std::string::npos);
  EXPECT_EQ(line.find('\n'), std::string::npos);

  CAuctionItem b;
  ASSERT_EQ(ParseAuctionLine(line, b), kLineRead);
  std::string again;
  EXPECT_EQ(WriteAuctionLine(again, b, 1), line);
  EXPECT_STREQ(b.Title, "Lamp\twith tab\r\nand line end");
  EXPECT_STREQ(b.Subtitle, "");
  EXPECT_STREQ(b.BidPassword, "pa\tss");
  EXPECT_EQ(b.Currency->CurrencyId, 3);
  EXPECT_EQ(b.PreviousBidCount, 4);
  EXPECT_EQ(b.AlertSettings.Masks[4], 7);
  EXPECT_EQ(b.AlertSettings.PriceThreshold, 12345u);
  EXPECT_EQ(b.PendingAlert, 0);
}

// Shows where fields go: the title escapes tab as "!@&", CR as "!^&" and LF as "!~&". The empty
// subtitle is written as "*", and the alert settings text in field 40 is 103 characters long.
TEST_F(AuctionLineTest, FieldsAreWrittenInTheirPlaces) {
  CAuctionItem a;
  Fill(a);
  std::string line;
  std::vector<std::string_view> f = SplitLineFields(WriteAuctionLine(line, a, 1));
  ASSERT_EQ(f.size(), 50u);
  EXPECT_EQ(f[0], "123456789012");
  EXPECT_EQ(f[3], "33");
  EXPECT_EQ(f[5], "Lamp!@&with tab!^&!~&and line end");
  EXPECT_EQ(f[6], "*");
  EXPECT_EQ(f[9], "3");
  EXPECT_EQ(f[13], "1700000000");
  EXPECT_EQ(f[21], "-1");
  EXPECT_EQ(f[33], "MyUser");
  EXPECT_NE(f[34], "pa!@&ss");  // enciphered
  EXPECT_EQ(f[40].size(), 103u);
  EXPECT_EQ(f[49], "5999");
}

// Without credentials the password field is "*" and reads back empty, and nothing of it appears in
// the line.
TEST_F(AuctionLineTest, PasswordOnlyWithCredentials) {
  CAuctionItem a;
  Fill(a);
  std::string line;
  std::vector<std::string_view> f = SplitLineFields(WriteAuctionLine(line, a, 0));
  EXPECT_EQ(f[34], "*");
  CAuctionItem b;
  ASSERT_EQ(ParseAuctionLine(line, b), kLineRead);
  EXPECT_STREQ(b.BidPassword, "");
  EXPECT_EQ(line.find("pa"), std::string::npos);
}

// For each bad line the record is written before and after the parse; equal text shows that a
// refused line changed no field.
TEST_F(AuctionLineTest, BadLinesLeaveTheRecordAlone) {
  CAuctionItem a;
  Fill(a);
  std::string good;
  WriteAuctionLine(good, a, 1);
  std::string badNumber = good;
  badNumber.replace(badNumber.find("\t33\t"), 4, "\tx3\t");
  // The search for a tab starts one character before the trailing tab, so it finds the tab ending
  // field 48 and the cut drops the last field.
  std::string shortLine = good.substr(0, good.rfind('\t', good.size() - 2) + 1);
  struct Case {
    const char* name;
    std::string line;
    int result;
  } cases[] = {
      {"one field short", shortLine, kLineFieldCount},
      {"one field more", good + "7\t", kLineFieldCount},
      {"empty", "", kLineFieldCount},
      {"not a number", badNumber, kLineBadNumber},
  };
  for (const Case& c : cases) {
    CAuctionItem b;
    Fill(b);
    std::string before;
    WriteAuctionLine(before, b, 1);
    EXPECT_EQ(ParseAuctionLine(c.line, b), c.result) << c.name;
    std::string after;
    EXPECT_EQ(WriteAuctionLine(after, b, 1), before) << c.name;
  }
}

// Each of the 511 characters is a tab, CR or LF and is escaped to three, so every one of the seven
// fields takes 1533 characters. The line must still be read whole with a trailing "\r\r\n".
TEST_F(AuctionLineTest, LongLineIsReadWhole) {
  CAuctionItem a;
  Fill(a);
  // Every character escaped: each field takes three times its length.
  std::string text(511, 'x');
  for (size_t k = 0; k < text.size(); ++k) text[k] = "\t\r\n"[k % 3];
  for (char* field : {a.Title, a.Subtitle, a.Seller, a.Location, a.ShipsTo, a.Notes, a.PictureUrl})
    CopyItemText(field, 512, text.c_str());
  std::string line;
  WriteAuctionLine(line, a, 1);
  ASSERT_GE(line.size(), 10000u);
  CAuctionItem b;
  ASSERT_EQ(ParseAuctionLine(line + "\r\r\n", b), kLineRead);
  EXPECT_EQ(std::string(b.PictureUrl), text);
  EXPECT_EQ(std::string(b.Title), text);
  std::string again;
  EXPECT_EQ(WriteAuctionLine(again, b, 1), line);
}

// Runs of tabs and a leading tab give no empty fields. LF splits fields like a tab, while CR ends
// the line, so "rest" and "more" are dropped; an empty line gives no fields.
TEST_F(AuctionLineTest, SplitterCollapsesRunsAndStopsAtLineEnd) {
  struct Case {
    std::string line;
    std::vector<std::string> parts;
  } cases[] = {
      {"a\tb\t", {"a", "b"}},
      {"a\t\t\tb\t\r\r\n", {"a", "b"}},
      {"\ta\nb\tc", {"a", "b", "c"}},
      {"a\t\rrest\tmore\t", {"a"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> got = SplitLineFields(c.line);
    std::vector<std::string> parts(got.begin(), got.end());
    EXPECT_EQ(parts, c.parts) << c.line;
  }
}

// A first-generation line: amounts in currency units, flags in fields of
// their own.
std::string OlderLine() {
  // 57 fields that default to "0". Amounts such as "12.50" are in currency units and are read as
  // cents.
  std::vector<std::string> f(57, "0");
  f[0] = "555666777";
  f[1] = "Old!@&title";
  f[2] = "12.50";
  f[3] = "3";
  f[4] = "2";
  f[5] = "4112";
  f[6] = "1";
  f[7] = "1500000000";
  f[8] = "1400000000";
  f[9] = "20.99";
  f[10] = "1";
  f[11] = "olduser";
  f[12] = "*";
  f[15] = "1";
  f[16] = "7";
  f[17] = "2";
  f[18] = "oldseller";
  f[19] = "http://p/1.jpg";
  f[20] = "1";
  f[21] = "winner";
  f[24] = "30.00";
  f[28] = "99.5";
  f[29] = "321";
  f[30] = "12";
  f[31] = "my*note";
  f[32] = "4.95";
  f[34] = "1";
  f[35] = "2";
  f[36] = "Sub";
  f[37] = "1";
  f[38] = "1";
  f[39] = "444";
  f[41] = "1";
  f[42] = "5";
  f[43] = "2";
  f[44] = "3";
  f[47] = "Here";
  f[48] = "There";
  f[49] = "1.10";
  f[50] = "0.35";
  f[53] = "1";
  f[55] = "1";
  f[56] = "1450000000";
  std::string line;
  for (const std::string& field : f) line += field + "\t";
  return line;
}

namespace {
// The line with field index replaced by text (every field ends in a tab).
std::string WithField(const std::string& line, int index, const std::string& text) {
  // Skips index tabs to find where the field starts, then replaces the text up to its tab. The
  // index must be below the field count.
  size_t start = 0;
  for (int i = 0; i < index; ++i) start = line.find('\t', start) + 1;
  return line.substr(0, start) + text + line.substr(line.find('\t', start));
}
}  // namespace

// Fields outside 32 bits are refused with the record left as it was; each comment gives the value
// a wrapping read would have loaded. Fields 13 and 41 take values beyond 32 bits.
TEST_F(AuctionLineTest, NumbersBeyondTheirFieldAreRefusedNotWrapped) {
  CAuctionItem a;
  Fill(a);
  std::string good;
  WriteAuctionLine(good, a, 1);
  struct Case {
    int field;
    const char* text;
    int result;
  } cases[] =
      {
          {7, "99999999999", kLineBadNumber},  // price: would load as 1215752191
          {7, "2147483647", kLineRead},        {7, "2147483648", kLineBadNumber},
          {7, "-2147483648", kLineRead},       {7, "-2147483649", kLineBadNumber},
          {30, "4294967296", kLineBadNumber},  // maximum bid: would load as 0
          {3, "4294967329", kLineBadNumber},   // state: would load as 33
          {23, "-4294967295", kLineBadNumber}, {13, "99999999999", kLineRead},  // times are 64-bit
          {41, "-99999999999", kLineRead},
      };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " " + c.text);
    CAuctionItem b;
    Fill(b);
    std::string before;
    WriteAuctionLine(before, b, 1);
    ASSERT_EQ(ParseAuctionLine(WithField(good, c.field, c.text), b), c.result);
    std::string after;
    WriteAuctionLine(after, b, 1);
    // An accepted value must come back in its field exactly as given.
    if (c.result == kLineRead)
      EXPECT_EQ(SplitLineFields(after)[static_cast<size_t>(c.field)], c.text);
    else
      EXPECT_EQ(after, before);  // the record is left alone
  }

  // The older layout refuses the same overflows: a state past 32 bits and a value below the int
  // minimum in field 5.
  const Case older[] = {
      {3, "99999999999", kLineBadNumber}, {5, "-2147483649", kLineBadNumber}, {3, "2147483647", kLineRead}};
  for (const Case& c : older) {
    CAuctionItem b;
    EXPECT_EQ(ParseAuctionLineV1(WithField(OlderLine(), c.field, c.text), b), c.result) << c.field << c.text;
  }

  // A group id past 32 bits, or 2147483648 in the fourth field, is refused and adds no group.
  CObjectList groups(true);
  EXPECT_EQ(ParseGroupLine("4294967297\t1\tname\t0\t-1\tx\t", groups), kLineBadNumber);
  EXPECT_EQ(ParseGroupLine("7\t1\tname\t2147483648\t-1\tx\t", groups), kLineBadNumber);
  EXPECT_EQ(groups.GetSize(), 0);
}

// The older layout scales amounts by 100, so 20.99 becomes a maximum bid of 2099 and 99.5 becomes
// 9950. A trailing CRLF is accepted.
TEST_F(AuctionLineTest, OlderLayoutIsRead) {
  CAuctionItem a;
  ASSERT_EQ(ParseAuctionLineV1(OlderLine() + "\r\n", a), kLineRead);
  EXPECT_STREQ(a.ItemNumber, "555666777");
  EXPECT_STREQ(a.Title, "Old\ttitle");
  EXPECT_EQ(a.CurrentPrice, 1250);
  EXPECT_EQ(a.BidCount, 3);
  EXPECT_EQ(a.Quantity, 2);
  EXPECT_EQ(a.State, 4112);
  EXPECT_EQ(a.Currency->CurrencyId, 1);
  EXPECT_EQ(a.EndTime.GetTime(), 1500000000);
  EXPECT_EQ(a.DeletedTime.GetTime(), 1400000000);
  EXPECT_EQ(a.MaxBid, 2099);
  EXPECT_STREQ(a.BidUserId, "olduser");
  EXPECT_STREQ(a.BidPassword, "");
  EXPECT_EQ(a.SnipeKind, 1);
  EXPECT_EQ(a.LeadSeconds, 7);
  EXPECT_EQ(a.GroupId, 2);
  EXPECT_STREQ(a.Seller, "oldseller");
  EXPECT_STREQ(a.HighBidder, "winner");
  EXPECT_EQ(a.BuyItNowPrice, 3000);
  EXPECT_EQ(a.SellerPositive, 9950);
  EXPECT_EQ(a.SellerFeedback, 321);
  EXPECT_EQ(a.HighBidderFeedback, 12);
  EXPECT_STREQ(a.Notes, "my*note");
  EXPECT_EQ(a.ShippingCost, 495);
  EXPECT_EQ(a.ListingKind, 2);
  EXPECT_EQ(a.NotFoundCount, 2);
  EXPECT_STREQ(a.Subtitle, "Sub");
  EXPECT_EQ(a.ConditionType, 1);
  EXPECT_STREQ(a.ConditionItem, "444");
  EXPECT_EQ(a.BoughtCount, 1);
  EXPECT_EQ(a.FlagId, 5);
  EXPECT_EQ(a.ShippingSource, 2);
  // The older layout's separate flag fields are gathered into these item flag bits.
  EXPECT_EQ(a.ItemFlags, 64 | 512 | 1 | 2);
  EXPECT_STREQ(a.Location, "Here");
  EXPECT_STREQ(a.ShipsTo, "There");
  EXPECT_EQ(a.ItemCost, 110);
  EXPECT_EQ(a.EbayFees, 35);
  EXPECT_EQ(a.PageVariant, 1);
  EXPECT_EQ(a.TopRatedSeller, 1);
  EXPECT_EQ(a.AddedTime.GetTime(), 1450000000);
  EXPECT_EQ(a.PendingAlert, 0);

  CAuctionItem b;
  // Each reader takes only its own field count: 57 fields fails the newer reader, and 58 fails the
  // older one.
  EXPECT_EQ(ParseAuctionLine(OlderLine(), b), kLineFieldCount);
  EXPECT_EQ(ParseAuctionLineV1(OlderLine() + "extra\t", b), kLineFieldCount);
}

// A bid the site took, and what the user was told of a listing gone from
// the site, come back after a save and a load inside the item flags field,
// whose other bits are as they were; a file written before these marks
// reads as its run left it (a listing counted not found was told).
TEST_F(AuctionLineTest, ASentBidAndTheGoneListingsToldMarkComeBackFromTheFile) {
  // One row per record: its state, item flags, not-found count and told status, then field 4 as
  // written and whether a sent bid counts as gone out.
  struct Case {
    const char* name;
    int state;
    int itemFlags;
    int notFound;
    int told;
    int storedFlags;  // field 4 as written
    bool bidGoneOut;
  } cases[] = {
      {"outbid after a sent bid", 5, 512 | kItemBidSent, 0, kGoneUntold, 512 | kItemBidSent, true},
      {"outbid, nothing sent", 5, 512, 0, kGoneUntold, 512, false},
      {"gone, not yet told", 33, 1, 3, kGoneUntold, 1 | kItemFileGoneUntold, false},
      {"gone, told once", 33, 1, 3, kGoneToldOnce, 1, false},
      {"gone, told not placed", 33, 1, 3, kGoneToldSettled, 1 | kItemFileGoneSettled, false},
      {"read again since", 33, 1, 0, kGoneUntold, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAuctionItem a;
    Fill(a);
    a.State = c.state;
    a.ItemFlags = c.itemFlags;
    a.NotFoundCount = c.notFound;
    a.GoneTold = c.told;
    std::string line;
    std::vector<std::string_view> f = SplitLineFields(WriteAuctionLine(line, a, 1));
    ASSERT_EQ(f.size(), 50u);
    // An untold or settled gone listing adds its file bit to field 4. Told once adds none, and so
    // does a not-found count of 0.
    EXPECT_EQ(f[4], std::to_string(c.storedFlags));
    CAuctionItem b;
    ASSERT_EQ(ParseAuctionLine(line, b), kLineRead);
    // Reading moves the file bits back into GoneTold, so ItemFlags returns without them.
    EXPECT_EQ(b.ItemFlags, c.itemFlags);
    EXPECT_EQ(b.GoneTold, c.told);
    EXPECT_EQ(HasBidGoneOut(b), c.bidGoneOut);
    EXPECT_EQ(HoldsUserOutcome(b), c.bidGoneOut);
    std::string again;
    EXPECT_EQ(WriteAuctionLine(again, b, 1), line);
  }

  // As an earlier writer left a listing counted not found: told.
  CAuctionItem a;
  Fill(a);
  a.GoneTold = kGoneToldOnce;
  std::string line;
  WriteAuctionLine(line, a, 1);
  CAuctionItem b;
  ASSERT_EQ(ParseAuctionLine(line, b), kLineRead);
  EXPECT_EQ(b.GoneTold, kGoneToldOnce);
  // An older line with a not-found count of 2 reads as told once.
  CAuctionItem old;
  ASSERT_EQ(ParseAuctionLineV1(OlderLine(), old), kLineRead);
  EXPECT_EQ(old.NotFoundCount, 2);
  EXPECT_EQ(old.GoneTold, kGoneToldOnce);
}

// Six fields per group line. A positive refresh under 60 s is read as 60 (30, 59 and 1 all become
// 60), while 0, -1 and 120 are kept.
TEST_F(AuctionLineTest, GroupLinesRoundTripWithEscapedNames) {
  struct Case {
    const char* name;
    int refresh;
    int refreshRead;
  } cases[] = {
      {"Cameras", 30, 60}, {"", 0, 0}, {"tab\there", 120, 120}, {"x", -1, -1}, {"y", 59, 60}, {"z", 1, 60},
  };
  for (const Case& c : cases) {
    CBidGroup group(4, c.name, -1);
    group.WinLimit = 2;
    group.RefreshSeconds = c.refresh;
    group.ColumnColor = 0x00FF00;
    group.AlertSettings.Own = 1;
    group.AlertSettings.Masks[0] = 3;
    std::string line;
    AppendGroupLine(line, group);
    EXPECT_EQ(SplitLineFields(line).size(), 6u) << c.name;
    CObjectList groups(true);
    ASSERT_EQ(ParseGroupLine(line + "\r\r\n", groups), kLineRead) << c.name;
    ASSERT_EQ(groups.GetSize(), 1);
    const auto* read = static_cast<const CBidGroup*>(groups.GetAt(0));
    EXPECT_EQ(read->GroupId, 4);
    EXPECT_EQ(read->WinLimit, 2);
    EXPECT_EQ(read->Name, c.name);
    EXPECT_EQ(read->RefreshSeconds, c.refreshRead) << c.name;
    EXPECT_EQ(read->ColumnColor, 0x00FF00);
    EXPECT_EQ(read->AlertSettings.Masks[0], 3);
  }
}

TEST_F(AuctionLineTest, GroupLineReaders) {
  CObjectList groups(true);
  // Older files wrote an empty name as nothing.
  EXPECT_EQ(ParseGroupLine("7\t1\t\t0\t-1\t1000000000000000000000000000000000\t", groups), kLineRead);
  ASSERT_EQ(groups.GetSize(), 1);
  EXPECT_EQ(static_cast<const CBidGroup*>(groups.GetAt(0))->Name, "");
  EXPECT_EQ(static_cast<const CBidGroup*>(groups.GetAt(0))->GroupId, 7);
  // Three fields is a field-count error and "soon" is a bad number; neither adds a group, so the
  // count stays 1.
  EXPECT_EQ(ParseGroupLine("7\t1\tname\t", groups), kLineFieldCount);
  EXPECT_EQ(ParseGroupLine("7\t1\tname\tsoon\t-1\tx\t", groups), kLineBadNumber);
  EXPECT_EQ(groups.GetSize(), 1);
}

TEST_F(AuctionLineTest, GroupMarker) {
  std::string line;
  // The counter follows the marker text as ten zero-padded digits, and reading it back takes the
  // number out.
  AppendGroupMarker(line, 1);
  EXPECT_EQ(line, "<!BeginTarnwickGroup!>0000000001");
  int counter = 0;
  EXPECT_TRUE(ReadGroupMarker("<!BeginTarnwickGroup!>0000000042", &counter));
  EXPECT_EQ(counter, 42);
  EXPECT_FALSE(ReadGroupMarker("<!TarnwickHeader!>", &counter));
}

TEST_F(AuctionLineTest, AlertSettingsText) {
  CAlertSettings reset;
  char text[128];
  FormatAlertSettings(reset, text, sizeof(text));
  // Default text: Own 0 and Inherit 1, twenty masks, two nine-character direction and threshold
  // fields, the marker '1' and 62 zeros, 103 characters in all.
  EXPECT_EQ(std::string(text),
            "01" + std::string(20, '0') + "000000000" + "000000000" + "1" + std::string(62, '0'));

  CAlertSettings s;
  s.Own = 1;
  s.Inherit = 0;
  s.Masks[19] = 9;
  s.QuantityDirection = 1;
  s.QuantityThreshold = 5;
  s.PriceDirection = 0;
  s.PriceThreshold = 99999999;
  FormatAlertSettings(s, text, sizeof(text));
  CAlertSettings back;
  ParseAlertSettings(back, text);
  EXPECT_EQ(back.Own, 1);
  EXPECT_EQ(back.Inherit, 0);
  EXPECT_EQ(back.Masks[19], 9);
  EXPECT_EQ(back.QuantityDirection, 1);
  EXPECT_EQ(back.QuantityThreshold, 5u);
  EXPECT_EQ(back.PriceThreshold, 99999999u);

  // An empty text resets to Own 0 and Inherit 1. "10123" sets Own 1, Inherit 0 and masks 1, 2 and
  // 3, and Masks[3] stays 0.
  ParseAlertSettings(back, "");
  EXPECT_EQ(back.Own, 0);
  EXPECT_EQ(back.Inherit, 1);
  ParseAlertSettings(back, "10123");  // ends early: the rest stays reset
  EXPECT_EQ(back.Own, 1);
  EXPECT_EQ(back.Masks[2], 3);
  EXPECT_EQ(back.Masks[3], 0);
}

}  // namespace

namespace {

TEST_F(AuctionLineTest, AlertMasksAboveNineAreWrittenFromZeroUpward) {
  const struct {
    uint8_t mask;
    char written;
  } rows[] = {{0x00, '0'}, {0x03, '3'}, {0x13, 'C'}, {0x37, 'g'}, {0x10, '@'}, {0x3F, 'o'}};
  for (const auto& row : rows) {
    CAlertSettings s;
    s.Masks[1] = row.mask;
    char text[256];
    FormatAlertSettings(s, text, sizeof(text));
    EXPECT_EQ(std::strlen(text), 103u);
    // Index 3 follows Own, Inherit and Masks[0], so it holds Masks[1].
    EXPECT_EQ(text[3], row.written) << int(row.mask);
    CAlertSettings back;
    ParseAlertSettings(back, text);
    EXPECT_EQ(back.Masks[1], row.mask);
  }
}

TEST_F(AuctionLineTest, AlertMaskCWrittenByTheAuctionFileReadsBackAs0x13) {
  CAuctionItem a;
  Fill(a);
  a.AlertSettings.Masks[1] = 0x13;
  a.AlertSettings.Masks[2] = 0x37;
  std::string line;
  WriteAuctionLine(line, a, 1);
  // "110Cg07" is Own 1, Inherit 1 from the reset, Masks[0] 0, then 'C' for 0x13, 'g' for 0x37, 0
  // and Fill's 7.
  EXPECT_EQ(std::string(SplitLineFields(line)[40]).substr(0, 7), "110Cg07");
  CAuctionItem b;
  ASSERT_EQ(ParseAuctionLine(line, b), kLineRead);
  EXPECT_EQ(b.AlertSettings.Masks[1], 0x13);
  EXPECT_EQ(b.AlertSettings.Masks[2], 0x37);
  EXPECT_EQ(b.AlertSettings.Masks[4], 7);
  EXPECT_EQ(b.AlertSettings.PriceThreshold, 12345u);
}

TEST_F(AuctionLineTest, BadAlertTextsGiveDefaultsForWhatIsMissing) {
  // Own 1, Inherit 0, masks 0x13 and 3, quantity direction 1 with threshold 42, price threshold
  // 1000, then the marker '1'.
  const std::string good = "10" + std::string("C3") + std::string(18, '0') + "100000042" + "000001000" + "1" +
                           std::string(62, '0');
  struct Row {
    const char* name;
    std::string text;
    int own, inherit, mask0, mask1, qdir;
    uint32_t qthr, pthr;
    char marker;
  };
  // A short text or a non-digit gives the default for that position only. Cut inside a threshold,
  // or with an 'x' in it, the threshold reads 0; the "marker 0" row puts '0' at position 40, where
  // the marker sits.
  const Row rows[] = {
      {"empty", "", 0, 1, 0, 0, 0, 0, 0, '1'},
      {"short", "1", 1, 1, 0, 0, 0, 0, 0, '1'},
      {"short in the masks", "10C", 1, 0, 0x13, 0, 0, 0, 0, '1'},
      {"cut in a threshold", good.substr(0, 27), 1, 0, 0x13, 3, 1, 0, 0, '1'},
      {"whole", good, 1, 0, 0x13, 3, 1, 42, 1000, '1'},
      {"over-long", good + std::string(500, 'z'), 1, 0, 0x13, 3, 1, 42, 1000, '1'},
      {"other characters", "\t~C" + good.substr(3, 19) + "1x0000042" + good.substr(31), 0, 1, 0x13, 3, 1, 0,
       1000, '1'},
      {"marker 0", good.substr(0, 40) + "0", 1, 0, 0x13, 3, 1, 42, 1000, '0'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CAlertSettings s;
    s.Masks[5] = 9;  // reset by every parse
    ParseAlertSettings(s, row.text.c_str());
    EXPECT_EQ(s.Own, row.own);
    EXPECT_EQ(s.Inherit, row.inherit);
    EXPECT_EQ(s.Masks[0], row.mask0);
    EXPECT_EQ(s.Masks[1], row.mask1);
    EXPECT_EQ(s.Masks[5], 0);
    EXPECT_EQ(s.QuantityDirection, row.qdir);
    EXPECT_EQ(s.QuantityThreshold, row.qthr);
    EXPECT_EQ(s.PriceThreshold, row.pthr);
    EXPECT_EQ(s.Marker, row.marker);
  }
}

// A four-byte buffer gets three zeros and the terminator.
TEST_F(AuctionLineTest, AlertTextInATinyBufferIsZeroes) {
  CAlertSettings s;
  char tiny[4] = {'x', 'x', 'x', 'x'};
  FormatAlertSettings(s, tiny, sizeof(tiny));
  EXPECT_STREQ(tiny, "000");
}

}  // namespace
