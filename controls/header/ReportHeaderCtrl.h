// CReportHeaderCtrl: the grid's column header. Adds column limits, the
// right-button notices to the grid (its header menu) and keeps the
// "Arranged By:" bar fitted while a divider is dragged. User-interface
// thread only.
#pragma once
#include "controls/header/FlatHeaderCtrl.h"
#include "controls/header/HeaderGridLink.h"

class CReportHeaderCtrl : public CFlatHeaderCtrl {
public:
  explicit CReportHeaderCtrl(IHeaderGrid* grid = nullptr) : m_grid(grid) {}
  void SetGrid(IHeaderGrid* grid) { m_grid = grid; }

  // Writes the two limits of the item's record; false for an unknown item.
  bool SetColumnLimits(int item, int minWidth, int maxWidth);

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  void FitBar();
  IHeaderGrid* m_grid;
};
