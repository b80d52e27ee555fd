// CNumericEdit: a right-aligned fixed-point number box. It keeps its text as
// a sign position, the integer digits (optionally grouped in threes) and a
// fixed number of decimals, and handles every key itself so that the text is
// always a valid number. In digit-string mode (a fill character set) it holds
// a right-aligned string of digits instead.
#pragma once
#include "controls/edits/ToolTipEdit.h"

// WM_USER+10: LOWORD(wParam) 0 sets the value from the text at lParam, else
// copies the digits-only text to lParam (at most HIWORD(wParam) characters
// with the terminator). WM_USER+11: wParam 0 sets the value from the double
// at lParam, else stores the value there. WM_USER+12 answers 0.
constexpr UINT WM_NUMEDIT_TEXT = WM_USER + 10;
constexpr UINT WM_NUMEDIT_VALUE = WM_USER + 11;
constexpr UINT WM_NUMEDIT_QUERY = WM_USER + 12;

class CNumericEdit : public CToolTipEdit {
public:
  CNumericEdit();

  // Creates the window (ES_RIGHT is added) or takes over a dialog's edit.
  // An edit made without ES_RIGHT cannot take it any more: Subclass then
  // makes it again, right-aligned, in its place (the old window is gone;
  // m_hWnd, or the dialog item of the same id, is the new one).
  bool Create(DWORD style, const RECT& rc, HWND parent, int id);
  bool Subclass(HWND hwnd);

  void SetFormat(int totalDigits, int decimals, char fill);
  // False (and the text kept) when the value's text does not fit.
  bool SetDoubleValue(double value, int negative);
  double GetDoubleValue();
  int GetIntValue();
  // Takes the digits of text (with its point and a leading minus).
  bool SetValueText(const char* text);

  void SetGrouping(int on) { m_grouping = on; }
  void SetArrowNavigation(int on) { m_arrowNavigation = on; }
  void SetSignAllowed(bool on) { m_signAllowed = on ? 1 : 0; }
  const char* GetFormattedText() const { return m_text; }

  // Escape typed into the box is dropped before the dialog manager sees it,
  // so it never cancels the dialog the box sits in.
  bool PreTranslateMessage(MSG* msg) override;

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  void Analyse();
  void ShowText();
  const char* DigitsOnly();
  bool Reformat();
  void GetSel(int* start, int* end) const;
  void SetCaret(int pos) const;
  bool ReadOnly() const;
  void NotifyChange();
  void MoveFocus(bool previous);
  void NormaliseSelection(int start, int end);
  int DigitsBefore(int pos) const;
  int PositionAfterDigits(int digits) const;
  bool OnKeyDown(WPARAM vk);
  void OnChar(char c);
  void TypeDigit(char c);
  void DeleteChars(bool backwards);
  void Paste();
  void Copy();

  int m_totalDigits = 9;
  int m_decimals = 2;
  int m_intDigits = 6;
  char m_text[64] = {};
  int m_length = 0;
  int m_point = -1;
  int m_intCount = 0;
  int m_groupBlanks = 0;
  char m_scratch[64] = {};
  int m_grouping = 0;
  char m_fill = 0;
  char m_signAllowed = 1;
  int m_arrowNavigation = 0;
  HWND m_notify = nullptr;
  int m_settingText = 0;
};
