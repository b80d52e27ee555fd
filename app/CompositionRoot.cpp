/*
 * Fills the function records that the model, core, settings, import, options, detail-panel and
 * bug-report code call upward through, pointing them at the program's window and alert-engine
 * functions, and takes a read-only census of those records. ComposeProgram runs LinkAlertEngine
 * and then LinkProgramWindows, and each assigns members of records reached through their Get
 * accessors. ComposeMainWindow fills three members of a MainWindowSeams that the caller owns.
 * TakeHookCensus reads each listed member with IsSet without calling it, and tags it root, owner
 * or default. FormatHookCensus turns the rows into tab-separated lines, and
 * WriteHookCensusWhenAsked writes them to the file an environment value names.
 */
#include "app/CompositionRoot.h"

#include <cstdlib>

#include "app/AuctionGridCtrl.h"
#include "app/AuctionInfoDlg.h"
#include "app/DlgAddGroup.h"
#include "app/GroupAlertPage.h"
#include "app/GroupDialogs.h"
#include "app/GroupWindowServices.h"
#include "app/LogWindowServices.h"
#include "app/MainApp.h"
#include "app/MainDlg.h"
#include "app/MainSeams.h"
#include "app/NotInViewPopup.h"
#include "app/ProgramWindows.h"
#include "auctions/AuctionListServices.h"
#include "auctions/AuctionModelHooks.h"
#include "core/CoreServices.h"
#include "core/SettingsTransfer.h"
#include "core/SettingsTransferDlg.h"
#include "engine/imports/ImportServices.h"
#include "features/AlertKinds.h"
#include "features/AlertManager.h"
#include "features/AlertServices.h"
#include "features/BugReportDlg.h"
#include "features/DlgSettingAlert.h"
#include "features/ImportWindowServices.h"
#include "features/OptionsServices.h"
#include "features/TestEbayLogin.h"
#include "settings/AppSettings.h"
#include "system/AtomicFileWriter.h"

namespace {
// Reads the registry profile integer UID under Options, passing 0 as the default, and widens it to
// long; the bug report's ReadUid is pointed here.
long ReadPreviousVersionUid() {
  return static_cast<long>(CMainApp::GetRegistryProfileInt("Options", "UID", 0));
}
}  // namespace

// Each assignment stores only a function's address, so the records hold no engine state; every
// member set here is listed as root in the census, where an unset one would read empty.
void LinkAlertEngine() {
  // The auction model asks the alert engine about alerts; the core starts
  // and stops it.
  AuctionListServices& model = GetAuctionListServices();
  model.GetAlertSetting = &AlertSettingForModel;
  model.GetAlertMinutes = &AlertMinutesBeforeEnd;
  model.FormatAlertText = &QueueAlertText;
  CoreServices& core = GetCoreServices();
  core.InitializeAlerts = &InitializeAlertEngine;
  core.StartAlertThread = &StartAlertEngineThread;
  core.StopAlertThread = &StopAlertEngineThread;
  core.FindAlertKind = &FindAlertKindRecord;

  // Saving the settings saves the alert engine's options; a settings export
  // with "Alerts" carries the engine's own values and an import takes them
  // back.
  GetAppSettings().Collaborators.SaveAlertOptions = &SaveAlertSettings;
  // SaveAlertSettings is stored twice, once for a plain settings save and once for an export, so
  // both paths write the same engine options.
  SettingsTransferServices& transfer = GetSettingsTransferServices();
  transfer.SaveAlertSettings = &SaveAlertSettings;
  transfer.LoadAlertSettings = &LoadAlertSettingsFromSection;
  RegisterAlertOptionsPage();
}

void LinkProgramWindows() {
  // The auction model opens a group's properties; the core shows the
  // not-in-view popup of the main window.
  AuctionListServices& model = GetAuctionListServices();
  model.RunGroupPropertiesDialog = &RunGroupPropertiesDialog;
  model.HasWebSnipeCredentials = &HasWebSnipeLogin;
  GetCoreServices().ShowNotInViewPopup = &ShowNotInViewPopupForCore;

  // Interactive import runs get the progress, message and selection windows;
  // the import windows borrow the group and flag dialogs of the main window.
  ImportServices& imports = GetImportServices();
  imports.RunProgress = &RunImportProgressWindow;
  imports.ShowProgressText = &ShowImportProgressWindowText;
  imports.ShowMessage = &ShowImportProgressMessage;
  imports.RunSelectDialog = &RunImportSelectWindow;
  ImportWindowServices& importWindows = GetImportWindowServices();
  importWindows.AddBidGroup = &AddGroupFromCombo;
  importWindows.ChooseFlag = &ChooseFlagForRow;

  // The options pages reach the grid and its column dialog; the sign-in
  // test shows its result window.
  OptionsServices& options = GetOptionsServices();
  options.AuctionGridWindow = &GetAuctionGridWindow;
  options.RunGridColumnDialog = &RunColumnDialog;
  // The sign-in test's result window and, below, the group dialog's alert page go in through
  // setters rather than record members, so TakeHookCensus has no rows for them.
  SetTestAccountDialog(&ShowTestAccountResult);

  // The bid group dialogs: their alert page and "Group Bid".
  CDlgAddGroup::SetAlertPageFactory(&CGroupAlertPage::Make);
  // Only the multiple-bid dialog is linked here; GridWindow of the same record is left to the main
  // window, and the census marks it owner.
  GetGroupWindowServices().RunMultipleBidDialog = &RunMultipleBid;

  // The detail panel's and the item dialog's "Custom alert" and "Group
  // properties" buttons.
  AuctionInfoHooks& details = GetAuctionInfoHooks();
  details.CustomAlert = &RunAuctionAlertSetup;
  details.GroupProperties = &RunGroupPropertiesFromDetails;

  // The bug report names the previous version's user id.
  GetBugReportServices().ReadUid = &ReadPreviousVersionUid;
}

// The two links write disjoint members of the shared records, so their order here does not change
// the result, and calling this again just stores the same addresses.
void ComposeProgram() {
  LinkAlertEngine();
  LinkProgramWindows();
}

// Fills only RunOptions, RunWizard and RunImportOldSettings; the other seams the census lists for
// the main window keep whatever the caller left in them.
void ComposeMainWindow(MainWindowSeams& seams) {
  seams.RunOptions = &RunOptionsDialog;
  seams.RunWizard = &RunQuickStartWizard;
  seams.RunImportOldSettings = &RunImportOldSettingsDialog;
}

// ---------------------------------------------------------------------------
// The census.

namespace {
// The IsSet overloads let one census macro read raw function pointers, std::function members,
// window handles and a plain switch alike; for an HWND the non-template overload wins over the
// pointer template.
template <typename F>
bool IsSet(F* function) {
  return function != nullptr;
}
template <typename F>
bool IsSet(const std::function<F>& function) {
  return static_cast<bool>(function);
}
bool IsSet(HWND window) {
  return window != nullptr;
}
// For a bool member such as StartEngineThreads, filled means the switch is on, not that a function
// is linked.
bool IsSet(bool on) {
  return on;
}

// Shared why texts for rows with the same reason; root rows pass nullptr instead, which
// FormatHookCensus prints as an empty field.
constexpr char kMessageBoxSeam[] = "a test seam; empty means MessageBoxA";
constexpr char kGridSeam[] = "a test seam; empty means the grid's own handling";
constexpr char kModelHooks[] = "the auction collection at its Init, taken back when it is destroyed";
constexpr char kCoreImport[] = "the core at its start, for the core's life (adds go through that core)";
constexpr char kCoreSettings[] = "the core at its start, before the settings are loaded";
}  // namespace

// Stringizes the member name with #member and records both sizes; it appends to a local named
// rows, so it only works inside TakeHookCensus and is undefined right after it.
#define TW_CENSUS_ROW(record, instance, member, source, why)                           \
  rows.push_back(HookCensusRow{record, #member, IsSet((instance).member), source, why, \
                               sizeof((instance).member), sizeof(instance)})

// Reads each member once, calls none, and emits rows in a fixed record order; with seams null the
// MainWindowSeams rows are left out and only the shared records are reported.
std::vector<HookCensusRow> TakeHookCensus(const MainWindowSeams* seams) {
  using S = LinkSource;
  std::vector<HookCensusRow> rows;

  const AuctionListServices& model = GetAuctionListServices();
  TW_CENSUS_ROW("AuctionListServices", model, AskUser, S::kDefault, kMessageBoxSeam);
  TW_CENSUS_ROW("AuctionListServices", model, RunGroupPropertiesDialog, S::kRoot, nullptr);
  TW_CENSUS_ROW("AuctionListServices", model, HasWebSnipeCredentials, S::kRoot, nullptr);
  TW_CENSUS_ROW("AuctionListServices", model, GetAlertSetting, S::kRoot, nullptr);
  TW_CENSUS_ROW("AuctionListServices", model, GetAlertMinutes, S::kRoot, nullptr);
  TW_CENSUS_ROW("AuctionListServices", model, FormatAlertText, S::kRoot, nullptr);

  // An owner row reads filled or empty depending on when the census runs, because another object
  // sets and clears it; its why text says who and when.
  const AuctionModelHooks& hooks = GetAuctionModelHooks();
  TW_CENSUS_ROW("AuctionModelHooks", hooks, GetAuctions, S::kOwner, kModelHooks);
  TW_CENSUS_ROW("AuctionModelHooks", hooks, GetRefreshInterval, S::kOwner, kModelHooks);
  TW_CENSUS_ROW("AuctionModelHooks", hooks, IsConditionTarget, S::kOwner, kModelHooks);
  TW_CENSUS_ROW("AuctionModelHooks", hooks, CheckGroupWinLimit, S::kOwner, kModelHooks);
  TW_CENSUS_ROW("AuctionModelHooks", hooks, TriggerConditionalBids, S::kOwner, kModelHooks);

  // SaveAlertOptions is set by LinkAlertEngine; the two clear hooks are left to the core, so
  // before the core starts they read empty.
  const CAppSettings::Hooks& settings = GetAppSettings().Collaborators;
  TW_CENSUS_ROW("CAppSettings::Hooks", settings, SaveAlertOptions, S::kRoot, nullptr);
  TW_CENSUS_ROW("CAppSettings::Hooks", settings, ClearColumnsChanged, S::kOwner, kCoreSettings);
  TW_CENSUS_ROW("CAppSettings::Hooks", settings, ClearImportsChanged, S::kOwner, kCoreSettings);

  const CoreServices& core = GetCoreServices();
  TW_CENSUS_ROW("CoreServices", core, InitializeAlerts, S::kRoot, nullptr);
  TW_CENSUS_ROW("CoreServices", core, StartAlertThread, S::kRoot, nullptr);
  TW_CENSUS_ROW("CoreServices", core, StopAlertThread, S::kRoot, nullptr);
  TW_CENSUS_ROW("CoreServices", core, FindAlertKind, S::kRoot, nullptr);
  TW_CENSUS_ROW("CoreServices", core, ShowNotInViewPopup, S::kRoot, nullptr);

  const SettingsTransferServices& transfer = GetSettingsTransferServices();
  TW_CENSUS_ROW("SettingsTransferServices", transfer, SaveAlertSettings, S::kRoot, nullptr);
  TW_CENSUS_ROW("SettingsTransferServices", transfer, LoadAlertSettings, S::kRoot, nullptr);

  const SettingsTransferDialogHooks& transferDialog = GetSettingsTransferDialogHooks();
  TW_CENSUS_ROW("SettingsTransferDialogHooks", transferDialog, ChooseFile, S::kDefault,
                "a test seam; empty means the open or save file dialog");
  TW_CENSUS_ROW("SettingsTransferDialogHooks", transferDialog, ShowMessage, S::kDefault, kMessageBoxSeam);
  TW_CENSUS_ROW("SettingsTransferDialogHooks", transferDialog, AddEntries, S::kDefault,
                "a test seam; empty means the custom import's own adding");

  const ImportServices& imports = GetImportServices();
  TW_CENSUS_ROW("ImportServices", imports, RunProgress, S::kRoot, nullptr);
  TW_CENSUS_ROW("ImportServices", imports, ShowProgressText, S::kRoot, nullptr);
  TW_CENSUS_ROW("ImportServices", imports, ShowMessage, S::kRoot, nullptr);
  TW_CENSUS_ROW("ImportServices", imports, RunSelectDialog, S::kRoot, nullptr);
  TW_CENSUS_ROW("ImportServices", imports, AddAuctionEntries, S::kOwner, kCoreImport);
  TW_CENSUS_ROW("ImportServices", imports, SaveSettingsAndAuctions, S::kOwner, kCoreImport);

  const ImportWindowServices& importWindows = GetImportWindowServices();
  TW_CENSUS_ROW("ImportWindowServices", importWindows, ShowMessage, S::kDefault, kMessageBoxSeam);
  TW_CENSUS_ROW("ImportWindowServices", importWindows, AddBidGroup, S::kRoot, nullptr);
  TW_CENSUS_ROW("ImportWindowServices", importWindows, ChooseFlag, S::kRoot, nullptr);
  TW_CENSUS_ROW("ImportWindowServices", importWindows, OpenAddress, S::kDefault,
                "a test seam; empty means OpenInBrowser with the internal-browser option");

  const OptionsServices& options = GetOptionsServices();
  TW_CENSUS_ROW("OptionsServices", options, ShowMessage, S::kDefault, kMessageBoxSeam);
  TW_CENSUS_ROW("OptionsServices", options, AuctionGridWindow, S::kRoot, nullptr);
  TW_CENSUS_ROW("OptionsServices", options, RunGridColumnDialog, S::kRoot, nullptr);
  TW_CENSUS_ROW("OptionsServices", options, ChooseFont, S::kDefault, "a test seam; empty means ChooseFontA");

  const AlertServices& alerts = GetAlertServices();
  TW_CENSUS_ROW("AlertServices", alerts, PlaySoundFile, S::kDefault,
                "a test seam; empty means PlaySound (silent without a sound device, as under a bare Wine)");
  TW_CENSUS_ROW("AlertServices", alerts, ShowBalloon, S::kDefault,
                "a test seam; empty means the main window's notice 710 on the UI thread");

  const BugReportServices& bugReport = GetBugReportServices();
  TW_CENSUS_ROW("BugReportServices", bugReport, SendMail, S::kDefault,
                "a test seam; empty means Simple MAPI loaded at run time (Wine has no mail client)");
  TW_CENSUS_ROW("BugReportServices", bugReport, MessageBox, S::kDefault, kMessageBoxSeam);
  TW_CENSUS_ROW("BugReportServices", bugReport, OpenFolder, S::kDefault,
                "a test seam; empty means the shell's explore verb");
  TW_CENSUS_ROW("BugReportServices", bugReport, Sources, S::kDefault,
                "a test seam; empty means the program's own data folder and logs");
  TW_CENSUS_ROW("BugReportServices", bugReport, ReadUid, S::kRoot, nullptr);

  const AuctionInfoHooks& details = GetAuctionInfoHooks();
  TW_CENSUS_ROW("AuctionInfoHooks", details, CustomAlert, S::kRoot, nullptr);
  TW_CENSUS_ROW("AuctionInfoHooks", details, GroupProperties, S::kRoot, nullptr);

  const GroupWindowServices& groups = GetGroupWindowServices();
  TW_CENSUS_ROW("GroupWindowServices", groups, GridWindow, S::kOwner,
                "the main window once it has made its grid, cleared when the grid goes");
  TW_CENSUS_ROW("GroupWindowServices", groups, RunMultipleBidDialog, S::kRoot, nullptr);

  const LogWindowServices& log = GetLogWindowServices();
  TW_CENSUS_ROW("LogWindowServices", log, ShowNotInViewPopup, S::kDefault,
                "a test seam; empty means ShowNotInViewPopup of the main window");
  TW_CENSUS_ROW("LogWindowServices", log, ShellOpen, S::kDefault,
                "a test seam; empty means ShellExecuteA open");
  TW_CENSUS_ROW("LogWindowServices", log, ShowMessage, S::kDefault, kMessageBoxSeam);

  const AuctionGridHooks& grid = GetAuctionGridHooks();
  TW_CENSUS_ROW("AuctionGridHooks", grid, RunCommand, S::kDefault, kGridSeam);
  TW_CENSUS_ROW("AuctionGridHooks", grid, RaisePendingAlert, S::kDefault,
                "a test seam; empty means the alert engine's RaisePendingAlert");
  TW_CENSUS_ROW("AuctionGridHooks", grid, GetAlertWindow, S::kDefault,
                "a test seam; empty means the grid's own alert messages window");
  TW_CENSUS_ROW("AuctionGridHooks", grid, OpenPage, S::kDefault, "a test seam; empty means OpenAuctionPage");
  TW_CENSUS_ROW("AuctionGridHooks", grid, BlockSeller, S::kDefault,
                "a test seam; empty means the blocked-seller list's BlockSellers");

  if (seams != nullptr) {
    static constexpr char kReal[] = "a test seam; empty means the real call";
    TW_CENSUS_ROW("MainWindowSeams", *seams, MessageBox, S::kDefault, kMessageBoxSeam);
    // A switch rather than a link: IsSet reports its current value.
    TW_CENSUS_ROW("MainWindowSeams", *seams, StartEngineThreads, S::kDefault,
                  "a switch, not a link: on in the program, off in window tests");
    TW_CENSUS_ROW("MainWindowSeams", *seams, RunElevated, S::kDefault, kReal);
    TW_CENSUS_ROW("MainWindowSeams", *seams, SetKeepAwake, S::kDefault, kReal);
    TW_CENSUS_ROW("MainWindowSeams", *seams, ArmWakeTimer, S::kDefault, kReal);
    TW_CENSUS_ROW("MainWindowSeams", *seams, CancelWakeTimer, S::kDefault, kReal);
    TW_CENSUS_ROW("MainWindowSeams", *seams, LocalNow, S::kDefault, kReal);
    TW_CENSUS_ROW("MainWindowSeams", *seams, Suspend, S::kDefault, kReal);
    TW_CENSUS_ROW("MainWindowSeams", *seams, ShowBalloon, S::kDefault,
                  "a test seam; empty means the tray icon's");
    TW_CENSUS_ROW("MainWindowSeams", *seams, OpenAddress, S::kDefault, kReal);
    TW_CENSUS_ROW("MainWindowSeams", *seams, RunWizard, S::kRoot, nullptr);
    TW_CENSUS_ROW("MainWindowSeams", *seams, RunOptions, S::kRoot, nullptr);
    TW_CENSUS_ROW("MainWindowSeams", *seams, RunImportOldSettings, S::kRoot, nullptr);
    TW_CENSUS_ROW("MainWindowSeams", *seams, RunFileImport, S::kDefault,
                  "a test seam; empty means the program's own file import dialog");
    TW_CENSUS_ROW("MainWindowSeams", *seams, MoveAuctionsToFile, S::kDefault,
                  "a test seam; empty means the auction file's own dialog");
  }
  // Every Record, Member and Why pointer in the rows refers to a string literal or a static array,
  // so the returned rows stay valid however the records change later.
  return rows;
}

#undef TW_CENSUS_ROW

// Example: a filled root row for CoreServices.InitializeAlerts becomes
// "CoreServices.InitializeAlerts", tab, "filled", tab, "root", tab, CRLF, so the why field is
// empty but its tab is kept.
std::string FormatHookCensus(const std::vector<HookCensusRow>& rows) {
  std::string text;
  for (const HookCensusRow& row : rows) {
    text += row.Record;
    text += '.';
    text += row.Member;
    text += row.Filled ? "\tfilled\t" : "\tempty\t";
    // Any Source other than kRoot or kOwner prints as default.
    text += row.Source == LinkSource::kRoot ? "root" : row.Source == LinkSource::kOwner ? "owner" : "default";
    text += '\t';
    text += row.Why != nullptr ? row.Why : "";
    // CRLF ends every line including the last, so an empty row list gives an empty string.
    text += "\r\n";
  }
  return text;
}

// With TARNWICK_HOOK_CENSUS unset or empty it returns at once without taking the census; otherwise
// the main window's seams are always included, since a reference is passed.
void WriteHookCensusWhenAsked(const MainWindowSeams& seams) {
  const char* path = std::getenv("TARNWICK_HOOK_CENSUS");
  if (path == nullptr || *path == '\0') return;
  // The file shows the records as they stand at this call, so links made later are not in it.
  WriteFileReplacing(path, FormatHookCensus(TakeHookCensus(&seams)));
}
