// CMainDlg: the program's only top-level window, a dialog that the
// application object runs modally until the program ends.
#pragma once
#include "framework/Dialog.h"
#include "resources/resource.h"

class CMainDlg : public CDialog {
public:
  CMainDlg() : CDialog(IDD_MAIN) {}

protected:
  bool OnInitDialog() override;
};
