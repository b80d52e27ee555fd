// COptionsDlg: the modal "Options" dialog. It embeds, as a child window, a
// property sheet with the settings pages (General, Internet, Users, Colors,
// Advanced, Event Log, Auto delete, then the pages registered with
// RegisterOptionsPage: the Alerts page). OK asks every page the user has
// shown to write its values back, stays on the first page that refuses, and
// saves the settings; Cancel calls no page. The caller reads
// GetRestartNeeded() after DoModal. UI thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogs/ResizableSheet.h"
#include "features/options/SettingAdvancedPage.h"
#include "features/options/SettingAutoDeletePage.h"
#include "features/options/SettingColorPage.h"
#include "features/options/SettingEventLogPage.h"
#include "features/options/SettingGeneralPage.h"
#include "features/options/SettingProxyPage.h"
#include "features/options/SettingUserPage.h"
#include "framework/Dialog.h"
#include "settings/SettingsSaveResult.h"

class CAppSettings;

// Page indexes of the start page.
enum OptionsPage : int {
  kOptionsGeneral = 0,
  kOptionsInternet = 1,
  kOptionsUsers = 2,
  kOptionsColors = 3,
  kOptionsAdvanced = 4,
  kOptionsEventLog = 5,
  kOptionsAutoDelete = 6,
  kOptionsAlerts = 7,
};

// A page that follows the built-in ones, made for each dialog (which owns
// it). Pages are appended in the order they are registered; registering the
// same function twice adds it once.
using SettingPageFactory = CSettingPage* (*)();
void RegisterOptionsPage(SettingPageFactory make);
// The registered pages in order (tests set their own and put these back).
std::vector<SettingPageFactory>& RegisteredOptionsPages();

class COptionsDlg : public CDialog {
public:
  // settings null: the program's settings object. A start page beyond the
  // last page shows the first.
  COptionsDlg(HWND parent, int startPage, CAppSettings* settings = nullptr);
  ~COptionsDlg() override;

  int GetRestartNeeded() const { return m_restartNeeded; }

  // A save of the settings that was not made: the user is told the true
  // reason (a file not written, values that cannot be stored, named); a
  // save made says nothing.
  static void TellSettingsNotSaved(HWND owner, const std::string& folder, const SettingsSaveResult& result);
  CBasePropertySheet& GetSheet() { return m_sheet; }
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CSettingPage* GetPage(int index) const { return m_pages[static_cast<size_t>(index)]; }

  CSettingGeneralPage m_general;
  CDlgSettingProxyPage m_internet;
  CDlgSettingUser m_users;
  CDlgSettingColorPage m_colors;
  CDlgSettingAdvanced m_advanced;
  CDlgSettingEventLog m_eventLog;
  CDlgSettingAutoDelete m_autoDelete;

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  // Enter reaches the dialog as IDOK: it does nothing.
  void OnOK() override {}
  void OnPressOK();

private:
  void FitToSheet();

  CBasePropertySheet m_sheet;
  std::vector<CSettingPage*> m_pages;
  std::vector<std::unique_ptr<CSettingPage>> m_extraPages;
  int m_startPage;
  CAppSettings* m_settings;
  int m_restartNeeded = 0;
};
