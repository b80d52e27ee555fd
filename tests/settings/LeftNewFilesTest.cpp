// A ".new" file that a write cut short left in the Settings folder: beside a
// whole settings file it is removed at the next start; beside a torn, empty
// or missing one it is kept, since it may be the only whole copy.
#include <string>

#include "tests/settings/AppSettingsFixture.h"

namespace {

using LeftNewFilesTest = AppSettingsFixture;

bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct LeftCase {
  const char* file;
  const char* content;  // null: the file is missing
  bool removed;
};

const LeftCase kLeftCases[] = {
    {"Options.ini", "[Options\\General]\r\nSpineTime=15\r\n", true},
    {"Views.ini", "[Views\\Grid]\nGridLines=1\n", true},
    {"BlockedAuctions.txt", "1001\n1002\n", true},
    // Cut short in its last line.
    {"Scheduled.ini", "[Scheduled]\r\nSize=1\r\nName0=wat", false},
    {"Extra.ini", "", false},
    {"Statistics.ini", nullptr, false},
};

}  // namespace

TEST_F(LeftNewFilesTest, ANewFileBesideAWholeFileIsRemovedAtTheNextStartAndOneBesideATornFileIsKept) {
  auto settings = Make();
  const std::string folder = settings->GetSettingsFolder();
  for (const LeftCase& c : kLeftCases) {
    if (c.content != nullptr) {
      ASSERT_TRUE(WriteWholeFile(folder + "\\" + c.file, c.content));
    }
    ASSERT_TRUE(WriteWholeFile(folder + "\\" + c.file + ".new", "[Left]\r\nHalf=1"));
  }
  // Not a settings file's leftover: another extension.
  ASSERT_TRUE(WriteWholeFile(folder + "\\Options.ini.newer", "x"));
  settings->LoadSettings(nullptr, nullptr);
  for (const LeftCase& c : kLeftCases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Exists(folder + "\\" + c.file + ".new"), !c.removed);
  }
  EXPECT_TRUE(Exists(folder + "\\Options.ini.newer"));
}
