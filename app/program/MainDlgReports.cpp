// The main window's File > Export commands and its bug report commands.
#include "app/program/MainDlg.h"
#include "features/export/GridExport.h"

void CMainDlg::RunExportCommand(UINT id) {
  if (m_gridCtrl.m_hWnd == nullptr) return;
  // The filter each command preselects; the auction-file commands also hand
  // over the auctions the grid lists.
  int filterIndex = 1;
  const CObjectList* auctions = nullptr;
  switch (id) {
    case ID_CMD_EXPORT_EXCEL: filterIndex = 1; break;
    case ID_CMD_EXPORT_CSV: filterIndex = 2; break;
    case ID_CMD_EXPORT_TAB: filterIndex = 3; break;
    case ID_CMD_EXPORT_TEXT: filterIndex = 4; break;
    case ID_CMD_EXPORT_TWF:
      filterIndex = 5;
      auctions = &m_gridCtrl.ShownRows();
      break;
    case ID_CMD_EXPORT_TW3:
      filterIndex = 6;
      auctions = &m_gridCtrl.ShownRows();
      break;
    default: return;
  }
  ExportGridToFile(m_gridCtrl, "", filterIndex, auctions);
}

void CMainDlg::RunBugReportCommand(UINT id) {
  if (m_grid == nullptr) return;
  if (id == ID_CMD_AUCTION_BUG_REPORT) {
    ::SendMessageA(m_grid, WM_COMMAND, ID_CMD_AUCTION_BUG_REPORT, 0);
    return;
  }
  // Problems with particular auctions are better reported from the grid,
  // whose report refreshes them first.
  if (Ask("If you have auction-specific problems, right-click on the auction and choose \"Email Bug Report\" "
          "from the pull-down menu instead.",
          "Are you having auction-specific problems?", MB_YESNO | MB_ICONQUESTION) == IDYES)
    return;
  SendGrid(kGridBugReport, 0);
}
