/*
 * Makes a sizeless message-only window and gives each message to the handler, then to default
 * handling unless the handler marks it handled.
 */
#include "framework/MessageWindow.h"

bool CMessageWindow::Create(const char* title) {
  CreateArgs args;
  args.title = title;
  args.style = 0;
  args.x = args.y = args.cx = args.cy = 0;
  args.parent = HWND_MESSAGE;
  return CWnd::Create(args);
}

LRESULT CMessageWindow::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (m_handler) {
    bool handled = false;
    LRESULT r = m_handler(msg, wp, lp, &handled);
    if (handled) return r;
  }
  return Default(msg, wp, lp);
}
