/*
 * Builds the program's settings object: it derives the data root and its BackUp, Comm, Temp, Data
 * and Settings folders and creates them, applies the option defaults and makes the site,
 * favourite, scheduled, flag and blocked-seller lists own their records. Lookups go through the
 * site table (the current site by PreferredSite, else the first), the currency of a site's
 * currency id, and a grid font that the object owns. PublishServiceOptions and ApplyCurrentSite
 * copy options and site pointers into ServiceOptions, and the destructor clears those pointers
 * again before the sites are freed. GetAppSettings makes the one global object on first use, with
 * a root that a test program may set beforehand.
 */
#include "settings/AppSettings.h"

#include "base/HookCensus.h"
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "settings/BlockedSeller.h"
#include "system/Browser.h"
#include "site/Currency.h"
#include "settings/EbayAccount.h"
#include "site/EbaySite.h"
#include "site/EbayUrls.h"
#include "settings/ImportTask.h"
#include "settings/ItemFlag.h"
#include "base/ItemNumber.h"
#include "base/Money.h"
#include "settings/OptionTable.h"
#include "system/OsVersionInfo.h"
#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"
#include "system/ServiceOptions.h"
#include "system/SystemProxy.h"
#include "system/Autostart.h"

namespace {

// The data root's folder name, placed under the application-data folder or under the program
// drive's root.
constexpr const char* kDataRootName = "Tarnwick Free";

// Guards the test root and the made flag together, so SetAppDataRootForTests either takes effect
// before the global object is built or is refused after it.
std::mutex& GlobalMutex() {
  static std::mutex m;
  return m;
}
std::string& TestRoot() {
  static std::string root;
  return root;
}
bool& GlobalMade() {
  static bool made = false;
  return made;
}

std::string ProgramPath() {
  char path[MAX_PATH] = "";
  // GetModuleFileNameA returns the buffer size when it had to truncate, so a full buffer counts as
  // a failure and the path is left empty.
  DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof(path));
  if (n == 0 || n >= sizeof(path)) path[0] = '\0';
  return path;
}

std::string JoinPath(const std::string& folder, const char* name) {
  char path[MAX_PATH];
  SafeFormat(path, sizeof(path), "%s\\%s", folder.c_str(), name);
  return path;
}

}  // namespace

std::string GetDefaultDataRoot() {
  char base[MAX_PATH] = "";
  if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base)) || !base[0]) {
    // The root of the drive that holds the program ("C:\").
    std::string program = ProgramPath();
    // Fallback when the application-data folder is unknown: "%.3s" keeps "C:\" of "C:\Prog\a.exe",
    // the trailing backslash is dropped to give "C:", and JoinPath then gives "C:\Tarnwick Free".
    SafeFormat(base, sizeof(base), "%.3s", program.c_str());
    size_t len = std::strlen(base);
    if (len && base[len - 1] == '\\') base[len - 1] = '\0';
  }
  return JoinPath(base, kDataRootName);
}

CAppSettings::CAppSettings() {
  Construct(nullptr);
}

CAppSettings::CAppSettings(const char* dataRoot) {
  // A null root here becomes an empty one, not the default: each folder is then named from the
  // drive's root ("\BackUp") and none of them is created.
  Construct(dataRoot ? dataRoot : "");
}

void CAppSettings::Construct(const char* dataRoot) {
  m_keys.RunKey = kRunKeyPath;
  m_keys.InternetSettingsKey = kInternetSettingsKey;
  m_programPath = ProgramPath();
  m_dataRoot = dataRoot ? std::string(dataRoot) : GetDefaultDataRoot();
  while (!m_dataRoot.empty() && m_dataRoot.back() == '\\') m_dataRoot.pop_back();
  m_backupFolder = JoinPath(m_dataRoot, "BackUp");
  m_commFolder = JoinPath(m_dataRoot, "Comm");
  m_tempFolder = JoinPath(m_dataRoot, "Temp");
  m_dataFolder = JoinPath(m_dataRoot, "Data");
  m_settingsFolder = JoinPath(m_dataRoot, "Settings");
  // Each folder may already exist; a failure shows later, when a file in it
  // cannot be written.
  if (!m_dataRoot.empty()) {
    // The root comes first in this list because CreateDirectoryA makes only the last part of a
    // path, so the subfolders need the root to exist already.
    for (const std::string* folder :
         {&m_dataRoot, &m_backupFolder, &m_commFolder, &m_tempFolder, &m_dataFolder, &m_settingsFolder})
      ::CreateDirectoryA(folder->c_str(), nullptr);
  }
  SafeFormat(BrowserProgram, sizeof(BrowserProgram), "%s", GetDefaultBrowser().c_str());

  SetDefaultOptions(*this, IsVistaOrLater(nullptr) ? 0 : 1);
  // The live copy is seeded from the option table's default, not from AutoRefresh, which is
  // guarded by lock #5, a lock that is not held here.
  m_liveAutoRefresh.store(FindOption("Options\\General", "AutoRefresh")->DefaultInt);
  for (int i = 0; i < kGridStateCount; ++i) GridColors[i] = DefaultGridColors()[i];
  StartTime = CurrentTime();
  SecondTime = TimeNotSet.Get();

  ItemFlags.SetOwnsObjects(true);
  Sites.SetOwnsObjects(true);
  Favorites.SetOwnsObjects(true);
  Scheduled.SetOwnsObjects(true);
  BlockedSellers.SetOwnsObjects(true);
  // The contained objects (the grid's column set) are added by their owner,
  // which is built on top of this object; this list does not own them.
}

CAppSettings::~CAppSettings() {
  if (m_gridFont) ::DeleteObject(m_gridFont);
  // Published pointers must not outlive the sites they point at.
  ServiceOptions& service = GetServiceOptions();
  // Only pointers equal to one of this object's own sites are cleared; sites published from
  // elsewhere stay in place.
  for (int i = 0; i < Sites.GetSize(); ++i) {
    const CObject* site = Sites.GetAt(i);
    if (service.CurrentSite == site) service.CurrentSite = nullptr;
    if (service.UsSite == site) service.UsSite = nullptr;
    if (service.UkSite == site) service.UkSite = nullptr;
  }
  // The contained objects belong to whoever added them.
  while (GetSize() > 0) DetachAt(GetSize() - 1);
}

CEbaySite* CAppSettings::SiteAt(int index) const {
  if (index < 0 || index >= Sites.GetSize()) return nullptr;
  return static_cast<CEbaySite*>(Sites.GetAt(index));
}

const CEbaySite* CAppSettings::GetSite(int index) const {
  // Example: PreferredSite 7 with five sites falls back to index 0; with an empty table SiteAt
  // answers null.
  if (index == -1) index = PreferredSite;
  if (index < 0 || index >= Sites.GetSize()) index = 0;
  return SiteAt(index);
}

const CurrencyRow* CAppSettings::GetSiteCurrency(int index) const {
  const CEbaySite* site = GetSite(index);
  return FindCurrency(site ? site->CurrencyId : 0);
}

int CAppSettings::ConvertAmount(int cents, const CurrencyRow* fromRow, const CurrencyRow* toRow) const {
  if (!toRow) toRow = GetSiteCurrency(-1);
  return ConvertCents(cents, fromRow, toRow);
}

int CAppSettings::FormatConvertedAmount(std::string& text, int cents, const CurrencyRow* fromRow,
                                        const CurrencyRow* toRow) const {
  if (!toRow) toRow = GetSiteCurrency(-1);
  // Rows are compared by address, so no conversion is formatted when both point at the same row; a
  // null display symbol simply leaves no prefix.
  if (fromRow == toRow) return 0;
  char buffer[128];
  SafeFormat(buffer, sizeof(buffer), "%s%.2f", toRow && toRow->DisplaySymbol ? toRow->DisplaySymbol : "",
             CentsToAmount(ConvertCents(cents, fromRow, toRow)));
  text = buffer;
  return 1;
}

void CAppSettings::SetDisplayCurrency(int id) {
  DisplayCurrency = id;
  // DisplayCurrency keeps the id as given, while the cached row is null for 0 or a negative id.
  m_displayCurrency = id > 0 ? FindCurrency(id) : nullptr;
}

void CAppSettings::ApplyCurrentSite() {
  const CEbaySite* site = GetSite(-1);
  // With no site (an empty table), GMTOffset keeps its value but is still published.
  if (!CustomGMTOffset && site) GMTOffset = site->GmtHours;
  GetServiceOptions().CurrentSite = site;
  GetServiceOptions().GmtOffset = GMTOffset;
}

void CAppSettings::PublishServiceOptions() {
  ServiceOptions& service = GetServiceOptions();
  service.GmtOffset = GMTOffset;
  service.DisplayEndDateInLocalTime = DisplayEndDateInLocalTime;
  service.ResyncHours = SynhronizeeBayClockHours;
  service.Time24Fmt = Time24Fmt;
  SafeFormat(service.TimeFormat, sizeof(service.TimeFormat), "%s", TimeFormat);
  service.CurrentSite = GetSite(-1);
  // Sites 0 and 1 are published as the US and UK sites by their position in the table alone.
  service.UsSite = SiteAt(0);
  service.UkSite = SiteAt(1);
  service.DisplayCurrency = m_displayCurrency;
  service.ShowInCurrency = ShowInCurrency;
  service.HideLocalCurrency = HideLocalCurrency;
  service.OpenInNewPage = OpenInNewPage;
  SafeFormat(service.BrowserProgram, sizeof(service.BrowserProgram), "%s", BrowserProgram);
}

std::string& CAppSettings::BuildItemUrl(int kind, std::string& text, const char* itemNumber,
                                        const char* seller, const char* bidUserId) const {
  const CEbaySite* site = GetSite(-1);
  // The windows' read (a caller may hold lock #1, which comes after lock #5).
  const CEbayAccount* account = bidUserId != nullptr && bidUserId[0] != '\0'
                                    ? ReadAccountsOnUiThread().FindAccount(bidUserId, 0, nullptr)
                                    : nullptr;
  // An account with its own settings and a preferred site other than -1 moves the address to that
  // site; GetSite sends an out-of-range index to the first site.
  if (account && account->OwnSettings && account->PreferredSite != -1) site = GetSite(account->PreferredSite);
  return ::BuildItemUrl(kind, site, itemNumber, seller, text);
}

std::string& CAppSettings::GetSiteHomeHost(std::string& text) const {
  return ::GetSiteHomeHost(GetSite(-1), text);
}

const CItemFlag* CAppSettings::FindItemFlag(int id) const {
  // Id 0 stands for no flag and is never searched for; otherwise the first flag with a matching id
  // is the one returned.
  if (id == 0) return nullptr;
  for (CObject* object : ItemFlags) {
    auto* flag = static_cast<const CItemFlag*>(object);
    if (flag->Id == id) return flag;
  }
  return nullptr;
}

int CAppSettings::GetIeProxy(std::string& name, int& port, int& type) const {
  // Reads the key held in m_keys, which tests replace through SetSystemKeys.
  return ReadSystemProxy(m_keys.InternetSettingsKey.c_str(), name, port, type);
}

HFONT CAppSettings::GetGridFont(HWND window) {
  LOGFONTA font = {};
  HFONT windowFont = window ? reinterpret_cast<HFONT>(::SendMessageA(window, WM_GETFONT, 0, 0)) : nullptr;
  // GetObjectA answers the bytes it copied; anything short of a whole LOGFONTA falls back to an
  // 11-unit character height (a negative lfHeight) at any weight.
  if (!windowFont || ::GetObjectA(windowFont, sizeof(font), &font) != sizeof(font)) {
    font = {};
    font.lfHeight = -11;
    font.lfWeight = 0;
    SafeFormat(font.lfFaceName, sizeof(font.lfFaceName), "%s", "Ms Sans Serif");
  }
  // A user font that names a face replaces the window's font in full.
  if (UserGridFont.lfFaceName[0]) font = UserGridFont;
  GridFont = font;
  // The handle returned by an earlier call is deleted here, so a caller must not keep using an
  // older handle after a later call.
  if (m_gridFont) ::DeleteObject(m_gridFont);
  m_gridFont = ::CreateFontIndirectA(&GridFont);
  return m_gridFont;
}

int CAppSettings::GetItemPictureFile(char* buffer, size_t size, const char* itemNumber,
                                     const char* pictureUrl) const {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  // The item number becomes a file name: only a real one may.
  if (!pictureUrl || !*pictureUrl || !IsItemNumber(itemNumber)) return 0;
  int n = SafeFormat(buffer, size, "%s\\%s", m_dataFolder.c_str(), itemNumber);
  // A negative or too-large count means the path did not fit; the buffer is emptied instead of
  // holding a cut path.
  if (n < 0 || static_cast<size_t>(n) >= size) {
    buffer[0] = '\0';
    return 0;
  }
  return 1;
}

CAppSettings& GetAppSettings() {
  // The static is initialised once even with concurrent callers; inside it, GlobalMutex makes
  // setting the made flag and reading the test root one step as seen by SetAppDataRootForTests.
  static std::unique_ptr<CAppSettings> settings = [] {
    std::lock_guard<std::mutex> hold(GlobalMutex());
    GlobalMade() = true;
    return TestRoot().empty() ? std::make_unique<CAppSettings>()
                              : std::make_unique<CAppSettings>(TestRoot().c_str());
  }();
  return *settings;
}

int SetAppDataRootForTests(const char* folder) {
  std::lock_guard<std::mutex> hold(GlobalMutex());
  // Refused once the object exists, or for a null or empty folder; the user's default root then
  // stays in force.
  if (GlobalMade() || !folder || !*folder) return 0;
  TestRoot() = folder;
  return 1;
}

const char* GetAppTempFolder() {
  // These pointers point into the global object's strings, which only Construct sets in this file.
  return GetAppSettings().GetTempFolder().c_str();
}
const char* GetAppDataFolderPath() {
  return GetAppSettings().GetDataFolder().c_str();
}
const char* GetAppSettingsFolder() {
  return GetAppSettings().GetSettingsFolder().c_str();
}

void GetAppDataRoot(char* buffer) {
  if (!buffer) return;
  SafeFormat(buffer, 260, "%.259s", GetAppSettings().GetDataRoot().c_str());
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CAppSettings::Hooks", [](CHookCensus& census) {
  // The text recorded for the three hooks that the core's start sets before the settings load.
  static constexpr char kCoreSettings[] = "the core at its start, before the settings are loaded";
  // Calling GetAppSettings here makes the global object if the census runs first; after that,
  // SetAppDataRootForTests is refused.
  const CAppSettings::Hooks& settings = GetAppSettings().Collaborators;
  // SaveAlertOptions is recorded with the root link kind and no describing text, unlike the three
  // rows below it.
  TW_HOOK_ROW(census, "CAppSettings::Hooks", settings, SaveAlertOptions, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "CAppSettings::Hooks", settings, ClearColumnsChanged, LinkSource::kOwner,
              kCoreSettings);
  TW_HOOK_ROW(census, "CAppSettings::Hooks", settings, ClearImportsChanged, LinkSource::kOwner,
              kCoreSettings);
  TW_HOOK_ROW(census, "CAppSettings::Hooks", settings, MarkImportsChanged, LinkSource::kOwner, kCoreSettings);
});
}  // namespace
