// Loading and saving of the settings object: the option table, the grid's
// colours and font, the event log view, the mail options and the order in
// which LoadSettings and SaveSettings run.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/Statistics.h"
#include "settings/AppSettings.h"
#include "settings/ConnectionOptions.h"
#include "system/Autostart.h"
#include "settings/CurrencyRates.h"
#include "settings/FileCleanup.h"
#include "site/DateText.h"
#include "base/EventLog.h"
#include "system/FileVersionInfo.h"
#include "settings/HostOverrides.h"
#include "settings/ItemFlag.h"
#include "base/LogCategory.h"
#include "settings/OptionTable.h"
#include "system/OsVersionInfo.h"
#include "settings/ProfileSectionFile.h"
#include "settings/ProfileStore.h"
#include "base/SafeText.h"
#include "site/EbayHosts.h"
#include "site/SiteTable.h"
#include "settings/StoredField.h"
#include "settings/StoredTextCipher.h"
#include "settings/TestRouting.h"
#include "settings/WebSnipeSettings.h"
#include "system/SystemProxy.h"
#include "framework/App.h"

namespace {

constexpr const char* kGridSection = "Views\\Grid";
constexpr const char* kEventLogSection = "Options\\EventLog";
constexpr const char* kAlertsSection = "Options\\Alerts";
constexpr int kEventLogViewCount = 6;
constexpr int kMaxWorkingThreads = 6;
constexpr int kMinRefreshBeforeBid = 15;
constexpr int kMaxRefreshBeforeBid = 60;

static_assert(sizeof(LOGFONTA) == 60, "the grid font is stored as a 60-byte record");

// A colour is written as a whole decimal number and read back with atol; an
// empty value gives the default.
COLORREF ReadColor(const char* key, COLORREF defaultColor) {
  std::string text = GetProfileStringEx(kGridSection, key, "");
  if (text.empty()) return defaultColor;
  return static_cast<COLORREF>(std::atol(text.c_str()));
}

int WriteColor(const char* key, COLORREF color) {
  char text[32];
  SafeFormat(text, sizeof(text), "%.0f", static_cast<double>(color));
  return WriteProfileStringEx(kGridSection, key, text);
}

}  // namespace

void CAppSettings::LoadTimeFormats() {
  char dateFormat[256] = "";
  char localeTime[256] = "";
  GetLocaleDateTimeFormats(dateFormat, sizeof(dateFormat), localeTime, sizeof(localeTime));
  Time24Fmt = GetProfileIntEx("Options\\General", "Time24Fmt", -1);
  // -1 follows the computer's own choice and stays -1.
  int hourMode = Time24Fmt;
  ConvertLocaleTimeFormat(localeTime, TimeFormat, sizeof(TimeFormat), &hourMode);
}

void CAppSettings::LoadOptionTable() {
  int count = 0;
  const OptionRow* rows = GetOptionTable(&count);
  int hideMainIconDefault = IsVistaOrLater(nullptr) ? 0 : 1;
  for (int i = 0; i < count; ++i) {
    const OptionRow& row = rows[i];
    switch (row.Kind) {
      case kOptionInt: {
        int defaultValue = std::strcmp(row.Key, "HideMainIcon") == 0 ? hideMainIconDefault : row.DefaultInt;
        OptionInt(*this, row) = GetProfileIntInRange(row.Section, row.Key, defaultValue, row.Low, row.High);
        break;
      }
      case kOptionText:
        SafeFormat(OptionText(*this, row), row.Size, "%s",
                   GetProfileStringEx(row.Section, row.Key, row.DefaultText).c_str());
        break;
      case kOptionSecret:
        SafeFormat(OptionText(*this, row), row.Size, "%s",
                   ReadProfileSecret(row.Section, row.Key, row.Size - 1).c_str());
        break;
    }
  }
  AutoRefreshMinutes = AutoRefresh / 60;
  AutoRefreshSeconds = AutoRefresh % 60;
  PublishAutoRefresh();
  PublishMailFacts();
  if (WorkingThreads > kMaxWorkingThreads) WorkingThreads = kMaxWorkingThreads;
  if (RefreshBeforeBid < kMinRefreshBeforeBid || RefreshBeforeBid > kMaxRefreshBeforeBid)
    RefreshBeforeBid = kMaxRefreshBeforeBid;
  SetDisplayCurrency(DisplayCurrency);
  ApplyCurrentSite();
  ConvertDateFormat(DateFormat, DatePattern, sizeof(DatePattern));
  std::string home = HomePage;
  SafeFormat(HomePage, sizeof(HomePage), "%s", GetSiteHomeHost(home).c_str());
}

void CAppSettings::SaveOptionTable() {
  AutoRefresh = AutoRefreshMinutes * 60 + AutoRefreshSeconds;
  PublishAutoRefresh();
  int count = 0;
  const OptionRow* rows = GetOptionTable(&count);
  for (int i = 0; i < count; ++i) {
    const OptionRow& row = rows[i];
    if (row.Flags & (kOptionReadOnly | kOptionMail)) continue;
    if (row.Kind == kOptionInt)
      WriteProfileIntEx(row.Section, row.Key, OptionInt(*this, row));
    else
      WriteProfileStringEx(row.Section, row.Key, OptionText(*this, row));
  }
}

SettingsSaveResult CAppSettings::SaveMailSettings() {
  // Copied under lock #5, which the alert thread copies them under at
  // every send, and written after it is let go.
  CProfileWriteBatch batch;
  if (!LockSettings()) {
    // In use all the same: the next save of the settings writes them.
    m_mailRowsOwed = true;
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "The mail settings were not saved: they were in use by another task of the program.");
    return SettingsSaveResult(SettingsSaveOutcome::kBusy);
  }
  batch.StampCopy();
  m_mailRowsOwed = false;
  const int ok = WriteMailRows();
  UnlockSettings();
  SettingsSaveResult result = AnswerOfWrites(ok, batch, "mail settings");
  if (!result.Saved()) m_mailRowsOwed = true;
  return result;
}

int CAppSettings::WriteMailRows() {
  int ok = 1;
  int count = 0;
  const OptionRow* rows = GetOptionTable(&count);
  for (int i = 0; i < count; ++i) {
    const OptionRow& row = rows[i];
    if (!(row.Flags & kOptionMail)) continue;
    if (row.Kind == kOptionInt)
      ok &= WriteProfileIntEx(row.Section, row.Key, OptionInt(*this, row));
    else if (row.Kind == kOptionSecret)
      ok &= WriteProfileStringEx(row.Section, row.Key, EncipherStoredField(OptionText(*this, row)).c_str());
    else
      ok &= WriteProfileStringEx(row.Section, row.Key, OptionText(*this, row));
  }
  return ok;
}

SettingsSaveResult CAppSettings::AnswerOfWrites(int written, CProfileWriteBatch& batch, const char* what) {
  // A file left alone because it cannot be changed safely is named, not
  // blamed on the disk.
  if (!batch.Commit() && batch.FilesFailedOnDisk()) written = 0;
  const SettingsSaveResult result =
      !batch.UnsafeFiles().empty()
          ? SettingsSaveResult(batch.RefusedValues(), batch.UnsafeFiles(), !written)
          : SettingsSaveResult(!written                         ? SettingsSaveOutcome::kWriteFailed
                               : !batch.RefusedValues().empty() ? SettingsSaveOutcome::kValuesRefused
                                                                : SettingsSaveOutcome::kSaved,
                               batch.RefusedValues());
  if (!result.Saved())
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "The %s were not all saved: %s", what,
             result.Reason(m_settingsFolder).c_str());
  return result;
}

void CAppSettings::LoadGridLook() {
  char key[32];
  for (int i = 0; i < kGridStateCount; ++i) {
    const GridStateColor& defaults = DefaultGridColors()[i];
    SafeFormat(key, sizeof(key), "TextColor#%d", defaults.State);
    GridColors[i].Text = ReadColor(key, defaults.Text);
    SafeFormat(key, sizeof(key), "BgColor#%d", defaults.State);
    GridColors[i].Background = ReadColor(key, defaults.Background);
  }
  GridBgColor = ReadColor("GridBgColor", kDefaultGridBgColor);
  LOGFONTA font = {};
  if (GetProfileStructEx(kGridSection, "Fonts", &font, sizeof(font)) && font.lfFaceName[0]) {
    font.lfFaceName[sizeof(font.lfFaceName) - 1] = '\0';
    UserGridFont = font;
  }
}

void CAppSettings::SaveGridLook() {
  char key[32];
  for (int i = 0; i < kGridStateCount; ++i) {
    SafeFormat(key, sizeof(key), "TextColor#%d", GridColors[i].State);
    WriteColor(key, GridColors[i].Text);
    SafeFormat(key, sizeof(key), "BgColor#%d", GridColors[i].State);
    WriteColor(key, GridColors[i].Background);
  }
  WriteColor("GridBgColor", GridBgColor);
  WriteProfileStructEx(kGridSection, "Fonts", &UserGridFont, sizeof(UserGridFont));
}

void CAppSettings::LoadEventLogView() {
  int defaults = DefaultShownLogCategories();
  int mask = 0;
  char key[32];
  for (int i = 0; i < kEventLogViewCount; ++i) {
    SafeFormat(key, sizeof(key), "EventLogUse#%d", i);
    if (GetProfileIntEx(kEventLogSection, key, (defaults >> i) & 1)) mask |= 1 << i;
  }
  EventLogShown = mask;
}

void CAppSettings::SaveEventLogView() {
  char key[32];
  for (int i = 0; i < kEventLogViewCount; ++i) {
    SafeFormat(key, sizeof(key), "EventLogUse#%d", i);
    WriteProfileIntEx(kEventLogSection, key, (EventLogShown >> i) & 1);
  }
}

void CAppSettings::TakeSystemProxy() {
  ConnectionOptions connection;
  if (!CopyConnectionOptions(*this, &connection)) return;
  std::string name;
  int port = 0;
  int type = 0;
  connection.UseProxy = GetIeProxy(name, port, type) ? 1 : 0;
  connection.ProxyName = name;
  connection.ProxyPort = port;
  connection.ProxyType = type;
  if (!SetConnectionOptions(*this, connection)) return;
  const char* section = "Options\\Internet";
  WriteProfileIntEx(section, "UseProxy", connection.UseProxy);
  WriteProfileStringEx(section, "ProxyName", connection.ProxyName.c_str());
  WriteProfileIntEx(section, "ProxyPort", connection.ProxyPort);
  WriteProfileIntEx(section, "ProxyType", connection.ProxyType);
  WriteProfileIntEx(section, "IEAutoLogin", IEAutoLogin);
}

void CAppSettings::RestoreOptionsForTests(const AppOptions& options) {
  CSettingsLockHold lock;
  static_cast<AppOptions&>(*this) = options;
  PublishAutoRefresh();
  PublishMailFacts();
}

void CAppSettings::PublishMailFacts() {
  std::lock_guard<std::mutex> hold(m_liveMailMutex);
  m_liveMailSendTo.assign(eMailSendTo, strnlen(eMailSendTo, sizeof(eMailSendTo)));
  m_liveMailPlainText = eMailPlainText;
}

void CAppSettings::LiveMailFacts(std::string* sendTo, int* plainText) const {
  std::lock_guard<std::mutex> hold(m_liveMailMutex);
  *sendTo = m_liveMailSendTo;
  *plainText = m_liveMailPlainText;
}

bool CAppSettings::SetAutoRefresh(int seconds) {
  if (!LockSettingsOrLog("The settings are busy; a change of the auto-refresh period waits for them"))
    return false;
  AutoRefresh = seconds;
  AutoRefreshMinutes = AutoRefresh / 60;
  AutoRefreshSeconds = AutoRefresh % 60;
  PublishAutoRefresh();
  UnlockSettings();
  return true;
}

int CAppSettings::LoadSettings(CWinApp* app, HWND owner) {
  CLockableList::Init(app, owner);
  // The INI store and the stored-text cipher come first: everything below
  // reads through them.
  SetProfileFolder(m_settingsFolder.c_str());
  // What a write cut short left goes, or takes its file's place, before
  // anything is read or written.
  SettleLeftNewFiles(m_settingsFolder.c_str());
  LoadStoredTextKey();

  LoadTimeFormats();

  {
    // Start-up runs before any worker; the lock is taken when it exists.
    CSettingsLockHold lock;
    LoadAccounts();
  }
  Sites.RemoveAll();
  FillSiteTable(Sites);
  LoadGridLook();
  LoadEventLogView();
  LoadImportLists();
  LoadBlockedSellers();
  LoadBlockedAuctions();
  {
    // Start-up runs before any worker; the lock is taken when it exists.
    int locked = AcquireLock(kLockSettings);
    LoadCurrencyRates();
    if (locked) ReleaseLock(kLockSettings);
  }
  GetStatistics().Load();

  bool proxyNotChosen = false;
  {
    // Start-up runs before any other thread, so the lock is free; it is
    // taken because the options it guards are written here.
    CSettingsLockHold lock;
    LoadOptionTable();
    proxyNotChosen = UseProxy == -1;
  }
  GetWebSnipeSettings().Load();
  if (proxyNotChosen) TakeSystemProxy();

  Autostart = ReadAutostart(m_keys.RunKey.c_str());
  FillItemFlags(ItemFlags);

  std::string version;
  GetProgramVersion("FILEVERSION", version);
  WriteProfileStringEx("Options", "Version", version.c_str());
  if (app) app->WriteProfileString("Options", "Version", version.c_str());

  for (int i = 0; i < GetSize(); ++i)
    if (auto* object = dynamic_cast<CLockableList*>(GetAt(i))) object->LoadOptions();

  // The services that read options get theirs.
  PublishServiceOptions();
  CEventLog& log = GetEventLog();
  log.SetLogFolder(m_dataRoot.c_str());
  log.SetMaxFileSizeKb(LogMaxFileSize);
  log.SetShownCategories(EventLogShown);
  // After the log: a host that is not taken is reported there, and so are
  // routing settings that this start does not take.
  if (TestRoutingAllowed()) {
    NoteTestRoutingIgnored(false);
    LoadHostOverrides();
  } else {
    ResetEbayHosts();
    NoteTestRoutingIgnored(ConnectTo[0] != '\0' || CaFile[0] != '\0' || HasHostOverrides());
    ConnectTo[0] = '\0';
    CaFile[0] = '\0';
  }
  return 0;
}

SettingsSaveResult CAppSettings::SaveSettings(int savePasswords, int saveLists) {
  // Each settings file is written once, with every value of this save. The
  // values are taken under lock #5 and the files written after it is let
  // go, under the INI store's own lock: a slow disk then holds no thread
  // that waits for lock #5 (a worker deciding an auction's state reads the
  // accounts under it).
  CProfileWriteBatch batch;
  CSectionFilesLater sectionFiles;
  if (!LockSettings()) {
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "The settings were not saved: they were in use by another task of the program.");
    return SettingsSaveResult(SettingsSaveOutcome::kBusy);
  }
  SetProfileFolder(m_settingsFolder.c_str());
  // Made under lock #5 and written after it: a save that copied later may
  // reach the disk first, and its values then stay.
  batch.StampCopy();
  int saved = 1;
  if (Collaborators.ClearColumnsChanged) Collaborators.ClearColumnsChanged();
  if (Collaborators.SaveAlertOptions) saved &= Collaborators.SaveAlertOptions(kAlertsSection) ? 1 : 0;
  SaveAccounts(savePasswords);
  SaveGridLook();
  SaveEventLogView();
  saved &= SaveCurrencyRates();
  int importListsMade = 0;
  if (saveLists) {
    importListsMade = SaveImportLists(0, kSaveFavorites | kSaveScheduled, savePasswords);
    saved &= importListsMade;
    saved &= SaveBlockedSellers();
    saved &= SaveBlockedAuctions();
    saved &= GetStatistics().Save();
  }
  SaveOptionTable();
  // Only the mail save writes the mail options; one that was not made left
  // them to this one.
  const bool mailRowsOwed = m_mailRowsOwed.exchange(false);
  if (mailRowsOwed) saved &= WriteMailRows();
  saved &= GetWebSnipeSettings().Save();
  WriteAutostart(m_keys.RunKey.c_str(), Autostart, m_programPath.c_str());
  for (int i = 0; i < GetSize(); ++i)
    if (auto* object = dynamic_cast<CLockableList*>(GetAt(i))) object->SaveOptions();
  UnlockSettings();
  int listsWritten = sectionFiles.Write();
  const bool listsHeldBack = sectionFiles.HeldBack() && !sectionFiles.Failed();
  // The values go to the disk before the lists are copied again (the
  // answer is read below).
  batch.Commit();
  // A later copy wrote values of a list's file meanwhile (a favourite
  // deleted, a new id counted), so this copy was not written: a fresh one
  // holds those values and this save's own.
  bool listsBusy = false;
  if (listsHeldBack)
    listsWritten =
        WriteListsFromFreshCopy(kSaveFavorites | kSaveScheduled | kSaveBlockedSellers | kSaveBlockedAuctions,
                                savePasswords, &listsBusy);
  // The import lists were marked saved with their copy: marked again, they
  // are written by the next save.
  if (importListsMade && !listsWritten && Collaborators.MarkImportsChanged)
    Collaborators.MarkImportsChanged();
  saved &= listsWritten || listsBusy;
  SettingsSaveResult result = AnswerOfWrites(saved, batch, "settings");
  if (listsBusy && result.Saved()) {
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "The settings' lists were not saved: they were in use by another task of the program.");
    result = SettingsSaveResult(SettingsSaveOutcome::kBusy);
  }
  if (mailRowsOwed && !result.Saved()) m_mailRowsOwed = true;
  return result;
}
