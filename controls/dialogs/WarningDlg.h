// CWarningDlg: the "Warning" question with Yes and No and an optional
// "Do not show this message next time." check box.
#pragma once
#include <string>
#include "framework/Dialog.h"

class CWarningDlg : public CDialog {
public:
  // showAgainFlag may be null: then the check box is hidden. Yes stores the
  // negated check state into it.
  CWarningDlg(const char* message, int* showAgainFlag, HWND parent);

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;

private:
  std::string m_message;
  int* m_flag;
};
