/*
 * Text boxes that filter their input. Every message first goes to NoteKey, WM_PASTE is replaced by
 * OnPaste, and in digits-only mode printable non-digits are dropped. GetText, SetInt and the
 * pasted-address normaliser all write m_buffer, so a pointer from GetText holds only until the
 * next of these calls.
 */
#include "controls/edits/FilterEdit.h"

#include <cstdlib>
#include <string>

#include "base/SafeText.h"
#include "base/TextHelpers.h"
#include "controls/edits/ClipboardText.h"
#include "engine/pages/HtmlText.h"

const char* CFilterEdit::GetText(int n) {
  m_buffer[0] = '\0';
  if (m_hWnd != nullptr) ::GetWindowTextA(m_hWnd, m_buffer, sizeof(m_buffer));
  // n = 5 turns 123456789 into 12345; an n of 256 or more is ignored.
  if (n > 0 && n < static_cast<int>(sizeof(m_buffer))) m_buffer[n] = '\0';
  return m_buffer;
}

int CFilterEdit::GetInt() {
  return ReadClampedInt(GetText(0));
}

bool CFilterEdit::IsDigitsOnly() const {
  return m_digitsOnly != 0 || (m_hWnd != nullptr && (::GetWindowLongA(m_hWnd, GWL_STYLE) & ES_NUMBER) != 0);
}

void CFilterEdit::SetInt(int value) {
  SafeFormat(m_buffer, sizeof(m_buffer), "%d", value);
  SetWindowText(m_buffer);
}

void CFilterEdit::OnPaste() {
  if (::GetWindowLongA(m_hWnd, GWL_STYLE) & ES_READONLY) return;
  std::string clip;
  if (!ReadClipboardText(m_hWnd, &clip)) return;
  // Every branch replaces the whole text, not just the selection.
  if (IsDigitsOnly()) {
    // The pasted number's digits only: a sign, letters or blanks never
    // reach an integer field.
    std::string digits;
    for (size_t i = 0; i < clip.size() && digits.size() < sizeof(m_buffer) - 1; ++i)
      if (clip[i] >= '0' && clip[i] <= '9') digits += clip[i];
    SetWindowText(digits.c_str());
    return;
  }
  if (!m_itemNumberPaste) {
    // The whole text is replaced, cut to what the control holds.
    if (clip.size() > sizeof(m_buffer) - 1) clip.resize(sizeof(m_buffer) - 1);
    SetWindowText(clip.c_str());
    return;
  }
  // The normaliser's text is used only when it returns 0 and is not empty. Otherwise the digits of
  // the first 255 characters remain, so "Item 12-34" gives 1234.
  if (NormalizeEbayUrl(clip.c_str(), m_buffer, sizeof(m_buffer)) == 0 && m_buffer[0] != '\0') {
    SetWindowText(m_buffer);
    return;
  }
  std::string digits;
  for (size_t i = 0; i < clip.size() && i < sizeof(m_buffer) - 1; ++i)
    if (clip[i] >= '0' && clip[i] <= '9') digits += clip[i];
  SetWindowText(digits.c_str());
}

LRESULT CFilterEdit::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  NoteKey(msg);
  if (msg == WM_PASTE) {
    OnPaste();
    return 0;
  }
  // Control characters (Backspace, the Ctrl shortcuts) go through.
  if (msg == WM_CHAR && wp >= 0x20 && (wp < '0' || wp > '9') && IsDigitsOnly()) return 0;
  return CToolTipEdit::WindowProc(msg, wp, lp);
}
