/*
 * Three exchange functions share one pattern: they stop at once when an earlier exchange has
 * failed. Loading mostly reads the INI store and shows the value in the control. Saving reads the
 * control and writes the store, refusing a bad number through Fail, which warns, focuses the
 * control and marks the exchange failed so later calls are skipped.
 */
#include "features/options/ProfileExchange.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/SafeText.h"
#include "base/TextHelpers.h"
#include "features/options/OptionsServices.h"
#include "settings/ProfileStore.h"

namespace {
constexpr int kIntTextSize = 512;

std::string ControlText(HWND control) {
  int length = ::GetWindowTextLengthA(control);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  ::GetWindowTextA(control, text.data(), length + 1);
  // The string is cut at the first terminator, since the length asked for first may exceed what
  // the copy gives.
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Sets the text only when it differs, so that a caret or selection is kept.
void ShowText(HWND control, const char* text) {
  size_t length = std::strlen(text);
  // Texts of 257 characters or more are always set without comparing.
  if (length < 257 && ControlText(control) == text) return;
  ::SetWindowTextA(control, text);
}

void Fail(CDataExchange* dx, HWND control, const char* message) {
  OptionsMessage(dx->Dialog, message, MB_OK | MB_ICONEXCLAMATION);
  if (control) ::SetFocus(control);
  dx->Failed = true;
}
}  // namespace

bool ParseDialogInt(const char* text, int* value) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const char* start = p;
  errno = 0;
  char* end = nullptr;
  long number = std::strtol(p, &end, 10);
  // Refused: no digits at all, a value that overflows long, or one outside int.
  if (end == p || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
  // Only blanks and tabs may follow the digits: "12 " passes, "12a" does not.
  for (const char* q = end; *q; ++q)
    if (*q != ' ' && *q != '\t') return false;
  // A zero must be written starting with "0", so "+0" and "-0" are refused while " 007" gives 7.
  if (number == 0 && *start != '0') return false;
  *value = static_cast<int>(number);
  return true;
}

void DDX_ProfileText(CDataExchange* dx, const char* section, const char* key, int id, char* buffer,
                     size_t size, const char* defaultValue) {
  if (dx->Failed || size == 0) return;
  HWND control = ::GetDlgItem(dx->Dialog, id);
  if (!dx->SaveAndValidate) {
    std::string stored = GetProfileStringEx(section, key, defaultValue ? defaultValue : "");
    SafeFormat(buffer, size, "%s", stored.c_str());
    TrimRight(buffer);
    if (control) ShowText(control, buffer);
    return;
  }
  // A missing control saves an empty text.
  std::string text = control ? ControlText(control) : std::string();
  SafeFormat(buffer, size, "%s", text.c_str());
  TrimRight(buffer);
  WriteProfileStringEx(section, key, buffer);
}

void DDX_ProfileInt(CDataExchange* dx, const char* section, const char* key, int id, int* value,
                    int defaultValue) {
  if (dx->Failed) return;
  HWND control = ::GetDlgItem(dx->Dialog, id);
  if (!dx->SaveAndValidate) {
    // A nonzero *value is shown as it is and the store is not read.
    if (*value == 0) *value = GetProfileIntEx(section, key, defaultValue);
    char text[32];
    SafeFormat(text, sizeof(text), "%d", *value);
    if (control) ShowText(control, text);
    return;
  }
  char text[kIntTextSize] = "";
  if (control) ::GetWindowTextA(control, text, sizeof(text));
  int number = 0;
  if (!ParseDialogInt(text, &number)) {
    Fail(dx, control, "Please enter an integer.");
    return;
  }
  *value = number;
  WriteProfileIntEx(section, key, number);
}

void DDX_ProfileCheck(CDataExchange* dx, const char* section, const char* key, int id, int* value,
                      int defaultValue) {
  if (dx->Failed) return;
  HWND control = ::GetDlgItem(dx->Dialog, id);
  if (!dx->SaveAndValidate) {
    *value = GetProfileIntEx(section, key, defaultValue);
    if (control) ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(*value), 0);
    return;
  }
  *value = control ? static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0)) : 0;
  WriteProfileIntEx(section, key, *value);
}
