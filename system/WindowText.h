// Small window and file text helpers: the status edit window that collects
// progress lines, formatted window texts, names shown as typed, and reading
// a whole text file. The window helpers must be called on the UI thread that
// owns the window.
#pragma once
#include <string>
#include <string_view>
#include "framework/Win.h"

// The program's status edit window (null when there is none); the window
// that creates it registers it here and clears it when it goes.
void SetStatusEditWindow(HWND edit);
HWND GetStatusEditWindow();

// Appends text and a line break to the status edit window and scrolls to it.
void AppendStatusText(const char* text);

// Formats into the window's text (the format cut to 511 characters) and
// repaints it at once; nothing when the window does not exist.
void SetWindowTextFormat(HWND window, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

// A name the user typed or the site sent, made fit for a text that Windows
// reads "&" in (menu items, labels without SS_NOPREFIX, DrawText without
// DT_NOPREFIX): every "&" doubled, so that it shows as typed and no access
// key is made from it. Any thread.
std::string DoubleAmpersands(std::string_view text);

// Reads the whole file in text mode; returns 1, or 0 with an empty text when
// it cannot be opened. Lines of any length are read whole.
int ReadTextFile(const char* path, std::string& text);
