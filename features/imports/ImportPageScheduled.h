// The import sheet's Scheduled Import page: the scheduled tasks in a grid
// (name, type, period, on start, last import) with Properties, Run task and
// Delete. It runs no import of its own: Import stays disabled. The last
// import times follow the scheduled runner's stamps while the page is open
// (a timer looks for new ones). UI thread.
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
  // Shows the tasks' last import times again when the runner has stamped
  // any since they were shown (or always with force); 0 when lock #5 could
  // not be had (logged; the timer tries again).
  int RefreshStamps(bool force = false);
  int RowCount() const;
  std::string CellText(int row, int column) const;
  CImportTask* SelectedTask() const;

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) override;
  void OnDestroy() override;
  bool OnTimer(UINT_PTR id) override;

private:
  void Rebuild();
  void FillRow(int row, const CImportTask& task);
  void SelectionChanged();
  // Puts the edited copy in place of task under lock #5; false (nothing
  // changed, the user told on owner) when the lock was not had.
  [[nodiscard]] bool StoreEdited(CImportTask* task, const CImportTask& edited, HWND owner);

  unsigned long m_stampsShown = 0;
};
