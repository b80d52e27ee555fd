// CLongToolTip: a tooltip for long texts that stays up for a minute: tips
// wrap at 300 pixels and pop down after 60 seconds.
#pragma once
#include "framework/ToolTipCtrl.h"

class CLongToolTip : public CToolTipCtrl {
public:
  bool Create(HWND parent, DWORD style);
};
