/*
 * Runs "Set Pending Bid". It prefills the account and lead time from the settings and checks the
 * typed fields on OK. It then finds the auction in the list, or refreshes and adds a new one, and
 * stores the bid values under the auction's lock. Last, it has the grid select the auction and
 * open its bid. The refresh goes through a replaceable function pointer, which SetRefresher swaps
 * and which null restores. A failed check focuses the field, shows a balloon and leaves the dialog
 * open.
 */
#include "app/SetPendingBidDlg.h"

#include "app/AuctionGridCtrl.h"
#include "app/ItemCostDlg.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/ResultCodes.h"
#include "base/ItemNumber.h"
#include "base/LockSwitch.h"
#include "base/ObjectList.h"
#include "base/RequestCodes.h"
#include "base/SafeText.h"
#include "controls/BalloonTip.h"
#include "engine/executor/EbayWorker.h"
#include "resources/itemdetail_ids.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"

namespace {
constexpr uint32_t kPendingBidSource = 0x20000000;
constexpr int kAddFlags = 0x1800;
constexpr int kGridAdded = 69;
constexpr int kGridSelect = 18;
constexpr int kGridBid = 74;

// Returns the worker's result code, which AddNewAuction treats as a failure when it is not zero.
int RealRefresh(HWND window, CAuctionItem* auction) {
  CEbayWorker worker(-1);
  return worker.ExecuteRequest(window, kRequestRefreshNew, auction, kPendingBidSource, 0, 0);
}
CSetPendingBidDlg::Refresher g_refresher = &RealRefresh;

HWND GridWindow() {
  CAuctionGridCtrl* grid = GetAuctionGrid();
  return grid != nullptr ? grid->m_hWnd : nullptr;
}
}  // namespace

void CSetPendingBidDlg::SetRefresher(Refresher refresher) {
  // Null restores the real refresher, so g_refresher is never null when AddNewAuction calls it.
  g_refresher = refresher != nullptr ? refresher : &RealRefresh;
}

CSetPendingBidDlg::CSetPendingBidDlg(HWND parent) : CDialog(IDD_SET_PENDING_BID, parent) {}

bool CSetPendingBidDlg::OnInitDialog() {
  m_amount.Subclass(GetDlgItem(IDC_PENDING_AMOUNT));
  m_seconds.SubclassWindow(GetDlgItem(IDC_PENDING_SECONDS));
  m_user.SubclassWindow(GetDlgItem(IDC_PENDING_USER));
  m_password.SubclassWindow(GetDlgItem(IDC_PENDING_PASSWORD));
  m_item.SubclassWindow(GetDlgItem(IDC_PENDING_ITEM));
  // Pasted item numbers are accepted, and the limits below keep the item to 31 characters and the
  // password to 127.
  m_item.SetItemNumberPaste(1);
  ::SendMessageA(m_item.m_hWnd, EM_LIMITTEXT, 31, 0);
  ::SendMessageA(m_password.m_hWnd, EM_LIMITTEXT, 127, 0);
  const CAppSettings& settings = GetAppSettings();
  // Without a matching account, user and password stay empty and OK refuses them until they are
  // typed.
  if (const CEbayAccount* account = settings.FindAccount(nullptr, 1, nullptr)) {
    m_user.SetText(account->UserName);
    m_password.SetText(account->Password);
  }
  // A lead time of 0 in the settings falls back to 15 seconds.
  m_seconds.SetInt(settings.SpineTime != 0 ? settings.SpineTime : 15);
  return true;
}

// Always returns false. Focus moves to the field first, so the user can correct it at once under
// the balloon.
bool CSetPendingBidDlg::Refuse(int id, const char* text) {
  ::SetFocus(GetDlgItem(id));
  ShowBalloon(text, m_hWnd, id, 0);
  return false;
}

CAuctionItem* CSetPendingBidDlg::AddNewAuction(const std::string& itemNumber) {
  // The record is heap-allocated and stays ours until the list takes it in AddAuctions.
  auto* record = new CAuctionItem(1);
  CopyItemText(record->ItemNumber, itemNumber.c_str());
  const int result = g_refresher(m_hWnd, record);
  if (result != 0) {
    int severity = 0;
    const char* message = FormatResultMessage(record, &severity, result);
    // The record never reached the list: it is ours to free, and the
    // dialog stays open so that the balloon can be read.
    delete record;
    Refuse(IDC_PENDING_ITEM, message != nullptr && message[0] != '\0' ? message : "Please enter");
    return nullptr;
  }
  // The record goes in as a one-item list, and "added" receives the records the list actually
  // took, which the check below relies on.
  CObjectList items(false);
  items.Add(record);
  CObjectList added(false);
  GetAuctionList().AddAuctions(kPendingBidSource, m_hWnd, items, &added, kAddFlags);
  if (added.IndexOf(record) < 0) {
    delete record;  // the list took another record of that number meanwhile
    return GetAuctionList().FindAuction(itemNumber.c_str());
  }
  ::SendMessageA(GridWindow(), WM_GRID_COMMAND, kGridAdded, 0);
  return record;
}

void CSetPendingBidDlg::OnOK() {
  // User and password are read up to 511 characters, so any length the edits hold reaches the
  // checks.
  const std::string user = GetDlgItemString(IDC_PENDING_USER, 511);
  const std::string password = GetDlgItemString(IDC_PENDING_PASSWORD, 511);
  // Read past the record's 31 characters: a longer text is refused, not cut
  // into another item's number.
  const std::string itemNumber = GetDlgItemString(IDC_PENDING_ITEM, 63);
  // The amount is in cents and starts at 0, so an amount that is never set is refused below.
  int amount = 0;
  CItemCostDlg::ReadTypedCents(m_amount.GetValueText(), &amount);
  // With FALSE the value is read unsigned, and an empty or non-numeric field gives 0, which is
  // refused.
  const int seconds = static_cast<int>(::GetDlgItemInt(m_hWnd, IDC_PENDING_SECONDS, nullptr, FALSE));

  // The checks run in field order, and only the first failing field gets a balloon. For example, a
  // 32-character item number is refused by its length even if IsItemNumber accepts it.
  if (user.empty()) return (void)Refuse(IDC_PENDING_USER);
  if (password.empty()) return (void)Refuse(IDC_PENDING_PASSWORD);
  // Only an item number goes on: it names a request and files.
  if (!IsItemNumber(itemNumber.c_str()) || itemNumber.size() > 31) return (void)Refuse(IDC_PENDING_ITEM);
  if (amount <= 0) return (void)Refuse(IDC_PENDING_AMOUNT);
  if (seconds <= 0) return (void)Refuse(IDC_PENDING_SECONDS);

  // The wait cursor covers the lookup and any refresh, and every return below puts the previous
  // cursor back.
  HCURSOR old = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  CAuctionItem* auction = GetAuctionList().FindAuction(itemNumber.c_str());
  // An auction already in the list is reused, so a second pending bid on the same number
  // overwrites the earlier values.
  if (auction == nullptr) auction = AddNewAuction(itemNumber);
  if (auction == nullptr) {
    ::SetCursor(old);
    return;
  }
  {
    // When the guard is not held, nothing is written to the auction. The lock is released at the
    // end of this block, before the dialog ends and the grid is messaged.
    CLockSwitch guard(auction, 1);
    if (!guard.Held()) {
      ::SetCursor(old);
      // A bid that was not stored is never reported as stored.
      char text[768];
      SafeFormat(text, sizeof(text),
                 "The bid on %s %s could not be stored: the auction is in use. Please try again.",
                 auction->ItemNumber, auction->Title);
      AskAuctionListUser(m_hWnd, text, "Set Pending Bid", MB_OK | MB_ICONWARNING);
      return;
    }
    // All four bid values are written while the lock is held.
    auction->SetBidUserId(user.c_str(), 1);
    CopyItemText(auction->BidPassword, password.c_str());
    auction->LeadSeconds = seconds;
    auction->MaxBid = amount;
  }
  // The dialog ends with IDCANCEL even after a stored bid; callers learn of the bid through
  // StoredAuction. The grid is then sent select and then bid for that auction.
  m_stored = auction;
  EndDialog(IDCANCEL);
  ::SendMessageA(GridWindow(), WM_GRID_COMMAND, kGridSelect, reinterpret_cast<LPARAM>(auction));
  ::SendMessageA(GridWindow(), WM_GRID_COMMAND, kGridBid, reinterpret_cast<LPARAM>(auction));
  ::SetCursor(old);
}
