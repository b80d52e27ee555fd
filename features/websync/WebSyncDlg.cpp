/*
 * Shows the rows to reconcile between the program's snipes and the web's. The user chooses, for
 * each row or for all, whether to send, take or leave it and which bid group it gets, and the
 * dialog runs the exchange. Synchronize gathers the rows to send into an Exchange shared with a
 * background task, whose kExchangeDone message leads to FinishSynchronize. That method marks what
 * the server stored and then takes the web's chosen snipes into the auction list. Auctions are
 * reached only through WithAuctionIn or under kLockData, and OK, Cancel, waiting, abandoning and
 * destruction each settle or leave an exchange under way.
 */
#include "features/websync/WebSyncDlg.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/BusyReasons.h"
#include "auctions/AuctionList.h"
#include "base/AppEvent.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/LockSwitch.h"
#include "base/RequestCodes.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "controls/lists/ListClipboard.h"
#include "controls/lists/ListUtils.h"
#include "engine/executor/EbayWorker.h"
#include "engine/requests/WebSnipeRequest.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "auctions/BidGroupList.h"

namespace {

// Column indexes in the order OnInitDialog inserts them; UpdateRow, GetCellInfo, SortBy and
// OnNotify all use the same numbers.
constexpr int kColumnItem = 0;
constexpr int kColumnSecond = 1;
constexpr int kColumnAction = 2;
constexpr int kColumnTitle = 3;
constexpr int kColumnGroup = 4;
// OnCommand copies every list row on this id; the right-click menu is tracked without
// TPM_RETURNCMD, so its choice arrives as WM_COMMAND.
constexpr UINT kLogViewCopy = 1325;
// Posted by the exchange's thread when the server has answered.
constexpr UINT kExchangeDone = WM_APP + 74;

// Group 0 shows as empty, a known group shows its name, and an id with no group, e.g. 7, shows as
// "7".
std::string GroupName(int id) {
  if (id == 0) return std::string();
  if (const CBidGroup* group = ReadBidGroupsOnUiThread().FindGroup(id); group != nullptr) return group->Name;
  char text[32];
  SafeFormat(text, sizeof(text), "%d", id);
  return text;
}

// LVM_SETITEMTEXTA copies the text into the list, so a temporary such as GroupName's result may be
// passed.
void SetCellText(HWND list, int row, int column, const char* text) {
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text);
  ::SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Whether the list still holds the item number, looked up under lock #1
// (the housekeeping thread's auto-delete may be changing it); a lock that
// could not be had answers no.
bool ListHolds(CAuctionList& list, const std::string& number) {
  // An empty number answers no without taking the lock.
  if (number.empty() || !list.Lock(kLockData)) return false;
  const bool held = list.FindAuction(number.c_str()) != nullptr;
  list.Unlock(kLockData);
  return held;
}

}  // namespace

// Rebuilds every row from m_rows in order, so any change to order or count must be followed by it;
// with no rows set the list is only emptied.
void CSyncListCtrl::Reload() {
  DeleteAllItems();
  if (m_rows == nullptr) return;
  for (size_t i = 0; i < m_rows->size(); ++i) {
    InsertItem(static_cast<int>(i), (*m_rows)[i].ItemNumber);
    UpdateRow(static_cast<int>(i));
  }
}

void CSyncListCtrl::UpdateRow(int row) {
  // Out-of-range rows are ignored, e.g. row 5 of a five-row list.
  if (m_rows == nullptr || row < 0 || row >= static_cast<int>(m_rows->size())) return;
  const SyncRow& r = (*m_rows)[static_cast<size_t>(row)];
  SetCellText(m_hWnd, row, kColumnItem, r.ItemNumber);
  SetCellText(m_hWnd, row, kColumnSecond, r.SecondText.c_str());
  SetCellText(m_hWnd, row, kColumnAction, SyncActionText(r.Action));
  SetCellText(m_hWnd, row, kColumnTitle, r.Title.c_str());
  SetCellText(m_hWnd, row, kColumnGroup, GroupName(r.GroupId).c_str());
  ::SendMessageA(m_hWnd, LVM_REDRAWITEMS, static_cast<WPARAM>(row), row);
}

CCellInfo& CSyncListCtrl::GetCellInfo(CCellInfo& info, int row, int column, void* context) {
  (void)context;
  if (m_rows == nullptr || row < 0 || row >= static_cast<int>(m_rows->size())) return info;
  const SyncRow& r = (*m_rows)[static_cast<size_t>(row)];
  switch (column) {
    case kColumnItem: info.text = r.ItemNumber; break;
    case kColumnSecond: info.text = r.SecondText; break;
    case kColumnAction:
      info.text = SyncActionText(r.Action);
      // The action is bold while the row still needs a transfer.
      info.bold = RowNeedsTransfer(r) ? 1 : 0;
      break;
    case kColumnTitle: info.text = r.Title; break;
    case kColumnGroup: info.text = GroupName(r.GroupId); break;
    default: break;
  }
  // Rows left alone are grey in every column.
  if (r.Action == kSyncLeftAlone) info.textColor = RGB(128, 128, 128);
  return info;
}

// A null list or null settings falls back to the program's own; the rows are moved in, owned by
// the dialog, and read by the list control through a pointer.
CWebSyncDlg::CWebSyncDlg(std::vector<SyncRow> rows, HWND parent, CAuctionList* list, CAppSettings* settings)
    : CBaseDialog(IDD_WEB_SYNC, parent),
      m_rows(std::move(rows)),
      m_auctions(list != nullptr ? list : &GetAuctionList()),
      m_settings(settings != nullptr ? settings : &GetAppSettings()) {}

bool CWebSyncDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_list.SubclassWindow(GetDlgItem(IDC_SYNC_LIST));
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_list.InsertColumn(kColumnItem, "Item", LVCFMT_LEFT, 100);
  m_list.InsertColumn(kColumnSecond, "Difference", LVCFMT_LEFT, 200);
  m_list.InsertColumn(kColumnAction, "Action", LVCFMT_LEFT, 80);
  m_list.InsertColumn(kColumnTitle, "Title", LVCFMT_LEFT, 160);
  m_list.InsertColumn(kColumnGroup, "Group", LVCFMT_LEFT, 60);
  // Saved column widths are loaded over the defaults and saved back in OnDestroy under the same
  // key.
  LoadListColumns(m_list.m_hWnd, "Views\\View", "SynchronizeGrid");
  // The control keeps a pointer to m_rows, so the vector must stay the same object while the
  // window lives; sorting in place keeps it valid.
  m_list.SetRows(&m_rows);
  m_list.Reload();
  // The box mirrors the setting both ways: OnCommand writes each change straight back.
  CheckDlgButton(IDC_SYNC_FROM_WEB, m_settings->SunhronizeFromWeb ? BST_CHECKED : BST_UNCHECKED);
  AddAnchor(IDC_SYNC_LIST, AnchorTopLeft, AnchorBottomRight);
  AddAnchor(IDC_SYNC_TO_ALL, AnchorTopRight);
  AddAnchor(IDC_SYNC_FROM_WEB, AnchorBottomLeft);
  AddAnchor(IDC_SYNC_PROGRESS, AnchorBottomLeft, AnchorBottomRight);
  AddAnchor(IDC_SYNC_STATUS, AnchorBottomLeft, AnchorBottomRight);
  AddAnchor(IDOK, AnchorBottomRight);
  AddAnchor(IDCANCEL, AnchorBottomRight);
  char status[96];
  SafeFormat(status, sizeof(status), "%d auction(s) to reconcile", static_cast<int>(m_rows.size()));
  SetStatus(status);
  return true;
}

void CWebSyncDlg::SetStatus(const std::string& text) {
  SetDlgItemText(IDC_SYNC_STATUS, text.c_str());
}

std::string CWebSyncDlg::GetStatusText() const {
  char text[512] = {};
  ::GetDlgItemTextA(m_hWnd, IDC_SYNC_STATUS, text, sizeof(text));
  return text;
}

void CWebSyncDlg::ApplyToRow(int row, unsigned command) {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
  // The group command asks for a group through RunSetGroup instead of setting an action.
  if (command == ID_SYNC_SET_GROUP) {
    SetGroupOfRow(row);
    return;
  }
  const int action = SyncActionOfCommand(command);
  // Commands that map to no action (0) are ignored.
  if (action == 0) return;
  SetRowAction(m_rows[static_cast<size_t>(row)], action);
  if (m_list.m_hWnd != nullptr) m_list.UpdateRow(row);
}

void CWebSyncDlg::ApplyToAll(unsigned command) {
  if (command == ID_SYNC_SET_GROUP) {
    int group = 0;
    bool applyAll = false;
    // For all rows, RunSetGroup starts from -1 and its apply-all answer is not used: ApplyGroup
    // gets true and row -1, so only rows still in group 0 receive the chosen group.
    if (RunSetGroup && RunSetGroup(m_hWnd, -1, &group, &applyAll)) ApplyGroup(group, true, -1);
    return;
  }
  const int action = SyncActionOfCommand(command);
  if (action == 0) return;
  SetActionToAll(m_rows, action);
  // Reload instead of per-row updates, since every row may have changed.
  if (m_list.m_hWnd != nullptr) m_list.Reload();
}

void CWebSyncDlg::SetGroupOfRow(int row) {
  if (row < 0 || row >= static_cast<int>(m_rows.size()) || !RunSetGroup) return;
  int group = 0;
  bool applyAll = false;
  // The answer also says whether rows without a group take the same group.
  if (!RunSetGroup(m_hWnd, m_rows[static_cast<size_t>(row)].GroupId, &group, &applyAll)) return;
  ApplyGroup(group, applyAll, row);
}

void CWebSyncDlg::ApplyGroup(int group, bool applyToAll, int row) {
  // Each row given the group also has its auction's group set through WithAuctionIn, under the
  // auction list's lock.
  auto give = [&](SyncRow& r) {
    r.GroupId = group;
    WithAuctionIn(*m_auctions, r.ItemNumber, kLookupCollection,
                  [group](CAuctionItem& auction) { auction.SetGroupId(group, 0); });
  };
  // Example: row 2 set to group 4 with applyToAll gives 4 to row 2 and to every row still in group
  // 0; rows already in other groups keep theirs.
  if (row >= 0) give(m_rows[static_cast<size_t>(row)]);
  if (applyToAll)
    for (SyncRow& r : m_rows)
      if (r.GroupId == 0) give(r);
  if (m_list.m_hWnd != nullptr) m_list.Reload();
}

void CWebSyncDlg::SortBy(int column) {
  // Only the item, difference and action columns sort; clicks on title or group do nothing.
  if (column != kColumnItem && column != kColumnSecond && column != kColumnAction) return;
  // Clicking the sorted column again flips the direction; a new column starts ascending.
  m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
  m_sortColumn = column;
  const bool ascending = m_sortAscending;
  // stable_sort keeps rows with equal keys in their previous order, so a sort by action after a
  // sort by item leaves each action's rows ordered by item.
  std::stable_sort(m_rows.begin(), m_rows.end(), [column, ascending](const SyncRow& a, const SyncRow& b) {
    int order = 0;
    if (column == kColumnItem)
      order = std::strcmp(a.ItemNumber, b.ItemNumber);
    else if (column == kColumnSecond)
      order = a.SecondText.compare(b.SecondText);
    else
      order = a.Action - b.Action;
    return ascending ? order < 0 : order > 0;
  });
  m_list.Reload();
}

void CWebSyncDlg::ShowRowMenu(int row, POINT screen) {
  HMENU menu = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(IDR_WEB_SYNC_MENU));
  if (menu == nullptr) return;
  // TPM_RETURNCMD returns the chosen command instead of sending it, so it can be applied here; 0
  // means the menu was dismissed.
  const UINT command = ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x,
                                        screen.y, 0, m_hWnd, nullptr);
  ::DestroyMenu(menu);
  if (command == 0) return;
  // Row -1 means the menu came from the to-all button.
  if (row >= 0)
    ApplyToRow(row, command);
  else
    ApplyToAll(command);
}

bool CWebSyncDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case ID_SYNC_TO_WEB:
    case ID_SYNC_FROM_WEB:
    case ID_SYNC_NO_CHANGE:
    // The action commands arriving as WM_COMMAND apply to every row.
    case ID_SYNC_SET_GROUP: ApplyToAll(id); return true;
    case IDC_SYNC_TO_ALL: {
      RECT rc = {};
      ::GetWindowRect(GetDlgItem(IDC_SYNC_TO_ALL), &rc);
      // The menu opens under the button's lower-left corner, in screen coordinates.
      ShowRowMenu(-1, POINT{rc.left, rc.bottom});
      return true;
    }
    case IDC_SYNC_FROM_WEB:
      m_settings->SunhronizeFromWeb = IsDlgButtonChecked(IDC_SYNC_FROM_WEB) == BST_CHECKED ? 1 : 0;
      return true;
    case kLogViewCopy: CopyListRowsToClipboard(m_list.m_hWnd, -1); return true;
    default: break;
  }
  return CBaseDialog::OnCommand(id, code, ctrl);
}

bool CWebSyncDlg::OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) {
  if (id != IDC_SYNC_LIST || hdr == nullptr) return CBaseDialog::OnNotify(id, hdr, result);
  switch (hdr->code) {
    case LVN_COLUMNCLICK: SortBy(reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem); return true;
    case NM_CLICK: {
      auto* item = reinterpret_cast<NMITEMACTIVATE*>(hdr);
      // A click on the action cell opens that row's action menu; ptAction is relative to the
      // list's client area, hence the conversion.
      if (item->iItem >= 0 && item->iSubItem == kColumnAction) {
        POINT pt = item->ptAction;
        ::ClientToScreen(m_list.m_hWnd, &pt);
        ShowRowMenu(item->iItem, pt);
      }
      return true;
    }
    case NM_DBLCLK: {
      auto* item = reinterpret_cast<NMITEMACTIVATE*>(hdr);
      if (item->iItem < 0) return true;
      // A double click on the group cell picks a group; on any other cell the row's number goes to
      // the parent only if the auction list still holds it.
      if (item->iSubItem == kColumnGroup) {
        SetGroupOfRow(item->iItem);
      } else if (const std::string number = m_rows[static_cast<size_t>(item->iItem)].ItemNumber;
                 m_parent != nullptr && ListHolds(*m_auctions, number)) {
        // The main window's code 18 takes the item number in a text record
        // and finds the auction again itself.
        AppEventText byNumber = {0, 0, number.c_str()};
        ::SendMessageA(m_parent, WM_APP_EVENT, 18, reinterpret_cast<LPARAM>(&byNumber));
      }
      return true;
    }
    case NM_RCLICK: {
      // Tracked without TPM_RETURNCMD, so the choice reaches OnCommand as WM_COMMAND.
      HMENU menu = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(IDR_LOG_VIEW_MENU));
      if (menu == nullptr) return true;
      POINT pt = {};
      ::GetCursorPos(&pt);
      ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
      ::DestroyMenu(menu);
      return true;
    }
    default: break;
  }
  return CBaseDialog::OnNotify(id, hdr, result);
}

bool CWebSyncDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == kExchangeDone) {
    FinishSynchronize();
    *result = 0;
    return true;
  }
  // The wait cursor over the whole dialog while the exchange runs.
  if (msg == WM_SETCURSOR && m_exchange != nullptr) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    *result = TRUE;
    return true;
  }
  // While m_hidden is set, every show request is stripped of SWP_SHOWWINDOW, so the dialog stays
  // invisible.
  if (msg == WM_WINDOWPOSCHANGING && m_hidden && lp != 0)
    reinterpret_cast<WINDOWPOS*>(lp)->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
  return CBaseDialog::OnMessage(msg, wp, lp, result);
}

// The exchange's own state, shared with its thread: the dialog may be closed
// before the server has answered.
struct CWebSyncDlg::Exchange {
  CWebSnipeRecord record;
  std::vector<std::string> sent;  // the item number of each snipe sent, in order
  // ExecuteRequest's result, written on the task's thread and read only after that thread has
  // ended.
  int result = 0;
  bool closeWhenClean = false;  // started by OK
  bool closeWhenDone = false;   // the user closed the window meanwhile
};

bool CWebSyncDlg::Synchronize() {
  // Only one exchange at a time.
  if (m_exchange != nullptr) return false;
  auto exchange = std::make_shared<Exchange>();
  CWebSnipeRecord& record = exchange->record;
  for (const SyncRow& row : m_rows) {
    // Only rows set to send whose snipe exists in the program are sent.
    if (row.Action != kSyncToWeb || !row.InProgram) continue;
    WebSnipeRow snipe;
    // Number is the snipe's index in the record, 0 for the first, in the same order as sent.
    snipe.Number = static_cast<int>(record.Snipes.size());
    snipe.ItemNumber = row.ItemNumber;
    snipe.S = 1;
    snipe.Quantity = row.LocalQuantity;
    snipe.MaxBid = row.LocalMaxBid;
    snipe.LeadSeconds = row.LocalLead;
    snipe.Time = CTime::GetCurrentTime();
    // The server bids for the account that holds the snipe: the auction's
    // account name read under lock #1; a row whose auction is busy or gone
    // is not sent.
    std::string user;
    const int found = WithAuctionIn(*m_auctions, row.ItemNumber, kLookupCollection,
                                    [&](CAuctionItem& auction) { user = auction.BidUserId; });
    // A busy auction is skipped silently; a gone one is logged and skipped.
    if (found != kAuctionFound) {
      if (found == kAuctionGone) LogAuctionGone(row.ItemNumber);
      continue;
    }
    // With no matching account the snipe is still sent, without account details set here.
    if (const CEbayAccount* account =
            m_settings->ReadAccountsOnUiThread().FindAccount(user.c_str(), 1, nullptr);
        account != nullptr) {
      snipe.EbayUser = account->UserName;
      snipe.EbayPassword = account->Password;
    }
    record.Snipes.push_back(snipe);
    // sent grows in step with Snipes, so index k of one matches index k of the other in
    // KeepWhatTheServerStored.
    exchange->sent.push_back(row.ItemNumber);
  }
  m_exchange = exchange;
  // -1 marks a result not known yet.
  m_lastResult = -1;
  // Nothing to send: the server's snipes are taken at once.
  if (record.Snipes.empty()) {
    // FinishSynchronize runs at once here and empties m_exchange, so OnOK finds no exchange and
    // decides for itself whether to close.
    FinishSynchronize();
    return true;
  }
  // The settings object outlives the dialog (the program's own, or the
  // test's).
  CAppSettings* settings = m_settings;
  // The lambda holds the exchange through shared_ptr and the settings by pointer, not this, so the
  // task may outlive the dialog.
  if (!m_task.Start(m_hWnd, kExchangeDone, 0, 0, [exchange, settings] {
        CEbayWorker worker(-1, nullptr, settings);
        exchange->result = worker.ExecuteRequest(nullptr, kRequestWebSnipeSend, &exchange->record, 0, 0, 0);
      })) {
    // If no thread could be made, nothing was sent and the dialog is idle again.
    m_exchange.reset();
    return false;
  }
  ::EnableWindow(GetDlgItem(IDOK), FALSE);
  SetStatus("Synchronizing with the web, please wait...");
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  return true;
}

SyncRow* CWebSyncDlg::FindRow(const std::string& itemNumber) {
  for (SyncRow& row : m_rows)
    if (itemNumber == row.ItemNumber) return &row;
  return nullptr;
}

void CWebSyncDlg::FinishSynchronize() {
  // Moving m_exchange out first makes a repeated call return at once and ends the wait cursor in
  // OnMessage.
  const std::shared_ptr<Exchange> exchange = std::move(m_exchange);
  if (exchange == nullptr) return;
  const CWebSnipeRecord& record = exchange->record;
  const int result = exchange->result;
  // Window calls are skipped without a window; rows and auctions are updated regardless.
  if (m_hWnd != nullptr) {
    ::EnableWindow(GetDlgItem(IDOK), TRUE);
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  }
  // Stored results are applied before the web's snipes are taken, whatever the result; after a
  // failed exchange, stored is 0 and each sent row shows the record's text.
  const int stored = KeepWhatTheServerStored(*exchange);
  const int taken = TakeTheWebsSnipes();
  char status[512];
  if (result != 0)
    SafeFormat(status, sizeof(status), "Synchronization failed (%d) %s", result, record.Text.c_str());
  else
    SafeFormat(status, sizeof(status), "%d snipe(s) sent to the web, %d taken from the web", stored, taken);
  if (m_hWnd != nullptr) {
    SetStatus(status);
    m_list.Reload();
  }
  m_lastResult = result;
  // Errors stay on view; a clean exchange started by OK ends the dialog.
  if (exchange->closeWhenDone && m_hWnd != nullptr)
    EndDialog(IDCANCEL);
  else if (exchange->closeWhenClean && m_hWnd != nullptr && !AnyTransferPending(m_rows))
    EndDialog(IDOK);
}

int CWebSyncDlg::KeepWhatTheServerStored(const Exchange& exchange) {
  const CWebSnipeRecord& record = exchange.record;
  const int result = exchange.result;
  int stored = 0;
  // Bounded by both the sent list and the record's snipes.
  for (size_t k = 0; k < exchange.sent.size() && k < record.Snipes.size(); ++k) {
    // Rows are found by number: they may have been sorted meanwhile.
    SyncRow* row = FindRow(exchange.sent[k]);
    if (row == nullptr) continue;
    const WebSnipeRow& snipe = record.Snipes[k];
    // A failed exchange gives every sent row the record's text; otherwise only rows whose own
    // snipe failed show its error text, and those keep their action.
    if (result != 0 || snipe.Error != 0) {
      row->SecondText = result != 0 ? record.Text : snipe.ErrorText;
      continue;
    }
    ++stored;
    row->Action = kSyncNoChange;
    row->Changed1 = row->Changed2 = 0;
    row->SecondText = "Stored on the web";
    WithAuctionIn(*m_auctions, row->ItemNumber, kLookupCollection, [](CAuctionItem& auction) {
      auction.ModifyItemFlags(kItemWebSnipePending, kItemWebSyncNeeded, 0);
    });
  }
  return stored;
}

int CWebSyncDlg::TakeTheWebsSnipes() {
  int taken = 0;
  for (SyncRow& row : m_rows) {
    // Only rows chosen to take whose snipe exists on the web.
    if (row.Action != kSyncFromWeb || !row.OnWeb) continue;
    // With a null callback this only looks the auction up; a gone auction is first added by its
    // number.
    if (WithAuctionIn(*m_auctions, row.ItemNumber, kLookupCollection, nullptr) == kAuctionGone) {
      const AuctionAddResult added = m_auctions->AddAuctionByText(row.ItemNumber);
      if (!added.Done()) {
        // The row keeps its action, so the user sees why and can try again.
        row.SecondText = "Not taken from the web: the auction was not added (" + added.Reason() + ")";
        continue;
      }
    }
    // The snipe is stored under lock #1 into the auction the number names.
    int placed = -1;
    const int found =
        WithAuctionIn(*m_auctions, row.ItemNumber, kLookupCollection, [&](CAuctionItem& auction) {
          placed = m_auctions->PlacePendingBid(&auction, 1, 1, 0, row.WebMaxBid, row.WebQuantity, row.WebLead,
                                               row.WebUser.c_str(), nullptr, m_hWnd, 1, 1, 1);
          // Flags change only when PlacePendingBid returned 0.
          if (placed == 0) auction.ModifyItemFlags(kItemWebSnipePending, kItemWebSyncNeeded, 0);
        });
    // placed stays -1 when the callback never ran; any failure except a still-gone auction shows
    // the busy reason, and the row keeps its action.
    if (placed != 0) {
      if (found != kAuctionGone) row.SecondText = std::string("Not taken from the web: ") + kDataBusyReason;
      continue;
    }
    ++taken;
    row.Action = kSyncNoChange;
    row.Changed1 = row.Changed2 = 0;
    row.InProgram = true;
    row.SecondText = "Taken from the web";
  }
  return taken;
}

bool CWebSyncDlg::FinishExchangeWithin(DWORD waitMs) {
  // No exchange counts as finished.
  if (m_exchange == nullptr) return true;
  // The thread's end is waited for here: its message may come only after
  // the process is gone.
  if (!m_task.Wait(waitMs)) return false;
  FinishSynchronize();
  return true;
}

void CWebSyncDlg::AbandonExchange() {
  if (m_exchange == nullptr) return;
  // The server's snipes the user chose are the program's own to take. The
  // snipes sent keep their mark, as nothing says whether the server stored
  // them: the next exchange reads what the server holds first, and one it
  // stored shows there as the same snipe, not as one to send.
  const std::shared_ptr<Exchange> exchange = std::move(m_exchange);
  const int taken = TakeTheWebsSnipes();
  // sent.size() counts every snipe handed to the server, whatever it did with them.
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
           "The web snipe exchange had no answer in time: %d snipe(s) taken from the web; %d sent keep "
           "their mark to send until the next synchronization",
           taken, static_cast<int>(exchange->sent.size()));
  if (m_hWnd != nullptr) {
    ::EnableWindow(GetDlgItem(IDOK), TRUE);
    m_list.Reload();
  }
}

void CWebSyncDlg::OnCancel() {
  // What the server stored must reach the auctions (else their snipes stay
  // "pending" and are offered again): the window closes once the exchange
  // has ended and its result is kept.
  if (m_exchange != nullptr) {
    // The window stays open; FinishSynchronize closes it with IDCANCEL once the task's message
    // arrives.
    m_exchange->closeWhenDone = true;
    SetStatus("Finishing the exchange with the web; the window closes when it ends...");
    return;
  }
  CBaseDialog::OnCancel();
}

void CWebSyncDlg::OnOK() {
  // OK does nothing while an exchange runs.
  if (m_exchange != nullptr) return;
  if (!Synchronize()) return;
  // If Synchronize finished at once (nothing to send), m_exchange is already null, and OK closes
  // now unless a row still needs a transfer.
  if (m_exchange != nullptr)
    m_exchange->closeWhenClean = true;
  else if (!AnyTransferPending(m_rows))
    EndDialog(IDOK);
}

void CWebSyncDlg::OnDestroy() {
  // An exchange still under way is left to its thread.
  m_exchange.reset();
  if (m_list.m_hWnd != nullptr) SaveListColumns(m_list.m_hWnd, "Views\\View", "SynchronizeGrid");
  // Records, for after the window is gone, whether any row still needs a transfer.
  m_transferPending = AnyTransferPending(m_rows);
  CBaseDialog::OnDestroy();
}
