// The INI profile store: file choice, integers, short and long texts, struct
// values, indexed keys, and writes from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "framework/Win.h"
#include "system/FileNames.h"
#include "settings/ProfileStore.h"
#include "system/StringResource.h"
#include "tests/support/TestPaths.h"

namespace {
// Each test gets a fresh temporary folder as the profile folder. TearDown unsets it, so the next
// test starts with no folder, the state NoFolderNoFile checks.
class ProfileStoreTest : public ::testing::Test {
protected:
  void SetUp() override { SetProfileFolder(m_folder.Path().c_str()); }
  void TearDown() override { SetProfileFolder(nullptr); }
  // Full path of a file in the temporary folder, the form GetProfileFileName is expected to
  // return.
  std::string Ini(const char* name) const { return m_folder.File(name); }
  TempFolder m_folder;
};
}  // namespace

// The file is named after the section's text up to the first backslash, plus ".ini". A
// 130-character section yields a 127-character stem: the name is cut, not refused, and the call
// still returns 1.
TEST_F(ProfileStoreTest, FileIsPickedByFirstSectionComponent) {
  struct Case {
    std::string section, file;
  } cases[] = {
      {"Options\\Users", "Options.ini"},
      {"Options\\General", "Options.ini"},
      {"Options", "Options.ini"},
      {"Views\\Grid", "Views.ini"},
      {"Statistics", "Statistics.ini"},
      {"Favorites", "Favorites.ini"},
      {std::string(130, 'L'), std::string(127, 'L') + ".ini"},
  };
  for (const auto& c : cases) {
    char path[MAX_PATH];
    // A return of 1 means a name was produced. NoFolderNoFile shows 0 when no folder is set.
    ASSERT_EQ(GetProfileFileName(c.section.c_str(), path, sizeof(path)), 1);
    EXPECT_EQ(std::string(path), Ini(c.file.c_str()));
  }
  // The key lands in Options.ini under the full section name, backslash kept.
  ASSERT_EQ(WriteProfileIntEx("Options\\Users", "UsersCount", 2), 1);
  EXPECT_NE(ReadWholeFile(Ini("Options.ini")).find("[Options\\Users]"), std::string::npos);
}

// With the folder unset, every write returns 0 and every read returns the caller's default. The
// name buffer is emptied rather than left holding its "x".
TEST_F(ProfileStoreTest, NoFolderNoFile) {
  SetProfileFolder(nullptr);
  char path[MAX_PATH] = "x";
  EXPECT_EQ(GetProfileFileName("Options", path, sizeof(path)), 0);
  EXPECT_STREQ(path, "");
  EXPECT_EQ(WriteProfileIntEx("Options", "A", 1), 0);
  EXPECT_EQ(WriteProfileStringEx("Options", "A", "x"), 0);
  EXPECT_EQ(GetProfileIntEx("Options", "A", 7), 7);
  EXPECT_EQ(GetProfileStringEx("Options", "A", "d"), "d");
}

// Each value is written, then read back both as an integer and as text, so the file holds plain
// decimal. INT_MIN is spelled -2147483647 - 1 because the literal 2147483648 does not fit in int.
TEST_F(ProfileStoreTest, Integers) {
  struct Case {
    int value;
    const char* text;
  } cases[] = {
      {0, "0"}, {42, "42"}, {-1, "-1"}, {-2147483647 - 1, "-2147483648"}, {2147483647, "2147483647"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(WriteProfileIntEx("Options", "Value", c.value), 1);
    EXPECT_EQ(GetProfileIntEx("Options", "Value", 99), c.value);
    EXPECT_EQ(GetProfileStringEx("Options", "Value", ""), c.text);
  }
  // A missing key returns the given default as it is, a negative one included.
  EXPECT_EQ(GetProfileIntEx("Options", "Missing", 99), 99);
  EXPECT_EQ(GetProfileIntEx("Options", "Missing", -5), -5);
}

// Parsing reads leading digits only, so "12abc" gives 12, and " -7" gives -7 despite the blank.
// "abc" has no digits and reads as 0, not the default 5. An empty value counts as missing and
// gives 5.
TEST_F(ProfileStoreTest, IntegersFromHandWrittenText) {
  ASSERT_TRUE(
      WriteWholeFile(Ini("Options.ini"), "[Options]\r\nLead=12abc\r\nNeg= -7\r\nWord=abc\r\nEmpty=\r\n"));
  EXPECT_EQ(GetProfileIntEx("Options", "Lead", 0), 12);
  EXPECT_EQ(GetProfileIntEx("Options", "Neg", 0), -7);
  EXPECT_EQ(GetProfileIntEx("Options", "Word", 5), 0);
  EXPECT_EQ(GetProfileIntEx("Options", "Empty", 5), 5);
}

// A 300-character text goes to struct form: the companion "HomePage_Size" holds 300 and the key
// itself holds hex.
TEST_F(ProfileStoreTest, LongTextGoesToStructFormAndBack) {
  std::string home(300, 'h');
  for (size_t i = 0; i < home.size(); ++i) home[i] = (char)('a' + i % 26);
  ASSERT_EQ(WriteProfileStringEx("Options\\General", "HomePage", home.c_str()), 1);
  EXPECT_EQ(GetProfileIntEx("Options\\General", "HomePage_Size", 0), 300);
  EXPECT_EQ(GetProfileStringEx("Options\\General", "HomePage", "none"), home);
  // The line on disk is hex, not the text itself.
  EXPECT_EQ(ReadWholeFile(Ini("Options.ini")).find(home.substr(0, 40)), std::string::npos);

  // A short write after a long one returns the key to plain text and keeps "_Size" at 0. The read
  // with default -1 gets 0, so the companion still exists.
  ASSERT_EQ(WriteProfileStringEx("Options\\General", "HomePage", "ebay.co.uk"), 1);
  EXPECT_EQ(GetProfileIntEx("Options\\General", "HomePage_Size", -1), 0);
  EXPECT_EQ(GetProfileStringEx("Options\\General", "HomePage", "none"), "ebay.co.uk");
  EXPECT_NE(ReadWholeFile(Ini("Options.ini")).find("HomePage=ebay.co.uk"), std::string::npos);
}

// The cut-over lies between 254 and 255. 254 characters stay plain (size 0), while 255 or more go
// to struct form with the length as size.
TEST_F(ProfileStoreTest, PlainLimitIs254Characters) {
  // Each write follows a long one, so a short one must reset "_Size" to 0.
  struct Case {
    size_t length;
    int sizeValue;
  } cases[] = {{255, 255}, {254, 0}, {1000, 1000}, {1, 0}};
  for (const auto& c : cases) {
    std::string text(c.length, 'x');
    ASSERT_EQ(WriteProfileStringEx("Options", "Text", text.c_str()), 1);
    EXPECT_EQ(GetProfileIntEx("Options", "Text_Size", -1), c.sizeValue) << c.length;
    EXPECT_EQ(GetProfileStringEx("Options", "Text", ""), text) << c.length;
  }
}

// The text with CR LF and a section header reads back exactly. No UsersCount key or [Other]
// section appears, so UsersCount reads its default 0.
TEST_F(ProfileStoreTest, LineBreaksCannotInjectKeys) {
  const char* text = "first\r\nUsersCount=99\r\n[Other]";
  ASSERT_EQ(WriteProfileStringEx("Options\\Users", "Note", text), 1);
  EXPECT_EQ(GetProfileStringEx("Options\\Users", "Note", ""), text);
  EXPECT_EQ(GetProfileIntEx("Options\\Users", "UsersCount", 0), 0);
}

// A plain value would alter texts with blanks or a tab at an end, or wrapped in matching quotes,
// so those go to struct form (nonzero "_Size"). An unmatched or inner quote, ';' and '=' stay
// plain and still read back unchanged.
TEST_F(ProfileStoreTest, TextsComeBackUnchanged) {
  // A plain value loses the blanks around it and a pair of enclosing quotes.
  struct Case {
    const char* text;
    int structForm;
  } cases[] = {
      {"\"blue vase\"", 1}, {"'x'", 1}, {"  lead", 1}, {"trail ", 1}, {"\ttab", 1}, {"\"open", 0},
      {"say \"hi\"", 0},    {"\"", 0},  {"a;b", 0},    {"=eq", 0},    {"plain", 0},
  };
  for (const auto& c : cases) {
    // The same key is reused each round, so every write replaces the previous value and its
    // "_Size".
    ASSERT_EQ(WriteProfileStringEx("Favorites", "Url0", c.text), 1) << c.text;
    EXPECT_EQ(GetProfileStringEx("Favorites", "Url0", "none"), c.text);
    EXPECT_EQ(GetProfileIntEx("Favorites", "Url0_Size", -1) != 0, c.structForm != 0) << c.text;
  }
}

TEST_F(ProfileStoreTest, BadChecksumGivesTheDefault) {
  std::string text(260, 'q');
  ASSERT_EQ(WriteProfileStringEx("Options", "Long", text.c_str()), 1);
  std::string ini = ReadWholeFile(Ini("Options.ini"));
  size_t at = ini.find("Long=");
  ASSERT_NE(at, std::string::npos);
  // end is the first CR or LF after "Long=", so end - 1 is the line's final hex digit. Toggling
  // between '0' and '1' changes it whatever it held.
  size_t end = ini.find_first_of("\r\n", at);
  // Flip one hex digit of the checksum (the last byte on the line).
  char& last = ini[end - 1];
  last = last == '0' ? '1' : '0';
  ASSERT_TRUE(WriteWholeFile(Ini("Options.ini"), ini));
  EXPECT_EQ(GetProfileStringEx("Options", "Long", "default"), "default");

  // A "_Size" that does not match the struct's length is damage too.
  ASSERT_EQ(WriteProfileStringEx("Options", "Other", text.c_str()), 1);
  // The stored text is 260 characters. A size of 250, or a negative one, no longer matches, and
  // the read falls back to the default.
  ASSERT_EQ(WriteProfileIntEx("Options", "Other_Size", 250), 1);
  EXPECT_EQ(GetProfileStringEx("Options", "Other", "default"), "default");
  ASSERT_EQ(WriteProfileIntEx("Options", "Other_Size", -3), 1);
  EXPECT_EQ(GetProfileStringEx("Options", "Other", "default"), "default");
}

TEST_F(ProfileStoreTest, MissingValuesGiveDefaults) {
  EXPECT_EQ(GetProfileStringEx("Options", "Nothing", "dflt"), "dflt");
  // A null default reads as an empty string.
  EXPECT_EQ(GetProfileStringEx("Favorites", "Nothing", nullptr), "");
  unsigned char raw[4];
  // A struct read of a missing key returns 0.
  EXPECT_EQ(GetProfileStructEx("Options", "Nothing", raw, sizeof(raw)), 0);
}

// Sixteen bytes round-trip with the negative field intact. A read into an 8-byte buffer, which
// differs from the stored 16, returns 0.
TEST_F(ProfileStoreTest, StructValues) {
  struct Placement {
    int32_t left, top, right, bottom;
  } in{10, -20, 300, 400}, out{};
  ASSERT_EQ(WriteProfileStructEx("Views\\Grid", "Rect", &in, sizeof(in)), 1);
  ASSERT_EQ(GetProfileStructEx("Views\\Grid", "Rect", &out, sizeof(out)), 1);
  EXPECT_EQ(out.top, -20);
  EXPECT_EQ(out.bottom, 400);
  char wrongSize[8];
  EXPECT_EQ(GetProfileStructEx("Views\\Grid", "Rect", wrongSize, sizeof(wrongSize)), 0);
}

// Deleting removes the key and, for struct form, its companion. Index 4 of "Long" is stored as
// "Long4", so no "_Size" text may remain. Deleting a key never stored still returns 1, and the
// unrelated "Kept" survives.
TEST_F(ProfileStoreTest, DeletedValuesLeaveNothingInTheFile) {
  const std::string longText(300, 'q');
  ASSERT_EQ(WriteProfileStringEx("Options\\Users", "Short", "plain-secret"), 1);
  ASSERT_EQ(WriteProfileStringIdx("Options\\Users", "Long", 4, longText.c_str()), 1);
  ASSERT_EQ(WriteProfileIntEx("Options\\Users", "Kept", 7), 1);
  ASSERT_EQ(GetProfileIntEx("Options\\Users", "Long4_Size", 0), 300);

  EXPECT_EQ(DeleteProfileValueEx("Options\\Users", "Short"), 1);
  EXPECT_EQ(DeleteProfileValueIdx("Options\\Users", "Long", 4), 1);
  EXPECT_EQ(DeleteProfileValueEx("Options\\Users", "NeverStored"), 1);

  const std::string ini = ReadWholeFile(Ini("Options.ini"));
  for (const char* gone : {"Short", "plain-secret", "Long4", "_Size"})
    EXPECT_EQ(ini.find(gone), std::string::npos) << gone;
  EXPECT_EQ(GetProfileStringEx("Options\\Users", "Short", "none"), "none");
  EXPECT_EQ(GetProfileStringIdx("Options\\Users", "Long", 4, "none"), "none");
  EXPECT_EQ(GetProfileIntEx("Options\\Users", "Kept", 0), 7);
}

// Idx calls append the decimal index to the key, so index 0 of "UserName" is the key "UserName0"
// and index 1's companion is "UserName1_Size".
TEST_F(ProfileStoreTest, IndexedKeys) {
  ASSERT_EQ(WriteProfileStringIdx("Options\\Users", "UserName", 0, "alice"), 1);
  ASSERT_EQ(WriteProfileStringIdx("Options\\Users", "UserName", 1, std::string(300, 'b').c_str()), 1);
  ASSERT_EQ(WriteProfileIntIdx("Options\\Users", "UsersCountry", 1, -1), 1);
  EXPECT_EQ(GetProfileStringEx("Options\\Users", "UserName0", ""), "alice");
  EXPECT_EQ(GetProfileStringIdx("Options\\Users", "UserName", 1, ""), std::string(300, 'b'));
  EXPECT_EQ(GetProfileIntEx("Options\\Users", "UserName1_Size", 0), 300);
  EXPECT_EQ(GetProfileIntIdx("Options\\Users", "UsersCountry", 1, 5), -1);
  EXPECT_EQ(GetProfileIntIdx("Options\\Users", "UsersCountry", 2, 5), 5);
  char buf[4];
  // The Buf variant fills the caller's buffer. Here "alice" is cut to "ali" plus NUL in 4 bytes,
  // and a missing index 9 copies the default "d".
  EXPECT_STREQ(GetProfileStringIdxBuf("Options\\Users", "UserName", 0, buf, sizeof(buf), ""), "ali");
  EXPECT_STREQ(GetProfileStringIdxBuf("Options\\Users", "UserName", 9, buf, sizeof(buf), "d"), "d");
}

// The write fails as a whole, returning 0, even though "x" alone would stay plain. A later read
// gives the default.
TEST_F(ProfileStoreTest, OverlongKeyNamesFailRatherThanTruncate) {
  std::string key(125, 'k');  // "_Size" would not fit in a value name
  EXPECT_EQ(WriteProfileStringEx("Options", key.c_str(), "x"), 0);
  EXPECT_EQ(GetProfileStringEx("Options", key.c_str(), "d"), "d");
}

// Several threads (settings, workers, statistics) write to one file at once;
// each text flips between its plain and its struct form, which is a
// read-modify-write of the value and its "_Size" companion.
TEST_F(ProfileStoreTest, ConcurrentWritersLoseNothing) {
  // Four writers each flip their own indexed text 25 times between 300 characters (struct form)
  // and 10 (plain). Meanwhile a reader demands that every read be one whole form or the other,
  // never a value paired with a stale "_Size".
  const int kThreads = 4, kRounds = 25;
  std::atomic<int> readerMismatches{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  auto longText = [](int t) { return std::string(300, (char)('A' + t)); };
  auto shortText = [](int t) { return std::string(10, (char)('a' + t)); };
  // Each text is seeded first, because a missing key would read as "" and count as a mismatch.
  for (int t = 0; t < kThreads; ++t)
    ASSERT_EQ(WriteProfileStringIdx("Options\\General", "Text", t, shortText(t).c_str()), 1);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        std::string text = r % 2 ? shortText(t) : longText(t);
        WriteProfileStringIdx("Options\\General", "Text", t, text.c_str());
        WriteProfileIntIdx("Statistics", "Round", t, r);
        // Index t * 1000 + r gives each thread and round a key of its own, 100 keys in all. A
        // write lost in a concurrent read-modify-write of the file shows up later as -1.
        WriteProfileIntIdx("Options\\Alerts", "Count", t * 1000 + r, r);
      }
    });
  }
  std::thread reader([&] {
    while (!stop) {
      for (int t = 0; t < kThreads; ++t) {
        std::string seen = GetProfileStringIdx("Options\\General", "Text", t, "");
        if (seen != longText(t) && seen != shortText(t)) ++readerMismatches;
      }
    }
  });
  for (auto& th : threads) th.join();
  // stop is set only after all writers have joined, so the reader's checks span every write.
  stop = true;
  reader.join();
  EXPECT_EQ(readerMismatches.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    // The last round is r = 24, which is even, so each text ends in its long form.
    EXPECT_EQ(GetProfileStringIdx("Options\\General", "Text", t, ""),
              (kRounds - 1) % 2 ? shortText(t) : longText(t));
    EXPECT_EQ(GetProfileIntIdx("Statistics", "Round", t, -1), kRounds - 1);
    for (int r = 0; r < kRounds; ++r)
      EXPECT_EQ(GetProfileIntIdx("Options\\Alerts", "Count", t * 1000 + r, -1), r);
  }
}

// Each forbidden character maps to a fixed letter: '/' a, '\\' b, '*' c, '"' d, '<' e, '>' f, '|'
// g, ':' h. Other characters are kept, and the empty string stays empty. The std::string and
// char-buffer forms must agree.
TEST(SanitizeFileName, ReplacesForbiddenCharactersWithLetters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a/b", "aab"}, {"a\\b", "abb"}, {"*", "c"},     {"\"", "d"},
      {"<>", "ef"},   {"|", "g"},      {"C:x", "Chx"}, {"john.smith_01", "john.smith_01"},
      {"", ""},
  };
  for (auto c : cases) {
    std::string s = c.in;
    EXPECT_EQ(SanitizeFileName(s), 1);
    EXPECT_EQ(s, c.out) << c.in;
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%s", c.in.c_str());
    SanitizeFileName(buf);
    EXPECT_EQ(std::string(buf), c.out);
  }
}

TEST(StringResource, MissingResourceIsEmpty) {
  // An id with no string resource yields an empty string rather than null.
  EXPECT_STREQ(LoadStringResource(65000), "");
}
