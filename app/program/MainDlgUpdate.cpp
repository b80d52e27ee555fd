// The main window's part of the program update: the silent check (at
// start-up and when the housekeeping thread asks, event 714) and the
// interactive one (command 1018), the news label, the what's-new question
// and the download that ends the program so that the new setup program
// starts after it. No network call runs on the window's thread: each
// reports back by event 714.
#include <memory>
#include <string>

#include "app/program/MainApp.h"
#include "app/program/MainDlg.h"
#include "auctions/AuctionFile.h"
#include "base/SafeText.h"
#include "system/StringResource.h"

namespace {
// lParam of event 714 when the silent check has a finding to take, when the
// interactive check has read the manifest and when the download has ended.
constexpr LPARAM kUpdateFindingReady = 1;
constexpr LPARAM kUpdateCheckAnswered = 2;
constexpr LPARAM kUpdateDownloaded = 3;
}  // namespace

// The interactive check's manifest, read on a thread of its own.
struct CMainDlg::UpdateRead {
  UpdateManifest manifest;
  int result = 0;
};

LRESULT CMainDlg::OnUpdateEvent(LPARAM lp) {
  switch (lp) {
    case kUpdateFindingReady: {
      UpdateManifest manifest;
      if (m_updateChecker.TakeFinding(&manifest)) ShowUpdateNews(manifest);
      return 0;
    }
    case kUpdateCheckAnswered: FinishUpdateCheck(); return 0;
    case kUpdateDownloaded: FinishDownload(); return 0;
    default: CheckForUpdates(0, 0); return 0;
  }
}

bool CMainDlg::IsUpdateWorkRunning() const {
  return m_updateRead != nullptr || (m_download != nullptr && m_download->IsRunning());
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
  // Nor does the interactive one: the manifest is read on a thread of its
  // own (the cursor says so meanwhile) and the answer comes by event 714.
  if (IsUpdateWorkRunning()) return 0;
  auto read = std::make_shared<UpdateRead>();
  if (!m_updateTask.Start(m_hWnd, WM_APP_EVENT, kEventUpdateCheck, kUpdateCheckAnswered,
                          [read] { read->result = FetchUpdateManifest(nullptr, &read->manifest); }))
    return 0;
  m_updateRead = read;
  ::SetCursor(::LoadCursorA(nullptr, IDC_APPSTARTING));
  return 0;
}

void CMainDlg::FinishUpdateCheck() {
  const std::shared_ptr<UpdateRead> read = std::move(m_updateRead);
  if (read == nullptr) return;
  if (read->result != 0) {
    Ask(UpdateCheckFailureText(read->result, GetUpdateManifestUrl()).c_str(), "Tarnwick",
        MB_OK | MB_ICONWARNING);
    return;
  }
  if (!IsNewerVersion(read->manifest)) {
    Ask("No updates were found", "Tarnwick", MB_OK | MB_ICONINFORMATION);
    return;
  }
  ShowUpdateNews(read->manifest);
  if (m_updateChecker.AskWhatsNew(m_hWnd, read->manifest) != IDOK) return;
  DownloadUpdate(read->manifest, 0);
}

int CMainDlg::DownloadUpdate(const UpdateManifest& manifest, int flag) {
  (void)flag;
  if (IsUpdateWorkRunning()) return 0;
  // The backup keeps the auctions safe from the new version: without it the
  // user chooses whether to go on.
  const AuctionFileResult backup = GetAuctionFile().BackupAuctionFile();
  if (!backup.Done() && Ask((backup.Message() + "\n\nDownload the update all the same?").c_str(), "Tarnwick",
                            MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
    return 0;
  const std::string target = GetUpdateTargetPath();
  // The download runs on a thread of its own, its progress window on this
  // one; the end comes by event 714.
  if (m_download == nullptr) m_download = std::make_unique<CUpdateDownload>();
  if (!m_download->Start(m_hWnd, manifest, target, WM_APP_EVENT, kEventUpdateCheck, kUpdateDownloaded)) {
    Ask(DownloadFailureText(m_download->StartResult()).c_str(), "Tarnwick", MB_OK | MB_ICONWARNING);
    return 0;
  }
  return 1;
}

void CMainDlg::FinishDownload() {
  if (m_download == nullptr || !m_download->IsRunning()) return;
  const int result = m_download->Finish();
  if (result != 0) {
    Ask(DownloadFailureText(result).c_str(), "Tarnwick", MB_OK | MB_ICONWARNING);
    return;
  }
  // The checked file runs once the program has ended.
  if (CMainApp* app = GetMainApp(); app != nullptr) app->RequestRestart(GetUpdateTargetPath(), "");
  EndModalLoop();
}
