// CScheduleTaskDlg ("New scheduled task") names a scheduled import and sets
// its period and choices; CSchedulePropertyDlg ("Schedule property") adds
// its source, account, bid group and limit. Both refuse a period under 3
// minutes (0 hours 0 minutes: no automatic period). UI thread only.
#pragma once
#include <functional>
#include <utility>

#include "controls/dialogs/BaseDialog.h"
#include "controls/edits/FilterEdit.h"

class CImportTask;

class CScheduleTaskDlg : public CBaseDialog {
public:
  CScheduleTaskDlg(CImportTask* task, HWND parent, UINT templateId = 0);

  // The message shown when the period was refused (tests).
  const std::string& LastRefusal() const { return m_refusal; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  // 1 when the base values were stored (the period accepted).
  int StoreBaseValues();

  CImportTask* m_task;
  std::string m_refusal;
};

class CSchedulePropertyDlg : public CScheduleTaskDlg {
public:
  CSchedulePropertyDlg(CImportTask* task, HWND parent);

  // Run by OK once the values are in the task: puts them where they belong.
  // False keeps the dialog open with the user's values (the store has told
  // the user why nothing was changed).
  void SetStore(std::function<bool(HWND owner)> store) { m_store = std::move(store); }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  void OnOK() override;

private:
  void EnableLogin();
  CFilterEdit m_password;
  std::function<bool(HWND owner)> m_store;
};
