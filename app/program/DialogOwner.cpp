#include "app/program/DialogOwner.h"

namespace {
bool IsFreeWindowOver(HWND window, HWND main) {
  return window != nullptr && window != main && ::IsWindowVisible(window) && ::IsWindowEnabled(window) &&
         ::GetAncestor(window, GA_ROOTOWNER) == main;
}
}  // namespace

HWND DialogOwnerFor(HWND main) {
  if (main == nullptr || ::IsWindowEnabled(main)) return main;
  // A dialog owned by the disabled main window would enable it at its end
  // and activate it: the main window would then stand in front of the
  // modal window and take input beside it.
  HWND active = ::GetActiveWindow();
  if (IsFreeWindowOver(active, main)) return active;
  HWND popup = ::GetLastActivePopup(main);
  if (IsFreeWindowOver(popup, main)) return popup;
  return main;
}
