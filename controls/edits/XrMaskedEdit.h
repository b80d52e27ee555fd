// CXrMaskedEdit: the money entry box of the bid dialogs. The amount is kept
// as a list of mask items and shown with group separators, a fixed number of
// decimals, optional prefix and suffix and a sign in one of eight places; a
// negative amount is drawn in its own colour. The window text the owner
// reads is always the plain number ("-1234.50").
#pragma once
#include <string>
#include <vector>
#include "controls/edits/ToolTipEdit.h"

// One mask item of the value or of the display.
struct CXrNumericData {
  enum Kind : int32_t {
    kPoint = 0,        // the decimal character
    kSeparator = 1,    // a group separator (display only)
    kPlaceholder = 2,  // a digit not typed, shown as "0" ('#')
    kDigit = 3,
    kPrefix = 4,  // display only
    kSuffix = 5,  // display only
    kBlank = 6,   // between prefix or suffix and the number (display only)
    kSign = 7,    // display only
  };
  int32_t kind = kDigit;
  char ch = 0;
  bool IsValue() const { return kind == kPoint || kind == kPlaceholder || kind == kDigit; }
};

class CXrMaskedEdit : public CToolTipEdit {
public:
  CXrMaskedEdit();

  bool Create(DWORD style, const RECT& rc, HWND parent, int id);
  // Takes over an edit; an empty one shows the reset value ("0.00").
  bool Subclass(HWND hwnd);

  double GetAmount();
  // False (nothing changes) when the value's text does not fit the buffer.
  bool SetAmount(double value);
  bool SetAmountCents(long long cents) { return SetAmount(static_cast<double>(cents) * 0.01); }

  // Sets the value from a plain number text; 0 (nothing changes) when the
  // text has a foreign character or more than one decimal character.
  int SetValueText(const char* text, int keepSign, int notify);
  // Returns the previous colour.
  COLORREF SetTextColour(COLORREF colour);
  COLORREF GetCurrentTextColour() const { return m_textColour; }
  bool IsNegative() const;

  // The shown text and the plain value text.
  std::string GetDisplayText() const;
  std::string GetValueText() const;
  // Caret maps: display position -> value characters before it, and back.
  int DisplayToValue(int pos) const;
  int ValueToDisplay(int index) const;
  int ValueCount() const;

  // With auto-advance on, a caret placed behind the last value character
  // moves the focus on to the next control.
  void SetAutoAdvance(int on) { m_autoAdvance = on; }
  void SetInsertMode(int on) { m_insertMode = on; }
  int GetInsertMode() const { return m_insertMode; }
  void SetNegativeOrder(int order) { m_negativeOrder = order; }
  void SetPrefix(const char* text) { m_prefix = text != nullptr ? text : ""; }
  void SetSuffix(const char* text) { m_suffix = text != nullptr ? text : ""; }

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  void PadInteger(int intCount);
  void ResetValue();
  void BuildDisplay();
  void ShowDisplay(bool notify);
  std::string ValueChars(int from, int to, bool forClipboard) const;
  void GetValueSel(int* start, int* end) const;
  void SetValueSel(int start, int end);
  void AutoAdvance(int start, int end);
  void MoveFocus(bool previous);
  bool ReadOnly() const;
  void NotifyChange();
  bool ApplyEdit(const std::string& text, int caretIndex);
  void TypeDigit(char c);
  void DeleteValue(bool backwards);
  void Paste();
  void Copy();
  bool OnKeyDown(WPARAM vk);
  int PointIndex() const;
  std::string GetPlainText() const;

  std::vector<CXrNumericData> m_display;
  std::vector<CXrNumericData> m_values;
  std::string m_prefix, m_suffix, m_separator = " ";
  int m_autoAdvance = 0;
  int m_insertMode = 1;
  int m_negative = 0;
  int m_affixBlanks = 1;
  int m_maxIntDigits = -1;
  int m_groupSize = 3;
  int m_decimals = 2;
  COLORREF m_negativeColour = RGB(255, 0, 0);
  COLORREF m_textColour;
  char m_minus = '-';
  char m_decimal = '.';
  int m_leadingZeroStyle = 21;
  int m_bracketStyle = 10;
  int m_negativeOrder = 5;
  int m_widthStyle = 33;
  char m_buffer[256] = {};
  int m_settingText = 0;
};
