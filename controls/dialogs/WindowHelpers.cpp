/*
 * Enables groups of controls by class and asks the dialogs around a window to close. The closing
 * passes share one CloseWalk, handed to the enumeration callbacks through LPARAM. Its set makes
 * each window get IDCANCEL at most once.
 */
#include "controls/dialogs/WindowHelpers.h"

#include <set>

void EnableControl(HWND control, BOOL enable) {
  char cls[64] = {};
  ::GetClassNameA(control, cls, sizeof(cls));
  // Class names compare without case; an edit toggles read-only instead of being disabled, so its
  // text stays readable.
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

void EnableAndShow(HWND window, BOOL show) {
  ::EnableWindow(window, show);
  ::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

bool HasPopupStyle(HWND window) {
  return (::GetWindowLongA(window, GWL_STYLE) & (WS_POPUP | WS_BORDER | WS_SYSMENU)) != 0;
}

namespace {
struct CloseWalk {
  HWND window;
  std::set<HWND> cancelled;

  void Cancel(HWND w) {
    // insert().second is false for a window already in the set, so repeats are dropped; null,
    // destroyed handles and the window itself are skipped too.
    if (w == nullptr || w == window || !::IsWindow(w) || !cancelled.insert(w).second) return;
    ::SendMessageA(w, WM_COMMAND, IDCANCEL, 0);
  }
};

BOOL CALLBACK CancelOwned(HWND w, LPARAM lp) {
  CloseWalk* walk = reinterpret_cast<CloseWalk*>(lp);
  // Top-level windows owned by the window, or whose parent it is, are cancelled.
  if (::GetWindow(w, GW_OWNER) == walk->window || ::GetParent(w) == walk->window) walk->Cancel(w);
  return TRUE;
}

BOOL CALLBACK CancelThreadWindow(HWND w, LPARAM lp) {
  reinterpret_cast<CloseWalk*>(lp)->Cancel(w);
  return TRUE;
}
}  // namespace

void CloseOpenDialogs(HWND window) {
  CloseWalk walk{window, {}};
  // Popup children from the top of the Z order. A child that stays open
  // after its IDCANCEL ends the walk rather than starting it again for ever.
  for (;;) {
    HWND first = ::GetWindow(window, GW_CHILD);
    if (first == nullptr || !HasPopupStyle(first)) break;
    // Popups below the first child are cancelled before the first child itself.
    for (HWND w = ::GetWindow(first, GW_HWNDNEXT); w != nullptr;) {
      HWND next = ::GetWindow(w, GW_HWNDNEXT);
      if (HasPopupStyle(w)) walk.Cancel(w);
      w = next;
    }
    // fresh is read before Cancel adds first to the set.
    const bool fresh = walk.cancelled.count(first) == 0;
    walk.Cancel(first);
    if (!fresh || ::GetWindow(window, GW_CHILD) == first) break;
  }
  // Then the popups down the Z order, starting from the first child and from the owner.
  for (HWND start : {::GetWindow(window, GW_CHILD), ::GetWindow(window, GW_OWNER)}) {
    for (HWND w = start; w != nullptr;) {
      HWND next = ::GetWindow(w, GW_HWNDNEXT);
      if (HasPopupStyle(w)) walk.Cancel(w);
      w = next;
    }
  }
  ::EnumWindows(&CancelOwned, reinterpret_cast<LPARAM>(&walk));
  ::EnumThreadWindows(::GetCurrentThreadId(), &CancelThreadWindow, reinterpret_cast<LPARAM>(&walk));
}
