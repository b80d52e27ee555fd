// CDlgDeleteGroup: "Delete Group ?": deletes a bid group (its auctions stay,
// without a group), the group's auctions (the group stays), or both. A
// refusal to cancel conditional bids that depend on the auctions changes
// nothing and keeps the dialog open. Run modally on the UI thread. It keeps
// the group's auctions by item number: OK acts on those still listed.
#pragma once
#include <string>
#include <vector>

#include "base/ObjectList.h"
#include "base/ReceiverDialog.h"

class CDlgDeleteGroup : public CReceiverDialog {
public:
  CDlgDeleteGroup(int groupId, HWND parent);

  // After IDOK: what was deleted.
  bool DeletedGroup() const { return m_deleteGroup; }
  bool DeletedAuctions() const { return m_deleteAuctions; }
  int GetAuctionCount() const { return m_auctionCount; }
  int GetPendingCount() const { return m_pendingCount; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  int m_groupId;
  std::vector<std::string> m_numbers;
  int m_auctionCount = 0;
  int m_pendingCount = 0;
  bool m_deleteAuctions = false;
  bool m_deleteGroup = false;
};
