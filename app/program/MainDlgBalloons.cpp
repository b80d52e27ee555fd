// Tray balloons about an auction. The alert engine's balloon (0xA000 code
// 710 with the value 18) names its auction by item number, never by pointer:
// the record may be gone by the time the notice is handled. A click on the
// balloon comes back long after, and the tray's click data holds only 32
// bits. So the item number is copied when the balloon is shown, the click
// carries a serial number, and the click looks the auction up by its number
// under lock #1: one still listed is selected (or offered by the not-in-view
// popup), for one that is gone the log says so and nothing is selected.
#include "app/program/MainDlg.h"

#include "app/grid/NotInViewPopup.h"
#include "auctions/AuctionKey.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"

CSystemTray::ClickAction CMainDlg::MakeBalloonAction(const AppEventText* text) {
  CSystemTray::ClickAction action;
  if (text == nullptr) return action;
  if (text->a != kEventNotInView) {
    // Other notices carry plain numbers.
    action.code = static_cast<DWORD>(text->a);
    action.data = static_cast<DWORD>(text->b);
    return action;
  }
  const char* number = reinterpret_cast<const char*>(text->b);
  if (number == nullptr || number[0] == '\0') return action;
  const std::string item = number;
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

int CMainDlg::ShowItemNearGrid(const char* itemNumber) {
  if (itemNumber == nullptr || itemNumber[0] == '\0' || m_grid == nullptr) return kAuctionGone;
  // The number was given some time ago (a balloon, the web snipe list): the
  // auction may have been deleted since, and the popup would offer to show
  // what no view holds.
  const int answer = WithAuctionOrLog(itemNumber, kLookupCollection, "show it", nullptr);
  if (answer == kAuctionGone) LogAuctionGone(itemNumber);
  if (answer != kAuctionFound) return answer;
  RECT grid = {};
  ::GetWindowRect(m_grid, &grid);
  ShowNotInViewPopup(grid.left + 30, grid.top + 30, itemNumber, 0, 1);
  return answer;
}
