// CAlertSetupDlg: "Item Alert", the alert settings of one auction, of its
// bid group and the global ones on three tabs of an embedded sheet. OK
// copies the auction's and the group's working records back, both in one
// hold of lock #1; while another task holds it past its wait nothing is
// stored and the dialog stays open. The global page edits the global record
// directly. UI thread; modal.
#pragma once
#include <string>

#include "base/LockCapabilities.h"
#include "controls/dialogs/BaseDialog.h"
#include "controls/dialogs/ResizableSheet.h"
#include "features/alerts/DlgAlertPage.h"
#include "features/alerts/DlgSettingAlert.h"

class CAuctionItem;

class CAlertSetupDlg : public CBaseDialog {
public:
  CAlertSetupDlg(CAuctionItem* auction, HWND owner);

  CBasePropertySheet& Sheet() { return m_sheet; }
  CDlgAlertPage& AuctionPage() { return m_auctionPage; }
  CDlgAlertPage& GroupPage() { return m_groupPage; }
  bool HasGroup() const { return m_groupId != 0; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;

private:
  // What OK's store did: both records stored; the auction went while the
  // dialog was open, or lock #1 was busy past its wait (nothing of the
  // auction or its group stored, the user told either way).
  enum class StoreAnswer { kStored, kGone, kBusy };
  [[nodiscard]] StoreAnswer StoreRecords();
  // The group's record, in StoreRecords' hold of lock #1.
  void StoreGroupRecord() REQUIRES(g_dataLock);

  // The record as the dialog opened on it, and its item number: OK finds it
  // again by number before it writes.
  CAuctionItem* m_auction;
  std::string m_number;
  int m_groupId = 0;
  CBasePropertySheet m_sheet;
  CDlgAlertPage m_auctionPage;
  CDlgAlertPage m_groupPage;
  CDlgSettingAlert m_globalPage;
};
