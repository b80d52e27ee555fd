/*
 * Keeps a right-aligned edit's text in m_text and rewrites it itself on each key, paste or cut.
 * With m_fill 0 the text is a number: index 0 holds the sign (a blank or '-'), followed by digits,
 * optional group blanks and a point, all rebuilt by SetDoubleValue from the parsed value. With a
 * fill character the text is a digit string padded to m_totalDigits. Each change runs Reformat,
 * whose Analyse refreshes the cached length, point index and digit counts before ShowText.
 * NotifyChange then sends the parent a single EN_CHANGE, while the edit's own notices during
 * ShowText are swallowed.
 */
#include "controls/edits/NumericEdit.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/SafeText.h"
#include "controls/edits/ClipboardText.h"

namespace {
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool KeyHeld(int vk) {
  return ::GetKeyState(vk) < 0;
}
}  // namespace

CNumericEdit::CNumericEdit() {
  // The default of 9 characters with 2 decimals leaves 9 - 2 - 1 = 6 integer digits, in number
  // mode.
  SetFormat(9, 2, 0);
}

bool CNumericEdit::Create(DWORD style, const RECT& rc, HWND parent, int id) {
  HWND hwnd = ::CreateWindowExA(
      WS_EX_CLIENTEDGE, "EDIT", "", style | ES_RIGHT, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
      parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetResourceInstance(), nullptr);
  if (hwnd == nullptr) return false;
  // The window is made with ES_RIGHT already, so Subclass keeps it rather than making another.
  return Subclass(hwnd);
}

namespace {
// An edit takes its alignment only when it is made (a style changed later
// is kept but not followed): a left-aligned edit is made again, with
// ES_RIGHT, in its place: the same id, styles, size, font, text and tab
// position. Answers the edit to use (the old one when no new one could be
// made).
HWND RemakeRightAligned(HWND edit) {
  HWND parent = ::GetParent(edit);
  const DWORD style = static_cast<DWORD>(::GetWindowLongA(edit, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongA(edit, GWL_EXSTYLE));
  RECT rc = {};
  ::GetWindowRect(edit, &rc);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
  char text[256] = {};
  ::GetWindowTextA(edit, text, sizeof(text));
  HWND made = ::CreateWindowExA(exStyle, "EDIT", text, (style & ~static_cast<DWORD>(ES_CENTER)) | ES_RIGHT,
                                rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(::GetDlgCtrlID(edit))),
                                GetResourceInstance(), nullptr);
  if (made == nullptr) return edit;
  ::SendMessageA(made, WM_SETFONT, ::SendMessageA(edit, WM_GETFONT, 0, 0), FALSE);
  ::SetWindowPos(made, edit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The SetWindowPos above puts the new edit right after the old one in the Z order, which keeps
  // its tab position. Focus is checked before DestroyWindow takes it away.
  const bool focused = ::GetFocus() == edit;
  ::DestroyWindow(edit);
  if (focused) ::SetFocus(made);
  return made;
}
}  // namespace

bool CNumericEdit::Subclass(HWND hwnd) {
  if (hwnd != nullptr && !(::GetWindowLongA(hwnd, GWL_STYLE) & ES_RIGHT)) hwnd = RemakeRightAligned(hwnd);
  if (!SubclassWindow(hwnd)) return false;
  ShowText();
  return true;
}

void CNumericEdit::SetFormat(int totalDigits, int decimals, char fill) {
  // SetFormat(5, 7, 0) gives 4 decimals and 5 - 4 - 1 = 0 integer digits, which is raised to 1.
  if (totalDigits < 1) totalDigits = 1;
  if (totalDigits > 60) totalDigits = 60;
  if (decimals < 0) decimals = 0;
  if (decimals >= totalDigits) decimals = totalDigits - 1;
  m_totalDigits = totalDigits;
  m_decimals = decimals;
  m_intDigits = totalDigits - decimals - (decimals > 0 ? 1 : 0);
  if (m_intDigits < 1) m_intDigits = 1;
  m_fill = fill;
  m_text[0] = '\0';
  Analyse();
  m_signAllowed = 1;
  if (m_fill != 0)
    ShowText();
  else
    SetDoubleValue(0.0, 0);
}

void CNumericEdit::Analyse() {
  m_length = static_cast<int>(std::strlen(m_text));
  const char* point = std::strchr(m_text, '.');
  m_point = point != nullptr ? static_cast<int>(point - m_text) : -1;
  const int intEnd = m_point >= 0 ? m_point : m_length;
  m_intCount = 0;
  m_groupBlanks = 0;
  // Index 0 is the sign and is not counted: " 1 234.50" gives length 9, point 6, four integer
  // digits and one group blank.
  for (int i = 1; i < intEnd; ++i) {
    if (IsDigit(m_text[i])) ++m_intCount;
    if (m_text[i] == ' ') ++m_groupBlanks;
  }
}

void CNumericEdit::ShowText() {
  if (m_hWnd == nullptr) return;
  // This is a counter rather than a flag, so nested calls stay covered; OnChildNotify swallows the
  // edit's notices while it is above zero.
  ++m_settingText;
  ::SetWindowTextA(m_hWnd, m_text);
  --m_settingText;
}

bool CNumericEdit::OnChildNotify(UINT msg, WPARAM wp, LPARAM /*lp*/, LRESULT* result) {
  // The edit's own notices while the control formats its text: the control
  // tells its parent once, after the whole change.
  if (msg == WM_COMMAND && m_settingText > 0 && (HIWORD(wp) == EN_CHANGE || HIWORD(wp) == EN_UPDATE)) {
    *result = 0;
    return true;
  }
  return false;
}

bool CNumericEdit::SetDoubleValue(double value, int negative) {
  char formatted[64];
  // The space flag puts a blank where a positive value has no sign, so index 0 is always the sign:
  // 1234.5 with 2 decimals gives " 1234.50".
  int len = SafeFormat(formatted, sizeof(formatted), "% 0.*f", m_decimals, value);
  if (len < 0 || len >= static_cast<int>(sizeof(formatted))) return false;
  // Lets a minus stay that the value alone cannot carry, as on zero.
  if (negative || value < 0) formatted[0] = '-';
  std::string text = formatted;
  if (m_grouping) {
    size_t intEnd = text.find('.');
    if (intEnd == std::string::npos) intEnd = text.size();
    int count = 0;
    // Walks left from the point, inserting a blank after every third digit that has another digit
    // before it: " 1234567.00" becomes " 1 234 567.00".
    for (size_t i = intEnd; i-- > 1;) {
      if (!IsDigit(text[i])) break;
      if (++count % 3 == 0 && i > 1 && IsDigit(text[i - 1])) text.insert(i, " ");
    }
  }
  // A result that is too long returns false and leaves the old text shown.
  if (text.size() >= sizeof(m_text)) return false;
  std::memcpy(m_text, text.c_str(), text.size() + 1);
  Analyse();
  ShowText();
  return true;
}

const char* CNumericEdit::DigitsOnly() {
  int out = 0;
  for (int i = 0; m_text[i] != '\0' && out < static_cast<int>(sizeof(m_scratch)) - 1; ++i) {
    char c = m_text[i];
    // Blanks go, and a minus is kept only at index 0: "-1 234.50" reads as "-1234.50". The result
    // lives in m_scratch until the next call.
    if (IsDigit(c) || c == '.' || (c == '-' && i == 0)) m_scratch[out++] = c;
  }
  m_scratch[out] = '\0';
  return m_scratch;
}

double CNumericEdit::GetDoubleValue() {
  return std::atof(DigitsOnly());
}

int CNumericEdit::GetIntValue() {
  return std::atoi(DigitsOnly());
}

bool CNumericEdit::SetValueText(const char* text) {
  if (text == nullptr) return false;
  char digits[64];
  int out = 0;
  for (int i = 0; text[i] != '\0' && out < static_cast<int>(sizeof(digits)) - 1; ++i) {
    char c = text[i];
    // In number mode a minus counts only as the input's first character; a fill-mode edit keeps
    // digits alone.
    if (IsDigit(c) || (m_fill == 0 && (c == '.' || (c == '-' && i == 0)))) digits[out++] = c;
  }
  digits[out] = '\0';
  if (m_fill == 0) return SetDoubleValue(std::atof(digits), digits[0] == '-');
  // Digit-string mode: the last digits that fit, right-aligned and padded.
  const char* from = digits;
  // With 5 characters and fill '0', "1234567" keeps "34567" and "12" becomes "00012".
  if (out > m_totalDigits) from += out - m_totalDigits;
  int len = static_cast<int>(std::strlen(from));
  int pad = m_totalDigits - len;
  for (int i = 0; i < pad; ++i) m_text[i] = m_fill;
  std::memcpy(m_text + pad, from, len + 1);
  Analyse();
  ShowText();
  return true;
}

bool CNumericEdit::Reformat() {
  if (m_fill != 0) {
    Analyse();
    ShowText();
    return true;
  }
  // The sign is passed on so that a minus survives a zero value.
  const bool negative = m_text[0] == '-';
  return SetDoubleValue(std::atof(DigitsOnly()), negative ? 1 : 0);
}

void CNumericEdit::GetSel(int* start, int* end) const {
  DWORD s = 0, e = 0;
  ::SendMessageA(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  *start = static_cast<int>(s);
  *end = static_cast<int>(e);
}

void CNumericEdit::SetCaret(int pos) const {
  if (pos < 0) pos = 0;
  if (pos > m_length) pos = m_length;
  ::SendMessageA(m_hWnd, EM_SETSEL, pos, pos);
}

bool CNumericEdit::ReadOnly() const {
  return (::GetWindowLongA(m_hWnd, GWL_STYLE) & ES_READONLY) != 0;
}

void CNumericEdit::NotifyChange() {
  // The parent is looked up once and kept in m_notify.
  if (m_notify == nullptr) m_notify = ::GetParent(m_hWnd);
  if (m_notify == nullptr) return;
  const int id = ::GetDlgCtrlID(m_hWnd);
  ::SendMessageA(m_notify, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(m_hWnd));
}

void CNumericEdit::MoveFocus(bool previous) {
  HWND parent = ::GetParent(m_hWnd);
  HWND next = parent != nullptr ? ::GetNextDlgTabItem(parent, m_hWnd, previous) : nullptr;
  if (next == nullptr || next == m_hWnd) return;
  ::SetFocus(next);
  ::PostMessageA(next, EM_SETSEL, 0, -1);
}

int CNumericEdit::DigitsBefore(int pos) const {
  int count = 0;
  // Counts the digits in [1, pos), so position 4 of " 1 234.50" has two digits before it.
  // PositionAfterDigits is its inverse, which keeps the caret behind the same digit after the
  // blanks move.
  for (int i = 1; i < pos && i < m_length; ++i)
    if (IsDigit(m_text[i])) ++count;
  return count;
}

int CNumericEdit::PositionAfterDigits(int digits) const {
  if (digits <= 0) return 1;
  int count = 0;
  for (int i = 1; i < m_length; ++i) {
    if (IsDigit(m_text[i]) && ++count == digits) return i + 1;
  }
  return m_point >= 0 ? m_point : m_length;
}

void CNumericEdit::NormaliseSelection(int start, int end) {
  std::string kept;
  for (int i = 0; i < m_length; ++i) {
    char c = m_text[i];
    const bool selected = i >= start && i < end;
    // Among selected characters the sign and point stay and decimals become '0' (or the fill).
    // Integer characters are dropped in number mode and become the fill in fill mode. Selecting
    // everything after the sign in " 1 234.56" leaves " .00", reformatted to " 0.00".
    if (!selected || i == 0 || i == m_point) {
      kept += c;
    } else if (m_point >= 0 && i > m_point) {
      kept += m_fill != 0 ? m_fill : '0';
    } else if (m_fill != 0) {
      kept += m_fill;
    }
  }
  lstrcpynA(m_text, kept.c_str(), sizeof(m_text));
  Reformat();
  SetCaret(start);
}

void CNumericEdit::TypeDigit(char c) {
  int start, end;
  GetSel(&start, &end);
  if (m_fill != 0) {
    // Fill mode overwrites the character at the caret and moves right; at or beyond m_totalDigits
    // nothing is typed.
    if (start >= m_totalDigits) return;
    m_text[start] = c;
    Reformat();
    SetCaret(start + 1);
    NotifyChange();
    return;
  }
  const bool hadSelection = start != end;
  if (hadSelection) {
    NormaliseSelection(start, end);
    end = start;
  }
  int caret = start;
  // Right of the point a digit overwrites the one at the caret; at the end nothing is typed.
  if (m_point >= 0 && caret > m_point) {
    if (caret >= m_length) {
      // The selection was already removed, so the parent still hears of a change.
      if (hadSelection) NotifyChange();
      return;
    }
    m_text[caret] = c;
    Reformat();
    SetCaret(caret + 1);
    NotifyChange();
    return;
  }
  // A full integer part refuses more digits, except a lone 0, which the next step replaces.
  if (m_intCount >= m_intDigits && !(m_intCount == 1 && m_text[1] == '0')) {
    if (hadSelection) NotifyChange();
    return;
  }
  if (caret == 0) caret = 1;
  const int intEnd = m_point >= 0 ? m_point : m_length;
  // " 0.00" with 5 typed gives " 5.00", with the caret after the 5.
  if (intEnd == 2 && m_text[1] == '0') {
    m_text[1] = c;
    Reformat();
    SetCaret(2);
    NotifyChange();
    return;
  }
  // In " 1 234.00", typing 9 with the caret at 4 finds two digits before it. " 1 2934.00" then
  // reformats to " 12 934.00", and the caret goes after the third digit, at index 5.
  const int before = DigitsBefore(caret);
  std::string text = m_text;
  text.insert(static_cast<size_t>(caret), 1, c);
  lstrcpynA(m_text, text.c_str(), sizeof(m_text));
  Reformat();
  SetCaret(PositionAfterDigits(before + 1));
  NotifyChange();
}

void CNumericEdit::DeleteChars(bool backwards) {
  int start, end;
  GetSel(&start, &end);
  if (start != end) {
    NormaliseSelection(start, end);
    // After a selection is deleted, a minus is cleared as well.
    if (m_fill == 0 && m_text[0] == '-') {
      m_text[0] = ' ';
      Reformat();
    }
    SetCaret(start);
    NotifyChange();
    return;
  }
  int caret = start;
  if (m_fill != 0) {
    if (backwards) {
      if (caret == 0) return;
      --caret;
    }
    if (caret >= m_length) return;
    // Fill mode puts the fill in place of the character; Backspace first steps left.
    m_text[caret] = m_fill;
    Reformat();
    SetCaret(backwards ? caret : caret + 1);
    NotifyChange();
    return;
  }
  // Right of the point a digit becomes '0' instead of being removed, which keeps the decimal
  // count. Backspace onto the point only moves the caret.
  if (m_point >= 0 && caret > m_point) {
    if (backwards) {
      --caret;
      if (caret == m_point) {
        SetCaret(caret);
        return;
      }
    }
    if (caret >= m_length) return;
    m_text[caret] = '0';
    Reformat();
    SetCaret(backwards ? caret : caret + 1);
    NotifyChange();
    return;
  }
  if (backwards) {
    if (caret == 0) return;
    --caret;
  }
  if (caret == 0) {
    // The sign position: a minus goes, nothing else changes.
    if (m_text[0] == '-') {
      m_text[0] = ' ';
      Reformat();
      NotifyChange();
    }
    SetCaret(backwards ? 0 : 1);
    return;
  }
  // The point and the group blanks are stepped over, never deleted.
  if (m_point >= 0 && caret == m_point) {
    SetCaret(backwards ? caret : caret + 1);
    return;
  }
  if (caret >= m_length) return;
  if (m_text[caret] == ' ') {
    SetCaret(backwards ? caret : caret + 1);
    return;
  }
  // The digit is erased and the caret is kept after the same number of digits. If only a 0 is
  // left, as when " 5.00" loses its 5, the caret goes before it, at 1.
  const int before = DigitsBefore(caret);
  std::string text = m_text;
  text.erase(static_cast<size_t>(caret), 1);
  lstrcpynA(m_text, text.c_str(), sizeof(m_text));
  Reformat();
  const int intEnd = m_point >= 0 ? m_point : m_length;
  SetCaret(intEnd == 2 && m_text[1] == '0' ? 1 : PositionAfterDigits(before));
  NotifyChange();
}

void CNumericEdit::Paste() {
  if (ReadOnly()) return;
  std::string clip;
  if (!ReadClipboardText(m_hWnd, &clip)) return;
  int start, end;
  GetSel(&start, &end);
  // The clipboard text is spliced into the shown text at the selection, and the whole is parsed
  // again: " 12.00" with "5" pasted at 3 gives 125.00.
  std::string text = std::string(m_text, start) + clip + std::string(m_text + end);
  if (text.size() > 255) text.resize(255);
  if (!SetValueText(text.c_str())) return;
  SetCaret(m_point >= 0 ? m_point : m_length);
  NotifyChange();
}

void CNumericEdit::Copy() {
  Default(WM_COPY, 0, 0);
}

// Returns true for a key it consumed, so WindowProc returns 0 and the edit never sees it; arrows,
// Home and End go to the edit to move the caret.
bool CNumericEdit::OnKeyDown(WPARAM vk) {
  const bool ctrl = KeyHeld(VK_CONTROL), shift = KeyHeld(VK_SHIFT);
  const bool readOnly = ReadOnly();
  switch (vk) {
    case VK_TAB: MoveFocus(shift); return true;
    case VK_UP:
    case VK_DOWN:
      if (m_arrowNavigation) MoveFocus(vk == VK_UP);
      return true;
    case VK_ESCAPE: return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END: return false;
    default: break;
  }
  // Copy is tested before the read-only check, so it works in a read-only edit; every key after
  // that changes the text.
  if ((ctrl && (vk == 'C' || vk == VK_INSERT))) {
    Copy();
    return true;
  }
  if (readOnly) return true;
  switch (vk) {
    case VK_BACK: DeleteChars(true); return true;
    case VK_DELETE:
      if (shift) Copy();
      DeleteChars(false);
      return true;
    case VK_RETURN:
      if (m_point >= 0) {
        int start, end;
        GetSel(&start, &end);
        if (start <= m_point) SetCaret(m_point + 1);
      }
      return true;
    case VK_INSERT:
      if (shift) Paste();
      return true;
    default: break;
  }
  if (ctrl) {
    switch (vk) {
      case 'V': Paste(); return true;
      case 'X': {
        int start, end;
        GetSel(&start, &end);
        if (start != end) {
          Copy();
          DeleteChars(false);
        }
        return true;
      }
      case 'A':
        ::SendMessageA(m_hWnd, EM_SETSEL, 0, -1);
        ::SendMessageA(m_hWnd, EM_SCROLLCARET, 0, 0);
        return true;
      default: break;
    }
  }
  return false;
}

void CNumericEdit::OnChar(char c) {
  if (ReadOnly()) return;
  if (IsDigit(c)) {
    TypeDigit(c);
    return;
  }
  if (m_fill != 0) return;
  int start, end;
  GetSel(&start, &end);
  // A sign is taken with the caret at or before index 1, or anywhere while the value is 0, tested
  // as value x 10000 being 0. '+' clears a minus. '-' sets one on a blank, or clears an existing
  // one unless the whole text is selected.
  if ((c == '+' || c == '-') && m_signAllowed) {
    const bool zero = GetDoubleValue() * 10000.0 == 0.0;
    if (!(start <= 1 || zero)) return;
    if (c == '+') {
      if (m_text[0] != '-') return;
      m_text[0] = ' ';
    } else if (m_text[0] == ' ') {
      m_text[0] = '-';
    } else if (!(start == 0 && end >= m_length)) {
      m_text[0] = ' ';
    } else {
      return;
    }
    Reformat();
    ::SendMessageA(m_hWnd, EM_SETSEL, start, end);
    NotifyChange();
    return;
  }
  if ((c == ',' || c == '.') && m_point >= 0) SetCaret(m_point + 1);
}

bool CNumericEdit::PreTranslateMessage(MSG* msg) {
  if (CToolTipEdit::PreTranslateMessage(msg)) return true;
  // Escape key messages aimed at this edit are reported as handled too.
  return msg->hwnd == m_hWnd &&
         (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR) &&
         msg->wParam == VK_ESCAPE;
}

LRESULT CNumericEdit::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  NoteKey(msg);
  switch (msg) {
    case WM_KEYDOWN:
      if (OnKeyDown(wp)) return 0;
      break;
    // Every WM_CHAR is consumed; characters that OnChar does not use are dropped.
    case WM_CHAR: OnChar(static_cast<char>(wp)); return 0;
    case WM_PASTE: Paste(); return 0;
    case WM_CUT:
      if (ReadOnly()) return 0;
      Copy();
      DeleteChars(false);
      return 0;
    case WM_CLEAR:
      if (!ReadOnly()) DeleteChars(false);
      return 0;
    case WM_NUMEDIT_TEXT:
      // LOWORD(wp) 0 sets the text from the string at lp. Otherwise up to HIWORD(wp) characters
      // are copied to lp: the raw text in fill mode, the DigitsOnly form in number mode.
      if (LOWORD(wp) == 0) {
        SetValueText(reinterpret_cast<const char*>(lp));
      } else if (lp != 0 && HIWORD(wp) > 0) {
        lstrcpynA(reinterpret_cast<char*>(lp), m_fill != 0 ? m_text : DigitsOnly(), HIWORD(wp));
      }
      return 0;
    case WM_NUMEDIT_VALUE:
      if (lp == 0) return 0;
      if (wp == 0)
        SetDoubleValue(*reinterpret_cast<const double*>(lp), 0);
      else
        *reinterpret_cast<double*>(lp) = GetDoubleValue();
      return 0;
    case WM_NUMEDIT_QUERY: return 0;
    case WM_CREATE: {
      LRESULT r = CToolTipEdit::WindowProc(msg, wp, lp);
      // Text made while no window existed, such as by the constructor's SetFormat, is shown once
      // the window is created.
      if (m_text[0] != '\0') ShowText();
      return r;
    }
    default: break;
  }
  return CToolTipEdit::WindowProc(msg, wp, lp);
}
