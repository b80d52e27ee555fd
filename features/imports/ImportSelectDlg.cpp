/*
 * Shows the auctions an import job found as a sortable, owner-drawn list in which the user ticks
 * the rows to import and sets their flags; on OK the "exclude blocked sellers" choice is stored
 * back into the job. The dialog keeps the job's own item records in m_rows and changes their
 * Selected and FlagId in place, so the job sees the choices without any copy-back. The list holds
 * one empty callback item per row, and CImportSelectList asks the dialog for each cell's text,
 * colours and check box through CellInfo. Sorting only reorders m_rows and repaints. Row rules
 * such as the count text, comparison and digit parsing are free functions that can run without a
 * window.
 */
#include "features/imports/ImportSelectDlg.h"

#include <cstdio>
#include <cstring>

#include "base/ItemNumber.h"
#include "controls/lists/ListUtils.h"
#include "engine/pages/ImportItem.h"
#include "features/imports/ImportWindowServices.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ImportTask.h"
#include "settings/ItemFlag.h"
#include "settings/TextCodecs.h"
#include "site/EbaySite.h"

namespace {
const char kViewsSection[] = "Views\\Import";

// One list column's header text, LVCFMT alignment and starting width; kColumns is indexed by the
// dialog's Column enum, so its order must match kItem..kFlag.
struct ColumnSpec {
  const char* heading;
  int format;
  int width;
};
const ColumnSpec kColumns[] = {
    {"Item", LVCFMT_LEFT, 100},  {"Description", LVCFMT_LEFT, 190}, {"Bids", LVCFMT_CENTER, 35},
    {"Price", LVCFMT_RIGHT, 80}, {"Buy It Now", LVCFMT_RIGHT, 70},  {"PayPal", LVCFMT_LEFT, 30},
    {"Flag", LVCFMT_LEFT, 20},
};

// Reduces a difference to -1, 0 or 1, so double price differences and large int differences
// compare by sign alone.
int Sign(double value) {
  return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

std::string CleanTitle(const std::string& title) {
  std::string text;
  text.reserve(title.size());
  for (size_t i = 0; i < title.size(); ++i) {
    text += title[i];
    // Each "&amp;" keeps only its '&' and skips the following "amp;", so "A &amp; B" becomes "A &
    // B" before the further page-text decoding.
    if (title.compare(i, 5, "&amp;") == 0) i += 4;
  }
  DecodePageText(text, 512);
  return text;
}
}  // namespace

// Non-digit characters are skipped, so "$1,234.50" gives 123450; a null or digitless text gives 0,
// and digits after the 32nd are ignored.
double DigitsValue(const char* text) {
  double value = 0;
  int digits = 0;
  for (const char* p = text ? text : ""; *p && digits < 32; ++p) {
    if (*p < '0' || *p > '9') continue;
    value = value * 10 + (*p - '0');
    ++digits;
  }
  return value;
}

// Example: 10 found, 4 ticked of 8 listed, 2 loaded, 1 deleted gives "10 found, for import 4 of 8,
// 2 already imported (1 deleted)"; the deleted count appears only when some are already loaded.
std::string FormatImportCountText(const CImportTask& job, int checked, int listed) {
  char text[256];
  std::snprintf(text, sizeof text, "%d found, for import %d of %d", job.AllAuctions, checked, listed);
  std::string result = text;
  if (job.LoadedAuctions > 0) {
    std::snprintf(text, sizeof text, ", %d already imported", job.LoadedAuctions);
    result += text;
    if (job.DeletedAuctions > 0) {
      std::snprintf(text, sizeof text, " (%d deleted)", job.DeletedAuctions);
      result += text;
    }
  }
  if (job.DublicateAuctions > 0) {
    std::snprintf(text, sizeof text, ", %d duplicates", job.DublicateAuctions);
    result += text;
  }
  return result;
}

int CompareImportRows(const CImportItem& a, const CImportItem& b, int column) {
  // Computed first because it is both the item column's own key and the tie-break of every other
  // column, so two rows compare equal only when their item numbers match.
  int byNumber = Sign(std::strcmp(a.ItemNumber, b.ItemNumber));
  int result = 0;
  switch (column) {
    case CImportSelectDlg::kItem: return byNumber;
    case CImportSelectDlg::kDescription: result = Sign(std::strcmp(a.Text.c_str(), b.Text.c_str())); break;
    case CImportSelectDlg::kBids: result = Sign(a.BidCount - b.BidCount); break;
    // Prices compare by their digits alone, so the decimal point is ignored and "12.50" (1250)
    // sorts above "9.99" (999).
    case CImportSelectDlg::kPrice: result = Sign(DigitsValue(a.Price) - DigitsValue(b.Price)); break;
    case CImportSelectDlg::kBuyItNow:
      result = Sign(DigitsValue(a.SecondPrice) - DigitsValue(b.SecondPrice));
      break;
    case CImportSelectDlg::kPayPal: result = Sign(a.PayPal - b.PayPal); break;
    case CImportSelectDlg::kFlag: result = Sign(a.FlagId - b.FlagId); break;
    default: break;
  }
  return result != 0 ? result : byNumber;
}

void SortImportRows(std::vector<CImportItem*>& rows, int column, bool descending) {
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = i + 1; j < rows.size(); ++j) {
      // Compares the later row against the one at place i; with descending, a later row that
      // compares greater is moved up, so the largest key reaches place 0.
      int order = CompareImportRows(*rows[j], *rows[i], column);
      bool first = descending ? order > 0 : order < 0;
      // A swap also happens when the two rows compare equal, which only occurs when their item
      // numbers match.
      if (first || order == 0) std::swap(rows[i], rows[j]);
    }
  }
}

CCellInfo& CImportSelectList::GetCellInfo(CCellInfo& info, int row, int column, void*) {
  // Without an owner the cell is drawn from info as the list filled it.
  return Owner ? Owner->CellInfo(info, row, column) : info;
}

void CImportSelectList::OnCellClick(const CCellHit& hit) {
  // Clicks below the last row arrive with a negative row and are ignored.
  if (!Owner || hit.row < 0) return;
  // Only a click on the item column's check box toggles the tick; on the flag column any click in
  // the cell toggles the flag.
  if (hit.column == CImportSelectDlg::kItem && hit.onButton)
    Owner->ToggleCheck(hit.row);
  else if (hit.column == CImportSelectDlg::kFlag)
    Owner->ClickFlag(hit.row);
}

// The job must outlive the dialog; each item's Text is cleaned once here and written back into the
// job's record.
CImportSelectDlg::CImportSelectDlg(CImportTask* job, HWND parent)
    : CBaseDialog(IDD_IMPORT_SELECT, parent), m_job(job) {
  for (CObject* object : job->Items) {
    auto* row = static_cast<CImportItem*>(object);
    row->Text = CleanTitle(row->Text);
    m_rows.push_back(row);
  }
}

bool CImportSelectDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Owner is set before subclassing so the first cell requests already reach this dialog.
  m_list.Owner = this;
  m_list.SubclassWindow(GetDlgItem(IDC_IMP_SELECT_LIST));
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_list.SetBackColor(0xFFFFFF);
  LendImageList(m_list.m_hWnd, LVSIL_SMALL, SharedImageList(0));
  for (int c = 0; c < kColumnCount; ++c)
    m_list.InsertColumn(c, kColumns[c].heading, kColumns[c].format, kColumns[c].width);
  // The list stretches with the dialog while the option buttons and count text stay at the bottom
  // left.
  AddAnchor(IDC_IMP_SELECT_LIST, AnchorTopLeft, AnchorBottomRight);
  for (int id :
       {IDC_IMP_CHECK_ALL, IDC_IMP_FLAG_ALL, IDC_IMP_COUNT_TEXT, IDC_IMP_NO_FIXED, IDC_IMP_EXCLUDE_BLOCKED})
    AddAnchor(id, AnchorBottomLeft);
  AddAnchor(IDOK, AnchorBottomRight);
  AddAnchor(IDCANCEL, AnchorBottomRight);
  // Rows are inserted after the columns exist and before the saved column widths are applied.
  FillList();
  LoadPlacement(kViewsSection, "Size", 0, -1);
  LoadListColumns(m_list.m_hWnd, kViewsSection, "Grid");
  CheckDlgButton(IDC_IMP_EXCLUDE_BLOCKED, m_job->BlockSeller ? BST_CHECKED : BST_UNCHECKED);
  // The "check all" box starts ticked; it does not change the rows' Selected values until it is
  // clicked.
  CheckDlgButton(IDC_IMP_CHECK_ALL, BST_CHECKED);
  Refresh();
  return true;
}

void CImportSelectDlg::FillList() {
  m_list.DeleteAllItems();
  // Each item carries only the callback marker; its index is a position in m_rows, so after a sort
  // the same items show other records without being reinserted.
  for (size_t i = 0; i < m_rows.size(); ++i) m_list.InsertItem(static_cast<int>(i), LPSTR_TEXTCALLBACKA);
}

void CImportSelectDlg::Refresh() {
  // Guarded so it can be called before the window exists; otherwise it updates the count text and
  // repaints the list without erasing it.
  if (m_hWnd) {
    SetDlgItemText(IDC_IMP_COUNT_TEXT, CountText().c_str());
    if (m_list.m_hWnd) ::InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
  }
}

int CImportSelectDlg::CheckedCount() const {
  int count = 0;
  for (const CImportItem* row : m_rows) count += row->Selected ? 1 : 0;
  return count;
}

std::string CImportSelectDlg::CountText() const {
  return FormatImportCountText(*m_job, CheckedCount(), static_cast<int>(m_rows.size()));
}

std::string CImportSelectDlg::CellText(int row, int column) const {
  // Out-of-range rows give empty text.
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return std::string();
  const CImportItem& item = *m_rows[static_cast<size_t>(row)];
  switch (column) {
    case kItem: return item.ItemNumber;
    case kDescription: return item.Text;
    case kBids:
      // A negative bid count leaves the cell empty, and zero bids show "--"; the no-fixed-price
      // option reads -1 as a row without bids.
      if (item.BidCount < 0) return std::string();
      return item.BidCount == 0 ? "--" : std::to_string(item.BidCount);
    case kPrice: return item.Price;
    case kBuyItNow:
      if (item.SecondPrice[0]) return item.SecondPrice;
      // With no second price, a row that offers Buy It Now shows that label instead.
      return item.BuyItNow ? "Buy It Now" : "";
    default: return std::string();
  }
}

CCellInfo& CImportSelectDlg::CellInfo(CCellInfo& info, int row, int column) {
  // Out-of-range rows keep whatever the list put into info.
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return info;
  const CImportItem& item = *m_rows[static_cast<size_t>(row)];
  info.text = CellText(row, column);
  // Even rows are white and odd rows tinted, counted by position after sorting.
  info.backColor = row % 2 == 0 ? 0xFFFFFF : 0xFFF9ED;
  info.selTextColor = 0x80FAF0;
  info.selBackFocusColor = 0x60321E;
  info.selBackNoFocusColor = 0x783C14;
  UINT align = m_list.GetColumnTextAlign(column);
  // The column's own alignment replaces any centre/right bits, so a cell follows the LVCFMT set
  // for its header.
  info.format = (info.format & ~(DT_CENTER | DT_RIGHT)) | align;
  if (column == kItem) {
    info.hasButton = 1;
    info.buttonState = DFCS_BUTTONCHECK | (item.Selected ? DFCS_CHECKED : 0);
  } else if (column == kPayPal && item.PayPal) {
    info.image = 50;
    info.imageList = SharedImageList(0);
  } else if (column == kFlag && item.FlagId) {
    // If several flags share the Id, the last one in the settings list sets the image.
    for (CObject* object : GetAppSettings().ItemFlags) {
      auto* flag = static_cast<CItemFlag*>(object);
      if (flag->Id == item.FlagId) info.image = flag->ImageIndex;
    }
    info.imageList = SharedImageList(0);
    // Without the shared image list, the flag's number is shown as text.
    if (!info.imageList) info.text = std::to_string(item.FlagId);
  }
  return info;
}

void CImportSelectDlg::ToggleCheck(int row) {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
  CImportItem* item = m_rows[static_cast<size_t>(row)];
  item->Selected = item->Selected ? 0 : 1;
  Refresh();
}

void CImportSelectDlg::ClickFlag(int row) {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
  CImportItem* item = m_rows[static_cast<size_t>(row)];
  // A click only switches between no flag and flag 1; choosing another flag takes a double-click
  // on the cell.
  item->FlagId = item->FlagId ? 0 : 1;
  Refresh();
}

void CImportSelectDlg::DoubleClickCell(int row, int column) {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
  CImportItem* item = m_rows[static_cast<size_t>(row)];
  if (column == kFlag) {
    int flag = item->FlagId;
    // The flag changes only when the chooser returns nonzero.
    if (ImportChooseFlag(m_hWnd, &flag)) item->FlagId = flag;
    Refresh();
    return;
  }
  // Only an item number goes into the address.
  if (!IsItemNumber(item->ItemNumber)) return;
  const CEbaySite* site = GetAppSettings().GetSite(-1);
  if (!site) return;
  std::string address = site->CgiAddress + "?ViewItem&item=";
  address += item->ItemNumber;
  ImportOpenAddress(address.c_str());
}

void CImportSelectDlg::SortByColumn(int column) {
  if (column < 0 || column >= kColumnCount) return;
  // Clicking the same column again reverses the order; a new column keeps the current direction,
  // so the first sort is descending because m_descending starts true.
  if (column == m_lastSorted) m_descending = !m_descending;
  m_lastSorted = column;
  SortImportRows(m_rows, column, m_descending);
  Refresh();
}

bool CImportSelectDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_IMP_CHECK_ALL: {
        int on = IsDlgButtonChecked(IDC_IMP_CHECK_ALL) == BST_CHECKED ? 1 : 0;
        // The box's new state is applied to every row, overriding single ticks made before.
        for (CImportItem* row : m_rows) row->Selected = on;
        Refresh();
        return true;
      }
      case IDC_IMP_FLAG_ALL: {
        int flag = IsDlgButtonChecked(IDC_IMP_FLAG_ALL) == BST_CHECKED ? 1 : 0;
        // Every row gets flag 1 or no flag.
        for (CImportItem* row : m_rows) row->FlagId = flag;
        Refresh();
        return true;
      }
      case IDC_IMP_NO_FIXED: {
        bool noFixed = IsDlgButtonChecked(IDC_IMP_NO_FIXED) == BST_CHECKED;
        // A row without bids on the page is a fixed-price offer.
        for (CImportItem* row : m_rows) row->Selected = noFixed ? (row->BidCount != -1 ? 1 : 0) : 1;
        Refresh();
        return true;
      }
      default: break;
    }
  }
  // Anything not handled here goes to the base dialog, which includes OK and Cancel.
  return CBaseDialog::OnCommand(id, code, ctrl);
}

bool CImportSelectDlg::OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) {
  if (id == IDC_IMP_SELECT_LIST) {
    if (hdr->code == LVN_COLUMNCLICK) {
      // iSubItem is the clicked header's column, which SortByColumn range-checks.
      SortByColumn(reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem);
      *result = 0;
      return true;
    }
    if (hdr->code == NM_DBLCLK) {
      auto* activate = reinterpret_cast<NMITEMACTIVATE*>(hdr);
      // iItem can be -1 when no row was hit; DoubleClickCell ignores it.
      DoubleClickCell(activate->iItem, activate->iSubItem);
      *result = 0;
      return true;
    }
  }
  return CBaseDialog::OnNotify(id, hdr, result);
}

void CImportSelectDlg::SaveColumns() {
  if (m_list.m_hWnd) SaveListColumns(m_list.m_hWnd, kViewsSection, "Grid");
}

void CImportSelectDlg::OnOK() {
  SaveColumns();
  // Only OK writes the blocked-seller option back to the job; Cancel leaves the job's value as it
  // was.
  m_job->BlockSeller = IsDlgButtonChecked(IDC_IMP_EXCLUDE_BLOCKED) == BST_CHECKED ? 1 : 0;
  EndDialog(IDOK);
}

void CImportSelectDlg::OnCancel() {
  SaveColumns();
  EndDialog(IDCANCEL);
}
