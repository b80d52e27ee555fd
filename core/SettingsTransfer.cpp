/*
 * Moves chosen settings groups between the live settings and an INI file by way of a work file,
 * "export.ini" in the settings folder. ExportSettings clears the work file and writes each checked
 * group into sections whose names begin with "export". It then flushes the system's cache for that
 * file and copies it to the chosen file. OpenSettingsFile checks that a file has INI shape, copies
 * it into the work file and reports which groups it holds; ImportSettings then merges the checked
 * groups into the live lists and discards the work file, so the open must come first.
 * ImportOldSettings reads much the same groups from a registry profile, and ReadCustomImportFile
 * turns "number;price" lines into item entries.
 */
#include "core/SettingsTransfer.h"

#include "base/HookCensus.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "auctions/ItemEntry.h"
#include "base/EventLog.h"
#include "base/ItemNumber.h"
#include "base/Money.h"
#include "base/ObjectList.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "settings/AppSettings.h"
#include "settings/MailOptions.h"
#include "settings/BlockedSeller.h"
#include "settings/EbayAccount.h"
#include "settings/ImportTask.h"
#include "settings/OptionTable.h"
#include "settings/ProfileSink.h"
#include "settings/ProfileStore.h"
#include "settings/StoredField.h"
#include "system/AtomicFileWriter.h"
#include "settings/SettingsSaveNotice.h"

namespace {

// Names both the work file ("<settings folder>\export.ini") and the first part of every section
// written and read, so the scheduled group lives in "export\Scheduled".
constexpr const char* kWorkName = "export";
// One less than the buffer sizes they come from; imported mail texts and deciphered account fields
// are cut to these many characters.
constexpr size_t kMailChars = AppOptions::kMailTextSize - 1;
constexpr size_t kAccountChars = CEbayAccount::kTextSize - 1;
// In a custom import file, a line that grows past 255 bytes is skipped whole, a number or price
// field over 31 characters is refused, and a line shorter than 5 characters after trimming is
// ignored.
constexpr size_t kCustomLineChars = 255;
constexpr size_t kCustomFieldChars = 31;
constexpr int kMinCustomLineChars = 5;

// One row per group, read by group number: the name shown, the section under the work name, and
// the key whose nonzero value tells OpenSettingsFile that the file holds the group. Both
// favourites groups share the "Favorites" section and are told apart by their own size keys.
const SettingsGroupRow kGroups[kSettingsGroupCount] = {
    {"Favorites search", "Favorites", "SizeSearch"}, {"Favorites seller", "Favorites", "SizeSeller"},
    {"Scheduled import", "Scheduled", "Size"},       {"Blocked sellers", "BlockedSellers", "Size"},
    {"Users", "Options\\Users", "UsersCount"},       {"Auto delete", "Options\\AutoDelete", "AutoDelete"},
    {"Colors", "Views\\Grid", "GridBgColor"},        {"Alerts", "Options\\Alerts", "ExportAlert"},
};

// The mail options are copied and set whole under lock #5 (the alert
// thread copies them at every send).
struct MailText {
  const char* key;
  std::string MailOptions::*field;
};
// The four plain mail strings as key and member pairs, so export and import walk them in one loop;
// the password and the numbers are handled one by one.
const MailText kMailTexts[] = {{"eMailSendTo", &MailOptions::SendTo},
                               {"eMailSendFrom", &MailOptions::SendFrom},
                               {"eMailServer", &MailOptions::Server},
                               {"eMailUser", &MailOptions::User}};

// kGroupUsers, for example, gives "export\Options\Users".
std::string ExportSection(int group) {
  return std::string(kWorkName) + "\\" + kGroups[group].Section;
}

bool Checked(unsigned groups, int group) {
  return (groups & GroupBit(group)) != 0;
}

// Each byte goes through unsigned char before tolower, because a negative char value is undefined
// for tolower.
std::string Lowered(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The system keeps profile files it has read in a cache that a plain delete
// does not empty; removing every section first leaves nothing to come back.
void ClearWorkFile(const std::string& path) {
  // The names come back as a list of strings each ended by a null, with an empty string last; n
  // counts the characters copied, and the loop stops at n or at the empty string.
  std::vector<char> names(32768);
  DWORD n = ::GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), path.c_str());
  std::vector<std::string> sections;
  for (const char* p = names.data(); p < names.data() + n && *p; p += std::strlen(p) + 1)
    sections.push_back(p);
  for (const std::string& section : sections)
    ::WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, path.c_str());
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
  ::DeleteFileA(path.c_str());
}

// Any other type gives -1, which the export and the file import treat as under neither checkbox:
// such a favourite is taken whenever either favourites group is checked.
int FavoriteGroup(int type) {
  if (type == kSellerFavoriteType) return kGroupFavoritesSeller;
  if (type == kSearchFavoriteType) return kGroupFavoritesSearch;
  return -1;
}

// The options are copied whole under the lock; when they are busy nothing is written, not even the
// "ExportAlert" marker, so a later open does not report the alerts group. Only the password is
// enciphered.
void WriteMailValues(CAppSettings& settings, const char* section) {
  MailOptions mail;
  if (!CopyMailOptions(settings, &mail)) {
    LogEvent(kLogErrors, 0, nullptr, -1, 0, 0, "%s", "The mail settings were busy: they were not exported");
    return;
  }
  WriteProfileIntEx(section, "ExportAlert", 1);
  for (const MailText& text : kMailTexts) WriteProfileStringEx(section, text.key, (mail.*text.field).c_str());
  WriteProfileStringEx(section, "eMailPass", EncipherStoredField(mail.Pass.c_str()).c_str());
  WriteProfileIntEx(section, "eMailServerPort", mail.ServerPort);
  WriteProfileIntEx(section, "eMailUseSSL", mail.UseSSL);
  WriteProfileIntEx(section, "eMailUseAuth", mail.UseAuth);
  WriteProfileIntEx(section, "eMailPlainText", mail.PlainText);
}

void ExportGroups(CAppSettings& settings, unsigned groups) {
  // Both favourites groups go into one section under a running index, so skipped favourites leave
  // no gaps. With 3 search and 2 seller favourites and only sellers checked, Size is 2, SizeSearch
  // 0 and SizeSeller 2; favourites of another type count only toward Size.
  if (Checked(groups, kGroupFavoritesSearch) || Checked(groups, kGroupFavoritesSeller)) {
    std::string section = ExportSection(kGroupFavoritesSearch);
    CProfileStoreSink sink(section.c_str());
    int written = 0, search = 0, seller = 0;
    for (CObject* object : settings.Favorites) {
      auto* favorite = static_cast<const CImportSource*>(object);
      int group = FavoriteGroup(favorite->Type);
      if (group >= 0 && !Checked(groups, group)) continue;
      favorite->SaveSource(sink, written++, 1);
      if (group == kGroupFavoritesSearch) ++search;
      if (group == kGroupFavoritesSeller) ++seller;
    }
    sink.WriteInt("Size", written);
    sink.WriteInt("SizeSearch", search);
    sink.WriteInt("SizeSeller", seller);
  }
  if (Checked(groups, kGroupScheduled)) {
    std::string section = ExportSection(kGroupScheduled);
    CProfileStoreSink sink(section.c_str());
    // Size is written first, then each task at its own index.
    sink.WriteInt("Size", settings.Scheduled.GetSize());
    for (int i = 0; i < settings.Scheduled.GetSize(); ++i)
      static_cast<const CImportTask*>(settings.Scheduled.GetAt(i))->SaveToProfile(sink, i, 1);
  }
  if (Checked(groups, kGroupBlockedSellers)) {
    std::string section = ExportSection(kGroupBlockedSellers);
    WriteProfileIntEx(section.c_str(), "Size", settings.BlockedSellers.GetSize());
    for (int i = 0; i < settings.BlockedSellers.GetSize(); ++i)
      WriteProfileStringIdx(
          section.c_str(), "Name", i,
          static_cast<const CBlockedSeller*>(settings.BlockedSellers.GetAt(i))->Name.c_str());
  }
  if (Checked(groups, kGroupUsers)) {
    std::string section = ExportSection(kGroupUsers);
    // The dialog runs on the UI thread, the list's only writer.
    const CUiAccounts accounts = settings.ReadAccountsOnUiThread();
    for (int i = 0; i < accounts.GetSize(); ++i) {
      auto* account = static_cast<const CEbayAccount*>(accounts.List().GetAt(i));
      WriteProfileStringIdx(section.c_str(), "UserName", i, EncipherStoredField(account->UserName).c_str());
      WriteProfileStringIdx(section.c_str(), "UserPass", i, EncipherStoredField(account->Password).c_str());
      if (account->IsDefault) WriteProfileIntEx(section.c_str(), "DefaultUser", i);
    }
    WriteProfileIntEx(section.c_str(), "UsersCount", accounts.GetSize());
  }
  if (Checked(groups, kGroupAutoDelete)) {
    std::string section = ExportSection(kGroupAutoDelete);
    WriteProfileIntEx(section.c_str(), "AutoDelete", settings.AutoDelete);
    WriteProfileIntEx(section.c_str(), "AutoDeleteDays", settings.AutoDeleteDays);
    WriteProfileIntEx(section.c_str(), "AutoDeleteType", settings.AutoDeleteType);
    WriteProfileIntEx(section.c_str(), "DeletedItemsDays", settings.DeletedItemsDays);
  }
  if (Checked(groups, kGroupColors)) {
    std::string section = ExportSection(kGroupColors);
    char key[32];
    WriteProfileIntEx(section.c_str(), "GridBgColor", static_cast<int>(settings.GridBgColor));
    for (const GridStateColor& color : settings.GridColors) {
      // One key pair per grid state; state 3 gives "TextColor#3" and "BgColor#3".
      SafeFormat(key, sizeof(key), "TextColor#%d", color.State);
      WriteProfileIntEx(section.c_str(), key, static_cast<int>(color.Text));
      SafeFormat(key, sizeof(key), "BgColor#%d", color.State);
      WriteProfileIntEx(section.c_str(), key, static_cast<int>(color.Background));
    }
    // The font is stored as the raw bytes of the structure; the import reads it back into a
    // LOGFONTA.
    WriteProfileStructEx(section.c_str(), "Fonts", &settings.UserGridFont, sizeof(settings.UserGridFont));
    WriteProfileIntEx(section.c_str(), "GridLines", settings.GridLines);
  }
  if (Checked(groups, kGroupAlerts)) {
    std::string section = ExportSection(kGroupAlerts);
    // The alert hook is optional; without it only the mail values are written.
    if (GetSettingsTransferServices().SaveAlertSettings)
      GetSettingsTransferServices().SaveAlertSettings(section.c_str());
    WriteMailValues(settings, section.c_str());
  }
}

// A file in INI form: every line blank, a comment, a "[section]" or a
// "key=value".
bool LooksLikeIni(const std::string& data) {
  size_t at = 0;
  bool any = false;
  while (at < data.size()) {
    size_t end = data.find('\n', at);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    line.erase(0, first);
    if (line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return false;
      any = true;
      continue;
    }
    if (line.find('=') == std::string::npos || line[0] == '=') return false;
  }
  return any;
}

// The result is the highest of the stored counter and every id in the list. With a counter of 10
// and a list that reaches 14 it gives 14, so the first new id is 15.
int NextFavoriteId(const CAppSettings& settings) {
  // Ids must stay unique; the stored counter may be behind the list.
  int next = GetProfileCountEx("Favorites", "Count", kProfileCounterLimit);
  for (CObject* object : settings.Favorites) next = std::max(next, static_cast<CImportSource*>(object)->ID);
  return next;
}

// Appends new favourites with their parents remapped to the new ids (0 when
// the parent was not taken), under lock #5. Returns the number appended.
int AppendFavorites(CAppSettings& settings, std::vector<CImportSource*>& taken,
                    const std::map<int, int>& newIds, int lastId) {
  if (taken.empty()) return 0;
  // The id counter is written once lock #5 is let go, numbered as a copy
  // of the settings made here: a save that copied the favourites before
  // does not put an older count over it.
  CProfileWriteBatch batch;
  if (!settings.Lock(kLockSettings)) {
    for (CImportSource* favorite : taken) delete favorite;
    taken.clear();
    return 0;
  }
  batch.StampCopy();
  for (CImportSource* favorite : taken) {
    auto parent = newIds.find(favorite->Parent);
    favorite->Parent = parent != newIds.end() ? parent->second : 0;
    settings.Favorites.Add(favorite);
  }
  // lastId is the last id handed out, so the next import starts above it.
  WriteProfileIntEx("Favorites", "Count", lastId);
  settings.Unlock(kLockSettings);
  batch.Commit();
  int count = static_cast<int>(taken.size());
  taken.clear();
  return count;
}

// The match ignores case: both sides are lowered before they are compared.
bool AccountKnown(const CAppSettings& settings, const std::string& name) {
  std::string lowered = Lowered(name);
  for (CObject* object : settings.ReadAccountsOnUiThread().List())
    if (Lowered(static_cast<CEbayAccount*>(object)->UserName) == lowered) return true;
  return false;
}

// False for an empty name, a name already known in any case, or a lock that cannot be had. The
// name is stored lowered, and the account is deleted here unless the settings took it.
bool AddAccount(CAppSettings& settings, const std::string& name, const std::string& password) {
  if (name.empty() || AccountKnown(settings, name)) return false;
  auto* account = new CEbayAccount;
  account->SetUserName(Lowered(name).c_str());
  account->SetPassword(password.c_str());
  // Appended under lock #5: the workers copy accounts from the list while
  // the import runs. Without the lock the account is not added.
  if (!settings.AddAccount(account)) {
    delete account;
    return false;
  }
  return true;
}

// Both callers hold lock #5 around their loops; a name already blocked returns false and is not
// counted.
bool AddBlockedSeller(CAppSettings& settings, const std::string& name) {
  if (name.empty() || settings.FindBlockedSeller(name.c_str())) return false;
  settings.BlockedSellers.Add(new CBlockedSeller(name.c_str()));
  return true;
}

// An exact, case-sensitive match, unlike the checks for accounts and favourites. Tasks added
// earlier in the same loop count too, so a name repeated in the file is taken once.
bool ScheduledNameUsed(const CAppSettings& settings, const std::string& name) {
  for (CObject* object : settings.Scheduled)
    if (static_cast<CImportTask*>(object)->Name == name) return true;
  return false;
}

// The alert group's mail values; the password may be stored either way.
void ImportMailValues(CAppSettings& settings, const char* section) {
  MailOptions mail;
  if (!CopyMailOptions(settings, &mail)) {
    LogEvent(kLogErrors, 0, nullptr, -1, 0, 0, "%s", "The mail settings were busy: they were not imported");
    return;
  }
  for (const MailText& text : kMailTexts) {
    std::string& field = mail.*text.field;
    field = GetProfileStringEx(section, text.key, field.c_str()).substr(0, kMailChars);
  }
  // The password is replaced only when the file has a non-empty one; ReadProfileSecret reads
  // either stored form.
  if (!GetProfileStringEx(section, "eMailPass", "").empty())
    mail.Pass = ReadProfileSecret(section, "eMailPass", kMailChars);
  mail.ServerPort = GetProfileIntEx(section, "eMailServerPort", 25);
  mail.UseSSL = GetProfileIntEx(section, "eMailUseSSL", mail.UseSSL);
  mail.UseAuth = GetProfileIntEx(section, "eMailUseAuth", mail.UseAuth);
  mail.PlainText = GetProfileIntEx(section, "eMailPlainText", mail.PlainText);
  // The whole set is written back in one call under the lock; when it is busy the log says so and
  // nothing changes.
  if (!SetMailOptions(settings, mail))
    LogEvent(kLogErrors, 0, nullptr, -1, 0, 0, "%s", "The mail settings were busy: they were not imported");
}

// The reader and its context let the same four keys come from the work file (ReadStoreInt, no
// context) or from the old registry profile (ReadOldInt with an OldProfile). Each current value is
// the default, so a missing key leaves it as it is.
void ReadAutoDelete(CAppSettings& settings,
                    int (*read)(const char* section, const char* key, int def, void* ctx),
                    const char* section, void* ctx) {
  settings.AutoDelete = read(section, "AutoDelete", settings.AutoDelete, ctx);
  settings.AutoDeleteDays = read(section, "AutoDeleteDays", settings.AutoDeleteDays, ctx);
  settings.AutoDeleteType = read(section, "AutoDeleteType", settings.AutoDeleteType, ctx);
  settings.DeletedItemsDays = read(section, "DeletedItemsDays", settings.DeletedItemsDays, ctx);
}

int ReadStoreInt(const char* section, const char* key, int def, void*) {
  return GetProfileIntEx(section, key, def);
}

// Only spaces and tabs count as blanks; a text of nothing but blanks gives an empty string.
std::string TrimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A price text as whole cents; 0 for a text that is not a non-negative number.
int ReadPrice(const std::string& text) {
  // Only digits and dots pass the filter, so "-1" and "1,50" give 0. strtod must use the whole
  // text, so "1.2.3" (it stops at the second dot) and "." (it converts nothing) also give 0.
  if (text.empty() || text.size() > kCustomFieldChars) return 0;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return 0;
  char* end = nullptr;
  double amount = std::strtod(text.c_str(), &end);
  if (end == nullptr || *end != '\0' || amount < 0) return 0;
  return AmountToCents(amount);
}

// Trailing blanks are cut, and a ';' is appended so the last field always ends in one.
// "123456789012;4.99" gives number "123456789012" and price "4.99". A line with no ';' becomes
// "123456789012;", finds no second ';', and gets price 0.
void TakeCustomLine(std::string line, int groupId, CObjectList& entries) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  if (static_cast<int>(line.size()) < kMinCustomLineChars) return;
  if (line.back() != ';') line += ';';
  size_t first = line.find(';');
  std::string number = TrimBlanks(line.substr(0, first));
  size_t second = line.find(';', first + 1);
  std::string price =
      second == std::string::npos ? std::string() : TrimBlanks(line.substr(first + 1, second - first - 1));
  // A cut number would name another auction.
  if (number.size() > kCustomFieldChars || !IsItemNumber(number.c_str())) return;
  // The entry takes the number both as its item number and as its text; Spare holds the price in
  // cents.
  auto* entry = new CItemEntry;
  SafeFormat(entry->ItemNumber, sizeof(entry->ItemNumber), "%s", number.c_str());
  entry->Text = number;
  entry->GroupId = groupId;
  entry->Spare = ReadPrice(price);
  entries.Add(entry);
}

// The previous version's registry profile, read only.
class OldProfile {
public:
  explicit OldProfile(const char* key) : m_key(key ? key : "") {}
  int GetInt(const char* section, const char* name, int def) const {
    HKEY key = Open(section);
    if (!key) return def;
    DWORD value = 0, type = 0, size = sizeof(value);
    // Only a REG_DWORD value is taken; any other type returns the default.
    LONG r = ::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    ::RegCloseKey(key);
    return r == ERROR_SUCCESS && type == REG_DWORD ? static_cast<int>(value) : def;
  }
  std::string GetString(const char* section, const char* name, const char* def) const {
    HKEY key = Open(section);
    if (!key) return def;
    DWORD type = 0, size = 0;
    std::string out;
    // The first query asks only for the size; the second fills a buffer of that size. Trailing
    // nulls are removed, because the stored size counts the terminator.
    LONG r = ::RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    if (r == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
      out.resize(size);
      r = ::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out.data()), &size);
      // When the second query fails, the buffer is emptied and r keeps the failure, so the default
      // is returned.
      out.resize(r == ERROR_SUCCESS ? size : 0);
      while (!out.empty() && out.back() == '\0') out.pop_back();
    } else {
      r = ERROR_FILE_NOT_FOUND;
    }
    ::RegCloseKey(key);
    return r == ERROR_SUCCESS ? out : std::string(def);
  }
  // The pattern takes the index, so "Name%d" with 3 reads "Name3" and "UserName#%d" reads
  // "UserName#3"; a missing value reads as "".
  std::string GetStringIdx(const char* section, const char* pattern, int index) const {
    char name[64];
    SafeFormat(name, sizeof(name), pattern, index);
    return GetString(section, name, "");
  }
  int GetIntIdx(const char* section, const char* pattern, int index, int def) const {
    char name[64];
    SafeFormat(name, sizeof(name), pattern, index);
    return GetInt(section, name, def);
  }

private:
  // Null when the key cannot be opened for reading, which sends every getter to its default; the
  // getters close the keys they get.
  HKEY Open(const char* section) const {
    HKEY key = nullptr;
    std::string path = m_key + "\\" + section;
    return ::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS ? key
                                                                                                : nullptr;
  }
  std::string m_key;
};

// The previous version's default account ("DefaultUser", an index into its
// accounts) becomes the default here, imported or already known by name,
// unless an account is the default already: an import never takes the
// user's present choice away. Under lock #5, which the account readers take.
void TakeOldDefaultAccount(CAppSettings& settings, const OldProfile& old, const char* section) {
  // The index must fall inside the old UsersCount: with 3 accounts, DefaultUser 2 reads
  // "UserName#2", while 3 or the missing-key -1 returns at once.
  const int index = old.GetInt(section, "DefaultUser", -1);
  if (index < 0 || index >= old.GetInt(section, "UsersCount", 0)) return;
  const std::string name =
      Lowered(DecipherStoredField(old.GetStringIdx(section, "UserName#%d", index), kAccountChars));
  // The name is lowered as AddAccount stored it, so an account just imported matches. This is why
  // ImportOldSettings calls it after the accounts loop.
  if (name.empty() || !settings.Lock(kLockSettings)) return;
  // The UI thread's own read; the change is made under lock #5.
  const CUiAccounts accounts = settings.ReadAccountsOnUiThread();
  // Only when no account is the default does the first account whose lowered name matches get
  // marked.
  if (accounts.GetDefaultAccount(0) == nullptr) {
    for (CObject* object : accounts.List()) {
      auto* account = static_cast<CEbayAccount*>(object);
      if (Lowered(account->UserName) != name) continue;
      account->IsDefault = 1;
      break;
    }
  }
  settings.Unlock(kLockSettings);
}

int ReadOldInt(const char* section, const char* key, int def, void* ctx) {
  // ctx is the OldProfile that ImportOldSettings passes to ReadAutoDelete.
  return static_cast<const OldProfile*>(ctx)->GetInt(section, key, def);
}

}  // namespace

const SettingsGroupRow& GetSettingsGroup(int group) {
  // Any number outside the table falls back to row 0, so -1 or kSettingsGroupCount gives the
  // "Favorites search" row.
  return kGroups[group >= 0 && group < kSettingsGroupCount ? group : 0];
}

SettingsTransferServices& GetSettingsTransferServices() {
  // A function-local static, made on the first call and shared by export, import and the census
  // below; its hooks stay empty until set.
  static SettingsTransferServices services;
  return services;
}

std::string FormatTransferMessage(int result, const char* file) {
  char text[400];
  switch (result) {
    case kTransferCannotOpen: SafeFormat(text, sizeof(text), "Unable to open file %s", file); break;
    case kTransferCannotCreate: SafeFormat(text, sizeof(text), "Unable to create file %s", file); break;
    case kTransferNotIni: SafeFormat(text, sizeof(text), "%s holds no settings to import", file); break;
    // kTransferOk and any code without a message give an empty string.
    default: return std::string();
  }
  return text;
}

std::string GetTransferWorkFile(const CAppSettings& settings) {
  char path[MAX_PATH];
  // "<settings folder>\export.ini", held to MAX_PATH characters.
  SafeFormat(path, sizeof(path), "%s\\%s.ini", settings.GetSettingsFolder().c_str(), kWorkName);
  return path;
}

int ExportSettings(CAppSettings& settings, unsigned groups, const char* file) {
  std::string work = GetTransferWorkFile(settings);
  // The work file is cleared first so that sections left by an earlier export or open do not join
  // this one.
  ClearWorkFile(work);
  ExportGroups(settings, groups);
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, work.c_str());
  std::string data;
  ReadFileWhole(work, data);
  // A null or empty target name and a failed write both give kTransferCannotCreate; the work file
  // is cleared either way.
  int result = file && *file && WriteFileReplacing(file, data) == 0 ? kTransferOk : kTransferCannotCreate;
  ClearWorkFile(work);
  return result;
}

int OpenSettingsFile(CAppSettings& settings, const char* file, unsigned* found) {
  // found is zeroed first, so a caller sees no groups after any failure.
  if (found) *found = 0;
  std::string data;
  if (!file || !ReadFileWhole(file, data)) return kTransferCannotOpen;
  // Data that fails the INI check returns before the work file is touched.
  if (!LooksLikeIni(data)) return kTransferNotIni;
  std::string work = GetTransferWorkFile(settings);
  ClearWorkFile(work);
  if (WriteFileReplacing(work, data) != 0) return kTransferCannotOpen;
  unsigned mask = 0;
  // A group counts as present when its marker key is nonzero. A file with "[export\Scheduled]" and
  // "Size=2" sets the scheduled bit, and "Size=0" does not. Both favourites groups probe the same
  // section through their own keys.
  for (int group = 0; group < kSettingsGroupCount; ++group)
    if (GetProfileIntEx(ExportSection(group).c_str(), kGroups[group].MarkerKey, 0) != 0)
      mask |= GroupBit(group);
  if (found) *found = mask;
  return kTransferOk;
}

void DiscardSettingsFile(CAppSettings& settings) {
  ClearWorkFile(GetTransferWorkFile(settings));
}

bool IsFavoriteKnown(const CAppSettings& settings, const CImportSource& favorite) {
  // A match needs the same type and source and a name equal regardless of case; id, URL and parent
  // are not compared.
  for (CObject* object : settings.Favorites) {
    auto* live = static_cast<const CImportSource*>(object);
    if (live->Type == favorite.Type && live->Source == favorite.Source &&
        ::lstrcmpiA(live->Name.c_str(), favorite.Name.c_str()) == 0)
      return true;
  }
  return false;
}

// Favourites and scheduled tasks are merged first and saved together in one SaveImportLists call.
// Blocked sellers, accounts, auto delete, colours and alerts follow, then one settings save, and
// the work file is discarded. Each list item counts 1 toward the result, as does each of auto
// delete, colours and alerts.
int ImportSettings(CAppSettings& settings, unsigned groups, HWND owner, SettingsNoticeTell tell) {
  if (!tell) tell = &TellSettingsByBalloon;
  int taken = 0;
  bool listsChanged = false;
  if (Checked(groups, kGroupFavoritesSearch) || Checked(groups, kGroupFavoritesSeller)) {
    std::string section = ExportSection(kGroupFavoritesSearch);
    int count = GetProfileCountEx(section.c_str(), "Size", kProfileListLimit);
    int nextId = NextFavoriteId(settings);
    std::vector<CImportSource*> fresh;
    std::map<int, int> newIds;
    for (int i = 0; i < count; ++i) {
      // A slot whose stored ID is 0 is skipped before anything is made.
      if (GetProfileIntIdx(section.c_str(), "ID", i, 0) == 0) continue;
      auto* favorite = new CImportSource;
      favorite->LoadSource(section.c_str(), i);
      int group = FavoriteGroup(favorite->Type);
      bool known = false;
      // Duplicates inside the file are dropped as well, keeping the first one.
      for (CImportSource* other : fresh)
        known = known || (other->Type == favorite->Type && other->Source == favorite->Source &&
                          ::lstrcmpiA(other->Name.c_str(), favorite->Name.c_str()) == 0);
      if (favorite->Name.empty() || (group >= 0 && !Checked(groups, group)) || known ||
          IsFavoriteKnown(settings, *favorite)) {
        delete favorite;
        continue;
      }
      // Ids are renumbered above the highest in use, and the map carries the file's ids to the new
      // ones for the parent remap. With nextId 14, file ids 3 and 4 become 15 and 16, and a child
      // whose parent is 3 gets 15.
      newIds[favorite->ID] = ++nextId;
      favorite->ID = nextId;
      fresh.push_back(favorite);
    }
    int added = AppendFavorites(settings, fresh, newIds, nextId);
    taken += added;
    listsChanged = listsChanged || added > 0;
  }
  if (Checked(groups, kGroupScheduled)) {
    std::string section = ExportSection(kGroupScheduled);
    int count = GetProfileCountEx(section.c_str(), "Size", kProfileListLimit);
    // The whole loop runs under one hold of lock #5. When the lock cannot be had no task is taken,
    // but listsChanged is still set, so the lists are saved anyway.
    if (settings.Lock(kLockSettings)) {
      for (int i = 0; i < count; ++i) {
        auto* task = new CImportTask;
        task->LoadFromProfile(section.c_str(), i);
        task->Sheduled = 1;
        if (task->Name.empty() || ScheduledNameUsed(settings, task->Name)) {
          delete task;
          continue;
        }
        // Taken as stored: a period that breaks the rule keeps its task,
        // which never runs by it, and the log names it now.
        task->CheckPeriod();
        settings.Scheduled.Add(task);
        ++taken;
      }
      settings.Unlock(kLockSettings);
    }
    listsChanged = true;
  }
  // One save covers both lists, after both merges.
  if (listsChanged)
    settings.SaveImportLists(1, CAppSettings::kSaveFavorites | CAppSettings::kSaveScheduled, 1);
  if (Checked(groups, kGroupBlockedSellers)) {
    std::string section = ExportSection(kGroupBlockedSellers);
    int count = GetProfileCountEx(section.c_str(), "Size", kProfileListLimit);
    if (settings.Lock(kLockSettings)) {
      for (int i = 0; i < count; ++i)
        taken += AddBlockedSeller(settings, GetProfileStringIdx(section.c_str(), "Name", i, "")) ? 1 : 0;
      settings.Unlock(kLockSettings);
    }
  }
  if (Checked(groups, kGroupUsers)) {
    std::string section = ExportSection(kGroupUsers);
    // AddAccount takes lock #5 for each account by itself, so this loop holds no lock.
    int count = GetProfileCountEx(section.c_str(), "UsersCount", kProfileAccountLimit);
    for (int i = 0; i < count; ++i) {
      std::string name =
          DecipherStoredField(GetProfileStringIdx(section.c_str(), "UserName", i, ""), kAccountChars);
      std::string pass =
          DecipherStoredField(GetProfileStringIdx(section.c_str(), "UserPass", i, ""), kAccountChars);
      taken += AddAccount(settings, name, pass) ? 1 : 0;
    }
  }
  if (Checked(groups, kGroupAutoDelete)) {
    // Keys missing from the file keep their current values, and the group counts as taken anyway.
    ReadAutoDelete(settings, &ReadStoreInt, ExportSection(kGroupAutoDelete).c_str(), nullptr);
    ++taken;
  }
  if (Checked(groups, kGroupColors)) {
    std::string section = ExportSection(kGroupColors);
    char key[32];
    // Each colour falls back to its current value, so a missing key changes nothing.
    settings.GridBgColor = static_cast<COLORREF>(
        GetProfileIntEx(section.c_str(), "GridBgColor", static_cast<int>(settings.GridBgColor)));
    for (GridStateColor& color : settings.GridColors) {
      SafeFormat(key, sizeof(key), "TextColor#%d", color.State);
      color.Text = static_cast<COLORREF>(GetProfileIntEx(section.c_str(), key, static_cast<int>(color.Text)));
      SafeFormat(key, sizeof(key), "BgColor#%d", color.State);
      color.Background =
          static_cast<COLORREF>(GetProfileIntEx(section.c_str(), key, static_cast<int>(color.Background)));
    }
    LOGFONTA font = {};
    // The font is taken only when its bytes were read and the face name is not empty; the last
    // byte is forced to null so the name always ends.
    if (GetProfileStructEx(section.c_str(), "Fonts", &font, sizeof(font)) && font.lfFaceName[0]) {
      font.lfFaceName[sizeof(font.lfFaceName) - 1] = '\0';
      settings.UserGridFont = font;
    }
    settings.GridLines = GetProfileIntEx(section.c_str(), "GridLines", settings.GridLines);
    ++taken;
  }
  if (Checked(groups, kGroupAlerts)) {
    std::string section = ExportSection(kGroupAlerts);
    if (GetSettingsTransferServices().LoadAlertSettings)
      GetSettingsTransferServices().LoadAlertSettings(section.c_str());
    ImportMailValues(settings, section.c_str());
    // The mail settings are saved by themselves, and a failure is told to the user with its own
    // message.
    const SettingsSaveResult mailSaved = settings.SaveMailSettings();
    if (!mailSaved.Saved()) tell(owner, mailSaved.UserMessage(settings.GetSettingsFolder(), "mail settings"));
    ++taken;
  }
  SaveSettingsTellingUser(settings, 1, 1, owner, tell);
  DiscardSettingsFile(settings);
  return taken;
}

// The file is read byte by byte in binary mode, so a '\r' stays in the line until finish strips
// it. Once 256 bytes are held, any further byte before the newline marks the line too long.
// Entries are appended to the caller's list.
int ReadCustomImportFile(const char* file, int groupId, CObjectList& entries) {
  FILE* in = file ? std::fopen(file, "rb") : nullptr;
  if (!in) return kTransferCannotOpen;
  std::string line;
  bool tooLong = false;
  int c;
  auto finish = [&] {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // A line that does not fit is skipped whole, not read as two lines.
    if (!tooLong) TakeCustomLine(line, groupId, entries);
    line.clear();
    tooLong = false;
  };
  while ((c = std::fgetc(in)) != EOF) {
    if (c == '\n') {
      finish();
      continue;
    }
    if (line.size() >= kCustomLineChars + 1)
      tooLong = true;
    else
      line.push_back(static_cast<char>(c));
  }
  // A last line with no newline at its end is still handled, including one marked too long.
  if (!line.empty() || tooLong) finish();
  std::fclose(in);
  return kTransferOk;
}

int ImportOldSettings(CAppSettings& settings, unsigned groups, const char* profileKey, HWND owner,
                      SettingsNoticeTell tell) {
  // Reads the old profile's own section and key names, which differ from the file format; no work
  // file is used here.
  OldProfile old(profileKey);
  int taken = 0;
  std::vector<CImportSource*> fresh;
  std::map<int, int> newIds;
  int nextId = NextFavoriteId(settings);
  // Search and seller favourites are gathered into one batch and appended once, under one id
  // sequence.
  if (Checked(groups, kGroupFavoritesSearch)) {
    const char* section = "Imports\\Favorites";
    int count = old.GetInt(section, "Size", 0);
    for (int i = 0; i < count; ++i) {
      std::string name = old.GetStringIdx(section, "Name%d", i);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (name.empty()) continue;
      auto* favorite = new CImportSource;
      favorite->Name = name;
      favorite->Type = kSearchFavoriteType;
      favorite->Source = old.GetIntIdx(section, "Type%d", i, 0);
      // The duplicate check runs before the rest is read, using the name, the search type and the
      // source taken from the old "Type" key.
      if (IsFavoriteKnown(settings, *favorite)) {
        delete favorite;
        continue;
      }
      int oldId = old.GetIntIdx(section, "ID%d", i, 0);
      favorite->Parent = old.GetIntIdx(section, "Parent%d", i, 0);
      favorite->Url = old.GetStringIdx(section, "URL%d", i);
      favorite->Limit = old.GetIntIdx(section, "Limit%d", i, 0);
      favorite->GroupID = old.GetIntIdx(section, "Group%d", i, -1);
      favorite->ID = ++nextId;
      // Only search favourites with a nonzero old id enter the map, so only their children can
      // keep a parent.
      if (oldId != 0) newIds[oldId] = nextId;
      fresh.push_back(favorite);
    }
  }
  if (Checked(groups, kGroupFavoritesSeller)) {
    const char* section = "Imports\\FavoriteSellers";
    int count = old.GetInt(section, "Count", 0);
    for (int i = 0; i < count; ++i) {
      std::string name = old.GetStringIdx(section, "Name%d", i);
      if (name.empty()) continue;
      auto* favorite = new CImportSource;
      favorite->Name = name;
      // A seller favourite takes its name as its URL too.
      favorite->Url = name;
      favorite->Type = kSellerFavoriteType;
      bool known = false;
      // A seller counts as known by type and name alone, ignoring case; the source is not
      // compared.
      for (CObject* object : settings.Favorites) {
        auto* live = static_cast<CImportSource*>(object);
        known = known ||
                (live->Type == kSellerFavoriteType && ::lstrcmpiA(live->Name.c_str(), name.c_str()) == 0);
      }
      if (known) {
        delete favorite;
        continue;
      }
      favorite->Limit = old.GetIntIdx(section, "Limit%d", i, 0);
      favorite->CurrentPageOnly = old.GetIntIdx(section, "CurrentPageOnly%d", i, 0);
      favorite->ID = ++nextId;
      fresh.push_back(favorite);
    }
  }
  int added = AppendFavorites(settings, fresh, newIds, nextId);
  taken += added;
  bool listsChanged = added > 0;
  if (Checked(groups, kGroupScheduled)) {
    const char* section = "Imports\\Scheduled";
    int count = old.GetInt(section, "Size", 0);
    if (settings.Lock(kLockSettings)) {
      for (int i = 0; i < count; ++i) {
        std::string name = old.GetStringIdx(section, "Name#%d", i);
        if (name.empty() || ScheduledNameUsed(settings, name)) continue;
        auto* task = new CImportTask;
        task->Name = name;
        task->Type = old.GetIntIdx(section, "Type#%d", i, 0);
        // A task missing its time keys gets 12:00.
        task->TimeHour = old.GetIntIdx(section, "TimeHour%d", i, 12);
        task->TimeMin = old.GetIntIdx(section, "TimeMinute%d", i, 0);
        task->Url = old.GetStringIdx(section, "URL#%d", i);
        task->GroupID = old.GetIntIdx(section, "GroupID%d", i, -1);
        task->SetGroupName(old.GetStringIdx(section, "GroupName#%d", i).c_str());
        task->Login = old.GetIntIdx(section, "Login%d", i, 0);
        task->SetUser(DecipherStoredField(old.GetStringIdx(section, "User#%d", i), kAccountChars).c_str());
        task->SetPass(DecipherStoredField(old.GetStringIdx(section, "Pass#%d", i), kAccountChars).c_str());
        task->Limit = old.GetIntIdx(section, "Limit%d", i, 0);
        task->ImportOnStart = old.GetIntIdx(section, "ImportOnStart%d", i, 0);
        task->NoFixedPrice = old.GetIntIdx(section, "ImportNoFixed%d", i, 0);
        task->AlertOnNewItems = old.GetIntIdx(section, "AlertOnNewItems%d", i, 0);
        // BlockSeller is on unless the old profile says otherwise.
        task->BlockSeller = old.GetIntIdx(section, "BlockSeller%d", i, 1);
        task->CurrentPageOnly = old.GetIntIdx(section, "CurrentPageOnly%d", i, 0);
        task->Sheduled = 1;
        // Taken as stored: a period that breaks the rule keeps its task,
        // which never runs by it, and the log names it now.
        task->CheckPeriod();
        settings.Scheduled.Add(task);
        ++taken;
        listsChanged = true;
      }
      settings.Unlock(kLockSettings);
    }
  }
  // Favourites and scheduled tasks are saved together once both merges are done; the colours and
  // alerts groups are not read from the old profile.
  if (listsChanged)
    settings.SaveImportLists(1, CAppSettings::kSaveFavorites | CAppSettings::kSaveScheduled, 1);
  if (Checked(groups, kGroupBlockedSellers)) {
    const char* section = "Imports\\BlockedSellers";
    int count = old.GetInt(section, "Size", 0);
    if (settings.Lock(kLockSettings)) {
      for (int i = 0; i < count; ++i)
        taken += AddBlockedSeller(settings, old.GetStringIdx(section, "Seller%d", i)) ? 1 : 0;
      settings.Unlock(kLockSettings);
    }
  }
  if (Checked(groups, kGroupUsers)) {
    const char* section = "Options\\Users";
    int count = old.GetInt(section, "UsersCount", 0);
    for (int i = 0; i < count; ++i) {
      std::string name = DecipherStoredField(old.GetStringIdx(section, "UserName#%d", i), kAccountChars);
      std::string pass = DecipherStoredField(old.GetStringIdx(section, "UserPass#%d", i), kAccountChars);
      taken += AddAccount(settings, name, pass) ? 1 : 0;
    }
    // Runs after every account is added, so an account imported just now can become the default.
    TakeOldDefaultAccount(settings, old, section);
  }
  if (Checked(groups, kGroupAutoDelete)) {
    ReadAutoDelete(settings, &ReadOldInt, "Options\\AutoDelete", &old);
    ++taken;
  }
  SaveSettingsTellingUser(settings, 1, 1, owner, std::move(tell));
  return taken;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("SettingsTransferServices", [](CHookCensus& census) {
  // Each row names one hook of the same shared services object that export and import call, listed
  // as a root.
  const SettingsTransferServices& transfer = GetSettingsTransferServices();
  TW_HOOK_ROW(census, "SettingsTransferServices", transfer, SaveAlertSettings, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "SettingsTransferServices", transfer, LoadAlertSettings, LinkSource::kRoot, nullptr);
});
}  // namespace
