// The balloon tip: a tracking balloon tooltip pointed at a control of a
// dialog (a field whose input was refused, for instance). It closes on a key,
// a click, a focus change of its parent, its time-out or a new balloon. One
// balloon exists per process; UI thread only (its hooks are that thread's).
#pragma once
#include "framework/Win.h"

// Text and title are a text or a string resource id below 0x10000
// (MAKEINTRESOURCE); a title of kBalloonTitleFromExe shows the executable's
// name without folder and extension, a null title none.
struct BalloonTipArgs {
  const char* title = nullptr;
  const char* text = nullptr;
  HWND control = nullptr;
  HWND parent = nullptr;
  HINSTANCE instance = nullptr;  // for resource ids; null: the program's
  HICON icon = nullptr;          // or TTI_INFO and the like, as a handle
  bool closeButton = true;
  UINT timeoutSeconds = 0;     // 0: stays until closed otherwise
  const RECT* rect = nullptr;  // screen rectangle to point at instead of the control's
  bool subclassParent = true;  // close on the parent's activation and focus messages
};

inline const char* const kBalloonTitleFromExe = reinterpret_cast<const char*>(static_cast<INT_PTR>(-1));

// Shows a balloon (closing the one shown); false when nothing was shown
// (empty text, no parent, or the window class could not be registered).
bool ShowBalloonTip(const BalloonTipArgs& args);
// The application-titled balloon over a dialog's control; nothing when the
// dialog is null or has no such control.
bool ShowBalloon(const char* text, HWND dialog, int controlId, UINT timeoutSeconds);
// Closes the balloon shown, if any.
void DestroyBalloon();

// The windows of the balloon shown (null when none): the off-screen
// "XBalloonMsg" window and the tooltip.
HWND GetBalloonWindow();
HWND GetBalloonToolTip();
// The text and title of the balloon shown or last shown, as cut.
const char* GetBalloonText();
const char* GetBalloonTitle();
