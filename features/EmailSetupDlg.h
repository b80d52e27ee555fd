// CEmailSetupDlg: the "Email setup" dialog. Edits the settings with which
// alert e-mail is sent (the settings object and "Options\Alerts"; the
// password only through the settings' enciphered store) and sends a test
// message. UI thread; modal.
#pragma once
#include "controls/BaseDialog.h"

class CEmailSetupDlg : public CBaseDialog {
public:
  explicit CEmailSetupDlg(HWND parent = nullptr);

  // Stores the controls in the settings and their INI values, as OK does.
  void SaveControls();
  // Sends the test message and shows the outcome in a message box; 1 on
  // success.
  int SendTestMail();

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  void OnOK() override;

private:
  void LoadControls();
  void ApplyAuthState();
};
