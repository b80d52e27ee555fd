/*
 * Runs the modal dialog that edits the current view mode's column list. OnInitDialog copies each
 * entry's Visible flag into Working and collects the entries in m_working, then shows every entry
 * but the picture column as a checkbox row whose lParam is the entry pointer. OnNotify carries
 * checkbox changes into Working, and MoveSelected swaps both the rows and the entries in
 * m_working. Only OnOK writes back: it copies Working into Visible and hands m_working to the set
 * as the mode's new order, so a cancelled dialog leaves Visible and the order as they were.
 */
#include "app/grid/GridColumnDlg.h"

#include <algorithm>

#include "core/ChangedFlags.h"
#include "resources/grid_ids.h"

namespace {

// Reads the entry pointer stored in the row's lParam; returns null when the list view rejects the
// row index.
CGridColumn* RowEntry(HWND list, int row) {
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<CGridColumn*>(item.lParam);
}

// The state image index sits in bits 12 to 15 of the item state. With LVS_EX_CHECKBOXES, index 2
// is checked and index 1 is unchecked.
bool RowChecked(HWND list, int row) {
  const UINT state = static_cast<UINT>(::SendMessageA(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK));
  return (state >> 12) == 2;
}

// Rewrites a row's text, entry pointer and checkbox from the entry, so swapping two rows takes two
// SetRow calls.
void SetRow(HWND list, int row, CGridColumn* entry) {
  LVITEMA item = {};
  item.mask = LVIF_PARAM | LVIF_TEXT;
  item.iItem = row;
  item.lParam = reinterpret_cast<LPARAM>(entry);
  item.pszText = const_cast<char*>(entry->Def->Name);
  ::SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  LVITEMA state = {};
  state.stateMask = LVIS_STATEIMAGEMASK;
  state.state = INDEXTOSTATEIMAGEMASK(entry->Working ? 2 : 1);
  ::SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

}  // namespace

CGridColumnDlg::CGridColumnDlg(CGridColumnSet& columns, HWND parent)
    : CBaseDialog(IDD_GRID_COLUMNS, parent), m_columns(columns) {}

bool CGridColumnDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // While m_filling is set, OnNotify ignores the item changes raised by inserting rows and setting
  // their checkboxes, so they are not taken as user edits.
  m_filling = 1;
  for (CObject* object : m_columns.CurrentList()) {
    auto* entry = static_cast<CGridColumn*>(object);
    entry->Working = entry->Visible;
    m_working.push_back(entry);
  }
  HWND list = GetList();
  ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 200;
  column.pszText = const_cast<char*>("Details:");
  ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  int row = 0;
  // The picture column gets no row but stays in m_working, so OnOK keeps it in the mode list with
  // Working copied from its Visible flag. Row numbers and m_working indices therefore differ.
  for (CGridColumn* entry : m_working)
    if (entry->Id() != kColPicture) AddRow(row++, entry);
  m_filling = 0;
  SelectRow(0);
  AddAnchor(IDC_COLUMN_LIST, AnchorTopLeft, AnchorBottomRight);
  AddAnchor(IDC_COLUMN_UP, AnchorTopRight);
  AddAnchor(IDC_COLUMN_DOWN, AnchorTopRight);
  AddAnchor(IDOK, AnchorBottomRight);
  AddAnchor(IDCANCEL, AnchorBottomRight);
  LoadPlacement(CGridColumnSet::kSection, "GridColumnDialog", 0, -1);
  return true;
}

void CGridColumnDlg::AddRow(int row, CGridColumn* entry) {
  HWND list = GetList();
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = row;
  item.pszText = const_cast<char*>(entry->Def->Name);
  item.lParam = reinterpret_cast<LPARAM>(entry);
  // SetRow addresses the index the list view returns for the inserted item, not the requested row.
  const int at = static_cast<int>(::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  SetRow(list, at, entry);
}

int CGridColumnDlg::GetSelectedRow() const {
  return static_cast<int>(::SendMessageA(GetList(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void CGridColumnDlg::SelectRow(int row) {
  LVITEMA state = {};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageA(GetList(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
  ::SendMessageA(GetList(), LVM_ENSUREVISIBLE, row, FALSE);
  UpdateButtons(row);
}

void CGridColumnDlg::SetRowChecked(int row, bool checked) {
  LVITEMA state = {};
  state.stateMask = LVIS_STATEIMAGEMASK;
  state.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
  ::SendMessageA(GetList(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

void CGridColumnDlg::UpdateButtons(int row) {
  // Up is enabled for any row after the first and Down for any row before the last; row -1,
  // meaning no selection, disables both.
  const int count = static_cast<int>(::SendMessageA(GetList(), LVM_GETITEMCOUNT, 0, 0));
  ::EnableWindow(GetDlgItem(IDC_COLUMN_UP), row > 0);
  ::EnableWindow(GetDlgItem(IDC_COLUMN_DOWN), row >= 0 && row < count - 1);
}

void CGridColumnDlg::MoveSelected(int delta) {
  HWND list = GetList();
  const int row = GetSelectedRow();
  const int count = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  // For example, row 3 with delta -1 swaps rows 3 and 2. A move past either end, or with nothing
  // selected, does nothing.
  const int other = row + delta;
  if (row < 0 || other < 0 || other >= count) return;
  CGridColumn* a = RowEntry(list, row);
  CGridColumn* b = RowEntry(list, other);
  if (a == nullptr || b == nullptr) return;
  SetRow(list, row, b);
  SetRow(list, other, a);
  // Entries are swapped in m_working by pointer, not by row index, because the hidden picture
  // entry shifts m_working positions relative to the rows.
  auto ia = std::find(m_working.begin(), m_working.end(), a);
  auto ib = std::find(m_working.begin(), m_working.end(), b);
  if (ia != m_working.end() && ib != m_working.end()) std::iter_swap(ia, ib);
  SelectRow(other);
}

bool CGridColumnDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_COLUMN_UP: MoveSelected(-1); return true;
    case IDC_COLUMN_DOWN: MoveSelected(1); return true;
    default: return CBaseDialog::OnCommand(id, code, ctrl);
  }
}

bool CGridColumnDlg::OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) {
  // Only item changes on the column list are handled, and none while filling; any other
  // notification returns false.
  if (id != IDC_COLUMN_LIST || hdr->code != LVN_ITEMCHANGED || m_filling) return false;
  auto* change = reinterpret_cast<NMLISTVIEW*>(hdr);
  if (change->iItem < 0) return false;
  if (change->uChanged & LVIF_STATE) {
    // A change in the state image bits is a checkbox toggle, and the new state is read back from
    // the list. The buttons follow any state change of the row, such as a new selection.
    if ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) {
      if (CGridColumn* entry = RowEntry(GetList(), change->iItem))
        entry->Working = RowChecked(GetList(), change->iItem) ? 1 : 0;
    }
    UpdateButtons(change->iItem);
  }
  *result = 0;
  return true;
}

void CGridColumnDlg::OnOK() {
  for (CGridColumn* entry : m_working) entry->Visible = entry->Working;
  // m_working holds the mode list's own entries, so ReplaceModeList only reorders them and deletes
  // none.
  m_columns.ReplaceModeList(m_columns.GetViewMode(), m_working);
  SetColumnsChanged(1, 1);
  EndDialog(IDOK);
}
