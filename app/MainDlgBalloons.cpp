// Tray balloons about an auction. The alert engine's balloon (0xA000 code
// 710 with the value 18) names its auction by pointer; a click on the balloon
// comes back long after, when that auction may be gone, and the tray's click
// data holds only 32 bits. So the item number is copied when the balloon is
// shown, the click carries a serial number, and the click selects the auction
// by its number (or shows the not-in-view popup).
#include "app/MainDlg.h"

#include "app/NotInViewPopup.h"
#include "auctions/AuctionItem.h"
#include "base/LockSwitch.h"

CSystemTray::ClickAction CMainDlg::MakeBalloonAction(const AppEventText* text) {
  CSystemTray::ClickAction action;
  if (text == nullptr) return action;
  if (text->a != kEventNotInView) {
    // Other notices carry plain numbers.
    action.code = static_cast<DWORD>(text->a);
    action.data = static_cast<DWORD>(text->b);
    return action;
  }
  auto* auction = reinterpret_cast<CAuctionItem*>(text->b);
  if (auction == nullptr) return action;
  std::string item;
  {
    CLockSwitch guard(auction, 1);
    if (guard.Held()) item = auction->ItemNumber;
  }
  if (item.empty()) return action;
  m_balloonItem = item;
  action.code = kEventBalloonClicked;
  action.data = ++m_balloonSerial;
  return action;
}

void CMainDlg::OnBalloonClicked(DWORD serial) {
  // Only the balloon shown last is still about its auction.
  if (serial == 0 || serial != m_balloonSerial || m_balloonItem.empty()) return;
  ShowItemNearGrid(m_balloonItem.c_str());
}

void CMainDlg::ShowItemNearGrid(const char* itemNumber) {
  if (itemNumber == nullptr || itemNumber[0] == '\0' || m_grid == nullptr) return;
  RECT grid = {};
  ::GetWindowRect(m_grid, &grid);
  ShowNotInViewPopup(grid.left + 30, grid.top + 30, itemNumber, 0, 1);
}
