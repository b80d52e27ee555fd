/*
 * Makes the framework tooltip, then sets 300-pixel wrapping and a 60-second pop-down.
 */
#include "controls/tray/LongToolTip.h"

bool CLongToolTip::Create(HWND parent, DWORD style) {
  if (!CToolTipCtrl::Create(parent, style)) return false;
  SetMaxTipWidth(300);
  SendMessage(TTM_SETDELAYTIME, TTDT_AUTOPOP, 60000);
  return true;
}
