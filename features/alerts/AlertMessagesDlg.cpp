/*
 * Runs the alert messages window, a dialog that starts hidden and shows a markup list of alert
 * lines, each remembered with its auction's item number and alert kind. OnUiMessage turns posted
 * UI messages into lines: an auction's result, a log entry's alert text, or otherwise a date
 * alone. Auctions are read under lock #1 or found again by item number, so a line can outlive its
 * auction. Bidding and double-clicks go through posted notices. Bid stores the item number, closes
 * the window and posts kBidNotice, whose handler then sends that number to the grid.
 */
#include "features/alerts/AlertMessagesDlg.h"

#include <ctime>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionNotifyCodes.h"
#include "auctions/AuctionTexts.h"
#include "base/AppEvent.h"
#include "base/LockSwitch.h"
#include "base/LogEntry.h"
#include "base/MarkupText.h"
#include "base/SafeText.h"
#include "core/CoreServices.h"
#include "features/alerts/AlertManager.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"

namespace {
// OnUiMessage handles these two codes; any other code adds a line holding only the date.
// kGridBidOnAuction is the notify code that SendPendingBid sends to the grid.
constexpr int kUiAuctionResult = 1;
constexpr int kUiAlertLine = 3;
constexpr int kGridBidOnAuction = 74;
constexpr int kDateImage = 14;
constexpr int kMarkupStyle = 6;

// Item number (as it is, and escaped for the markup line) and title of an
// auction.
void ItemTexts(CAuctionItem* auction, std::string& number, std::string& item, std::string& title) {
  // When lock #1 is not had, the outputs are left as they were, so callers keep whatever defaults
  // they set beforehand.
  CLockSwitch guard(auction, 1);
  if (!guard.Held()) return;
  number = auction->ItemNumber;
  item = EscapeMarkup(auction->ItemNumber);
  title = EscapeMarkup(auction->Title);
}

// A null auction gives -1, which stands for a line without a state image.
int StateImage(CAuctionItem* auction) {
  return auction != nullptr ? GetItemStateIcon(auction, 0) : -1;
}
}  // namespace

std::string CAlertListCtrl::GetItemText(int id) const {
  const MessageListItem* item = Find(id);
  return item != nullptr ? item->text : std::string();
}

// An index outside the items gives -1 instead of reading past the vector.
int CAlertListCtrl::GetItemIdAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return -1;
  return m_items[static_cast<size_t>(index)]->id;
}

// The base control handles the double-click first. The notice is then posted, not sent, so the
// dialog acts after the click is done, with the current line's id and the click position in list
// client coordinates.
LRESULT CAlertListCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDBLCLK) {
    const LRESULT r = CMessageListCtrl::WindowProc(msg, wp, lp);
    ::PostMessageA(::GetParent(m_hWnd), CAlertMessagesDlg::kDoubleClickNotice, static_cast<WPARAM>(m_current),
                   lp);
    return r;
  }
  return CMessageListCtrl::WindowProc(msg, wp, lp);
}

CAlertMessagesDlg::CAlertMessagesDlg(HWND owner) : CBaseDialog(IDD_ALERT_MESSAGES, owner) {}

bool CAlertMessagesDlg::CreateHidden(HWND owner) {
  m_parent = owner;
  return Create(IDD_ALERT_MESSAGES, owner);
}

// Each field is zero-padded to two digits, and the year is taken modulo 100.
std::string CAlertMessagesDlg::FormatAlertDate(const SYSTEMTIME& local) {
  char text[32];
  SafeFormat(text, sizeof(text), "%02u %02u,%02u", local.wMonth, local.wDay, local.wYear % 100);
  return text;
}

// The list drops the image list before it is destroyed, so the list never holds a freed handle.
CAlertMessagesDlg::~CAlertMessagesDlg() {
  m_list.SetImageList(nullptr);
  if (m_images != nullptr) ::ImageList_Destroy(m_images);
}

// The placement is loaded with SW_HIDE, so the dialog stays hidden until a line or ShowTopMost
// shows it.
bool CAlertMessagesDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  LoadPlacement("Views\\Messages", "Size", 0, SW_HIDE);
  RECT frame = {};
  ::GetWindowRect(GetDlgItem(IDC_ALERT_FRAME), &frame);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&frame), 2);
  // The frame's screen rectangle was mapped into dialog client coordinates above, so the list sits
  // over the frame control, shifted by 5.
  m_list.Create(m_hWnd, frame.left + 5, frame.top + 5, frame.right + 5, frame.bottom + 5, kListId,
                kListStyle);
  m_list.SetListStyle(kMarkupStyle);
  // The null check keeps a second init from loading the bitmap again.
  if (m_images == nullptr)
    m_images = ::ImageList_LoadImageA(GetResourceInstance(), MAKEINTRESOURCEA(IDB_LOG_CATEGORIES), 16, 0,
                                      RGB(0, 128, 128), IMAGE_BITMAP, LR_CREATEDIBSECTION);
  m_list.SetImageList(m_images);
  AddAnchor(m_list.m_hWnd, AnchorTopLeft, AnchorBottomRight);
  AddAnchor(IDOK, AnchorBottomCenter);
  AddAnchor(IDC_ALERT_SHOW, AnchorBottomLeft);
  AddAnchor(IDC_ALERT_CLEAR_ON_CLOSE, AnchorBottomLeft);
  AddAnchor(IDC_ALERT_BID, AnchorBottomRight);
  AddAnchor(IDC_ALERT_BID_MINIMUM, AnchorBottomRight);
  const CAppSettings& settings = GetAppSettings();
  CheckDlgButton(IDC_ALERT_SHOW, settings.ShowAlertWindow ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_ALERT_CLEAR_ON_CLOSE, settings.CleaAlertClearOnClose ? BST_CHECKED : BST_UNCHECKED);
  return true;
}

// An empty text adds nothing. The list id is the key for the item number and kind that the later
// lookups read back.
void CAlertMessagesDlg::AddLine(const std::string& text, int image, const std::string& itemNumber, int kind) {
  if (text.empty()) return;
  const int id = m_list.AddItem(text.c_str(), image, kMessageMarkup, 0);
  m_lines[id] = LineData{itemNumber, kind};
  m_list.EnsureVisible(id);
}

LRESULT CAlertMessagesDlg::OnUiMessage(int code, void* data, CUiMessage* message) {
  (void)message;
  // Each message brings the window back into view while the show option is set, even after Close
  // hid it.
  if (GetAppSettings().ShowAlertWindow) ShowWindow(SW_SHOW);
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  const std::string date = FormatAlertDate(now);
  std::string text;
  if (code == kUiAuctionResult && data != nullptr) {
    auto* auction = static_cast<CAuctionItem*>(data);
    std::string number, item, title, result;
    ItemTexts(auction, number, item, title);
    {
      // The result is read under its own hold of lock #1. Without the lock the line still goes
      // out, with an empty result.
      CLockSwitch guard(auction, 1);
      int severity = 0;
      if (guard.Held()) {
        const char* r = auction->GetResultMessage(&severity, 0);
        result = r != nullptr ? r : "";
      }
    }
    text = "<b>" + EscapeMarkup(result.c_str()) + "</b><br><font color=#ff0000>" + date + "</font>  (" +
           item + " " + title + ")";
    AddLine(text, StateImage(auction), number, 0);
  } else if (code == kUiAlertLine) {
    auto* entry = static_cast<CLogEntry*>(data);
    // An entry with neither an auction nor an item number gives no line and returns 0.
    if (entry == nullptr || (entry->Auction == nullptr && entry->ItemNumber[0] == '\0')) return 0;
    // The entry may have been posted (an alert from the alert thread, a
    // cancel from the model) and its auction freed since, or name by its
    // number alone an auction that left (a bid's result): the auction is
    // found again by the entry's item number under lock #1. A line about
    // one that is gone keeps the number and reads nothing of the record.
    std::string number = entry->ItemNumber, item = EscapeMarkup(entry->ItemNumber), title;
    int image = -1, kind = 0;
    // The callback runs only when the number is found, deleted auctions included. Otherwise the
    // line keeps the entry's number with an empty title, image -1 and kind 0, and the lookup's
    // answer is returned.
    const int answer = WithAuction(entry->ItemNumber, kLookupWithDeleted, [&](CAuctionItem& auction) {
      ItemTexts(&auction, number, item, title);
      image = StateImage(&auction);
      kind = auction.AlertValue;
    });
    text = "<b>" + EscapeMarkup(entry->Text) + "</b><br><font color=#ff0000>" + date + "</font>  (" + item +
           " " + title + ")";
    AddLine(text, image, number, kind);
    return answer;
  } else {
    AddLine("<font color=#ff0000>" + date + "</font>", kDateImage, std::string(), 0);
  }
  return 0;
}

std::string CAlertMessagesDlg::GetItemNumber(int id) const {
  auto it = m_lines.find(id);
  return it != m_lines.end() ? it->second.itemNumber : std::string();
}

// Null when the line has no number or the lookup finds nothing.
CAuctionItem* CAlertMessagesDlg::GetItemAuction(int id) const {
  CAuctionItem* found = nullptr;
  WithAuction(GetItemNumber(id).c_str(), kLookupCollection, [&](CAuctionItem& auction) { found = &auction; });
  return found;
}

// Returns the lookup's answer code; Bid goes on only on kAuctionFound.
int CAlertMessagesDlg::LookUpItem(int id) const {
  return WithAuction(GetItemNumber(id).c_str(), kLookupCollection, nullptr);
}

int CAlertMessagesDlg::GetItemKind(int id) const {
  auto it = m_lines.find(id);
  return it != m_lines.end() ? it->second.kind : 0;
}

// The window also stops being topmost, so an emptied list does not stay above other windows.
void CAlertMessagesDlg::ClearList() {
  ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  m_list.DeleteAllItems();
  m_lines.clear();
}

void CAlertMessagesDlg::ShowTopMost() {
  ShowWindow(SW_SHOW);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::EnableWindow(m_hWnd, TRUE);
}

void CAlertMessagesDlg::Close() {
  // Hidden, not destroyed: lines keep coming while it is away.
  ShowWindow(SW_HIDE);
  // The checkbox is saved to the settings on every close, whether or not it changed.
  const bool clear = IsDlgButtonChecked(IDC_ALERT_CLEAR_ON_CLOSE) == BST_CHECKED;
  GetAppSettings().CleaAlertClearOnClose = clear ? 1 : 0;
  if (clear) ClearList();
  // The focus goes back only to a window that still exists.
  if (m_focusWindow != nullptr && ::IsWindow(m_focusWindow)) ::SetFocus(m_focusWindow);
}

void CAlertMessagesDlg::Bid() {
  const int id = m_list.GetCurSel();
  HWND grid = m_gridWindow != nullptr ? m_gridWindow : GetAlertManager().GetGridWindow();
  // Nothing happens unless the selected line's auction is found and a grid window is known, either
  // this dialog's own or the manager's.
  if (LookUpItem(id) != kAuctionFound || grid == nullptr) return;
  // The grid is asked once this click is done. The request waits here as
  // the item number (closing may clear the lines), never as the record.
  m_pendingBid = GetItemNumber(id);
  Close();
  ::PostMessageA(m_hWnd, kBidNotice, 0, 0);
}

void CAlertMessagesDlg::SendPendingBid() {
  std::string number;
  // Swapping empties the pending number, so a second notice finds it empty and sends nothing.
  number.swap(m_pendingBid);
  HWND grid = m_gridWindow != nullptr ? m_gridWindow : GetAlertManager().GetGridWindow();
  if (number.empty() || grid == nullptr) return;
  // Sent: the number lives for the call; the grid looks it up itself.
  ::SendMessageA(grid, WM_AUCTION_NOTIFY, kGridBidOnAuction, reinterpret_cast<LPARAM>(number.c_str()));
}

bool CAlertMessagesDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_ALERT_CLEAR_LIST: ClearList(); return true;
    case IDC_ALERT_SHOW:
      if (code == BN_CLICKED)
        GetAppSettings().ShowAlertWindow = IsDlgButtonChecked(IDC_ALERT_SHOW) == BST_CHECKED ? 1 : 0;
      return true;
    case IDC_ALERT_BID:
      if (code == BN_CLICKED) Bid();
      return true;
    case IDC_ALERT_BID_MINIMUM:
      // Reads the line's auction and does nothing more.
      (void)GetItemAuction(m_list.GetCurSel());
      return true;
    // The save command is taken and nothing is done with it.
    case IDC_ALERT_SAVE: return true;
    default: break;
  }
  return CBaseDialog::OnCommand(id, code, ctrl);
}

bool CAlertMessagesDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_CONTEXTMENU && reinterpret_cast<HWND>(wp) == m_list.m_hWnd) {
    HMENU menu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_ALERT_MESSAGES));
    if (menu != nullptr) {
      // The coordinates are read as signed shorts, so positions left of or above the primary
      // monitor stay negative.
      POINT pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_hWnd,
                       nullptr);
      ::DestroyMenu(menu);
    }
    *result = 0;
    return true;
  }
  // The notice Bid posted arrives here once the click that closed the window is done.
  if (msg == kBidNotice) {
    SendPendingBid();
    *result = 0;
    return true;
  }
  if (msg == kDoubleClickNotice) {
    const int id = static_cast<int>(wp);
    // The line's auction is looked up by its number: a line whose auction
    // is gone does nothing, and one that could not be looked up says so.
    const std::string number = GetItemNumber(id);
    const int answer = WithAuctionOrLog(number.c_str(), kLookupCollection, "show it", nullptr);
    if (answer == kAuctionFound) {
      m_list.SetCurSel(id);
      HWND main = GetMainWindowHandle();
      if (main != nullptr) ::ShowWindow(main, SW_SHOW);
      if (m_parent != nullptr) {
        // lp carries the double-click position in list client coordinates; it is turned into
        // screen coordinates for the popup, which is shown only when an owner was given.
        POINT pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        ::ClientToScreen(m_list.m_hWnd, &pt);
        CoreShowNotInViewPopup(pt.x, pt.y, main, number.c_str(), 1, 0);
      }
    }
    *result = 0;
    return true;
  }
  return CBaseDialog::OnMessage(msg, wp, lp, result);
}
