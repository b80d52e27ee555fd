/*
 * Reads and writes the clipboard's CF_TEXT, opening and closing the clipboard inside each call.
 */
#include "controls/edits/ClipboardText.h"

#include <cstring>

bool ReadClipboardText(HWND owner, std::string* text) {
  text->clear();
  // Checked before opening, so a clipboard without text is never opened.
  if (!::IsClipboardFormatAvailable(CF_TEXT)) return false;
  if (!::OpenClipboard(owner)) return false;
  bool ok = false;
  HANDLE data = ::GetClipboardData(CF_TEXT);
  if (data != nullptr) {
    const char* p = static_cast<const char*>(::GlobalLock(data));
    if (p != nullptr) {
      // The block may lack a terminator: never read past its size.
      size_t size = ::GlobalSize(data);
      size_t len = 0;
      while (len < size && p[len] != '\0') ++len;
      text->assign(p, len);
      ::GlobalUnlock(data);
      ok = true;
    }
  }
  ::CloseClipboard();
  return ok;
}

bool WriteClipboardText(HWND owner, const std::string& text) {
  if (!::OpenClipboard(owner)) return false;
  ::EmptyClipboard();
  bool ok = false;
  // One byte more holds the terminator. The clipboard owns the block once SetClipboardData
  // succeeds, so it is freed here only on failure.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (block != nullptr) {
    std::memcpy(::GlobalLock(block), text.c_str(), text.size() + 1);
    ::GlobalUnlock(block);
    ok = ::SetClipboardData(CF_TEXT, block) != nullptr;
    if (!ok) ::GlobalFree(block);
  }
  ::CloseClipboard();
  return ok;
}
