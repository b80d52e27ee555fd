// CBaseImportPage: the base of the import sheet's pages. A page turns its
// fields into one import request (FillDefinition), runs it (DoImport) and
// decides when the sheet's Import and "Add scheduled tasks" are allowed
// (UpdateButtons). It keeps its last import limit under "Options\Advanced"
// and offers the common controls (account combo, password, group combo,
// "Add new bid group", limit edit) where its template has them. UI thread.
#pragma once
#include <string>

#include "controls/edits/FilterEdit.h"
#include "controls/dialogs/ResizablePage.h"

class CImportSheetDlg;
class CImportTask;

class CBaseImportPage : public CBasePropertyPage {
public:
  CBaseImportPage(UINT templateId, const char* limitKey);

  // 1 when the page ran an import.
  virtual int DoImport();
  virtual void UpdateButtons() {}
  // Writes the page's request into the record; 0 when it has none.
  virtual int FillDefinition(CImportTask& task) {
    (void)task;
    return 0;
  }
  virtual void SetSheet(CImportSheetDlg* sheet, int groupId) {
    m_sheet = sheet;
    m_groupId = groupId;
  }
  BOOL OnSetActive() override;

  // Import and "Add scheduled tasks" of the sheet, together.
  void EnableImportButtons(BOOL enable);
  // The page changed favourites or scheduled tasks.
  void MarkChanged();
  CImportSheetDlg* Sheet() const { return m_sheet; }

  int SelectedGroup() const;

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  void OnDestroy() override;

  CImportSheetDlg* m_sheet = nullptr;
  int m_groupId = 0;
  std::string m_limitKey;
  CFilterEdit m_password;
  CFilterEdit m_limit;
};
