// CDlgAddGroup: "Add Bid Group" / "Group properties": a group name and an
// embedded sheet with the group's "Main" page (and its alert page when the
// program has one). OK makes the group when it is new and stores the name,
// win limit, refresh period, colour and alert settings into it; a changed
// refresh period reschedules the group's refreshes. While another task
// holds the groups' lock past its wait, OK stores nothing, says so and
// keeps the dialog open. Run modally on the UI thread.
#pragma once
#include "app/groups/DlgGroupPageMain.h"
#include "auctions/BidGroup.h"
#include "base/ReceiverDialog.h"
#include "controls/dialogs/ResizableSheet.h"

// The alert page of a group dialog: edits a copy of the group's alert
// settings. The alert dialogs provide it (MakeGroupAlertPage).
class CGroupAlertPageBase {
public:
  virtual ~CGroupAlertPageBase() = default;
  virtual CPropertyPage* Page() = 0;
  virtual CAlertSettings& Settings() = 0;
};

class CDlgAddGroup : public CReceiverDialog {
public:
  // groupId 0 adds a new group.
  CDlgAddGroup(int groupId, HWND parent);
  ~CDlgAddGroup() override;

  CDlgGroupPageMain& MainPage() { return m_main; }
  CGroupAlertPageBase* AlertPage() { return m_alerts; }
  // The group OK stored into (null until then).
  CBidGroup* GetGroup() const { return m_group; }
  int GetLoadedRefreshSeconds() const { return m_loadedRefresh; }

  // Makes the alert page for each new dialog (null: the dialog has none).
  using AlertPageFactory = CGroupAlertPageBase* (*)();
  static void SetAlertPageFactory(AlertPageFactory factory);

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void FitSheet();

  int m_groupId;
  CBidGroup* m_group = nullptr;
  int m_loadedRefresh = 0;
  CDlgGroupPageMain m_main;
  CGroupAlertPageBase* m_alerts = nullptr;
  CBasePropertySheet m_sheet;
};
