/*
 * Builds a dialog template in a growing array of 16-bit words. The constructor writes the header,
 * the empty menu and class words, the title, the point size and the font name. Each AddItem aligns
 * to four bytes, appends one item record with its class, text and empty creation data, then raises
 * the item count kept in the header.
 */
#include "framework/DialogTemplate.h"
#include <cstring>

CDialogTemplate::CDialogTemplate(const char* title, DWORD style, short x, short y, short cx, short cy,
                                 const char* font, WORD pointSize) {
  DLGTEMPLATE head = {};
  head.style = style | DS_SETFONT;
  head.x = x;
  head.y = y;
  head.cx = cx;
  head.cy = cy;
  // The header fills the first sizeof(DLGTEMPLATE)/2 words, and AddItem later finds it there to
  // update the count.
  m_words.resize(sizeof(head) / sizeof(WORD));
  std::memcpy(m_words.data(), &head, sizeof(head));
  m_words.push_back(0);  // no menu
  m_words.push_back(0);  // the standard dialog class
  AddString(title);
  m_words.push_back(pointSize);
  AddString(font);
}

void CDialogTemplate::AddString(const char* text) {
  wchar_t wide[512] = {};
  // With a length of -1 the count n includes the terminator, and at most 511 wide characters are
  // written into the 512-slot buffer.
  int n = ::MultiByteToWideChar(CP_ACP, 0, text ? text : "", -1, wide, 511);
  if (n <= 0) n = 1;
  for (int i = 0; i < n; ++i) m_words.push_back(static_cast<WORD>(wide[i]));
  // A text cut at 511 characters has no terminator, so one is added; a failed conversion falls
  // back to the single 0 word of an empty string.
  if (wide[n - 1] != 0) m_words.push_back(0);
}

void CDialogTemplate::AlignDword() {
  // Items must start on a four-byte boundary counted from the template's start, and an odd word
  // count is two bytes off.
  if (m_words.size() % 2 != 0) m_words.push_back(0);
}

void CDialogTemplate::AddItem(const char* cls, const char* text, WORD id, DWORD style, short x, short y,
                              short cx, short cy, DWORD exStyle) {
  AlignDword();
  DLGITEMTEMPLATE item = {};
  item.style = style | WS_CHILD;
  item.dwExtendedStyle = exStyle;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  item.id = id;
  size_t at = m_words.size();
  m_words.resize(at + sizeof(item) / sizeof(WORD));
  std::memcpy(m_words.data() + at, &item, sizeof(item));
  AddString(cls);
  AddString(text);
  m_words.push_back(0);  // no creation data
  DLGTEMPLATE head;
  std::memcpy(&head, m_words.data(), sizeof(head));
  ++head.cdit;
  std::memcpy(m_words.data(), &head, sizeof(head));
}
