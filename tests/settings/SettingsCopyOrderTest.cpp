// Two saves of the settings that reach the disk in the other order than they
// copied the values (the retry of an Options OK and a save on the window
// thread): the first copy's write is held by the seam until the later copy
// has written. What is on disk then is the later copy's, for an option value
// (written through the store's batch) and for a list that is a file of its
// own; the older save still says it saved.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "base/LockCapabilities.h"
#include "settings/BlockedSeller.h"
#include "settings/ProfileStore.h"
#include "tests/settings/AppSettingsFixture.h"

namespace {

struct CopyOrderCase {
  const char* name;
  int saveLists;
  // Makes the settings hold version v of the value.
  std::function<void(CAppSettings&, int v)> set;
  // The version the files on disk hold (0: neither).
  std::function<int(const std::string& settingsFolder)> stored;
};

void PrintTo(const CopyOrderCase& c, std::ostream* os) {
  *os << c.name;
}

std::string IniText(const std::string& file, const char* section, const char* key) {
  char text[256] = "";
  ::GetPrivateProfileStringA(section, key, "", text, sizeof(text), file.c_str());
  return text;
}

const CopyOrderCase kCases[] = {
    {"AnOptionValue", 0,
     [](CAppSettings& settings, int v) {
       CSettingsLockHold lock;
       settings.DeletedItemsDays = 40 + v;
     },
     [](const std::string& folder) {
       const std::string text = IniText(folder + "\\Options.ini", "Options\\AutoDelete", "DeletedItemsDays");
       return text == "41" ? 1 : text == "42" ? 2 : 0;
     }},
    {"AListFileOfItsOwn", 1,
     [](CAppSettings& settings, int v) {
       // The list gains a seller with each version (and writes its file).
       ASSERT_NE(settings.AddBlockedSeller(("seller" + std::to_string(v)).c_str()), nullptr);
     },
     [](const std::string& folder) {
       const std::string file = folder + "\\BlockedSellers.ini";
       const std::string size = IniText(file, "BlockedSellers", "Size");
       return size == "1" ? 1 : size == "2" ? 2 : 0;
     }},
};

class SettingsCopyOrderTest : public AppSettingsFixture, public ::testing::WithParamInterface<CopyOrderCase> {
protected:
  void TearDown() override {
    SetStampedWriteSeam(nullptr);
    AppSettingsFixture::TearDown();
  }
};

}  // namespace

TEST_P(SettingsCopyOrderTest, AnOlderCopyThatReachesTheDiskLastLeavesTheNewerOne) {
  const CopyOrderCase& c = GetParam();
  auto settings = MakeLoaded();
  c.set(*settings, 1);

  HANDLE copied = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE goOn = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<DWORD> olderThread{0};
  std::atomic<int> seamRuns{0};
  // The older save has copied its values (under lock #5) and waits here,
  // before anything of it is written, until the newer one has written.
  SetStampedWriteSeam([&](uint64_t) {
    if (::GetCurrentThreadId() != olderThread.load()) return;
    ++seamRuns;
    ::SetEvent(copied);
    ::WaitForSingleObject(goOn, 30000);
  });
  SettingsSaveResult older;
  std::thread first([&] {
    olderThread = ::GetCurrentThreadId();
    older = settings->SaveSettings(1, c.saveLists);
  });
  ASSERT_EQ(::WaitForSingleObject(copied, 30000), WAIT_OBJECT_0);

  c.set(*settings, 2);
  const SettingsSaveResult newer = settings->SaveSettings(1, c.saveLists);
  ASSERT_TRUE(newer.Saved()) << newer.Reason(settings->GetSettingsFolder());
  EXPECT_EQ(c.stored(settings->GetSettingsFolder()), 2);

  ::SetEvent(goOn);
  first.join();
  EXPECT_EQ(seamRuns.load(), 1);
  EXPECT_TRUE(older.Saved()) << older.Reason(settings->GetSettingsFolder());
  EXPECT_EQ(c.stored(settings->GetSettingsFolder()), 2) << "the older copy was written over the newer one";
  ::CloseHandle(copied);
  ::CloseHandle(goOn);
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsCopyOrderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CopyOrderCase>& info) { return info.param.name; });
