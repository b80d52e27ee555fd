// The main window's File > Export commands and its bug report commands.
#include "app/MainDlg.h"
#include "features/GridExport.h"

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
