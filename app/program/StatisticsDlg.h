// CStatisticsDlg: "Statistics", the average durations and the counts of the
// program's refresh, sign-in, bid and clock requests, with "Reset Counters".
// Modal, UI thread.
#pragma once
#include "controls/dialogs/BaseDialog.h"
#include "controls/edits/HelperControls.h"

class CStatisticsDlg : public CBaseDialog {
public:
  explicit CStatisticsDlg(HWND parent);

  // Writes the four average texts and the four counts.
  void ShowStatistics();

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;

private:
  CLabelStatic m_counts[4];
};
