// The main window's web snipe synchronisation (commands 2511 and 2519): the
// server's snipes are read, compared with the program's, and the sync dialog
// lets the user reconcile them; afterwards the toolbar says whether a
// transfer still waits.
#include <string>
#include <vector>

#include "app/DlgSetGroup.h"
#include "app/MainDlg.h"
#include "auctions/AuctionList.h"
#include "base/RequestCodes.h"
#include "base/SafeText.h"
#include "engine/executor/EbayWorker.h"
#include "engine/requests/WebSnipeRequest.h"
#include "features/WebSyncDlg.h"

void CMainDlg::RunWebSync() {
  CWebSnipeRecord record;
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  CEbayWorker worker;
  const int result = worker.ExecuteRequest(m_hWnd, kRequestWebSnipeGet, &record, 0, 0, 0);
  ::SetCursor(previous);
  if (result != 0) {
    char text[512];
    SafeFormat(text, sizeof(text), "Unable to read the web snipes (%d) %s", result, record.Text.c_str());
    Ask(text, "Tarnwick", MB_OK | MB_ICONWARNING);
    return;
  }
  CWebSyncDlg dialog(BuildSyncRows(record.Auctions, GetAuctionList()), m_hWnd);
  dialog.RunSetGroup = [](HWND owner, int current, int* group, bool* applyToAll) {
    CDlgSetGroup choose(owner, current);
    if (choose.DoModal() != IDOK) return false;
    *group = choose.GetGroupId();
    *applyToAll = choose.ApplyToAllWithoutGroup();
    return true;
  };
  dialog.DoModal();
  OnAppEvent(kEventWebSnipeButton, dialog.TransferPending() ? 1 : 0);
  if (m_grid != nullptr) ::InvalidateRect(m_grid, nullptr, TRUE);
}
