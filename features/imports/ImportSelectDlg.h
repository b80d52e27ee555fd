// CImportSelectDlg: the list of auctions an interactive import found, in
// which the user ticks those to import (OK) before the merge adds them.
// The rows are the job's own CImportItem records: their import tick and
// flag are changed in place. Also the row rules as plain functions (count
// text, sort keys, the exchange sort). UI thread only.
#pragma once
#include <string>
#include <vector>

#include "controls/dialogs/BaseDialog.h"
#include "controls/lists/CellListCtrl.h"

class CImportItem;
class CImportTask;
class CImportSelectDlg;

// "%d found, for import %d of %d" and its additions.
std::string FormatImportCountText(const CImportTask& job, int checked, int listed);
// The compare of one column's keys (<0, 0, >0); equal keys of columns other
// than the item number compare by item number.
int CompareImportRows(const CImportItem& a, const CImportItem& b, int column);
// The exchange sort: for each place, every later row is swapped in when it
// must come first or compares equal.
void SortImportRows(std::vector<CImportItem*>& rows, int column, bool descending);
// The number formed by the digits of a text alone (at most 32 digits).
double DigitsValue(const char* text);

class CImportSelectList : public CCellListCtrl {
public:
  CImportSelectDlg* Owner = nullptr;
  CCellInfo& GetCellInfo(CCellInfo& info, int row, int column, void* context) override;
  void OnCellClick(const CCellHit& hit) override;
};

class CImportSelectDlg : public CBaseDialog {
public:
  enum Column : int { kItem, kDescription, kBids, kPrice, kBuyItNow, kPayPal, kFlag, kColumnCount };

  CImportSelectDlg(CImportTask* job, HWND parent);

  // Rows in the shown order.
  const std::vector<CImportItem*>& Rows() const { return m_rows; }
  int CheckedCount() const;
  std::string CountText() const;
  std::string CellText(int row, int column) const;
  // What a click on the header, a check box or the flag column does.
  void SortByColumn(int column);
  void ToggleCheck(int row);
  void ClickFlag(int row);
  void DoubleClickCell(int row, int column);
  bool SortDescending() const { return m_descending; }

  CCellInfo& CellInfo(CCellInfo& info, int row, int column);

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) override;
  void OnOK() override;
  void OnCancel() override;

private:
  void FillList();
  void Refresh();
  void SaveColumns();

  CImportTask* m_job;
  CImportSelectList m_list;
  std::vector<CImportItem*> m_rows;
  bool m_descending = true;
  int m_lastSorted = -1;
};
