// CDlgSettingAutoDelete: the options' "Auto delete" page: automatic
// deletion of closed auctions (after how many days, and which ones) and how
// long the history of deleted items is kept; "Delete All" empties that
// history through the auction grid. Never refuses a value. UI thread only.
#pragma once
#include "features/options/SettingPage.h"

// The auction grid's UI message code that empties the deleted items history.
constexpr int kUiCodeClearDeletedHistory = 51;

class CDlgSettingAutoDelete : public CSettingPage {
public:
  CDlgSettingAutoDelete();
  BOOL SaveToSettings() override;

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;

private:
  void EnableByAutomaticBox();
};
