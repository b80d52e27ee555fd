// CDlgSettingAdvanced: the options' "Advanced" page: the auction list
// options, the worker thread count (at most 6; a change needs a restart),
// the refresh interval shortly before a bid (15 to 60 seconds), the
// treatment of an unknown high bidder and fourteen option flags, which take
// effect the moment they are checked (Cancel does not take them back). UI
// thread only.
#pragma once
#include "controls/edits/NumericEdit.h"
#include "features/options/SettingPage.h"
#include "framework/CheckListBox.h"

class CDlgSettingAdvanced : public CSettingPage {
public:
  static constexpr int kFlagCount = 14;
  static constexpr int kMaxWorkingThreads = 6;

  CDlgSettingAdvanced();
  BOOL SaveToSettings() override;

  // The flags' texts in list order.
  static const char* FlagText(int index);
  CCheckListBox& GetFlagList() { return m_flags; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  int* FlagSetting(int index) const;
  void TakeFlags();

  CCheckListBox m_flags;
  CNumericEdit m_recentDays;
};
