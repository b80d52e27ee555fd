/*
 * Runs the auction detail window. For one selected auction it shows the labels, picture, buttons
 * and condition; for several it shows a summary line and a summed price block. The user can
 * refresh, flag, regroup, edit notes, set a custom alert and enter custom shipping. The selection
 * is held both as record pointers and as item numbers: RecheckSelection finds each record again by
 * number, and LetGoOfLeftAuctions runs it for every open window. Label texts come from the
 * AuctionDetailText builders, and grid actions are sent to the grid window as messages. A
 * one-second timer keeps the time label current, and the window paints a detail area above the
 * band control and a lower area below it.
 */
#include "app/itemdialogs/AuctionInfoDlg.h"

#include <algorithm>

#include "base/HookCensus.h"
#include "base/LockCapabilities.h"
#include "app/itemdialogs/AuctionDetailText.h"
#include "app/grid/AuctionGridCtrl.h"
#include "app/itemdialogs/ItemCostDlg.h"
#include "app/itemdialogs/NotesDlg.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/BidGroupCombo.h"
#include "auctions/RequestQueuePort.h"
#include "base/MarkupText.h"
#include "base/RequestCodes.h"
#include "base/SyncObjects.h"
#include "base/UiMessage.h"
#include "resources/grid_ids.h"
#include "resources/itemdetail_ids.h"
#include "resources/mainimages_ids.h"
#include "settings/AppSettings.h"
#include "settings/ItemFlag.h"
#include "system/Browser.h"

namespace {
constexpr int kPicturePriority = 70;
constexpr int kAnyWorker = -1;
// The wParam that the shipping label's app link sends with WM_UI_MESSAGE. OnUiMessage answers it
// with the shipping cost dialog.
constexpr int kCodeCustomShipping = 35;
// WM_GRID_COMMAND codes that ask the grid to refresh or to flag.
constexpr int kGridRefresh = 62;
constexpr int kGridFlag = 73;

// The controls shown only while one auction is selected.
constexpr int kSingleAuctionIds[] = {1353, 1128, 1355, 1142, 1084, 1363, 1139, 1357, 1146, 1359, 1282, 1367,
                                     1136, 1369, 1154, 1361, 1241, 1203, 1429, 1242, 1096, 1244, 1181};

// Opens the address in a normal window through OpenInBrowser. Tests replace it through
// SetInfoBrowserOpener.
int RealOpener(const char* address) {
  return OpenInBrowser(address, SW_SHOWNORMAL, 0, 0, 1);
}
InfoBrowserOpener g_opener = &RealOpener;

std::string Text(UINT id) {
  return LoadResourceText(id);
}

// The open windows of this kind (UI thread only).
std::vector<CAuctionInfoDlg*>& OpenInfoWindows() {
  static std::vector<CAuctionInfoDlg*> windows;
  return windows;
}
}  // namespace

AuctionInfoHooks& GetAuctionInfoHooks() {
  static AuctionInfoHooks hooks;
  return hooks;
}

void SetInfoBrowserOpener(InfoBrowserOpener opener) {
  // Passing null restores the real opener, so g_opener is never null.
  g_opener = opener != nullptr ? opener : &RealOpener;
}

int OpenInfoAddress(const char* address) {
  return g_opener(address);
}

const std::array<int, 17> CAuctionInfoDlg::kLabelIds = {
    IDC_INFO_TITLE,        IDC_INFO_PRICE,    IDC_INFO_TIME,       IDC_INFO_SHIPPING,
    IDC_INFO_BIDS,         IDC_INFO_QUANTITY, IDC_INFO_SELLER,     IDC_INFO_HIGH_BIDDER,
    IDC_INFO_LOCATION,     IDC_INFO_MAX_BID,  IDC_INFO_BUY_IT_NOW, IDC_INFO_MAX_BID_TOTAL,
    IDC_INFO_BID_QUANTITY, IDC_INFO_NOTES,    IDC_INFO_SHIPS_TO,   IDC_INFO_IMMEDIATE_PAYMENT,
    IDC_INFO_ITEM_NUMBER};
const std::array<int, 9> CAuctionInfoDlg::kButtonIds = {
    IDC_INFO_REFRESH,          IDC_INFO_EDIT_NOTES, IDC_INFO_CUSTOM_ALERT, IDC_INFO_FLAG, IDC_INFO_RESERVE,
    IDC_INFO_GROUP_PROPERTIES, IDC_INFO_HISTORY,    IDC_INFO_REFRESHING,   IDC_INFO_SYNC};

CAuctionInfoDlg::CAuctionInfoDlg(UINT templateId, HWND parent) : CBaseDialog(templateId, parent) {
  SetResizable(FALSE);
}

// Removes the window from the open list again in case OnDestroy never ran, so the list keeps no
// deleted window. Then frees the brushes made in OnInitDialog.
CAuctionInfoDlg::~CAuctionInfoDlg() {
  std::vector<CAuctionInfoDlg*>& open = OpenInfoWindows();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  if (m_detailBrush != nullptr) ::DeleteObject(m_detailBrush);
  if (m_lowerBrush != nullptr) ::DeleteObject(m_lowerBrush);
}

HWND CAuctionInfoDlg::GetGridWindow() const {
  // A grid window set on this dialog comes first. Otherwise the program's grid control is used, or
  // null when there is none.
  if (m_grid != nullptr) return m_grid;
  CAuctionGridCtrl* grid = GetAuctionGrid();
  return grid != nullptr ? grid->m_hWnd : nullptr;
}

CHtmlStatic* CAuctionInfoDlg::Label(int id) {
  // The condition label is not in kLabelIds. An id that is in neither place gives null.
  if (id == IDC_INFO_CONDITION) return &m_condition;
  for (size_t i = 0; i < kLabelIds.size(); ++i)
    if (kLabelIds[i] == id) return &m_labels[i];
  return nullptr;
}

CImageButton& CAuctionInfoDlg::Button(int id) {
  for (size_t i = 0; i < kButtonIds.size(); ++i)
    if (kButtonIds[i] == id) return m_buttons[i];
  // An unknown id falls back to the first button instead of failing.
  return m_buttons[0];
}

bool CAuctionInfoDlg::LetGoOfLeftAuctions() {
  // Returns false if any window found the data lock busy. A window whose shown auction vanished is
  // told the number it was showing before the recheck.
  bool all = true;
  // A copy: a window may close while it is told.
  const std::vector<CAuctionInfoDlg*> windows = OpenInfoWindows();
  for (CAuctionInfoDlg* window : windows) {
    std::vector<CAuctionInfoDlg*>& open = OpenInfoWindows();
    // Skips a window that closed while an earlier window was being handled.
    if (std::find(open.begin(), open.end(), window) == open.end()) continue;
    // Taken before the recheck, so the gone notice carries the number the window had been showing.
    const std::string shown = window->m_shownNumber;
    const int answer = window->RecheckSelection();
    if (answer == kAuctionLockFailed) all = false;
    if (answer == kAuctionGone && !shown.empty()) window->OnShownAuctionGone(shown);
  }
  return all;
}

bool CAuctionInfoDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Added here; OnDestroy and the destructor remove it again.
  OpenInfoWindows().push_back(this);
  m_detailBrush = ::CreateSolidBrush(kDetailBack);
  m_lowerBrush = ::CreateSolidBrush(LowerColour());
  m_picture.SubclassWindow(GetDlgItem(IDC_INFO_PICTURE));
  // Controls missing from this template are skipped, and their wrappers stay without a window.
  // Later code tests m_hWnd or GetDlgItem before using them.
  for (size_t i = 0; i < kLabelIds.size(); ++i) {
    if (GetDlgItem(kLabelIds[i]) == nullptr) continue;
    m_labels[i].SubclassDlgItem(m_hWnd, kLabelIds[i]);
    m_labels[i].SetBkColour(kDetailBack);
    m_labels[i].SetTextColour(kDetailText);
  }
  if (GetDlgItem(IDC_INFO_CONDITION) != nullptr) {
    m_condition.SubclassDlgItem(m_hWnd, IDC_INFO_CONDITION);
    m_condition.SetBkColour(kDetailBack);
  }
  for (size_t i = 0; i < kButtonIds.size(); ++i) {
    if (GetDlgItem(kButtonIds[i]) == nullptr) continue;
    m_buttons[i].SubclassDlgItem(m_hWnd, kButtonIds[i]);
    m_buttons[i].SetBackColor(kDetailBack, FALSE);
  }
  Button(IDC_INFO_REFRESH).SetIcon(IDI_BAR_REFRESH);
  Button(IDC_INFO_REFRESH).SetTooltipText("Refresh Auction");
  Button(IDC_INFO_EDIT_NOTES).SetIcon(IDI_INFO_NOTES);
  Button(IDC_INFO_EDIT_NOTES).SetTooltipText("Edit current notes");
  Button(IDC_INFO_CUSTOM_ALERT).SetIcon(IDI_INFO_ALERT);
  Button(IDC_INFO_CUSTOM_ALERT).SetTooltipText("Custom alert");
  Button(IDC_INFO_RESERVE).SetIcon(IDI_INFO_RESERVE);
  Button(IDC_INFO_RESERVE).SetTooltipText("Reserve not met");
  Button(IDC_INFO_GROUP_PROPERTIES).SetIcon(IDI_INFO_GROUP_PROPERTIES);
  Button(IDC_INFO_GROUP_PROPERTIES).SetTooltipText("Bid group propertie");
  Button(IDC_INFO_HISTORY).SetIcon(IDI_INFO_HISTORY);
  Button(IDC_INFO_REFRESHING).SetIcon(IDI_INFO_REFRESHING);
  Button(IDC_INFO_SYNC).SetIcon(IDI_INFO_SYNC);
  Button(IDC_INFO_SYNC).SetTooltipText(Text(kStrNeedsSync).c_str());

  // The shipping label's "app:MESSAGE_NOTIFY" link, written by MakePriceBlock, is routed to this
  // window as WM_UI_MESSAGE with kCodeCustomShipping.
  if (CHtmlStatic* shipping = Label(IDC_INFO_SHIPPING)) {
    AppLinkEntry link;
    link.window = m_hWnd;
    link.message = WM_UI_MESSAGE;
    link.wParam = kCodeCustomShipping;
    link.name = "MESSAGE_NOTIFY";
    shipping->SetAppLinks({link});
  }
  if (HWND group = GetDlgItem(IDC_INFO_GROUP)) FillBidGroupCombo(group, 0, 1);
  // Starts blank, with the optional indicators hidden until a selection arrives.
  ClearLabels();
  // Ticks every second; OnTimer updates the time only while the window is visible.
  SetTimer(kTimeLeftTimer, 1000);
  return true;
}

bool CAuctionInfoDlg::OnTimer(UINT_PTR id) {
  if (id != kTimeLeftTimer) return CBaseDialog::OnTimer(id);
  if (::IsWindowVisible(m_hWnd)) UpdateTimeLeft();
  return true;
}

void CAuctionInfoDlg::OnDestroy() {
  std::vector<CAuctionInfoDlg*>& open = OpenInfoWindows();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  KillTimer(kTimeLeftTimer);
  CBaseDialog::OnDestroy();
}

void CAuctionInfoDlg::UpdateTimeLeft() {
  CHtmlStatic* label = Label(IDC_INFO_TIME);
  // Needs a single shown auction and a time label that has a window.
  if (m_shown == nullptr || label == nullptr || label->m_hWnd == nullptr) return;
  // The record may go while the window is open: it is found by its number,
  // and a tick that finds lock #1 held by another thread does not wait for
  // it: the label keeps its text until the next tick.
  CDataLockTry lock;
  if (!lock.Held()) return;
  std::string text;
  if (WithAuction(m_shownNumber.c_str(), kLookupWithDeleted,
                  [&](CAuctionItem& auction) { text = MakeTimeLeftText(&auction); }) != kAuctionFound)
    return;
  // The text is set only when it changed, so an unchanged tick does not redraw the label.
  if (text != label->GetHtmlText()) label->SetHtmlText(text.c_str());
}

int CAuctionInfoDlg::SetSelection(const std::vector<CAuctionItem*>& auctions) {
  // The same non-empty selection needs no work. An empty one always goes on, so the labels get
  // cleared.
  if (auctions == m_selection && !auctions.empty()) return 1;
  m_selection = auctions;
  m_shown = m_selection.size() == 1 ? m_selection.front() : nullptr;
  m_selectionNumbers.clear();
  // The numbers let the records be found again later without relying on the pointers.
  for (const CAuctionItem* auction : m_selection) m_selectionNumbers.emplace_back(auction->ItemNumber);
  m_shownNumber = m_shown != nullptr ? m_shown->ItemNumber : "";
  if (m_selection.empty()) {
    // Forgetting the last built auction makes the next single selection rebuild its details.
    m_shownLast = nullptr;
    if (m_hWnd != nullptr) ClearLabels();
    return 0;
  }
  // A hidden window is refreshed on WM_SHOWWINDOW instead.
  if (m_hWnd != nullptr && ::IsWindowVisible(m_hWnd)) RefreshSelection();
  return 1;
}

int CAuctionInfoDlg::RecheckSelection() {
  std::vector<CAuctionItem*> found;
  std::vector<std::string> numbers;
  // Starts as gone and stays gone when the shown number is not found, or when no single auction is
  // shown.
  int shown = kAuctionGone;
  for (const std::string& number : m_selectionNumbers) {
    const int answer = WithAuction(number.c_str(), kLookupWithDeleted, [&](CAuctionItem& auction) {
      found.push_back(&auction);
      numbers.push_back(number);
    });
    // Busy: the record is kept as it was and nothing reads it now.
    if (answer == kAuctionLockFailed) return kAuctionLockFailed;
    if (number == m_shownNumber) shown = answer;
  }
  // Records that vanished drop out of the selection. For example, if two are selected and one is
  // gone, the one left becomes the shown auction. Its details are rebuilt because m_shownLast no
  // longer matches it.
  if (found != m_selection) {
    m_selection = found;
    m_selectionNumbers = numbers;
    m_shown = m_selection.size() == 1 ? m_selection.front() : nullptr;
    if (m_shownLast != m_shown) m_shownLast = nullptr;
    if (m_hWnd != nullptr) RefreshSelection();
  }
  // Without one shown auction, callers have nothing to redraw, so gone is returned.
  if (m_shown == nullptr) shown = kAuctionGone;
  return shown;
}

void CAuctionInfoDlg::ClearLabels() {
  for (size_t i = 0; i < kLabelIds.size(); ++i)
    if (m_labels[i].m_hWnd != nullptr) m_labels[i].SetHtmlText("");
  if (m_condition.m_hWnd != nullptr) m_condition.SetHtmlText("");
  // Hides the indicators and the condition line. BuildAuctionDetailText and ShowConditionText show
  // them again where needed.
  for (int id : {IDC_INFO_CONDITION, IDC_INFO_CONDITION_CAPTION, IDC_INFO_REFRESHING, IDC_INFO_SYNC,
                 IDC_INFO_HISTORY, IDC_INFO_RESERVE})
    if (HWND control = GetDlgItem(id)) ::ShowWindow(control, SW_HIDE);
}

void CAuctionInfoDlg::RefreshSelection() {
  if (m_hWnd == nullptr) return;
  // Zero auctions count as single too, so the single-auction controls stay shown when the
  // selection is empty.
  const bool single = m_selection.size() <= 1;
  for (int id : kSingleAuctionIds) {
    HWND control = GetDlgItem(id);
    if (control == nullptr) continue;
    ::ShowWindow(control, single ? SW_SHOW : SW_HIDE);
    ::EnableWindow(control, single);
  }
  if (m_selection.empty()) {
    ClearLabels();
  } else if (!single) {
    // Reset so that going back to one auction rebuilds its details.
    m_shownLast = nullptr;
    ClearLabels();
    Label(IDC_INFO_TITLE)->SetHtmlText(MakeSelectionSummary(m_selection.size()).c_str());
    ShowPriceBlock();
  } else if (m_shown != m_shownLast) {
    m_pictureAttempts = 0;
    BuildAuctionDetailText(1);
    FillBidFields(1);
  }
  // Runs on every path, including an empty selection.
  UpdateFlagButton();
  UpdateGroupSummary();
  UpdateTotal();
}

void CAuctionInfoDlg::ShowPicture() {
  CAuctionItem* auction = m_shown;
  // At most three tries for each built auction. RefreshSelection resets the count to 0 when it
  // builds a new auction.
  if (m_pictureAttempts > 2 || m_picture.m_hWnd == nullptr) return;
  char path[MAX_PATH] = "";
  const bool named =
      GetAppSettings().GetItemPictureFile(path, sizeof(path), auction->ItemNumber, auction->PictureUrl) != 0;
  if (named && PictureFileExists(path)) {
    m_picture.LoadPicture(path);
    return;
  }
  // Clears the picture while there is no file.
  m_picture.LoadPicture("");
  ++m_pictureAttempts;
  // Only the first miss queues a download. The request names the grid window and kUiPictureLoaded
  // for its answer.
  if (m_pictureAttempts == 1)
    PortAddRequest(0, kRequestPicture, auction, GetGridWindow(), kPicturePriority, kAnyWorker, nullptr,
                   kUiPictureLoaded, 0, 0, 1);
}

bool CAuctionInfoDlg::PictureFileExists(const char* path) const {
  return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

void CAuctionInfoDlg::BuildAuctionDetailText(int force) {
  (void)force;
  if (m_shown == nullptr || m_hWnd == nullptr) return;
  // Marks this auction as built, so RefreshSelection skips it until the shown auction changes.
  m_shownLast = m_shown;
  ShowPicture();
  const AuctionDetailTexts t = MakeAuctionDetailTexts(m_shown);
  auto show = [this](int id, bool on) {
    if (HWND control = GetDlgItem(id)) ::ShowWindow(control, on ? SW_SHOW : SW_HIDE);
  };
  show(IDC_INFO_REFRESHING, t.refreshing);
  show(IDC_INFO_SYNC, t.needsSync);
  show(IDC_INFO_HISTORY, !t.historyTip.empty());
  if (!t.historyTip.empty()) Button(IDC_INFO_HISTORY).SetTooltipText(t.historyTip.c_str());
  show(IDC_INFO_RESERVE, t.reserveIcon != 0);
  if (t.reserveIcon != 0) {
    Button(IDC_INFO_RESERVE).SetIcon(t.reserveIcon);
    Button(IDC_INFO_RESERVE).SetTooltipText(t.reserveTip.c_str());
  }
  Label(IDC_INFO_TITLE)->SetHtmlTextAndTip(t.title.c_str(), Text(kStrOpenAuctionPage).c_str());
  Label(IDC_INFO_TIME)->SetHtmlText(t.time.c_str());
  if (t.bidsLinked)
    Label(IDC_INFO_BIDS)->SetHtmlTextAndTip(t.bids.c_str(), Text(kStrViewBidHistory).c_str());
  else
    Label(IDC_INFO_BIDS)->SetHtmlText(t.bids.c_str());
  Label(IDC_INFO_QUANTITY)->SetHtmlText(t.quantity.c_str());
  Label(IDC_INFO_SELLER)->SetHtmlTextAndTip(t.seller.c_str(), Text(kStrSellerItems).c_str());
  Label(IDC_INFO_HIGH_BIDDER)->SetHtmlText(t.highBidder.c_str());
  Label(IDC_INFO_LOCATION)->SetHtmlText(t.location.c_str());
  Label(IDC_INFO_SHIPS_TO)->SetHtmlText(t.shipsTo.c_str());
  Label(IDC_INFO_NOTES)->SetHtmlText(t.notes.c_str());
  Label(IDC_INFO_ITEM_NUMBER)->SetHtmlText(t.itemNumber.c_str());
  Label(IDC_INFO_IMMEDIATE_PAYMENT)->SetHtmlText(t.immediatePayment.c_str());
  // The alert icon shows whether the auction has its own alert settings.
  Button(IDC_INFO_CUSTOM_ALERT).SetIcon(m_shown->AlertSettings.Own ? IDI_INFO_ALERT_OWN : IDI_INFO_ALERT);
  ShowPriceBlock();
  ShowConditionText();
}

void CAuctionInfoDlg::ShowPriceBlock() {
  if (m_hWnd == nullptr || m_selection.empty()) return;
  const PriceBlockTexts p = MakePriceBlock(m_selection, DisplaySwitch());
  Label(IDC_INFO_SHIPPING)->SetHtmlTextAndTip(p.shipping.c_str(), p.shippingTip.c_str());
  Label(IDC_INFO_PRICE)->SetHtmlText(p.price.c_str());
  const bool buyItNow = !p.buyItNow.empty();
  Label(IDC_INFO_BUY_IT_NOW)->SetHtmlText(p.buyItNow.c_str());
  for (int id : {IDC_INFO_BUY_IT_NOW, IDC_INFO_BUY_IT_NOW_CAPTION})
    if (HWND control = GetDlgItem(id)) ::ShowWindow(control, buyItNow ? SW_SHOW : SW_HIDE);
  Label(IDC_INFO_MAX_BID)->SetHtmlText(p.maxBid.c_str());
  Label(IDC_INFO_MAX_BID_TOTAL)->SetHtmlText(p.maxBidTotal.c_str());
  Label(IDC_INFO_BID_QUANTITY)->SetHtmlText(p.bidQuantity.c_str());
  if (HWND group = GetDlgItem(IDC_INFO_GROUP)) {
    // The groups as they are now: the panel is made before the auction
    // file's groups are loaded, and groups come and go while it lives.
    FillBidGroupCombo(group, 0, 1);
    // -1 leaves the combo with no selection when the auctions are in different groups or their
    // group is not listed.
    int select = -1;
    if (p.sameGroup) {
      const int count = static_cast<int>(::SendMessageA(group, CB_GETCOUNT, 0, 0));
      // If several entries carry the id, the last one is selected.
      for (int i = 0; i < count; ++i)
        if (static_cast<int>(::SendMessageA(group, CB_GETITEMDATA, i, 0)) == p.groupId) select = i;
    }
    ::SendMessageA(group, CB_SETCURSEL, select, 0);
  }
}

void CAuctionInfoDlg::ShowConditionText() {
  if (m_shown == nullptr || m_condition.m_hWnd == nullptr) return;
  const std::string text = MakeConditionText(m_shown);
  m_condition.SetHtmlText(text.c_str());
  for (int id : {IDC_INFO_CONDITION, IDC_INFO_CONDITION_CAPTION})
    if (HWND control = GetDlgItem(id)) ::ShowWindow(control, text.empty() ? SW_HIDE : SW_SHOW);
}

void CAuctionInfoDlg::UpdateFlagButton() {
  HWND button = GetDlgItem(IDC_INFO_FLAG);
  if (button == nullptr || m_shown == nullptr) return;
  const CItemFlag* flag = GetAppSettings().FindItemFlag(m_shown->FlagId);
  ::SetWindowTextA(button, flag != nullptr ? flag->Name.c_str() : "Add Flag");
  ::InvalidateRect(button, nullptr, TRUE);
}

void CAuctionInfoDlg::UpdateGroupSummary() {
  HWND group = GetDlgItem(IDC_INFO_GROUP);
  HWND summary = GetDlgItem(IDC_INFO_GROUP_SUMMARY);
  if (group == nullptr || summary == nullptr) return;
  const LRESULT at = ::SendMessageA(group, CB_GETCURSEL, 0, 0);
  char text[128] = "";
  // Index 0 and no selection (-1) both give an empty summary.
  if (at > 0) ::SendMessageA(group, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
  ::SetWindowTextA(summary, text);
}

void CAuctionInfoDlg::EditNotes() {
  if (m_selection.empty()) return;
  CNotesDlg dialog(m_selection, m_hWnd);
  if (dialog.DoModal() != IDOK) return;
  // The selection is what is still listed after the dialog.
  if (!m_selection.empty())
    Label(IDC_INFO_NOTES)->SetHtmlText(EscapeMarkup(m_selection.front()->Notes).c_str());
}

void CAuctionInfoDlg::EditCustomAlert() {
  if (GetAuctionInfoHooks().CustomAlert == nullptr || m_shown == nullptr) return;
  // The set-up window is modal: the auction may leave meanwhile. Its icon
  // comes from the record found again by number.
  const std::string number = m_shownNumber;
  GetAuctionInfoHooks().CustomAlert(*this, m_shown);
  bool own = false;
  const int answer = WithAuction(number.c_str(), kLookupWithDeleted,
                                 [&](CAuctionItem& found) { own = found.AlertSettings.Own; });
  // Gone: the number is logged and the selection is rechecked. Found: the icon is updated. A busy
  // lock leaves the icon as it was.
  if (answer == kAuctionGone) {
    LogAuctionGone(number.c_str());
    RecheckSelection();
    return;
  }
  if (answer == kAuctionFound)
    Button(IDC_INFO_CUSTOM_ALERT).SetIcon(own ? IDI_INFO_ALERT_OWN : IDI_INFO_ALERT);
}

void CAuctionInfoDlg::SetGroupOfSelection() {
  HWND group = GetDlgItem(IDC_INFO_GROUP);
  const LRESULT at = ::SendMessageA(group, CB_GETCURSEL, 0, 0);
  // With no combo entry chosen, or no auctions selected, nothing changes.
  if (at < 0 || m_selection.empty()) return;
  const int id = static_cast<int>(::SendMessageA(group, CB_GETITEMDATA, at, 0));
  // A return of 0 counts as not acquired, and the user is told the auctions are busy.
  if (AcquireLock(kLockData) == 0) {
    // Nothing was changed: the combo shows the auctions' group again.
    ShowPriceBlock();
    UpdateGroupSummary();
    TellAuctionsBusy(m_hWnd, "Tarnwick");
    return;
  }
  // Filled while the lock is held, so the grid is told about exactly the auctions that were
  // changed.
  CObjectList regrouped(false);
  for (CAuctionItem* auction : m_selection) {
    auction->SetGroupId(id, 0);
    regrouped.Add(auction);
  }
  ReleaseLock(kLockData);
  UpdateGroupSummary();
  // The grid's rows, its views and the group pane count the auctions by
  // group, as after the grid's own group change.
  if (auto* grid = dynamic_cast<CAuctionGridCtrl*>(CWnd::FromHandle(GetGridWindow())))
    grid->AuctionsRegrouped(regrouped);
}

bool CAuctionInfoDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_INFO_REFRESH: ::SendMessageA(GetGridWindow(), WM_GRID_COMMAND, kGridRefresh, 1); return true;
    case IDC_INFO_FLAG:
      ::SendMessageA(GetGridWindow(), WM_GRID_COMMAND, kGridFlag, 0);
      // The caption is read again after the grid has changed the flag.
      UpdateFlagButton();
      return true;
    case IDC_INFO_EDIT_NOTES: EditNotes(); return true;
    case IDC_INFO_CUSTOM_ALERT: EditCustomAlert(); return true;
    case IDC_INFO_GROUP_PROPERTIES: {
      HWND group = GetDlgItem(IDC_INFO_GROUP);
      const LRESULT at = ::SendMessageA(group, CB_GETCURSEL, 0, 0);
      // With no group selected, group 0 goes to the properties hook.
      const int groupId = at >= 0 ? static_cast<int>(::SendMessageA(group, CB_GETITEMDATA, at, 0)) : 0;
      // A nonzero hook result refills the combo, keeping groupId selected, and updates the
      // summary.
      if (GetAuctionInfoHooks().GroupProperties != nullptr &&
          GetAuctionInfoHooks().GroupProperties(*this, groupId) != 0) {
        FillBidGroupCombo(group, groupId, 1);
        UpdateGroupSummary();
      }
      return true;
    }
    case IDC_INFO_GROUP:
      // Only a chosen entry regroups the selection; other combo notices are ignored.
      if (code == CBN_SELCHANGE) SetGroupOfSelection();
      return true;
    default: break;
  }
  return CBaseDialog::OnCommand(id, code, ctrl);
}

LRESULT CAuctionInfoDlg::OnUiMessage(int code, void* data, CUiMessage* message) {
  (void)message;
  switch (code) {
    case kUiRequestDone:
    case kUiRequestStarted:
      // The pointer only tells which record the notice is about; the record
      // itself is found again by its number.
      if (data != nullptr && data == m_shown && RecheckSelection() == kAuctionFound)
        BuildAuctionDetailText(1);
      return 0;
    // Sent by the customize link on the shipping label.
    case kCodeCustomShipping: {
      if (m_selection.empty()) return 0;
      CItemCostDlg dialog(CItemCostDlg::kModeShipping, m_selection, m_hWnd);
      if (dialog.DoModal() == IDOK) {
        // With one auction the whole detail is rebuilt; with several only the price block is.
        if (m_shown != nullptr)
          BuildAuctionDetailText(1);
        else
          ShowPriceBlock();
        UpdateTotal();
      }
      return 0;
    }
    case kUiPictureLoaded:
      // Loads the picture only after the record is found again, and only if the file now exists.
      if (data != nullptr && data == m_shown && RecheckSelection() == kAuctionFound) {
        char path[MAX_PATH] = "";
        if (GetAppSettings().GetItemPictureFile(path, sizeof(path), m_shown->ItemNumber,
                                                m_shown->PictureUrl) &&
            ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
          m_picture.LoadPicture(path);
      }
      return 0;
    default: return 0;
  }
}

// The band's top edge in client coordinates, or 0 without a band, which makes the whole client
// area the lower part.
int CAuctionInfoDlg::DetailBottom() const {
  HWND band = GetDlgItem(IDC_INFO_BAND);
  if (band == nullptr) return 0;
  RECT rc;
  ::GetWindowRect(band, &rc);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
  return rc.top;
}

bool CAuctionInfoDlg::IsDetailControl(int id) const {
  HWND control = GetDlgItem(id);
  if (control == nullptr) return false;
  RECT rc;
  ::GetWindowRect(control, &rc);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
  // Controls whose top is above the band get the detail colours.
  return rc.top < DetailBottom();
}

void CAuctionInfoDlg::PaintBackground(HDC dc) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int split = DetailBottom();
  RECT upper = client, lower = client;
  upper.bottom = split;
  lower.top = split;
  ::FillRect(dc, &upper, m_detailBrush);
  ::FillRect(dc, &lower, m_lowerBrush);
  if (HWND band = GetDlgItem(IDC_INFO_BAND)) {
    RECT rc;
    ::GetWindowRect(band, &rc);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    rc.left = client.left;
    rc.right = client.right;
    // The band brush is made and freed on each paint, unlike the two member brushes.
    HBRUSH brush = ::CreateSolidBrush(kBandColour);
    ::FillRect(dc, &rc, brush);
    ::DeleteObject(brush);
  }
}

bool CAuctionInfoDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT:
      PaintBackground(reinterpret_cast<HDC>(wp));
      *result = 1;
      return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lp));
      HDC dc = reinterpret_cast<HDC>(wp);
      if (id == IDC_INFO_BAND) {
        // A function-local static: made on first use and shared by every window for the rest of
        // the process.
        static HBRUSH band = ::CreateSolidBrush(kBandColour);
        *result = reinterpret_cast<LRESULT>(band);
        return true;
      }
      const bool detail = IsDetailControl(id);
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, detail ? kDetailText : RGB(0, 0, 0));
      *result = reinterpret_cast<LRESULT>(detail ? m_detailBrush : m_lowerBrush);
      return true;
    }
    case WM_SHOWWINDOW:
      // When shown, brings the labels up to date with any selection set while the window was
      // hidden.
      if (wp != 0) RefreshSelection();
      break;
    default: break;
  }
  return CBaseDialog::OnMessage(msg, wp, lp, result);
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("AuctionInfoHooks", [](CHookCensus& census) {
  const AuctionInfoHooks& details = GetAuctionInfoHooks();
  TW_HOOK_ROW(census, "AuctionInfoHooks", details, CustomAlert, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "AuctionInfoHooks", details, GroupProperties, LinkSource::kRoot, nullptr);
});
const HookRecordRegistration kOpenerCensus("AuctionInfoDlg", [](CHookCensus& census) {
  // Listed with its default source, so the census shows that tests can swap it.
  TW_HOOK_VAR(census, "AuctionInfoDlg", g_opener, LinkSource::kDefault,
              "a test seam; OpenInBrowser unless a test replaces it");
});
}  // namespace
