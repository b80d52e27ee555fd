// CImportOptionsDlg: asks, before a handed-over list page is imported, how
// many of its auctions to take and into which bid group; writes both into
// the hand-over record on OK. Both OK and Cancel keep "Do not show this
// message again" in the option "OnImportAlert". UI thread only.
#pragma once
#include "controls/dialogs/BaseDialog.h"
#include "controls/edits/FilterEdit.h"

struct InstanceMessage;

class CImportOptionsDlg : public CBaseDialog {
public:
  // The WM_APP+1 code that asks the parent (the main window) for a new bid
  // group; it answers with the group's id, 0 when cancelled.
  static constexpr int kAskNewGroup = 23;

  CImportOptionsDlg(InstanceMessage* record, int groupId, HWND parent);

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  void OnOK() override;
  void OnCancel() override;

private:
  void EnableNumber();
  void StoreAlertOption();
  int SelectedGroup() const;

  InstanceMessage* m_record;
  int m_groupId;
  CFilterEdit m_number;
};
