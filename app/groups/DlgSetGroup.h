// CDlgSetGroup: "Set Group": picks a bid group (or none) for auctions, and
// whether it also goes to every auction without a group. Run modally on the
// UI thread; the caller reads the choice afterwards.
#pragma once
#include "base/ReceiverDialog.h"

class CDlgSetGroup : public CReceiverDialog {
public:
  CDlgSetGroup(HWND parent, int currentGroupId);

  int GetGroupId() const { return m_groupId; }
  bool ApplyToAllWithoutGroup() const { return m_applyToAll; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  int m_groupId;
  bool m_applyToAll = false;
};
