/*
 * Fills the process-wide hooks with small functions that run this folder's modal dialogs, so that
 * code in lower folders can open them through a pointer. InstallProgramWindows assigns every hook
 * in one pass at start-up, and SetProgramDialogs gives the main window's seams its options and
 * wizard runners. Most runners build their dialog on the stack, run it modally on the caller's
 * thread and hand back its result or a value read from it after it closes.
 */
#include "app/ProgramWindows.h"

#include <vector>

#include "app/AuctionInfoDlg.h"
#include "app/DlgAddGroup.h"
#include "app/GridColumnDlg.h"
#include "app/GridColumns.h"
#include "app/GroupAlertPage.h"
#include "app/GroupDialogs.h"
#include "app/GroupWindowServices.h"
#include "app/MainDlg.h"
#include "app/MainSeams.h"
#include "app/MultipleBidDlg.h"
#include "app/NotInViewPopup.h"
#include "app/SmallDialogs.h"
#include "auctions/AuctionItem.h"
#include "features/AlertSetupDlg.h"
#include "features/OptionsDlg.h"
#include "features/OptionsServices.h"
#include "features/TestEbayLogin.h"
#include "features/WizardSheet.h"

namespace {
// The sign-in test's hook: DoModal's return code goes straight back to the caller.
INT_PTR ShowTestAccountResult(HWND parent, const char* message, int allowSaveAnyway) {
  CTestAccountDlg dialog(message, allowSaveAnyway, parent);
  return dialog.DoModal();
}

// The options' Advanced page opens the column dialog directly: the grid
// takes the columns over the next time it lays its view out.
void RunColumnDialog(HWND parent) {
  CGridColumnDlg dialog(GetGridColumnSet(), parent);
  dialog.DoModal();
}

// The detail panel's and the item dialog's "Custom alert" and "Group
// properties" buttons.
void RunAuctionAlertSetup(CAuctionInfoDlg& dialog, CAuctionItem* auction) {
  // The alert setup dialog is owned by the details dialog's window, so it stays modal over it.
  CAlertSetupDlg setup(auction, dialog.m_hWnd);
  setup.DoModal();
}

int RunGroupPropertiesFromDetails(CAuctionInfoDlg& dialog, int groupId) {
  return RunGroupPropertiesDialog(groupId, dialog.m_hWnd);
}

// Each object in the list is cast to an auction without a check, so callers must pass a list that
// holds only auctions; the pointers are moved into the dialog's own vector.
INT_PTR RunMultipleBid(HWND parent, const CObjectList& auctions) {
  std::vector<CAuctionItem*> items;
  for (CObject* object : auctions) items.push_back(static_cast<CAuctionItem*>(object));
  CMultipleBidDlg dialog(std::move(items), parent);
  return dialog.DoModal();
}
}  // namespace

int RunOptionsDialog(HWND owner, int startPage) {
  COptionsDlg dialog(owner, startPage);
  dialog.DoModal();
  // The restart flag is read after DoModal returns, however the dialog was closed.
  return dialog.GetRestartNeeded() ? 1 : 0;
}

void RunQuickStartWizard(HWND owner) {
  CWizardSheet wizard(nullptr, owner);
  wizard.DoModal();
}

void InstallProgramWindows() {
  // Each hook is a plain function pointer, so calling this again only writes the same values over
  // them.
  SetTestAccountDialog(&ShowTestAccountResult);
  OptionsServices& options = GetOptionsServices();
  options.AuctionGridWindow = &GetAuctionGridWindow;
  options.RunGridColumnDialog = &RunColumnDialog;
  InstallNotInViewPopupService();
  InstallGroupDialogHooks();
  CDlgAddGroup::SetAlertPageFactory(&CGroupAlertPage::Make);
  GetGroupWindowServices().RunMultipleBidDialog = &RunMultipleBid;
  InstallImportWindowHooks();
  AuctionInfoHooks& details = GetAuctionInfoHooks();
  details.CustomAlert = &RunAuctionAlertSetup;
  details.GroupProperties = &RunGroupPropertiesFromDetails;
}

void SetProgramDialogs(MainWindowSeams& seams) {
  seams.RunOptions = &RunOptionsDialog;
  seams.RunWizard = &RunQuickStartWizard;
}
