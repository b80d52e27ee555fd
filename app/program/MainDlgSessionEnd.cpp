// The main window and the ends of runs that nobody is asked about: the end
// of the Windows session, after which the system ends the process without
// the window's own end, and the start after a run whose final save did not
// reach the disk.
#include "app/program/MainDlg.h"

#include "base/AppEvent.h"
#include "core/AppCore.h"

void CMainDlg::OnEndSession(bool ending) {
  // Nothing may be asked here, as at a close from outside; a save that
  // fails leaves the run's mark, and the next start says so.
  if (ending && m_coreStarted) GetAppCore().SaveAtSessionEnd();
}

void CMainDlg::ReportLastRunNotSaved() {
  const std::string& report = GetAppCore().GetLastRunReport();
  if (report.empty()) return;
  const AppEventText text = {0, 0, report.c_str()};
  ShowEventText(kEventBalloon, &text);
}
