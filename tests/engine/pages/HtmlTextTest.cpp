// The page text functions on small pages: cutting between markers, reading
// elements with nesting, first text nodes, item numbers from addresses and
// the cleaning of page text.
#include <gtest/gtest.h>

#include <string>

#include "engine/pages/HtmlText.h"

// Size counts the terminator: size 5 keeps "hell" and size 4 fails. endPos is the end marker's
// index, 7 in "a[hello]b", and is set even when the text is too long. It becomes -1 when the end
// marker is missing and stays untouched when the start marker is missing. Offset 1 skips the first
// '[' of "[x] [yy]".
TEST(HtmlText, ExtractBetweenTable) {
  struct Case {
    const char* page;
    const char* start;
    const char* end;
    int size;
    int offset;
    int result;
    const char* text;
    int endPos;
  };
  const Case cases[] = {
      {"a[hello]b", "[", "]", 32, 0, 0, "hello", 7},
      {"a[hello]b", "[", "]", 5, 0, 0, "hell", 7},             // exactly the size: all but the last
      {"a[hello]b", "[", "]", 4, 0, kHtmlNotFound, "", 7},     // one longer than the size
      {"a[hello", "[", "]", 32, 0, kHtmlNotFound, "", -1},     // end marker missing
      {"a(hello]b", "[", "]", 32, 0, kHtmlNotFound, "", -99},  // start marker missing
      {"[x] [yy]", "[", "]", 32, 1, 0, "yy", 7},               // from the start offset
      {"<b></b>", "<b>", "</b>", 32, 0, 0, "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // out starts as "junk" and endPos as -99, so the checks can tell an emptied or untouched
    // output from a written one.
    char out[64] = "junk";
    int endPos = -99;
    EXPECT_EQ(ExtractBetween(c.page, out, c.start, c.end, c.size, &endPos, c.offset), c.result);
    EXPECT_STREQ(out, c.text);
    EXPECT_EQ(endPos, c.endPos);
  }
}

// The first <i> text needs more than 8 bytes, so the fitting version moves on to the next "<i>"
// and takes "ok", whose "</i>" is at 25. Plain ExtractBetween gives up on the first. When no later
// marker fits, out is emptied.
TEST(HtmlText, ExtractBetweenFittingTriesLaterStartMarkers) {
  char out[8];
  int endPos = 0;
  std::string page = "<i>far too long</i> <i>ok</i>";
  EXPECT_EQ(ExtractBetweenFitting(page, out, "<i>", "</i>", 8, &endPos, 0), 0);
  EXPECT_STREQ(out, "ok");
  EXPECT_EQ(endPos, 25);
  EXPECT_EQ(ExtractBetween(page, out, "<i>", "</i>", 8, &endPos, 0), kHtmlNotFound);
  EXPECT_EQ(ExtractBetweenFitting("<i>long text</i>", out, "<i>", "</i>", 4, &endPos, 0), kHtmlNotFound);
  EXPECT_STREQ(out, "");
}

TEST(HtmlText, ExtractBetweenFromWithAndWithoutBackStep) {
  std::string out;
  int endPos = 0;
  std::string page = "0123456789ABCDEFGHIJ<m>value</e>";
  // Without a back-step, the text runs from just after "<m>" (index 23) to "</e>" at 28.
  EXPECT_EQ(ExtractBetweenFrom(page, out, "<m>", "</e>", &endPos, 0, 0, 0), 0);
  EXPECT_EQ(out, "value");
  EXPECT_EQ(endPos, 28);
  // Marker at 20, length 3, back-step 5: 5 + 6 < 23, so the text starts at 12.
  EXPECT_EQ(ExtractBetweenFrom(page, out, "<m>", "</e>", &endPos, 0, 0, 5), 0);
  EXPECT_EQ(out, "CDEFGHIJ<m>value");
  // A back-step that reaches before the page start keeps the plain start.
  EXPECT_EQ(ExtractBetweenFrom(page, out, "<m>", "</e>", &endPos, 0, 0, 50), 0);
  EXPECT_EQ(out, "value");
  // A missing end marker gives kHtmlNotFound, endPos -1 and an empty out.
  EXPECT_EQ(ExtractBetweenFrom(page, out, "<m>", "</x>", &endPos, 0, 0, 0), kHtmlNotFound);
  EXPECT_EQ(endPos, -1);
  EXPECT_EQ(out, "");
}

TEST(HtmlText, ExtractElementTable) {
  struct Case {
    const char* page;
    const char* marker;
    const char* endTag;
    int include;
    int result;
    const char* text;
    int endPos;
  };
  // In the nested case, "<div class=a>" ends at 12 and the outer "</div>" starts at 26. With
  // include 0, endPos is 26, the start of that tag; with include 1, it is 32, just past it. A
  // failure empties out and leaves endPos at -7.
  const Case cases[] = {
      // The outer element, inner div included.
      {"<div class=a><div>x</div>y</div>", "class=a", "</div>", 1, 0, "<div class=a><div>x</div>y</div>", 32},
      {"<div class=a><div>x</div>y</div>", "class=a", "</div>", 0, 0, "ass=a><div>x</div>y", 26},
      // A marker that begins with '<': the content starts right after it.
      {"<p><span id=p>5</span></p>", "<span id=p>", "</span>", 0, 0, "5", 15},
      {"<p><span id=p>5</span></p>", "<span id=p>", "</span>", 1, 0, "<span id=p>5</span>", 22},
      // Plain text inside an element walks back to that element's '<'.
      {"<td class=c>Price: 5</td>", "Price", "</td>", 1, 0, "<td class=c>Price: 5</td>", 25},
      {"<div class=a>no end", "class=a", "</div>", 1, kHtmlNotFound, "", -7},
      {"<div class=a><div>x</div>", "class=a", "</div>", 1, kHtmlNotFound, "", -7},
      {"<div>", "class=b", "</div>", 1, kHtmlNotFound, "", -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " / " + c.marker);
    std::string out = "junk";
    int endPos = -7;
    EXPECT_EQ(ExtractElement(c.page, out, c.marker, c.endTag, &endPos, 0, c.include), c.result);
    EXPECT_EQ(out, c.text);
    EXPECT_EQ(endPos, c.endPos);
  }
}

TEST(HtmlText, ExtractElementWalksRepeatedElements) {
  std::string page = "<li class=r>one</li><li class=r>two</li><li class=r>three</li>";
  std::string out, texts;
  int endPos = 0, markerPos = -1;
  // Feeding endPos back as the start offset walks the li elements one by one until none is left.
  while (ExtractElement(page, out, "class=r", "</li>", &endPos, endPos, 1, &markerPos) == 0) {
    std::string text;
    FirstTextNode(out, text);
    texts += text + ";";
  }
  EXPECT_EQ(texts, "one;two;three;");
  // Each li is 20 characters, so the third "class=r" sits at 40 + 4 = 44, which is where markerPos
  // ends.
  EXPECT_EQ(markerPos, 44);
}

// ExtractMatchingElement needs the marker's own element to close with the given end tag. From 0
// the first "id=x" is in a div, so the call fails with endPos left at 0; from 6 it reaches the
// span. FindMatchingElement and FindElement return the span from offset 0, with endPos 36, the
// page length. A page with no such element empties out.
TEST(HtmlText, MatchingAndFindElements) {
  std::string out;
  int endPos = 0;
  // The marker's element is a div, not a span.
  std::string page = "<div id=x>a</div><span id=x>b</span>";
  EXPECT_EQ(ExtractMatchingElement(page, out, "id=x", "</span>", &endPos, 0, 1), kHtmlNotFound);
  EXPECT_EQ(endPos, 0);
  EXPECT_EQ(ExtractMatchingElement(page, out, "id=x", "</span>", &endPos, 6, 1), 0);
  EXPECT_EQ(out, "<span id=x>b</span>");
  EXPECT_EQ(FindMatchingElement(page, out, "id=x", "</span>", &endPos, 0, 1), 0);
  EXPECT_EQ(out, "<span id=x>b</span>");
  EXPECT_EQ(endPos, 36);
  EXPECT_EQ(FindElement(page, out, "id=x", "</span>", &endPos, 0, 1), 0);
  EXPECT_EQ(out, "<span id=x>b</span>");
  EXPECT_EQ(FindElement(page, out, "id=y", "</span>", &endPos, 0, 1), kHtmlNotFound);
  EXPECT_EQ(FindMatchingElement("<div id=x>a</div>", out, "id=x", "</span>", &endPos, 0, 1), kHtmlNotFound);
  EXPECT_EQ(out, "");
}

// The tag returned runs from the '<' before the marker up to, but not including, the '>'. A
// missing '<' or '>' fails and empties out.
TEST(HtmlText, ExtractTagAround) {
  std::string out;
  EXPECT_EQ(ExtractTagAround("x<input name=item value=5>y", out, "name=item"), 0);
  EXPECT_EQ(out, "<input name=item value=5");
  EXPECT_EQ(ExtractTagAround("name=item value=5>", out, "name=item"), kHtmlNotFound);
  EXPECT_EQ(ExtractTagAround("<input name=item", out, "name=item"), kHtmlNotFound);
  EXPECT_EQ(out, "");
}

// The return value is the length of the text found. Only the first text node counts, so " (5)"
// after the link is dropped. Text before any tag, an empty element and an unclosed tag all give 0
// and an empty string.
TEST(HtmlText, FirstTextNodeTable) {
  struct Case {
    const char* markup;
    const char* text;
  };
  const Case cases[] = {
      {"<span>12</span>", "12"},  {"<span class=x><b>12</b></span>", "12"},        {"<br/>", ""}, {"abc", ""},
      {"<b>runs to the end", ""}, {"<td><a href=x>Seller</a> (5)</td>", "Seller"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    std::string out = "junk";
    EXPECT_EQ(FirstTextNode(c.markup, out), static_cast<int>(std::string(c.text).size()));
    EXPECT_EQ(out, c.text);
  }
}

// Item numbers are taken from item= in any letter case, from the QQitemZ form, or from the number
// after /itm/. A /sch/ page fails unless it also carries an /itm/ path. A five-digit number is
// rejected, whether bare or after /itm/.
TEST(HtmlText, NormalizeEbayUrlTable) {
  struct Case {
    const char* url;
    int result;
    const char* item;
  };
  const Case cases[] = {
      {"http://cgi.ebay.com/ws/eBayISAPI.dll?ViewItem&item=123456789", 0, "123456789"},
      {"http://cgi.ebay.com/ws/eBayISAPI.dll?ViewItem&ITEM=123456789&x=1", 0, "123456789"},
      {"http://cgi.ebay.com/ws/eBayISAPI.dll?item=123456789", 0, "123456789"},
      {"http://cgi.ebay.com/Thing_W0QQitemZ123456789QQcmdZViewItem", 0, "123456789"},
      {"http://www.ebay.com/itm/Old-Lamp-/123456789?pt=x", 0, "123456789"},
      {"http://www.ebay.com/itm/Old-Lamp-/123456789?cmd=ViewItem", 0, "123456789"},
      {"http://www.ebay.com/itm/Old-Lamp-/123456789", 0, "123456789"},
      {"http://www.ebay.com/itm/123456789?hash=1", 0, "123456789"},
      {"http://www.ebay.com/sch/i.html?item=123456789", kHtmlNotFound, ""},
      {"HTTP://WWW.EBAY.COM/Sch/i.html?_nkw=lamp", kHtmlNotFound, ""},
      {"http://www.ebay.com/sch/x/itm/a-/123456789?x", 0, "123456789"},  // an item page wins
      {"12345", kHtmlNotFound, ""},
      {"http://www.ebay.com/itm/lamp-/12345?x", kHtmlNotFound, ""},
      {"", kHtmlNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // "junk" shows that a failed call empties out.
    char out[32] = "junk";
    EXPECT_EQ(NormalizeEbayUrl(c.url, out, sizeof(out)), c.result);
    EXPECT_STREQ(out, c.item);
  }
}

// The key is matched ignoring case ("Item=", "item=" for "ITEM="). pos is set to where the digits
// begin, 7 here, and the next call with that pos finds the following key.
TEST(HtmlText, DigitsAfterKeyMovesThePosition) {
  char out[16];
  int pos = 0;
  const char* text = "x Item=1234567 and item=7654321";
  EXPECT_EQ(DigitsAfterKey(text, out, sizeof(out), "ITEM=", &pos), 0);
  EXPECT_STREQ(out, "1234567");
  EXPECT_EQ(pos, 7);
  EXPECT_EQ(DigitsAfterKey(text, out, sizeof(out), "ITEM=", &pos), 0);
  EXPECT_STREQ(out, "7654321");
  EXPECT_EQ(DigitsAfterKey(text, out, sizeof(out), "ITEM=", &pos), kHtmlNotFound);
  // Digits are cut to the buffer; too few digits are not an item number.
  EXPECT_EQ(DigitsAfterKey("n=123456789", out, 7, "n="), 0);
  EXPECT_STREQ(out, "123456");
  EXPECT_EQ(DigitsAfterKey("n=12345", out, sizeof(out), "n="), kHtmlNotFound);
}

// Only the leading number is read: a non-numeric prefix is skipped, "1,234.50" stops at the comma
// giving 1.0, a sign is accepted, and text with no number gives 0.
TEST(HtmlText, ParseLeadingNumberTable) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"US $1,234.50", 1.0}, {"EUR 12.75 incl.", 12.75}, {"-3.5", -3.5}, {"no number", 0.0}, {"", 0.0},
      {"+7", 7.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(ParseLeadingNumber(c.text), c.value);
  }
}

// Both cleaners drop CR, LF, the tab and byte 0x1E. They keep byte 31 and up, including high bytes
// such as 0xE9, and turn 0xA0 into a space. That makes 0xC2 0xA0 two spaces.
TEST(HtmlText, CleaningTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"a\r\nb", "ab"},
      {"a\xA0"
       "b",
       "a b"},
      {"a\xC2\xA0"
       "b",
       "a  b"},
      {"\ttab\x1e\x1f", "tab\x1f"},  // 31 stays
      {"\xE9t\xE9", "\xE9t\xE9"},    // high bytes stay
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    char buffer[32];
    // The input is copied into a writable array for CleanTextBuffer, whose returned text is
    // compared.
    std::snprintf(buffer, sizeof(buffer), "%s", c.in);
    EXPECT_STREQ(CleanTextBuffer(buffer), c.out);
    std::string page = c.in;
    EXPECT_EQ(CleanPageText(page), c.out);
  }
  std::string text = "\t  two\r\n words \n";
  // TrimPageText cuts spaces, tabs and line breaks at both ends. The inner "\r\n" is dropped,
  // leaving the one space between the words.
  TrimPageText(text);
  EXPECT_EQ(text, "two words");
  text = " \r\n ";
  TrimPageText(text);
  EXPECT_EQ(text, "");
}

// Rows that repeat their marker end where the next row begins when their
// end tag does not come first; an element read before a limit never reads
// past it.
TEST(HtmlText, RowElementsEndAtTheNextRow) {
  // A row with no "</tr>" before the next row's marker ends just before that row's '<'. Starting
  // from 5 reaches the second row, and an unclosed last row fails.
  struct Case {
    const char* page;
    int from;
    int result;
    const char* row;
  } cases[] = {
      {"<tr class=\"r\">a</tr><tr class=\"r\">b</tr>", 0, 0, "<tr class=\"r\">a</tr>"},
      {"<tr class=\"r\">a<tr class=\"r\">b</tr>", 0, 0, "<tr class=\"r\">a"},
      {"<tr class=\"r\">a<tr class=\"r\">b</tr>", 5, 0, "<tr class=\"r\">b</tr>"},
      {"<tr class=\"r\">a<tr class=\"r\">b", 5, kHtmlNotFound, ""},
      {"no row here", 0, kHtmlNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    std::string row;
    int end = 0, at = 0;
    EXPECT_EQ(ExtractRowElement(c.page, row, "class=\"r\">", "</tr>", &end, c.from, &at), c.result);
    EXPECT_EQ(row, c.row);
  }
  std::string out;
  int end = 0;
  const std::string page = "<td class=\"c\">x</td><td class=\"c\">y</td>";
  // The first cell's "</td>" ends at 20, so a limit of 19 fails and a limit of 20 returns that
  // cell with end 20.
  EXPECT_EQ(ExtractElementBefore(page, out, "class=\"c\"", "</td>", &end, 0, 1, 19), kHtmlNotFound);
  EXPECT_EQ(ExtractElementBefore(page, out, "class=\"c\"", "</td>", &end, 0, 1, 20), 0);
  EXPECT_EQ(out, "<td class=\"c\">x</td>");
  EXPECT_EQ(end, 20);
}

// Key matching ignores letter case in both directions, and the second call skips "item=1" as too
// short. A start position of 100, past the text's end, fails and empties number.
TEST(HtmlText, DigitsAfterKeyIgnoresLetterCaseInPlace) {
  char number[32];
  int pos = 0;
  EXPECT_EQ(DigitsAfterKey("a ITEM=123456789012 b", number, sizeof number, "item=", &pos), 0);
  EXPECT_STREQ(number, "123456789012");
  EXPECT_EQ(pos, 7);
  EXPECT_EQ(DigitsAfterKey("item=1 Item=223344556677", number, sizeof number, "ITEM=", &pos), 0);
  EXPECT_STREQ(number, "223344556677");
  pos = 100;
  EXPECT_EQ(DigitsAfterKey("item=123456789012", number, sizeof number, "item=", &pos), kHtmlNotFound);
  EXPECT_STREQ(number, "");
}
