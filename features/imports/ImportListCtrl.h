// CImportListCtrl: the candidate auctions of a file import, one row per
// record of the reader's list: a check box (the record's import check mark)
// with the item number and its state icon, the title, the price and the
// seller, in the colours of the auction's state. A click on a check box
// toggles it and tells the parent with WM_COMMAND (the list's id,
// kImportListChecksChanged); a column click sorts the records themselves.
// UI thread only.
#pragma once
#include "controls/lists/CellListCtrl.h"

class CImportFileReader;
class CAuctionItem;

// The notification code of the WM_COMMAND sent when check marks changed.
constexpr WORD kImportListChecksChanged = 0x7001;

class CImportListCtrl : public CCellListCtrl {
public:
  // Subclasses the dialog's list view and makes its four columns.
  bool Attach(HWND dialog, int id, CImportFileReader* reader);
  // One row per candidate, in the list's order.
  void Reload();
  CAuctionItem* GetRecord(int row) const;
  // Sets or clears every check mark.
  void CheckAll(bool on);
  void ToggleCheck(int row);
  // Sorts by a column: descending at first; the column that sorted last
  // reverses the direction, another column sorts in the current one.
  void SortByColumn(int column);
  int GetSortColumn() const { return m_sortColumn; }
  bool IsSortDescending() const { return m_descending; }

  CCellInfo& GetCellInfo(CCellInfo& info, int row, int column, void* context) override;
  void OnCellClick(const CCellHit& hit) override;

protected:
  bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  void NotifyChecks();

  CImportFileReader* m_reader = nullptr;
  int m_sortColumn = -1;
  bool m_descending = true;
};
