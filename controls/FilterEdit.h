// CFilterEdit: the everyday text box. Reads and writes its text as a string
// or an integer and filters what is pasted into it; with the item-number
// flag a pasted item page address becomes the auction's item number.
#pragma once
#include "controls/ToolTipEdit.h"

class CFilterEdit : public CToolTipEdit {
public:
  // The window text (at most 255 characters) in the control's own buffer,
  // cut to n characters when n > 0.
  const char* GetText(int n = 0);
  void SetText(const char* text) { SetWindowText(text != nullptr ? text : ""); }
  int GetInt();
  void SetInt(int value);
  virtual void EnableEdit(BOOL enable) { EnableWindow(enable); }

  // A paste keeps only the item number of an address (or the digits).
  void SetItemNumberPaste(int on) { m_itemNumberPaste = on; }

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnPaste();

  char m_buffer[256] = {};
  int m_itemNumberPaste = 0;
};
