/*
 * Picks a control's treatment from its window class name, compared case-insensitively. The child
 * walk follows only the parent's direct children along the sibling chain, so grandchildren are
 * never touched.
 */
#include "controls/WindowHelpers.h"

void EnableControl(HWND control, BOOL enable) {
  char cls[64] = {};
  ::GetClassNameA(control, cls, sizeof(cls));
  if (lstrcmpiA(cls, "Edit") == 0) {
    ::SendMessageA(control, EM_SETREADONLY, enable ? FALSE : TRUE, 0);
    return;
  }
  if (lstrcmpiA(cls, "Static") == 0 || lstrcmpiA(cls, "SysListView32") == 0) return;
  ::EnableWindow(control, enable);
}

void EnableChildControls(HWND parent, BOOL enable) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
    EnableControl(child, enable);
}
