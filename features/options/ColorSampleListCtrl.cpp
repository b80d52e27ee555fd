/*
 * A list view whose rows are drawn from a caller's array of GridStateColor. Attach keeps the array
 * and makes kGridStateCount rows, GetCellInfo gives each cell its text and the row's colours, and
 * OnChildNotify sends selection changes to the parent with a pointer into the same array, so the
 * array must outlive the control.
 */
#include "features/options/ColorSampleListCtrl.h"

bool CColorSampleListCtrl::Attach(HWND dialog, int id, GridStateColor* rows) {
  m_rows = rows;
  if (!SubclassWindow(::GetDlgItem(dialog, id))) return false;
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  InsertColumn(0, "Type", LVCFMT_LEFT, 120);
  InsertColumn(1, "Example", LVCFMT_LEFT, 120);
  // The rows hold no text of their own; GetCellInfo supplies it on each draw.
  for (int i = 0; i < kGridStateCount; ++i) InsertItem(i, LPSTR_TEXTCALLBACKA);
  return true;
}

void CColorSampleListCtrl::SetSampleFont(const LOGFONTA& font) {
  HFONT shown = nullptr;
  // The font is kept in m_font so it lasts as long as the list uses it; an empty face name or a
  // failed create falls back to the stock GUI font.
  if (font.lfFaceName[0] && m_font.CreateFontIndirect(font)) {
    shown = m_font;
  } else {
    m_font.DeleteObject();
    shown = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  }
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(shown), TRUE);
}

void CColorSampleListCtrl::ShowGridLines(BOOL on) {
  DWORD ex = GetExtendedStyle();
  SetExtendedStyle(on ? ex | LVS_EX_GRIDLINES : ex & ~static_cast<DWORD>(LVS_EX_GRIDLINES));
  Invalidate();
}

CCellInfo& CColorSampleListCtrl::GetCellInfo(CCellInfo& info, int row, int column, void* context) {
  (void)context;
  // With no array or a row out of range, info is returned as the caller passed it.
  if (m_rows == nullptr || row < 0 || row >= kGridStateCount) return info;
  info.text = column == 0 ? m_rows[row].Name : "Sample text ...";
  info.textColor = m_rows[row].Text;
  info.backColor = m_rows[row].Background;
  return info;
}

bool CColorSampleListCtrl::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == LVN_ITEMCHANGED) {
    auto* change = reinterpret_cast<NMLISTVIEW*>(lp);
    // Only a change of the selected bit is forwarded, not focus or other state changes; lParam is
    // 0 when no row is selected.
    if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED)) {
      int row = GetSelectedRow();
      ::SendMessageA(::GetParent(m_hWnd), WM_COLOR_SAMPLE, kColorSampleSelection,
                     row >= 0 && m_rows ? reinterpret_cast<LPARAM>(&m_rows[row]) : 0);
    }
    *result = 0;
    return true;
  }
  return CCellListCtrl::OnChildNotify(msg, wp, lp, result);
}
