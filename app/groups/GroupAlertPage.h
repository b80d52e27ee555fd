// CGroupAlertPage: the bid group dialog's "Alerts" page, the alert dialogs'
// CDlgAlertPage offered to the group dialog through its page interface. The
// page edits its own record, which the group dialog fills from the group and
// copies back on OK. UI thread.
#pragma once
#include "app/groups/DlgAddGroup.h"
#include "features/alerts/DlgAlertPage.h"

class CGroupAlertPage : public CDlgAlertPage, public CGroupAlertPageBase {
public:
  CPropertyPage* Page() override { return this; }
  CAlertSettings& Settings() override { return *GetRecord(); }

  // The group dialog's factory (the dialog owns what it returns).
  static CGroupAlertPageBase* Make() { return new CGroupAlertPage; }
};
