// The grid's 16x16 images (auction states, flags, view marks), loaded once
// for the process and lent to the auction grid, the views tree and the view
// button's face. Nobody that borrows the list may destroy or change it; it
// is freed when the program ends. UI thread only.
#pragma once
#include "framework/Win.h"

#include <commctrl.h>

// The shared list, loaded at the first call (null when the bitmap cannot be
// loaded; a later call tries again).
HIMAGELIST GetGridImages();
