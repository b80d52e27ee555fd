// The settings object's lists: eBay accounts ("Options\Users"), favourite
// and scheduled imports ("Favorites", "Scheduled"), blocked sellers
// ("BlockedSellers") and blocked auctions ("BlockedAuctions.txt"), with the
// look-ups the rest of the program uses.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "settings/AppSettings.h"
#include "settings/BlockedSeller.h"
#include "settings/EbayAccount.h"
#include "settings/ImportTask.h"
#include "settings/ProfileSectionFile.h"
#include "settings/ProfileStore.h"
#include "base/SafeText.h"
#include "settings/StoredField.h"

namespace {

constexpr const char* kUsersSection = "Options\\Users";
constexpr const char* kFavoritesSection = "Favorites";
constexpr const char* kScheduledSection = "Scheduled";
constexpr const char* kBlockedSellersSection = "BlockedSellers";
// Every value stored per account, with the account's index appended.
constexpr const char* kAccountStems[] = {"UserName",     "UserPass",      "UsersShipping",
                                         "UsersCountry", "PreferredSite", "UsersZip"};
constexpr size_t kAccountTextChars = CEbayAccount::kTextSize - 1;
constexpr size_t kBlockedAuctionReadChars = 63;
constexpr size_t kBlockedAuctionWriteChars = 258;

std::string Lowered(const char* text) {
  std::string lowered = text ? text : "";
  if (!lowered.empty()) ::CharLowerBuffA(lowered.data(), static_cast<DWORD>(lowered.size()));
  return lowered;
}

// eBay user ids do not depend on letter case.
bool SameAccountName(const char* a, const char* b) {
  return Lowered(a) == Lowered(b);
}

CEbayAccount* AccountAt(const CObjectList& list, int index) {
  return static_cast<CEbayAccount*>(list.GetAt(index));
}

}  // namespace

// ---- accounts

void CAppSettings::LoadAccounts() {
  Accounts.RemoveAll();
  int count = GetProfileCountEx(kUsersSection, "UsersCount", kProfileAccountLimit);
  int defaultIndex = GetProfileIntEx(kUsersSection, "DefaultUser", -1);
  for (int n = 0; n < count; ++n) {
    std::string name =
        DecipherStoredField(GetProfileStringIdx(kUsersSection, "UserName", n, ""), kAccountTextChars);
    // An entry without a user name is no account (a damaged count, a gap,
    // an unreadable name): kept, it would be written back as an empty one.
    if (name.empty()) continue;
    auto* account = new CEbayAccount;
    account->SetUserName(Lowered(name.c_str()).c_str());
    account->SetPassword(
        DecipherStoredField(GetProfileStringIdx(kUsersSection, "UserPass", n, ""), kAccountTextChars)
            .c_str());
    account->IsDefault = n == defaultIndex ? 1 : 0;
    account->OwnSettings = GetProfileIntIdx(kUsersSection, "UsersShipping", n, 0);
    account->Country = GetProfileIntIdx(kUsersSection, "UsersCountry", n, -1);
    account->PreferredSite = GetProfileIntIdx(kUsersSection, "PreferredSite", n, -1);
    account->SetPostalCode(GetProfileStringIdx(kUsersSection, "UsersZip", n, "").c_str());
    Accounts.Add(account);
  }
}

void CAppSettings::SaveAccounts(int savePasswords) {
  // Without passwords each account keeps the password stored with its own
  // user name: the list may have lost or reordered accounts since it was
  // stored, and a password stored at the same place may be another account's.
  std::vector<std::string> keptPasswords;
  const int stored = GetProfileCountEx(kUsersSection, "UsersCount", kProfileAccountLimit);
  if (!savePasswords) {
    std::map<std::string, std::string> byName;
    for (int m = 0; m < stored; ++m) {
      std::string name = Lowered(
          DecipherStoredField(GetProfileStringIdx(kUsersSection, "UserName", m, ""), kAccountTextChars)
              .c_str());
      byName.emplace(name, GetProfileStringIdx(kUsersSection, "UserPass", m, ""));
    }
    for (int n = 0; n < Accounts.GetSize(); ++n) {
      auto found = byName.find(Lowered(AccountAt(Accounts, n)->UserName));
      keptPasswords.push_back(found != byName.end() ? found->second : EncipherStoredField(""));
    }
  }
  WriteProfileIntEx(kUsersSection, "DefaultUser", -1);
  WriteProfileIntEx(kUsersSection, "UsersCount", Accounts.GetSize());
  for (int n = 0; n < Accounts.GetSize(); ++n) {
    const CEbayAccount* account = AccountAt(Accounts, n);
    WriteProfileStringIdx(kUsersSection, "UserName", n, EncipherStoredField(account->UserName).c_str());
    WriteProfileStringIdx(kUsersSection, "UserPass", n,
                          savePasswords ? EncipherStoredField(account->Password).c_str()
                                        : keptPasswords[static_cast<size_t>(n)].c_str());
    if (account->IsDefault) WriteProfileIntEx(kUsersSection, "DefaultUser", n);
    WriteProfileIntIdx(kUsersSection, "UsersShipping", n, account->OwnSettings);
    WriteProfileIntIdx(kUsersSection, "UsersCountry", n, account->Country);
    WriteProfileIntIdx(kUsersSection, "PreferredSite", n, account->PreferredSite);
    WriteProfileStringIdx(kUsersSection, "UsersZip", n, account->PostalCode);
  }
  // A removed account's enciphered name and password must not stay on disk
  // beyond the new count, nor anything else that was stored with it.
  for (int n = Accounts.GetSize(); n < stored; ++n)
    for (const char* stem : kAccountStems) DeleteProfileValueIdx(kUsersSection, stem, n);
}

CEbayAccount* CAppSettings::GetDefaultAccount(int orFirst) const {
  if (Accounts.IsEmpty()) return nullptr;
  for (int n = 0; n < Accounts.GetSize(); ++n)
    if (AccountAt(Accounts, n)->IsDefault) return AccountAt(Accounts, n);
  return orFirst ? AccountAt(Accounts, 0) : nullptr;
}

CEbayAccount* CAppSettings::FindAccount(const char* name, int orDefault, const char* otherName) const {
  CEbayAccount* byName = nullptr;
  CEbayAccount* byOtherName = nullptr;
  CEbayAccount* lastDefault = nullptr;
  for (int n = 0; n < Accounts.GetSize(); ++n) {
    CEbayAccount* account = AccountAt(Accounts, n);
    if (name && SameAccountName(account->UserName, name)) byName = account;
    if (otherName && SameAccountName(account->UserName, otherName)) byOtherName = account;
    if (account->IsDefault) lastDefault = account;
  }
  if (byName) return byName;
  if (!orDefault) return nullptr;
  if (byOtherName) return byOtherName;
  if (lastDefault) return lastDefault;
  return Accounts.IsEmpty() ? nullptr : AccountAt(Accounts, 0);
}

CEbayAccount* CAppSettings::FindAccountForItem(const ItemLogin* item) const {
  if (!item || !item->BidUserId || !*item->BidUserId) return nullptr;
  return FindAccount(item->BidUserId, 0, nullptr);
}

int CAppSettings::AnyAccountHasShipping() const {
  for (int n = 0; n < Accounts.GetSize(); ++n) {
    const CEbayAccount* account = AccountAt(Accounts, n);
    if (account->OwnSettings && account->Country != 0) return 1;
  }
  return 0;
}

// ---- favourites and scheduled imports

void CAppSettings::LoadImportLists() {
  Scheduled.RemoveAll();
  Favorites.RemoveAll();
  // Every stored entry has its id, name, type and address.
  int count =
      GetProfileListCount(kScheduledSection, "Size", {"ID", "Name", "Type", "Url"}, kProfileListLimit);
  for (int n = 0; n < count; ++n) {
    auto* task = new CImportTask;
    task->LoadFromProfile(kScheduledSection, n);
    task->Sheduled = 1;
    Scheduled.Add(task);
  }
  ImportMute = GetProfileIntEx(kScheduledSection, "ImportMute", 0);
  count = GetProfileListCount(kFavoritesSection, "Size", {"ID"}, kProfileListLimit);
  for (int n = 0; n < count; ++n) {
    // A deleted favourite is marked with ID 0 until the list is saved again.
    if (GetProfileIntIdx(kFavoritesSection, "ID", n, 0) == 0) continue;
    auto* source = new CImportSource;
    source->LoadSource(kFavoritesSection, n);
    Favorites.Add(source);
  }
  // New favourites take their ids from the counter: one that fell behind
  // (lost, or stored by a copy that kept none) would hand out ids in use.
  const int counter = FavoriteIdCounter();
  if (counter != GetProfileIntEx(kFavoritesSection, "Count", -1))
    WriteProfileIntEx(kFavoritesSection, "Count", counter);
}

int CAppSettings::FavoriteIdCounter() const {
  int counter = GetProfileCountEx(kFavoritesSection, "Count", kProfileCounterLimit);
  for (CObject* object : Favorites)
    counter = std::max(counter, static_cast<const CImportSource*>(object)->ID);
  return counter;
}

int CAppSettings::SaveFavoritesFile(int savePasswords) {
  CProfileSectionFile file(kFavoritesSection);
  if (!file.IsOpen()) return 0;
  if (!savePasswords) {
    // The stored passwords stay with their favourites, found by type and id:
    // the list may have been sorted or shortened since it was stored.
    std::map<std::pair<int, int>, int> stored;
    int count = GetProfileListCount(kFavoritesSection, "Size", {"ID"}, kProfileListLimit);
    for (int n = 0; n < count; ++n) {
      int id = GetProfileIntIdx(kFavoritesSection, "ID", n, 0);
      if (id != 0) stored.emplace(std::make_pair(GetProfileIntIdx(kFavoritesSection, "Type", n, 0), id), n);
    }
    for (int n = 0; n < Favorites.GetSize(); ++n) {
      auto* source = static_cast<const CImportSource*>(Favorites.GetAt(n));
      auto found = stored.find(std::make_pair(source->Type, source->ID));
      if (found != stored.end()) file.MapOldIndex(n, found->second);
    }
  }
  // The file is written anew: the id counter goes with it.
  file.WriteInt("Count", FavoriteIdCounter());
  file.WriteInt("Size", Favorites.GetSize());
  for (int n = 0; n < Favorites.GetSize(); ++n)
    static_cast<const CImportSource*>(Favorites.GetAt(n))->SaveSource(file, n, savePasswords);
  return file.Commit();
}

int CAppSettings::SaveScheduledFile() {
  CProfileSectionFile file(kScheduledSection);
  if (!file.IsOpen()) return 0;
  file.WriteInt("ImportMute", ImportMute);
  file.WriteInt("Size", Scheduled.GetSize());
  for (int n = 0; n < Scheduled.GetSize(); ++n)
    static_cast<const CImportTask*>(Scheduled.GetAt(n))->SaveToProfile(file, n, 1);
  return file.Commit();
}

int CAppSettings::SaveImportLists(int lock, int mask, int savePasswords) {
  if (lock) return WriteListsFromFreshCopy(mask & (kSaveFavorites | kSaveScheduled), savePasswords, nullptr);
  // The caller holds lock #5 and keeps the files in its own
  // CSectionFilesLater, to write them after its lock.
  CSectionFilesLater later;
  int ok = 1;
  if (mask & kSaveScheduled) ok &= SaveScheduledFile();
  if (mask & kSaveFavorites) ok &= SaveFavoritesFile(savePasswords);
  // The mark is cleared with the copy, under lock #5, so that a change made
  // after the copy marks the lists again; lists whose files did not reach
  // the disk are marked again, so a later save writes them.
  if (ok && Collaborators.ClearImportsChanged) Collaborators.ClearImportsChanged();
  const int written = later.Write();
  if (ok && !written && Collaborators.MarkImportsChanged) Collaborators.MarkImportsChanged();
  return ok & written;
}

namespace {
// Fresh copies a list's write makes before it gives up: each is held back
// only by a copy made after it that reached the disk first.
constexpr int kFreshCopies = 4;
}  // namespace

int CAppSettings::WriteListsFromFreshCopy(int lists, int savePasswords, bool* busy) {
  if (busy) *busy = false;
  const bool importLists = (lists & (kSaveFavorites | kSaveScheduled)) != 0;
  for (int copy = 0; copy < kFreshCopies; ++copy) {
    // Made and numbered under lock #5, written after it is let go.
    CProfileWriteBatch batch;
    CSectionFilesLater later;
    if (!AcquireLock(kLockSettings)) {
      if (busy) *busy = true;
      break;
    }
    batch.StampCopy();
    int made = 1;
    if (lists & kSaveScheduled) made &= SaveScheduledFile();
    if (lists & kSaveFavorites) made &= SaveFavoritesFile(savePasswords);
    if (lists & kSaveBlockedSellers) made &= SaveBlockedSellers();
    if (lists & kSaveBlockedAuctions) made &= SaveBlockedAuctions();
    // Cleared with the copy, so that a change made after it marks the
    // lists again.
    if (made && importLists && Collaborators.ClearImportsChanged) Collaborators.ClearImportsChanged();
    ReleaseLock(kLockSettings);
    const int written = later.Write();
    if (made && written && batch.Commit()) return 1;
    // Held back only: a later copy wrote values of a file, which a fresh
    // copy holds together with this one's own.
    if (!made || later.Failed() || !later.HeldBack()) break;
  }
  if (importLists && Collaborators.MarkImportsChanged) Collaborators.MarkImportsChanged();
  return 0;
}

CImportSource* CAppSettings::FindFavorite(int type, int id) const {
  for (CObject* object : Favorites) {
    auto* source = static_cast<CImportSource*>(object);
    if (source->Type == type && source->ID == id) return source;
  }
  return nullptr;
}

// Marks the stored copy of a favourite deleted ("ID" 0). The stored entry is
// found by its type and id, not by its place in the list: the list may have
// been sorted or shortened since it was stored.
void CAppSettings::MarkFavoriteDeleted(const CImportSource* entry) {
  int count = GetProfileListCount(kFavoritesSection, "Size", {"ID"}, kProfileListLimit);
  for (int n = 0; n < count; ++n) {
    if (GetProfileIntIdx(kFavoritesSection, "ID", n, 0) == entry->ID &&
        GetProfileIntIdx(kFavoritesSection, "Type", n, 0) == entry->Type)
      WriteProfileIntIdx(kFavoritesSection, "ID", n, 0);
  }
}

void CAppSettings::DeleteFavorite(CImportSource* entry) {
  if (!entry) return;
  // The stored copy is marked after lock #5 is let go, numbered like a
  // save's copy: an older save's list that reaches the disk later does not
  // bring the favourite back.
  CProfileWriteBatch batch;
  if (!AcquireLock(kLockSettings)) return;
  batch.StampCopy();
  if (Favorites.IndexOf(entry) >= 0) {
    MarkFavoriteDeleted(entry);
    if (entry->Type != 0) {
      for (int n = Favorites.GetSize() - 1; n >= 0; --n) {
        auto* child = static_cast<CImportSource*>(Favorites.GetAt(n));
        if (child == entry || child->Parent != entry->ID) continue;
        MarkFavoriteDeleted(child);
        Favorites.Remove(child);
      }
    }
    // Removing it from the owning list destroys it.
    Favorites.Remove(entry);
  }
  ReleaseLock(kLockSettings);
  batch.Commit();
}

void CAppSettings::SortFavorites() {
  Favorites.Sort([](CObject* first, CObject* second) {
    auto* a = static_cast<CImportSource*>(first);
    auto* b = static_cast<CImportSource*>(second);
    if ((a->Folder != 0) != (b->Folder != 0)) return a->Folder ? -1 : 1;
    return ::lstrcmpiA(a->Name.c_str(), b->Name.c_str());
  });
}

// ---- blocked sellers and auctions

void CAppSettings::LoadBlockedSellers() {
  BlockedSellers.RemoveAll();
  const int count = GetProfileListCount(kBlockedSellersSection, "Size", {"Name"}, kProfileListLimit);
  for (int n = 0; n < count; ++n)
    BlockedSellers.Add(
        new CBlockedSeller(GetProfileStringIdx(kBlockedSellersSection, "Name", n, "").c_str()));
}

int CAppSettings::SaveBlockedSellers() {
  CProfileSectionFile file(kBlockedSellersSection);
  if (!file.IsOpen()) return 0;
  file.WriteInt("Size", BlockedSellers.GetSize());
  for (int n = 0; n < BlockedSellers.GetSize(); ++n)
    file.WriteStringIdx("Name", n, static_cast<const CBlockedSeller*>(BlockedSellers.GetAt(n))->Name.c_str());
  return file.Commit();
}

CBlockedSeller* CAppSettings::FindBlockedSeller(const char* name) const {
  if (!name || !*name) return nullptr;
  for (CObject* object : BlockedSellers) {
    auto* seller = static_cast<CBlockedSeller*>(object);
    if (seller->Name == name) return seller;
  }
  return nullptr;
}

std::string CAppSettings::NormalizeSellerName(const char* name) {
  std::string text;
  for (const char* p = name ? name : ""; *p; ++p) {
    if (*p == '\t') continue;
    text += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  }
  const char* blanks = " \r\n\v\f";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

CBlockedSeller* CAppSettings::AddBlockedSeller(const char* name, CBlockedSeller** known) {
  if (known) *known = nullptr;
  std::string normal = NormalizeSellerName(name);
  if (normal.empty()) return nullptr;
  // The list's file is made under lock #5 and written after it, numbered
  // like a save's copy: an older save's list that reaches the disk later
  // does not put the old list back.
  CProfileWriteBatch batch;
  CSectionFilesLater later;
  if (!AcquireLock(kLockSettings)) return nullptr;
  batch.StampCopy();
  CBlockedSeller* added = nullptr;
  if (CBlockedSeller* existing = FindBlockedSeller(normal.c_str())) {
    if (known) *known = existing;
  } else {
    added = new CBlockedSeller(normal.c_str());
    BlockedSellers.Add(added);
    SaveBlockedSellers();
  }
  ReleaseLock(kLockSettings);
  later.Write();
  return added;
}

int CAppSettings::DeleteBlockedSeller(CBlockedSeller* seller) {
  if (!seller) return 0;
  // Numbered as in AddBlockedSeller.
  CProfileWriteBatch batch;
  CSectionFilesLater later;
  if (!AcquireLock(kLockSettings)) return 0;
  batch.StampCopy();
  int found = BlockedSellers.IndexOf(seller) >= 0 ? 1 : 0;
  if (found) {
    BlockedSellers.Remove(seller);
    SaveBlockedSellers();
  }
  ReleaseLock(kLockSettings);
  later.Write();
  return found;
}

std::string CAppSettings::GetBlockedAuctionsPath() const {
  char path[MAX_PATH];
  SafeFormat(path, sizeof(path), "%s\\%s", m_settingsFolder.c_str(), kBlockedAuctionsFile);
  return path;
}

int CAppSettings::LoadBlockedAuctions() {
  BlockedAuctions.clear();
  FILE* file = std::fopen(GetBlockedAuctionsPath().c_str(), "rb");
  if (!file) return 0;
  std::string line;
  auto take = [&] {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.size() > kBlockedAuctionReadChars) line.resize(kBlockedAuctionReadChars);
    BlockedAuctions.push_back(line);
    line.clear();
  };
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') take();
  }
  if (!line.empty()) take();
  std::fclose(file);
  return 1;
}

int CAppSettings::SaveBlockedAuctions() const {
  std::string data;
  for (const std::string& entry : BlockedAuctions) {
    data.append(entry, 0, kBlockedAuctionWriteChars);
    // The file has always been a Windows text file.
    data.append("\r\n");
  }
  return ReplaceFileAtomically(GetBlockedAuctionsPath(), data);
}

int CAppSettings::IsBlockedAuction(const char* itemNumber) const {
  if (!itemNumber || !*itemNumber) return 0;
  for (const std::string& entry : BlockedAuctions)
    if (entry == itemNumber) return 1;
  return 0;
}
