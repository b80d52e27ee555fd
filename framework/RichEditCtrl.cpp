/*
 * Wraps the rich edit control. Create loads the library before making the window, so the control's
 * class exists. StreamIn feeds a std::string to EM_STREAMIN through ReadChunk, which hands the
 * control successive slices and moves a cursor forward.
 */
#include "framework/RichEditCtrl.h"

#include <algorithm>
#include <cstring>

namespace {
struct StreamSource {
  const std::string* data;
  size_t at;
};

DWORD CALLBACK ReadChunk(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* read) {
  StreamSource* s = reinterpret_cast<StreamSource*>(cookie);
  // Copies at most what the control asked for and what is left, so the last slice can be short. A
  // zero count once everything is read ends the stream, and returning 0 lets it go on.
  size_t n = std::min(static_cast<size_t>(size), s->data->size() - s->at);
  std::memcpy(buffer, s->data->data() + s->at, n);
  s->at += n;
  *read = static_cast<LONG>(n);
  return 0;
}
}  // namespace

bool CRichEditCtrl::LoadLibrary() {
  // The function-local static loads the library once on the first call and keeps it for the
  // process; a failed load is remembered too, so later calls keep returning false.
  static HMODULE lib = ::LoadLibraryA("riched20.dll");
  return lib != nullptr;
}

bool CRichEditCtrl::Create(HWND parent, const RECT& rc, UINT id, DWORD style) {
  if (!LoadLibrary()) return false;
  CreateArgs a;
  a.className = RICHEDIT_CLASSA;
  a.style = WS_CHILD | style;
  a.x = rc.left;
  a.y = rc.top;
  a.cx = rc.right - rc.left;
  a.cy = rc.bottom - rc.top;
  a.parent = parent;
  a.id = id;
  return CWnd::Create(a);
}

std::string CRichEditCtrl::GetText() const {
  // One byte more than the length leaves room for the terminator that GetWindowTextA writes; the
  // string is then cut to the count it reports.
  std::string text(static_cast<size_t>(GetTextLength()) + 1, '\0');
  int n = ::GetWindowTextA(m_hWnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::max(n, 0)));
  return text;
}

LONG CRichEditCtrl::StreamIn(const std::string& data, UINT format) const {
  // source lives on this frame, and ReadChunk reads data through it while EM_STREAMIN is handled;
  // it starts at offset 0 so the whole string is streamed.
  StreamSource source = {&data, 0};
  EDITSTREAM es = {};
  es.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
  es.pfnCallback = &ReadChunk;
  return static_cast<LONG>(SendMessage(EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es)));
}
