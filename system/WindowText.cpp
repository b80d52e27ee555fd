/*
 * Keeps the status edit window in a file-scope handle and writes text into windows and strings.
 * AppendStatusText reads the edit's whole text, adds the line and sets it all back. It then puts
 * the caret at the end, so that the new line is scrolled into view.
 */
#include "system/WindowText.h"

#include <cstdarg>
#include <cstdio>
#include "base/SafeText.h"

namespace {
HWND g_statusEdit = nullptr;
}

void SetStatusEditWindow(HWND edit) {
  g_statusEdit = edit;
}
HWND GetStatusEditWindow() {
  return g_statusEdit;
}

std::string DoubleAmpersands(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

void AppendStatusText(const char* text) {
  HWND edit = g_statusEdit;
  if (edit == nullptr || !::IsWindow(edit)) return;
  int length = ::GetWindowTextLengthA(edit);
  // One byte more for the terminator that GetWindowTextA writes; the resize below drops it again.
  std::string all(static_cast<size_t>(length) + 1, '\0');
  ::GetWindowTextA(edit, all.data(), length + 1);
  all.resize(static_cast<size_t>(length));
  all += text ? text : "";
  all += "\r\n";
  ::SetWindowTextA(edit, all.c_str());
  ::UpdateWindow(edit);
  ::SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(all.size()), -1);
  ::SendMessageA(edit, EM_SCROLLCARET, 0, 0);
}

void SetWindowTextFormat(HWND window, const char* format, ...) {
  if (window == nullptr || !::IsWindow(window) || format == nullptr) return;
  char cutFormat[512];
  // SafeConcat appends, so the buffer must start empty.
  cutFormat[0] = '\0';
  SafeConcat(cutFormat, format, sizeof(cutFormat));
  char text[2048];
  va_list args;
  va_start(args, format);
  SafeFormatV(text, sizeof(text), cutFormat, args);
  va_end(args);
  ::SetWindowTextA(window, text);
  ::UpdateWindow(window);
}

int ReadTextFile(const char* path, std::string& text) {
  text.clear();
  FILE* f = std::fopen(path, "rt");
  if (f == nullptr) return 0;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
  std::fclose(f);
  return 1;
}
