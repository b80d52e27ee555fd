// The colours of the auction grid: a text and a background colour for each
// auction state of the state colour table, and the grid's background. The
// settings object keeps them ("Views\Grid"); the grid reads them on the
// user-interface thread.
#pragma once
#include "framework/Win.h"

struct GridStateColor {
  int State;
  const char* Name;
  COLORREF Text;
  COLORREF Background;
};

constexpr int kGridStateCount = 10;
constexpr COLORREF kDefaultGridBgColor = 0x454545;

// The ten rows with their default colours, in table order.
const GridStateColor* DefaultGridColors();
// Index of a state in the table, -1 when it has no row.
int FindGridColorIndex(int state);
