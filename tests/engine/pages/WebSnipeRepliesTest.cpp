// The web snipe server's replies: the get reply's rows into auction records
// and the send reply's per-snipe outcome, with the markers the server uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auctions/AuctionItem.h"
#include "base/ObjectList.h"
#include "engine/pages/WebSnipeReplies.h"

namespace {

// Wraps the cells in the row marker the reader looks for.
std::string Row(const char* cells) {
  return std::string("<tr n='row'>") + cells + "</tr>";
}

// Builds a whole get reply: the twres header with id, the text "done" and cnt, then the result
// table.
std::string GetReply(int id, int count, const std::string& rows) {
  return "<html><twres><id>" + std::to_string(id) + "</id><text>done</text><cnt>" + std::to_string(count) +
         "</cnt></twres><table n='res' b='1'>" + rows + "</table></html>";
}

// One complete row. The &#39; in the user name decodes to an apostrophe, and tw reads as
// yyyymmddhhmmss, so 20261212213000 is 12 December 2026 at 21:30:00.
const char* kGoodCells =
    "<td n='i'>123456789012</td><td n='q'>2</td><td n='p'>1550</td><td n='t'>8</td>"
    "<td n='u'>bidder&#39;s</td><td n='id'>a note</td><td n='tw'>20261212213000</td>";

TEST(ParseWebSnipeItems, ReadsTheReplyAsTheTableSays) {
  struct Case {
    const char* what;
    std::string page;
    int result;
    const char* text;
    int auctions;
  };
  // What the rows show: cnt 0 reads no row even though one is there. A missing twres, id or text
  // gives 205 with "Parser Error". A nonzero id is returned with the text but no rows. A row
  // without an item number is passed over and the next one read. Six digits make an item number,
  // but five digits or letters do not. A negative quantity, a bid of 1.5e3 or a lead of "soon"
  // drops the row.
  const Case cases[] = {
      {"id 0 and cnt 0", GetReply(0, 0, Row(kGoodCells)), 0, "done", 0},
      {"no twres", "<html>Service down</html>", 205, "Parser Error", 0},
      {"no id", "<twres><text>x</text><cnt>1</cnt></twres>", 205, "Parser Error", 0},
      {"no text", "<twres><id>0</id><cnt>1</cnt></twres>", 205, "Parser Error", 0},
      {"server error", GetReply(12, 1, Row(kGoodCells)), 12, "done", 0},
      {"one good row", GetReply(0, 1, Row(kGoodCells)), 0, "done", 1},
      {"row without n='i'", GetReply(0, 2, Row("<td n='q'>1</td>") + Row(kGoodCells)), 0, "done", 1},
      {"five-digit item number", GetReply(0, 1, Row("<td n='i'>12345</td>")), 0, "done", 0},
      {"item number with letters", GetReply(0, 1, Row("<td n='i'>12345678x</td>")), 0, "done", 0},
      {"negative quantity", GetReply(0, 1, Row("<td n='i'>123456</td><td n='q'>-1</td>")), 0, "done", 0},
      {"bid not a number", GetReply(0, 1, Row("<td n='i'>123456</td><td n='p'>1.5e3</td>")), 0, "done", 0},
      {"lead not a number", GetReply(0, 1, Row("<td n='i'>123456</td><td n='t'>soon</td>")), 0, "done", 0},
      {"only the item number", GetReply(0, 1, Row("<td n='i'>123456</td>")), 0, "done", 1},
  };
  for (const Case& c : cases) {
    CObjectList auctions(true);
    std::string text;
    EXPECT_EQ(ParseWebSnipeItems(c.page, text, auctions), c.result) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(auctions.GetSize(), c.auctions) << c.what;
  }
}

TEST(ParseWebSnipeItems, TakesEveryFieldOfARow) {
  CObjectList auctions(true);
  std::string text;
  ASSERT_EQ(ParseWebSnipeItems(GetReply(0, 1, Row(kGoodCells)), text, auctions), 0);
  ASSERT_EQ(auctions.GetSize(), 1);
  auto* a = static_cast<CAuctionItem*>(auctions.GetAt(0));
  EXPECT_STREQ(a->ItemNumber, "123456789012");
  EXPECT_EQ(a->BidQuantity, 2);
  EXPECT_EQ(a->MaxBid, 1550);
  EXPECT_EQ(a->LeadSeconds, 8);
  EXPECT_STREQ(a->BidUserId, "bidder's");
  EXPECT_STREQ(a->Notes, "a note");
  EXPECT_EQ(a->AddedTime, CTime(2026, 12, 12, 21, 30, 0));
  // The reader marks this row's auction with SnipeKind 1.
  EXPECT_EQ(a->SnipeKind, 1);
}

TEST(ParseWebSnipeSendReply, GivesEachSnipeItsOutcome) {
  std::vector<WebSnipeRow> snipes(3);
  // Preset to 99 so each snipe is seen to be overwritten, even one the reply says nothing about.
  for (auto& s : snipes) s.Error = 99;
  // The 200-character error text in the second row tests the cut to 127 characters.
  std::string page =
      "<twres><id>0</id><text>stored</text></twres>"
      "<row000><a>111111</a><aerr>0</aerr><atxt>ok</atxt></row>"
      "<row001><a>222222</a><aerr>31</aerr><atxt>" +
      std::string(200, 'x') +
      "</atxt></row>"
      "<row002><aerr>5</aerr></row>";
  std::string text;
  EXPECT_EQ(ParseWebSnipeSendReply(page, text, snipes), 0);
  EXPECT_EQ(text, "stored");
  EXPECT_EQ(snipes[0].Error, 0);
  EXPECT_EQ(snipes[0].ErrorText, "ok");
  EXPECT_EQ(snipes[1].Error, 31);
  EXPECT_EQ(snipes[1].ErrorText, std::string(127, 'x'));
  // No "<a>" in the row: the server said nothing about this snipe.
  EXPECT_EQ(snipes[2].Error, 0);
  EXPECT_EQ(snipes[2].ErrorText, "");
}

TEST(ParseWebSnipeSendReply, WithoutTheReplyElementIsAParserError) {
  std::vector<WebSnipeRow> snipes(1);
  std::string text;
  // A page without twres is a parser error whatever else it holds.
  EXPECT_EQ(ParseWebSnipeSendReply("<html>502 Bad Gateway</html>", text, snipes), 205);
  EXPECT_EQ(text, "Parser Error");
}

}  // namespace
