// The import sheet's Scheduled Import page: the scheduled tasks in a grid
// (name, type, period, on start, last import) with Properties, Run task and
// Delete. It runs no import of its own: Import stays disabled. UI thread.
#pragma once
#include "features/imports/BaseImportPage.h"

class CImportTask;

class CDlgImportPageScheduled : public CBaseImportPage {
public:
  CDlgImportPageScheduled();
  void UpdateButtons() override;
  // Shows a task just added to the scheduled list, selected.
  void ShowTask(CImportTask* task);
  // "&Run task" on the selected row; 1 when one ran.
  int RunSelectedTask();
  int DeleteSelected();
  int EditSelected();
  int RowCount() const;
  std::string CellText(int row, int column) const;
  CImportTask* SelectedTask() const;

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) override;
  void OnDestroy() override;

private:
  void Rebuild();
  void FillRow(int row, const CImportTask& task);
  void SelectionChanged();
};
