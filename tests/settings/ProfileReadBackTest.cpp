// Settings files written by other hands (CR-only, LF CR or stray CR line
// ends, a UTF-8 mark, UTF-16, NUL bytes): a write through the INI store
// keeps every value the program's reader saw and either stores the new
// value or answers 0 with the file as it was. A value the reader would trim
// is stored whole; one that no form stores is refused alone, also in a
// batched save, and the rest is written.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/SyncObjects.h"
#include "framework/Win.h"
#include "settings/ProfileIniText.h"
#include "settings/ProfileStore.h"
#include "tests/support/FuzzSupport.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestPaths.h"

namespace {

struct ReadBackCase {
  const char* name;
  const char* fixture;  // in tests/data/fuzz/
  const char* file;     // the settings file it stands for
  const char* section;
  const char* key;
  // Section, key and value of every other value the file holds.
  std::vector<std::vector<const char*>> kept;
};

const ReadBackCase kCases[] = {
    {"stray CR",
     "ini-stray-cr-joins-lines.ini",
     "Options.ini",
     "Options\\General",
     "Key",
     {{"Options\\General", "Other", "1"}, {"Options\\Users", "UsersCount", "0"}}},
    {"CR only",
     "ini-cr-only.ini",
     "Options.ini",
     "Options\\General",
     "Key",
     {{"Options\\General", "Other", "1"}, {"Options\\Users", "UsersCount", "0"}}},
    {"LF CR",
     "ini-lf-cr.ini",
     "Options.ini",
     "Options\\General",
     "Key",
     {{"Options\\General", "Other", "1"}, {"Options\\Users", "UsersCount", "0"}}},
    {"UTF-8 mark",
     "ini-utf8-mark.ini",
     "Options.ini",
     "Options\\General",
     "Key",
     {{"Options\\General", "Other", "1"}, {"Options\\Users", "UsersCount", "0"}}},
    {"UTF-16",
     "ini-utf16le-mark.ini",
     "Options.ini",
     "Options\\General",
     "Key",
     {{"Options\\General", "Other", "1"}, {"Options\\Users", "UsersCount", "0"}}},
    {"NUL in the key's line",
     "ini-nul-in-line.ini",
     "Scheduled.ini",
     "Scheduled",
     "Size",
     {{"Scheduled", "ImportMute", "0"}}},
};

void PrintTo(const ReadBackCase& c, std::ostream* out) {
  *out << c.name;
}

class ProfileReadBackTest : public ::testing::TestWithParam<ReadBackCase> {
protected:
  void SetUp() override { SetProfileFolder(m_folder.Path().c_str()); }
  void TearDown() override { SetProfileFolder(nullptr); }

  // Places the fixture, writes the key (alone or in a batch) and checks
  // what the program's reader gives afterwards.
  void WriteAndCheck(bool batched, const char* value) {
    const ReadBackCase& c = GetParam();
    const std::string path = m_folder.File(c.file);
    const std::string before = LoadFuzzInput(c.fixture);
    ASSERT_FALSE(before.empty()) << c.fixture;
    ASSERT_TRUE(WriteWholeFile(path, before));
    const std::string old = GetProfileStringEx(c.section, c.key, "(absent)");
    int result = 0;
    if (batched) {
      CProfileWriteBatch batch;
      EXPECT_EQ(WriteProfileStringEx(c.section, c.key, value), 1);
      result = batch.Commit();
    } else {
      result = WriteProfileStringEx(c.section, c.key, value);
    }
    for (const auto& kept : c.kept)
      EXPECT_EQ(GetProfileStringEx(kept[0], kept[1], "(absent)"), kept[2]) << kept[1] << " lost";
    if (result == 1) {
      EXPECT_EQ(GetProfileStringEx(c.section, c.key, "(absent)"), value) << "reported stored";
    } else {
      EXPECT_EQ(GetProfileStringEx(c.section, c.key, "(absent)"), old);
      EXPECT_EQ(ReadWholeFile(path), before) << "a refused write changed the file";
    }
  }

  TempFolder m_folder;
};

}  // namespace

TEST_P(ProfileReadBackTest, AWriteKeepsEveryValueAndStoresOrAnswersZero) {
  WriteAndCheck(false, "new");
}

TEST_P(ProfileReadBackTest, ABatchedWriteKeepsEveryValueAndStoresOrAnswersZero) {
  WriteAndCheck(true, "new");
}

TEST_P(ProfileReadBackTest, AValueTheReaderWouldTrimIsStoredWhole) {
  // The reader trims the end-of-file mark like a blank: written plainly this
  // value could never read back; in the struct form it does, alone and in a
  // batch.
  WriteAndCheck(false, "new\x1A");
  const ReadBackCase& c = GetParam();
  EXPECT_EQ(GetProfileStringEx(c.section, c.key, "(absent)"), "new\x1A");
  WriteAndCheck(true, "\x0Bnewer\x0C");
  EXPECT_EQ(GetProfileStringEx(c.section, c.key, "(absent)"), "\x0Bnewer\x0C");
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileReadBackTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReadBackCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

namespace {
class ProfileWriteReadBackTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string scope = ".readback" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    SetProfileFolder(m_folder.Path().c_str());
  }
  void TearDown() override {
    SetProfileFolder(nullptr);
    GetSyncObjects().CloseSyncObjects();
  }
  TempFolder m_folder;
};
}  // namespace

TEST_F(ProfileWriteReadBackTest, AValueThatCannotBeStoredIsRefusedAloneAndTheRestIsWritten) {
  const std::string path = m_folder.File("Options.ini");
  ASSERT_EQ(WriteProfileStringEx("Options\\General", "Kept", "1"), 1);
  const std::string before = ReadWholeFile(path);
  const int logged = LogLinesWith("[Options\\General] Odd");

  // A text the reader would trim is stored in the struct form.
  EXPECT_EQ(WriteProfileStringEx("Options\\General", "Trimmed", "tail\x1A"), 1);
  EXPECT_EQ(GetProfileStringEx("Options\\General", "Trimmed", ""), "tail\x1A");
  const std::string stored = ReadWholeFile(path);
  EXPECT_NE(stored, before);

  // No form holds a text beyond the longest one the reader takes.
  const std::string odd((1 << 20) + 1, 'o');
  EXPECT_EQ(WriteProfileStringEx("Options\\General", "Odd", odd.c_str()), 0);
  EXPECT_EQ(ReadWholeFile(path), stored);

  CProfileWriteBatch batch;
  EXPECT_EQ(WriteProfileStringEx("Options\\General", "Fine", "2"), 1);
  EXPECT_EQ(WriteProfileStringEx("Options\\General", "Odd", odd.c_str()), 0);
  EXPECT_EQ(batch.Commit(), 0);
  EXPECT_FALSE(batch.FilesFailed());
  ASSERT_EQ(batch.RefusedValues().size(), 1u);
  EXPECT_EQ(batch.RefusedValues()[0], "[Options\\General] Odd");
  EXPECT_EQ(GetProfileStringEx("Options\\General", "Fine", ""), "2") << "the rest is written";
  EXPECT_EQ(GetProfileStringEx("Options\\General", "Kept", ""), "1");
  EXPECT_EQ(GetProfileStringEx("Options\\General", "Odd", "(absent)"), "(absent)");
  EXPECT_GE(LogLinesWith("[Options\\General] Odd"), logged + 2) << LogTextsWith("Odd");

  // The next write of the file is not blocked.
  EXPECT_EQ(WriteProfileIntEx("Options\\General", "Later", 3), 1);
  EXPECT_EQ(GetProfileIntEx("Options\\General", "Later", 0), 3);
}

TEST_F(ProfileWriteReadBackTest, FilesTheStoreWritesItselfKeepTheirBytes) {
  ASSERT_EQ(WriteProfileStringEx("Options\\General", "A", "1"), 1);
  ASSERT_EQ(WriteProfileIntEx("Options\\Users", "UsersCount", 2), 1);
  ASSERT_EQ(WriteProfileStringEx("Options\\General", "B", "x"), 1);
  EXPECT_EQ(ReadWholeFile(m_folder.File("Options.ini")),
            "[Options\\General]\r\nA=1\r\nB=x\r\n[Options\\Users]\r\nUsersCount=2\r\n");
}

// The line editor on its own: lines and sections as the reader takes them.
TEST(ProfileIniTextLines, LinesAndSectionsAsTheReaderSeesThem) {
  struct Case {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::string expected;
  } cases[] = {
      {"CR only keeps CR", "[S]\rA=1\rB=2\r", "S", "A", "[S]\rA=9\rB=2\r"},
      {"CR only, new key", "[S]\rA=1\r[T]\rC=3\r", "S", "N", "[S]\rA=1\rN=9\r[T]\rC=3\r"},
      {"LF CR", "[S]\n\rA=1\n\rB=2\n\r", "S", "B", "[S]\n\rA=1\n\rB=9\n\r"},
      {"stray CR", "[S]\r\nA=1\rB=2\r\n", "S", "B", "[S]\r\nA=1\r\nB=9\r\n"},
      {"UTF-8 mark", "\xEF\xBB\xBF[S]\r\nA=1\r\n", "S", "A", "\xEF\xBB\xBF[S]\r\nA=9\r\n"},
      {"no closing bracket is no section", "[S]\r\n[x\r\nA=1\r\n", "S", "A", "[S]\r\n[x\r\nA=9\r\n"},
      {"name to the last bracket", "[x]]]\r\nA=1\r\n[x]\r\nA=2\r\n", "x", "A",
       "[x]]]\r\nA=1\r\n[x]\r\nA=9\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProfileIniText text(c.text);
    EXPECT_TRUE(text.SetValue(c.section, c.key, "9"));
    EXPECT_EQ(text.GetText(), c.expected);
  }
  EXPECT_FALSE(ProfileTextIsEditable(std::string("[S]\r\nA\0=1\r\n", 12)));
  EXPECT_FALSE(ProfileTextIsEditable("\xFF\xFE[\0S\0]\0"));
  EXPECT_TRUE(ProfileTextIsEditable("\xEF\xBB\xBF[S]\r\n"));
}
