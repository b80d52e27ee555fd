// The web snipe request texts byte for byte, the DES-ECB hex form under the
// exchange key, the rows of a send and the refusal of addresses that are not
// https.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/requests/WebSnipeRequest.h"

namespace {

// Eight-character DES key shared by every hex test below.
constexpr const char* kKey = "Tz4Rk9Wd";

TEST(WebSnipeHex, IsBlankPaddedDesEcbInUpperCaseHex) {
  // Eight characters make one block; three make one block padded with blanks.
  std::string one = WebSnipeHex("abcdefgh", kKey);
  // One eight-byte block encrypts to eight bytes, which print as 16 hex digits.
  EXPECT_EQ(one.size(), 16u);
  // Shorter text is padded with blanks to a whole block: "abc" plus five spaces is eight bytes.
  EXPECT_EQ(WebSnipeHex("abc", kKey), WebSnipeHex("abc     ", kKey));
  EXPECT_EQ(WebSnipeHex("abc", kKey).size(), 16u);
  EXPECT_EQ(one.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  // ECB: equal blocks give equal cipher blocks.
  std::string two = WebSnipeHex("abcdefghabcdefgh", kKey);
  // Under ECB each block is encrypted on its own, so two equal plaintext blocks give the first
  // cipher block twice.
  EXPECT_EQ(two, one + one);
  EXPECT_NE(WebSnipeHex("abcdefgh", "Other123"), one);
  EXPECT_EQ(WebSnipeUnhex(one, kKey), "abcdefgh");
  // "XYZ" is neither valid hex nor a whole block, and decoding it yields an empty string.
  EXPECT_EQ(WebSnipeUnhex("XYZ", kKey), "");
}

TEST(WebSnipeHex, LongTextsAreNotCut) {
  std::string text(3000, 'q');
  text += "end";
  std::string hex = WebSnipeHex(text, kKey);
  // 3003 characters pad up to 3008, which is 376 blocks, so the hex form is 6016 digits long.
  EXPECT_EQ(hex.size(), (3003u + 5u) * 2u);
  EXPECT_EQ(WebSnipeUnhex(hex, kKey), text);
}

TEST(WebSnipeTexts, RequestTextsAreTheServersOwn) {
  EXPECT_EQ(FormatWebSnipeGetText("joe", "0cc175b9c0f1b6a831c399e269772661"),
            "tw:tarnwick;user:joe;pass:0cc175b9c0f1b6a831c399e269772661;empty:1;empty2:2");
  EXPECT_EQ(FormatWebSnipeSendText("joe", "d41d8", 3), "tw:tarnwick;req:3;user:joe;pass:d41d8;rows:3");
}

// The three rows differ only in Number (1 to 3), the last item-number digit and MaxBid (1000 to
// 1002).
std::vector<WebSnipeRow> ThreeSnipes() {
  std::vector<WebSnipeRow> rows(3);
  for (int i = 0; i < 3; ++i) {
    rows[i].Number = i + 1;
    rows[i].ItemNumber = "12345678901" + std::to_string(i);
    rows[i].S = 1;
    rows[i].Quantity = 1;
    rows[i].MaxBid = 1000 + i;
    rows[i].LeadSeconds = 7;
    rows[i].EbayUser = "ebayjoe";
    rows[i].EbayPassword = "secret";
    rows[i].Time = CTime(2026, 12, 12, 22, 5, 9);
  }
  return rows;
}

TEST(WebSnipeTexts, RowTextIsExact) {
  // Index 2 names the tag row002, while r carries Number 3, and twt is the time as YYYYMMDDhhmmss.
  EXPECT_EQ(FormatWebSnipeRowText(2, ThreeSnipes()[2]),
            "tw:tarnwick;data:<row002><r>3</r><a>123456789012</a><s>1</s><q>1</q><p>1002</p><t>7</t>"
            "<eu>ebayjoe</eu><ep>secret</ep><twt>20261212220509</twt></row>");
}

TEST(WebSnipeTexts, ThreeRowsMakeTheBodyRowByRow) {
  std::vector<WebSnipeRow> rows = ThreeSnipes();
  std::string body = BuildWebSnipeRowsBody(rows, kKey);
  std::string expected;
  for (int i = 0; i < 3; ++i) {
    char name[16];
    // Only the first entry lacks the leading ampersand, and each entry ends with a newline.
    std::snprintf(name, sizeof(name), "%srow%03d=", i == 0 ? "" : "&", i);
    expected += name + WebSnipeHex(FormatWebSnipeRowText(i, rows[i]), kKey) + "\n";
  }
  EXPECT_EQ(body, expected);
  // Using rfind from position 0 checks that the body starts with row000=.
  EXPECT_EQ(body.rfind("row000=", 0), 0u);
  EXPECT_NE(body.find("\n&row001="), std::string::npos);
  EXPECT_NE(body.find("\n&row002="), std::string::npos);
  EXPECT_EQ(body.back(), '\n');
}

TEST(WebSnipeUrl, OnlyHttpsAddressesAreUsed) {
  struct Case {
    const char* base;
    int result;
    const char* url;
  };
  // A trailing slash on the base is not doubled, and the https check ignores case.
  const Case cases[] = {
      {"https://tarnwick.test/twsrv/www/web", 0,
       "https://tarnwick.test/twsrv/www/web/tw_ongetitems.php?req=AB"},
      {"HTTPS://tarnwick.test/twsrv/www/web/", 0,
       "HTTPS://tarnwick.test/twsrv/www/web/tw_ongetitems.php?req=AB"},
      {"http://tarnwick.test/twsrv/www/web", kWebSnipeAddressRefused, ""},
      {"ftp://tarnwick.test", kWebSnipeAddressRefused, ""},
      {"", kWebSnipeNoAddress, ""},
  };
  for (const Case& c : cases) {
    std::string url, text;
    EXPECT_EQ(MakeWebSnipeUrl(c.base, kWebSnipeGetScript, "AB", url, text), c.result) << c.base;
    EXPECT_EQ(url, c.url);
    // A refused or missing address leaves the URL empty and puts a message in text.
    if (c.result != 0) {
      EXPECT_FALSE(text.empty());
    }
  }
}

}  // namespace
