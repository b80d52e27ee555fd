#include "framework/ToolTipCtrl.h"

bool CToolTipCtrl::Create(HWND parent, DWORD style) {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  CreateArgs a;
  a.className = TOOLTIPS_CLASSA;
  // Tips show texts as they are (titles, sellers, notes from eBay's pages
  // and the user): an "&" is a character, not a mnemonic prefix.
  a.style = WS_POPUP | TTS_NOPREFIX | style;
  a.exStyle = WS_EX_TOPMOST;
  a.x = a.y = a.cx = a.cy = CW_USEDEFAULT;
  a.parent = parent;
  return CWnd::Create(a);
}
