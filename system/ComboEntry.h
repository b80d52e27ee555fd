// Adds one entry with its item data to a combo box, for the model's combo
// fillers (bid groups, accounts). UI thread that owns the combo.
#pragma once
#include "framework/Win.h"

// The new entry's index (sorted combos place it), or a negative CB_ERR /
// CB_ERRSPACE when it could not be added.
inline LRESULT AddComboEntry(HWND combo, const char* text, LPARAM data) {
  LRESULT index = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (index >= 0) ::SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
  return index;
}
