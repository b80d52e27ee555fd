// CFilterEdit: the everyday text box. Reads and writes its text as a string
// or an integer and filters what is pasted into it; with the item-number
// flag a pasted item page address becomes the auction's item number. An
// integer edit (ES_NUMBER, or the digits flag) takes only digits, typed or
// pasted.
#pragma once
#include "controls/edits/ToolTipEdit.h"

class CFilterEdit : public CToolTipEdit {
public:
  // The window text (at most 255 characters) in the control's own buffer,
  // cut to n characters when n > 0.
  const char* GetText(int n = 0);
  void SetText(const char* text) { SetWindowText(text != nullptr ? text : ""); }
  // The text read as a decimal integer; a number beyond int is held at
  // INT_MAX or INT_MIN, never wrapped.
  int GetInt();
  void SetInt(int value);
  virtual void EnableEdit(BOOL enable) { EnableWindow(enable); }

  // A paste keeps only the item number of an address (or the digits).
  void SetItemNumberPaste(int on) { m_itemNumberPaste = on; }
  // Only digits are typed or pasted: with the flag, or while the window has
  // the ES_NUMBER style.
  void SetDigitsOnly(int on) { m_digitsOnly = on; }
  bool IsDigitsOnly() const;

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnPaste();

  char m_buffer[256] = {};
  int m_itemNumberPaste = 0;
  int m_digitsOnly = 0;
};
