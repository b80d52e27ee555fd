// CRichEditCtrl: the rich edit control (RICHED20, "RichEdit20A") as a
// CWnd; each member is the control message it names. The library is loaded
// on first creation and kept for the process.
#pragma once
#include <richedit.h>
#include <string>
#include "framework/Wnd.h"

class CRichEditCtrl : public CWnd {
public:
  bool Create(HWND parent, const RECT& rc, UINT id, DWORD style);
  // Subclasses a rich edit made by a dialog template (loads the library first
  // so the template's class exists: call LoadLibrary before the dialog).
  static bool LoadLibrary();

  int GetTextLength() const { return static_cast<int>(SendMessage(WM_GETTEXTLENGTH)); }
  void SetText(const char* text) const { ::SetWindowTextA(m_hWnd, text); }
  std::string GetText() const;
  void LimitText(int max) const { SendMessage(EM_EXLIMITTEXT, 0, max); }
  DWORD SetEventMask(DWORD mask) const { return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, mask)); }
  void SetReadOnly(BOOL on) const { SendMessage(EM_SETREADONLY, on); }
  // Formats (and with render draws) the range into fr's device; the first
  // character that did not fit. A null fr frees the formatting cache.
  LONG FormatRange(FORMATRANGE* fr, BOOL render = TRUE) const {
    return static_cast<LONG>(SendMessage(EM_FORMATRANGE, render, reinterpret_cast<LPARAM>(fr)));
  }
  BOOL DisplayBand(RECT* rc) const {
    return static_cast<BOOL>(SendMessage(EM_DISPLAYBAND, 0, reinterpret_cast<LPARAM>(rc)));
  }
  // Replaces the content with an RTF (or plain, with SF_TEXT) document; the bytes read.
  LONG StreamIn(const std::string& data, UINT format = SF_RTF) const;
};
