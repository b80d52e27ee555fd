/*
 * Keeps the process-wide restart flag in one file-local int behind its getter and setter, and
 * implements the base page's control helpers as thin Win32 calls on the page's window. GetInt is
 * the single parser of number edits. Fields that are held in range use it alone. ReadInRange reads
 * through it without bounds, so a value outside the range is refused through Refuse instead of
 * being held.
 */
#include "features/options/SettingPage.h"

#include <cstdio>
#include <cstring>

#include "base/TextHelpers.h"
#include "features/options/OptionsServices.h"
#include "settings/AppSettings.h"
#include "settings/SettingsSaveNotice.h"

namespace {
int g_restartNeeded = 0;
}  // namespace

int GetRestartNeeded() {
  return g_restartNeeded;
}

void SetRestartNeeded(int needed) {
  g_restartNeeded = needed;
}

CSettingPage::CSettingPage(UINT templateId) : CPropertyPage(templateId) {
  g_restartNeeded = 0;
}

// With no settings object nothing is written, and the result is still TRUE.
BOOL CSettingPage::SaveAllSettings() {
  // What is not saved, now or once the settings are free, the user is told.
  if (m_settings) SaveSettingsTellingUser(*m_settings, 1, 1, m_hWnd, &TellOptionsNotSaved);
  return TRUE;
}

int CSettingPage::GetInt(int id, int low, int high) const {
  const std::string text = GetText(id);
  // Blanks around one signed whole number, or it reads as 0.
  const size_t first = text.find_first_not_of(' ');
  // Empty or all-blank text reads as 0, still held in range: with low 1 and high 10 an empty field
  // gives 1.
  if (first == std::string::npos) return 0 < low ? low : (0 > high ? high : 0);
  const size_t last = text.find_last_not_of(' ');
  const size_t digits = text[first] == '-' || text[first] == '+' ? first + 1 : first;
  // A sign with no digit after it, or any inner blank or other character, fails. " -12 " has first
  // 1, last 3, digits 2 and its first non-digit at 4, so it is whole. "1 2" finds the blank at 1,
  // so it reads 0.
  const bool whole = digits <= last && text.find_first_not_of("0123456789", digits) > last;
  const int value = whole ? ReadClampedInt(text.c_str()) : 0;
  return value < low ? low : (value > high ? high : value);
}

bool CSettingPage::ReadInRange(int id, int low, int high, const char* what, const char* unit, int* value) {
  // Read with the default unbounded range, so an out-of-range entry reaches the message below
  // instead of being held at an end.
  const int read = GetInt(id);
  if (read >= low && read <= high) {
    *value = read;
    return true;
  }
  char message[256];
  std::snprintf(message, sizeof(message), "%s must be between %d and %d %s", what, low, high, unit);
  Refuse(id, message);
  return false;
}

BOOL CSettingPage::Refuse(int id, const char* message) {
  ::SetFocus(::GetDlgItem(m_hWnd, id));
  OptionsMessage(m_hWnd, message, MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

void CSettingPage::SetInt(int id, int value) const {
  ::SetDlgItemInt(m_hWnd, id, static_cast<UINT>(value), TRUE);
}

std::string CSettingPage::GetText(int id) const {
  HWND control = ::GetDlgItem(m_hWnd, id);
  int length = ::GetWindowTextLengthA(control);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  ::GetWindowTextA(control, text.data(), length + 1);
  // Trims the string to what the control actually copied, which may be shorter than the length
  // asked for first.
  text.resize(std::strlen(text.c_str()));
  return text;
}

LPARAM CSettingPage::GetComboData(int id, LPARAM fallback) const {
  HWND combo = ::GetDlgItem(m_hWnd, id);
  LRESULT sel = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR) return fallback;
  return static_cast<LPARAM>(::SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

int CSettingPage::SelectComboData(int id, LPARAM data) const {
  HWND combo = ::GetDlgItem(m_hWnd, id);
  int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
  // The first entry with that item data wins; no match clears the selection and gives -1.
  for (int i = 0; i < count; ++i) {
    if (static_cast<LPARAM>(::SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) {
      ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return i;
    }
  }
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  return -1;
}

void CSettingPage::AttachFilterEdits(std::initializer_list<int> ids) {
  for (int id : ids) {
    auto edit = std::make_unique<CFilterEdit>();
    // A control that cannot be subclassed is left as it is and not kept; the kept wrappers live as
    // long as the page.
    if (edit->SubclassWindow(::GetDlgItem(m_hWnd, id))) m_filterEdits.push_back(std::move(edit));
  }
}

void CSettingPage::AddTip(int id, const char* text) {
  if (!m_toolTip.IsWindow()) {
    // If the tooltip cannot be made, this tip is dropped without telling the user.
    if (!m_toolTip.Create(m_hWnd, TTS_ALWAYSTIP)) return;
    m_toolTip.SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, 250);
    m_toolTip.SetMaxTipWidth(300);
    m_toolTip.Activate(TRUE);
  }
  TOOLINFOA ti = {};
  ti.cbSize = sizeof(ti);
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = m_hWnd;
  ti.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(m_hWnd, id));
  ti.lpszText = const_cast<char*>(text);
  m_toolTip.AddTool(ti);
}
