// The INI store on mutated settings files (the store's own layout and the
// files other editors leave: CR-only, LF CR, stray CR, UTF-8 mark, UTF-16,
// NUL bytes; bytes flipped, lines cut and repeated, huge numbers, invalid
// UTF-8, long lines): a write keeps every value the program's reader saw
// and either stores the new value or answers 0 with the file unchanged.
// Fixed seed and count, so a failure repeats.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/Win.h"
#include "settings/ProfileStore.h"
#include "tests/support/FuzzSupport.h"
#include "tests/support/TestPaths.h"

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// A list of zero-terminated names ending in an empty one, as the profile
// reader gives section and key names.
std::vector<std::string> Names(const std::vector<char>& list, DWORD length) {
  std::vector<std::string> names;
  for (DWORD at = 0; at < length && list[at] != '\0';) {
    std::string name(&list[at]);
    at += static_cast<DWORD>(name.size()) + 1;
    names.push_back(name);
  }
  return names;
}

// Printable ASCII without '?': what a damaged file's characters that the
// code page cannot show turn into ('?') and control characters (a line
// break, a NUL read from broken UTF-16) are no values the store writes, and
// the system's reader does not even give them the same way twice.
bool Plain(const std::string& text) {
  for (char c : text)
    if (c < 0x20 || c > 0x7E || c == '?') return false;
  return true;
}

// Every valid value the profile reader sees in the file, by section and
// key.
Values ReaderView(const std::string& path) {
  Values values;
  std::vector<char> sections(1 << 16), keys(1 << 16), value(1 << 12);
  const DWORD sectionLength =
      ::GetPrivateProfileSectionNamesA(sections.data(), static_cast<DWORD>(sections.size()), path.c_str());
  for (const std::string& section : Names(sections, sectionLength)) {
    const DWORD keyLength = ::GetPrivateProfileStringA(section.c_str(), nullptr, "", keys.data(),
                                                       static_cast<DWORD>(keys.size()), path.c_str());
    for (const std::string& key : Names(keys, keyLength)) {
      ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "\x7F", value.data(),
                                 static_cast<DWORD>(value.size()), path.c_str());
      const std::string text = value.data();
      if (text == "\x7F" || !Plain(section) || !Plain(key) || !Plain(text)) continue;
      values.emplace(std::make_pair(section, key), text);
    }
  }
  return values;
}

bool SameName(const std::string& a, const std::string& b) {
  return ::lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

class ProfileStoreFuzzTest : public ::testing::Test {
protected:
  void SetUp() override { SetProfileFolder(m_folder.Path().c_str()); }
  void TearDown() override { SetProfileFolder(nullptr); }

  // Writes Key of [Options\General] into a file of that content.
  void Check(const std::string& content) {
    const std::string path = m_folder.File("Options.ini");
    ASSERT_TRUE(WriteWholeFile(path, content));
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    const Values before = ReaderView(path);
    const int result = WriteProfileStringEx("Options\\General", "Key", "fresh");
    const Values after = ReaderView(path);
    for (const auto& [name, value] : before) {
      if (SameName(name.first, "Options\\General") &&
          (SameName(name.second, "Key") || SameName(name.second, "Key_Size")))
        continue;
      auto found = after.find(name);
      EXPECT_TRUE(found != after.end() && found->second == value)
          << "[" << name.first << "] " << name.second << "=" << value << " lost; write answered " << result
          << (found != after.end() ? ", now " + found->second : std::string(", now absent")) << "\n"
          << ::testing::PrintToString(content.substr(0, 400));
    }
    if (result == 1) {
      EXPECT_EQ(GetProfileStringEx("Options\\General", "Key", "(absent)"), "fresh");
      ++stored;
    } else {
      EXPECT_EQ(ReadWholeFile(path), content) << "a refused write changed the file";
      ++refusedWrites;
    }
  }

  TempFolder m_folder;
  int stored = 0, refusedWrites = 0;
};

}  // namespace

TEST_F(ProfileStoreFuzzTest, MutatedFilesKeepEveryValueAndStoreOrAnswerZero) {
  std::vector<std::string> seeds;
  for (const char* name : {"ini-stray-cr-joins-lines.ini", "ini-cr-only.ini", "ini-lf-cr.ini",
                           "ini-utf8-mark.ini", "ini-utf16le-mark.ini", "ini-nul-in-line.ini"})
    seeds.push_back(LoadFuzzInput(name));
  // The store's own layout.
  ASSERT_EQ(WriteProfileStringEx("Options\\General", "Key", "old"), 1);
  ASSERT_EQ(WriteProfileIntEx("Options\\General", "Other", 1), 1);
  ASSERT_EQ(WriteProfileStringEx("Options\\Users", "UserName0", "somebody"), 1);
  ASSERT_EQ(WriteProfileIntEx("Options\\Users", "UsersCount", 1), 1);
  seeds.push_back(ReadWholeFile(m_folder.File("Options.ini")));
  for (const std::string& seed : seeds) ASSERT_FALSE(seed.empty());

  // Each fixed case as it is.
  for (const std::string& seed : seeds) Check(seed);
  CFuzzMutator mutator(20261214, {"[", "]", "=", "[Options\\General]", "Key=", "Other=1", "\r", "\n", "\n\r",
                                  "\r\n", "\xEF\xBB\xBF", ";", " "});
  const int kMutations = 250;
  for (int i = 0; i < kMutations; ++i) {
    SCOPED_TRACE(i);
    Check(mutator.Mutate(seeds[static_cast<size_t>(i) % seeds.size()]));
  }
  EXPECT_EQ(stored + refusedWrites, kMutations + static_cast<int>(seeds.size()));
  EXPECT_GT(stored, kMutations / 2);
}
