// The clipboard's CF_TEXT as the edits read and write it.
#pragma once
#include <string>
#include "framework/Win.h"

// False when the clipboard holds no text or cannot be opened.
bool ReadClipboardText(HWND owner, std::string* text);
// Puts text on the clipboard as CF_TEXT; false when it cannot.
bool WriteClipboardText(HWND owner, const std::string& text);
