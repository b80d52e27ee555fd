// How often a settings save writes each file: every file goes through a new
// file and a rename, so a save that rewrote a file per value would write the
// same file hundreds of times. A save writes each file it changes once.
#include <map>
#include <string>

#include "settings/EbayAccount.h"
#include "settings/Statistics.h"
#include "system/AtomicFileWriter.h"
#include "tests/settings/AppSettingsFixture.h"
#include "tests/support/AppSettingsAccess.h"

namespace {

// The file names written (the part after the last backslash, without the
// ".new" of the file written first), each with how often it was written.
class WriteCounter {
public:
  WriteCounter() {
    SetProcessChunkWriter([this](HANDLE file, const char* data, DWORD size) {
      LARGE_INTEGER zero = {}, at = {};
      // A file written in several chunks counts once: at its first chunk.
      if (::SetFilePointerEx(file, zero, &at, FILE_CURRENT) && at.QuadPart == 0) ++m_writes[NameOf(file)];
      DWORD written = 0;
      return ::WriteFile(file, data, size, &written, nullptr) && written == size;
    });
  }
  ~WriteCounter() { SetProcessChunkWriter(FileChunkWriter()); }
  WriteCounter(const WriteCounter&) = delete;
  WriteCounter& operator=(const WriteCounter&) = delete;

  const std::map<std::string, int>& Writes() const { return m_writes; }
  int Total() const {
    int total = 0;
    for (const auto& [name, count] : m_writes) total += count;
    return total;
  }
  std::string Describe() const {
    std::string text;
    for (const auto& [name, count] : m_writes) text += name + " " + std::to_string(count) + "\n";
    return text;
  }

private:
  static std::string NameOf(HANDLE file) {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetFinalPathNameByHandleA(file, path, sizeof(path), FILE_NAME_NORMALIZED);
    if (length == 0 || length >= sizeof(path)) return "?";
    std::string name = path;
    name = name.substr(name.find_last_of("\\/") + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0) name.resize(name.size() - 4);
    return name;
  }

  std::map<std::string, int> m_writes;
};

using SettingsSaveWritesTest = AppSettingsFixture;

TEST_F(SettingsSaveWritesTest, AFirstSaveWithAHundredAccountsWritesEachFileOnce) {
  auto settings = MakeLoaded();
  for (int n = 0; n < kProfileAccountLimit; ++n) {
    auto* account = new CEbayAccount;
    account->SetUserName(("bidder" + std::to_string(n)).c_str());
    account->SetPassword(("secret" + std::to_string(n)).c_str());
    account->SetPostalCode("12345");
    AccountsOf(*settings).Add(account);
  }
  WriteCounter counter;
  ASSERT_TRUE(settings->SaveSettings(1, 1).Saved());
  std::printf("A first settings save with %d accounts wrote %d files:\n%s", kProfileAccountLimit,
              counter.Total(), counter.Describe().c_str());
  ASSERT_FALSE(counter.Writes().empty());
  for (const char* file : {"Options.ini", "Views.ini", "Statistics.ini"})
    EXPECT_EQ(counter.Writes().count(file), 1u) << file << "\n" << counter.Describe();
  for (const auto& [name, count] : counter.Writes()) EXPECT_EQ(count, 1) << name;

  // What was written once is all there.
  auto loaded = MakeLoaded();
  ASSERT_EQ(AccountsOf(*loaded).GetSize(), kProfileAccountLimit);
  const auto* last = static_cast<const CEbayAccount*>(AccountsOf(*loaded).GetAt(kProfileAccountLimit - 1));
  EXPECT_STREQ(last->UserName, ("bidder" + std::to_string(kProfileAccountLimit - 1)).c_str());
  EXPECT_STREQ(last->Password, ("secret" + std::to_string(kProfileAccountLimit - 1)).c_str());
  EXPECT_STREQ(last->PostalCode, "12345");
}

}  // namespace

namespace {

TEST_F(SettingsSaveWritesTest, TheStatisticsAloneAreWrittenOnce) {
  auto settings = MakeLoaded();
  WriteCounter counter;
  ASSERT_EQ(GetStatistics().Save(), 1);
  EXPECT_EQ(counter.Total(), 1) << counter.Describe();
  EXPECT_EQ(counter.Writes().count("Statistics.ini"), 1u) << counter.Describe();
}

}  // namespace
