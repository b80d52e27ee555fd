/*
 * Makes the framework tooltip, then sets 350-pixel wrapping and a 100 ms initial delay.
 */
#include "controls/tray/ToolTipCtrlEx.h"

bool CToolTipCtrlEx::Create(HWND parent, DWORD style) {
  if (!CToolTipCtrl::Create(parent, style)) return false;
  SetMaxTipWidth(350);
  SendMessage(TTM_SETDELAYTIME, TTDT_INITIAL, 100);
  return true;
}
