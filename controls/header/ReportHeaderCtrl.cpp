/*
 * Extends the flat header with per-item width limits and with hooks into the grid that owns it. A
 * right-button press is first offered to the grid's owner. A release over a hot item sends the
 * header-menu call to the parent window. Mouse moves and the left-button release during tracking
 * refit the "Arranged By:" bar, and that release also tells the grid the column order may have
 * changed.
 */
#include "controls/header/ReportHeaderCtrl.h"

#include "controls/header/CategoryHdr.h"

bool CReportHeaderCtrl::SetColumnLimits(int item, int minWidth, int maxWidth) {
  // Items outside 0 to record count − 1 are refused, and no record is touched.
  if (item < 0 || item >= GetRecordCount()) return false;
  m_records[item].minWidth = minWidth;
  m_records[item].maxWidth = maxWidth;
  return true;
}

void CReportHeaderCtrl::FitBar() {
  if (m_grid == nullptr) return;
  CCategoryHdr* bar = m_grid->GetCategoryBar();
  if (bar == nullptr || !bar->IsWindow() || !bar->IsWindowVisible()) return;
  RECT rc = {};
  bar->GetWindowRect(&rc);
  if (rc.bottom - rc.top > 0) bar->FitToHeader(*this, -1);
}

LRESULT CReportHeaderCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_RBUTTONDOWN: {
      HDHITTESTINFO info = {};
      info.pt = PointFromLParam(lp);
      HitTest(&info);
      const int column = info.iItem >= 0 ? static_cast<int>(GetItemDataAt(info.iItem)) : -1;
      // A nonzero answer from the owner consumes the press, so the base header never sees it.
      if (m_grid != nullptr && m_grid->NotifyOwner(kGridNotifyHeaderRightButton, -1, column) != 0) return 0;
      break;
    }
    case WM_RBUTTONUP: {
      LRESULT r = CFlatHeaderCtrl::WindowProc(msg, wp, lp);
      if (m_hotColumn >= 0) {
        POINT pt = PointFromLParam(lp);
        // The block is on this stack frame. SendMessageA returns only after the parent has handled
        // the call, so the parent reads the block while it still exists.
        LONG_PTR args[2] = {reinterpret_cast<LONG_PTR>(&pt), GetItemDataAt(m_hotColumn)};
        ::SendMessageA(::GetParent(m_hWnd), WM_GRID_CALL, kGridCallHeaderMenu,
                       reinterpret_cast<LPARAM>(args));
      }
      return r;
    }
    case WM_MOUSEMOVE: {
      // Read before the base handler runs, since the base handler may change the tracking state on
      // this message.
      const bool tracking = IsTracking();
      LRESULT r = CFlatHeaderCtrl::WindowProc(msg, wp, lp);
      if (tracking) FitBar();
      return r;
    }
    case WM_LBUTTONUP: {
      // Read first because the base handler may end the tracking on this release. Reading it
      // afterwards would miss the drag that just finished.
      const bool tracking = IsTracking();
      LRESULT r = CFlatHeaderCtrl::WindowProc(msg, wp, lp);
      if (tracking) {
        FitBar();
        if (m_grid != nullptr) m_grid->OnColumnOrderChanged();
      }
      return r;
    }
    default: break;
  }
  return CFlatHeaderCtrl::WindowProc(msg, wp, lp);
}
