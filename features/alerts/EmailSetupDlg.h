// CEmailSetupDlg: the "Email setup" dialog. Edits the settings with which
// alert e-mail is sent (the settings object and "Options\Alerts"; the
// password only through the settings' enciphered store) and sends a test
// message off the UI thread. Its messages about the settings go through the
// options windows' message box (OptionsMessage). UI thread; modal.
#pragma once
#include <memory>

#include "base/BackgroundTask.h"
#include "controls/dialogs/BaseDialog.h"

class CEmailSetupDlg : public CBaseDialog {
public:
  explicit CEmailSetupDlg(HWND parent = nullptr);

  // Stores the controls in the settings (whole, under lock #5) and their
  // INI values, as OK does; false (the user told) when the settings stayed
  // busy past their wait (nothing stored) or the values did not all reach
  // the disk (they are in use, and the dialog stays open).
  [[nodiscard]] bool SaveControls();
  // Starts sending the test message on a thread of its own (the dialog
  // keeps answering; the button is disabled and the wait cursor shown
  // meanwhile) and shows the outcome in a message box when it ends. False
  // (nothing sent) while a test runs.
  bool SendTestMail();
  bool IsSendingTest() const { return m_test != nullptr; }
  // The last finished test: 1 sent, 0 failed, -1 none yet.
  int LastTestResult() const { return m_lastTestResult; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  void OnOK() override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  // A test still under way is left to its thread.
  void OnDestroy() override;

private:
  struct TestMail;
  // False when the settings stayed busy past their wait (nothing shown).
  [[nodiscard]] bool LoadControls();
  void ApplyAuthState();
  void ShowTestResult();

  CBackgroundTask m_task;
  std::shared_ptr<TestMail> m_test;
  int m_lastTestResult = -1;
};
