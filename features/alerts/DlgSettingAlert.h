// CDlgSettingAlert: the "Alerts" page. For each alert kind: whether it is on
// and how it is delivered (sound, e-mail, alert window line, tray balloon),
// its sound file, its condition value and, on the global page, its minutes
// before the end; plus muting all alert sounds. Each change applies at once
// to the edited record or the kind's row. The options dialog shows it on the
// global record; CDlgAlertPage (a bid group's or an auction's page) derives
// from it. UI thread.
#pragma once
#include <string>

#include "features/options/SettingPage.h"
#include "framework/CheckListBox.h"
#include "settings/AlertSettings.h"

// The Alerts page as the options dialog's eighth page.
void RegisterAlertOptionsPage();

// Cents from a decimal amount text: the whole part x 100 plus the first two
// decimals, further decimals dropped ("1.13" is 113, "12.345" is 1234); a
// text that is no amount gives -1.
long long ParseAmountCents(const char* text);

class CDlgSettingAlert : public CSettingPage {
public:
  // The options dialog's page: the global record, minutes shown.
  CDlgSettingAlert();
  ~CDlgSettingAlert() override = default;

  // "&Mute" into the option "AlertMute"; 1.
  BOOL SaveToSettings() override;

  CAlertSettings* GetRecord() const { return m_record; }
  bool IsGlobalPage() const { return m_global != 0; }
  // The selected kind's row index, or -1.
  int GetSelectedRow() const;
  void SelectRow(int row);

protected:
  CDlgSettingAlert(UINT templateId, CAlertSettings* record, int global);
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  // Shows the selected kind's values in the controls.
  void ShowSelectedKind();
  // The kind list's checks into the record after a click on a box.
  void TakeChecks();
  void FillKinds();
  void SetBit(int bit, bool on);
  void StoreValue();
  void StoreMinutes();
  void ChooseSoundFile();

  CAlertSettings* m_record;
  int m_global;
  CCheckListBox m_kinds;
  bool m_filling = false;
};
