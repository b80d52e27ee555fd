/*
 * Fills the four rows of the statistics dialog from the shared statistics object, one row per
 * request type, each with an average text and a count. The same fill runs when the dialog opens
 * and again after Reset Counters.
 */
#include "app/program/StatisticsDlg.h"

#include "base/RequestCodes.h"
#include "resources/grid_ids.h"
#include "settings/Statistics.h"

namespace {
struct Row {
  int type;
  int timeId;
  int countId;
};
// The table order is the index of m_counts: row i writes its count through m_counts[i].
const Row kRows[4] = {
    {kRequestRefresh, IDC_STAT_REFRESH_TIME, IDC_STAT_REFRESH_COUNT},
    {kRequestSignIn, IDC_STAT_SIGNIN_TIME, IDC_STAT_SIGNIN_COUNT},
    {kRequestBid, IDC_STAT_BID_TIME, IDC_STAT_BID_COUNT},
    {kRequestClockSync, IDC_STAT_CLOCK_TIME, IDC_STAT_CLOCK_COUNT},
};
}  // namespace

CStatisticsDlg::CStatisticsDlg(HWND parent) : CBaseDialog(IDD_STATISTICS, parent) {
  SetResizable(FALSE);
}

bool CStatisticsDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // The count statics are subclassed before the first fill, since ShowStatistics writes the counts
  // through them with SetInt.
  for (int i = 0; i < 4; ++i) m_counts[i].SubclassWindow(GetDlgItem(kRows[i].countId));
  ShowStatistics();
  return true;
}

void CStatisticsDlg::ShowStatistics() {
  const CStatistics& statistics = GetStatistics();
  for (int i = 0; i < 4; ++i) {
    char text[200] = "";
    // The text is whatever Format writes into the 200-byte buffer, and stays empty if it writes
    // nothing.
    statistics.Format(kRows[i].type, text, sizeof(text));
    SetDlgItemText(kRows[i].timeId, text);
    m_counts[i].SetInt(statistics.GetRequestCount(kRows[i].type));
  }
}

bool CStatisticsDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (id == IDC_STAT_RESET) {
    // After the reset the rows are filled again at once, so the dialog shows the cleared values.
    GetStatistics().Reset(1, 0);
    ShowStatistics();
    return true;
  }
  return CBaseDialog::OnCommand(id, code, ctrl);
}
