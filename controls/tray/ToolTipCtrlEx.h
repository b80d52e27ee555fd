// CToolTipCtrlEx: the library's tooltip control, the framework's tooltip with
// the set-up every control of the library wants (always shown, tips wrap at
// 350 pixels, shown at once). User-interface thread only.
#pragma once
#include "framework/ToolTipCtrl.h"

class CToolTipCtrlEx : public CToolTipCtrl {
public:
  // Makes the tooltip window with the given style; false when it cannot.
  bool Create(HWND parent, DWORD style);
};
