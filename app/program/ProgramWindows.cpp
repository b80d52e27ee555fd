#include "app/program/ProgramWindows.h"

#include <vector>

#include "app/itemdialogs/AuctionInfoDlg.h"
#include "app/grid/GridColumnDlg.h"
#include "app/grid/GridColumns.h"
#include "app/groups/GroupDialogs.h"
#include "app/itemdialogs/MultipleBidDlg.h"
#include "app/program/SmallDialogs.h"
#include "auctions/AuctionItem.h"
#include "core/SettingsTransferDlg.h"
#include "features/alerts/AlertSetupDlg.h"
#include "features/options/OptionsDlg.h"
#include "features/options/TestEbayLogin.h"
#include "features/options/WizardSheet.h"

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
  CAlertSetupDlg setup(auction, dialog.m_hWnd);
  setup.DoModal();
}

int RunGroupPropertiesFromDetails(CAuctionInfoDlg& dialog, int groupId) {
  return RunGroupPropertiesDialog(groupId, dialog.m_hWnd);
}

INT_PTR RunMultipleBid(HWND parent, const CObjectList& auctions) {
  std::vector<CAuctionItem*> items;
  for (CObject* object : auctions) items.push_back(static_cast<CAuctionItem*>(object));
  CMultipleBidDlg dialog(std::move(items), parent);
  return dialog.DoModal();
}

int RunOptionsDialog(HWND owner, int startPage) {
  COptionsDlg dialog(owner, startPage);
  dialog.DoModal();
  return dialog.GetRestartNeeded() ? 1 : 0;
}

void RunQuickStartWizard(HWND owner) {
  CWizardSheet wizard(nullptr, owner);
  wizard.DoModal();
}

void RunImportOldSettingsDialog(HWND owner) {
  CImportOldSettingsDlg dialog(owner);
  dialog.DoModal();
}
