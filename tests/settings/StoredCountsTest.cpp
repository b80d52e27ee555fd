// Counts read from the settings files are outside input: a damaged or edited
// count is kept within a bound that no real list reaches, and the log says so.
#include <cstring>
#include <string>

#include "base/LogEntry.h"
#include "settings/StoredField.h"
#include "tests/settings/AppSettingsFixture.h"
#include "tests/support/LogLines.h"
#include "tests/support/AppSettingsAccess.h"

namespace {

using StoredCountsTest = AppSettingsFixture;

struct CountCase {
  const char* section;
  const char* key;
  int stored;
  int loaded;
  bool logged;
};

const CountCase kCountCases[] = {
    {"Options\\Users", "UsersCount", 3, 3, false},
    {"Options\\Users", "UsersCount", kProfileAccountLimit, kProfileAccountLimit, false},
    {"Options\\Users", "UsersCount", kProfileAccountLimit + 1, kProfileAccountLimit, true},
    {"Options\\Users", "UsersCount", 8000, kProfileAccountLimit, true},
    {"Options\\Users", "UsersCount", 2147483647, kProfileAccountLimit, true},
    {"Options\\Users", "UsersCount", -5, 0, true},
    // Entries without an "ID" are deleted ones: none loads, but each index
    // up to the bound is looked at.
    {"Favorites", "Size", 2147483647, 0, true},
    {"Scheduled", "Size", -1, 0, true},
    // Three sellers are stored: a count beyond them reads only those.
    {"BlockedSellers", "Size", 2147483647, 3, true},
    {"BlockedSellers", "Size", 4, 3, false},
    {"BlockedSellers", "Size", 2, 2, false},
};

TEST_F(StoredCountsTest, CountsAreKeptWithinTheirBounds) {
  for (const CountCase& c : kCountCases) {
    SCOPED_TRACE(std::string(c.section) + " " + std::to_string(c.stored));
    auto settings = Make();
    SetProfileFolder(settings->GetSettingsFolder().c_str());
    for (const char* section : {"Options\\Users", "Favorites", "Scheduled", "BlockedSellers"})
      WriteProfileIntEx(section, std::strcmp(section, "Options\\Users") == 0 ? "UsersCount" : "Size", 0);
    ASSERT_EQ(WriteProfileIntEx(c.section, c.key, c.stored), 1);
    // Accounts are stored with names (one without a name is skipped), one
    // more than the bound where the count goes beyond it.
    if (std::strcmp(c.section, "Options\\Users") == 0)
      for (int n = 0; n < c.stored && n <= kProfileAccountLimit; ++n)
        WriteProfileStringIdx(c.section, "UserName", n,
                              EncipherStoredField(("user" + std::to_string(n)).c_str()).c_str());
    if (std::strcmp(c.section, "BlockedSellers") == 0)
      for (int n = 0; n < 3; ++n)
        WriteProfileStringIdx(c.section, "Name", n, ("seller" + std::to_string(n)).c_str());
    const int before = LogLinesWith(c.key);
    settings->LoadSettings(nullptr, nullptr);
    const int loaded = std::strcmp(c.section, "Options\\Users") == 0 ? AccountsOf(*settings).GetSize()
                       : std::strcmp(c.section, "Favorites") == 0    ? settings->Favorites.GetSize()
                       : std::strcmp(c.section, "Scheduled") == 0    ? settings->Scheduled.GetSize()
                                                                     : settings->BlockedSellers.GetSize();
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(LogLinesWith(c.key) > before, c.logged);
  }
}

TEST_F(StoredCountsTest, AHugeCountOfThreeStoredSellersLoadsAndSavesThree) {
  auto settings = Make();
  SetProfileFolder(settings->GetSettingsFolder().c_str());
  const std::string path = SettingsFile("BlockedSellers.ini");
  ASSERT_TRUE(WriteWholeFile(path,
                             "[BlockedSellers]\r\nSize=2147483647\r\nName0=alpha\r\nName1=beta\r\n"
                             "Name2=gamma\r\n"));
  settings->LoadSettings(nullptr, nullptr);
  ASSERT_EQ(settings->BlockedSellers.GetSize(), 3);
  EXPECT_NE(settings->FindBlockedSeller("gamma"), nullptr);
  ASSERT_TRUE(settings->SaveSettings(1, 1).Saved());
  EXPECT_EQ(GetProfileIntEx("BlockedSellers", "Size", -1), 3);
  EXPECT_EQ(GetProfileStringIdx("BlockedSellers", "Name", 2, ""), "gamma");
  EXPECT_EQ(GetProfileStringIdx("BlockedSellers", "Name", 3, "(absent)"), "(absent)");
  EXPECT_LT(ReadWholeFile(path).size(), 100u) << "saved back as three entries";
}

TEST_F(StoredCountsTest, TheFavouriteIdCounterNeverOverflows) {
  auto settings = Make();
  SetProfileFolder(settings->GetSettingsFolder().c_str());
  WriteProfileIntEx("Favorites", "Count", 2147483647);
  EXPECT_EQ(GetProfileCountEx("Favorites", "Count", kProfileCounterLimit), kProfileCounterLimit);
  EXPECT_GT(GetProfileCountEx("Favorites", "Count", kProfileCounterLimit) + 1, 0);
}

}  // namespace
