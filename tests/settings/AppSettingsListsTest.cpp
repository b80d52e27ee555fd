// The settings object's accounts, favourites, scheduled imports, blocked
// sellers and blocked auctions.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "settings/BlockedSeller.h"
#include "settings/EbayAccount.h"
#include "settings/ImportTask.h"
#include "settings/StoredField.h"
#include "system/AtomicFileWriter.h"
#include "tests/settings/AppSettingsFixture.h"
#include "tests/support/LockOrderFailure.h"
#include "tests/support/AppSettingsAccess.h"

namespace {

using AppSettingsListsTest = AppSettingsFixture;

// Tests how CAppSettings stores and reads its lists: accounts with names and passwords enciphered
// in Options.ini, favourites and scheduled imports, blocked sellers and a plain text file of
// blocked auctions. Each test builds a settings object on the fixture's temporary data root, edits
// the lists directly or through the helpers here, saves, then loads a fresh object to see what
// reached disk. Some tests write INI values themselves first to see how damaged input is read.
// Others cover account lookup fall-backs, credentials copied while another thread removes
// accounts, the counter behind new favourite ids and the report of an unlocked read from another
// thread.
CEbayAccount* AddAccount(CAppSettings& settings, const char* name, const char* password, int isDefault = 0) {
  auto* account = new CEbayAccount;
  account->SetUserName(name);
  account->SetPassword(password);
  account->IsDefault = isDefault;
  // The heap object is handed to the list and never deleted here; the pointer is returned so a
  // test can set more fields.
  AccountsOf(settings).Add(account);
  return account;
}

// Adds a favourite with a type and id, which FindFavorite looks up by, and a place in the tree.
// The folder test gives the folder entry a non-zero Folder and gives its children the folder's id
// in Parent.
CImportSource* AddFavorite(CAppSettings& settings, int id, const char* name, int type, int folder,
                           int parent) {
  auto* source = new CImportSource;
  source->ID = id;
  source->Name = name;
  source->Type = type;
  source->Folder = folder;
  source->Parent = parent;
  source->Url = std::string("http://example/") + name;
  settings.Favorites.Add(source);
  return source;
}

// A long stored text as the INI line shows it: its bytes in the struct form's
// hex digits (the checksum after them left out).
std::string StructFormDigits(const std::string& text) {
  std::string digits;
  char pair[3];
  for (unsigned char c : text) {
    // Each byte becomes two upper-case hex digits, so byte 0x0A gives "0A" and a 300-byte text
    // gives 600 digits; the 3-byte buffer holds the pair and its terminator.
    std::snprintf(pair, sizeof(pair), "%02X", c);
    digits += pair;
  }
  return digits;
}

std::vector<int> FavoriteIds(const CAppSettings& settings) {
  std::vector<int> ids;
  // The ids come back in list order, which the sort and deletion tests compare against.
  for (CObject* object : settings.Favorites) ids.push_back(static_cast<CImportSource*>(object)->ID);
  return ids;
}

}  // namespace

TEST_F(AppSettingsListsTest, AccountsRoundTripEnciphered) {
  {
    auto settings = MakeLoaded();
    CEbayAccount* first = AddAccount(*settings, "alice_1", "pa\tss");
    first->OwnSettings = 1;
    first->PreferredSite = 3;
    first->Country = 15;
    // The postal code is longer than the field: after the reload only its first nine characters
    // remain, so "2000123456789" becomes "200012345".
    first->SetPostalCode("2000123456789");
    AddAccount(*settings, "bob", "hunter2", 1);
    // A first argument of 1 writes passwords; the tests below show that 0 keeps the stored ones
    // instead.
    ASSERT_TRUE(settings->SaveSettings(1, 0).Saved());
  }
  std::string ini = ReadWholeFile(SettingsFile("Options.ini"));
  // No name or password appears in the file as plain text, the one with a tab included.
  for (const char* secret : {"alice_1", "pa\tss", "hunter2", "bob"})
    EXPECT_EQ(ini.find(secret), std::string::npos) << secret;
  // UsersCount holds the number of accounts, and DefaultUser holds the index of the one marked
  // default, which is bob at index 1.
  EXPECT_EQ(GetProfileIntEx("Options\\Users", "UsersCount", 0), 2);
  EXPECT_EQ(GetProfileIntEx("Options\\Users", "DefaultUser", -5), 1);

  auto loaded = MakeLoaded();
  ASSERT_EQ(AccountsOf(*loaded).GetSize(), 2);
  auto* a = static_cast<CEbayAccount*>(AccountsOf(*loaded).GetAt(0));
  auto* b = static_cast<CEbayAccount*>(AccountsOf(*loaded).GetAt(1));
  EXPECT_STREQ(a->UserName, "alice_1");
  EXPECT_STREQ(a->Password, "pa\tss");
  EXPECT_EQ(a->OwnSettings, 1);
  EXPECT_EQ(a->PreferredSite, 3);
  EXPECT_EQ(a->Country, 15);
  EXPECT_STREQ(a->PostalCode, "200012345");
  EXPECT_EQ(a->IsDefault, 0);
  EXPECT_STREQ(b->Password, "hunter2");
  EXPECT_EQ(b->IsDefault, 1);
  // With the argument 0, only an account marked default is returned; the default user name and
  // password are taken from it.
  EXPECT_EQ(loaded->GetDefaultAccount(0), b);
  EXPECT_EQ(loaded->GetDefaultUserName(), "bob");
  EXPECT_EQ(loaded->GetDefaultPassword(), "hunter2");
  // Only alice holds its own settings, a country and a postal code, and that is enough for this to
  // give 1.
  EXPECT_EQ(loaded->AnyAccountHasShipping(), 1);
}

TEST_F(AppSettingsListsTest, StoredNamesAreLowerCasedAndBadHexIsNoAccount) {
  auto settings = Make();
  // SetProfileFolder points the profile helpers at this object's settings folder, so the values
  // written next are the ones LoadSettings reads.
  SetProfileFolder(settings->GetSettingsFolder().c_str());
  WriteProfileIntEx("Options\\Users", "UsersCount", 2);
  // The values are written in the enciphered form that saves use, so the load deciphers them like
  // its own.
  WriteProfileStringEx("Options\\Users", "UserName0", EncipherStoredField("MixedCase").c_str());
  WriteProfileStringEx("Options\\Users", "UserPass0", EncipherStoredField("KeepCase").c_str());
  WriteProfileStringEx("Options\\Users", "UserName1", "not hex at all");
  settings->LoadSettings(nullptr, nullptr);
  // A name that is not hex text reads as empty, and an account without a
  // name is skipped.
  ASSERT_EQ(AccountsOf(*settings).GetSize(), 1);
  auto* first = static_cast<CEbayAccount*>(AccountsOf(*settings).GetAt(0));
  // The user name is lower-cased on load, while the password keeps its case.
  EXPECT_STREQ(first->UserName, "mixedcase");
  EXPECT_STREQ(first->Password, "KeepCase");
  // Without a default mark the first account stands in.
  EXPECT_EQ(settings->GetDefaultAccount(0), nullptr);
  // With the argument 1, the first account serves when none is marked default.
  EXPECT_EQ(settings->GetDefaultAccount(1), first);
  // The site's user ids do not depend on case.
  EXPECT_EQ(settings->FindAccount("MixedCase", 0, nullptr), first);
}

// A stored account without a user name is no account: a damaged count
// (kept within its bound) must not turn into empty accounts that the next
// save writes back.
TEST_F(AppSettingsListsTest, EntriesWithoutANameAreSkipped) {
  struct Entry {
    const char* name;  // null: nothing stored at that index
    const char* password;
  };
  // Each case writes a count, a default index and entries, then names the accounts expected after
  // the load and the default's name.
  struct Case {
    const char* what;
    int count;
    int defaultIndex;
    std::vector<Entry> entries;
    std::vector<const char*> loaded;
    const char* defaultName;  // null: no account is the default
  };
  // With nothing stored, even a count of 2147483647 loads no accounts. In the third case index 1
  // holds nothing and index 2 holds a password under an empty name, so only alice and carol load.
  // DefaultUser 3 still picks carol, who lands at loaded index 1.
  const Case cases[] = {
      {"a damaged count and nothing stored", 2147483647, -1, {}, {}, nullptr},
      {"a count beyond the entries", 5, 1, {{"alice", "a"}, {"bob", "b"}}, {"alice", "bob"}, "bob"},
      {"a gap and an entry with a password only",
       4,
       3,
       {{"alice", "a"}, {nullptr, nullptr}, {"", "orphan"}, {"carol", "c"}},
       {"alice", "carol"},
       "carol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto settings = Make();
    SetProfileFolder(settings->GetSettingsFolder().c_str());
    ::DeleteFileA(SettingsFile("Options.ini").c_str());
    WriteProfileIntEx("Options\\Users", "UsersCount", c.count);
    WriteProfileIntEx("Options\\Users", "DefaultUser", c.defaultIndex);
    for (size_t n = 0; n < c.entries.size(); ++n) {
      if (c.entries[n].name == nullptr) continue;
      const int i = static_cast<int>(n);
      // These are the indexed UserName and UserPass keys that the load reads, for example
      // UserName3 for carol.
      WriteProfileStringIdx("Options\\Users", "UserName", i, EncipherStoredField(c.entries[n].name).c_str());
      WriteProfileStringIdx("Options\\Users", "UserPass", i,
                            EncipherStoredField(c.entries[n].password).c_str());
    }
    settings->LoadSettings(nullptr, nullptr);
    ASSERT_EQ(AccountsOf(*settings).GetSize(), static_cast<int>(c.loaded.size()));
    for (size_t n = 0; n < c.loaded.size(); ++n)
      EXPECT_STREQ(static_cast<CEbayAccount*>(AccountsOf(*settings).GetAt(static_cast<int>(n)))->UserName,
                   c.loaded[n]);
    const CEbayAccount* deflt = settings->GetDefaultAccount(0);
    // EXPECT_STREQ treats two nulls as equal, so "no default" is checked the same way as a name.
    EXPECT_STREQ(deflt != nullptr ? deflt->UserName : nullptr, c.defaultName);

    // The next save writes back only the accounts there are.
    ASSERT_TRUE(settings->SaveSettings(1, 0).Saved());
    // The count saved is the number of accounts loaded, not the stored count. The key at that
    // index must be absent: in the third case UserName2, which once held the empty name, now gives
    // the "none" fallback.
    EXPECT_EQ(GetProfileIntEx("Options\\Users", "UsersCount", -1), static_cast<int>(c.loaded.size()));
    EXPECT_EQ(GetProfileStringIdx("Options\\Users", "UserName", static_cast<int>(c.loaded.size()), "none"),
              "none");
    auto again = MakeLoaded();
    EXPECT_EQ(AccountsOf(*again).GetSize(), static_cast<int>(c.loaded.size()));
  }
}

TEST_F(AppSettingsListsTest, SavingWithoutPasswordsKeepsTheStoredOnes) {
  {
    auto settings = MakeLoaded();
    AddAccount(*settings, "alice", "first");
    ASSERT_TRUE(settings->SaveSettings(1, 0).Saved());
  }
  {
    auto settings = MakeLoaded();
    static_cast<CEbayAccount*>(AccountsOf(*settings).GetAt(0))->SetPassword("changed");
    // With 0 as the first argument the password changed in memory is not written, so the stored
    // "first" survives the reload.
    ASSERT_TRUE(settings->SaveSettings(0, 0).Saved());
  }
  auto loaded = MakeLoaded();
  EXPECT_STREQ(static_cast<CEbayAccount*>(AccountsOf(*loaded).GetAt(0))->Password, "first");
}

TEST_F(AppSettingsListsTest, PasswordsNotSavedStayWithTheirOwnAccounts) {
  {
    auto settings = MakeLoaded();
    AddAccount(*settings, "alice", "alice-pass");
    AddAccount(*settings, "bob", "bob-pass");
    ASSERT_TRUE(settings->SaveSettings(1, 0).Saved());
  }
  {
    // Alice is removed and Carol added before a save without passwords.
    auto settings = MakeLoaded();
    // Removing alice moves bob to index 0, the slot whose stored password was alice's.
    AccountsOf(*settings).Remove(AccountsOf(*settings).GetAt(0));
    AddAccount(*settings, "carol", "carol-typed");
    // A save without passwords must carry each stored password by account, not by index. Bob keeps
    // "bob-pass" though he moved from index 1 to 0, and carol, now at bob's old index 1, must not
    // inherit it.
    ASSERT_TRUE(settings->SaveSettings(0, 0).Saved());
  }
  auto loaded = MakeLoaded();
  ASSERT_EQ(AccountsOf(*loaded).GetSize(), 2);
  auto* bob = static_cast<CEbayAccount*>(AccountsOf(*loaded).GetAt(0));
  auto* carol = static_cast<CEbayAccount*>(AccountsOf(*loaded).GetAt(1));
  EXPECT_STREQ(bob->UserName, "bob");
  EXPECT_STREQ(bob->Password, "bob-pass");
  EXPECT_STREQ(carol->UserName, "carol");
  EXPECT_STREQ(carol->Password, "");  // never stored: none, and not bob's
}

TEST_F(AppSettingsListsTest, RemovedAccountsLeaveNoSecretsInTheFile) {
  const std::string longPassword(300, 'w');  // long enough for the struct form
  {
    auto settings = MakeLoaded();
    AddAccount(*settings, "alice", "alice-pass");
    AddAccount(*settings, "bob", longPassword.c_str())->SetPostalCode("12345");
    AddAccount(*settings, "carol", "carol-pass");
    ASSERT_TRUE(settings->SaveSettings(1, 0).Saved());
  }
  const std::string before = ReadWholeFile(SettingsFile("Options.ini"));
  // The expected on-disk text is the enciphered long password written as hex digits in the struct
  // form, without the checksum that follows them.
  const std::string longPasswordOnDisk = StructFormDigits(EncipherStoredField(longPassword.c_str()));
  ASSERT_NE(before.find(longPasswordOnDisk), std::string::npos);
  // The long value goes with a companion key named with _Size, which must disappear along with it
  // later.
  ASSERT_NE(before.find("UserPass1_Size"), std::string::npos);
  {
    auto settings = MakeLoaded();
    // Index 2 is removed before index 1, so the first removal does not shift the second index.
    AccountsOf(*settings).Remove(AccountsOf(*settings).GetAt(2));
    AccountsOf(*settings).Remove(AccountsOf(*settings).GetAt(1));
    ASSERT_TRUE(settings->SaveSettings(1, 0).Saved());
  }
  const std::string ini = ReadWholeFile(SettingsFile("Options.ini"));
  for (const char* name : {"bob", "carol"})
    EXPECT_EQ(ini.find(EncipherStoredField(name)), std::string::npos) << name;
  EXPECT_EQ(ini.find(EncipherStoredField("carol-pass")), std::string::npos);
  EXPECT_EQ(ini.find(longPasswordOnDisk), std::string::npos);
  // Every key of the removed indexes must be gone, including the _Size key of bob's long password,
  // bob's postal code key and carol's country key.
  for (const char* key :
       {"UserName1", "UserPass1", "UserName2", "UserPass2", "_Size", "UsersZip1", "UsersCountry2"})
    EXPECT_EQ(ini.find(key), std::string::npos) << key;
  auto loaded = MakeLoaded();
  ASSERT_EQ(AccountsOf(*loaded).GetSize(), 1);
  EXPECT_STREQ(static_cast<CEbayAccount*>(AccountsOf(*loaded).GetAt(0))->Password, "alice-pass");
}

TEST_F(AppSettingsListsTest, FindAccountFallBackOrder) {
  auto settings = MakeLoaded();
  // With no accounts even a fall-back request finds nothing, and the default user name is
  // "default.user" with an empty password.
  EXPECT_EQ(settings->FindAccount("x", 1, "y"), nullptr);  // no accounts
  EXPECT_EQ(settings->GetDefaultUserName(), "default.user");
  EXPECT_EQ(settings->GetDefaultPassword(), "");
  CEbayAccount* first = AddAccount(*settings, "first", "1");
  CEbayAccount* other = AddAccount(*settings, "other", "2");
  CEbayAccount* deflt = AddAccount(*settings, "deflt", "3", 1);
  CEbayAccount* twin = AddAccount(*settings, "twin", "4");
  CEbayAccount* twin2 = AddAccount(*settings, "twin", "5");
  // FindAccount matches the name regardless of case and takes the last of equal names. Only when
  // orDefault is non-zero and the name is not found does it try otherName, also regardless of
  // case, and then the account marked default.
  struct Case {
    const char* name;
    int orDefault;
    const char* otherName;
    CEbayAccount* expected;
  } cases[] = {
      {"other", 0, nullptr, other},
      {"OTHER", 0, nullptr, other},
      {"twin", 0, nullptr, twin2},      // the last of equal names
      {"nobody", 0, "other", nullptr},  // no fall-back asked for
      {"nobody", 1, "other", other},
      {"nobody", 1, "Other", other},
      {"nobody", 1, "none", deflt},
      {"nobody", 1, nullptr, deflt},
      {"", 1, "", deflt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(settings->FindAccount(c.name, c.orDefault, c.otherName), c.expected)
        << c.name << " " << c.orDefault << " " << (c.otherName ? c.otherName : "null");
  (void)twin;
  // With no account marked default, the fall-back ends at the first account in the list.
  deflt->IsDefault = 0;
  EXPECT_EQ(settings->FindAccount("nobody", 1, "none"), first);
}

TEST_F(AppSettingsListsTest, ItemCredentials) {
  auto settings = MakeLoaded();
  AddAccount(*settings, "seller1", "s1");
  CEbayAccount* deflt = AddAccount(*settings, "main", "m", 1);
  CEbayAccount* bidder = AddAccount(*settings, "bidder", "b");
  // Each case gives an item's stored bidder id and password, or no item at all. It also gives the
  // user and password expected back and the code saying whether they came from an account.
  struct Case {
    bool hasItem;
    const char* userId;
    const char* password;
    int orDefault;
    const char* user;
    const char* pass;
    int from;  // kAccountFound: the values came from an account
  } cases[] = {
      {true, "Bidder", "", 0, "bidder", "b", CAppSettings::kAccountFound},
      {true, "bidder", "own", 0, "bidder", "own", CAppSettings::kAccountGone},  // the auction's own password
      {true, "", "own", 1, "main", "m", CAppSettings::kAccountFound},
      {true, "unknown", "", 0, "unknown", "", CAppSettings::kAccountGone},
      {true, "unknown", "", 1, "main", "m", CAppSettings::kAccountFound},
      {false, "", "", 1, "main", "m", CAppSettings::kAccountFound},
      {false, "", "", 0, "", "", CAppSettings::kAccountGone},
  };
  // An item with its own password keeps it and answers kAccountGone even when the user exists. An
  // unknown user without fall-back comes back as given with an empty password, and with fall-back
  // the default account "main" answers.
  for (const Case& c : cases) {
    ItemLogin login;
    login.BidUserId = c.userId;
    login.BidPassword = c.password;
    // Both outputs start as "old", so every case shows they are overwritten, even with empty text.
    std::string user = "old";
    std::string pass = "old";
    EXPECT_EQ(settings->GetItemCredentials(c.hasItem ? &login : nullptr, user, pass, c.orDefault), c.from)
        << c.userId;
    EXPECT_EQ(user, c.user) << c.userId;
    EXPECT_EQ(pass, c.pass) << c.userId;
  }
  ItemLogin login;
  (void)deflt;
  login.BidUserId = "BIDDER";
  // FindAccountForItem matches the bidder id regardless of case, and an empty id finds no account.
  EXPECT_EQ(settings->FindAccountForItem(&login), bidder);
  login.BidUserId = "";
  EXPECT_EQ(settings->FindAccountForItem(&login), nullptr);
}

namespace {
// An account that overwrites its values as it is deleted: a reader that
// copied from it after it went sees the marks.
class MarkedAccount : public CEbayAccount {
public:
  // Fills all but the last byte of each field with 'X'. Any credential copied from the object
  // after deletion would show these marks instead of the real values.
  ~MarkedAccount() override {
    std::memset(UserName, 'X', sizeof(UserName) - 1);
    std::memset(Password, 'X', sizeof(Password) - 1);
  }
};
}  // namespace

TEST_F(AppSettingsListsTest, CredentialsAreCopiedWhileAnotherThreadDeletesAccounts) {
  auto settings = MakeLoaded();
  AddAccount(*settings, "main", "m", 1);
  // There are enough rounds for the reader loop below to overlap many adds and removes.
  constexpr int kRounds = 4000;
  std::atomic<bool> done{false};
  std::thread deleter([&] {
    for (int i = 0; i < kRounds; ++i) {
      auto* account = new MarkedAccount;
      account->SetUserName("racer");
      account->SetPassword("racer-secret");
      // AddAccount returns 1 when the list took the account; otherwise the test still owns the
      // object and deletes it.
      if (settings->AddAccount(account) != 1) {
        delete account;
        continue;
      }
      // More accounts make the list grow and move while it is read.
      for (int k = 0; k < 3; ++k) {
        auto* extra = new CEbayAccount;
        extra->SetUserName(("extra" + std::to_string(k)).c_str());
        if (settings->AddAccount(extra) != 1) delete extra;
      }
      // Once removed, the racer can no longer be found. A reader that kept a pointer to it,
      // instead of copying under the lock, could read the 'X' marks left by its destructor.
      EXPECT_EQ(settings->RemoveAccount(account), 1);
      // The extras are removed from the end until only "main" is left, so each round starts from
      // the same list.
      while (AccountsOf(*settings).GetSize() > 1) {
        CObject* last = AccountsOf(*settings).GetAt(AccountsOf(*settings).GetSize() - 1);
        if (settings->RemoveAccount(static_cast<CEbayAccount*>(last)) != 1) {
          ADD_FAILURE() << "an account was not removed";
          break;
        }
      }
    }
    done = true;
  });
  int found = 0, gone = 0, wrong = 0;
  ItemLogin login;
  login.BidUserId = "racer";
  login.BidPassword = "";
  // Each answer must be whole: either the racer found with its own password, or gone with the
  // given id and an empty password. Any marks or mixed values count as wrong.
  while (!done) {
    std::string user, password;
    const int answer = settings->GetItemCredentials(&login, user, password, 0);
    if (answer == CAppSettings::kAccountFound && user == "racer" && password == "racer-secret")
      ++found;
    else if (answer == CAppSettings::kAccountGone && user == "racer" && password.empty())
      ++gone;
    else
      ++wrong;
  }
  deleter.join();
  EXPECT_EQ(wrong, 0) << found << " found, " << gone << " gone";
  // At least one read completed, which shows the reader really overlapped the deleter.
  EXPECT_GT(found + gone, 0);
}

TEST_F(AppSettingsListsTest, ItemAddressUsesTheAccountsOwnSite) {
  auto settings = MakeLoaded();
  CEbayAccount* uk = AddAccount(*settings, "ukbuyer", "p");
  uk->OwnSettings = 1;
  uk->PreferredSite = 1;
  std::string us;
  std::string own;
  // Without a bid user the default site is used. "UKBuyer" matches ukbuyer regardless of case, and
  // that account's own settings pick site 1, whose domain the address must then contain.
  settings->BuildItemUrl(0, us, "123456789", "seller", "");
  settings->BuildItemUrl(0, own, "123456789", "seller", "UKBuyer");
  EXPECT_EQ(us.find("ebay.co.uk"), std::string::npos);
  EXPECT_NE(own.find("ebay.co.uk"), std::string::npos) << own;
}

TEST_F(AppSettingsListsTest, FavoritesAndScheduledRoundTrip) {
  {
    auto settings = MakeLoaded();
    CImportSource* fav = AddFavorite(*settings, 7, "cameras", 4, 0, 0);
    fav->SetUser("me");
    fav->SetPass("secret");
    fav->GroupID = 3;
    fav->SetGroupName("Group three");
    fav->Limit = 25;
    fav->Source = 9;
    fav->Url = std::string(300, 'u');  // long texts go in the struct form
    auto* task = new CImportTask;
    task->Name = "nightly";
    task->Url = "\"blue vase\"";  // an exact-phrase search keeps its quotes
    task->Type = 0x200;
    task->TimeHour = 3;
    task->TimeMin = 15;
    task->ImportOnStart = 1;
    task->NoFixedPrice = 1;
    task->AlertOnNewItems = 1;
    task->BlockSeller = 0;
    task->SetPass("tp");
    settings->Scheduled.Add(task);
    settings->ImportMute = 1;
    ASSERT_TRUE(settings->SaveSettings(1, 1).Saved());
  }
  // The favourite's password is not written to Favorites.ini as plain text.
  EXPECT_EQ(ReadWholeFile(SettingsFile("Favorites.ini")).find("secret"), std::string::npos);
  auto loaded = MakeLoaded();
  ASSERT_EQ(loaded->Favorites.GetSize(), 1);
  // FindFavorite looks up by type and id, so type 3 with id 7 finds nothing.
  CImportSource* fav = loaded->FindFavorite(4, 7);
  ASSERT_NE(fav, nullptr);
  EXPECT_EQ(loaded->FindFavorite(3, 7), nullptr);
  EXPECT_EQ(fav->Name, "cameras");
  EXPECT_STREQ(fav->User, "me");
  EXPECT_STREQ(fav->Pass, "secret");
  EXPECT_EQ(fav->GroupID, 3);
  EXPECT_STREQ(fav->GroupName, "Group three");
  EXPECT_EQ(fav->Limit, 25);
  EXPECT_EQ(fav->Source, 9);
  EXPECT_EQ(fav->Url, std::string(300, 'u'));
  ASSERT_EQ(loaded->Scheduled.GetSize(), 1);
  auto* task = static_cast<CImportTask*>(loaded->Scheduled.GetAt(0));
  EXPECT_EQ(task->Name, "nightly");
  EXPECT_EQ(task->Url, "\"blue vase\"");
  EXPECT_EQ(task->Type, 0x200);
  EXPECT_EQ(task->TimeHour, 3);
  EXPECT_EQ(task->TimeMin, 15);
  EXPECT_EQ(task->ImportOnStart, 1);
  EXPECT_EQ(task->NoFixedPrice, 1);
  EXPECT_EQ(task->AlertOnNewItems, 1);
  EXPECT_EQ(task->BlockSeller, 0);
  // A task from the scheduled list reloads with Sheduled set to 1, though the test never set it,
  // and GroupID keeps its default of -1.
  EXPECT_EQ(task->Sheduled, 1);
  EXPECT_EQ(task->GroupID, -1);
  EXPECT_STREQ(task->Pass, "tp");
  EXPECT_EQ(loaded->ImportMute, 1);
}

// The import lists' "changed" mark is cleared only by a save that wrote
// them: after a failed one (a full disk), the next save still has them to do.
TEST_F(AppSettingsListsTest, AFailedSaveLeavesTheImportListsMarkedAsChanged) {
  auto settings = MakeLoaded();
  AddFavorite(*settings, 7, "cameras", 4, 0, 0);
  // The mark as the lists see it: cleared when their copy is taken for the
  // disk, marked again when the copy did not reach it.
  static int clears;
  clears = 0;
  // Each clear counts up and each re-mark counts down, so 0 means every clear was undone.
  settings->Collaborators.ClearImportsChanged = [] { ++clears; };
  settings->Collaborators.MarkImportsChanged = [] { --clears; };
  // Every file write stops part way, as on a full disk.
  SetProcessChunkWriter([](HANDLE file, const char* data, DWORD size) {
    DWORD written = 0;
    ::WriteFile(file, data, size / 2, &written, nullptr);
    return false;
  });
  const SettingsSaveResult failedSettings = settings->SaveSettings(1, 1);
  const int failedLists =
      settings->SaveImportLists(1, CAppSettings::kSaveFavorites | CAppSettings::kSaveScheduled, 1);
  // The normal writer is restored so that the saves that follow write in full.
  SetProcessChunkWriter(FileChunkWriter());
  EXPECT_EQ(failedSettings.Outcome(), SettingsSaveOutcome::kWriteFailed);
  EXPECT_EQ(failedLists, 0);
  EXPECT_EQ(clears, 0) << "a list that is not on disk is no longer marked to be saved";
  EXPECT_TRUE(settings->SaveSettings(1, 1).Saved());
  // A save that reached disk leaves one clear standing, and the list-only save that follows adds a
  // second.
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(settings->SaveImportLists(1, CAppSettings::kSaveFavorites, 1), 1);
  EXPECT_EQ(clears, 2);
}

TEST_F(AppSettingsListsTest, FavoritePasswordsStayWithTheirEntriesWhenNotSaved) {
  {
    auto settings = MakeLoaded();
    AddFavorite(*settings, 1, "b", 4, 0, 0)->SetPass("pass-b");
    AddFavorite(*settings, 2, "a", 4, 0, 0)->SetPass("pass-a");
    // The last argument 1 writes passwords; the second save passes 0, which must leave the stored
    // ones in place.
    ASSERT_EQ(settings->SaveImportLists(1, CAppSettings::kSaveFavorites, 1), 1);
  }
  {
    auto settings = MakeLoaded();
    // Sorting by name puts "a" (id 2) before "b" (id 1), so the stored index order no longer
    // matches the list and the passwords must follow the ids.
    settings->SortFavorites();  // "a" first now
    ASSERT_EQ(FavoriteIds(*settings), (std::vector<int>{2, 1}));
    static_cast<CImportSource*>(settings->Favorites.GetAt(0))->SetPass("new");
    AddFavorite(*settings, 3, "c", 4, 0, 0)->SetPass("pass-c");
    ASSERT_EQ(settings->SaveImportLists(1, CAppSettings::kSaveFavorites, 0), 1);
  }
  auto loaded = MakeLoaded();
  EXPECT_STREQ(loaded->FindFavorite(4, 1)->Pass, "pass-b");
  EXPECT_STREQ(loaded->FindFavorite(4, 2)->Pass, "pass-a");
  // Entry 3 was added and saved without passwords, so it gets none rather than a neighbour's.
  EXPECT_STREQ(loaded->FindFavorite(4, 3)->Pass, "");
}

TEST_F(AppSettingsListsTest, DeletingAFolderDeletesItsFavorites) {
  {
    auto settings = MakeLoaded();
    AddFavorite(*settings, 1, "loose", 4, 0, 0);
    AddFavorite(*settings, 2, "folder", 4, 1, 0);
    AddFavorite(*settings, 3, "inside-a", 4, 0, 2);
    AddFavorite(*settings, 4, "inside-b", 4, 0, 2);
    AddFavorite(*settings, 5, "seller", 3, 0, 0);
    ASSERT_EQ(settings->SaveImportLists(1, CAppSettings::kSaveFavorites, 1), 1);
  }
  auto settings = MakeLoaded();
  settings->SortFavorites();  // the stored order no longer matches the list's
  // Deleting the folder entry (type 4, id 2) also removes the entries whose Parent is 2, leaving
  // "loose" and "seller".
  settings->DeleteFavorite(settings->FindFavorite(4, 2));
  EXPECT_EQ(settings->FindFavorite(4, 2), nullptr);
  EXPECT_EQ(settings->FindFavorite(4, 3), nullptr);
  EXPECT_EQ(settings->FindFavorite(4, 4), nullptr);
  EXPECT_EQ(settings->Favorites.GetSize(), 2);

  // Deleted in the stored list too, without saving the list again.
  auto reloaded = MakeLoaded();
  std::vector<int> ids = FavoriteIds(*reloaded);
  EXPECT_EQ(ids, (std::vector<int>{1, 5}));

  // An entry that is not in the list changes nothing.
  CImportSource stranger;
  stranger.ID = 1;
  stranger.Type = 4;
  // The stranger has the same type and id as "loose" but is a different object, and nothing is
  // removed.
  reloaded->DeleteFavorite(&stranger);
  EXPECT_EQ(reloaded->Favorites.GetSize(), 2);
}

// New favourites take "Count" + 1 as their id: the counter outlives every
// save of the list and never stays below an id in use.
TEST_F(AppSettingsListsTest, FavoriteIdCounterOutlivesSavesAndStaysAboveTheIdsInUse) {
  struct Case {
    const char* name;
    int stored;  // the counter in the file before the load; -1 none
    std::vector<int> ids;
    int expected;
  };
  // The counter kept is the larger of the stored Count and the highest id in use: stored 2 with id
  // 4 gives 4, and no counter with ids 12 and 5 gives 12. With no counter and no favourites it is
  // 0.
  const Case cases[] = {
      {"kept as it is", 7, {3, 5}, 7},
      {"lost: the highest id in use", -1, {12, 5}, 12},
      {"behind an id in use", 2, {4}, 4},
      {"no favourites", -1, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto settings = MakeLoaded();
      // The list is emptied first, so only the case's own ids are present.
      settings->Favorites.DeleteAllObjects();
      for (int id : c.ids) AddFavorite(*settings, id, ("f" + std::to_string(id)).c_str(), 4, 0, 0);
      ASSERT_EQ(settings->SaveImportLists(1, CAppSettings::kSaveFavorites, 1), 1);
      // The counter is changed after the save, so the next load meets it exactly as the case sets
      // it.
      if (c.stored >= 0)
        WriteProfileIntEx("Favorites", "Count", c.stored);
      else
        DeleteProfileValueEx("Favorites", "Count");
    }
    auto settings = MakeLoaded();
    // Even before any save, the counter read back from the file after the load is already the
    // corrected value.
    EXPECT_EQ(GetProfileIntEx("Favorites", "Count", -1), c.expected);
    ASSERT_EQ(settings->SaveImportLists(1, CAppSettings::kSaveFavorites | CAppSettings::kSaveScheduled, 1),
              1);
    // Neither a save of the lists nor a save of all settings lowers or resets it.
    EXPECT_EQ(GetProfileIntEx("Favorites", "Count", -1), c.expected);
    ASSERT_TRUE(settings->SaveSettings(1, 1).Saved());
    EXPECT_EQ(GetProfileIntEx("Favorites", "Count", -1), c.expected);
  }
}

TEST_F(AppSettingsListsTest, BlockedSellersRoundTrip) {
  {
    auto settings = MakeLoaded();
    settings->BlockedSellers.Add(new CBlockedSeller("spammer"));
    settings->BlockedSellers.Add(new CBlockedSeller("Other One"));
    ASSERT_TRUE(settings->SaveSettings(0, 1).Saved());
  }
  auto loaded = MakeLoaded();
  ASSERT_EQ(loaded->BlockedSellers.GetSize(), 2);
  EXPECT_NE(loaded->FindBlockedSeller("spammer"), nullptr);
  EXPECT_NE(loaded->FindBlockedSeller("Other One"), nullptr);
  // Seller names are matched with their case, so "other one" is not found; empty and null names
  // find nothing.
  EXPECT_EQ(loaded->FindBlockedSeller("other one"), nullptr);
  EXPECT_EQ(loaded->FindBlockedSeller(""), nullptr);
  EXPECT_EQ(loaded->FindBlockedSeller(nullptr), nullptr);
}

TEST_F(AppSettingsListsTest, ShorterListLeavesNoOldEntriesBehind) {
  {
    auto settings = MakeLoaded();
    for (const char* name : {"a", "b", "c"}) settings->BlockedSellers.Add(new CBlockedSeller(name));
    ASSERT_TRUE(settings->SaveSettings(0, 1).Saved());
  }
  {
    auto settings = MakeLoaded();
    settings->BlockedSellers.RemoveAll();
    settings->BlockedSellers.Add(new CBlockedSeller("z"));
    ASSERT_TRUE(settings->SaveSettings(0, 1).Saved());
  }
  std::string ini = ReadWholeFile(SettingsFile("BlockedSellers.ini"));
  // After one seller is saved over three, the key Name2 from the longer list is gone.
  EXPECT_EQ(ini.find("Name2"), std::string::npos);
  EXPECT_EQ(MakeLoaded()->BlockedSellers.GetSize(), 1);
}

TEST_F(AppSettingsListsTest, BlockedAuctionsFileRoundTrip) {
  auto settings = Make();
  // Each id sits on its own line ending in CRLF, and the save must write back the same bytes.
  const std::string content = "111111111\r\n222222222\r\n333333333\r\n";
  ASSERT_TRUE(WriteWholeFile(settings->GetBlockedAuctionsPath(), content));
  settings->LoadSettings(nullptr, nullptr);
  ASSERT_EQ(settings->BlockedAuctions, (std::vector<std::string>{"111111111", "222222222", "333333333"}));
  EXPECT_EQ(settings->IsBlockedAuction("222222222"), 1);
  // IsBlockedAuction compares whole ids, so the same digits one shorter are not blocked.
  EXPECT_EQ(settings->IsBlockedAuction("22222222"), 0);
  ASSERT_EQ(settings->SaveBlockedAuctions(), 1);
  EXPECT_EQ(ReadWholeFile(settings->GetBlockedAuctionsPath()), content);
}

TEST_F(AppSettingsListsTest, BlockedAuctionsLineLimits) {
  auto settings = Make();
  // A 70-character line loads as its first 63 characters, and a last line without a line break
  // still counts.
  ASSERT_TRUE(WriteWholeFile(settings->GetBlockedAuctionsPath(), std::string(70, '9') + "\nlast"));
  EXPECT_EQ(settings->LoadBlockedAuctions(), 1);
  ASSERT_EQ(settings->BlockedAuctions.size(), 2u);
  EXPECT_EQ(settings->BlockedAuctions[0], std::string(63, '9'));
  EXPECT_EQ(settings->BlockedAuctions[1], "last");
  // A 300-character id is saved as its first 258 characters followed by CRLF.
  settings->BlockedAuctions = {std::string(300, '1')};
  ASSERT_EQ(settings->SaveBlockedAuctions(), 1);
  EXPECT_EQ(ReadWholeFile(settings->GetBlockedAuctionsPath()), std::string(258, '1') + "\r\n");

  ::DeleteFileA(settings->GetBlockedAuctionsPath().c_str());
  // A missing file makes the load return 0 and leaves the list empty.
  EXPECT_EQ(settings->LoadBlockedAuctions(), 0);
  EXPECT_TRUE(settings->BlockedAuctions.empty());
}

TEST(ImportTaskTest, TextsCountersAndCopies) {
  CImportTask task;
  // AddText takes at most five texts; the sixth returns 0 and is not stored.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(task.AddText("t"), 1) << i;
  EXPECT_EQ(task.AddText("sixth"), 0);
  EXPECT_EQ(task.Texts.size(), 5u);

  task.AllAuctions = 4;
  task.DublicateAuctions = 2;
  task.AddedAuctions = 1;
  task.ResetCounters();
  EXPECT_EQ(task.AllAuctions + task.DublicateAuctions + task.AddedAuctions, 0);

  task.AppendLog("nowhere");  // no log: nothing happens
  std::string log;
  task.Log = &log;
  task.AppendLog("line");
  EXPECT_EQ(log, "line\r\n");
  task.ItemTotal = 9;
  // ResetRun drops the log pointer either way, and only with 1 does it also clear ItemTotal.
  task.ResetRun(0);
  EXPECT_EQ(task.Log, nullptr);
  EXPECT_EQ(task.ItemTotal, 9);
  task.ResetRun(1);
  EXPECT_EQ(task.ItemTotal, 0);

  CImportTask fresh;
  // A new task starts at hour 12, with sellers blocked and no group (-1).
  EXPECT_EQ(fresh.TimeHour, 12);
  EXPECT_EQ(fresh.BlockSeller, 1);
  EXPECT_EQ(fresh.GroupID, -1);
  fresh.Name = "n";
  fresh.CurrentPageOnly = 1;
  fresh.SetPass("p");
  fresh.Sheduled = 1;
  CImportDefinition copy;
  // CopyFrom carries the name, password and Sheduled mark but not CurrentPageOnly, which stays 0
  // in the copy.
  copy.CopyFrom(fresh);
  EXPECT_EQ(copy.Name, "n");
  EXPECT_STREQ(copy.Pass, "p");
  EXPECT_EQ(copy.Sheduled, 1);
  EXPECT_EQ(copy.CurrentPageOnly, 0);
}

// The account list without lock #5 is the UI thread's read alone: another
// thread's read through it is reported (and still answered), while that
// thread's copy under the lock is not.
TEST_F(AppSettingsListsTest, AccountListReadWithoutTheLockIsTheUiThreadsOnly) {
  auto settings = MakeLoaded();
  AddAccount(*settings, "reader", "r", 1);
  // The same account is read three ways: on this thread, from another thread through the unlocked
  // view, and from another thread by copying under the lock. Only the second way is reported.
  const struct {
    const char* name;
    bool onUiThread;
    bool copied;
    bool reported;
  } cases[] = {
      {"the UI thread's read", true, false, false},
      {"another thread's read without the lock", false, false, true},
      {"another thread's copy under lock #5", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder lives for one case, so each case sees only the breaches reported during its own
    // read.
    LockOrderRecorder recorder;
    std::string found;
    auto read = [&] {
      if (c.copied) {
        CEbayAccount copy;
        // CopyAccount finds "READER" regardless of case and fills the caller's own object.
        if (settings->CopyAccount("READER", &copy) == CAppSettings::kAccountFound) found = copy.UserName;
        return;
      }
      const CEbayAccount* account = settings->ReadAccountsOnUiThread().FindAccount("READER", 0, nullptr);
      found = account != nullptr ? account->UserName : "";
    };
    if (c.onUiThread)
      read();
    else
      std::thread(read).join();
    EXPECT_EQ(found, "reader") << "the read is answered";
    const auto breaches = recorder.Breaches();
    ASSERT_EQ(breaches.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      // The report must name the account list as the thing read without the lock.
      EXPECT_NE(breaches[0].find("the account list"), std::string::npos) << breaches[0];
    }
  }
}
