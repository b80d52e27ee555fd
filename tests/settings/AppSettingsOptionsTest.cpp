// The settings object's folders, options, grid look, proxy and autostart.
#include <cstring>
#include <map>

#include "site/Currency.h"
#include "site/EbaySite.h"
#include "settings/ItemFlag.h"
#include "settings/OptionTable.h"
#include "system/OsVersionInfo.h"
#include "system/ServiceOptions.h"
#include "base/SafeText.h"
#include "site/SiteTable.h"
#include "tests/settings/AppSettingsFixture.h"
#include "tests/support/LogLines.h"

namespace {

bool FolderExists(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A value for every option that differs from its default and stays within
// the option's limits.
int ChangedInt(const OptionRow& row, int index) {
  static const std::map<std::string, int> fixed = {
      {"Time24Fmt", 1},       {"PreferredSite", 1},  {"CustomGMTOffset", 1},   {"GMTOffset", 3},
      {"DisplayCurrency", 4}, {"WorkingThreads", 5}, {"RefreshBeforeBid", 30}, {"UseProxy", 1},
      {"ProxyType", 5},       {"ShowInCurrency", 1},
  };
  auto found = fixed.find(row.Key);
  if (found != fixed.end()) return found->second;
  // Example: a yes/no row with default 0, range 0..1 and index 3 gives 0+100+3 = 103. That is
  // above High, so the fallback below returns High (1). A default equal to High would return Low
  // instead. Adding the index keeps wide-range values distinct per row.
  const int changed = row.DefaultInt + 100 + index;
  if (changed >= row.Low && changed <= row.High) return changed;
  // A field with a narrow range (a yes/no option): the other end of it.
  return row.DefaultInt != row.Low ? row.Low : row.High;
}

using AppSettingsTest = AppSettingsFixture;

}  // namespace

// Construction alone must create each data folder under Root(), not just report its path.
TEST_F(AppSettingsTest, ConstructionMakesTheDataFolders) {
  auto settings = Make();
  EXPECT_EQ(settings->GetDataRoot(), Root());
  struct Case {
    std::string path;
    std::string expected;
  } cases[] = {
      {settings->GetBackupFolder(), Root() + "\\BackUp"},     {settings->GetCommFolder(), Root() + "\\Comm"},
      {settings->GetTempFolder(), Root() + "\\Temp"},         {settings->GetDataFolder(), Root() + "\\Data"},
      {settings->GetSettingsFolder(), Root() + "\\Settings"}, {settings->GetDataRoot(), Root()},
  };
  // Each getter must match its expected path and also exist as a directory on disk. The streamed
  // path names the failing one.
  for (const Case& c : cases) {
    EXPECT_EQ(c.path, c.expected);
    EXPECT_TRUE(FolderExists(c.path)) << c.path;
  }
  // A second object on existing folders is fine.
  auto again = Make();
  EXPECT_TRUE(FolderExists(again->GetSettingsFolder()));
}

TEST_F(AppSettingsTest, DefaultRootIsTheUsersApplicationData) {
  std::string root = GetDefaultDataRoot();
  const std::string tail = "\\Tarnwick Free";
  // The ASSERT stops the test first because the subtraction below is unsigned. A root shorter than
  // the tail would wrap, and substr would throw.
  ASSERT_GT(root.size(), tail.size());
  EXPECT_EQ(root.substr(root.size() - tail.size()), tail);
}

TEST_F(AppSettingsTest, EmptyProfileLoadsEveryDefault) {
  auto settings = MakeLoaded();
  int count = 0;
  const OptionRow* rows = GetOptionTable(&count);
  // A lower bound on the row count keeps an empty or truncated table from passing the loop
  // vacuously.
  ASSERT_GT(count, 60);
  std::string home;
  // The home host is read first because the HomePage option's default is expected to be this host,
  // not the table's text.
  settings->GetSiteHomeHost(home);
  for (int i = 0; i < count; ++i) {
    const OptionRow& row = rows[i];
    SCOPED_TRACE(row.Key);
    if (row.Kind == kOptionInt) {
      int expected = row.DefaultInt;
      if (!strcmp(row.Key, "UseProxy")) expected = 0;  // no system proxy: decided and written
      // HideMainIcon is not compared to the table default. Its expected value depends on the OS
      // version: 0 on Vista or later, 1 before.
      if (!strcmp(row.Key, "HideMainIcon")) expected = IsVistaOrLater(nullptr) ? 0 : 1;
      EXPECT_EQ(OptionInt(*settings, row), expected);
    } else {
      std::string expected = row.DefaultText;
      if (!strcmp(row.Key, "HomePage")) expected = home;
      EXPECT_EQ(std::string(OptionText(*settings, row)), expected);
    }
  }
  EXPECT_EQ(settings->AutoRefreshMinutes, 15);
  EXPECT_EQ(settings->AutoRefreshSeconds, 0);
  EXPECT_EQ(settings->EventLogShown, 0x1F);
  EXPECT_EQ(settings->GridBgColor, 0x454545u);
  EXPECT_EQ(settings->PreBidLead, 45);
  EXPECT_EQ(settings->Sites.GetSize(), kSiteCount);
  EXPECT_EQ(settings->ItemFlags.GetSize(), kItemFlagCount);
  // The default display currency selects no row, so the lookup is null.
  EXPECT_EQ(settings->GetDisplayCurrencyRow(), nullptr);
  EXPECT_STREQ(settings->DatePattern, "%b %d,%Y");
  EXPECT_FALSE(home.empty());
  // The services that read options got theirs.
  EXPECT_EQ(GetServiceOptions().CurrentSite, settings->GetSite(0));
  EXPECT_EQ(GetEventLog().GetLogPath(), std::string());  // not opened by loading
}

TEST_F(AppSettingsTest, EveryOptionRoundTrips) {
  int count = 0;
  const OptionRow* rows = GetOptionTable(&count);
  {
    // The scope destroys this object before the second load. The values checked later can then
    // only come from the files that SaveSettings wrote.
    auto settings = MakeLoaded();
    for (int i = 0; i < count; ++i) {
      const OptionRow& row = rows[i];
      // Integer fields get a changed in-range value. Each text field gets "text<TAB><index>",
      // bounded by the row's Size, so every row differs and a tab must survive the file.
      if (row.Kind == kOptionInt)
        OptionInt(*settings, row) = ChangedInt(row, i);
      else
        SafeFormat(OptionText(*settings, row), row.Size, "text\t%d", i);
    }
    // Minutes and seconds are saved together as the AutoRefresh option: 1*60 + 30 = 90. The checks
    // further down expect exactly 90.
    settings->AutoRefreshMinutes = 1;
    settings->AutoRefreshSeconds = 30;
    ASSERT_TRUE(settings->SaveSettings(1, 1).Saved());
    // Mail settings are saved by their own call; the Options.ini checks below rely on it.
    ASSERT_TRUE(settings->SaveMailSettings().Saved());
  }
  auto loaded = MakeLoaded();
  for (int i = 0; i < count; ++i) {
    const OptionRow& row = rows[i];
    SCOPED_TRACE(row.Key);
    // Read-only rows were overwritten in memory above but must come back with their default. This
    // shows the save skips them.
    if (row.Flags & kOptionReadOnly) {
      EXPECT_EQ(OptionInt(*loaded, row), row.DefaultInt);  // never written
    } else if (!strcmp(row.Key, "AutoRefresh")) {
      EXPECT_EQ(loaded->AutoRefresh, 90);
    } else if (row.Kind == kOptionInt) {
      EXPECT_EQ(OptionInt(*loaded, row), ChangedInt(row, i));
    } else {
      char expected[64];
      SafeFormat(expected, sizeof(expected), "text\t%d", i);
      EXPECT_STREQ(OptionText(*loaded, row), expected);
    }
  }
  EXPECT_EQ(loaded->AutoRefreshMinutes, 1);
  EXPECT_EQ(loaded->AutoRefreshSeconds, 30);
  // DisplayCurrency was saved as 4, so the loaded row is FindCurrency(4). PreferredSite 1 likewise
  // makes GetSite(1) the services' current site.
  EXPECT_EQ(loaded->GetDisplayCurrencyRow(), FindCurrency(4));
  EXPECT_EQ(GetServiceOptions().CurrentSite, loaded->GetSite(1));
  EXPECT_EQ(GetProfileIntEx("Options\\General", "AutoRefresh", 0), 90);
  // The mail password is not kept readable.
  std::string ini = ReadWholeFile(SettingsFile("Options.ini"));
  // The user name is stored as written. The password key is present but never holds the plain
  // "text..." value.
  EXPECT_NE(ini.find("eMailUser=text"), std::string::npos);
  EXPECT_EQ(ini.find("eMailPass=text"), std::string::npos);
  EXPECT_NE(ini.find("eMailPass="), std::string::npos);
  // HTTPTimeOut does not appear anywhere in Options.ini after the save.
  EXPECT_EQ(ini.find("HTTPTimeOut"), std::string::npos);
}

TEST_F(AppSettingsTest, OutOfRangeValuesAreBroughtIntoRange) {
  struct Case {
    const char* key;
    int stored;
    int loaded;
  } cases[] = {
      {"RefreshBeforeBid", 10, 60}, {"RefreshBeforeBid", 61, 60}, {"RefreshBeforeBid", 15, 15},
      {"RefreshBeforeBid", 60, 60}, {"RefreshBeforeBid", 14, 60}, {"WorkingThreads", 9, 6},
      {"WorkingThreads", 7, 6},     {"WorkingThreads", 6, 6},     {"WorkingThreads", 1, 1},
  };
  // Each case uses a fresh object and writes only the one key. Stored values outside 15..60 for
  // RefreshBeforeBid load as 60 on both sides (10, 14 and 61). WorkingThreads above 6 loads as 6.
  // Values on the bounds are kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.stored));
    auto settings = Make();
    // The profile must point at this object's settings folder before the write. Otherwise the
    // value lands where LoadSettings does not read.
    SetProfileFolder(settings->GetSettingsFolder().c_str());
    ASSERT_EQ(WriteProfileIntEx("Options\\Advanced", c.key, c.stored), 1);
    settings->LoadSettings(nullptr, nullptr);
    // FindOption locates the table row by section and key. OptionInt then reads that row's field
    // in the settings object.
    EXPECT_EQ(OptionInt(*settings, *FindOption("Options\\Advanced", c.key)), c.loaded);
  }
}

TEST_F(AppSettingsTest, NumbersThatDoNotFitTheirFieldAreRefusedByKeyAndTheRestIsKept) {
  struct Case {
    const char* section;
    const char* key;
    const char* stored;
    int loaded;
    bool logged;
  } cases[] = {
      {"Options\\General", "SpineTime", "99999999999", 15, true},
      {"Options\\General", "SpineTime", "-20", 15, true},
      {"Options\\General", "SpineTime", "45", 45, false},
      {"Options\\Internet", "ProxyPort", "70000", 0, true},
      {"Options\\Internet", "ProxyPort", "8080", 8080, false},
      {"Options\\General", "SynchronizeClock", "4294967296", 1, true},  // 0 once wrapped
      {"Options\\General", "SynchronizeClock", "2", 1, true},
      {"Options\\General", "SynchronizeClock", "0", 0, false},
      {"Options\\Alerts", "eMailServerPort", "587", 587, false},
      {"Options\\Alerts", "eMailServerPort", "-1", 25, true},
      {"Options\\Advanced", "RecentAuctionDays", "2147483648", 30, true},
      {"Options\\Advanced", "RecentAuctionDays", "-2147483649", 30, true},
      {"Options\\EventLog", "LogMaxRows", "-5abc", 500, true},
      {"Options\\EventLog", "LogMaxRows", "12abc", 12, false},
      {"Options\\General", "ShipCountry", "99999999999", 0, true},  // any int, but not beyond it
      {"Options\\General", "ShipCountry", "7", 7, false},
  };
  // A stored text that does not give an in-range int leaves the field at its default and logs one
  // "Settings: <key> of [" line. The limits tried are INT_MAX+1 (2147483648), INT_MIN-1
  // (-2147483649) and 2^32 (4294967296). Trailing letters after valid digits ("12abc") still yield
  // 12 with no log line. "-5abc" is refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    auto settings = Make();
    SetProfileFolder(settings->GetSettingsFolder().c_str());
    ASSERT_EQ(WriteProfileStringEx(c.section, c.key, c.stored), 1);
    // Another value stored beside it stays as it is.
    ASSERT_EQ(WriteProfileIntEx("Options\\General", "SynhronizeeBayClockHours", 6), 1);
    const std::string line = std::string("Settings: ") + c.key + " of [";
    // Log lines are counted before and after the load, so only this load's messages count,
    // whatever earlier cases wrote.
    const int before = LogLinesWith(line.c_str());
    settings->LoadSettings(nullptr, nullptr);
    EXPECT_EQ(OptionInt(*settings, *FindOption(c.section, c.key)), c.loaded);
    EXPECT_EQ(settings->SynhronizeeBayClockHours, 6);
    EXPECT_EQ(LogLinesWith(line.c_str()) - before, c.logged ? 1 : 0);
    // The file is not rewritten by the load: the value is still there.
    EXPECT_EQ(GetProfileStringEx(c.section, c.key, ""), c.stored);
  }
}

TEST_F(AppSettingsTest, AutoRefreshIsSplitIntoMinutesAndSeconds) {
  auto settings = Make();
  SetProfileFolder(settings->GetSettingsFolder().c_str());
  // 90 seconds splits as 90 / 60 = 1 minute and 90 % 60 = 30 seconds. Saving then recombines them
  // into the same 90.
  WriteProfileIntEx("Options\\General", "AutoRefresh", 90);
  settings->LoadSettings(nullptr, nullptr);
  EXPECT_EQ(settings->AutoRefreshMinutes, 1);
  EXPECT_EQ(settings->AutoRefreshSeconds, 30);
  ASSERT_TRUE(settings->SaveSettings(0, 0).Saved());
  EXPECT_EQ(GetProfileIntEx("Options\\General", "AutoRefresh", 0), 90);
}

TEST_F(AppSettingsTest, SystemProxyIsTakenWhenNoneWasChosen) {
  SetSystemProxy(1, "http=h:8080;ftp=f:21");
  auto settings = MakeLoaded();
  EXPECT_EQ(settings->UseProxy, 1);
  EXPECT_STREQ(settings->ProxyName, "http://h");
  EXPECT_EQ(settings->ProxyPort, 8080);
  EXPECT_EQ(settings->ProxyType, 0);
  // These profile reads happen without any SaveSettings call. Loading itself wrote the chosen
  // proxy to the file.
  EXPECT_EQ(GetProfileIntEx("Options\\Internet", "UseProxy", -1), 1);
  EXPECT_EQ(GetProfileStringEx("Options\\Internet", "ProxyName", ""), "http://h");
  EXPECT_EQ(GetProfileIntEx("Options\\Internet", "ProxyPort", 0), 8080);

  // Once chosen, the system's setting no longer counts.
  SetSystemProxy(1, "socks=s:1080");
  auto again = MakeLoaded();
  EXPECT_STREQ(again->ProxyName, "http://h");
}

TEST_F(AppSettingsTest, PlainMailPasswordOfOlderFilesIsRead) {
  struct Case {
    const char* stored;
    const char* loaded;
  } cases[] = {
      {"secret", "secret"},
      {"", ""},
      {"12345678", "12345678"},
      {"with blank", "with blank"},
  };
  // A password stored as plain text in the profile is read back unchanged, including empty text,
  // digits only, and text with a blank.
  for (const Case& c : cases) {
    auto settings = Make();
    SetProfileFolder(settings->GetSettingsFolder().c_str());
    WriteProfileStringEx("Options\\Alerts", "eMailPass", c.stored);
    settings->LoadSettings(nullptr, nullptr);
    EXPECT_STREQ(settings->eMailPass, c.loaded) << c.stored;
  }
}

TEST_F(AppSettingsTest, GridColoursAndFontRoundTrip) {
  {
    auto settings = MakeLoaded();
    // Entry 1 of the grid colours has state 5 and this default background before anything is
    // changed.
    EXPECT_EQ(settings->GridColors[1].State, 5);
    EXPECT_EQ(settings->GridColors[1].Background, 0x043CFBu);
    settings->GridColors[1].Text = 0x123456;
    settings->GridColors[9].Background = 0xFFFFFF;
    settings->GridBgColor = 0;
    SafeFormat(settings->UserGridFont.lfFaceName, LF_FACESIZE, "%s", "Tahoma");
    settings->UserGridFont.lfHeight = -13;
    ASSERT_TRUE(settings->SaveSettings(0, 0).Saved());
  }
  std::string ini = ReadWholeFile(SettingsFile("Views.ini"));
  // Colour keys are numbered by the entry's state, not its array index: entry 1 writes
  // TextColor#5. Values are decimal, so 0x123456 appears as 1193046 and 0xFFFFFF as 16777215.
  // Entry 9's key carries 1024.
  EXPECT_NE(ini.find("TextColor#5=1193046"), std::string::npos);
  EXPECT_NE(ini.find("BgColor#1024=16777215"), std::string::npos);
  auto loaded = MakeLoaded();
  EXPECT_EQ(loaded->GridColors[1].Text, 0x123456u);
  EXPECT_EQ(loaded->GridColors[9].Background, 0xFFFFFFu);
  EXPECT_EQ(loaded->GridBgColor, 0u);
  EXPECT_STREQ(loaded->UserGridFont.lfFaceName, "Tahoma");
  // GetGridFont must return a font handle. Afterwards GridFont carries the user font's height of
  // -13.
  HFONT font = loaded->GetGridFont(nullptr);
  EXPECT_NE(font, nullptr);
  EXPECT_EQ(loaded->GridFont.lfHeight, -13);
}

TEST_F(AppSettingsTest, GridFontWithoutUserFont) {
  auto settings = MakeLoaded();
  ASSERT_NE(settings->GetGridFont(nullptr), nullptr);
  // With no user font saved, the grid font falls back to this face and height.
  EXPECT_STREQ(settings->GridFont.lfFaceName, "Ms Sans Serif");
  EXPECT_EQ(settings->GridFont.lfHeight, -11);
}

TEST_F(AppSettingsTest, EventLogViewFlags) {
  {
    auto settings = MakeLoaded();
    // 0x21 has bits 0 and 5 set. Each bit n is stored as its own key EventLogUse#n, so #5 is 1 and
    // #1 (bit 0x02) is 0.
    settings->EventLogShown = 0x21;
    ASSERT_TRUE(settings->SaveSettings(0, 0).Saved());
  }
  EXPECT_EQ(GetProfileIntEx("Options\\EventLog", "EventLogUse#5", -1), 1);
  EXPECT_EQ(GetProfileIntEx("Options\\EventLog", "EventLogUse#1", -1), 0);
  auto loaded = MakeLoaded();
  EXPECT_EQ(loaded->EventLogShown, 0x21);
  // Loading also hands the shown categories to the event log, not only to the settings field.
  EXPECT_EQ(GetEventLog().GetShownCategories(), 0x21);
}

TEST_F(AppSettingsTest, AutostartFollowsTheRunValue) {
  auto settings = MakeLoaded();
  EXPECT_EQ(settings->Autostart, 0);
  settings->Autostart = 1;
  ASSERT_TRUE(settings->SaveSettings(0, 0).Saved());
  // The buffer leaves room beyond MAX_PATH for the two quotes and the " /MINIMIZE" switch around
  // the program path.
  char value[MAX_PATH + 32] = "";
  DWORD size = sizeof(value);
  ASSERT_EQ(::RegGetValueA(HKEY_CURRENT_USER, m_keys.RunKey.c_str(), "Tarnwick", RRF_RT_REG_SZ, nullptr,
                           value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(value), "\"" + settings->GetProgramPath() + "\" /MINIMIZE");
  // A fresh object reads Autostart back as 1 after this save, and as 0 after saving 0 below.
  EXPECT_EQ(MakeLoaded()->Autostart, 1);
  settings->Autostart = 0;
  ASSERT_TRUE(settings->SaveSettings(0, 0).Saved());
  EXPECT_EQ(MakeLoaded()->Autostart, 0);
}

TEST_F(AppSettingsTest, SitesAndCurrencies) {
  auto settings = Make();
  SetProfileFolder(settings->GetSettingsFolder().c_str());
  WriteProfileIntEx("Options\\General", "PreferredSite", 4);
  settings->LoadSettings(nullptr, nullptr);
  ASSERT_EQ(settings->Sites.GetSize(), kSiteCount);
  struct Case {
    int index;
    int expected;
  } cases[] = {
      {-1, 4}, {0, 0}, {18, 18}, {kSiteCount, 0}, {-2, 0}, {1000, 0},
  };
  // Index -1 means the current site (4 here). Valid indexes map straight to Sites. kSiteCount, -2
  // and 1000 fall back to site 0.
  for (const Case& c : cases)
    EXPECT_EQ(settings->GetSite(c.index), settings->Sites.GetAt(c.expected)) << c.index;
  EXPECT_EQ(settings->GMTOffset, 1);  // eBay Germany's, not the stored default
  EXPECT_EQ(settings->GetSiteCurrency(-1), FindCurrency(4));
  EXPECT_EQ(settings->GetSiteCurrency(0), FindCurrency(1));

  CurrencyRow* usd = FindCurrency(1);
  CurrencyRow* eur = FindCurrency(4);
  double oldUsd = usd->RateToUsd;
  double oldEur = eur->RateToUsd;
  usd->RateToUsd = 1.0;
  eur->RateToUsd = 0.5;
  // With USD at 1.0 and EUR at 0.5, the result is amount * target rate / source rate. 1000 USD
  // gives 1000 * 0.5 / 1.0 = 500 in the current site's currency, and 1000 EUR to USD gives 1000 *
  // 1.0 / 0.5 = 2000.
  EXPECT_EQ(settings->ConvertAmount(1000, usd), 500);  // into the current site's euros
  EXPECT_EQ(settings->ConvertAmount(1000, eur, usd), 2000);
  EXPECT_EQ(settings->ConvertAmount(1000, eur, eur), 1000);
  std::string text = "unchanged";
  // Same source and target currency: formatting returns 0 and leaves the text untouched. Otherwise
  // it returns 1. The converted 2000 prints as $20.00, so amounts count hundredths.
  EXPECT_EQ(settings->FormatConvertedAmount(text, 1000, eur, eur), 0);
  EXPECT_EQ(text, "unchanged");
  EXPECT_EQ(settings->FormatConvertedAmount(text, 1000, eur, usd), 1);
  EXPECT_EQ(text, "$20.00");
  // The rates were changed in place through the rows FindCurrency returned. They are put back so
  // later tests see the original rates.
  usd->RateToUsd = oldUsd;
  eur->RateToUsd = oldEur;

  // Display currency 0 means no row; any other value selects the currency with that number.
  settings->SetDisplayCurrency(0);
  EXPECT_EQ(settings->GetDisplayCurrencyRow(), nullptr);
  settings->SetDisplayCurrency(2);
  EXPECT_EQ(settings->GetDisplayCurrencyRow(), FindCurrency(2));
}

TEST_F(AppSettingsTest, CustomGmtOffsetIsKept) {
  auto settings = Make();
  SetProfileFolder(settings->GetSettingsFolder().c_str());
  WriteProfileIntEx("Options\\General", "CustomGMTOffset", 1);
  WriteProfileIntEx("Options\\General", "GMTOffset", 7);
  WriteProfileIntEx("Options\\General", "PreferredSite", 1);
  settings->LoadSettings(nullptr, nullptr);
  // With CustomGMTOffset set, the stored offset 7 is kept over the preferred site's own offset. It
  // also reaches the service options.
  EXPECT_EQ(settings->GMTOffset, 7);
  EXPECT_EQ(GetServiceOptions().GmtOffset, 7);
}

TEST_F(AppSettingsTest, ItemFlags) {
  auto settings = MakeLoaded();
  struct Case {
    int id;
    const char* name;
    int image;
  } cases[] = {
      {1, "Flag", 64},
      {13, "Feedback left", 56},
      {16, "Question", 80},
      {15, "Warning", 43},
  };
  for (const Case& c : cases) {
    const CItemFlag* flag = settings->FindItemFlag(c.id);
    ASSERT_NE(flag, nullptr) << c.id;
    EXPECT_EQ(flag->Name, c.name);
    EXPECT_EQ(flag->ImageIndex, c.image);
  }
  // Ids 0, 17 and -1 find no flag and give null rather than a neighbouring entry.
  EXPECT_EQ(settings->FindItemFlag(0), nullptr);
  EXPECT_EQ(settings->FindItemFlag(17), nullptr);
  EXPECT_EQ(settings->FindItemFlag(-1), nullptr);
}

TEST_F(AppSettingsTest, ItemPictureFile) {
  auto settings = Make();
  struct Case {
    const char* item;
    const char* url;
    int ok;
    std::string path;
  } cases[] = {
      {"123456789", "http://i.example/1.jpg", 1, settings->GetDataFolder() + "\\123456789"},
      {"123456789", "", 0, ""},
      {"123456789", nullptr, 0, ""},
      {"..\\..\\x", "http://i.example/1.jpg", 0, ""},
      {"12345", "http://i.example/1.jpg", 0, ""},
      {"", "http://i.example/1.jpg", 0, ""},
      {"123456789a", "http://i.example/1.jpg", 0, ""},
  };
  // The buffer starts as "old", so each case also shows whether the call writes it. On success the
  // path is the data folder plus the item text; on every refusal the buffer is emptied. Refusals
  // tried: empty or null URL, a path-like item, a short number, an empty item, and trailing
  // letters.
  for (const Case& c : cases) {
    char buffer[MAX_PATH] = "old";
    EXPECT_EQ(settings->GetItemPictureFile(buffer, sizeof(buffer), c.item, c.url), c.ok) << c.item;
    EXPECT_EQ(std::string(buffer), c.path) << c.item;
  }
  char tiny[8] = "old";
  // An 8-byte buffer cannot hold the data-folder path. The call returns 0 and still leaves an
  // empty string.
  EXPECT_EQ(settings->GetItemPictureFile(tiny, sizeof(tiny), "123456789", "u"), 0);
  EXPECT_STREQ(tiny, "");
}

TEST_F(AppSettingsTest, SaveWithoutTheLockWritesNothing) {
  auto settings = MakeLoaded();
  // Closing the sync objects removes the lock that SaveSettings needs. The save reports failure
  // and the key stays absent, read back as the -1 fallback.
  GetSyncObjects().CloseSyncObjects();
  settings->SpineTime = 33;
  EXPECT_FALSE(settings->SaveSettings(1, 1).Saved());
  EXPECT_EQ(GetProfileIntEx("Options\\General", "SpineTime", -1), -1);
}

TEST_F(AppSettingsTest, LoadPointsTheStoreAndTheLogAtTheDataFolders) {
  auto settings = MakeLoaded();
  EXPECT_EQ(GetProfileFolder(), settings->GetSettingsFolder());
  // Loading writes a Version key under Options into the settings folder it pointed the store at.
  EXPECT_EQ(GetProfileStringEx("Options", "Version", "none") != "none", true);
}
