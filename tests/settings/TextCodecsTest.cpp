// Hex text, MD5 digests, percent-encoding and the clean-up of page texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/Win.h"
#include "settings/TextCodecs.h"

TEST(HexCodec, DigitValues) {
  struct Case {
    char c;
    int value;
  } cases[] = {
      {'0', 0},  {'9', 9},  {'A', 10}, {'F', 15}, {'a', 10},
      {'f', 15}, {'G', -1}, {'g', -1}, {' ', -1}, {'\0', -1},
  };
  for (const auto& c : cases) EXPECT_EQ(HexDigitValue(c.c), c.value) << c.c;
}

TEST(HexCodec, EncodeIsUpperCaseAndCutsAtWholeBytes) {
  const unsigned char bytes[] = {0x00, 0x1f, 0xab, 0xff};
  char out[9];
  EXPECT_EQ(HexEncode(out, sizeof(out), bytes, 4), 8u);
  EXPECT_STREQ(out, "001FABFF");
  char small[6];  // room for two bytes and the terminator
  EXPECT_EQ(HexEncode(small, sizeof(small), bytes, 4), 4u);
  EXPECT_STREQ(small, "001F");
}

TEST(HexCodec, DecodeCases) {
  struct Case {
    const char* hex;
    size_t outSize;
    size_t bytes;
    const char* expect;
  } cases[] = {
      {"414243", 8, 3, "ABC"},
      {"616263", 4, 3, "abc"},
      {"4142A", 8, 3, "AB\xA0"},  // odd last digit is the high half of a final byte
      {"41zz", 8, 0, ""},         // a non-hex character fails the whole decode
      {"414243", 3, 0, ""},       // output must exceed half the text length
      {"", 1, 0, ""},
  };
  for (const auto& c : cases) {
    unsigned char out[16];
    std::memset(out, 0x55, sizeof(out));
    size_t n = HexDecode(out, c.outSize, c.hex, std::strlen(c.hex));
    EXPECT_EQ(n, c.bytes) << c.hex;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.expect) << c.hex;
  }
}

TEST(Md5Hex, KnownDigests) {
  struct Case {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
  };
  for (const auto& c : cases) {
    char out[33];
    EXPECT_EQ(Md5Hex(out, sizeof(out), c.text, std::strlen(c.text)), 1);
    EXPECT_STREQ(out, c.digest);
  }
}

TEST(Md5Hex, TooSmallOutputFailsEmpty) {
  char out[32];
  EXPECT_EQ(Md5Hex(out, sizeof(out), "abc", 3), 0);
  EXPECT_STREQ(out, "");
}

TEST(UrlCodec, EncodeTable) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"AZaz09-._", "AZaz09-._"},
      {"a b", "a%20b"},
      {"&", "%26"},
      {"\"<>%\\^[]`", "%22%3C%3E%25%5C%5E%5B%5D%60"},
      {"+$,@:;/!#?=", "%2B%24%2C%40%3A%3B%2F%21%23%3F%3D"},
      {"{|}~", "%7B%7C%7D%7E"},
      {std::string("\t\x7f\x80\xe9"), "%09%7F%80%E9"},
      {"'()*", "'()*"},
      {"", ""},
  };
  for (auto c : cases) {
    std::string text = c.in;
    EXPECT_EQ(UrlEncode(text), c.out) << c.in;
  }
}

TEST(UrlCodec, DecodeTable) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a%20b", "a b"}, {"%41%62c", "Abc"}, {"a+b", "a+b"},  {"100%", "100%"},
      {"%4", "%4"},     {"%zz1", "%zz1"},   {"%e9", "\xe9"},
  };
  for (auto c : cases) {
    std::string text = c.in;
    EXPECT_EQ(UrlDecode(text), c.out) << c.in;
  }
}

TEST(UrlCodec, EncodeThenDecodeGivesTheText) {
  std::string original = "name=J\xe9r\xf4me & co/\"x\"?100%";
  std::string text = original;
  UrlEncode(text);
  EXPECT_EQ(text.find_first_of(" &=?/\""), std::string::npos);
  EXPECT_EQ(UrlDecode(text), original);
}

TEST(UrlCodec, CleanUrl) {
  std::string text = "http://x/a b?c=1&amp;d=2&amp;e";
  EXPECT_EQ(CleanUrl(text), "http://x/a%20b?c=1&d=2&e");
}

class DecodePageTextTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (::GetACP() != 1252) GTEST_SKIP() << "expects the Western code page";
  }
  static std::string Decode(std::string text, size_t limit = 512) { return DecodePageText(text, limit); }
};

TEST_F(DecodePageTextTest, CharacterReferencesAndSigns) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Tom&#39;s", "Tom's"},
      {"caf&#233;", "caf\xe9"},  // not mangled by the UTF-8 step
      {"M&#xfc;ller", "M\xfcller"},
      {"M&#XFC;ller", "M\xfcller"},
      {"5 &#8364;", "5 \x80"},  // the code page has the euro sign
      {"&#1046;x", " x"},       // it has no Cyrillic: a blank
      {"a&#ab;b", "ab"},        // not a number: removed
      {"a&#;b", "a&#;b"},
      {"&#123456789;", "&#123456789;"},  // too long to be a reference
      {"x &amp; y", "x &amp; y"},        // named entities are left
      {"Brand\xae", "Brand(R)"},         // an ANSI text stays ANSI
      {"Brand\xc2\xae", "Brand(R)"},     // UTF-8 registered sign
      {"Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9\x65", "Cr\xe8me br\xfbl\xe9\x65"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.in), c.out) << c.in;
}

TEST_F(DecodePageTextTest, LimitCutsOnlyBetweenWholeCharacters) {
  // Each "&#233;" is one character after decoding; a cut never leaves half of
  // a reference or of a UTF-8 sequence behind.
  std::string refs;
  for (int i = 0; i < 10; ++i) refs += "&#233;";
  EXPECT_EQ(Decode(refs, 5), std::string(4, '\xe9'));
  std::string utf8;
  for (int i = 0; i < 10; ++i) utf8 += "\xc3\xa9";
  EXPECT_EQ(Decode(utf8, 6), std::string(5, '\xe9'));
  EXPECT_EQ(Decode("abcdef", 4), "abc");
  EXPECT_EQ(Decode("abc", 4), "abc");
}
