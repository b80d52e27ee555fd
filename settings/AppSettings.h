// CAppSettings: the program's one settings object. It creates the data
// folders when it is made, loads every option, the eBay accounts, the site
// table, the saved import lists, the blocked sellers and auctions and the grid
// colours when the core starts (LoadSettings), and writes them back when the
// options change and at exit (SaveSettings). It also hands the options that
// other services need to them: the INI store's folder, the event log's folder
// and file size, and the clock, money and browser options (ServiceOptions).
//
// Threads: every thread reads the options (the AppOptions fields) and the
// site list without locking, except the few that AppOptions.h says are
// guarded by lock #5 (the proxy, the time-out and the refresh period).
// Changes to options, the favourites, the scheduled imports, the blocked lists and the currency rates, and
// SaveSettings itself, run under lock #5 (kLockSettings). The account list
// changes on the user-interface thread under lock #5 too; the other threads
// read accounts and blocked sellers only under that lock and keep copies
// (CopyAccount and its neighbours), never a record: an account kept past
// one call is kept by its user name and copied again when it is used.
//
// The global object is GetAppSettings(). It is made on first use; the
// program's start-up uses it before anything else runs. Tests never use the
// real profile: they make objects of their own with CAppSettings(dataRoot),
// and a test program that needs the global object calls
// SetAppDataRootForTests before its first use.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "framework/Time.h"
#include "framework/Win.h"
#include "settings/AppOptions.h"
#include "settings/GridColors.h"
#include "settings/SettingsSaveResult.h"
#include "base/LockableList.h"

class CAppSettings;
class CEbayAccount;
class CEbaySite;

// The UI thread's read of the account list without lock #5: only the UI
// thread adds, removes and changes accounts (under lock #5), so its own reads
// need no lock. Made by CAppSettings::ReadAccountsOnUiThread and used within
// the call that made it; a record it hands out stays valid until the UI
// thread itself changes the list. UI thread only.
class CUiAccounts {
public:
  explicit CUiAccounts(const CAppSettings& settings) : m_settings(settings) {}
  CUiAccounts(const CUiAccounts&) = delete;
  CUiAccounts& operator=(const CUiAccounts&) = delete;

  const CObjectList& List() const;
  int GetSize() const;
  CEbayAccount* GetDefaultAccount(int orFirst) const;
  CEbayAccount* FindAccount(const char* name, int orDefault, const char* otherName) const;

private:
  const CAppSettings& m_settings;
};
class CBlockedSeller;
class CImportSource;
class CImportTask;
class CItemFlag;
class CProfileWriteBatch;
struct CurrencyRow;

// What an auction record tells the settings about its eBay account.
struct ItemLogin {
  const char* BidUserId = "";    // the account the auction is bid from, empty for the default
  const char* BidPassword = "";  // a password kept with the auction, empty when none
};

class CAppSettings : public CLockableList, public AppOptions {
public:
  // Bits of SaveImportLists' mask.
  enum : int { kSaveFavorites = 1, kSaveScheduled = 2 };

  // Services of other parts of the program that loading and saving call
  // when they are set; the program's start-up sets them. Null ones are
  // skipped.
  struct Hooks {
    int (*SaveAlertOptions)(const char* section) = nullptr;  // the alert engine's "Options\Alerts"
    void (*ClearColumnsChanged)() = nullptr;                 // grid columns saved
    void (*ClearImportsChanged)() = nullptr;                 // import definitions saved
    void (*MarkImportsChanged)() = nullptr;                  // their save did not reach the disk
  };

  // Where the settings read and write outside their data folder (under
  // HKEY_CURRENT_USER); tests point them at keys of their own.
  struct SystemKeys {
    std::string RunKey;               // the autostart value's key
    std::string InternetSettingsKey;  // the system proxy
  };

  // The data root in the user's application-data folder.
  CAppSettings();
  // The data root given (tests). Creates it and its folders as well.
  explicit CAppSettings(const char* dataRoot);
  ~CAppSettings() override;

  // The base's Init slot: LoadSettings.
  int Init(CWinApp* app, HWND owner) override { return LoadSettings(app, owner); }
  // Loads everything; app may be null (then "Version" goes only to the INI
  // store). Also points the INI store at the Settings folder and the event
  // log at the data root with "LogMaxFileSize". Returns 0.
  virtual int LoadSettings(CWinApp* app, HWND owner);
  // Writes everything back under lock #5, each settings file once. Says
  // busy at once (writing nothing) when the lock is not had; says which
  // values were refused (each keeps its stored value, the rest is written)
  // and whether a file could not be written (a full disk: that file stays as
  // it was); the log says so too. A list file that a later copy held back
  // (it wrote values of that file meanwhile) is written again from a fresh
  // copy before the answer; busy when lock #5 was not had for that copy.
  virtual SettingsSaveResult SaveSettings(int savePasswords, int saveLists);

  // Adds an object whose LoadOptions and SaveOptions run at the end of
  // LoadSettings and SaveSettings (the grid's column set). The caller keeps
  // ownership and removes it (RemoveOptionsObject) before destroying it.
  void AddOptionsObject(CLockableList* object) { Add(object); }
  void RemoveOptionsObject(CLockableList* object) { Remove(object); }

  // Folders (no trailing backslash).
  const std::string& GetDataRoot() const { return m_dataRoot; }
  const std::string& GetBackupFolder() const { return m_backupFolder; }
  const std::string& GetCommFolder() const { return m_commFolder; }
  const std::string& GetTempFolder() const { return m_tempFolder; }
  const std::string& GetDataFolder() const { return m_dataFolder; }
  const std::string& GetSettingsFolder() const { return m_settingsFolder; }
  const std::string& GetProgramPath() const { return m_programPath; }

  // Sites and currencies.
  // -1: the current site ("PreferredSite"); an index outside the table: the
  // first site; null only while the table is empty.
  const CEbaySite* GetSite(int index) const;
  const CurrencyRow* GetSiteCurrency(int index) const;
  // cents of fromRow in toRow (the current site's currency when null).
  int ConvertAmount(int cents, const CurrencyRow* fromRow, const CurrencyRow* toRow = nullptr) const;
  // "%s%.2f" of the converted amount with toRow's display symbol; 0 (text
  // unchanged) when both rows are the same, else 1.
  int FormatConvertedAmount(std::string& text, int cents, const CurrencyRow* fromRow,
                            const CurrencyRow* toRow = nullptr) const;
  // Stores the id and its currency row (none for 0 or less).
  void SetDisplayCurrency(int id);
  const CurrencyRow* GetDisplayCurrencyRow() const { return m_displayCurrency; }
  // GMTOffset from the current site unless CustomGMTOffset; publishes the
  // current site.
  void ApplyCurrentSite();
  // Copies the options that the clock, money, date and browser helpers read
  // into ServiceOptions. LoadSettings does it; the options dialog calls it
  // after it changed options.
  void PublishServiceOptions();

  // Addresses (kinds of ItemUrlKind): on the auction's account's own site
  // when that account has one, else on the current site.
  std::string& BuildItemUrl(int kind, std::string& text, const char* itemNumber, const char* seller,
                            const char* bidUserId) const;
  // A non-empty text unchanged; an empty one becomes the current site's home host.
  std::string& GetSiteHomeHost(std::string& text) const;

  // Flags: none for id 0 or an unknown id.
  const CItemFlag* FindItemFlag(int id) const;

  // The system proxy; 1 when one was found.
  int GetIeProxy(std::string& name, int& port, int& type) const;

  // The auto-refresh period in seconds ("AutoRefresh") for any thread, with
  // or without a lock: a copy made again whenever the option changes.
  int LiveAutoRefresh() const { return m_liveAutoRefresh.load(); }
  // The alert address and the plain-text choice as last set under lock #5,
  // for the alert queueing, which may run under lock #1 (where lock #5
  // cannot be waited for): a whole copy, never half a change.
  void LiveMailFacts(std::string* sendTo, int* plainText) const;
  // Made again by every change of the mail options, under lock #5.
  void PublishMailFacts() REQUIRES(g_settingsLock);
  // A new period in seconds (Options OK: the minutes typed and the seconds
  // that were loaded), split for the page and copied for the other threads.
  // Takes lock #5 (waits logged); false, nothing changed, when the program
  // ends first or, on the UI thread, when the lock was not had within its
  // bounded wait (the caller says so). Any thread.
  [[nodiscard]] bool SetAutoRefresh(int seconds);
  // Every option put back at once, the live copies made again: tests put
  // back what they changed with it, while no other thread of theirs runs
  // (lock #5 is taken when it exists).
  void RestoreOptionsForTests(const AppOptions& options);

  // The grid font for a window (see the source); owned by the settings.
  HFONT GetGridFont(HWND window);

  // Accounts. The list changes (AddAccount, RemoveAccount) under lock #5, and
  // anything that can outlive an account (a queued sign-in) keeps its user
  // name and copies the account by it under the same lock when it acts.
  enum AccountLookup : int { kAccountLockFailed = -1, kAccountGone = 0, kAccountFound = 1 };
  [[nodiscard]] AccountLookup CopyAccount(const char* name, CEbayAccount* out) const;
  // The same for the default account (or, with orFirst, the first one).
  [[nodiscard]] AccountLookup CopyDefaultAccount(int orFirst, CEbayAccount* out) const;
  // Every account, copied under lock #5: kAccountFound (the list may be
  // empty) or kAccountLockFailed (nothing copied).
  [[nodiscard]] AccountLookup CopyAccounts(std::vector<CEbayAccount>* out) const;
  // The list owns what it holds. 1 when done; 0 when lock #5 was not had
  // (nothing changed: the caller says so). An account added with the
  // default mark takes it from the others in the same hold.
  [[nodiscard]] int AddAccount(CEbayAccount* account);
  [[nodiscard]] int RemoveAccount(CEbayAccount* account);
  // The user's change of an account made whole: changed's fields put into
  // account under lock #5 (with a default mark, every other account loses
  // its own), so that no copy taken under the lock mixes old and new
  // fields. account may be a new one, not yet listed. kAccountLockFailed
  // (nothing changed) when the lock was not had.
  [[nodiscard]] AccountLookup PutAccount(CEbayAccount* account, const CEbayAccount& changed);
  // The finders hand out records of the list: for a holder of lock #5
  // (ReadAccountsOnUiThread for the UI thread's own reads).
  CEbayAccount* GetDefaultAccount(int orFirst) const REQUIRES(g_settingsLock);
  // Account names are compared without regard to case.
  CEbayAccount* FindAccount(const char* name, int orDefault, const char* otherName) const
      REQUIRES(g_settingsLock);
  CEbayAccount* FindAccountForItem(const ItemLogin* item) const REQUIRES(g_settingsLock);
  // The account FindAccount(name, orDefault, otherName) finds, copied under
  // lock #5 (the same answers as CopyAccount).
  [[nodiscard]] AccountLookup CopyFoundAccount(const char* name, int orDefault, const char* otherName,
                                               CEbayAccount* out) const;
  // The UI thread's read of the list without lock #5 (see CUiAccounts).
  CUiAccounts ReadAccountsOnUiThread() const;
  // The user and password to sign in with for an auction (item null: the
  // default or first account when orDefault), copied under lock #5.
  // kAccountFound when they came from an account; kAccountGone when they
  // came from the auction or no account was found; kAccountLockFailed
  // (nothing copied but the auction's user name) when the lock was not had.
  [[nodiscard]] AccountLookup GetItemCredentials(const ItemLogin* item, std::string& user,
                                                 std::string& password, int orDefault) const;
  // The default (or first) account's user name, else "default.user"; its
  // password, else empty. Copied under lock #5.
  std::string GetDefaultUserName() const;
  std::string GetDefaultPassword() const;
  int AnyAccountHasShipping() const REQUIRES(g_settingsLock);

  // Saved lists.
  CBlockedSeller* FindBlockedSeller(const char* name) const;
  // Whether the name is a blocked seller's, looked up under lock #5 (for
  // the threads that do not change the list); false when the lock was not
  // had.
  bool IsBlockedSeller(const char* name) const;
  // A seller name as the blocked-seller list keeps it: lower case, trimmed
  // at both ends, every tab removed.
  static std::string NormalizeSellerName(const char* name);
  // Under lock #5: appends a blocked seller of the normalised name; writes
  // the list once the lock is let go. Null (nothing changed) for a name that is empty once
  // normalised, one already blocked, or when the lock is not had; *known is
  // set to the record already blocked in the second case.
  CBlockedSeller* AddBlockedSeller(const char* name, CBlockedSeller** known = nullptr);
  // Under lock #5: removes (and deletes) the record; writes the list once
  // the lock is let go. 1 when it was in the list.
  int DeleteBlockedSeller(CBlockedSeller* seller);
  CImportSource* FindFavorite(int type, int id) const;
  // Under lock #5: removes the entry (and, for an entry of a type other than
  // 0, the favourites inside it) from the list and marks them deleted in the
  // stored list (written once the lock is let go). Nothing for an entry not
  // in the list.
  void DeleteFavorite(CImportSource* entry);
  // Sorts the favourites: folders first, then by name without regard to case.
  void SortFavorites();
  // Writes the favourites and/or the scheduled imports (mask), each list as
  // a whole new file, made under lock #5 and written after it. With lock set
  // it takes lock #5 (0 when not had), numbers its copy there and answers 1
  // only once the lists are on disk (a file a later copy held back is
  // written again from a fresh copy); without, the caller holds the lock
  // and keeps the files in a CSectionFilesLater of its own, and writes a
  // file held back again itself.
  int SaveImportLists(int lock, int mask, int savePasswords);
  int IsBlockedAuction(const char* itemNumber) const;

  // The mail options of "Options\Alerts", the password enciphered, copied
  // under lock #5 and written after it. The alert options call it after
  // they changed them. Busy (nothing written) when the lock is not had;
  // otherwise as SaveSettings says what was not written. The values are in
  // use either way, so a mail save not made is owed: every later
  // SaveSettings (the program's end at the latest) writes the mail options
  // too, until one of them or a later mail save has put them on disk.
  SettingsSaveResult SaveMailSettings();

  // The picture file of an auction: "<Data folder>\<item number>"; empty
  // (returns 0) when the auction has no picture address or the item number
  // is not one.
  int GetItemPictureFile(char* buffer, size_t size, const char* itemNumber, const char* pictureUrl) const;

  // Autostart with Windows (the Run value), read by LoadSettings and written
  // by SaveSettings.
  int Autostart = 0;

  Hooks Collaborators;
  void SetSystemKeys(const SystemKeys& keys) { m_keys = keys; }

  // Lists (owned). Sites are read by all threads. The accounts (private,
  // below) are changed only through AddAccount, RemoveAccount and
  // PutAccount and read under lock #5.
  CObjectList Sites;
  CObjectList Favorites;       // CImportSource
  CObjectList Scheduled;       // CImportTask
  CObjectList ItemFlags;       // CItemFlag
  CObjectList BlockedSellers;  // CBlockedSeller
  std::vector<std::string> BlockedAuctions;

  // Grid look.
  GridStateColor GridColors[kGridStateCount];
  COLORREF GridBgColor = kDefaultGridBgColor;
  LOGFONTA UserGridFont = {};  // "Fonts"; used when it names a face
  LOGFONTA GridFont = {};      // the font in use

  // Texts made from options.
  char TimeFormat[64] = "%H:%M:%S";  // time of day (strftime)
  char DatePattern[64] = "";         // DateFormat as a strftime pattern
  char BrowserProgram[260] = "";

  CTime StartTime;           // set when made; the housekeeping thread stamps it again
  CTime SecondTime;          // "not set"
  int PreBidLead = 45;       // seconds before the bid that the pre-bid goes in
  int ShutdownWhenDone = 0;  // shut the computer down when all bids have ended; not stored

  // The blocked auctions file, "<Settings>\BlockedAuctions.txt".
  static constexpr char kBlockedAuctionsFile[] = "BlockedAuctions.txt";
  std::string GetBlockedAuctionsPath() const;
  int LoadBlockedAuctions();
  int SaveBlockedAuctions() const;

private:
  friend class CUiAccounts;
  friend struct AppSettingsMembers;

  // Read by all threads under lock #5 only (the UI thread, their only
  // writer, through ReadAccountsOnUiThread).
  CObjectList Accounts GUARDED_BY(g_settingsLock){true};

  void Construct(const char* dataRoot);
  // The answer of a save whose values went through batch (committed here):
  // written is 0 when a part of it could not be written; what names them in
  // the log ("settings").
  SettingsSaveResult AnswerOfWrites(int written, CProfileWriteBatch& batch, const char* what);
  // The mail options' rows of the option table, the password enciphered:
  // 0 when a value could not be written.
  int WriteMailRows() REQUIRES(g_settingsLock);
  void LoadOptionTable() REQUIRES(g_settingsLock);
  void SaveOptionTable() REQUIRES(g_settingsLock);
  // The live copy of "AutoRefresh" made again from the option.
  void PublishAutoRefresh() REQUIRES(g_settingsLock) { m_liveAutoRefresh.store(AutoRefresh); }
  void LoadGridLook();
  void SaveGridLook();
  void LoadEventLogView();
  void SaveEventLogView();
  void LoadAccounts() REQUIRES(g_settingsLock);
  void SaveAccounts(int savePasswords) REQUIRES(g_settingsLock);
  void LoadImportLists();
  int SaveFavoritesFile(int savePasswords);
  // The favourites' id counter ("Favorites" "Count"), never below an id in
  // the list.
  int FavoriteIdCounter() const;
  int SaveScheduledFile();
  void LoadBlockedSellers();
  int SaveBlockedSellers();
  // The lists WriteListsFromFreshCopy writes besides the import lists.
  enum : int { kSaveBlockedSellers = 4, kSaveBlockedAuctions = 8 };
  // Writes the lists (kSave bits) from a copy made and numbered under lock
  // #5 now, written after it is let go; while a later copy holds one of
  // their files back (it wrote values of the file meanwhile), from a fresh
  // copy again, which holds those values and this one's own. 1 when they
  // are on disk; else 0, with *busy set when lock #5 was not had, and the
  // import lists marked changed, so that a later save writes them.
  int WriteListsFromFreshCopy(int lists, int savePasswords, bool* busy);
  void LoadTimeFormats();
  // The system proxy taken as the user's choice and stored. Not under a
  // lock: it takes lock #5 for the change and writes after letting it go.
  void TakeSystemProxy();
  void MarkFavoriteDeleted(const CImportSource* entry);
  CEbaySite* SiteAt(int index) const;

  std::string m_backupFolder;
  std::string m_programPath;
  std::string m_dataRoot;
  std::string m_commFolder;
  std::string m_tempFolder;
  std::string m_dataFolder;
  std::string m_settingsFolder;
  SystemKeys m_keys;
  std::atomic<int> m_liveAutoRefresh{0};
  // A mail save was not made: the next SaveSettings writes the mail options
  // (set also where lock #5 was not had).
  std::atomic<bool> m_mailRowsOwed{false};
  mutable std::mutex m_liveMailMutex;
  std::string m_liveMailSendTo;
  int m_liveMailPlainText = 0;
  const CurrencyRow* m_displayCurrency = nullptr;
  HFONT m_gridFont = nullptr;
};

// Tests only: pause runs inside PutAccount between the user name and the
// password (null: nothing).
void SetPutAccountPauseForTests(void (*pause)());

// The global settings object.
CAppSettings& GetAppSettings();
// Test programs only: the data root the global object is made with instead
// of the user's application-data folder. Must come before the first
// GetAppSettings(); returns 0 (and changes nothing) once the object exists.
int SetAppDataRootForTests(const char* folder);

// The data root of the user's profile: "<application data>\Tarnwick Free",
// or the program drive's root followed by "Tarnwick Free".
std::string GetDefaultDataRoot();

// Short-cuts on the global object.
const char* GetAppTempFolder();
const char* GetAppDataFolderPath();
const char* GetAppSettingsFolder();
// Copies at most 259 characters of the data root into a 260-byte buffer.
void GetAppDataRoot(char* buffer);
