#include "app/groups/DlgDeleteGroup.h"

#include <cstdio>
#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/BidGroupList.h"
#include "auctions/GroupSummary.h"
#include "base/SyncObjects.h"
#include "resources/groups_ids.h"
#include "system/StringResource.h"
#include "base/EventLog.h"
#include "base/LockCapabilities.h"

CDlgDeleteGroup::CDlgDeleteGroup(int groupId, HWND parent)
    : CReceiverDialog(IDD_DELETE_GROUP, parent), m_groupId(groupId) {}

bool CDlgDeleteGroup::OnInitDialog() {
  CReceiverDialog::OnInitDialog();
  const CBidGroup* group = ReadBidGroupsOnUiThread().FindGroup(m_groupId);
  if (group == nullptr) {
    EndDialog(IDCANCEL);
    return true;
  }
  char text[1024];
  std::snprintf(text, sizeof(text), LoadStringResource(IDS_DELETE_GROUP_QUESTION), group->Name.c_str());
  SetDlgItemText(IDC_DELETE_GROUP_QUESTION, text);
  CheckDlgButton(IDC_DELETE_GROUP_ONLY, BST_CHECKED);
  GroupSummary summary;
  text[0] = '\0';
  // Counted under lock #1 (the housekeeping thread may take auctions out);
  // kept by number for OK.
  if (AcquireLock(kLockData)) {
    CObjectList auctions(false);
    CountGroupStates(m_groupId, text, sizeof(text), 0, &auctions, &summary);
    m_numbers = AuctionNumbers(auctions);
    ReleaseLock(kLockData);
  }
  SetDlgItemText(IDC_GROUP_STATISTICS, text);
  m_auctionCount = summary.Auctions;
  m_pendingCount = summary.Pending;
  const BOOL hasAuctions = m_auctionCount > 0;
  ::EnableWindow(GetDlgItem(IDC_DELETE_AUCTIONS_ONLY), hasAuctions);
  ::EnableWindow(GetDlgItem(IDC_DELETE_GROUP_AND_AUCTIONS), hasAuctions);
  ::SendMessageA(GetDlgItem(IDC_DELETE_GROUP_WARNING_ICON), STM_SETICON,
                 reinterpret_cast<WPARAM>(::LoadIconA(nullptr, IDI_WARNING)), 0);
  for (int id : {IDC_DELETE_GROUP_WARNING_ICON, IDC_DELETE_GROUP_WARNING}) {
    ::ShowWindow(GetDlgItem(id), m_pendingCount > 0 ? SW_SHOW : SW_HIDE);
    ::EnableWindow(GetDlgItem(id), m_pendingCount > 0);
  }
  std::snprintf(text, sizeof(text), "Delete Group (%s)?", group->Name.c_str());
  SetWindowText(text);
  return true;
}

void CDlgDeleteGroup::OnOK() {
  HCURSOR before = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  const bool both = IsDlgButtonChecked(IDC_DELETE_GROUP_AND_AUCTIONS) == BST_CHECKED;
  const bool deleteAuctions = both || IsDlgButtonChecked(IDC_DELETE_AUCTIONS_ONLY) == BST_CHECKED;
  const bool deleteGroup = both || IsDlgButtonChecked(IDC_DELETE_GROUP_ONLY) == BST_CHECKED;
  CAuctionList& list = GetAuctionList();
  // The group's auctions that are still listed now; the question below
  // lets the UI thread's messages run, so they are held until the end.
  CAuctionHold hold(list);
  CObjectList auctions(false);
  std::vector<std::string> gone;
  FindListedAuctions(m_numbers, kLookupCollection, auctions, &gone);
  for (const std::string& number : gone) LogAuctionGone(number.c_str());
  if (deleteAuctions && !auctions.IsEmpty()) {
    int asked = 0;
    // Refused: nothing changes, not the auctions and not the group.
    if (!list.ConfirmConditionalBidCancel(auctions, m_hWnd, &asked)) {
      ::SetCursor(before);
      return;
    }
    list.CancelPendingBids(0, auctions, 1, 0, 1, 0, nullptr);
    list.DeleteAuctions(0, m_hWnd, auctions, 0, 0, 0, 1);
    if (asked) list.EvaluateConditionalBids(0);
  } else if (!deleteAuctions) {
    for (CObject* object : auctions) static_cast<CAuctionItem*>(object)->SetGroupId(0, 1);
  }
  if (deleteGroup) {
    // Under lock #1, which the bid pass and the workers read the groups under.
    CDataLockHold lock;
    CBidGroupList& groups = GetBidGroupList();
    CBidGroup* group = lock.Held() ? groups.FindGroup(m_groupId) : nullptr;
    if (!lock.Held())
      LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Bid group %d is busy: it was not deleted, please try again",
               m_groupId);
    else if (group == nullptr)
      LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Bid group %d is no longer there: nothing to delete",
               m_groupId);
    else
      groups.RemoveGroup(group);
  }
  m_deleteAuctions = deleteAuctions;
  m_deleteGroup = deleteGroup;
  ::SetCursor(before);
  EndDialog(IDOK);
}
