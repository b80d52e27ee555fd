// The DES-ECB stored-text cipher: known vectors, padding and round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/ProfileStore.h"
#include "settings/StoredTextCipher.h"
#include "tests/support/TestPaths.h"

namespace {
// Builds a std::string from what EncryptStoredText writes into a 1024-byte buffer, so a longer
// result would be cut, as OutputIsBounded shows.
std::string Encrypt(const char* text) {
  char out[1024];
  return EncryptStoredText(text, out, sizeof(out));
}
// Half the encrypt buffer is enough, because the hex text has two digits for each byte.
std::string Decrypt(const std::string& hex) {
  char out[512];
  return DecryptStoredText(hex.c_str(), out, sizeof(out));
}
}  // namespace

TEST(StoredTextCipher, StandardDesVector) {
  // FIPS 81 style example: key 133457799BBCDFF1, block 0123456789ABCDEF.
  const char key[] = "\x13\x34\x57\x79\x9b\xbc\xdf\xf1";
  // CipherBuffer holds raw bytes with an explicit length; with 1 as its last argument,
  // DesCryptText turns this one 8-byte block into the expected bytes below.
  CipherBuffer in, out;
  const unsigned char block[] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
  std::memcpy(in.data, block, 8);
  in.length = 8;
  DesCryptText(out, in, key, 1);
  ASSERT_EQ(out.length, 8u);
  const unsigned char expect[] = {0x85, 0xe8, 0x13, 0x54, 0x0f, 0x0a, 0xb4, 0x05};
  EXPECT_EQ(std::memcmp(out.data, expect, 8), 0);
}

TEST(StoredTextCipher, KnownStoredTexts) {
  // The key is set here because KeyComesFromTheSettings changes the same global key.
  ASSERT_EQ(SetStoredTextKey(kDefaultStoredTextKey), 1);
  struct Case {
    const char* text;
    const char* hex;
  } cases[] = {
      {"username", "A691FCF9B54432C5"},                    // 8 characters: one block, no padding
      {"john smith", "4B12FCF2B771A563ADFCC8E78DFF469E"},  // padded with blanks to 16
  };
  // Each case is checked both ways, so the blank padding must be dropped again on decrypting.
  for (const auto& c : cases) {
    EXPECT_EQ(Encrypt(c.text), c.hex) << c.text;
    EXPECT_EQ(Decrypt(c.hex), c.text) << c.hex;
  }
}

TEST(StoredTextCipher, LengthsAndTrailingBlanks) {
  ASSERT_EQ(SetStoredTextKey(kDefaultStoredTextKey), 1);
  // Eight characters fill one 8-byte block, giving 16 hex digits. Nine are padded to two blocks,
  // giving 32. An empty text gives no block.
  EXPECT_EQ(Encrypt("12345678").size(), 16u);
  EXPECT_EQ(Encrypt("123456789").size(), 32u);
  EXPECT_EQ(Encrypt("").size(), 0u);
  // Trailing blanks cannot be told apart from padding, so they are lost, while blanks inside the
  // text survive.
  EXPECT_EQ(Decrypt(Encrypt("name   ")), "name");
  EXPECT_EQ(Decrypt(Encrypt("p@ss w0rd!")), "p@ss w0rd!");
}

TEST(StoredTextCipher, BadHexGivesEmptyText) {
  // A single bad digit in the last place fails the whole text; the good block before it is not
  // decoded either.
  EXPECT_EQ(Decrypt("A691FCF9B54432CZ"), "");
  EXPECT_EQ(Decrypt(""), "");
}

TEST(StoredTextCipher, OutputIsBounded) {
  char out[5];
  // Five chars hold four hex digits and the terminator; below, four hold three letters.
  EncryptStoredText("username", out, sizeof(out));
  EXPECT_STREQ(out, "A691");
  char plain[4];
  DecryptStoredText("A691FCF9B54432C5", plain, sizeof(plain));
  EXPECT_STREQ(plain, "use");
}

TEST(StoredTextCipher, CallersKey) {
  char out[64];
  // EncryptToHex uses the caller's key, not the one set by SetStoredTextKey; two different keys
  // give different texts.
  EncryptToHex("username", "Qm7Lx2Vp", out, sizeof(out));
  EXPECT_STREQ(out, "A691FCF9B54432C5");
  EncryptToHex("username", "Tz4Rk9Wd", out, sizeof(out));
  EXPECT_STRNE(out, "A691FCF9B54432C5");
}

TEST(StoredTextCipher, KeyComesFromTheSettings) {
  TempFolder folder;
  // The empty temporary folder means the key setting starts absent.
  SetProfileFolder(folder.Path().c_str());
  // Absent: the default key, so files written before the setting still read.
  EXPECT_EQ(LoadStoredTextKey(), 1);
  EXPECT_EQ(Encrypt("username"), "A691FCF9B54432C5");

  ASSERT_EQ(WriteProfileStringEx(kStoredTextKeySection, kStoredTextKeyName, "Ab3De6Gh"), 1);
  EXPECT_EQ(LoadStoredTextKey(), 1);
  std::string hex = Encrypt("username");
  EXPECT_NE(hex, "A691FCF9B54432C5");
  EXPECT_EQ(Decrypt(hex), "username");

  // A key of the wrong length is not taken.
  ASSERT_EQ(WriteProfileStringEx(kStoredTextKeySection, kStoredTextKeyName, "short"), 1);
  // After the rejected key, the default is in use again, not the key loaded just before.
  EXPECT_EQ(LoadStoredTextKey(), 0);
  EXPECT_EQ(Encrypt("username"), "A691FCF9B54432C5");
  EXPECT_EQ(SetStoredTextKey("toolongkey"), 0);
  // Clears the profile folder so later tests do not use this test's folder.
  SetProfileFolder(nullptr);
}
