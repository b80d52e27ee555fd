/*
 * Runs the grid's in-place cell editor. Create places an EDIT child of the grid over the cell and,
 * when there is room, a square "..." button beside it, and ApplyStartKey seeds the text from the
 * key that opened the edit. WindowProc turns Tab, Enter and Esc into a move of the focus back to
 * the grid, and the loss of focus that follows calls Finish. Finish reports GN_ENDEDIT with the
 * end key and the text, then posts WM_CLOSE. If the focus goes to the button instead, the grid
 * gets GN_EDITBUTTON and the focus comes back, leaving the edit open.
 */
#include "controls/grid/CellEditWnd.h"

#include <cstring>

namespace {
// A private message, posted to give the focus back to the edit after the "..." button has taken
// it.
constexpr UINT kRefocus = WM_APP + 0x2A1;
}  // namespace

bool CCellEditWnd::Create(HWND grid, const RECT& rc, HFONT font, const char* text) {
  m_grid = grid;
  RECT r = rc;
  int h = r.bottom - r.top;
  // The button is h pixels wide, so it is kept only when the cell is more than h + 10 wide; for
  // example a 20-high cell must be over 30 wide, or else m_button is cleared and FillRecord
  // reports 0.
  if (m_button && (r.right - r.left) > h + 10) {
    r.right -= h;
  } else {
    m_button = false;
  }
  CreateArgs a;
  a.className = "EDIT";
  a.title = text;
  a.style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
  a.x = r.left;
  a.y = r.top;
  a.cx = r.right - r.left;
  a.cy = h;
  a.parent = grid;
  if (!CWnd::Create(a)) return false;
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The limit is 511 characters, so the text always fits NMGRIDEDIT::text with its terminator.
  SendMessage(EM_LIMITTEXT, kGridTextSize - 1);
  if (m_button) {
    // The button is a child of the grid, not of the edit, which is why WM_DESTROY below has to
    // destroy it itself.
    m_buttonWnd = ::CreateWindowExA(0, "BUTTON", "...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, r.right, r.top,
                                    h, h, grid, nullptr, GetResourceInstance(), nullptr);
    HFONT gridFont = reinterpret_cast<HFONT>(::SendMessageA(grid, WM_GETFONT, 0, 0));
    if (m_buttonWnd) ::SendMessageA(m_buttonWnd, WM_SETFONT, reinterpret_cast<WPARAM>(gridFont), FALSE);
  }
  return true;
}

void CCellEditWnd::ApplyStartKey(int key) {
  int len = ::GetWindowTextLengthA(m_hWnd);
  // Keys 1 and 13 put the caret at the end, 8 removes the last character, and 9 and 32 select
  // everything; any other key, even 0 (which inserts an empty text and so clears the edit),
  // replaces the text.
  if (key == 1 || key == 13) {
    SendMessage(EM_SETSEL, len, len);
  } else if (key == 8) {
    SendMessage(EM_SETSEL, len, len);
    if (len > 0) {
      SendMessage(EM_SETSEL, len - 1, len);
      SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(""));
    }
  } else if (key == 9 || key == 32) {
    SendMessage(EM_SETSEL, 0, -1);
  } else {
    // Any other character replaces the text, as if typed into it.
    char typed[2] = {static_cast<char>(key), '\0'};
    SendMessage(EM_SETSEL, 0, -1);
    SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed));
  }
}

void CCellEditWnd::FillRecord(NMGRIDEDIT* rec) {
  rec->hdr.hwndFrom = m_hWnd;
  rec->hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_grid));
  rec->row = m_row;
  rec->column = m_column;
  rec->button = m_button ? 1 : 0;
  rec->editor = m_hWnd;
  rec->key = m_endKey;
  ::GetWindowTextA(m_hWnd, rec->text, kGridTextSize);
}

void CCellEditWnd::Finish(int endKey) {
  // m_finished makes the edit end once only, whether Finish is called directly or from
  // WM_KILLFOCUS.
  if (m_finished || m_hWnd == nullptr) return;
  m_finished = true;
  m_endKey = endKey;
  NMGRIDEDIT rec = {};
  FillRecord(&rec);
  rec.hdr.code = static_cast<UINT>(GN_ENDEDIT);
  ::SendMessageA(m_grid, WM_NOTIFY, rec.hdr.idFrom, reinterpret_cast<LPARAM>(&rec));
  // The grid handles GN_ENDEDIT inside SendMessage and may destroy the editor, so the handle is
  // checked again; the close is posted so that the window, and then the object, go away after this
  // call returns.
  if (m_hWnd != nullptr) PostMessage(WM_CLOSE);
}

LRESULT CCellEditWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Asking for every key keeps a dialog from acting on Tab, Enter or Esc itself.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      // These keys only record the end key and move the focus; the edit really ends in
      // WM_KILLFOCUS. Because m_endKey starts at 13, losing the focus any other way also stores
      // the text.
      if (wp == VK_TAB || wp == VK_RETURN || wp == VK_ESCAPE) {
        m_endKey = static_cast<int>(wp);
        ::SetFocus(m_grid);
        return 0;
      }
      break;
    case WM_CHAR:
      // The matching characters are swallowed, so they are not inserted into the text.
      if (wp == '\t' || wp == '\r' || wp == 27) return 0;
      break;
    case WM_SYSCHAR: return 0;
    case WM_KILLFOCUS: {
      LRESULT r = Default(msg, wp, lp);
      HWND to = reinterpret_cast<HWND>(wp);
      if (m_finished) return r;
      // An answer of 1 means the owner wrote a new text into rec.text; its last byte is forced to
      // '\0' before the text is used.
      if (to != nullptr && to == m_buttonWnd) {
        NMGRIDEDIT rec = {};
        FillRecord(&rec);
        rec.hdr.code = static_cast<UINT>(GN_EDITBUTTON);
        LRESULT answer = ::SendMessageA(m_grid, WM_NOTIFY, rec.hdr.idFrom, reinterpret_cast<LPARAM>(&rec));
        if (answer == 1 && m_hWnd != nullptr) {
          rec.text[kGridTextSize - 1] = '\0';
          ::SetWindowTextA(m_hWnd, rec.text);
        }
        // The focus is changing inside WM_KILLFOCUS, so it is given back later by a posted message
        // rather than here.
        if (m_hWnd != nullptr) PostMessage(kRefocus);
        return r;
      }
      Finish(m_endKey);
      return r;
    }
    case kRefocus:
      if (!m_finished) ::SetFocus(m_hWnd);
      return 0;
    case WM_CLOSE: DestroyWindow(); return 0;
    case WM_DESTROY:
      if (m_buttonWnd != nullptr && ::IsWindow(m_buttonWnd)) ::DestroyWindow(m_buttonWnd);
      m_buttonWnd = nullptr;
      break;
  }
  return Default(msg, wp, lp);
}
