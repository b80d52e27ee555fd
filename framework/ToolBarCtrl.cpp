/*
 * Creates the common toolbar as a child window, after registering the bar classes so that
 * TOOLBARCLASSNAME exists.
 */
#include "framework/ToolBarCtrl.h"

bool CToolBar::Create(HWND parent, UINT id, DWORD style) {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);
  CreateArgs a;
  a.className = TOOLBARCLASSNAMEA;
  a.style = WS_CHILD | style;
  a.x = a.y = a.cx = a.cy = 0;
  a.parent = parent;
  a.id = id;
  if (!CWnd::Create(a)) return false;
  // The control must know the TBBUTTON size before any AddButtons call.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  return true;
}
