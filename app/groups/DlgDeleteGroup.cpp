#include "app/groups/DlgDeleteGroup.h"

#include <cstdio>
#include <string>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/BidGroupList.h"
#include "auctions/BusyReasons.h"
#include "auctions/GroupSummary.h"
#include "base/SyncObjects.h"
#include "resources/groups_ids.h"
#include "system/StringResource.h"
#include "base/EventLog.h"
#include "auctions/AuctionListServices.h"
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
  GroupSummary summary = {};
  text[0] = '\0';
  // Counted under lock #1 (the housekeeping thread may take auctions out);
  // kept by number for OK.
  if (AcquireLock(kLockData)) {
    CObjectList auctions(false);
    CountGroupStates(m_groupId, text, sizeof(text), 0, &auctions, &summary);
    m_numbers = AuctionNumbers(auctions);
    m_counted = true;
    ReleaseLock(kLockData);
  }
  m_auctionCount = summary.Auctions;
  m_pendingCount = summary.Pending;
  if (m_counted) {
    SetDlgItemText(IDC_GROUP_STATISTICS, text);
  } else {
    // Not counted is not empty: every choice, deleting the group alone
    // too (its auctions would keep a group that is gone), needs the
    // group's auctions, so none is offered.
    SetDlgItemText(IDC_GROUP_STATISTICS,
                   (std::string("The group's auctions could not be counted: ") + kDataBusyReason +
                    ". Nothing can be deleted now; please close this window and try again.")
                       .c_str());
    for (int id : {IDC_DELETE_GROUP_ONLY, IDOK}) ::EnableWindow(GetDlgItem(id), FALSE);
    CheckDlgButton(IDC_DELETE_GROUP_ONLY, BST_UNCHECKED);
  }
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

void CDlgDeleteGroup::TellNotDone(const char* what) {
  char text[512];
  std::snprintf(text, sizeof(text),
                "The bid groups and auctions are in use by another task just now: %s. Please try again.",
                what);
  AskAuctionListUser(m_hWnd, text, "Delete Group", MB_OK | MB_ICONWARNING);
}

bool CDlgDeleteGroup::DeleteGroupHeld(bool keepAuctions, const CObjectList& auctions) {
  AssumeDataLockHeld();
  // The auctions kept lose the group in the same hold that deletes it, so
  // that none is left naming a group that is gone.
  if (keepAuctions)
    for (CObject* object : auctions) static_cast<CAuctionItem*>(object)->SetGroupId(0, 0);
  CBidGroupList& groups = GetBidGroupList();
  CBidGroup* group = groups.FindGroup(m_groupId);
  if (group == nullptr) {
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Bid group %d is no longer there: nothing to delete",
             m_groupId);
    return false;
  }
  return groups.RemoveGroup(group);
}

void CDlgDeleteGroup::OnOK() {
  // The dialog already says that nothing can be deleted.
  if (!m_counted) return;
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
  if (FindListedAuctions(m_numbers, kLookupCollection, auctions, &gone) == kAuctionLockFailed) {
    // Nothing is known of the auctions: nothing is changed, and the dialog
    // stays open for another try.
    ::SetCursor(before);
    TellNotDone("nothing was changed");
    return;
  }
  for (const std::string& number : gone) LogAuctionGone(number.c_str());
  const bool auctionsToDelete = deleteAuctions && !auctions.IsEmpty();
  int asked = 0;
  // Refused: nothing changes, not the auctions and not the group.
  if (auctionsToDelete && !list.ConfirmConditionalBidCancel(auctions, m_hWnd, &asked)) {
    ::SetCursor(before);
    return;
  }
  bool groupDeleted = false;
  if (deleteGroup) {
    // The group first, under lock #1, which the bid pass and the workers
    // read the groups under: without it nothing at all is changed.
    CDataLockHold lock;
    if (!lock.Held()) {
      ::SetCursor(before);
      TellNotDone("nothing was changed");
      return;
    }
    groupDeleted = DeleteGroupHeld(!deleteAuctions, auctions);
  } else if (!deleteAuctions) {
    for (CObject* object : auctions) static_cast<CAuctionItem*>(object)->SetGroupId(0, 1);
  }
  m_deleteGroup = groupDeleted;
  if (auctionsToDelete) {
    // The auctions are deleted first and their bids cancelled only once
    // they are: a delete that was not done leaves every bid as it stands.
    const AuctionDeleteResult deleted = list.DeleteAuctions(0, m_hWnd, auctions, 0, 0, 0, 1);
    if (!deleted.Done()) {
      ::SetCursor(before);
      TellNotDone(groupDeleted ? "the group was deleted, but its auctions and their bids were not"
                               : "nothing was changed");
      if (groupDeleted) EndDialog(IDOK);
      return;
    }
    if (!list.CancelPendingBids(0, auctions, 1, 0, 1, 0, nullptr)) {
      // Deleted auctions bid no more; the snipes they keep come back only
      // with an auction the user brings back from the deleted list.
      ::SetCursor(before);
      TellNotDone(
          "the auctions were deleted, but the snipes they keep were not cancelled (they bid no "
          "more unless an auction is brought back from the deleted list)");
      m_deleteAuctions = true;
      EndDialog(IDOK);
      return;
    }
    if (asked) list.EvaluateConditionalBids(0);
  }
  m_deleteAuctions = auctionsToDelete;
  ::SetCursor(before);
  EndDialog(IDOK);
}
