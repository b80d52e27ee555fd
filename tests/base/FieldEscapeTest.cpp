// Text fields of the tab-separated files: escaping and reading back.
#include <gtest/gtest.h>

#include "base/FieldEscape.h"

// Tab, CR and LF each become a three-character sequence and an empty text becomes "*"; other text,
// even "**", passes unchanged.
TEST(FieldEscape, EscapesAndUnescapes) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  const Case cases[] = {
      {"", "*"},
      {"plain", "plain"},
      {"a\tb", "a!@&b"},
      {"line1\r\nline2", "line1!^&!~&line2"},
      {"\t\r\n", "!@&!^&!~&"},
      {"**", "**"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeField(c.text), c.escaped) << c.escaped;
    EXPECT_EQ(UnescapeField(c.escaped), c.text) << c.escaped;
  }
}

// Only exactly "*" reads back as empty, so "**" and "*a" stay literal.
TEST(FieldEscape, OnlyALoneAsteriskIsEmpty) {
  EXPECT_EQ(UnescapeField("*"), "");
  EXPECT_EQ(UnescapeField("**"), "**");
  EXPECT_EQ(UnescapeField("*a"), "*a");
}

TEST(FieldEscape, RoundTripKeepsTabCrLf) {
  const std::string text = "Title\twith tab\r\nand a new line\nand\rCR  ";
  std::string escaped, back;
  // The two-argument forms write into strings the caller gives; lone '\n' and '\r' are escaped as
  // well.
  EscapeField(text, escaped);
  EXPECT_EQ(escaped.find_first_of("\t\r\n"), std::string::npos);
  EXPECT_EQ(UnescapeField(escaped, back), text);
}
