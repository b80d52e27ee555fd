#include "features/options/OptionsDlg.h"

#include "base/HookCensus.h"
#include <algorithm>
#include <memory>
#include <string>

#include "resources/resource.h"
#include "features/options/OptionsServices.h"
#include "settings/AppSettings.h"
#include "settings/SettingsSaveNotice.h"

std::vector<SettingPageFactory>& RegisteredOptionsPages() {
  static std::vector<SettingPageFactory> factories;
  return factories;
}

namespace {
constexpr int kApplyButtonId = 0x3021;
}  // namespace

void RegisterOptionsPage(SettingPageFactory make) {
  auto& factories = RegisteredOptionsPages();
  if (make && std::find(factories.begin(), factories.end(), make) == factories.end())
    factories.push_back(make);
}

COptionsDlg::COptionsDlg(HWND parent, int startPage, CAppSettings* settings)
    : CDialog(IDD_OPTIONS, parent),
      m_startPage(startPage),
      m_settings(settings ? settings : &GetAppSettings()) {
  m_pages = {&m_general, &m_internet, &m_users, &m_colors, &m_advanced, &m_eventLog, &m_autoDelete};
  for (SettingPageFactory make : RegisteredOptionsPages()) {
    if (CSettingPage* page = make()) {
      m_extraPages.emplace_back(page);
      m_pages.push_back(page);
    }
  }
}

COptionsDlg::~COptionsDlg() = default;

bool COptionsDlg::OnInitDialog() {
  for (CSettingPage* page : m_pages) page->SetSettings(m_settings);
  for (CSettingPage* page : m_pages) m_sheet.AddPage(page);
  // The sheet's own buttons are not used: the dialog has its OK and Cancel.
  m_sheet.AddFlags(PSH_NOAPPLYNOW);
  int start = m_startPage >= 0 && m_startPage < GetPageCount() ? m_startPage : 0;
  m_sheet.SetStartPage(start);
  if (!m_sheet.CreateAtPlaceholder(IDC_OPT_SHEET_PLACE, m_hWnd, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                   WS_EX_CONTROLPARENT))
    return true;
  FitToSheet();
  return true;
}

// Hides the sheet's buttons, trims the sheet to its tab control and sizes
// the dialog around it with its own buttons below.
void COptionsDlg::FitToSheet() {
  for (int id : {IDOK, IDCANCEL, kApplyButtonId, IDHELP}) {
    if (HWND button = ::GetDlgItem(m_sheet.m_hWnd, id)) {
      ::ShowWindow(button, SW_HIDE);
      ::EnableWindow(button, FALSE);
    }
  }
  RECT tab = {}, sheet = {};
  ::GetWindowRect(m_sheet.GetTabControl(), &tab);
  ::GetWindowRect(m_sheet.m_hWnd, &sheet);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&tab), 2);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&sheet), 2);
  const int margin = 7;
  int sheetWidth = tab.right - sheet.left + margin;
  int sheetHeight = tab.bottom - sheet.top + margin;
  m_sheet.ResizeKeepingLayout(sheetWidth, sheetHeight);

  RECT button = {};
  ::GetWindowRect(GetDlgItem(IDC_OPT_OK), &button);
  int buttonWidth = button.right - button.left, buttonHeight = button.bottom - button.top;
  int clientWidth = sheet.left + sheetWidth + margin;
  int buttonsTop = sheet.top + sheetHeight + margin;
  int clientHeight = buttonsTop + buttonHeight + 2 * margin;
  int x = clientWidth - 2 * margin;
  for (int id : {IDC_OPT_HELP, IDCANCEL, IDC_OPT_OK}) {
    x -= buttonWidth;
    ::SetWindowPos(GetDlgItem(id), nullptr, x, buttonsTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    x -= 6;
  }
  RECT frame = {0, 0, clientWidth, clientHeight};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)));
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool COptionsDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (id == IDC_OPT_OK && code == BN_CLICKED) {
    OnPressOK();
    return true;
  }
  if (id == IDC_OPT_HELP) return true;
  return CDialog::OnCommand(id, code, ctrl);
}

void COptionsDlg::OnPressOK() {
  HCURSOR old = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  for (int i = 0; i < GetPageCount(); ++i) {
    CSettingPage* page = m_pages[static_cast<size_t>(i)];
    // A page never shown has no window: its settings stay as they were.
    if (page->m_hWnd == nullptr) continue;
    if (!page->SaveToSettings()) {
      m_sheet.SetActivePage(i);
      ::SetCursor(old);
      return;
    }
  }
  m_settings->PublishServiceOptions();
  // A save the settings were too busy for is made once they are free, and
  // the user hears of it only when it fails: over the main window then,
  // this dialog being closed.
  SaveSettingsTellingUser(*m_settings, 1, 0, m_hWnd, &TellOptionsNotSaved);
  m_restartNeeded = ::GetRestartNeeded();
  ::SetCursor(old);
  EndDialog(IDOK);
}

void COptionsDlg::TellSettingsNotSaved(HWND owner, const std::string& folder,
                                       const SettingsSaveResult& result) {
  if (!result.Saved()) TellOptionsNotSaved(owner, result.UserMessage(folder));
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("COptionsDlg", [](CHookCensus& census) {
  TW_HOOK_NAMED(census, "COptionsDlg", "factories", RegisteredOptionsPages(), LinkSource::kRoot, nullptr);
});
}  // namespace
