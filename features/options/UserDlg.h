// CUserDlg: "User", where one eBay account is added or changed: user name,
// password (typed twice), default flag and the account's own site and
// shipping settings. OK is enabled only while the name is not empty and the
// two passwords agree; OK refuses a name that another account already has
// (without regard to case), tests the sign-in before it accepts a password,
// and hands a changed password on to the auctions of that account. The new
// account is added, or the change put in place, under lock #5 by OK itself:
// while another task holds the lock nothing changes and the dialog stays
// open. UI thread only.
#pragma once
#include "framework/Dialog.h"

class CAppSettings;
class CEbayAccount;

class CUserDlg : public CDialog {
public:
  // adding: 1 when the account is new (not yet in the settings' list; OK
  // adds it, and the list owns it then).
  // settings null: the program's settings object.
  CUserDlg(CEbayAccount* account, int adding, HWND parent, CAppSettings* settings = nullptr);

  // Whether OK may be pressed with the values on the dialog.
  bool OkAllowed() const;

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  void OnOK() override;

private:
  void ApplyOkRule();
  void ApplyCustomRule();

  CEbayAccount* m_account;
  int m_adding;
  CAppSettings* m_settings;
};
