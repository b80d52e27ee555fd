// Greyed push-button captions drawn whole. A push button draws its greyed
// caption into a bitmap no wider than the text's advance, so a last letter
// whose ink reaches past the advance is cut (under Wine "View seller's
// auctions" loses most of its "s"). Every dialog of the framework has its
// push buttons redraw a greyed caption whole, embossed as the button draws
// it, over the one the button drew. UI thread only.
#pragma once
#include "framework/Win.h"

// One button; a button that is not a plain push button when it paints (a
// check box, an owner-drawn or picture button) is left to itself.
void KeepGreyedCaptionWhole(HWND button);
// Every button child of a dialog.
void KeepGreyedCaptionsWhole(HWND dialog);
