// CDlgAlertPage: the alert page of one level below the global one (a bid
// group's, or an auction's in the alert set-up dialog): the Alerts page on a
// record of its own, without the minutes before the end, plus "Custom
// alerts" (the record's own flag) and "Inherit alerts" (its inherit flag).
// UI thread.
#pragma once
#include "features/alerts/DlgSettingAlert.h"

class CDlgAlertPage : public CDlgSettingAlert {
public:
  CDlgAlertPage();

  void SetRecord(const CAlertSettings& record) { m_own = record; }
  const CAlertSettings& GetOwnRecord() const { return m_own; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;

private:
  void ApplyCustomState();

  CAlertSettings m_own;
};
