// How the INI store writes its files: in the layout the system's profile
// functions give (compared with them byte for byte), through a new file that
// replaces the old one, so that a full disk leaves every settings file as it
// was and the write reports the failure; and what it reads right after.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "framework/Win.h"
#include "settings/AppSettings.h"
#include "settings/ProfileIniText.h"
#include "settings/ProfileSectionFile.h"
#include "settings/ProfileStore.h"
#include "system/AtomicFileWriter.h"
#include "tests/support/TestPaths.h"

namespace {

// One change: a null value removes the key; isStruct writes the value's
// bytes in the struct form.
struct Change {
  const char* section;
  const char* key;
  const char* value;
  bool isStruct = false;
};

struct LayoutCase {
  const char* name;
  std::vector<Change> changes;
};

const LayoutCase kLayoutCases[] = {
    {"first value of a new file", {{"Options\\General", "PreferredSite", "0"}}},
    {"values, sections and rewrites",
     {{"Options\\General", "A", "1"},
      {"Options\\Users", "UsersCount", "2"},
      {"Options\\General", "B", "text with = sign"},
      {"Options\\General", "A", "22"},
      {"options\\general", "a", "333"},
      {"Options\\Users", "UserName0", ""},
      {"Options\\Users", "UsersCount", "3"}}},
    {"removals",
     {{"S", "A", "1"},
      {"S", "B", "2"},
      {"T", "C", "3"},
      {"S", "A", nullptr},
      {"T", "C", nullptr},
      {"S", "Missing", nullptr},
      {"T", "D", "4"}}},
    {"struct values and their sizes",
     {{"Options\\General", "HomePage_Size", "0"},
      {"Options\\General", "HomePage", "a text\r\nwith a line break", true},
      {"Options\\General", "HomePage_Size", "26"},
      {"Options\\General", "Other", "\x01\xFF\x7F", true}}},
    {"rewrite to the same value", {{"S", "A", "1"}, {"S", "A", "1"}, {"S", "B", "x"}}},
};

class ProfileLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Each change goes first to the system's profile functions on the file, then to CProfileIniText,
// whose text must match the file byte for byte after every single change, so the first change that
// differs is the one SCOPED_TRACE reports.
TEST_P(ProfileLayoutTest, SameBytesAsTheSystemWrites) {
  TempFolder folder;
  const std::string path = folder.File("Layout.ini");
  std::string ours;
  for (const Change& change : GetParam().changes) {
    SCOPED_TRACE(std::string(change.section) + " " + change.key);
    if (change.isStruct) {
      // The struct form receives the raw bytes with their strlen length, so no value here may hold
      // a NUL.
      ASSERT_TRUE(::WritePrivateProfileStructA(change.section, change.key, (LPVOID)change.value,
                                               (UINT)std::strlen(change.value), path.c_str()));
    } else {
      ::WritePrivateProfileStringA(change.section, change.key, change.value, path.c_str());
    }
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    // The all-null write just before this flushes the system's cached copy to disk, so
    // ReadWholeFile sees what the system wrote. The editor starts from its own previous output,
    // not from the file, so any difference carries into every later change.
    CProfileIniText text(ours);
    // For a struct change the editor is given FormatProfileStruct's text of the same bytes, which
    // must equal what WritePrivateProfileStructA put in the file.
    const std::string value =
        change.isStruct ? FormatProfileStruct(change.value, std::strlen(change.value)) : "";
    // A null change.value reaches SetValue unchanged, so removals go through the same call as
    // writes.
    text.SetValue(change.section, change.key, change.isStruct ? value.c_str() : change.value);
    ours = text.GetText();
    EXPECT_EQ(ours, ReadWholeFile(path));
  }
}

// The test's name is built from the case name. Each character that is not a letter or digit
// becomes '_', so "rewrite to the same value" becomes "rewrite_to_the_same_value".
INSTANTIATE_TEST_SUITE_P(Cases, ProfileLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(ProfileIniText, LinesItDoesNotChangeStayAsTheyWere) {
  // The input mixes CRLF lines, a blank line inside [S], and an LF-only [T] whose last line has no
  // line end at all.
  CProfileIniText text("; a note\r\n\r\n[S]\r\nkey = old\r\n\r\n[T]\nx=1");
  EXPECT_TRUE(text.SetValue("S", "KEY", "new"));
  EXPECT_TRUE(text.SetValue("S", "more", "2"));
  EXPECT_TRUE(text.SetValue("T", "y", "3"));
  // The line "key = old" keeps its stored spelling "key" but loses the spaces around '='. A new
  // key goes after the last key of its section, before the blank line. The unterminated "x=1"
  // stays as it was, and the appended "y=3" gets CRLF.
  EXPECT_EQ(text.GetText(), "; a note\r\n\r\n[S]\r\nkey=new\r\nmore=2\r\n\r\n[T]\nx=1\r\ny=3\r\n");
  // SetValue answers false when the text would not change: the same value again, or a removal from
  // a section that does not exist.
  EXPECT_FALSE(text.SetValue("S", "more", "2"));
  EXPECT_FALSE(text.SetValue("U", "gone", nullptr));
}

class ProfileFullDiskTest : public ::testing::Test {
protected:
  void SetUp() override { SetProfileFolder(m_folder.Path().c_str()); }
  // The default chunk writer is put back before the folder is cleared, so a FillTheDisk in one
  // test cannot fail writes in the tests that follow.
  void TearDown() override {
    SetProcessChunkWriter(FileChunkWriter());
    SetProfileFolder(nullptr);
  }
  // Every file write from now on stops part way, as on a full disk.
  static void FillTheDisk() {
    // Half of each chunk reaches the file and the write reports failure, which leaves a truncated
    // file on disk. A store that wrote in place would therefore leave a changed file behind.
    SetProcessChunkWriter([](HANDLE file, const char* data, DWORD size) {
      DWORD written = 0;
      ::WriteFile(file, data, size / 2, &written, nullptr);
      return false;
    });
  }
  std::string Ini(const char* name) const { return m_folder.File(name); }
  TempFolder m_folder;
};

TEST_F(ProfileFullDiskTest, EveryWriteFailsAndLeavesTheFileWhole) {
  ASSERT_EQ(WriteProfileIntEx("Options\\General", "PreferredSite", 3), 1);
  // The 300-character value gives the long-to-long and short-over-long writes below an existing
  // long value to replace.
  ASSERT_EQ(WriteProfileStringEx("Options\\General", "HomePage", std::string(300, 'h').c_str()), 1);
  ASSERT_EQ(WriteProfileStringEx("Options\\Users", "UsersZip0", "12345"), 1);
  const std::string before = ReadWholeFile(Ini("Options.ini"));
  ASSERT_FALSE(before.empty());

  FillTheDisk();
  struct Write {
    const char* name;
    int (*run)();
  } writes[] = {
      {"int", [] { return WriteProfileIntEx("Options\\General", "PreferredSite", 4); }},
      {"new key", [] { return WriteProfileIntEx("Options\\General", "NewKey", 4); }},
      {"text", [] { return WriteProfileStringEx("Options\\Users", "UsersZip0", "99999"); }},
      {"long text",
       [] { return WriteProfileStringEx("Options\\General", "HomePage", std::string(400, 'x').c_str()); }},
      {"short over long", [] { return WriteProfileStringEx("Options\\General", "HomePage", "short"); }},
      {"delete", [] { return DeleteProfileValueEx("Options\\General", "HomePage"); }},
      {"struct",
       [] {
         const char bytes[4] = {1, 2, 3, 4};
         return WriteProfileStructEx("Options\\General", "Raw", bytes, sizeof(bytes));
       }},
  };
  for (const Write& write : writes) {
    SCOPED_TRACE(write.name);
    EXPECT_EQ(write.run(), 0);
    // After each failed write the file must still match the snapshot, including after a new key, a
    // delete or a struct write.
    EXPECT_EQ(ReadWholeFile(Ini("Options.ini")), before);
  }
  // Writing what is stored already needs no disk.
  EXPECT_EQ(WriteProfileIntEx("Options\\General", "PreferredSite", 3), 1);

  // With the normal writer restored, the reads return the values from before the disk filled. No
  // failed write shows up in a later read, and the next real write succeeds.
  SetProcessChunkWriter(FileChunkWriter());
  EXPECT_EQ(GetProfileIntEx("Options\\General", "PreferredSite", 0), 3);
  EXPECT_EQ(GetProfileStringEx("Options\\General", "HomePage", ""), std::string(300, 'h'));
  EXPECT_EQ(GetProfileStringEx("Options\\Users", "UsersZip0", ""), "12345");
  EXPECT_EQ(WriteProfileIntEx("Options\\General", "PreferredSite", 4), 1);
  EXPECT_EQ(GetProfileIntEx("Options\\General", "PreferredSite", 0), 4);
}

TEST_F(ProfileFullDiskTest, ListFilesFailAndStayWhole) {
  {
    // The block ends before the snapshot is taken, so the first CProfileSectionFile has committed
    // and is gone.
    CProfileSectionFile file("Favorites");
    file.WriteInt("Size", 1);
    file.WriteStringIdx("Name", 0, "cameras");
    ASSERT_EQ(file.Commit(), 1);
  }
  const std::string before = ReadWholeFile(Ini("Favorites.ini"));
  EXPECT_EQ(before, "[Favorites]\r\nSize=1\r\nName0=cameras\r\n");
  FillTheDisk();
  CProfileSectionFile file("Favorites");
  file.WriteInt("Size", 2);
  file.WriteStringIdx("Name", 0, "lenses");
  file.WriteStringIdx("Name", 1, "tripods");
  EXPECT_EQ(file.Commit(), 0);
  EXPECT_EQ(ReadWholeFile(Ini("Favorites.ini")), before);
  // Under a full disk ReplaceFileAtomically answers 0. Because the target did not exist before, no
  // file may be left under its name.
  EXPECT_EQ(ReplaceFileAtomically(Ini("BlockedAuctions.txt"), "110000000001\n"), 0);
  EXPECT_EQ(::GetFileAttributesA(Ini("BlockedAuctions.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ProfileFullDiskTest, ReadsSeeEveryWriteAtOnce) {
  // Writes follow each other faster than file times change; no read may
  // give an older value.
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(WriteProfileIntEx("Options\\General", "Counter", i), 1);
    ASSERT_EQ(GetProfileIntEx("Options\\General", "Counter", -1), i);
    // The text switches between 260 characters and one character on every round, so the file grows
    // and shrinks on each pass while reads follow straight after.
    ASSERT_EQ(WriteProfileStringEx("Options\\General", "Text", i % 2 ? std::string(260, 'a').c_str() : "b"),
              1);
    ASSERT_EQ(GetProfileStringEx("Options\\General", "Text", ""), i % 2 ? std::string(260, 'a') : "b");
  }
}

}  // namespace

namespace {

using ProfileWriteBatchTest = ProfileFullDiskTest;

TEST_F(ProfileWriteBatchTest, TheBatchingThreadReadsWhatItWroteAndEachFileIsWrittenOnce) {
  ASSERT_EQ(WriteProfileIntEx("Options\\General", "Kept", 1), 1);
  ASSERT_EQ(WriteProfileStringEx("Options\\General", "Long", std::string(300, 'o').c_str()), 1);
  const std::string before = ReadWholeFile(Ini("Options.ini"));
  {
    // While the batch lives, this thread's writes are held back from disk. This thread's own reads
    // still see them at once, including reads with differently cased names and a deleted key.
    CProfileWriteBatch batch;
    // Every kind of value, read back by the thread that wrote it.
    EXPECT_EQ(WriteProfileIntEx("Options\\General", "Number", 42), 1);
    EXPECT_EQ(WriteProfileStringEx("Options\\Users", "Text", "plain"), 1);
    EXPECT_EQ(WriteProfileStringEx("Options\\General", "Long", "short now"), 1);
    EXPECT_EQ(WriteProfileStringEx("Options\\General", "Lines", "one\r\ntwo"), 1);
    const char bytes[3] = {7, 8, 9};
    EXPECT_EQ(WriteProfileStructEx("Views\\Grid", "Raw", bytes, sizeof(bytes)), 1);
    EXPECT_EQ(DeleteProfileValueEx("Options\\General", "Kept"), 1);
    EXPECT_EQ(GetProfileIntEx("Options\\General", "Number", 0), 42);
    EXPECT_EQ(GetProfileStringEx("options\\users", "TEXT", ""), "plain");
    EXPECT_EQ(GetProfileStringEx("Options\\General", "Long", ""), "short now");
    EXPECT_EQ(GetProfileStringEx("Options\\General", "Lines", ""), "one\r\ntwo");
    char read[3] = {};
    EXPECT_EQ(GetProfileStructEx("Views\\Grid", "Raw", read, sizeof(read)), 1);
    EXPECT_EQ(std::string(read, 3), std::string(bytes, 3));
    EXPECT_EQ(GetProfileIntEx("Options\\General", "Kept", -1), -1);
    // Nothing is on disk yet, and another thread still reads the files.
    EXPECT_EQ(ReadWholeFile(Ini("Options.ini")), before);
    EXPECT_EQ(::GetFileAttributesA(Ini("Views.ini").c_str()), INVALID_FILE_ATTRIBUTES);
    int otherSees = 0;
    // A read from another thread goes to the files, which still lack Number.
    std::thread([&] { otherSees = GetProfileIntEx("Options\\General", "Number", -1); }).join();
    EXPECT_EQ(otherSees, -1);
    // What another thread writes meanwhile stays.
    std::thread([] { WriteProfileIntEx("Options\\General", "Other", 5); }).join();
    {
      CProfileWriteBatch inner;  // joins: the outer batch writes
      EXPECT_EQ(WriteProfileIntEx("Options\\General", "Inner", 6), 1);
      EXPECT_EQ(inner.Commit(), 1);
    }
    // The inner batch's Commit answered 1, yet the file holds no Inner until the outer batch
    // commits.
    EXPECT_EQ(ReadWholeFile(Ini("Options.ini")).find("Inner"), std::string::npos);
    EXPECT_EQ(batch.Commit(), 1);
    // Writes after the commit go to the disk at once.
    EXPECT_EQ(WriteProfileIntEx("Options\\General", "After", 7), 1);
    EXPECT_NE(ReadWholeFile(Ini("Options.ini")).find("After=7"), std::string::npos);
  }
  // Every value must read back once the batch is gone. Kept reads as the empty default because it
  // was deleted. Long_Size must read 0 after the 300-character Long is rewritten short.
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } expected[] = {
      {"Options\\General", "Number", "42"},      {"Options\\Users", "Text", "plain"},
      {"Options\\General", "Long", "short now"}, {"Options\\General", "Lines", "one\r\ntwo"},
      {"Options\\General", "Other", "5"},        {"Options\\General", "Inner", "6"},
      {"Options\\General", "Kept", ""},          {"Options\\General", "Long_Size", "0"},
  };
  for (const auto& e : expected) EXPECT_EQ(GetProfileStringEx(e.section, e.key, ""), e.value) << e.key;
  char read[3] = {};
  EXPECT_EQ(GetProfileStructEx("Views\\Grid", "Raw", read, sizeof(read)), 1);
}

// A directory named after the file plus ".new" blocks the replacement of Options.ini only. The
// commit then answers 0, Options.ini keeps its bytes, and Views.ini is still written.
TEST_F(ProfileWriteBatchTest, AFileThatCannotBeWrittenFailsTheCommitAndStaysWhole) {
  ASSERT_EQ(WriteProfileIntEx("Options\\General", "A", 1), 1);
  ASSERT_EQ(WriteProfileIntEx("Views\\Grid", "B", 1), 1);
  const std::string options = ReadWholeFile(Ini("Options.ini"));
  CProfileWriteBatch batch;
  EXPECT_EQ(WriteProfileIntEx("Options\\General", "A", 2), 1);
  EXPECT_EQ(WriteProfileIntEx("Views\\Grid", "B", 2), 1);
  // Options.ini cannot be replaced; Views.ini can.
  ASSERT_TRUE(::CreateDirectoryA((Ini("Options.ini") + ".new").c_str(), nullptr));
  EXPECT_EQ(batch.Commit(), 0);
  ::RemoveDirectoryA((Ini("Options.ini") + ".new").c_str());
  EXPECT_EQ(ReadWholeFile(Ini("Options.ini")), options);
  EXPECT_EQ(GetProfileIntEx("Views\\Grid", "B", 0), 2);
}

// A list file replaced whole and single values of the same file, written
// from two threads at once: every write goes through one new file beside
// the old one, so none may meet another half way and fail.
TEST_F(ProfileWriteBatchTest, WholeFileAndSingleValueWritersOfOneFileNeverFail) {
  // Each round of both threads must answer 1. Any failure counts as a write that met the other
  // thread's write part way.
  constexpr int kRounds = 150;
  std::atomic<int> failures{0};
  std::thread lists([&] {
    for (int i = 0; i < kRounds; ++i) {
      CProfileSectionFile file("Favorites");
      file.WriteInt("Size", i);
      if (file.Commit() != 1) ++failures;
    }
  });
  for (int i = 0; i < kRounds; ++i)
    if (WriteProfileIntEx("Favorites", "Count", i) != 1) ++failures;
  lists.join();
  EXPECT_EQ(failures.load(), 0);
}

// A file the line editor cannot change is changed by the system's writer in
// a whole copy beside it ("<file>.edit"), which takes the file's place in
// one step: until that step the file keeps its bytes, at every step of the
// write; no copy stays after it. A full disk fails the write and leaves the
// file as it was, and no copy.
struct SystemWriterCase {
  const char* name;
  std::string content;
  const char* value;
};

// Each character gets a zero high byte after the FF FE mark, which gives little-endian UTF-16 only
// for ASCII text such as the fixtures here.
std::string Utf16(const std::string& text) {
  std::string wide = "\xFF\xFE";
  for (char c : text) {
    wide += c;
    wide += '\0';
  }
  return wide;
}

// The middle case gives an explicit length of 30 so that the string keeps everything after the
// embedded NUL. The last case writes a value with a byte above 0x7F into a file marked as UTF-8.
const SystemWriterCase kSystemWriterCases[] = {
    {"Utf16", Utf16("[S]\r\nKeep=kept\r\nA=1\r\n"), "two"},
    {"HoldingANul", std::string("[S]\r\nKeep=kept\r\nBin=a\0b\r\nA=1\r\n", 30), "two"},
    {"MarkedUtf8", "\xEF\xBB\xBF[S]\r\nKeep=kept\r\nA=1\r\n", "caf\xE9"},
};

class ProfileSystemWriterTest : public ProfileFullDiskTest,
                                public ::testing::WithParamInterface<SystemWriterCase> {
protected:
  // The step seam is cleared before the base TearDown restores the chunk writer and the folder.
  void TearDown() override {
    SetFileWriteStepSeam(FileWriteStepSeam());
    ProfileFullDiskTest::TearDown();
  }
};

TEST_P(ProfileSystemWriterTest, ItsCopyTakesTheFilesPlaceInOneStep) {
  const SystemWriterCase& c = GetParam();
  const std::string file = Ini("S.ini");
  const std::string copy = file + kSystemWriterCopySuffix;
  ASSERT_TRUE(WriteWholeFile(file, c.content));
  std::vector<std::string> steps;
  int changedBefore = 0;
  // The seam is called at each step of the write with the step name and path. At that moment the
  // file must still hold its original bytes.
  SetFileWriteStepSeam([&](const char* step, const std::string& path) {
    steps.push_back(std::string(step) + " " + path);
    if (ReadWholeFile(file) != c.content) ++changedBefore;
  });
  {
    CProfileWriteBatch batch;
    EXPECT_EQ(WriteProfileStringEx("S", "A", c.value), 1);
    EXPECT_EQ(WriteProfileIntEx("S", "B", 2), 1);
    EXPECT_EQ(batch.Commit(), 1);
  }
  SetFileWriteStepSeam(FileWriteStepSeam());
  std::string shown;
  for (const std::string& step : steps) shown += step + "\n";
  EXPECT_EQ(changedBefore, 0) << "the file was written before the copy took its place:\n" << shown;
  // Exactly two writes into the copy are expected, one for each of the batch's values A and B.
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "system write " + copy), 2) << shown;
  ASSERT_FALSE(steps.empty());
  // The replacement of the file must be the last step. Every step before it may touch only the
  // copy.
  EXPECT_EQ(steps.back(), "replace " + file) << shown;
  for (const std::string& step : steps)
    EXPECT_TRUE(step.find(copy) != std::string::npos || step == "replace " + file) << step;
  EXPECT_EQ(::GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetProfileStringEx("S", "A", ""), c.value);
  EXPECT_EQ(GetProfileIntEx("S", "B", 0), 2);
  EXPECT_EQ(GetProfileStringEx("S", "Keep", ""), "kept");

  const std::string written = ReadWholeFile(file);
  // A full disk on this path must fail the write, leave the file as it was, and leave no copy, so
  // B still reads 2.
  FillTheDisk();
  EXPECT_EQ(WriteProfileIntEx("S", "B", 3), 0);
  SetProcessChunkWriter(FileChunkWriter());
  EXPECT_TRUE(ReadWholeFile(file) == written) << "a failed write changed the file";
  EXPECT_EQ(::GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetProfileIntEx("S", "B", 0), 2);
}

INSTANTIATE_TEST_SUITE_P(Forms, ProfileSystemWriterTest, ::testing::ValuesIn(kSystemWriterCases),
                         [](const ::testing::TestParamInfo<SystemWriterCase>& info) {
                           return info.param.name;
                         });

}  // namespace
