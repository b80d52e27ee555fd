// Settings export and import between two data folders, group by group, the
// custom import file and the previous version's registry profile.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "auctions/ItemEntry.h"
#include "base/ObjectList.h"
#include "core/SettingsTransfer.h"
#include "settings/BlockedSeller.h"
#include "settings/EbayAccount.h"
#include "settings/ImportTask.h"
#include "settings/ProfileStore.h"
#include "settings/StoredField.h"
#include "tests/settings/AppSettingsFixture.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestPaths.h"
#include "tests/support/AppSettingsAccess.h"

namespace {

constexpr unsigned kAllGroups = (1u << kSettingsGroupCount) - 1;

// Builds a favourite on the heap for a list's Add. The URL is derived from the name, and every
// favourite gets the same password, so the round-trip test can check that the password survives
// export and import.
CImportSource* Favorite(int id, int type, const char* name, int parent = 0, int source = 0) {
  auto* f = new CImportSource;
  f->ID = id;
  f->Type = type;
  f->Name = name;
  f->Parent = parent;
  f->Source = source;
  f->Url = std::string("https://example.test/") + name;
  f->SetPass("favpass");
  return f;
}

// Builds an account on the heap for the accounts list. A nonzero isDefault marks it as the default
// account.
CEbayAccount* Account(const char* name, const char* pass, int isDefault = 0) {
  auto* a = new CEbayAccount;
  a->SetUserName(name);
  a->SetPassword(pass);
  a->IsDefault = isDefault;
  return a;
}

class SettingsTransferTest : public AppSettingsFixture {
protected:
  // The fixture's system keys are set before LoadSettings, so this second settings object loads
  // with the same keys as the fixture's own. The caller owns the result.
  std::unique_ptr<CAppSettings> LoadAt(const std::string& root) {
    auto settings = std::make_unique<CAppSettings>(root.c_str());
    settings->SetSystemKeys(m_keys);
    settings->LoadSettings(nullptr, nullptr);
    return settings;
  }
  // A second data folder inside the temp folder. Imports go here, so the source and the target
  // never share files.
  std::string OtherRoot() const { return m_temp.File("Other Data"); }
  std::string File(const char* name) const { return m_temp.File(name); }

  // A source folder with something in every group.
  std::unique_ptr<CAppSettings> MakeSource() {
    // Starts from the fixture's loaded settings and then puts at least one value into each
    // transferable group: favourites, scheduled tasks, blocked sellers, accounts, auto-delete,
    // grid colours and font, and mail.
    auto s = MakeLoaded();
    // Favourite 5 is a folder of type 0. Favourites 6 and 7 name it as their parent, so the import
    // must keep that link even if IDs change.
    s->Favorites.Add(Favorite(5, 0, "Folder"));
    s->Favorites.Add(Favorite(6, kSearchFavoriteType, "Lamps", 5, 2));
    s->Favorites.Add(Favorite(7, kSellerFavoriteType, "goodseller", 5));
    // Parent 99 is not in the list. The round-trip test expects this orphan to arrive with parent
    // 0.
    s->Favorites.Add(Favorite(8, kSearchFavoriteType, "Orphan", 99, 1));
    auto* task = new CImportTask;
    task->Name = "Nightly";
    task->Url = "https://example.test/nightly";
    task->TimeHour = 3;
    s->Scheduled.Add(task);
    s->BlockedSellers.Add(new CBlockedSeller("badseller"));
    // The password holds a tab character, so the round trip shows that such characters survive the
    // export text.
    AccountsOf(*s).Add(Account("alice", "a\tpass", 1));
    s->AutoDelete = 1;
    s->AutoDeleteDays = 12;
    s->AutoDeleteType = 2;
    s->DeletedItemsDays = 40;
    s->GridBgColor = 0x123456;
    s->GridColors[3].Text = 0x00AA00;
    s->GridLines = 1;
    LOGFONTA font = {};
    font.lfHeight = -13;
    lstrcpyA(font.lfFaceName, "Tahoma");
    s->UserGridFont = font;
    lstrcpyA(s->eMailServer, "smtp.example.test");
    // The mail password must not appear in plain text in the exported file, yet it must come back
    // after the import.
    lstrcpyA(s->eMailPass, "mailsecret");
    s->eMailServerPort = 465;
    s->eMailUseSSL = 1;
    return s;
  }
};

TEST_F(SettingsTransferTest, ExportThenImportIntoAFreshFolderCarriesEveryGroup) {
  auto source = MakeSource();
  std::string file = File("settings.txt");
  // Every group bit is set, so every group is written.
  ASSERT_EQ(ExportSettings(*source, kAllGroups, file.c_str()), kTransferOk);
  // The working file holds passwords and is gone after the export.
  EXPECT_EQ(::GetFileAttributesA(GetTransferWorkFile(*source).c_str()), INVALID_FILE_ATTRIBUTES);
  // The export is INI-style text with sections named like "export\Favorites".
  std::string text = ReadWholeFile(file);
  EXPECT_NE(text.find("[export\\Favorites]"), std::string::npos);
  EXPECT_EQ(text.find("mailsecret"), std::string::npos);

  auto target = LoadAt(OtherRoot());
  unsigned found = 0;
  // OpenSettingsFile sets found to the bit mask of groups present in the file. With everything
  // exported, that mask equals kAllGroups.
  ASSERT_EQ(OpenSettingsFile(*target, file.c_str(), &found), kTransferOk);
  EXPECT_EQ(found, kAllGroups);
  // A positive count means something was imported.
  EXPECT_GT(ImportSettings(*target, found), 0);
  EXPECT_EQ(::GetFileAttributesA(GetTransferWorkFile(*target).c_str()), INVALID_FILE_ATTRIBUTES);

  // Read back from disk, as the next start would.
  auto again = LoadAt(OtherRoot());
  // A fresh settings object on the target folder shows what was saved to disk, not just what is in
  // memory.
  ASSERT_EQ(again->Favorites.GetSize(), 4);
  auto fav = [&](int i) { return static_cast<CImportSource*>(again->Favorites.GetAt(i)); };
  EXPECT_EQ(fav(0)->Name, "Folder");
  EXPECT_EQ(fav(1)->Name, "Lamps");
  // IDs may be renumbered in the target, so parent links are compared with the imported folder's
  // ID, not with 5.
  EXPECT_EQ(fav(1)->Parent, fav(0)->ID);
  EXPECT_EQ(fav(2)->Parent, fav(0)->ID);
  EXPECT_EQ(fav(3)->Name, "Orphan");
  // The orphan's missing parent 99 becomes 0 rather than a dangling link.
  EXPECT_EQ(fav(3)->Parent, 0);
  EXPECT_STREQ(fav(1)->Pass, "favpass");
  ASSERT_EQ(again->Scheduled.GetSize(), 1);
  EXPECT_EQ(static_cast<CImportTask*>(again->Scheduled.GetAt(0))->Name, "Nightly");
  EXPECT_EQ(static_cast<CImportTask*>(again->Scheduled.GetAt(0))->TimeHour, 3);
  ASSERT_EQ(again->BlockedSellers.GetSize(), 1);
  ASSERT_EQ(AccountsOf(*again).GetSize(), 1);
  EXPECT_STREQ(static_cast<CEbayAccount*>(AccountsOf(*again).GetAt(0))->UserName, "alice");
  EXPECT_STREQ(static_cast<CEbayAccount*>(AccountsOf(*again).GetAt(0))->Password, "a\tpass");
  EXPECT_EQ(again->AutoDelete, 1);
  EXPECT_EQ(again->AutoDeleteDays, 12);
  EXPECT_EQ(again->AutoDeleteType, 2);
  EXPECT_EQ(again->DeletedItemsDays, 40);
  EXPECT_EQ(again->GridBgColor, 0x123456u);
  EXPECT_EQ(again->GridColors[3].Text, 0x00AA00u);
  EXPECT_EQ(again->GridLines, 1);
  EXPECT_STREQ(again->UserGridFont.lfFaceName, "Tahoma");
  EXPECT_STREQ(again->eMailServer, "smtp.example.test");
  EXPECT_STREQ(again->eMailPass, "mailsecret");
  EXPECT_EQ(again->eMailServerPort, 465);
  EXPECT_EQ(again->eMailUseSSL, 1);
}

TEST_F(SettingsTransferTest, ImportingTheSameFileTwiceAddsNothingTheSecondTime) {
  auto source = MakeSource();
  std::string file = File("twice.txt");
  ASSERT_EQ(ExportSettings(*source, kAllGroups, file.c_str()), kTransferOk);
  auto target = LoadAt(OtherRoot());
  // A user name that differs only in letter case is the same account.
  AccountsOf(*target).Add(Account("ALICE", "other"));
  unsigned found = 0;
  ASSERT_EQ(OpenSettingsFile(*target, file.c_str(), &found), kTransferOk);
  ImportSettings(*target, found);
  // The second import goes through its own OpenSettingsFile call, just as the first did.
  ASSERT_EQ(OpenSettingsFile(*target, file.c_str(), &found), kTransferOk);
  ImportSettings(*target, found);
  // These counts equal those after a single import, so duplicates of favourites, tasks, sellers
  // and accounts are not added.
  EXPECT_EQ(target->Favorites.GetSize(), 4);
  EXPECT_EQ(target->Scheduled.GetSize(), 1);
  EXPECT_EQ(target->BlockedSellers.GetSize(), 1);
  EXPECT_EQ(AccountsOf(*target).GetSize(), 1);
}

TEST_F(SettingsTransferTest, ImportedTasksWhosePeriodsBreakTheRuleAreKeptAndNamedOnce) {
  auto source = MakeLoaded();
  struct Period {
    const char* name;
    int hours;
    int minutes;
  } periods[] = {{"taken0_1", 0, 1},       {"taken-1_61", -1, 61}, {"taken1_-59", 1, -59},
                 {"taken-1_63", -1, 63},   {"taken1_-57", 1, -57}, {"takenhuge_1", 424242, 1},
                 {"taken0_2abc", 0, 4343}, {"takenfine", 0, 3}};
  // Each hours/minutes pair becomes one task. Only "takenfine" (0 h, 3 min) is expected to pass
  // without a log line.
  for (const Period& p : periods) {
    auto* task = new CImportTask;
    task->Name = p.name;
    task->Url = std::string("https://example.test/") + p.name;
    task->TimeHour = p.hours;
    task->TimeMin = p.minutes;
    source->Scheduled.Add(task);
  }
  std::string file = File("periods.txt");
  ASSERT_EQ(ExportSettings(*source, kAllGroups, file.c_str()), kTransferOk);
  // Texts that no int holds, as a hand-edited file may carry them.
  std::string text = ReadWholeFile(file);
  for (auto [from, to] :
       {std::pair<const char*, const char*>{"=424242", "=99999999999"}, {"=4343", "=2abc"}}) {
    // Only the first occurrence of each text is replaced. "=424242" becomes a number beyond int
    // range, and "=4343" becomes text that does not start as a plain number.
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, std::strlen(from), to);
  }
  // The edited text replaces the exported file before it is opened for import.
  ASSERT_TRUE(WriteWholeFile(file, text));

  auto target = LoadAt(OtherRoot());
  unsigned found = 0;
  ASSERT_EQ(OpenSettingsFile(*target, file.c_str(), &found), kTransferOk);
  EXPECT_GT(ImportSettings(*target, found), 0);
  // Every task is kept; each broken period is named once.
  EXPECT_EQ(target->Scheduled.GetSize(), 8);
  for (const Period& p : periods) {
    // Counts the log lines naming this task's period. Each broken period must be named exactly
    // once, even though the import runs over all eight tasks.
    const std::string named = std::string("Scheduled import \"") + p.name + "\" has the period";
    EXPECT_EQ(LogLinesWith(named.c_str()), std::string(p.name) == "takenfine" ? 0 : 1) << p.name;
  }
}

TEST_F(SettingsTransferTest, SellerOnlyExportIsNumberedWithoutGaps) {
  auto source = MakeSource();
  std::string file = File("sellers.txt");
  // Only the seller-favourite group bit is exported, and found must report just that bit.
  ASSERT_EQ(ExportSettings(*source, GroupBit(kGroupFavoritesSeller), file.c_str()), kTransferOk);
  auto target = LoadAt(OtherRoot());
  unsigned found = 0;
  ASSERT_EQ(OpenSettingsFile(*target, file.c_str(), &found), kTransferOk);
  EXPECT_EQ(found, GroupBit(kGroupFavoritesSeller));
  // The folder (another type) and the seller favourite, at 0 and 1.
  EXPECT_EQ(GetProfileIntEx("export\\Favorites", "Size", -1), 2);
  EXPECT_EQ(GetProfileIntEx("export\\Favorites", "SizeSearch", -1), 0);
  EXPECT_EQ(GetProfileIntEx("export\\Favorites", "SizeSeller", -1), 1);
  // Indexes run 0 and 1 with no gap where the skipped search favourites stood. Index 2 is absent,
  // so the default "none" comes back.
  EXPECT_EQ(GetProfileStringIdx("export\\Favorites", "Name", 0, ""), "Folder");
  EXPECT_EQ(GetProfileStringIdx("export\\Favorites", "Name", 1, ""), "goodseller");
  EXPECT_EQ(GetProfileStringIdx("export\\Favorites", "Name", 2, "none"), "none");
  // No import follows, so the opened file is dropped with DiscardSettingsFile.
  DiscardSettingsFile(*target);
}

TEST_F(SettingsTransferTest, AFileNotInIniFormImportsNothing) {
  auto target = MakeLoaded();
  std::string file = File("notes.txt");
  WriteWholeFile(file, "Dear diary,\r\ntoday I bid.\r\n");
  // found starts at 99, so the test can see the not-INI path reset it to 0.
  unsigned found = 99;
  EXPECT_EQ(OpenSettingsFile(*target, file.c_str(), &found), kTransferNotIni);
  EXPECT_EQ(found, 0u);
  // A file that does not exist gives kTransferCannotOpen, which differs from the not-INI result.
  EXPECT_EQ(OpenSettingsFile(*target, File("missing.txt").c_str(), &found), kTransferCannotOpen);
  EXPECT_EQ(FormatTransferMessage(kTransferCannotOpen, "x.txt"), "Unable to open file x.txt");
  EXPECT_EQ(FormatTransferMessage(kTransferCannotCreate, "y.txt"), "Unable to create file y.txt");
}

TEST_F(SettingsTransferTest, AnExportToAnUncreatablePathFails) {
  auto source = MakeSource();
  // The folder "no such folder" does not exist, so the output file cannot be created. The work
  // file must still be gone after the failure.
  std::string file = File("no such folder\\out.txt");
  EXPECT_EQ(ExportSettings(*source, kAllGroups, file.c_str()), kTransferCannotCreate);
  EXPECT_EQ(::GetFileAttributesA(GetTransferWorkFile(*source).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SettingsTransferTest, AFontThatNamesNoFaceIsNotTaken) {
  auto source = MakeSource();
  // A zeroed LOGFONTA has an empty face name.
  source->UserGridFont = LOGFONTA{};
  std::string file = File("font.txt");
  ASSERT_EQ(ExportSettings(*source, GroupBit(kGroupColors), file.c_str()), kTransferOk);
  auto target = LoadAt(OtherRoot());
  LOGFONTA kept = {};
  lstrcpyA(kept.lfFaceName, "Verdana");
  // The target's own font is set first. The test then checks that it survives the import of the
  // colours group.
  target->UserGridFont = kept;
  unsigned found = 0;
  ASSERT_EQ(OpenSettingsFile(*target, file.c_str(), &found), kTransferOk);
  ImportSettings(*target, found);
  EXPECT_STREQ(target->UserGridFont.lfFaceName, "Verdana");
  // The grid colour in the same group is still taken, so only the faceless font is refused.
  EXPECT_EQ(target->GridBgColor, 0x123456u);
}

// The hooks are captureless lambdas, so they record their calls here, in order.
std::vector<std::string> g_alertCalls;

TEST_F(SettingsTransferTest, TheAlertEngineWritesAndReadsItsSettingsInTheExportSection) {
  SettingsTransferServices& services = GetSettingsTransferServices();
  // The save hook writes MuteAlert=1 into whatever section the export gives it.
  services.SaveAlertSettings = [](const char* section) {
    g_alertCalls.push_back(std::string("save ") + section);
    return WriteProfileIntEx(section, "MuteAlert", 1);
  };
  // The load hook records the section it is given and the MuteAlert value it reads there, so the
  // expected list shows that what was saved is read back.
  services.LoadAlertSettings = [](const char* section) {
    g_alertCalls.push_back(std::string("load ") + section + " " +
                           std::to_string(GetProfileIntEx(section, "MuteAlert", 0)));
    return 1;
  };
  g_alertCalls.clear();
  auto source = MakeSource();
  std::string file = File("alerts.txt");
  ASSERT_EQ(ExportSettings(*source, GroupBit(kGroupAlerts), file.c_str()), kTransferOk);
  auto target = LoadAt(OtherRoot());
  unsigned found = 0;
  ASSERT_EQ(OpenSettingsFile(*target, file.c_str(), &found), kTransferOk);
  EXPECT_EQ(found, GroupBit(kGroupAlerts));
  ImportSettings(*target, found);
  // Resets the services to a default-constructed value, so later tests do not run these hooks.
  services = SettingsTransferServices();
  // Exactly one save during the export and one load during the import, both in
  // "export\Options\Alerts", and the load sees the 1 that was written.
  EXPECT_EQ(g_alertCalls,
            (std::vector<std::string>{"save export\\Options\\Alerts", "load export\\Options\\Alerts 1"}));
}

TEST(ReadCustomImportFile, ReadsTheLinesAsTheTableSays) {
  TempFolder temp;
  std::string file = temp.File("items.txt");
  // Made of 13 characters, then 260 ones, then CRLF. This line is absent from the expected
  // entries, so it yields nothing.
  std::string longLine = "123456789012;" + std::string(260, '1') + "\r\n";
  // Besides the long line, three lines yield no entry: the heading, "12345;" and the 32-digit
  // number. Items "123456" (no semicolon), "456789;abc" and "678901;1e3" yield 0 cents. Padded "
  // 12.5 " gives 1250. An LF-only ending and a final line with no newline are both read.
  WriteWholeFile(file,
                 "Sample file formats\r\n"
                 "12345;\r\n"
                 "123456\r\n"
                 "234567;40.00;\r\n"
                 "345678;110.55;\r\n" +
                     longLine +
                     "456789;abc;\r\n"
                     "567890; 12.5 ;   \r\n"
                     "12345678901234567890123456789012;\r\n"
                     "678901;1e3;\n"
                     "789012;7");
  CObjectList entries(true);
  // The group id passed here (4) is stamped on every entry.
  ASSERT_EQ(ReadCustomImportFile(file.c_str(), 4, entries), kTransferOk);
  struct Want {
    const char* number;
    int cents;
  };
  // Prices are kept as cents in Spare: "110.55" becomes 11055 and "7" becomes 700.
  const Want want[] = {{"123456", 0},    {"234567", 4000}, {"345678", 11055}, {"456789", 0},
                       {"567890", 1250}, {"678901", 0},    {"789012", 700}};
  ASSERT_EQ(entries.GetSize(), static_cast<int>(std::size(want)));
  for (int i = 0; i < entries.GetSize(); ++i) {
    auto* e = static_cast<CItemEntry*>(entries.GetAt(i));
    EXPECT_STREQ(e->ItemNumber, want[i].number);
    EXPECT_EQ(e->Spare, want[i].cents) << want[i].number;
    EXPECT_EQ(e->GroupId, 4);
  }
  CObjectList none(true);
  // A missing file gives kTransferCannotOpen.
  EXPECT_EQ(ReadCustomImportFile(temp.File("missing.txt").c_str(), 0, none), kTransferCannotOpen);
}

class OldProfileTest : public SettingsTransferTest {
protected:
  void SetUp() override {
    SettingsTransferTest::SetUp();
    // The previous version's profile lives in a subkey of the test's registry key, under
    // HKEY_CURRENT_USER.
    m_old = m_testKey + "\\OldVersion";
  }
  // Writes a REG_SZ value, creating the section key if needed. The length passed is lstrlenA plus
  // one, so the terminating zero is stored too.
  void Put(const char* section, const char* name, const char* value) {
    HKEY key;
    std::string path = m_old + "\\" + section;
    ASSERT_EQ(
        ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), lstrlenA(value) + 1);
    ::RegCloseKey(key);
  }
  // Writes a REG_DWORD value of four bytes under the same section path.
  void Put(const char* section, const char* name, DWORD value) {
    HKEY key;
    std::string path = m_old + "\\" + section;
    ASSERT_EQ(
        ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    ::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    ::RegCloseKey(key);
  }
  std::string m_old;
};

TEST_F(OldProfileTest, TakesTheCheckedGroupsFromThePreviousVersion) {
  Put("Imports\\Favorites", "Size", 2);
  // The trailing spaces must be trimmed on import: the name comes back as "Folder A".
  Put("Imports\\Favorites", "Name0", "Folder A  ");
  Put("Imports\\Favorites", "ID0", 10);
  Put("Imports\\Favorites", "Type0", 1);
  Put("Imports\\Favorites", "Name1", "Child");
  Put("Imports\\Favorites", "ID1", 11);
  Put("Imports\\Favorites", "Type1", 1);
  // Parent1 matches ID0, so the child must end up linked to the imported folder's new ID.
  Put("Imports\\Favorites", "Parent1", 10);
  Put("Imports\\Favorites", "URL1", "https://example.test/child");
  // The one old seller favourite arrives as a third favourite of the seller favourite type.
  Put("Imports\\FavoriteSellers", "Count", 1);
  Put("Imports\\FavoriteSellers", "Name0", "oldseller");
  Put("Imports\\Scheduled", "Size", 1);
  // Scheduled and user values use "#" before the index. User and password are stored enciphered
  // and must come back as plain text.
  Put("Imports\\Scheduled", "Name#0", "Weekly");
  Put("Imports\\Scheduled", "User#0", EncipherStoredField("bob").c_str());
  Put("Imports\\Scheduled", "Pass#0", EncipherStoredField("bobpass").c_str());
  Put("Imports\\BlockedSellers", "Size", 1);
  Put("Imports\\BlockedSellers", "Seller0", "spammer");
  Put("Options\\Users", "UsersCount", 2);
  Put("Options\\Users", "UserName#0", EncipherStoredField("Carol").c_str());
  Put("Options\\Users", "UserPass#0", EncipherStoredField("cpass").c_str());
  // "DAVE" matches the live "dave" regardless of case. The live account and its password "keep"
  // stay, and only Carol is added, stored as "carol".
  Put("Options\\Users", "UserName#1", EncipherStoredField("DAVE").c_str());
  Put("Options\\Users", "UserPass#1", EncipherStoredField("dpass").c_str());
  Put("Options\\AutoDelete", "AutoDelete", 1);
  Put("Options\\AutoDelete", "AutoDeleteDays", 9);

  auto settings = MakeLoaded();
  AccountsOf(*settings).Add(Account("dave", "keep"));
  // One bit for each old settings group, so everything in the old profile is taken.
  unsigned all = (1u << kOldSettingsGroupCount) - 1;
  EXPECT_GT(ImportOldSettings(*settings, all, m_old.c_str()), 0);
  // Live values are set, so a later save does not write the old ones back.
  EXPECT_EQ(settings->AutoDelete, 1);
  EXPECT_EQ(settings->AutoDeleteDays, 9);
  ASSERT_TRUE(settings->SaveSettings(1, 1).Saved());

  // Reloads from the same data folder after the save.
  auto again = LoadAt(Root());
  ASSERT_EQ(again->Favorites.GetSize(), 3);
  auto fav = [&](int i) { return static_cast<CImportSource*>(again->Favorites.GetAt(i)); };
  EXPECT_EQ(fav(0)->Name, "Folder A");
  EXPECT_EQ(fav(1)->Parent, fav(0)->ID);
  EXPECT_EQ(fav(1)->Url, "https://example.test/child");
  EXPECT_EQ(fav(2)->Type, kSellerFavoriteType);
  ASSERT_EQ(again->Scheduled.GetSize(), 1);
  EXPECT_STREQ(static_cast<CImportTask*>(again->Scheduled.GetAt(0))->Pass, "bobpass");
  EXPECT_EQ(again->BlockedSellers.GetSize(), 1);
  ASSERT_EQ(AccountsOf(*again).GetSize(), 2);
  EXPECT_STREQ(static_cast<CEbayAccount*>(AccountsOf(*again).GetAt(0))->Password, "keep");
  EXPECT_STREQ(static_cast<CEbayAccount*>(AccountsOf(*again).GetAt(1))->UserName, "carol");
  EXPECT_EQ(again->AutoDeleteDays, 9);

  // Only the checked groups, and nothing twice.
  EXPECT_EQ(ImportOldSettings(*again, GroupBit(kGroupBlockedSellers), m_old.c_str()), 0);
  EXPECT_EQ(again->Favorites.GetSize(), 3);
}

TEST_F(OldProfileTest, ThePreviousDefaultAccountBecomesTheDefaultUnlessOneIsSet) {
  Put("Options\\Users", "UsersCount", 2);
  Put("Options\\Users", "UserName#0", EncipherStoredField("Carol").c_str());
  Put("Options\\Users", "UserPass#0", EncipherStoredField("cpass").c_str());
  Put("Options\\Users", "UserName#1", EncipherStoredField("DAVE").c_str());
  Put("Options\\Users", "UserPass#1", EncipherStoredField("dpass").c_str());
  struct Case {
    const char* name;
    DWORD oldDefault;
    const char* live;         // a live account before the import, or null
    int liveDefault;          // whether it is the default
    const char* wantDefault;  // the default account after, or null for none
  } cases[] = {
      {"imported account", 1, nullptr, 0, "dave"},
      {"first imported account", 0, nullptr, 0, "carol"},
      {"known account by name", 1, "dave", 0, "dave"},
      {"a default already set stays", 1, "erin", 1, "erin"},
      {"none in the old profile", static_cast<DWORD>(-1), nullptr, 0, nullptr},
      {"index past the accounts", 2, nullptr, 0, nullptr},
  };
  // Each case rewrites DefaultUser in the old profile and starts from fresh settings with every
  // account removed. The outcome depends only on this case's live account.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // DefaultUser indexes the old accounts. Index 1 is "DAVE", -1 names none, and 2 is past the
    // two accounts, so both of those leave no default.
    Put("Options\\Users", "DefaultUser", c.oldDefault);
    auto settings = MakeLoaded();
    AccountsOf(*settings).RemoveAll();
    if (c.live != nullptr) {
      CEbayAccount* live = Account(c.live, "keep");
      live->IsDefault = c.liveDefault;
      AccountsOf(*settings).Add(live);
    }
    // Only the users group is imported.
    ImportOldSettings(*settings, GroupBit(kGroupUsers), m_old.c_str());
    int defaults = 0;
    for (CObject* object : AccountsOf(*settings))
      defaults += static_cast<CEbayAccount*>(object)->IsDefault ? 1 : 0;
    // Each case expects a default only where wantDefault is set. In that case exactly one account
    // must carry IsDefault, and a reload from disk must report the same name.
    const CEbayAccount* chosen = settings->GetDefaultAccount(0);
    if (c.wantDefault == nullptr) {
      EXPECT_EQ(chosen, nullptr);
    } else {
      ASSERT_NE(chosen, nullptr);
      EXPECT_STREQ(chosen->UserName, c.wantDefault);
      EXPECT_EQ(defaults, 1);
      // Saved as the default too.
      EXPECT_EQ(LoadAt(Root())->GetDefaultUserName(), c.wantDefault);
    }
  }
}

}  // namespace
