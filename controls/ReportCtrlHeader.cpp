// The grid's link to its column header and its "Arranged By:" bar.
#include "controls/ReportCtrl.h"

bool CReportCtrl::CreateHeader() {
  // The header is a child of the grid created at zero size; HeaderHeight later asks it how tall it
  // wants to be.
  m_hHeader =
      ::CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_DRAGDROP | HDS_FULLDRAG,
                        0, 0, 0, 0, m_hWnd, nullptr, GetResourceInstance(), nullptr);
  return m_hHeader != nullptr;
}

void CReportCtrl::DestroyHeader() {
  m_hHeader = nullptr;
}

// The sort column and direction come from the grid's own fields, not from the header; the
// direction is filled only when a pointer is given.
int CReportCtrl::HeaderSortColumn(int* direction) const {
  if (direction) *direction = m_sortDirNoHeader;
  return m_sortColumnNoHeader;
}

// With notify set and a window present, the grid sends itself WM_GRID_CALL code 1 with the column
// in the low word and the direction in the high word: column 3, direction 1 gives 0x00010003.
void CReportCtrl::SetHeaderSort(int column, int direction, bool notify) {
  m_sortColumnNoHeader = column;
  m_sortDirNoHeader = direction;
  if (notify && m_hWnd)
    ::SendMessageA(m_hWnd, WM_GRID_CALL, 1,
                   MAKELPARAM(static_cast<WORD>(column), static_cast<WORD>(direction)));
}

void CReportCtrl::SetHeaderItemRecord(int, UINT, int, int, const char*) {}

LRESULT CReportCtrl::OnHeaderItemChanging(NMHDR*) {
  return 0;
}

// HDM_LAYOUT on a 1000 by 1000 rectangle fills wp with the header's wanted placement; only its
// height is used. The result is 0 without a header or with GS_NOHEADER.
int CReportCtrl::HeaderHeight() {
  if (m_hHeader == nullptr || (m_style & GS_NOHEADER)) return 0;
  RECT rc = {0, 0, 1000, 1000};
  WINDOWPOS wp = {};
  HDLAYOUT layout = {&rc, &wp};
  ::SendMessageA(m_hHeader, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  return wp.cy;
}

void CReportCtrl::CreateCategoryHeader() {}
void CReportCtrl::RefreshCategoryBar(bool) {}
int CReportCtrl::CategoryBarHeight() const {
  return 0;
}
void CReportCtrl::MoveCategoryBar(int, int, int, int, bool) {}

int CReportCtrl::HeaderDropKind() const {
  return 0;
}

HWND CReportCtrl::CreateToolTip() {
  // The tooltip is a topmost popup owned by the grid; TTS_ALWAYSTIP shows tips even when the
  // window is inactive.
  return ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                           GetResourceInstance(), nullptr);
}
