// The grid's side of the alert engine: the alert messages window it makes
// and registers, the pending alert raised when a request's result arrives,
// and the window that alert lines go to.
#include "app/grid/AuctionGridCtrl.h"

#include "features/alerts/AlertManager.h"
#include "features/alerts/AlertMessagesDlg.h"

void CAuctionGridCtrl::CreateAlertWindow() {
  if (m_alertMessages == nullptr) {
    // Owned by the top window, so that it stays above the main window
    // without being a child of the grid.
    HWND owner = m_hWnd != nullptr ? ::GetAncestor(m_hWnd, GA_ROOT) : nullptr;
    auto* dialog = new CAlertMessagesDlg(owner);
    if (!dialog->CreateHidden(owner)) {
      delete dialog;
      return;
    }
    dialog->SetGridWindow(m_hWnd);
    dialog->SetFocusWindow(m_hWnd);
    m_alertMessages = dialog;
  }
  GetAlertManager().SetWindows(m_alertMessages->m_hWnd, m_hWnd);
}

void CAuctionGridCtrl::DestroyAlertWindow() {
  if (m_alertMessages == nullptr) return;
  CAlertManager& alerts = GetAlertManager();
  if (alerts.GetGridWindow() == m_hWnd || alerts.GetAlertWindow() == m_alertMessages->m_hWnd)
    alerts.SetWindows(nullptr, nullptr);
  if (m_alertMessages->m_hWnd != nullptr && ::IsWindow(m_alertMessages->m_hWnd))
    ::DestroyWindow(m_alertMessages->m_hWnd);
  delete m_alertMessages;
  m_alertMessages = nullptr;
}

HWND CAuctionGridCtrl::GetAlertWindow() const {
  const AuctionGridHooks& hooks = GetAuctionGridHooks();
  if (hooks.GetAlertWindow != nullptr) return hooks.GetAlertWindow();
  return m_alertMessages != nullptr ? m_alertMessages->m_hWnd : nullptr;
}

void CAuctionGridCtrl::RaiseAlert(CAuctionItem* auction) {
  if (auction == nullptr) return;
  const AuctionGridHooks& hooks = GetAuctionGridHooks();
  if (hooks.RaisePendingAlert != nullptr)
    hooks.RaisePendingAlert(auction);
  else
    GetAlertManager().RaisePendingAlert(auction);
}

void CAuctionGridCtrl::ShowAlertMessages() {
  if (m_alertMessages != nullptr && m_alertMessages->m_hWnd != nullptr) m_alertMessages->ShowTopMost();
}

void CAuctionGridCtrl::TellGoneListing(CAuctionItem* auction, GoneLine line) {
  if (auction == nullptr) return;
  switch (line) {
    case GoneLine::kNone: return;
    case GoneLine::kStaysSet: GetAlertManager().TellListingGone(auction, false); return;
    case GoneLine::kBidSent: GetAlertManager().TellListingGone(auction, true); return;
    case GoneLine::kNotPlaced: GetAlertManager().RaiseListingRemovedAlert(auction); return;
  }
}
