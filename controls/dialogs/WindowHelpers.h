// Enabling, showing and closing groups of windows: edits become read-only
// instead of grey, static texts and list views are left as they are, and at
// exit every open dialog is asked to cancel.
#pragma once
#include "framework/Win.h"

void EnableControl(HWND control, BOOL enable);
// EnableControl on every child window of parent.
void EnableChildControls(HWND parent, BOOL enable);
// Enables and shows, or disables and hides, one window.
void EnableAndShow(HWND window, BOOL show);
// True for a window with WS_POPUP, WS_BORDER or WS_SYSMENU.
bool HasPopupStyle(HWND window);
// Sends IDCANCEL to the open dialogs around window (its popup children, its
// owner's popups, the windows it owns and the thread's other top-level
// windows), each at most once; window itself gets none.
void CloseOpenDialogs(HWND window);
