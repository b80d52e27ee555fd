// The web snipe server's replies on mutated replies (tags cut, repeated and
// nested, rows without their ends, huge numbers, invalid UTF-8, NUL bytes,
// long texts): neither reader crashes, every auction a get reply gives has
// an item number, and no snipe's texts outgrow their bounds. Fixed seed and
// count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "auctions/AuctionItem.h"
#include "base/ObjectList.h"
#include "engine/pages/WebSnipeReplies.h"
#include "tests/support/FuzzSupport.h"

TEST(WebSnipeRepliesFuzz, MutatedRepliesNeverCrashAndGiveSoundRows) {
  const std::string row =
      "<tr n='row'><td n='i'>123456789012</td><td n='q'>2</td><td n='p'>1550</td><td n='t'>8</td>"
      "<td n='u'>bidder&#39;s</td><td n='id'>a note</td><td n='tw'>20261212213000</td></tr>";
  const std::string getReply =
      "<html><twres><id>0</id><text>done</text><cnt>2</cnt></twres><table n='res' b='1'>" + row + row +
      "</table></html>";
  const std::string sendReply =
      "<twres><id>0</id><text>stored</text></twres>"
      "<row000><a>111111</a><aerr>0</aerr><atxt>ok</atxt></row>"
      "<row001><a>222222</a><aerr>31</aerr><atxt>too low</atxt></row>";
  CFuzzMutator mutator(20261214, {"<twres>", "</twres>", "<id>", "</id>", "<cnt>", "</cnt>", "<tr n='row'>",
                                  "</tr>", "<td n='i'>", "<td n='p'>", "</td>", "<row000>", "</row>", "<a>",
                                  "<aerr>", "<atxt>", "</atxt>", "99999999999"});
  const int kMutations = 3000;
  for (int i = 0; i < kMutations; ++i) {
    SCOPED_TRACE(i);
    std::string text;
    CObjectList auctions(true);
    ParseWebSnipeItems(mutator.Mutate(getReply), text, auctions);
    for (CObject* object : auctions) EXPECT_NE(static_cast<CAuctionItem*>(object)->ItemNumber[0], '\0');
    std::vector<WebSnipeRow> snipes(3);
    ParseWebSnipeSendReply(mutator.Mutate(sendReply), text, snipes);
    for (const WebSnipeRow& snipe : snipes) EXPECT_LE(snipe.ErrorText.size(), 127u);
  }
}
