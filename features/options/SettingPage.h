// CSettingPage: the base of the options dialog's pages. A page shows values
// of the settings object and writes them back in SaveToSettings when the
// dialog's OK asks it to; a page that refuses a value keeps the dialog open.
// The process-wide restart flag says that a page changed something that
// takes effect only after a restart (the worker thread count); every page
// constructor clears it, so a cancelled visit of the dialog leaves nothing
// behind. UI thread only.
#pragma once
#include <climits>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "controls/edits/FilterEdit.h"
#include "framework/PropertySheet.h"
#include "framework/ToolTipCtrl.h"

class CAppSettings;

int GetRestartNeeded();
void SetRestartNeeded(int needed);

class CSettingPage : public CPropertyPage {
public:
  explicit CSettingPage(UINT templateId);

  // Checks the page's controls and writes their values into the settings
  // object; 0 when a value is refused (the page has told the user and put
  // the focus on the field).
  virtual BOOL SaveToSettings() { return FALSE; }
  // The settings object written whole (lists too), now or once the
  // settings are free; what is not saved the user is told. 1.
  virtual BOOL SaveAllSettings();

  BOOL OnApply() override {
    SaveToSettings();
    return TRUE;
  }

  void SetSettings(CAppSettings* settings) { m_settings = settings; }
  CAppSettings* GetSettings() const { return m_settings; }

  // Control helpers of the pages. A number edit's text that is not a whole
  // number reads as 0 (so does an empty one); a number outside the field's
  // range [low, high] is held at the nearer end, never wrapped.
  int GetInt(int id, int low = INT_MIN, int high = INT_MAX) const;
  // A number that must lie in [low, high]: true with the value; otherwise
  // the user is told "<what> must be between <low> and <high> <unit>", the
  // field gets the focus, and false.
  bool ReadInRange(int id, int low, int high, const char* what, const char* unit, int* value);
  // Tells the user why a value is refused and puts the focus on its field;
  // FALSE, for SaveToSettings to return.
  BOOL Refuse(int id, const char* message);
  void SetInt(int id, int value) const;
  std::string GetText(int id) const;
  void SetText(int id, const char* text) const { ::SetDlgItemTextA(m_hWnd, id, text); }
  int GetCheck(int id) const { return static_cast<int>(::IsDlgButtonChecked(m_hWnd, id)); }
  void SetCheck(int id, int state) const { ::CheckDlgButton(m_hWnd, id, static_cast<UINT>(state)); }
  void Enable(int id, BOOL on) const { ::EnableWindow(::GetDlgItem(m_hWnd, id), on); }
  // The selected entry's item data of a combo box, or fallback with none.
  LPARAM GetComboData(int id, LPARAM fallback) const;
  // Selects the entry whose item data is data; none when no entry has it.
  int SelectComboData(int id, LPARAM data) const;

protected:
  // Takes over the number and text edits with the filtering edit; one with
  // ES_NUMBER takes only digits.
  void AttachFilterEdits(std::initializer_list<int> ids);
  // Adds a tip to a control; the tooltip is made on first use. The tool
  // watches its control's mouse messages itself.
  void AddTip(int id, const char* text);

  CToolTipCtrl m_toolTip;
  CAppSettings* m_settings = nullptr;
  std::vector<std::unique_ptr<CFilterEdit>> m_filterEdits;
};
