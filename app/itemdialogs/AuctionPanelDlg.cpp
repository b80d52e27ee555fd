/*
 * Shows the grid's selection in a child pane, and adds to CAuctionInfoDlg a bidding-account combo,
 * a display-currency toggle and a bid button. Each override of SetSelection, RefreshSelection and
 * BuildAuctionDetailText runs the base first and then re-evaluates the bid button, so the button
 * follows whatever the base has just stored in m_selection. The display switch is read from the
 * profile in OnInitDialog and written back in OnDestroy. Picking an account copies its name and
 * password into every selected auction under the data lock. The bid button places no bid itself;
 * it forwards a command to the owner window.
 */
#include "app/itemdialogs/AuctionPanelDlg.h"

#include <cstring>
#include <string>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionListServices.h"
#include "base/SyncObjects.h"
#include "resources/itemdetail_ids.h"
#include "resources/mainimages_ids.h"
#include "settings/AccountCombo.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "settings/ProfileStore.h"

namespace {
// The switch is stored as 0 or 1 under this section and key.
constexpr const char* kCurrencySection = "Options\\Valut";
constexpr const char* kCurrencyKey = "AVDispCurrency";
// Sent to m_owner as a WM_COMMAND id when the enabled bid button is clicked.
constexpr UINT kCmdBid = 1522;
}  // namespace

CAuctionPanelDlg::CAuctionPanelDlg(HWND owner) : CAuctionInfoDlg(IDD_AUCTION_PANEL, owner), m_owner(owner) {}

bool CAuctionPanelDlg::CreatePanel(HWND parent) {
  // The dialog is made from its template first and restyled afterwards. A style change through
  // SetWindowLong only reaches the frame after a SetWindowPos call with SWP_FRAMECHANGED.
  if (!Create(IDD_AUCTION_PANEL, parent)) return false;
  // A child without a sizing border, with a client edge.
  LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
  ::SetWindowLongA(m_hWnd, GWL_STYLE, (style & ~(WS_THICKFRAME | WS_POPUP | WS_CAPTION)) | WS_CHILD);
  ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, ::GetWindowLongA(m_hWnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  return true;
}

bool CAuctionPanelDlg::OnInitDialog() {
  // The base sets up its labels and buttons before the panel adds its own.
  CAuctionInfoDlg::OnInitDialog();
  ShowSizeGrip(FALSE);
  m_bid.SubclassDlgItem(m_hWnd, IDC_PANEL_BID);
  m_bid.SetIcon(IDI_BAR_BID);
  m_currency.SubclassDlgItem(m_hWnd, IDC_PANEL_DISPLAY_CURRENCY);
  m_currency.SetIcon(IDI_INFO_DISPLAY_CURRENCY);
  m_currency.SetTooltipText("Display currency");
  // Any non-zero stored value becomes 1, so the toggle in ToggleDisplayCurrency always flips
  // between 0 and 1.
  m_displaySwitch = GetProfileIntEx(kCurrencySection, kCurrencyKey, 0) != 0 ? 1 : 0;
  m_currency.SetCheck(m_displaySwitch);
  // The combo is filled, then left with no entry chosen until FillBidFields picks the shown
  // auction's account.
  FillAccountCombo(GetDlgItem(IDC_PANEL_ACCOUNT), nullptr, 1);
  ::SendDlgItemMessageA(m_hWnd, IDC_PANEL_ACCOUNT, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  UpdateBidButton();
  return true;
}

void CAuctionPanelDlg::OnDestroy() {
  WriteProfileIntEx(kCurrencySection, kCurrencyKey, m_displaySwitch);
  CAuctionInfoDlg::OnDestroy();
}

void CAuctionPanelDlg::ToggleDisplayCurrency() {
  m_displaySwitch = m_displaySwitch != 0 ? 0 : 1;
  // Before OnInitDialog the button has no window, so only the switch and the price block change.
  if (m_currency.m_hWnd != nullptr) m_currency.SetCheck(m_displaySwitch);
  ShowPriceBlock();
}

void CAuctionPanelDlg::FillBidFields(int reset) {
  (void)reset;
  HWND combo = GetDlgItem(IDC_PANEL_ACCOUNT);
  // With no combo or no shown auction, the combo keeps whatever it showed before.
  if (combo == nullptr || m_shown == nullptr) return;
  // Accounts added or removed in the options since the combo was filled.
  RefillAccountComboIfChanged(combo, 1);
  // -1 stays when the auction has no bidder id, and also when its id is not in the list (CB_ERR).
  // In both cases the combo shows no account rather than a stale one.
  LRESULT select = -1;
  if (m_shown->BidUserId[0] != '\0')
    select = ::SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(m_shown->BidUserId));
  ::SendMessageA(combo, CB_SETCURSEL, select == CB_ERR ? static_cast<WPARAM>(-1) : select, 0);
  if (HWND web = GetDlgItem(IDC_PANEL_WEB_SNIPE))
    ::ShowWindow(web, (m_shown->ItemFlags & kItemWebSnipePending) ? SW_SHOW : SW_HIDE);
}

bool CAuctionPanelDlg::TakesBid(const CAuctionItem& auction) {
  // Ended auctions never take a bid. A fixed-price listing with the user as high bidder returns
  // false; an ordinary auction the user leads returns true.
  if (IsClosedState(auction.State)) return false;
  // A fixed-price listing whose high bidder the user is, is bought.
  return !(auction.IsFixedPrice() && PlainState(auction.State) == kStateHighBidder);
}

void CAuctionPanelDlg::UpdateBidButton() {
  if (m_bid.m_hWnd == nullptr) return;
  bool any = false;
  // An empty selection leaves any false, so the button is disabled.
  for (const CAuctionItem* auction : m_selection) any = any || TakesBid(*auction);
  // The button is only enabled and repainted when its state actually differs, so a refresh that
  // changes nothing causes no flicker.
  if ((::IsWindowEnabled(m_bid.m_hWnd) != FALSE) == any) return;
  ::EnableWindow(m_bid.m_hWnd, any ? TRUE : FALSE);
  ::InvalidateRect(m_bid.m_hWnd, nullptr, TRUE);
}

int CAuctionPanelDlg::SetSelection(const std::vector<CAuctionItem*>& auctions) {
  // The base's answer is passed on unchanged. The button is re-evaluated even when the base
  // reports no change.
  const int result = CAuctionInfoDlg::SetSelection(auctions);
  UpdateBidButton();
  return result;
}

void CAuctionPanelDlg::RefreshSelection() {
  CAuctionInfoDlg::RefreshSelection();
  UpdateBidButton();
}

void CAuctionPanelDlg::BuildAuctionDetailText(int force) {
  CAuctionInfoDlg::BuildAuctionDetailText(force);
  UpdateBidButton();
}

void CAuctionPanelDlg::SetAccountOfSelection() {
  HWND combo = GetDlgItem(IDC_PANEL_ACCOUNT);
  const LRESULT at = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL answers CB_ERR (-1) when no entry is chosen.
  if (at < 0 || m_selection.empty()) return;
  // The account is copied by its name; the empty entry stores empty values.
  CEbayAccount account;
  const std::string name = SelectedAccountName(combo);
  // Only a named entry is looked up; for the blank entry the default-constructed account is
  // written as it is.
  if (!name.empty()) {
    const int found = CopySelectedAccount(combo, &account);
    // If the account lookup fails, the user is warned, the combo is refilled and no auction is
    // touched.
    if (found != CAppSettings::kAccountFound) {
      AskAuctionListUser(m_hWnd, AccountNotCopiedText(found, name).c_str(), "Tarnwick",
                         MB_OK | MB_ICONWARNING);
      RefillAccountComboIfChanged(combo, 1);
      return;
    }
  }
  // A zero answer means the lock was not obtained, so nothing is written.
  if (AcquireLock(kLockData) == 0) {
    AskAuctionListUser(m_hWnd,
                       "The auctions are in use by another task just now: their account was not changed. "
                       "Please try again.",
                       "Tarnwick", MB_OK | MB_ICONWARNING);
    return;
  }
  // Every selected auction gets the same user id and password; the lock is released only after the
  // whole loop.
  for (CAuctionItem* auction : m_selection) {
    auction->SetBidUserId(account.UserName, 1);
    CopyItemText(auction->BidPassword, account.Password);
  }
  ReleaseLock(kLockData);
}

bool CAuctionPanelDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_PANEL_DISPLAY_CURRENCY: ToggleDisplayCurrency(); return true;
    case IDC_PANEL_BID:
      if (::IsWindowEnabled(m_bid.m_hWnd)) ::SendMessageA(m_owner, WM_COMMAND, kCmdBid, 0);
      return true;
    case IDC_PANEL_ACCOUNT:
      // A drop-down refills the combo first, so accounts added in the options appear in the list.
      // A selection change writes to the selection.
      if (code == CBN_DROPDOWN) RefillAccountComboIfChanged(ctrl, 1);
      if (code == CBN_SELCHANGE) SetAccountOfSelection();
      return true;
    case IDOK:
    case IDCANCEL: return true;  // a child pane does not end
    default: break;
  }
  // Every other command, including those of the base's buttons, is handled by CAuctionInfoDlg.
  return CAuctionInfoDlg::OnCommand(id, code, ctrl);
}

bool CAuctionPanelDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_SIZE) {
    // The band is stretched to the new client width and keeps its top and height. Its rectangle is
    // converted from screen to client coordinates first; for example, a width of 400 gives a band
    // from x=0 to x=400.
    if (HWND band = GetDlgItem(IDC_INFO_BAND)) {
      RECT rc;
      ::GetWindowRect(band, &rc);
      ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
      ::SetWindowPos(band, nullptr, 0, rc.top, LOWORD(lp), rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // WM_SIZE also continues on to the base.
  return CAuctionInfoDlg::OnMessage(msg, wp, lp, result);
}
