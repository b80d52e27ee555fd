// The state colour table: one row per auction state (and the "added item"
// pseudo-state 1024) with its caption, two working colour pairs that the
// options and the grid edit, and the default pair. One process-wide table,
// read and changed on the UI thread only.
#pragma once
#include "framework/Win.h"

struct ColorPair {
  COLORREF Color;
  int Value;
};

struct StateColor {
  int State;  // 0 in the terminating row
  const char* Caption;
  ColorPair ColorPair1;
  ColorPair ColorPair2;
  ColorPair DefaultPair;
};

// The table: 10 rows and the terminating row.
StateColor* GetStateColorTable();
// 11: the rows with the terminating one.
int GetStateColorTableSize();
// The row of a state, its deleted bits ignored; null when none.
StateColor* FindStateColor(int state);
// For every row: 1 both working pairs become the default pair, 2 pair 1 is
// copied into pair 2, 3 pair 2 into pair 1.
void CopyStateColors(int mode);
