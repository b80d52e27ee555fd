#include "features/options/OptionsDlg.h"

#include "base/HookCensus.h"
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include "resources/resource.h"
#include "features/options/OptionsServices.h"
#include "settings/AppSettings.h"
#include "settings/SettingsSaveRetry.h"

std::vector<SettingPageFactory>& RegisteredOptionsPages() {
  static std::vector<SettingPageFactory> factories;
  return factories;
}

namespace {
constexpr int kApplyButtonId = 0x3021;

// The answer of a save that OK left to the retry (the settings were busy),
// carried from the retry's thread to the window thread, which polls for it
// with a thread timer: only the window thread shows a message.
struct RetriedSave {
  std::mutex Mutex;
  bool Answered = false;
  SettingsSaveResult Result;
  std::string Folder;
  HWND Owner = nullptr;
  UINT_PTR Timer = 0;
};

RetriedSave& LastRetriedSave() {
  static RetriedSave save;
  return save;
}

constexpr UINT kRetryPollMs = 200;

void CALLBACK PollRetriedSave(HWND, UINT, UINT_PTR, DWORD) {
  RetriedSave& save = LastRetriedSave();
  SettingsSaveResult result;
  {
    std::lock_guard<std::mutex> hold(save.Mutex);
    if (!save.Answered) return;
    save.Answered = false;
    result = save.Result;
  }
  ::KillTimer(nullptr, save.Timer);
  save.Timer = 0;
  if (result.Saved()) return;
  COptionsDlg::TellSettingsNotSaved(::IsWindow(save.Owner) ? save.Owner : nullptr, save.Folder, result);
}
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
  const SettingsSaveResult saved = m_settings->SaveSettings(1, 0);
  m_restartNeeded = ::GetRestartNeeded();
  ::SetCursor(old);
  if (saved.Busy())
    SaveWhenSettingsFree();
  else if (!saved.Saved())
    TellSettingsNotSaved(m_hWnd, m_settings->GetSettingsFolder(), saved);
  EndDialog(IDOK);
}

void COptionsDlg::SaveWhenSettingsFree() {
  // The values are in use already; the save follows once the settings are
  // free, and the user hears of it only when that save fails.
  RetriedSave& save = LastRetriedSave();
  {
    std::lock_guard<std::mutex> hold(save.Mutex);
    save.Answered = false;
    save.Folder = m_settings->GetSettingsFolder();
    save.Owner = ::GetParent(m_hWnd);
  }
  if (save.Timer == 0) save.Timer = ::SetTimer(nullptr, 0, kRetryPollMs, PollRetriedSave);
  SaveSettingsWhenFree(*m_settings, 1, 0, [](const SettingsSaveResult& result) {
    RetriedSave& answered = LastRetriedSave();
    std::lock_guard<std::mutex> hold(answered.Mutex);
    answered.Result = result;
    answered.Answered = true;
  });
}

void COptionsDlg::TellSettingsNotSaved(HWND owner, const std::string& folder,
                                       const SettingsSaveResult& result) {
  std::string text;
  if (result.Outcome() == SettingsSaveOutcome::kValuesRefused) {
    text = "Not every setting could be saved to " + folder + ".\n" + result.Reason(folder) +
           "\n\nThe changed values are in use until the program ends.";
  } else {
    // The values are in use all the same; the program's end saves them again.
    text = "The settings were not saved to " + folder + ".\n" + result.Reason(folder) +
           "\n\nThe changes are in use until the program ends, which tries to save them again.";
  }
  OptionsMessage(owner, text.c_str(), MB_OK | MB_ICONWARNING);
}
namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("COptionsDlg", [](CHookCensus& census) {
  TW_HOOK_NAMED(census, "COptionsDlg", "factories", RegisteredOptionsPages(), LinkSource::kRoot, nullptr);
});
}  // namespace
