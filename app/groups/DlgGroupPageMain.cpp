/*
 * Implements the main page of the group dialog: the win limit, the refresh period and the colour
 * live in public fields that LoadGroup fills from the group, ShowGroup pushes into the controls,
 * and SaveGroup fills back from the controls. The dialog may call LoadGroup before the page window
 * exists; OnInitDialog then sets up the controls and shows whatever is in the fields. The bid and
 * cancel-bids buttons are enabled from counts that LoadGroup takes, and each reads the group's
 * auctions under the data lock only when it is pressed.
 */
#include "app/groups/DlgGroupPageMain.h"

#include <climits>
#include <cstdio>
#include "app/groups/GroupWindowServices.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/AuctionNotifyCodes.h"
#include "auctions/BidGroup.h"
#include "auctions/GroupSummary.h"
#include "resources/groups_ids.h"
#include "system/StringResource.h"

namespace {
// The win-limit combo holds "All" at index 0 and then 1 to 10, so a list index is the limit
// itself.
constexpr int kMaxWinLimit = 10;
}  // namespace

CDlgGroupPageMain::CDlgGroupPageMain() : CResizablePage(IDD_GROUP_PAGE_MAIN) {}

bool CDlgGroupPageMain::OnInitDialog() {
  CResizablePage::OnInitDialog();
  m_minutes.SubclassWindow(GetDlgItem(IDC_GROUP_REFRESH_MINUTES));
  m_picker.Subclass(GetDlgItem(IDC_GROUP_COLOR));
  m_picker.SetColour(m_colour);
  HWND limit = GetDlgItem(IDC_GROUP_WIN_LIMIT);
  ::SendMessageA(limit, CB_RESETCONTENT, 0, 0);
  ::SendMessageA(limit, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("All"));
  // Starts at 1 so that the string at index i reads i.
  for (long i = 1; i <= kMaxWinLimit; ++i) {
    char text[16];
    std::snprintf(text, sizeof(text), "%ld", i);
    ::SendMessageA(limit, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  // Shows the fields as LoadGroup left them, or their defaults if it has not run yet.
  ShowGroup();
  return true;
}

void CDlgGroupPageMain::LoadGroup(int groupId) {
  m_groupId = groupId;
  GroupSummary summary;
  char text[1024] = "";
  // Gives the statistics text and the counts; when the group is null, the fields below keep their
  // current values.
  const CBidGroup* group = CountGroupStates(groupId, text, sizeof(text), 0, nullptr, &summary);
  m_openItems = summary.Open;
  m_pendingBids = summary.Pending;
  if (group != nullptr) {
    m_winLimit = group->WinLimit;
    m_refreshSeconds = group->RefreshSeconds;
    m_colourToStore = group->ColumnColor;
    // With no stored colour, the picker keeps the colour it had, white by default.
    if (group->ColumnColor != -1) m_colour = static_cast<COLORREF>(group->ColumnColor);
  }
  // Keeps the value a valid combo index; anything out of range becomes 0, which means all.
  if (m_winLimit < 0 || m_winLimit > kMaxWinLimit) m_winLimit = 0;
  // A period under a minute is not one the refresh honours.
  if (m_refreshSeconds >= 1 && m_refreshSeconds < 60) m_refreshSeconds = 60;
  // The controls exist only once the page window has been created.
  if (m_hWnd != nullptr) {
    SetDlgItemText(IDC_GROUP_STATISTICS, text);
    ShowGroup();
  }
}

void CDlgGroupPageMain::ShowGroup() {
  ::SendMessageA(GetDlgItem(IDC_GROUP_WIN_LIMIT), CB_SETCURSEL, m_winLimit, 0);
  // Checked for both custom values: -1 (never) and a positive number of seconds.
  CheckDlgButton(IDC_GROUP_CUSTOM_TIMING, m_refreshSeconds != 0 ? BST_CHECKED : BST_UNCHECKED);
  // Never shows as 0 minutes, and 300 seconds shows as 5; the division drops any seconds left
  // over.
  m_minutes.SetInt(m_refreshSeconds == -1 ? 0 : m_refreshSeconds / 60);
  m_picker.SetColour(m_colour);
  CheckDlgButton(IDC_GROUP_CUSTOM_COLOR, m_colourToStore != -1 ? BST_CHECKED : BST_UNCHECKED);
  // Only an existing group is recounted; for a new group the statistics stay as LoadGroup set
  // them.
  if (m_groupId != 0) {
    char text[1024] = "";
    CountGroupStates(m_groupId, text, sizeof(text), 0, nullptr, nullptr);
    SetDlgItemText(IDC_GROUP_STATISTICS, text);
  }
  UpdateEnabling();
}

// Uses the counts from the last LoadGroup, not live ones.
void CDlgGroupPageMain::UpdateEnabling() {
  ::EnableWindow(GetDlgItem(IDC_GROUP_REFRESH_MINUTES),
                 IsDlgButtonChecked(IDC_GROUP_CUSTOM_TIMING) == BST_CHECKED);
  ::EnableWindow(GetDlgItem(IDC_GROUP_COLOR), IsDlgButtonChecked(IDC_GROUP_CUSTOM_COLOR) == BST_CHECKED);
  ::EnableWindow(GetDlgItem(IDC_GROUP_BID), m_openItems > 0);
  ::EnableWindow(GetDlgItem(IDC_GROUP_CANCEL_BIDS), m_pendingBids > 0);
}

void CDlgGroupPageMain::SaveGroup() {
  // Without a page window there are no controls to read, and the fields keep the values that were
  // loaded.
  if (m_hWnd == nullptr) return;
  m_colour = m_picker.GetColour();
  if (IsDlgButtonChecked(IDC_GROUP_CUSTOM_TIMING) == BST_CHECKED) {
    long long minutes = m_minutes.GetInt();
    if (minutes < 0) minutes = 0;
    // Caps the minutes so that minutes * 60 fits in an int: 2 minutes become 120 seconds, and 0
    // minutes becomes -1.
    if (minutes > INT_MAX / 60) minutes = INT_MAX / 60;
    // Checked with 0 minutes: the group's auctions are never refreshed on
    // their own.
    m_refreshSeconds = minutes == 0 ? -1 : static_cast<int>(minutes * 60);
  } else {
    m_refreshSeconds = 0;
  }
  const LRESULT index = ::SendMessageA(GetDlgItem(IDC_GROUP_WIN_LIMIT), CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL returns CB_ERR, which is negative, when nothing is selected; that is stored as 0,
  // meaning all.
  m_winLimit = index < 0 ? 0 : static_cast<int>(index);
  // Only the low 24 RGB bits are kept, so a stored colour is never -1.
  m_colourToStore =
      IsDlgButtonChecked(IDC_GROUP_CUSTOM_COLOR) == BST_CHECKED ? static_cast<int>(m_colour & 0xFFFFFF) : -1;
}

void CDlgGroupPageMain::SetColour(COLORREF colour) {
  m_colour = colour;
  // The picker may not be created yet; m_colour is then what OnInitDialog shows.
  if (m_picker.IsWindow()) m_picker.SetColour(colour);
}

namespace {
// The group's auctions as they are now, read under lock #1; false without it.
bool GroupAuctionsNow(int groupId, CObjectList& out) {
  CAuctionList& list = GetAuctionList();
  // When the lock cannot be taken, the list is left untouched and the caller does nothing.
  if (!list.Lock(kLockData)) return false;
  CountGroupStates(groupId, nullptr, 0, 0, &out, nullptr);
  list.Unlock(kLockData);
  return true;
}
}  // namespace

void CDlgGroupPageMain::OnGroupBid() {
  const GroupWindowServices& services = GetGroupWindowServices();
  // With no multiple-bid dialog registered, the button does nothing.
  if (services.RunMultipleBidDialog == nullptr) return;
  // The bid dialog keeps the auctions by number; the records are held until
  // their rows are drawn again after it.
  CAuctionHold hold(GetAuctionList());
  CObjectList auctions(false);
  // A busy lock or a group with no auctions ends the action without telling the user.
  if (!GroupAuctionsNow(m_groupId, auctions) || auctions.IsEmpty()) return;
  // On OK the grid is told to resort the rows for these auctions.
  if (services.RunMultipleBidDialog(m_hWnd, auctions) == IDOK) SendToGrid(kNotifyResortRows, &auctions);
}

void CDlgGroupPageMain::OnCancelBids() {
  // Only Yes goes on.
  if (AskAuctionListUser(m_hWnd, LoadStringResource(IDS_CANCEL_GROUP_BIDS), "Tarnwick",
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The group's auctions after the question, not before it.
  CObjectList auctions(false);
  if (GroupAuctionsNow(m_groupId, auctions) && !auctions.IsEmpty())
    GetAuctionList().CancelPendingBids(0, auctions, 1, 0, 1, 0, nullptr);
  // Refreshes the counts, the statistics and the button states; the fields are reloaded from the
  // stored group, so edits not yet saved in the controls are replaced.
  LoadGroup(m_groupId);
}

bool CDlgGroupPageMain::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_GROUP_CUSTOM_TIMING:
    // Toggling a custom box enables or disables its control.
    case IDC_GROUP_CUSTOM_COLOR: UpdateEnabling(); return true;
    case IDC_GROUP_BID: OnGroupBid(); return true;
    case IDC_GROUP_CANCEL_BIDS: OnCancelBids(); return true;
    // Commands this page does not handle go to the base page.
    default: return CResizablePage::OnCommand(id, code, ctrl);
  }
}

bool CDlgGroupPageMain::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  // The picker's choice is the colour from then on.
  if (msg == WM_CPN_SELENDOK || msg == WM_CPN_SELCHANGE) m_colour = m_picker.GetColour();
  return CResizablePage::OnMessage(msg, wp, lp, result);
}
