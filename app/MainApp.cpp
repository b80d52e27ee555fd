#include "app/MainApp.h"
#include "app/MainDlg.h"

bool CMainApp::InitInstance() {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES};
  ::InitCommonControlsEx(&icc);
  CMainDlg dlg;
  SetExitCode(dlg.DoModal() == -1 ? 1 : 0);
  return false;
}
