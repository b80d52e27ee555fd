// Two saves of the settings that reach the disk in the other order than they
// copied the values (the retry of an Options OK and a save on the window
// thread): the first copy's write is held by the seam until the later copy
// has written. What is on disk then is the later copy's, for an option value
// (written through the store's batch) and for a list that is a file of its
// own; the older save still says it saved. So for a list changed on its own
// meanwhile, and for a value written without a copy.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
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
  // Copies the older save makes: a file the change wrote values of (not
  // the whole) holds its copy back, and a fresh copy is written after it.
  int copies;
};

void PrintTo(const ListWriteCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr int kFavouriteId = 7;

CImportSource* StoredFavourite(CAppSettings& settings) {
  return settings.FindFavorite(1, kFavouriteId);
}

// The ids of the favourites a load reads from the file (an entry with "ID"
// 0 is a deleted one), with their names.
std::map<int, std::string> StoredFavouriteIds(const std::string& file) {
  std::map<int, std::string> ids;
  const int size = ::GetPrivateProfileIntA("Favorites", "Size", 0, file.c_str());
  for (int n = 0; n < size; ++n) {
    const std::string index = std::to_string(n);
    const int id = ::GetPrivateProfileIntA("Favorites", ("ID" + index).c_str(), 0, file.c_str());
    if (id != 0) ids.emplace(id, IniText(file, "Favorites", ("Name" + index).c_str()));
  }
  return ids;
}

const ListWriteCase kListCases[] = {
    {"ABlockedSellerAdded",
     [](CAppSettings& settings) { ASSERT_NE(settings.AddBlockedSeller("first"), nullptr); },
     [](CAppSettings& settings) { ASSERT_NE(settings.AddBlockedSeller("second"), nullptr); },
     [](const std::string& folder) {
       return IniText(folder + "\\BlockedSellers.ini", "BlockedSellers", "Size") == "2";
     },
     1},
    {"ABlockedSellerDeleted",
     [](CAppSettings& settings) { ASSERT_NE(settings.AddBlockedSeller("first"), nullptr); },
     [](CAppSettings& settings) {
       ASSERT_EQ(settings.DeleteBlockedSeller(settings.FindBlockedSeller("first")), 1);
     },
     [](const std::string& folder) {
       return IniText(folder + "\\BlockedSellers.ini", "BlockedSellers", "Size") == "0";
     },
     1},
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
     // Marked deleted ("ID" 0), or gone from a list written since.
     [](const std::string& folder) {
       return !StoredFavouriteIds(folder + "\\Favorites.ini").count(kFavouriteId);
     },
     2},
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
  EXPECT_EQ(m_seamRuns.load(), c.copies);
  EXPECT_TRUE(older.Saved()) << older.Reason(settings->GetSettingsFolder());
  EXPECT_TRUE(c.changed(settings->GetSettingsFolder())) << "the older save's copy put the old list back";
}

INSTANTIATE_TEST_SUITE_P(Lists, ListWriteOrderTest, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<ListWriteCase>& info) { return info.param.name; });

// The user adds a favourite and a save copies the list; before that copy
// reaches the disk the user deletes another favourite, which is written at
// once (a newer copy, of one value of the file). The older copy is not
// written over the deletion, and not counted as written either: the save
// writes the list again from a fresh copy, so that when it says saved both
// the added favourite and the deletion are on disk.
namespace {

using NewerWriteTest = CopyHeldFixture;

CImportSource* AddFavourite(CAppSettings& settings, int id, const char* name) {
  auto* favourite = new CImportSource;
  favourite->Type = 1;
  favourite->ID = id;
  favourite->Name = name;
  CSettingsLockHold lock;
  settings.Favorites.Add(favourite);
  return favourite;
}

}  // namespace

TEST_F(NewerWriteTest, AFavouriteAddedAndAnotherDeletedMeanwhileAreBothOnDiskWhenTheSaveSaysSaved) {
  auto settings = MakeLoaded();
  const std::string file = settings->GetSettingsFolder() + "\\Favorites.ini";
  CImportSource* deleted = AddFavourite(*settings, kFavouriteId, "deleted meanwhile");
  const SettingsSaveResult stored = settings->SaveSettings(1, 1);
  ASSERT_TRUE(stored.Saved()) << stored.Reason(settings->GetSettingsFolder());
  AddFavourite(*settings, kFavouriteId + 1, "added");

  const SettingsSaveResult older = SaveHeldAfterItsCopy(*settings, 1, [&] {
    settings->DeleteFavorite(deleted);
    EXPECT_EQ(StoredFavouriteIds(file).count(kFavouriteId), 0u) << "the deletion is on disk";
  });
  ASSERT_TRUE(older.Saved()) << older.Reason(settings->GetSettingsFolder());
  EXPECT_EQ(m_seamRuns.load(), 2) << "the list was written again from a fresh copy";
  const std::map<int, std::string> onDisk = StoredFavouriteIds(file);
  EXPECT_EQ(onDisk, (std::map<int, std::string>{{kFavouriteId + 1, "added"}}));

  auto next = MakeLoaded();
  ASSERT_EQ(next->Favorites.GetSize(), 1);
  EXPECT_EQ(static_cast<const CImportSource*>(next->Favorites.GetAt(0))->Name, "added");
}

// A value written without a copy of the settings (by the store's own call,
// as an import's merge writes the favourites' id counter) after an older
// save made its copy: the older copy, reaching the disk later, leaves it.
namespace {

struct NewerValueCase {
  const char* name;
  // Makes the settings hold the value the older copy takes.
  std::function<void(CAppSettings&)> prepare;
  // The write without a copy.
  std::function<void()> write;
  // The file, section and key, and what must stay.
  const char* file;
  const char* section;
  const char* key;
  const char* newer;
};

void PrintTo(const NewerValueCase& c, std::ostream* os) {
  *os << c.name;
}

const NewerValueCase kNewerValueCases[] = {
    {"AnOptionValue", [](CAppSettings& settings) { ASSERT_TRUE(settings.SetAutoRefresh(60)); },
     [] { ASSERT_EQ(WriteProfileIntEx("Options\\General", "AutoRefresh", 30), 1); }, "Options.ini",
     "Options\\General", "AutoRefresh", "30"},
    {"TheFavouriteIdCounter",
     [](CAppSettings& settings) {
       AddFavourite(settings, kFavouriteId, "stored");
       const SettingsSaveResult stored = settings.SaveSettings(1, 1);
       ASSERT_TRUE(stored.Saved()) << stored.Reason(settings.GetSettingsFolder());
     },
     [] { ASSERT_EQ(WriteProfileIntEx("Favorites", "Count", kFavouriteId + 5), 1); }, "Favorites.ini",
     "Favorites", "Count", "12"},
};

class NewerValueTest : public CopyHeldFixture, public ::testing::WithParamInterface<NewerValueCase> {};

}  // namespace

TEST_P(NewerValueTest, TheOlderCopyLeavesTheNewerValueOnDisk) {
  const NewerValueCase& c = GetParam();
  auto settings = MakeLoaded();
  c.prepare(*settings);
  const std::string file = settings->GetSettingsFolder() + "\\" + c.file;
  const SettingsSaveResult older = SaveHeldAfterItsCopy(*settings, 1, [&] {
    c.write();
    EXPECT_EQ(IniText(file, c.section, c.key), c.newer);
  });
  EXPECT_TRUE(older.Saved()) << older.Reason(settings->GetSettingsFolder());
  EXPECT_EQ(IniText(file, c.section, c.key), c.newer) << "the older copy was written over the newer value";
}

INSTANTIATE_TEST_SUITE_P(Values, NewerValueTest, ::testing::ValuesIn(kNewerValueCases),
                         [](const ::testing::TestParamInfo<NewerValueCase>& info) {
                           return info.param.name;
                         });
