#include "app/itemdialogs/SetPendingBidDlg.h"

#include "base/HookCensus.h"
#include "app/grid/AuctionGridCtrl.h"
#include "app/itemdialogs/ItemCostDlg.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/ResultCodes.h"
#include "base/ItemNumber.h"
#include "base/LockSwitch.h"
#include "base/ObjectList.h"
#include "base/RequestCodes.h"
#include "base/SafeText.h"
#include "controls/tray/BalloonTip.h"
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
// Posted by the refresh's thread when it has ended.
constexpr UINT kRefreshDone = WM_APP + 72;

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
  g_refresher = refresher != nullptr ? refresher : &RealRefresh;
}

CSetPendingBidDlg::CSetPendingBidDlg(HWND parent) : CDialog(IDD_SET_PENDING_BID, parent) {}

bool CSetPendingBidDlg::OnInitDialog() {
  m_amount.Subclass(GetDlgItem(IDC_PENDING_AMOUNT));
  m_seconds.SubclassWindow(GetDlgItem(IDC_PENDING_SECONDS));
  m_user.SubclassWindow(GetDlgItem(IDC_PENDING_USER));
  m_password.SubclassWindow(GetDlgItem(IDC_PENDING_PASSWORD));
  m_item.SubclassWindow(GetDlgItem(IDC_PENDING_ITEM));
  m_item.SetItemNumberPaste(1);
  ::SendMessageA(m_item.m_hWnd, EM_LIMITTEXT, 31, 0);
  ::SendMessageA(m_password.m_hWnd, EM_LIMITTEXT, 127, 0);
  const CAppSettings& settings = GetAppSettings();
  if (const CEbayAccount* account = settings.ReadAccountsOnUiThread().FindAccount(nullptr, 1, nullptr)) {
    m_user.SetText(account->UserName);
    m_password.SetText(account->Password);
  }
  m_seconds.SetInt(settings.SpineTime != 0 ? settings.SpineTime : 15);
  return true;
}

bool CSetPendingBidDlg::Refuse(int id, const char* text) {
  ::SetFocus(GetDlgItem(id));
  ShowBalloon(text, m_hWnd, id, 0);
  return false;
}

// The refresh's own state, shared with its thread: the dialog may be
// closed before the refresh ends, and the record not yet in the list is
// freed with the state then.
struct CSetPendingBidDlg::Refresh {
  Entry entry;
  CAuctionItem* record = nullptr;
  int result = 0;
  ~Refresh() { delete record; }
};

void CSetPendingBidDlg::EnableEntry(BOOL on) {
  for (int id : {IDOK, IDC_PENDING_USER, IDC_PENDING_PASSWORD, IDC_PENDING_ITEM, IDC_PENDING_AMOUNT,
                 IDC_PENDING_SECONDS})
    ::EnableWindow(GetDlgItem(id), on);
}

void CSetPendingBidDlg::StartRefresh(const Entry& entry) {
  auto refresh = std::make_shared<Refresh>();
  refresh->entry = entry;
  refresh->record = new CAuctionItem(1);
  CopyItemText(refresh->record->ItemNumber, entry.itemNumber.c_str());
  const Refresher refresher = g_refresher;
  if (!m_task.Start(m_hWnd, kRefreshDone, 0, 0,
                    [refresh, refresher] { refresh->result = refresher(nullptr, refresh->record); }))
    return;
  m_refresh = refresh;
  EnableEntry(FALSE);
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
}

void CSetPendingBidDlg::FinishRefresh() {
  const std::shared_ptr<Refresh> refresh = std::move(m_refresh);
  if (refresh == nullptr) return;
  EnableEntry(TRUE);
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  CAuctionItem* record = refresh->record;
  refresh->record = nullptr;  // ours from here on
  if (refresh->result != 0) {
    int severity = 0;
    const char* message = FormatResultMessage(record, &severity, refresh->result);
    const std::string text = message != nullptr && message[0] != '\0' ? message : "Please enter";
    // The record never reached the list: it is ours to free, and the
    // dialog stays open so that the balloon can be read.
    delete record;
    Refuse(IDC_PENDING_ITEM, text.c_str());
    return;
  }
  if (!AddRefreshed(record, refresh->entry.itemNumber)) return;
  StoreBid(refresh->entry);
}

bool CSetPendingBidDlg::AddRefreshed(CAuctionItem* record, const std::string& number) {
  CObjectList items(false);
  items.Add(record);
  CObjectList added(false);
  const AuctionAddResult result =
      GetAuctionList().AddAuctions(kPendingBidSource, m_hWnd, items, &added, kAddFlags);
  if (!result.Done()) {
    // Not in the list, so no bid is stored: the dialog keeps what the user
    // typed for another OK, which refreshes the item again.
    delete record;
    AskAuctionListUser(m_hWnd, result.NotAddedText("Auction " + number).c_str(), "Set Pending Bid",
                       MB_OK | MB_ICONWARNING);
    return false;
  }
  if (added.IndexOf(record) < 0) {
    delete record;  // the list took another record of that number meanwhile
    return true;
  }
  ::SendMessageA(GridWindow(), WM_GRID_COMMAND, kGridAdded, 0);
  return true;
}

bool CSetPendingBidDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == kRefreshDone) {
    FinishRefresh();
    *result = 0;
    return true;
  }
  // The wait cursor over the whole dialog while the refresh runs.
  if (msg == WM_SETCURSOR && m_refresh != nullptr) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    *result = TRUE;
    return true;
  }
  return CDialog::OnMessage(msg, wp, lp, result);
}

void CSetPendingBidDlg::OnOK() {
  if (m_refresh != nullptr) return;  // one refresh at a time
  Entry entry;
  entry.user = GetDlgItemString(IDC_PENDING_USER, 511);
  entry.password = GetDlgItemString(IDC_PENDING_PASSWORD, 511);
  // Read past the record's 31 characters: a longer text is refused, not cut
  // into another item's number.
  entry.itemNumber = GetDlgItemString(IDC_PENDING_ITEM, 63);
  CItemCostDlg::ReadTypedCents(m_amount.GetValueText(), &entry.amount);
  entry.seconds = static_cast<int>(::GetDlgItemInt(m_hWnd, IDC_PENDING_SECONDS, nullptr, FALSE));

  if (entry.user.empty()) return (void)Refuse(IDC_PENDING_USER);
  if (entry.password.empty()) return (void)Refuse(IDC_PENDING_PASSWORD);
  // Only an item number goes on: it names a request and files.
  if (!IsItemNumber(entry.itemNumber.c_str()) || entry.itemNumber.size() > 31)
    return (void)Refuse(IDC_PENDING_ITEM);
  if (entry.amount <= 0) return (void)Refuse(IDC_PENDING_AMOUNT);
  if (entry.seconds <= 0) return (void)Refuse(IDC_PENDING_SECONDS);

  // A new item is refreshed off the UI thread; the bid is stored when the
  // refresh has come back.
  if (WithAuction(entry.itemNumber.c_str(), kLookupCollection, nullptr) == kAuctionGone)
    return StartRefresh(entry);
  StoreBid(entry);
}

void CSetPendingBidDlg::StoreBid(const Entry& entry) {
  // The bid goes into the auction the number names now, under lock #1.
  std::string title;
  const int answer = WithAuction(entry.itemNumber.c_str(), kLookupCollection, [&](CAuctionItem& auction) {
    auction.SetBidUserId(entry.user.c_str(), 0);
    CopyItemText(auction.BidPassword, entry.password.c_str());
    auction.LeadSeconds = entry.seconds;
    auction.MaxBid = entry.amount;
  });
  if (answer != kAuctionFound) {
    // A bid that was not stored is never reported as stored.
    if (answer == kAuctionGone) LogAuctionGone(entry.itemNumber.c_str());
    char text[768];
    SafeFormat(text, sizeof(text),
               answer == kAuctionGone
                   ? "The bid on %s could not be stored: the auction is no longer in the list."
                   : "The bid on %s could not be stored: the auction is in use. Please try again.",
               entry.itemNumber.c_str());
    AskAuctionListUser(m_hWnd, text, "Set Pending Bid", MB_OK | MB_ICONWARNING);
    return;
  }
  m_stored = entry.itemNumber;
  EndDialog(IDCANCEL);
  // The grid takes both by the item number.
  const std::string number = entry.itemNumber;
  ::SendMessageA(GridWindow(), WM_GRID_COMMAND, kGridSelect, reinterpret_cast<LPARAM>(number.c_str()));
  ::SendMessageA(GridWindow(), WM_GRID_COMMAND, kGridBid, reinterpret_cast<LPARAM>(number.c_str()));
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CSetPendingBidDlg", [](CHookCensus& census) {
  TW_HOOK_VAR(census, "CSetPendingBidDlg", g_refresher, LinkSource::kDefault,
              "a test seam; a refresh by a worker of its own unless a test replaces it");
});
}  // namespace
