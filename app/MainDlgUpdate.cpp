// The main window's part of the program update: the silent check (at
// start-up and when the housekeeping thread asks, event 714) and the
// interactive one (command 1018), the news label, the what's-new question
// and the download that ends the program so that the new setup program
// starts after it.
#include <string>

#include "app/MainApp.h"
#include "app/MainDlg.h"
#include "auctions/AuctionFile.h"
#include "base/SafeText.h"
#include "system/StringResource.h"

namespace {
// lParam of event 714 when the silent check has a finding to take.
constexpr LPARAM kUpdateFindingReady = 1;
}  // namespace

LRESULT CMainDlg::OnUpdateEvent(LPARAM lp) {
  if (lp == kUpdateFindingReady) {
    UpdateManifest manifest;
    if (m_updateChecker.TakeFinding(&manifest)) ShowUpdateNews(manifest);
    return 0;
  }
  CheckForUpdates(0, 0);
  return 0;
}

void CMainDlg::ShowUpdateNews(const UpdateManifest& manifest) {
  char text[1024];
  SafeFormat(text, sizeof(text), "<a href='%s'><font color=\"red\">New version %s is available</font></a>",
             manifest.NotesUrl.c_str(), manifest.Version.c_str());
  m_newsText = text;
  m_newsTip = LoadStringResource(IDS_UPDATE_NEWS_TIP);
  if (m_newsLabel.m_hWnd == nullptr) m_newsLabel.SubclassDlgItem(m_hWnd, IDC_MAIN_NEWS);
  if (m_newsLabel.m_hWnd != nullptr) {
    m_newsLabel.SetHtmlTextAndTip(m_newsText.c_str(), m_newsTip.c_str());
    ::ShowWindow(m_newsLabel.m_hWnd, SW_SHOW);
    ::InvalidateRect(m_newsLabel.m_hWnd, nullptr, TRUE);
  }
}

int CMainDlg::CheckForUpdates(int interactive, int reserved) {
  (void)reserved;
  // The silent check never holds the window up: it reports by event 714.
  if (!interactive) {
    m_updateChecker.StartSilent(m_hWnd, WM_APP_EVENT, kEventUpdateCheck, kUpdateFindingReady);
    return 0;
  }
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  UpdateManifest manifest;
  const int fetched = FetchUpdateManifest(nullptr, &manifest);
  ::SetCursor(previous);
  if (fetched != 0) {
    char text[160];
    SafeFormat(text, sizeof(text), "Unable to check for program updates (%ld)", static_cast<long>(fetched));
    Ask(text, "Tarnwick", MB_OK | MB_ICONWARNING);
    return 0;
  }
  if (!IsNewerVersion(manifest)) {
    Ask("No updates were found", "Tarnwick", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  ShowUpdateNews(manifest);
  if (m_updateChecker.AskWhatsNew(m_hWnd, manifest) != IDOK) return 0;
  return DownloadUpdate(manifest, 0);
}

int CMainDlg::DownloadUpdate(const UpdateManifest& manifest, int flag) {
  (void)flag;
  GetAuctionFile().BackupAuctionFile();
  const std::string target = GetUpdateTargetPath();
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  const int result = DownloadUpdateFile(m_hWnd, manifest, target);
  ::SetCursor(previous);
  if (result != 0) {
    Ask(DownloadFailureText(result).c_str(), "Tarnwick", MB_OK | MB_ICONWARNING);
    return 0;
  }
  // The checked file runs once the program has ended.
  if (CMainApp* app = GetMainApp(); app != nullptr) app->RequestRestart(target, "");
  m_closing = 1;
  CBaseDialog::OnCancel();
  return 1;
}
