#include "app/program/CompositionRoot.h"

#include <cstdlib>

#include "app/grid/AuctionGridCtrl.h"
#include "app/itemdialogs/AuctionInfoDlg.h"
#include "app/groups/DlgAddGroup.h"
#include "app/groups/GroupAlertPage.h"
#include "app/groups/GroupDialogs.h"
#include "app/groups/GroupWindowServices.h"
#include "app/log/LogWindowServices.h"
#include "app/program/MainApp.h"
#include "app/program/MainDlg.h"
#include "app/program/MainSeams.h"
#include "app/grid/NotInViewPopup.h"
#include "app/program/ProgramWindows.h"
#include "auctions/AuctionListServices.h"
#include "auctions/AuctionModelHooks.h"
#include "core/CoreServices.h"
#include "core/SettingsTransfer.h"
#include "core/SettingsTransferDlg.h"
#include "engine/imports/ImportServices.h"
#include "features/alerts/AlertKinds.h"
#include "features/alerts/AlertManager.h"
#include "features/alerts/AlertServices.h"
#include "features/bugreport/BugReportDlg.h"
#include "features/alerts/DlgSettingAlert.h"
#include "features/imports/ImportWindowServices.h"
#include "features/options/OptionsServices.h"
#include "features/options/TestEbayLogin.h"
#include "settings/AppSettings.h"
#include "system/AtomicFileWriter.h"

namespace {
long ReadPreviousVersionUid() {
  return static_cast<long>(CMainApp::GetRegistryProfileInt("Options", "UID", 0));
}
}  // namespace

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
  SetTestAccountDialog(&ShowTestAccountResult);

  // The bid group dialogs: their alert page and "Group Bid".
  CDlgAddGroup::SetAlertPageFactory(&CGroupAlertPage::Make);
  GetGroupWindowServices().RunMultipleBidDialog = &RunMultipleBid;

  // The detail panel's and the item dialog's "Custom alert" and "Group
  // properties" buttons.
  AuctionInfoHooks& details = GetAuctionInfoHooks();
  details.CustomAlert = &RunAuctionAlertSetup;
  details.GroupProperties = &RunGroupPropertiesFromDetails;

  // The bug report names the previous version's user id.
  GetBugReportServices().ReadUid = &ReadPreviousVersionUid;
}

void ComposeProgram() {
  LinkAlertEngine();
  LinkProgramWindows();
}

void ComposeMainWindow(MainWindowSeams& seams) {
  seams.RunOptions = &RunOptionsDialog;
  seams.RunWizard = &RunQuickStartWizard;
  seams.RunImportOldSettings = &RunImportOldSettingsDialog;
}

// ---------------------------------------------------------------------------
// The census: every record registered where it is defined, and the main
// window's own seams.

#define TW_SEAM_ROW(member, source, why) TW_HOOK_ROW(census, "MainWindowSeams", *seams, member, source, why)

std::vector<HookCensusRow> TakeHookCensus(const MainWindowSeams* seams) {
  std::vector<HookCensusRow> rows = TakeRegisteredHookCensus();
  if (seams == nullptr) return rows;
  using S = LinkSource;
  static constexpr char kReal[] = "a test seam; empty means the real call";
  CHookCensus census;
  TW_SEAM_ROW(MessageBox, S::kDefault, kMessageBoxSeamReason);
  TW_SEAM_ROW(StartEngineThreads, S::kDefault,
              "a switch, not a link: on in the program, off in window tests");
  TW_SEAM_ROW(RunElevated, S::kDefault, kReal);
  TW_SEAM_ROW(SetKeepAwake, S::kDefault, kReal);
  TW_SEAM_ROW(ArmWakeTimer, S::kDefault, kReal);
  TW_SEAM_ROW(CancelWakeTimer, S::kDefault, kReal);
  TW_SEAM_ROW(LocalNow, S::kDefault, kReal);
  TW_SEAM_ROW(Suspend, S::kDefault, kReal);
  TW_SEAM_ROW(ShowBalloon, S::kDefault, "a test seam; empty means the tray icon's");
  TW_SEAM_ROW(OpenAddress, S::kDefault, kReal);
  TW_SEAM_ROW(RunWizard, S::kRoot, nullptr);
  TW_SEAM_ROW(RunOptions, S::kRoot, nullptr);
  TW_SEAM_ROW(RunImportOldSettings, S::kRoot, nullptr);
  TW_SEAM_ROW(SessionEndExchangeWaitMs, S::kDefault,
              "a time, not a link: how long the session's end waits for a web snipe exchange");
  TW_SEAM_ROW(RunFileImport, S::kDefault, "a test seam; empty means the program's own file import dialog");
  TW_SEAM_ROW(MoveAuctionsToFile, S::kDefault, "a test seam; empty means the auction file's own dialog");
  rows.insert(rows.end(), census.Rows().begin(), census.Rows().end());
  return rows;
}

#undef TW_SEAM_ROW

std::string FormatHookCensus(const std::vector<HookCensusRow>& rows) {
  std::string text;
  for (const HookCensusRow& row : rows) {
    text += row.Record;
    text += '.';
    text += row.Member;
    text += row.Filled ? "\tfilled\t" : "\tempty\t";
    text += row.Source == LinkSource::kRoot ? "root" : row.Source == LinkSource::kOwner ? "owner" : "default";
    text += '\t';
    text += row.Why != nullptr ? row.Why : "";
    text += "\r\n";
  }
  return text;
}

void WriteHookCensusWhenAsked(const MainWindowSeams& seams) {
  const char* path = std::getenv("TARNWICK_HOOK_CENSUS");
  if (path == nullptr || *path == '\0') return;
  WriteFileReplacing(path, FormatHookCensus(TakeHookCensus(&seams)));
}
