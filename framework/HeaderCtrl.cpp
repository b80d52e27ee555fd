/*
 * Loads the common-control classes, then creates the header as a child window placed and sized
 * from rc.
 */
#include "framework/HeaderCtrl.h"

bool CHeaderCtrl::Create(DWORD style, const RECT& rc, HWND parent, UINT id) {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);
  CreateArgs a;
  a.className = WC_HEADERA;
  a.style = style | WS_CHILD;
  a.x = rc.left;
  a.y = rc.top;
  a.cx = rc.right - rc.left;
  a.cy = rc.bottom - rc.top;
  a.parent = parent;
  a.id = id;
  return CWnd::Create(a);
}
