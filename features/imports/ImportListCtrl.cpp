/*
 * Shows the file reader's candidate records in a list view whose rows hold no text of their own:
 * GetCellInfo looks up the record at the row's index in the reader's Candidates list and supplies
 * each cell's text, colours, icon, check box and tool tip. A click on a check box in the first
 * column flips that record's import flag and tells the parent with one WM_COMMAND. A header click
 * reorders the Candidates list itself and repaints, so the rows follow the new order without being
 * rebuilt. Attach must come first, and Reload must follow each read, since only Reload sets the
 * row count.
 */
#include "features/imports/ImportListCtrl.h"

#include <cstring>
#include <string>
#include <vector>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionTexts.h"
#include "base/SafeText.h"
#include "controls/lists/ListUtils.h"
#include "features/imports/ImportFileReader.h"
#include "settings/AppSettings.h"
#include "settings/GridColors.h"
#include "site/Currency.h"

namespace {
// Selection colours used for every row, whatever the auction's state.
constexpr COLORREF kSelectedText = 0x80FAF0;
constexpr COLORREF kSelectedBackFocus = 0x60321E;
constexpr COLORREF kSelectedBackNoFocus = 0x783C14;

struct ColumnDef {
  const char* Heading;
  int Format;
  int Width;
};
constexpr ColumnDef kColumns[] = {
    {"Item", LVCFMT_LEFT, 120},
    {"Description", LVCFMT_LEFT, 210},
    {"Price", LVCFMT_RIGHT, 70},
    {"Seller", LVCFMT_LEFT, 90},
};

// The key comparison of a column; equal keys fall back to the item number.
int CompareRecords(const CAuctionItem* a, const CAuctionItem* b, int column) {
  int result = 0;
  // Column 0 has no key of its own, so its result stays 0 and the item number decides, just as it
  // does for ties in the other columns. Prices compare as numbers; titles and sellers compare with
  // strcmp, so case matters.
  switch (column) {
    case 1: result = std::strcmp(a->Title, b->Title); break;
    case 2:
      result = a->CurrentPrice < b->CurrentPrice ? -1 : a->CurrentPrice > b->CurrentPrice ? 1 : 0;
      break;
    case 3: result = std::strcmp(a->Seller, b->Seller); break;
    default: break;
  }
  return result != 0 ? result : std::strcmp(a->ItemNumber, b->ItemNumber);
}
}  // namespace

// The reader pointer is kept even when subclassing fails; false only tells the caller that the
// control could not be taken over.
bool CImportListCtrl::Attach(HWND dialog, int id, CImportFileReader* reader) {
  m_reader = reader;
  if (!SubclassWindow(::GetDlgItem(dialog, id))) return false;
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  SetBackColor(RGB(255, 255, 255));
  LendImageList(m_hWnd, LVSIL_SMALL, SharedImageList(1));
  for (int i = 0; i < static_cast<int>(sizeof(kColumns) / sizeof(kColumns[0])); ++i)
    InsertColumn(i, kColumns[i].Heading, kColumns[i].Format, kColumns[i].Width);
  EnableCellTips(TRUE);
  return true;
}

// Rows are inserted with callback text, so the control holds only the count; row n always shows
// Candidates[n] as it is at paint time.
void CImportListCtrl::Reload() {
  DeleteAllItems();
  if (m_reader == nullptr) return;
  const int count = m_reader->Candidates.GetSize();
  for (int row = 0; row < count; ++row) InsertItem(row, LPSTR_TEXTCALLBACKA);
}

CAuctionItem* CImportListCtrl::GetRecord(int row) const {
  // Rows out of range, including -1, give null, and every caller here checks for it.
  if (m_reader == nullptr || row < 0 || row >= m_reader->Candidates.GetSize()) return nullptr;
  return static_cast<CAuctionItem*>(m_reader->Candidates.GetAt(row));
}

void CImportListCtrl::CheckAll(bool on) {
  if (m_reader == nullptr) return;
  for (CObject* object : m_reader->Candidates) {
    auto* record = static_cast<CAuctionItem*>(object);
    if (on)
      record->StatusFlags |= kStatusImportChecked;
    else
      record->StatusFlags &= ~kStatusImportChecked;
  }
  // Every row may have changed, so the whole control is repainted before the parent is told once.
  Invalidate();
  NotifyChecks();
}

void CImportListCtrl::ToggleCheck(int row) {
  CAuctionItem* record = GetRecord(row);
  if (record == nullptr) return;
  // The XOR flips the flag. Only this row's bounds are repainted, without erasing the background.
  record->StatusFlags ^= kStatusImportChecked;
  RECT rc = {};
  if (ListView_GetItemRect(m_hWnd, row, &rc, LVIR_BOUNDS)) ::InvalidateRect(m_hWnd, &rc, FALSE);
  NotifyChecks();
}

// The parent learns only that some marks changed, not which ones; it can recount them, for
// instance with the reader's CheckedCount.
void CImportListCtrl::NotifyChecks() {
  ::SendMessageA(::GetParent(m_hWnd), WM_COMMAND,
                 MAKEWPARAM(::GetDlgCtrlID(m_hWnd), kImportListChecksChanged),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

void CImportListCtrl::SortByColumn(int column) {
  // Only the four columns exist; any other index, including -1, is ignored and leaves the sort
  // state as it was.
  if (m_reader == nullptr || column < 0 || column > 3) return;
  // Example: clicking Price, Price, Title sorts prices descending, then ascending, then titles
  // ascending.
  if (column == m_sortColumn) m_descending = !m_descending;
  m_sortColumn = column;
  CObjectList& list = m_reader->Candidates;
  std::vector<CAuctionItem*> items;
  for (CObject* object : list) items.push_back(static_cast<CAuctionItem*>(object));
  // The exchange sort: every later record is compared with the one at the
  // position and swapped when it must come first.
  for (size_t i = 0; i < items.size(); ++i) {
    for (size_t j = i + 1; j < items.size(); ++j) {
      const int order = CompareRecords(items[j], items[i], column);
      // Trace with descending prices 3, 1, 2: at position 0, neither 1 nor 2 beats 3. At position
      // 1, 2 beats 1 and the two swap, giving 3, 2, 1.
      if ((m_descending ? order > 0 : order < 0) || order == 0) std::swap(items[i], items[j]);
    }
  }
  // Ownership is turned off so that RemoveAll empties the list without deleting the records, which
  // are added straight back in sorted order; ownership is then restored.
  list.SetOwnsObjects(false);
  list.RemoveAll();
  for (CAuctionItem* item : items) list.Add(item);
  list.SetOwnsObjects(true);
  Invalidate();
}

CCellInfo& CImportListCtrl::GetCellInfo(CCellInfo& info, int row, int column, void* context) {
  (void)context;
  CAuctionItem* record = GetRecord(row);
  if (record == nullptr) return info;
  const CAppSettings& settings = GetAppSettings();
  // The row takes the grid colours of the auction's plain state, falling back to those of the open
  // state; when neither is found, the cell keeps the colours it came with.
  int colour = FindGridColorIndex(PlainState(record->State));
  if (colour < 0) colour = FindGridColorIndex(kStateOpen);
  if (colour >= 0) {
    info.textColor = settings.GridColors[colour].Text;
    info.backColor = settings.GridColors[colour].Background;
  }
  info.selTextColor = kSelectedText;
  info.selBackFocusColor = kSelectedBackFocus;
  info.selBackNoFocusColor = kSelectedBackNoFocus;
  char text[1024] = "";
  switch (column) {
    // Only the item column has the check box, the state icon and the status tool tip, and the
    // check box mirrors kStatusImportChecked.
    case 0:
      info.text = record->ItemNumber;
      info.image = GetItemStateIcon(record, 0);
      info.imageList = SharedImageList(1);
      info.hasButton = 1;
      info.buttonState = DFCS_BUTTONCHECK | ((record->StatusFlags & kStatusImportChecked) ? DFCS_CHECKED : 0);
      info.toolTip = FormatItemStatus(record, text, sizeof(text), 1);
      if (record->IsImmediatePayment()) info.toolTip += "\nImmediate payment required";
      break;
    case 1: info.text = record->Title; break;
    case 2: {
      const CurrencyRow* currency = record->Currency;
      // CurrentPrice is in hundredths: 1250 with the symbol "$" shows "$12.50". With no currency
      // row the symbol is empty.
      SafeFormat(text, sizeof(text), "%s%.2f", currency != nullptr ? currency->DisplaySymbol : "",
                 record->CurrentPrice / 100.0);
      info.text = text;
      info.format |= DT_RIGHT;
      info.toolTip = FormatItemTotal(record, text, sizeof(text), record->CurrentPrice, 0);
      if (record->ItemFlags & kItemReserveNotMet) info.toolTip += "\nReserve not met";
      if (record->ItemFlags & kItemHighBidderUnknown) info.toolTip += "\nUknown high bidder";
      break;
    }
    case 3:
      info.text = record->Seller;
      // Feedback is appended only when the seller is named and the score is not negative, giving
      // "seller (42)"; a negative score shows the name alone.
      if (record->Seller[0] != '\0' && record->SellerFeedback >= 0) {
        SafeFormat(text, sizeof(text), " (%d)", record->SellerFeedback);
        info.text += text;
      }
      info.toolTip = FormatSellerFeedback(record, text, sizeof(text));
      break;
    default: break;
  }
  return info;
}

void CImportListCtrl::OnCellClick(const CCellHit& hit) {
  // Only a click on the check box itself toggles the mark; clicks elsewhere in the row, or below
  // the last row, do nothing here.
  if (hit.row >= 0 && hit.column == 0 && hit.onButton) ToggleCheck(hit.row);
}

bool CImportListCtrl::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  // The iSubItem of LVN_COLUMNCLICK is the clicked column's index, passed straight to
  // SortByColumn; every other message goes to the base class.
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == LVN_COLUMNCLICK) {
    SortByColumn(reinterpret_cast<NMLISTVIEW*>(lp)->iSubItem);
    *result = 0;
    return true;
  }
  return CCellListCtrl::OnChildNotify(msg, wp, lp, result);
}
