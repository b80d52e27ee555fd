/*
 * Turns grid notifications into virtual calls. Selection changes, Enter, double-clicks and clicks
 * reach the On* handlers, and cell requests get the selection state first. Every other code goes
 * to CReportCtrl::NotifyOwner.
 */
#include "controls/grid/ReportCtrlEx.h"

void CReportCtrlEx::RedrawItems(const std::vector<UINT>& items) {
  for (UINT item : items) RedrawRow(static_cast<int>(item), -2);
}

LRESULT CReportCtrlEx::NotifyOwner(NMHDR* record) {
  switch (static_cast<int>(record->code)) {
    case GN_SELECTIONCHANGED: OnSelectionChanged(reinterpret_cast<NMGRID*>(record)); return 0;
    case GN_KEYDOWN: {
      auto* nm = reinterpret_cast<NMGRID*>(record);
      if (nm->key == VK_RETURN) return OnItemActivate(nm);
      break;
    }
    case GN_GETCELLINFO: {
      CGridItemInfo& info = reinterpret_cast<NMGRIDCELL*>(record)->info;
      // Rows in m_selSet are marked selected before OnGetCellInfo is called, and OnGetCellInfo
      // runs only for a non-negative item and subitem.
      if (m_selSet.count(info.item)) {
        info.mask |= GIF_STATE;
        info.state |= GIS_SELECTED;
      }
      if (info.item >= 0 && info.subitem >= 0) OnGetCellInfo(&info);
      return 0;
    }
    case GN_DBLCLICK: OnItemActivate(reinterpret_cast<NMGRID*>(record)); return 0;
    case GN_CLICK: OnItemClick(reinterpret_cast<NMGRID*>(record)); return 0;
  }
  return CReportCtrl::NotifyOwner(record);
}
