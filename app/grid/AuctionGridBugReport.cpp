// The auction grid's side of the bug report: the dialog it holds, started
// at once (WM_GRID_COMMAND code 68) or, for the selected auctions (command
// 1388), once each of them has been refreshed with its pages kept for the
// report.
#include "app/grid/AuctionGridCtrl.h"
#include "app/grid/MessagePopupDlg.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "features/bugreport/BugReportDlg.h"

namespace {

constexpr uint32_t kBugReportSource = 0x80;
constexpr int kBugReportPriority = 20;
constexpr char kRefreshingText[] = "Auction(s) refreshing please wait ...";

}  // namespace

void CAuctionGridCtrl::StartBugReport(int showCommand) {
  if (m_bugReport == nullptr) m_bugReport = new CBugReportDlg;
  HWND owner = m_notify != nullptr ? m_notify : ::GetParent(m_hWnd);
  if (m_bugReport->CreateOnce(owner)) m_bugReport->StartArchive(showCommand);
}

void CAuctionGridCtrl::BugReportForSelection() {
  CObjectList selected(false);
  if (GetSelectedAuctions(selected) == 0) return;
  m_bugWaiting.RemoveAll();
  CObjectList queued(false);
  for (CObject* object : selected) {
    auto* auction = static_cast<CAuctionItem*>(object);
    auction->ModifyStatusFlags(kStatusDumpRequested, 0, 1);
    m_bugWaiting.Add(auction);
    if (auction->IsRefreshable()) queued.Add(auction);
  }
  if (m_bugPopup == nullptr) m_bugPopup = new CMessagePopupDlg;
  if (m_bugPopup->m_hWnd == nullptr || !::IsWindow(m_bugPopup->m_hWnd))
    m_bugPopup->ShowMessage(::GetParent(m_hWnd), kRefreshingText);
  if (!queued.IsEmpty())
    GetAuctionList().QueueItemRequests(kBugReportSource, m_hWnd, queued, 0, 1, 0, 0, kBugReportPriority);
  // An auction that cannot be refreshed would never answer: it is not
  // waited for.
  for (CObject* object : selected)
    if (queued.IndexOf(object) < 0) OnBugReportRefreshed(static_cast<CAuctionItem*>(object));
}

void CAuctionGridCtrl::OnBugReportRefreshed(CAuctionItem* auction) {
  if (auction == nullptr || m_bugWaiting.IndexOf(auction) < 0) return;
  m_bugWaiting.Remove(auction);
  if (m_bugWaiting.IsEmpty()) FinishBugReportWait();
}

void CAuctionGridCtrl::FinishBugReportWait() {
  if (m_bugPopup != nullptr && m_bugPopup->m_hWnd != nullptr && ::IsWindow(m_bugPopup->m_hWnd))
    m_bugPopup->ShowMessage(::GetParent(m_hWnd), "");
  StartBugReport(SW_SHOW);
}

void CAuctionGridCtrl::DestroyBugReport() {
  delete m_bugReport;
  m_bugReport = nullptr;
  delete m_bugPopup;
  m_bugPopup = nullptr;
}
