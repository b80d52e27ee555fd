// CGridColumnDlg: "Auction Grid Columns", where the user picks the columns
// of the current view mode and their order: a check list of every column but
// "Picture" with Move Up and Move Down. OK writes the choice into the column
// set (and marks the columns changed); the grid then shows the mode again.
// Modal, on the user-interface thread.
#pragma once
#include <vector>

#include "app/grid/GridColumns.h"
#include "controls/dialogs/BaseDialog.h"

class CGridColumnDlg : public CBaseDialog {
public:
  CGridColumnDlg(CGridColumnSet& columns, HWND parent);

  // The working list: the mode's entries in the order shown (tests read it).
  const std::vector<CGridColumn*>& Working() const { return m_working; }
  // The list row selected, -1 none.
  int GetSelectedRow() const;
  void SelectRow(int row);
  void MoveSelected(int delta);
  void SetRowChecked(int row, bool checked);
  HWND GetList() const { return GetDlgItem(1108); }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) override;
  void OnOK() override;

private:
  void AddRow(int row, CGridColumn* entry);
  void UpdateButtons(int row);

  CGridColumnSet& m_columns;
  std::vector<CGridColumn*> m_working;
  int m_filling = 0;
};
