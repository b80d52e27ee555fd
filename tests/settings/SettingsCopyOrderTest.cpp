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
#include "settings/ImportSource.h"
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

// Saves the settings on a thread of its own, whose write waits after its
// copy (made under lock #5) until meanwhile has run on the test's thread.
class CopyHeldFixture : public AppSettingsFixture {
protected:
  void TearDown() override {
    SetStampedWriteSeam(nullptr);
    AppSettingsFixture::TearDown();
  }

  SettingsSaveResult SaveHeldAfterItsCopy(CAppSettings& settings, int saveLists,
                                          const std::function<void()>& meanwhile) {
    HANDLE copied = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE goOn = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> olderThread{0};
    m_seamRuns = 0;
    SetStampedWriteSeam([&](uint64_t) {
      if (::GetCurrentThreadId() != olderThread.load()) return;
      ++m_seamRuns;
      ::SetEvent(copied);
      ::WaitForSingleObject(goOn, 30000);
    });
    SettingsSaveResult older;
    std::thread first([&] {
      olderThread = ::GetCurrentThreadId();
      older = settings.SaveSettings(1, saveLists);
    });
    if (::WaitForSingleObject(copied, 30000) == WAIT_OBJECT_0)
      meanwhile();
    else
      ADD_FAILURE() << "the older save made no copy";
    ::SetEvent(goOn);
    first.join();
    SetStampedWriteSeam(nullptr);
    ::CloseHandle(copied);
    ::CloseHandle(goOn);
    return older;
  }

  std::atomic<int> m_seamRuns{0};
};

class SettingsCopyOrderTest : public CopyHeldFixture, public ::testing::WithParamInterface<CopyOrderCase> {};

}  // namespace

TEST_P(SettingsCopyOrderTest, AnOlderCopyThatReachesTheDiskLastLeavesTheNewerOne) {
  const CopyOrderCase& c = GetParam();
  auto settings = MakeLoaded();
  c.set(*settings, 1);

  // The older save has copied its values and waits, before anything of it
  // is written, until the newer one has written.
  const SettingsSaveResult older = SaveHeldAfterItsCopy(*settings, c.saveLists, [&] {
    c.set(*settings, 2);
    const SettingsSaveResult newer = settings->SaveSettings(1, c.saveLists);
    ASSERT_TRUE(newer.Saved()) << newer.Reason(settings->GetSettingsFolder());
    EXPECT_EQ(c.stored(settings->GetSettingsFolder()), 2);
  });
  EXPECT_EQ(m_seamRuns.load(), 1);
  EXPECT_TRUE(older.Saved()) << older.Reason(settings->GetSettingsFolder());
  EXPECT_EQ(c.stored(settings->GetSettingsFolder()), 2) << "the older copy was written over the newer one";
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsCopyOrderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CopyOrderCase>& info) { return info.param.name; });

// A list changed on its own (not by a save of the settings) after an older
// save copied it: the older save's copy does not put the old list back.
namespace {

struct ListWriteCase {
  const char* name;
  // Stores the list as the older save will copy it.
  std::function<void(CAppSettings&)> prepare;
  // The change of the list that writes it on its own.
  std::function<void(CAppSettings&)> change;
  // Whether the files on disk hold the change.
  std::function<bool(const std::string& settingsFolder)> changed;
};

void PrintTo(const ListWriteCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr int kFavouriteId = 7;

CImportSource* StoredFavourite(CAppSettings& settings) {
  return settings.FindFavorite(1, kFavouriteId);
}

const ListWriteCase kListCases[] = {
    {"ABlockedSellerAdded",
     [](CAppSettings& settings) { ASSERT_NE(settings.AddBlockedSeller("first"), nullptr); },
     [](CAppSettings& settings) { ASSERT_NE(settings.AddBlockedSeller("second"), nullptr); },
     [](const std::string& folder) {
       return IniText(folder + "\\BlockedSellers.ini", "BlockedSellers", "Size") == "2";
     }},
    {"ABlockedSellerDeleted",
     [](CAppSettings& settings) { ASSERT_NE(settings.AddBlockedSeller("first"), nullptr); },
     [](CAppSettings& settings) {
       ASSERT_EQ(settings.DeleteBlockedSeller(settings.FindBlockedSeller("first")), 1);
     },
     [](const std::string& folder) {
       return IniText(folder + "\\BlockedSellers.ini", "BlockedSellers", "Size") == "0";
     }},
    {"AFavouriteDeleted",
     [](CAppSettings& settings) {
       auto* favourite = new CImportSource;
       favourite->Type = 1;
       favourite->ID = kFavouriteId;
       favourite->Name = "favourite";
       {
         CSettingsLockHold lock;
         settings.Favorites.Add(favourite);
       }
       const SettingsSaveResult saved = settings.SaveSettings(1, 1);
       ASSERT_TRUE(saved.Saved()) << saved.Reason(settings.GetSettingsFolder());
     },
     [](CAppSettings& settings) {
       ASSERT_NE(StoredFavourite(settings), nullptr);
       settings.DeleteFavorite(StoredFavourite(settings));
     },
     [](const std::string& folder) {
       return IniText(folder + "\\Favorites.ini", "Favorites", "ID0") == "0";
     }},
};

class ListWriteOrderTest : public CopyHeldFixture, public ::testing::WithParamInterface<ListWriteCase> {};

}  // namespace

TEST_P(ListWriteOrderTest, AnOlderSavesCopyDoesNotPutTheListBack) {
  const ListWriteCase& c = GetParam();
  auto settings = MakeLoaded();
  c.prepare(*settings);
  ASSERT_FALSE(c.changed(settings->GetSettingsFolder()));

  const SettingsSaveResult older = SaveHeldAfterItsCopy(*settings, 1, [&] {
    c.change(*settings);
    EXPECT_TRUE(c.changed(settings->GetSettingsFolder())) << "the change is on disk";
  });
  EXPECT_EQ(m_seamRuns.load(), 1);
  EXPECT_TRUE(older.Saved()) << older.Reason(settings->GetSettingsFolder());
  EXPECT_TRUE(c.changed(settings->GetSettingsFolder())) << "the older save's copy put the old list back";
}

INSTANTIATE_TEST_SUITE_P(Lists, ListWriteOrderTest, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<ListWriteCase>& info) { return info.param.name; });
