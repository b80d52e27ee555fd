// CReportCtrlEx: the grid with its notifications turned into virtual calls on
// itself, so that a subclass (the auction list) answers cell requests, clicks
// and selection changes by overriding methods. Codes it does not route go to
// the parent as WM_NOTIFY, as the grid's own NotifyOwner does.
// User-interface thread only (the calls arrive on the grid's thread).
#pragma once
#include <vector>
#include "controls/grid/ReportCtrl.h"

class CReportCtrlEx : public CReportCtrl {
public:
  // Repaints each listed item's row (RedrawRow with no second row).
  virtual void RedrawItems(const std::vector<UINT>& items);

protected:
  LRESULT NotifyOwner(NMHDR* record) override;

  virtual int OnGetCellInfo(CGridItemInfo* info) {
    (void)info;
    return 0;
  }
  virtual int OnSelectionChanged(NMGRID* record) {
    (void)record;
    return 0;
  }
  virtual int OnItemActivate(NMGRID* record) {
    (void)record;
    return 0;
  }
  virtual int OnItemClick(NMGRID* record) {
    (void)record;
    return 0;
  }
};
