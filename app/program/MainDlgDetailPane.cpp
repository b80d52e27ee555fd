// The item details pane: the detail panel below the grid (second pane
// 1352), made with the other panes, given the grid's selection on every
// change, and hidden until the splitter shows it.
#include "app/program/MainDlg.h"

#include <vector>

#include "auctions/AuctionItem.h"

void CMainDlg::CreateDetailPane() {
  if (m_detailPane != nullptr) return;
  auto pane = std::make_unique<CAuctionPanelDlg>(m_hWnd);
  if (!pane->CreatePanel(m_hWnd)) return;
  ::ShowWindow(pane->m_hWnd, SW_HIDE);
  ::EnableWindow(pane->m_hWnd, FALSE);
  m_detailPane = std::move(pane);
}

HWND CMainDlg::DetailPaneWindow() const {
  return m_detailPane != nullptr ? m_detailPane->m_hWnd : nullptr;
}

int CMainDlg::DetailPaneHeight() const {
  RECT rect = {};
  if (m_detailPane == nullptr || !::GetWindowRect(m_detailPane->m_hWnd, &rect)) return 240;
  return rect.bottom - rect.top;
}

void CMainDlg::ShowSelectionInDetailPane(const CObjectList& selection) {
  if (m_detailPane == nullptr || m_detailPane->m_hWnd == nullptr) return;
  std::vector<CAuctionItem*> auctions;
  for (CObject* object : selection) auctions.push_back(static_cast<CAuctionItem*>(object));
  m_detailPane->SetSelection(auctions);
}
