// CDlgDeleteGroup: "Delete Group ?": deletes a bid group (its auctions stay,
// without a group), the group's auctions (the group stays), or both. A
// refusal to cancel conditional bids that depend on the auctions changes
// nothing and keeps the dialog open; so does a lock #1 that another task
// holds past its wait (the user is told that nothing was changed). When
// that lock is busy as it opens, the dialog says so and offers no choice.
// Run modally on the UI thread. It keeps the group's auctions by item number:
// OK acts on those still listed.
#pragma once
#include <string>
#include <vector>

#include "base/ObjectList.h"
#include "base/ReceiverDialog.h"

class CDlgDeleteGroup : public CReceiverDialog {
public:
  CDlgDeleteGroup(int groupId, HWND parent);

  // After IDOK: what was deleted (the group only when it is gone).
  bool DeletedGroup() const { return m_deleteGroup; }
  bool DeletedAuctions() const { return m_deleteAuctions; }
  int GetAuctionCount() const { return m_auctionCount; }
  int GetPendingCount() const { return m_pendingCount; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  // Under lock #1: takes the group out (its kept auctions lose it first);
  // false when it was no longer there.
  [[nodiscard]] bool DeleteGroupHeld(bool keepAuctions, const CObjectList& auctions);
  // Tells the user that the lock was busy and what was done.
  void TellNotDone(const char* what);

  int m_groupId;
  std::vector<std::string> m_numbers;
  // Whether the group's auctions were counted when the dialog opened (lock
  // #1 had): without the count nothing can be deleted.
  bool m_counted = false;
  int m_auctionCount = 0;
  int m_pendingCount = 0;
  bool m_deleteAuctions = false;
  bool m_deleteGroup = false;
};
