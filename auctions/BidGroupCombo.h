// Lists the bid groups in a combo box (item data: the group id). Call on the
// UI thread that owns the combo, under lock #1 or where the group list does
// not change meanwhile.
#pragma once
#include "framework/Win.h"

// Empties the combo; with withEmpty first an empty entry (item data 0); then
// one entry per group, selecting the one whose id is selectedId (when not 0).
void FillBidGroupCombo(HWND combo, int selectedId, int withEmpty);
