/*
 * Opens the alert settings of one auction on a sheet whose tabs are the auction's page, its
 * group's page when the auction has a group, and the global page. OnInitDialog copies the
 * auction's and the group's records into their pages under lock #1, switched on the record. The
 * pages then edit those copies. OK runs StoreRecords, which finds the auction again by item number
 * in one hold of the data lock and writes the auction's copy, then the group's. Its answer decides
 * whether the dialog ends with OK, ends with Cancel or stays open.
 */
#include "features/alerts/AlertSetupDlg.h"

#include <string>
#include <vector>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionListServices.h"
#include "auctions/BidGroup.h"
#include "auctions/BidGroupList.h"
#include "base/LockSwitch.h"
#include "base/SafeText.h"
#include "resources/resource.h"
#include "base/EventLog.h"
#include "base/LockCapabilities.h"

namespace {
// Sets the text of the tab at a given position in the sheet's tab control.
void SetTabText(HWND tabs, int index, const char* text) {
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(text);
  ::SendMessageA(tabs, TCM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}
}  // namespace

// m_number stays empty when no auction is given, and StoreRecords then has nothing to find.
CAlertSetupDlg::CAlertSetupDlg(CAuctionItem* auction, HWND owner)
    : CBaseDialog(IDD_ALERT_SETUP, owner),
      m_auction(auction),
      m_number(auction != nullptr ? auction->ItemNumber : "") {}

bool CAlertSetupDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  std::string groupName;
  {
    // When the switch is not held, the caption, the pages and m_groupId stay as they were
    // constructed: the pages keep their default records and no group tab is added.
    CLockSwitch guard(m_auction, 1);
    if (guard.Held() && m_auction != nullptr) {
      // The record's lock is lock #1, which the groups are read under too.
      AssumeDataLockHeld();
      char caption[128];
      SafeFormat(caption, sizeof(caption), "Alert : %s %s", m_auction->ItemNumber, m_auction->Title);
      ::SetWindowTextA(m_hWnd, caption);
      m_auctionPage.SetRecord(m_auction->AlertSettings);
      // A GroupId of 0 means no group. A group that can no longer be found also leaves m_groupId
      // at 0, so the group tab is left out.
      const CBidGroup* group =
          m_auction->GroupId != 0 ? GetBidGroupList().FindGroup(m_auction->GroupId) : nullptr;
      if (group != nullptr) {
        m_groupId = group->GroupId;
        m_groupPage.SetRecord(group->AlertSettings);
        groupName = group->Name;
      }
    }
  }
  // Pages are added in the same order that the tab index below counts through: auction, then the
  // group if there is one, then global.
  m_sheet.AddPage(&m_auctionPage);
  if (m_groupId != 0) m_sheet.AddPage(&m_groupPage);
  m_sheet.AddPage(&m_globalPage);
  m_sheet.CreateAtPlaceholder(IDC_ALERT_SHEET_FRAME, m_hWnd, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                              WS_EX_CONTROLPARENT);
  // The dialog has its own OK and Cancel; the sheet's buttons stay hidden.
  for (int id : {IDOK, IDCANCEL, 12321, IDHELP}) ::ShowWindow(m_sheet.GetDlgItem(id), SW_HIDE);
  HWND tabs = m_sheet.GetTabControl();
  int tab = 0;
  SetTabText(tabs, tab++, "Auction Alert");
  if (m_groupId != 0) {
    char caption[64];
    // The "Group : " prefix plus at most 34 characters of the name keeps the caption inside its 64
    // bytes.
    SafeFormat(caption, sizeof(caption), "Group : %.34s", groupName.c_str());
    SetTabText(tabs, tab++, caption);
  }
  SetTabText(tabs, tab, "Global Alert");
  return true;
}

CAlertSetupDlg::StoreAnswer CAlertSetupDlg::StoreRecords() {
  // A dialog opened without an auction has no record to write, so it closes as if stored.
  if (m_number.empty()) return StoreAnswer::kStored;
  // The auction's and the group's records change in one hold of lock #1,
  // which the threads that raise alerts read them under: both or neither.
  // What was not done is told after the hold: no thread waits for the OK.
  bool held = false;
  bool stored = false;
  int answer = kAuctionLockFailed;
  {
    CDataLockHold lock;
    held = lock.Held();
    if (held) {
      // answer keeps the look-up's result for the message below. stored is set only inside the
      // callback, once the record's own lock switch is held too.
      answer = WithAuctionOrLog(m_number.c_str(), kLookupCollection, "store its alerts",
                                [&](CAuctionItem& auction) {
                                  CLockSwitch guard(&auction, 1);
                                  if (!guard.Held()) return;
                                  auction.SetAlertSettings(m_auctionPage.GetOwnRecord());
                                  stored = true;
                                });
      // The group is written only after the auction's record. A failed auction store therefore
      // leaves both records unchanged.
      if (stored) StoreGroupRecord();
    }
  }
  if (!held) {
    AskAuctionListUser(m_hWnd,
                       "The alerts are in use by another task just now: nothing was changed. Please press OK "
                       "again.",
                       "Item Alert", MB_OK | MB_ICONWARNING);
    return StoreAnswer::kBusy;
  }
  if (!stored) {
    std::vector<std::string> gone;
    // Only a vanished auction names its number. A failed lock passes an empty list with
    // kAuctionLockFailed.
    if (answer == kAuctionGone) gone.push_back(m_number);
    AskAuctionListUser(
        m_hWnd, GoneAuctionsText(gone, answer == kAuctionGone ? kAuctionGone : kAuctionLockFailed).c_str(),
        "Item Alert", MB_OK | MB_ICONWARNING);
    // A vanished auction closes the dialog with Cancel. A busy lock keeps the edits for another
    // OK.
    return answer == kAuctionGone ? StoreAnswer::kGone : StoreAnswer::kBusy;
  }
  return StoreAnswer::kStored;
}

void CAlertSetupDlg::StoreGroupRecord() {
  if (m_groupId == 0) return;
  // The group is looked up again by id because it may have been removed while the dialog was open.
  CBidGroup* group = GetBidGroupList().FindGroup(m_groupId);
  if (group != nullptr)
    group->SetAlertSettings(m_groupPage.GetOwnRecord());
  else
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Bid group %d is no longer there: its alerts were not stored",
             m_groupId);
}

bool CAlertSetupDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (id == IDC_ALERT_SETUP_OK && code == BN_CLICKED) {
    // Busy: the dialog stays open with the user's edits for another OK.
    switch (StoreRecords()) {
      case StoreAnswer::kStored: EndDialog(IDOK); break;
      case StoreAnswer::kGone: EndDialog(IDCANCEL); break;
      case StoreAnswer::kBusy: break;
    }
    return true;
  }
  return CBaseDialog::OnCommand(id, code, ctrl);
}
