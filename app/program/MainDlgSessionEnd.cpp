// The main window and the ends of runs that nobody is asked about: the end
// of the Windows session, after which the system ends the process without
// the window's own end, and the start after a run whose final save did not
// reach the disk.
#include "app/program/MainDlg.h"

#include "app/program/DeferredWork.h"
#include "base/AppEvent.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "core/AppCore.h"
#include "features/websync/WebSyncDlg.h"

void CMainDlg::OnQueryEndSession() {
  // The session may still be kept: an exchange that ends now is simply
  // done, as it would have been a moment later; one that does not is
  // waited for again when the session really ends.
  if (m_webSyncDialog != nullptr && !m_webSyncDialog->FinishExchangeWithin(Seams.SessionEndExchangeWaitMs))
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "The session ends while the web snipe exchange runs");
}

void CMainDlg::OnEndSession(bool ending) {
  if (!ending) return;
  // Nothing is saved after this: a later start's record is no longer
  // taken, and the start waits while this copy ends (the system ends the
  // process after this message).
  m_sessionEnding = true;
  WithdrawFromLaterStarts();
  // What the web snipe server stored, and the server's snipes the user
  // chose, are in the auctions before they are saved; an exchange that
  // does not end in time is given up (the dialog logs what that leaves).
  // Nothing may be asked here, as at a close from outside; a save that
  // fails leaves the run's mark, and the next start says so.
  if (m_webSyncDialog != nullptr && !m_webSyncDialog->FinishExchangeWithin(Seams.SessionEndExchangeWaitMs))
    m_webSyncDialog->AbandonExchange();
  if (!m_coreStarted) return;
  // What the window took on for others (a second start was told its
  // auction is taken) goes into the file saved now, as at Exit: inside the
  // save's hold of the file, so the adds meet the file that is saved, even
  // inside a command's wait for it. Without the file nothing is added
  // (each dropped is logged).
  GetAppCore().SaveAtSessionEnd(
      [this](bool had) { FinishAcceptedWork(had ? DeferredFinish::kSessionEnd : DeferredFinish::kDropAll); });
}

void CMainDlg::ReportLastRunNotSaved() {
  const std::string& report = GetAppCore().GetLastRunReport();
  if (report.empty()) return;
  const AppEventText text = {0, 0, report.c_str()};
  ShowEventText(kEventBalloon, &text);
}
