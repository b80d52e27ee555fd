// The main window's side of the imports: the import sheet (Import,
// Organize Favorites), "Add to Favorites...", a list page address handed
// over by a second start (the import options dialog while "OnImportAlert"
// is on), and the windows the import dialogs borrow from this folder (linked
// once at start-up, so that every run has its windows).
#include "app/itemdialogs/FlagDlg.h"
#include "app/groups/GroupDialogs.h"
#include "app/program/MainDlg.h"
#include "app/program/ProgramWindows.h"
#include "auctions/AuctionItem.h"
#include "auctions/BidGroup.h"
#include "auctions/InstanceMessage.h"
#include "core/ChangedFlags.h"
#include "engine/imports/ImportRun.h"
#include "features/imports/ImportFavorites.h"
#include "features/imports/ImportOptionsDlg.h"
#include "features/imports/ImportSheetDlg.h"
#include "features/imports/ImportWindowServices.h"
#include "settings/AppSettings.h"

int AddGroupFromCombo(HWND parent, HWND combo) {
  CBidGroup* group = RunAddBidGroupDialog(parent, combo);
  return group ? group->GroupId : 0;
}

// The flag dialog's list alone: the row is no auction.
int ChooseFlagForRow(HWND parent, int* flag) {
  CFlagDlg dialog({}, -1, parent);
  dialog.ChooseOnly(*flag);
  if (dialog.DoModal() != IDOK) return 0;
  *flag = dialog.ChosenFlag();
  return 1;
}

void CMainDlg::RunImportCommand(UINT id) {
  switch (id) {
    case ID_CMD_IMPORT: RunImportSheet(1, m_currentGroup, m_hWnd); break;
    case ID_CMD_ORGANIZE_FAVORITES: RunImportSheet(4, m_currentGroup, m_hWnd); break;
    case ID_CMD_ADD_FAVORITE: {
      // The page the browser pane shows; without the pane the address is
      // typed into the dialog.
      const std::string address = m_browserPage != nullptr ? m_browserPage->ShownAddress() : std::string();
      if (AddSearchFavoriteFromAddress(m_hWnd, address.c_str())) SetImportsChanged(1, 1);
      break;
    }
    default: break;
  }
}

int CMainDlg::ImportListAddress(InstanceMessage* record) {
  if (GetAppSettings().OnImportAlert) {
    CImportOptionsDlg options(record, m_currentGroup, m_hWnd);
    if (options.DoModal() != IDOK) return 0;
  } else {
    record->Group = m_currentGroup;
  }
  RunUrlImport(m_grid != nullptr ? m_grid : m_hWnd, *record, GetDlgItem(IDC_MAIN_STATUS));
  return 1;
}

int CMainDlg::AskNewBidGroup() {
  CBidGroup* group = RunAddBidGroupDialog(m_hWnd, nullptr);
  return group ? group->GroupId : 0;
}
