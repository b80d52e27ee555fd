/*
 * Keeps the number as a list of items (digits, '#' placeholders and at most one point) in
 * m_values, and builds from it m_display, the shown text with prefix, suffix, group separators and
 * sign. Every change goes through SetValueText, which checks a value string, rebuilds both lists
 * and writes the display into the edit; a rejected edit is undone by re-applying the old value
 * text without notifying. Key, character and clipboard handlers work in value indices, and
 * GetValueSel and SetValueSel convert to and from display positions. m_settingText marks the
 * control's own writes so the text overrides in WindowProc and the change-notice filter in
 * OnChildNotify let them through.
 */
#include "controls/edits/XrMaskedEdit.h"

#include <cstdlib>
#include <cstring>

#include "base/SafeText.h"
#include "controls/edits/ClipboardText.h"

namespace {
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
// GetKeyState sets the high bit while the key is down, which makes the result negative.
bool KeyHeld(int vk) {
  return ::GetKeyState(vk) < 0;
}
// The longest text the control takes in one piece.
constexpr size_t kMaxText = 255;
}  // namespace

// ResetValue and BuildDisplay run before any window exists, so m_display is valid from the start;
// ShowDisplay does nothing until m_hWnd is set.
CXrMaskedEdit::CXrMaskedEdit() : m_textColour(::GetSysColor(COLOR_WINDOWTEXT)) {
  ResetValue();
  BuildDisplay();
}

bool CXrMaskedEdit::Create(DWORD style, const RECT& rc, HWND parent, int id) {
  HWND hwnd = ::CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", style, rc.left, rc.top, rc.right - rc.left,
                                rc.bottom - rc.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetResourceInstance(), nullptr);
  return hwnd != nullptr && Subclass(hwnd);
}

// The existing text is read through Default, not through this class's WM_GETTEXT override. Empty
// or unparsable text gives the empty value.
bool CXrMaskedEdit::Subclass(HWND hwnd) {
  if (!SubclassWindow(hwnd)) return false;
  char text[kMaxText + 1] = {};
  Default(WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
  if (text[0] == '\0' || !SetValueText(text, 0, 0)) SetValueText("", 0, 0);
  return true;
}

int CXrMaskedEdit::PointIndex() const {
  for (size_t i = 0; i < m_values.size(); ++i)
    if (m_values[i].kind == CXrNumericData::kPoint) return static_cast<int>(i);
  return -1;
}

// With m_widthStyle 34, placeholders are inserted at the front until the integer part has
// m_maxIntDigits items: with a maximum of 4 and one digit, three '#' come first. With
// m_leadingZeroStyle 21, an empty integer part gets one placeholder, so a 0 shows before the
// point.
void CXrMaskedEdit::PadInteger(int intCount) {
  if (m_widthStyle == 34 && m_maxIntDigits > 0) {
    while (intCount < m_maxIntDigits) {
      m_values.insert(m_values.begin(), CXrNumericData{CXrNumericData::kPlaceholder, '#'});
      ++intCount;
    }
  }
  if (m_leadingZeroStyle == 21 && intCount == 0)
    m_values.insert(m_values.begin(), CXrNumericData{CXrNumericData::kPlaceholder, '#'});
}

// With m_decimals 2 and neither padding style, the value is point, #, # and displays as .00.
void CXrMaskedEdit::ResetValue() {
  m_values.clear();
  PadInteger(0);
  if (m_decimals > 0) {
    m_values.push_back({CXrNumericData::kPoint, m_decimal});
    for (int i = 0; i < m_decimals; ++i) m_values.push_back({CXrNumericData::kPlaceholder, '#'});
  }
}

// Every character is checked before any state changes, so a rejected text leaves the value as it
// was. Only digits, '#' and m_decimal pass, with at most one point. With keepSign set, m_negative
// is kept and a leading minus is not skipped, so it fails the check.
int CXrMaskedEdit::SetValueText(const char* text, int keepSign, int notify) {
  if (text == nullptr) return 0;
  std::string input(text, strnlen(text, kMaxText));
  size_t at = 0;
  int negative = m_negative;
  if (!keepSign) {
    negative = !input.empty() && input[0] == m_minus;
    if (negative) at = 1;
  }
  int points = 0;
  for (size_t i = at; i < input.size(); ++i) {
    char c = input[i];
    if (c == m_decimal) {
      ++points;
    } else if (!IsDigit(c) && c != '#') {
      return 0;
    }
  }
  if (points > 1) return 0;

  m_negative = negative;
  m_values.clear();
  while (at < input.size() && input[at] == '0') ++at;
  bool seenPoint = false;
  int intCount = 0, decCount = 0;
  for (; at < input.size(); ++at) {
    char c = input[at];
    if (c == m_decimal) {
      // The integer part is complete once the point is met, so padding goes in front of it there.
      // With no decimals the point is not stored, and the digits after it are dropped because
      // decCount can never be below m_decimals.
      PadInteger(intCount);
      if (m_decimals > 0) m_values.push_back({CXrNumericData::kPoint, m_decimal});
      seenPoint = true;
      continue;
    }
    CXrNumericData item = IsDigit(c) ? CXrNumericData{CXrNumericData::kDigit, c}
                                     : CXrNumericData{CXrNumericData::kPlaceholder, '#'};
    if (!seenPoint) {
      // A negative m_maxIntDigits means no limit. Otherwise extra integer digits are dropped: with
      // a maximum of 3, "12345" keeps 1, 2, 3.
      if (m_maxIntDigits < 0 || intCount < m_maxIntDigits) {
        m_values.push_back(item);
        ++intCount;
      }
    } else if (decCount < m_decimals) {
      m_values.push_back(item);
      ++decCount;
    }
  }
  // Missing decimals become trailing placeholders: "7.5" with 2 decimals gives 7, point, 5, # and
  // shows 7.50.
  if (seenPoint) {
    for (; decCount < m_decimals; ++decCount) m_values.push_back({CXrNumericData::kPlaceholder, '#'});
  } else {
    PadInteger(intCount);
    if (m_decimals > 0) {
      m_values.push_back({CXrNumericData::kPoint, m_decimal});
      for (int i = 0; i < m_decimals; ++i) m_values.push_back({CXrNumericData::kPlaceholder, '#'});
    }
  }
  // With m_widthStyle 33, leading placeholders are removed except one standing directly before the
  // point; m_leadingZeroStyle 20 removes that one as well.
  if (m_widthStyle == 33) {
    while (m_values.size() > 1 && m_values[0].kind == CXrNumericData::kPlaceholder &&
           m_values[1].kind != CXrNumericData::kPoint)
      m_values.erase(m_values.begin());
    if (m_leadingZeroStyle == 20 && m_values.size() > 1 && m_values[0].kind == CXrNumericData::kPlaceholder &&
        m_values[1].kind == CXrNumericData::kPoint)
      m_values.erase(m_values.begin());
  }
  if (m_values.empty()) ResetValue();
  // A zero digit left at the front is stored as a placeholder; it still shows as 0.
  if (m_values[0].kind == CXrNumericData::kDigit && m_values[0].ch == '0')
    m_values[0] = {CXrNumericData::kPlaceholder, '#'};

  BuildDisplay();
  // The colour follows the sign flag even when all digits are zero, while the shown sign
  // (IsNegative) needs a nonzero digit.
  m_textColour = m_negative ? m_negativeColour : ::GetSysColor(COLOR_WINDOWTEXT);
  ShowDisplay(notify != 0);
  return 1;
}

// A negative zero is not treated as negative.
bool CXrMaskedEdit::IsNegative() const {
  if (!m_negative) return false;
  for (const CXrNumericData& item : m_values)
    if (item.kind == CXrNumericData::kDigit && item.ch != '0') return true;
  return false;
}

void CXrMaskedEdit::BuildDisplay() {
  std::vector<CXrNumericData> number;
  const int point = PointIndex();
  const int d = point >= 0 ? point : static_cast<int>(m_values.size());
  // A group size that is not positive falls back to 3.
  const int g = m_groupSize > 0 ? m_groupSize : 3;
  // The counter is seeded so that separators fall every g integer digits counted back from the
  // point. With d 5 and g 3 it starts at 1 and reaches 3 after the second item, giving 12,345; no
  // separator follows the last integer digit because copied must stay below d.
  int counter = d % g == 0 ? 0 : g - d % g;
  int copied = 0;
  for (const CXrNumericData& item : m_values) {
    CXrNumericData shown = item;
    // Placeholders show as '0'.
    if (item.kind == CXrNumericData::kPlaceholder) shown.ch = '0';
    if (item.kind == CXrNumericData::kPoint) shown.ch = m_decimal;
    number.push_back(shown);
    ++copied;
    if (copied <= d && ++counter == g && copied < d) {
      for (char c : m_separator) number.push_back({CXrNumericData::kSeparator, c});
      counter = 0;
    }
  }
  std::vector<CXrNumericData> prefix, suffix;
  // Blanks are added only next to a prefix or suffix that is present.
  if (!m_prefix.empty()) {
    for (char c : m_prefix) prefix.push_back({CXrNumericData::kPrefix, c});
    for (int i = 0; i < m_affixBlanks; ++i) prefix.push_back({CXrNumericData::kBlank, ' '});
  }
  if (!m_suffix.empty()) {
    for (int i = 0; i < m_affixBlanks; ++i) suffix.push_back({CXrNumericData::kBlank, ' '});
    for (char c : m_suffix) suffix.push_back({CXrNumericData::kSuffix, c});
  }
  m_display.clear();
  auto append = [this](const std::vector<CXrNumericData>& part) {
    m_display.insert(m_display.end(), part.begin(), part.end());
  };
  if (!IsNegative()) {
    append(prefix);
    append(number);
    append(suffix);
    return;
  }
  // An order outside 0..7 is treated as 5: sign, prefix, number, suffix. Brackets are possible
  // only for orders 0 to 3; other bracket styles, and every order from 4 up, use the minus sign
  // with no closing mark.
  const int order = m_negativeOrder >= 0 && m_negativeOrder <= 7 ? m_negativeOrder : 5;
  char open = m_minus, close = 0;
  if (order <= 3) {
    switch (m_bracketStyle) {
      case 10: open = '(', close = ')'; break;
      case 11: open = '{', close = '}'; break;
      case 12: open = '[', close = ']'; break;
      default: open = m_minus; break;
    }
  }
  const std::vector<CXrNumericData> o = {{CXrNumericData::kSign, open}};
  std::vector<CXrNumericData> c;
  if (close != 0) c.push_back({CXrNumericData::kSign, close});
  // For example, order 1 with bracket style 10 and prefix "$" gives ($12.00).
  switch (order) {
    case 0: append(prefix), append(o), append(number), append(c), append(suffix); break;
    case 1: append(o), append(prefix), append(number), append(c), append(suffix); break;
    case 2: append(o), append(prefix), append(number), append(suffix), append(c); break;
    case 3: append(prefix), append(o), append(number), append(suffix), append(c); break;
    case 4: append(prefix), append(o), append(number), append(suffix); break;
    case 5: append(o), append(prefix), append(number), append(suffix); break;
    case 6: append(prefix), append(number), append(o), append(suffix); break;
    default: append(prefix), append(number), append(suffix), append(o); break;
  }
}

std::string CXrMaskedEdit::GetDisplayText() const {
  std::string text;
  for (const CXrNumericData& item : m_display) text += item.ch;
  return text;
}

// This is the internal form, with '#' for placeholders and no sign; SetValueText with keepSign
// re-reads it exactly, which the undo paths rely on.
std::string CXrMaskedEdit::GetValueText() const {
  std::string text;
  for (const CXrNumericData& item : m_values) {
    if (item.kind == CXrNumericData::kPlaceholder)
      text += '#';
    else if (item.kind == CXrNumericData::kPoint)
      text += m_decimal;
    else
      text += item.ch;
  }
  return text;
}

// This is what WM_GETTEXT reports. Point, #, 5 with the sign set gives -0.05: a minus only when
// IsNegative holds, a 0 before a leading point, and placeholders as 0.
std::string CXrMaskedEdit::GetPlainText() const {
  std::string text;
  if (IsNegative()) text += m_minus;
  if (!m_values.empty() && m_values[0].kind == CXrNumericData::kPoint) text += '0';
  for (const CXrNumericData& item : m_values)
    text += item.kind == CXrNumericData::kPlaceholder ? '0'
            : item.kind == CXrNumericData::kPoint     ? m_decimal
                                                      : item.ch;
  return text;
}

// Raising m_settingText lets WM_SETTEXT pass to the edit and makes OnChildNotify swallow the
// edit's own EN_CHANGE and EN_UPDATE; the parent then gets at most one EN_CHANGE, and only when
// notify is set.
void CXrMaskedEdit::ShowDisplay(bool notify) {
  if (m_hWnd == nullptr) return;
  std::string text = GetDisplayText();
  ++m_settingText;
  Default(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  --m_settingText;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  if (notify) NotifyChange();
}

int CXrMaskedEdit::ValueCount() const {
  return static_cast<int>(m_values.size());
}

// Counts the value items that stand before display position pos; separators, sign, prefix and
// suffix do not count.
int CXrMaskedEdit::DisplayToValue(int pos) const {
  int count = 0;
  for (int i = 0; i < pos && i < static_cast<int>(m_display.size()); ++i)
    if (m_display[i].IsValue()) ++count;
  return count;
}

// An index past the last value item maps just after that item, so the caret never lands in a
// suffix or closing sign; with no value items it maps to 0.
int CXrMaskedEdit::ValueToDisplay(int index) const {
  int count = 0, after = 0;
  for (int i = 0; i < static_cast<int>(m_display.size()); ++i) {
    if (!m_display[i].IsValue()) continue;
    if (count == index) return i;
    ++count;
    after = i + 1;
  }
  return after;
}

void CXrMaskedEdit::GetValueSel(int* start, int* end) const {
  DWORD s = 0, e = 0;
  ::SendMessageA(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  *start = DisplayToValue(static_cast<int>(s));
  *end = DisplayToValue(static_cast<int>(e));
}

void CXrMaskedEdit::SetValueSel(int start, int end) {
  // Default goes straight to the edit, past this class's EM_SETSEL handling.
  Default(EM_SETSEL, ValueToDisplay(start), ValueToDisplay(end));
  AutoAdvance(start, end);
}

void CXrMaskedEdit::AutoAdvance(int start, int end) {
  // A collapsed caret at the end of the value in the focused box moves on to the next tab stop.
  if (m_autoAdvance && start == end && end >= ValueCount() && ::GetFocus() == m_hWnd) MoveFocus(false);
}

void CXrMaskedEdit::MoveFocus(bool previous) {
  HWND parent = ::GetParent(m_hWnd);
  HWND next = parent != nullptr ? ::GetNextDlgTabItem(parent, m_hWnd, previous) : nullptr;
  if (next != nullptr && next != m_hWnd) {
    ::SetFocus(next);
    ::PostMessageA(next, EM_SETSEL, 0, -1);
  }
}

bool CXrMaskedEdit::ReadOnly() const {
  return (::GetWindowLongA(m_hWnd, GWL_STYLE) & ES_READONLY) != 0;
}

void CXrMaskedEdit::NotifyChange() {
  HWND parent = ::GetParent(m_hWnd);
  if (parent == nullptr) return;
  ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), EN_CHANGE),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

// Placeholders become '0' for the clipboard and '#' otherwise, the form SetValueText reads.
std::string CXrMaskedEdit::ValueChars(int from, int to, bool forClipboard) const {
  std::string text;
  for (int i = from; i < to && i < static_cast<int>(m_values.size()); ++i) {
    const CXrNumericData& item = m_values[i];
    if (item.kind == CXrNumericData::kPlaceholder)
      text += forClipboard ? '0' : '#';
    else if (item.kind == CXrNumericData::kPoint)
      text += m_decimal;
    else
      text += item.ch;
  }
  return text;
}

bool CXrMaskedEdit::ApplyEdit(const std::string& text, int caretIndex) {
  const std::string old = GetValueText();
  if (!SetValueText(text.c_str(), 1, 1)) {
    SetValueText(old.c_str(), 1, 0);
    return false;
  }
  if (caretIndex > ValueCount()) caretIndex = ValueCount();
  SetValueSel(caretIndex, caretIndex);
  return true;
}

// A selection is replaced by the digit in place of its first non-point character; points inside it
// stay and everything else in it goes. In 12.34 with 2.3 selected, typing 9 gives 19.4, shown as
// 19.40, with the caret after the 9.
void CXrMaskedEdit::TypeDigit(char c) {
  int start, end;
  GetValueSel(&start, &end);
  std::string value = GetValueText();
  if (start != end) {
    std::string text = value.substr(0, start);
    bool placed = false;
    for (int i = start; i < end && i < static_cast<int>(value.size()); ++i) {
      if (!placed && value[i] != m_decimal) {
        text += c;
        placed = true;
      } else if (value[i] == m_decimal) {
        text += m_decimal;
      }
    }
    if (!placed) text += c;
    text += value.substr(end);
    ApplyEdit(text, start + 1);
    return;
  }
  const int i = start;
  // In overwrite mode a digit typed on the point only steps past it.
  if (i < static_cast<int>(m_values.size()) && m_values[i].kind == CXrNumericData::kPoint && !m_insertMode) {
    SetValueSel(i + 1, i + 1);
    return;
  }
  const bool onPlaceholder =
      i < static_cast<int>(m_values.size()) && m_values[i].kind == CXrNumericData::kPlaceholder;
  std::string text = value;
  // Insert mode inserts, except on a placeholder, which is overwritten as in overwrite mode.
  if (m_insertMode && !onPlaceholder) {
    text.insert(static_cast<size_t>(i), 1, c);
  } else if (i < static_cast<int>(m_values.size())) {
    if (m_values[i].kind == CXrNumericData::kPoint) {
      SetValueSel(i + 1, i + 1);
      return;
    }
    text[i] = c;
  } else {
    text += c;
  }
  // The number's length in front of the caret may change (leading zeros go):
  // count the caret from the value's end.
  const int fromEnd = static_cast<int>(value.size()) - i;
  const std::string old = GetValueText();
  if (!SetValueText(text.c_str(), 1, 1)) {
    SetValueText(old.c_str(), 1, 0);
    return;
  }
  int caret = m_insertMode && !onPlaceholder ? ValueCount() - fromEnd : i + 1;
  if (caret < 0) caret = 0;
  if (caret > ValueCount()) caret = ValueCount();
  SetValueSel(caret, caret);
}

// A single deletion keeps the caret the same distance from the value's end, since leading items
// may vanish. In the decimals the caret stays at the deleted position instead, because their count
// is fixed: deleting the 4 of 123.45 gives 123.5#, caret at 4.
void CXrMaskedEdit::DeleteValue(bool backwards) {
  int start, end;
  GetValueSel(&start, &end);
  std::string value = GetValueText();
  if (start == end) {
    int at = backwards ? start - 1 : start;
    if (at < 0 || at >= static_cast<int>(value.size())) return;
    if (value[at] == m_decimal) {
      // The point stays; Backspace only steps over it.
      if (backwards) SetValueSel(at, at);
      return;
    }
    const int fromEnd = static_cast<int>(value.size()) - (at + 1);
    value.erase(static_cast<size_t>(at), 1);
    const std::string old = GetValueText();
    if (!SetValueText(value.c_str(), 1, 1)) {
      SetValueText(old.c_str(), 1, 0);
      return;
    }
    int caret = ValueCount() - fromEnd;
    const int point = PointIndex();
    if (point >= 0 && at > point) caret = at;
    if (caret < 0) caret = 0;
    SetValueSel(caret, caret);
    return;
  }
  // A deleted range keeps any point it held, so the decimal layout survives.
  std::string text = value.substr(0, start);
  for (int i = start; i < end && i < static_cast<int>(value.size()); ++i)
    if (value[i] == m_decimal) text += m_decimal;
  text += value.substr(end);
  ApplyEdit(text, start);
}

void CXrMaskedEdit::Copy() {
  int start, end;
  GetValueSel(&start, &end);
  // With nothing selected, nothing is copied.
  if (start == end) return;
  WriteClipboardText(m_hWnd, ValueChars(start, end, true));
}

void CXrMaskedEdit::Paste() {
  if (ReadOnly()) return;
  std::string clip;
  if (!ReadClipboardText(m_hWnd, &clip)) return;
  if (clip.size() > kMaxText) clip.resize(kMaxText);
  int start, end;
  GetValueSel(&start, &end);
  const int count = ValueCount();
  // No selection, or everything selected, replaces the whole value with the clipboard text, sign
  // included. Otherwise the text is spliced into the value with the current minus in front, since
  // keepSign 0 reads the sign from the text.
  const bool whole = start == end || (start == 0 && end >= count);
  std::string text;
  if (whole) {
    text = clip;
  } else {
    const std::string value = ValueChars(0, count, true);
    text = (IsNegative() ? std::string(1, m_minus) : std::string()) + value.substr(0, start) + clip +
           value.substr(end);
  }
  const std::string old = GetValueText();
  const int oldNegative = m_negative;
  if (!SetValueText(text.c_str(), 0, 1)) {
    // m_negative is restored before the undo, which keeps the sign.
    m_negative = oldNegative;
    SetValueText(old.c_str(), 1, 0);
    return;
  }
  const int point = PointIndex();
  SetValueSel(point >= 0 ? point : ValueCount(), point >= 0 ? point : ValueCount());
}

// True means handled, and WindowProc then skips the edit's own handling. Copy, Tab, Home and End
// also work in a read-only box; Ctrl+Insert copies before the Insert key can toggle insert mode.
bool CXrMaskedEdit::OnKeyDown(WPARAM vk) {
  const bool ctrl = KeyHeld(VK_CONTROL), shift = KeyHeld(VK_SHIFT);
  if (ctrl && (vk == 'C' || vk == VK_INSERT)) {
    Copy();
    return true;
  }
  switch (vk) {
    case VK_TAB: MoveFocus(shift); return true;
    case VK_HOME:
    case VK_END: {
      int start, end;
      GetValueSel(&start, &end);
      const int to = vk == VK_HOME ? 0 : ValueCount();
      if (shift)
        SetValueSel(vk == VK_HOME ? end : start, to);
      else
        SetValueSel(to, to);
      return true;
    }
    default: break;
  }
  if (ReadOnly()) return false;
  switch (vk) {
    case VK_INSERT:
      if (shift) {
        Paste();
      } else if (!ctrl) {
        m_insertMode = !m_insertMode;
      }
      return true;
    case VK_BACK: DeleteValue(true); return true;
    case VK_DELETE: DeleteValue(false); return true;
    default: break;
  }
  if (ctrl && vk == 'V') {
    Paste();
    return true;
  }
  return false;
}

// The colour set here is replaced at the next SetValueText.
COLORREF CXrMaskedEdit::SetTextColour(COLORREF colour) {
  COLORREF old = m_textColour;
  m_textColour = colour;
  if (m_hWnd != nullptr) Invalidate(TRUE);
  return old;
}

double CXrMaskedEdit::GetAmount() {
  m_buffer[0] = '\0';
  // GetWindowTextA goes through the WM_GETTEXT override, so atof reads the plain text.
  if (m_hWnd != nullptr) ::GetWindowTextA(m_hWnd, m_buffer, sizeof(m_buffer));
  return std::atof(m_buffer);
}

bool CXrMaskedEdit::SetAmount(double value) {
  // Two decimals; a negative or too long result fails. With a window the text goes through the
  // WM_SETTEXT override, which parses and notifies; without one it is parsed without notifying.
  int len = SafeFormat(m_buffer, sizeof(m_buffer), "%.2f", value);
  if (len < 0 || len >= static_cast<int>(sizeof(m_buffer))) return false;
  if (m_hWnd == nullptr) return SetValueText(m_buffer, 0, 0) != 0;
  return ::SetWindowTextA(m_hWnd, m_buffer) != FALSE;
}

bool CXrMaskedEdit::OnChildNotify(UINT msg, WPARAM wp, LPARAM /*lp*/, LRESULT* result) {
  if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORSTATIC) {
    HDC dc = reinterpret_cast<HDC>(wp);
    ::SetTextColor(dc, m_textColour);
    ::SetBkMode(dc, TRANSPARENT);
    *result = reinterpret_cast<LRESULT>(
        ::GetSysColorBrush(msg == WM_CTLCOLOREDIT && !ReadOnly() ? COLOR_WINDOW : COLOR_3DFACE));
    return true;
  }
  // The edit's own change notices while the control sets its text are not
  // the user's: the control tells its parent itself.
  if (msg == WM_COMMAND && m_settingText > 0 && (HIWORD(wp) == EN_CHANGE || HIWORD(wp) == EN_UPDATE)) {
    *result = 0;
    return true;
  }
  return false;
}

LRESULT CXrMaskedEdit::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // NoteKey runs first so the base class forgets the focus selection once a key arrives.
  NoteKey(msg);
  switch (msg) {
    case WM_SETTEXT: {
      if (m_settingText > 0) break;
      const char* text = reinterpret_cast<const char*>(lp);
      // Text equal to the current display is left to the edit, since the prefix and separators in
      // it would not parse.
      if (text != nullptr && GetDisplayText() == text) break;
      return SetValueText(text, 0, 1) ? TRUE : FALSE;
    }
    case WM_GETTEXT: {
      if (m_settingText > 0) break;
      char* out = reinterpret_cast<char*>(lp);
      if (out == nullptr || wp == 0) return 0;
      const std::string text = GetPlainText();
      // wp counts the terminator, so at most wp-1 characters are copied.
      size_t n = text.size() < wp - 1 ? text.size() : wp - 1;
      std::memcpy(out, text.c_str(), n);
      out[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      if (m_settingText > 0) break;
      return static_cast<LRESULT>(GetPlainText().size());
    case WM_KEYDOWN:
      if (OnKeyDown(wp)) return 0;
      break;
    case WM_CHAR: {
      const char c = static_cast<char>(wp);
      if (ReadOnly()) return 0;
      // Letters and the minus sign are ignored; '.' or ',' jumps the caret past the point.
      if (IsDigit(c)) {
        TypeDigit(c);
      } else if (c == '.' || c == ',') {
        const int point = PointIndex();
        if (point >= 0) SetValueSel(point + 1, point + 1);
      }
      return 0;
    }
    case EM_SETSEL: {
      // Outside callers give display positions: -1 for the start means 0, -1 for the end means the
      // whole value, and both are clamped to the value items.
      int start = static_cast<int>(wp), end = static_cast<int>(lp);
      if (start == -1) start = 0;
      const int count = ValueCount();
      int startIndex = DisplayToValue(start);
      int endIndex = (end == -1 || DisplayToValue(end) >= count) ? count : DisplayToValue(end);
      if (startIndex > count) startIndex = count;
      const LRESULT r = Default(EM_SETSEL, ValueToDisplay(startIndex), ValueToDisplay(endIndex));
      AutoAdvance(startIndex, endIndex);
      return r;
    }
    case WM_LBUTTONDBLCLK: SetValueSel(0, ValueCount()); return 0;
    case WM_COPY: Copy(); return 0;
    case WM_CUT:
      Copy();
      if (!ReadOnly()) DeleteValue(false);
      return 0;
    case WM_CLEAR:
      if (!ReadOnly()) DeleteValue(false);
      return 0;
    case WM_PASTE: Paste(); return 0;
    default: break;
  }
  return CToolTipEdit::WindowProc(msg, wp, lp);
}
