// The main window's web snipe synchronisation (commands 2511 and 2519): the
// server's snipes are read, compared with the program's, and the sync dialog
// lets the user reconcile them; afterwards the toolbar says whether a
// transfer still waits.
#include <memory>
#include <string>
#include <vector>

#include "app/groups/DlgSetGroup.h"
#include "app/program/MainDlg.h"
#include "auctions/AuctionList.h"
#include "base/RequestCodes.h"
#include "base/SafeText.h"
#include "engine/executor/EbayWorker.h"
#include "engine/requests/WebSnipeRequest.h"
#include "features/websync/WebSyncDlg.h"

// The server's answer, read on a thread of its own.
struct CMainDlg::WebSyncRead {
  CWebSnipeRecord record;
  int result = 0;
};

void CMainDlg::RunWebSync() {
  if (m_webSyncRead != nullptr) return;  // one reading at a time
  auto read = std::make_shared<WebSyncRead>();
  if (!m_webSyncTask.Start(m_hWnd, WM_APP_EVENT, kEventWebSyncRead, 0, [read] {
        CEbayWorker worker;
        read->result = worker.ExecuteRequest(nullptr, kRequestWebSnipeGet, &read->record, 0, 0, 0);
      }))
    return;
  m_webSyncRead = read;
  // The window stays usable; the buttons and the cursor say that it works.
  m_bars.Enable(kBarMain, 2511, false);
  m_bars.Enable(kBarMain, 2519, false);
  ::SetCursor(::LoadCursorA(nullptr, IDC_APPSTARTING));
}

void CMainDlg::ShowWebSyncDialog() {
  const std::shared_ptr<WebSyncRead> read = std::move(m_webSyncRead);
  if (read == nullptr) return;
  if (read->result != 0) {
    // The buttons as they were: a transfer still waits when it did before.
    OnAppEvent(kEventWebSnipeButton, m_bars.IsButtonShown(kBarMain, 2519) ? 1 : 0);
    char text[512];
    SafeFormat(text, sizeof(text), "Unable to read the web snipes (%d) %s", read->result,
               read->record.Text.c_str());
    Ask(text, "Tarnwick", MB_OK | MB_ICONWARNING);
    return;
  }
  CWebSyncDlg dialog(BuildSyncRows(read->record.Auctions, GetAuctionList()), m_hWnd);
  dialog.RunSetGroup = [](HWND owner, int current, int* group, bool* applyToAll) {
    CDlgSetGroup choose(owner, current);
    if (choose.DoModal() != IDOK) return false;
    *group = choose.GetGroupId();
    *applyToAll = choose.ApplyToAllWithoutGroup();
    return true;
  };
  m_webSyncDialog = &dialog;
  dialog.DoModal();
  m_webSyncDialog = nullptr;
  OnAppEvent(kEventWebSnipeButton, dialog.TransferPending() ? 1 : 0);
  if (m_grid != nullptr) ::InvalidateRect(m_grid, nullptr, TRUE);
}
