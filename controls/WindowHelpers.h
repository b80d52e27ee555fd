// Enabling and disabling groups of controls: edits become read-only instead
// of grey, static texts and list views are left as they are.
#pragma once
#include "framework/Win.h"

void EnableControl(HWND control, BOOL enable);
// EnableControl on every child window of parent.
void EnableChildControls(HWND parent, BOOL enable);
