// CDlgSettingEventLog: the options' "Event Log" page: which event categories
// the log shows (a change takes effect at once and is not taken back by
// Cancel), the log file's size limit and the log view's row limit. UI
// thread only.
#pragma once
#include "features/options/SettingPage.h"
#include "framework/ImageList.h"
#include "framework/ListCtrl.h"

class CDlgSettingEventLog : public CSettingPage {
public:
  static constexpr int kCategoryCount = 6;

  CDlgSettingEventLog();
  BOOL SaveToSettings() override;

  CListCtrl& GetList() { return m_list; }
  bool IsLineChecked(int line) const;
  void SetLineChecked(int line, bool on);

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) override;

private:
  void SetShown(int bit, bool shown);

  CListCtrl m_list;
  CImageList m_images;
  int m_filling = 0;
};
