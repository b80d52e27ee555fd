// CDialogTemplate: a dialog template built in memory (DLGTEMPLATE with its
// items), for dialogs and property pages made without a resource script.
#pragma once
#include <vector>
#include "framework/Win.h"

class CDialogTemplate {
public:
  // Units are dialog units; a DS_SETFONT style is added with the font given.
  CDialogTemplate(const char* title, DWORD style, short x, short y, short cx, short cy,
                  const char* font = "MS Shell Dlg", WORD pointSize = 8);
  // cls is a window class name ("BUTTON", "EDIT", "STATIC", "LISTBOX", ...).
  void AddItem(const char* cls, const char* text, WORD id, DWORD style, short x, short y, short cx, short cy,
               DWORD exStyle = 0);
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
  void AddString(const char* text);
  void AlignDword();
  std::vector<WORD> m_words;
};
