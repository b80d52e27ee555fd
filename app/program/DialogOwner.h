// The owner of a dialog that a main-window command opens while a modal
// window of the program (an import's windows) may stand over the main
// window. UI thread.
#pragma once
#include "framework/Win.h"

// The main window when it is enabled; while a modal window has disabled it,
// the enabled window of the program that is active over it (else its last
// active popup), so that the dialog's end gives the enabling and the
// activation back to that window and not to the main window under it.
HWND DialogOwnerFor(HWND main);
