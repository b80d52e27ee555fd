// The grid's link to its column header and its "Arranged By:" bar.
#include "controls/header/CategoryHdr.h"
#include "controls/grid/ReportCtrl.h"
#include "controls/header/ReportHeaderCtrl.h"
#include "controls/tray/ToolTipCtrlEx.h"

// Creates the header with an empty rectangle, which layout sizes later. On failure the object is
// deleted and m_header stays null.
bool CReportCtrl::CreateHeader() {
  auto* header = new CReportHeaderCtrl(this);
  RECT rc = {0, 0, 0, 0};
  if (!header->Create(WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_DRAGDROP | HDS_FULLDRAG, rc, m_hWnd, 0)) {
    delete header;
    return false;
  }
  m_header = header;
  m_hHeader = header->m_hWnd;
  return true;
}

// Deletes the bar, header and tooltip objects and clears their handles, so the null checks in the
// other methods skip them.
void CReportCtrl::DestroyHeader() {
  delete m_bar;
  m_bar = nullptr;
  m_hBar = nullptr;
  delete m_header;
  m_header = nullptr;
  m_hHeader = nullptr;
  delete m_toolTipCtrl;
  m_toolTipCtrl = nullptr;
  m_toolTip = nullptr;
}

CFlatHeaderCtrl* CReportCtrl::GetReportHeader() {
  return m_header;
}

// The direction defaults to 1 and the column to -1 when there is no header.
int CReportCtrl::HeaderSortColumn(int* direction) const {
  int dir = 1;
  int column = m_header != nullptr ? static_cast<int>(m_header->GetSortIndicator(&dir)) : -1;
  if (direction) *direction = dir;
  return column;
}

int CReportCtrl::HeaderSortItem() const {
  return m_header != nullptr ? m_header->GetSortColumn() : -1;
}

void CReportCtrl::SetHeaderSort(int column, int direction, bool notify) {
  if (m_header == nullptr) return;
  if (column < 0)
    m_header->SetSortColumn(-1, direction, notify);
  else
    m_header->SetSortIndicator(column, direction, notify);
}

void CReportCtrl::SetHeaderItemRecord(int headerItem, UINT flags, int minWidth, int maxWidth,
                                      const char* tip) {
  if (m_header == nullptr) return;
  HeaderItemRecord rec;
  rec.flags = flags;
  rec.minWidth = minWidth;
  rec.maxWidth = maxWidth;
  rec.text = tip ? tip : "";
  m_header->SetItemEx(headerItem, rec);
}

// Notifications from the bar go to the bar and the rest to the header; without a header the result
// is 0.
LRESULT CReportCtrl::OnHeaderItemChanging(NMHDR* nm) {
  auto* hd = reinterpret_cast<NMHEADERA*>(nm);
  if (m_bar != nullptr && nm->hwndFrom == m_hBar) return m_bar->OnItemChanging(hd);
  return m_header != nullptr ? m_header->OnItemChanging(hd) : 0;
}

int CReportCtrl::HeaderDropKind() const {
  return m_header != nullptr ? m_header->GetDropKind() : 0;
}

// Asks the header to lay itself out in a dummy 1000 by 1000 rectangle and takes the height it
// proposes. Returns 0 without a header or with GS_NOHEADER.
int CReportCtrl::HeaderHeight() {
  if (m_hHeader == nullptr || (m_style & GS_NOHEADER)) return 0;
  RECT rc = {0, 0, 1000, 1000};
  WINDOWPOS wp = {};
  HDLAYOUT layout = {&rc, &wp};
  ::SendMessageA(m_hHeader, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  return wp.cy;
}

void CReportCtrl::CreateCategoryHeader() {
  if (m_bar != nullptr) return;
  auto* bar = new CCategoryHdr(this);
  int h = m_hHeader != nullptr ? HeaderHeight() + 2 : 20;
  // The bar is two pixels taller than the header. A zero header height, as with GS_NOHEADER, gives
  // 2 and falls back to 20.
  if (h <= 2) h = 20;
  RECT rc = {0, 0, 100, h};
  // The bar is created without WS_VISIBLE, so UpdateVisibility decides whether it shows.
  if (!bar->Create(WS_CHILD | HDS_BUTTONS | HDS_FULLDRAG, rc, m_hWnd, 0)) {
    delete bar;
    return;
  }
  bar->SetFixedHeight(h);
  if (m_font) ::SendMessageA(bar->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
  m_bar = bar;
  m_hBar = bar->m_hWnd;
  // The header drops columns on the bar to arrange by them.
  if (m_header != nullptr) m_header->SetOption(5, reinterpret_cast<LONG_PTR>(m_hBar));
  bar->InitItems();
  bar->UpdateVisibility();
}

void CReportCtrl::RefreshCategoryBar(bool directionOnly) {
  if (m_bar == nullptr) return;
  m_bar->Refresh(directionOnly);
  m_bar->UpdateVisibility();
}

// A hidden bar takes no height in layout.
int CReportCtrl::CategoryBarHeight() const {
  if (m_bar == nullptr || !::IsWindowVisible(m_hBar)) return 0;
  return m_bar->GetHeight();
}

void CReportCtrl::MoveCategoryBar(int x, int y, int cx, int cy, bool show) {
  if (m_hBar == nullptr || !show) return;
  RECT rc;
  ::GetWindowRect(m_hBar, &rc);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
  // The current rectangle, mapped to client coordinates, is compared first so an unchanged bar
  // isn't moved again; a show of false leaves the bar alone.
  if (rc.left == x && rc.top == y && rc.right - rc.left == cx && rc.bottom - rc.top == cy) return;
  ::SetWindowPos(m_hBar, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CReportCtrl::MarkLayoutChanged() {
  m_layoutDirty = true;
  m_columnsChanged = true;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The high word comes from the window style and the low word from m_style. For example, window
// style 0x50010000 with m_style 0x0004 gives 0x50010004.
DWORD CReportCtrl::GetGridStyle() {
  DWORD window = m_hWnd ? static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)) : 0;
  return (window & 0xFFFF0000) | m_style;
}

HWND CReportCtrl::CreateToolTip() {
  if (m_toolTipCtrl == nullptr) m_toolTipCtrl = new CToolTipCtrlEx();
  // The object is created once. Its window is created on the first call and, if that fails,
  // retried on the next call, with null returned meanwhile.
  if (m_toolTipCtrl->m_hWnd == nullptr && !m_toolTipCtrl->Create(m_hWnd, TTS_ALWAYSTIP)) return nullptr;
  return m_toolTipCtrl->m_hWnd;
}
