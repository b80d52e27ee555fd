// A ".new" file that a write cut short left in the Settings folder: beside a
// whole settings file it is removed at the next start; beside a missing one,
// or a whole one beside a torn file, it is the only whole copy and takes the
// file's place before the first write of the file; a torn one beside a
// torn file is kept aside. A ".edit" copy that the system's writer was
// changing is removed, unless its file is missing. A ".new" or ".edit" of a
// file the settings store does not write is not the store's to touch.
#include <string>

#include "settings/ImportSource.h"
#include "tests/settings/AppSettingsFixture.h"

namespace {

using LeftNewFilesTest = AppSettingsFixture;

bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

constexpr char kTornNew[] = "[Left]\r\nHalf=1";
constexpr char kWholeNew[] = "[Left]\r\nWhole=1\r\n";

enum class LeftFate {
  kRemoved,    // the file keeps its content, the ".new" is gone
  kInPlace,    // the ".new" is the file now
  kKeptAside,  // the file stays as it was, the ".new" is "<file>.kept"
  kUntouched,  // not the store's: both stay as they were
};

struct LeftCase {
  const char* file;
  const char* content;  // null: the file is missing
  const char* left;     // the file left beside it
  LeftFate fate;
  // What was left: a new file, or the copy the system's writer was changing.
  const char* suffix = ".new";
};

const LeftCase kLeftCases[] = {
    {"Options.ini", "[Options\\General]\r\nSpineTime=15\r\n", kTornNew, LeftFate::kRemoved},
    {"Views.ini", "[Views\\Grid]\nGridLines=1\n", kWholeNew, LeftFate::kRemoved},
    {"BlockedAuctions.txt", "1001\n1002\n", kTornNew, LeftFate::kRemoved},
    // Cut short in its last line, beside a new one cut short too.
    {"Scheduled.ini", "[Scheduled]\r\nSize=1\r\nName0=wat", kTornNew, LeftFate::kKeptAside},
    {"Extra.ini", "", kTornNew, LeftFate::kKeptAside},
    // Beside a torn file, a whole new one is the whole copy.
    {"Remarks.ini", "[Remarks]\r\nSize=1\r\nNa", kWholeNew, LeftFate::kInPlace},
    // Beside a missing file, the new one is the only copy, whole or not.
    {"Statistics.ini", nullptr, kTornNew, LeftFate::kInPlace},
    {"Notes.ini", nullptr, kWholeNew, LeftFate::kInPlace},
    // Files the store never writes.
    {"Notes.txt", "mine\r\n", kWholeNew, LeftFate::kUntouched},
    {"Won.wav", nullptr, kTornNew, LeftFate::kUntouched},
    // The system writer's copy holds a part of a save at best: beside its
    // file, whole or torn, it goes; only beside a missing file is it the
    // only copy. Not the store's file: not the store's copy.
    {"Alerts.ini", "[Alerts]\r\nA=1\r\n", kWholeNew, LeftFate::kRemoved, ".edit"},
    {"Imports.ini", "[Imports]\r\nSize=1\r\nNa", kWholeNew, LeftFate::kRemoved, ".edit"},
    {"Remote.ini", nullptr, kWholeNew, LeftFate::kInPlace, ".edit"},
    {"Sounds.ini", "[Sounds]\r\nN=1\r\n", kTornNew, LeftFate::kRemoved, ".edit"},
    {"Mine.txt", "mine\r\n", kWholeNew, LeftFate::kUntouched, ".edit"},
};

}  // namespace

TEST_F(LeftNewFilesTest, EachLeftNewFileOfTheStoreIsRemovedPutInPlaceOrKeptAsideAndNoOtherIsTouched) {
  auto settings = Make();
  const std::string folder = settings->GetSettingsFolder();
  for (const LeftCase& c : kLeftCases) {
    if (c.content != nullptr) {
      ASSERT_TRUE(WriteWholeFile(folder + "\\" + c.file, c.content));
    }
    ASSERT_TRUE(WriteWholeFile(folder + "\\" + c.file + c.suffix, c.left));
  }
  // Not a settings file's leftover: another extension.
  ASSERT_TRUE(WriteWholeFile(folder + "\\Options.ini.newer", "x"));
  settings->LoadSettings(nullptr, nullptr);
  for (const LeftCase& c : kLeftCases) {
    SCOPED_TRACE(c.file);
    const std::string file = folder + "\\" + c.file;
    const std::string left = file + c.suffix;
    const std::string aside = file + ".kept";
    switch (c.fate) {
      case LeftFate::kRemoved:
        EXPECT_FALSE(Exists(left));
        // The start's own writes (Options.ini's version) add to it.
        EXPECT_EQ(ReadWholeFile(file).rfind(c.content, 0), 0u) << ReadWholeFile(file);
        break;
      case LeftFate::kInPlace:
        EXPECT_FALSE(Exists(left));
        EXPECT_EQ(ReadWholeFile(file), c.left);
        break;
      case LeftFate::kKeptAside:
        EXPECT_FALSE(Exists(left));
        EXPECT_EQ(ReadWholeFile(file), c.content);
        EXPECT_EQ(ReadWholeFile(aside), c.left);
        break;
      case LeftFate::kUntouched:
        EXPECT_EQ(ReadWholeFile(left), c.left);
        EXPECT_EQ(Exists(file), c.content != nullptr);
        break;
    }
    if (c.fate != LeftFate::kKeptAside) {
      EXPECT_FALSE(Exists(aside));
    }
  }
  EXPECT_TRUE(Exists(folder + "\\Options.ini.newer"));
}

// The start writes Favorites.ini when it is missing (the id counter): a whole
// copy left beside it is what the start reads, and what that write changes.
TEST_F(LeftNewFilesTest, AWholeCopyBesideAMissingFavoritesFileIsWhatTheStartReadsAndKeeps) {
  auto settings = Make();
  const std::string file = settings->GetSettingsFolder() + "\\Favorites.ini";
  const std::string copy =
      "[Favorites]\r\nSize=1\r\nCount=7\r\nID0=7\r\nName0=Sextants\r\nType0=1\r\nUrl0=sextant\r\n";
  ASSERT_TRUE(WriteWholeFile(file + ".new", copy));
  ASSERT_FALSE(Exists(file));
  settings->LoadSettings(nullptr, nullptr);
  EXPECT_EQ(ReadWholeFile(file), copy);
  EXPECT_FALSE(Exists(file + ".new"));
  ASSERT_EQ(settings->Favorites.GetSize(), 1);
  EXPECT_EQ(static_cast<const CImportSource*>(settings->Favorites.GetAt(0))->Name, "Sextants");
}

// A UTF-16 settings file is settled as any other: whole (its last line
// ended, in two bytes), a ".new" beside it goes; cut off mid-line, a whole
// ".new" takes its place.
TEST_F(LeftNewFilesTest, AUtf16FileIsWholeWhenItsLastLineEnds) {
  auto utf16 = [](const std::string& text) {
    std::string wide = "\xFF\xFE";
    for (char c : text) {
      wide += c;
      wide += '\0';
    }
    return wide;
  };
  auto settings = Make();
  const std::string folder = settings->GetSettingsFolder();
  const std::string whole = utf16("[Views\\Grid]\r\nGridLines=1\r\n");
  const std::string torn = utf16("[Remarks]\r\nSize=1\r\nNa");
  ASSERT_TRUE(WriteWholeFile(folder + "\\Views.ini", whole));
  ASSERT_TRUE(WriteWholeFile(folder + "\\Views.ini.new", kTornNew));
  ASSERT_TRUE(WriteWholeFile(folder + "\\Remarks.ini", torn));
  ASSERT_TRUE(WriteWholeFile(folder + "\\Remarks.ini.new", kWholeNew));
  settings->LoadSettings(nullptr, nullptr);
  EXPECT_FALSE(Exists(folder + "\\Views.ini.new"));
  EXPECT_TRUE(ReadWholeFile(folder + "\\Views.ini") == whole);
  EXPECT_FALSE(Exists(folder + "\\Remarks.ini.new"));
  EXPECT_EQ(ReadWholeFile(folder + "\\Remarks.ini"), kWholeNew);
}
