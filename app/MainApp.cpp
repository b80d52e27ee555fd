#include "app/MainApp.h"
#include "app/MainDlg.h"
#include "features/AlertManager.h"

bool CMainApp::InitInstance() {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES};
  ::InitCommonControlsEx(&icc);
  // The alert engine answers the model's and the core's alert questions.
  InstallAlertEngine();
  CMainDlg dlg;
  SetExitCode(dlg.DoModal() == -1 ? 1 : 0);
  return false;
}
