// The bid group dialogs as the rest of the program opens them: adding a
// group from a window with a group combo, and the group properties (also the
// auction model's hook). UI thread only.
#pragma once
#include "framework/Win.h"

class CBidGroup;

// Runs "Add Bid Group"; on OK refills the combo (when given) selecting the
// new group. The new group, or null when cancelled.
CBidGroup* RunAddBidGroupDialog(HWND parent, HWND combo);
// Runs "Group properties" for the group; 1 unless it was cancelled.
int RunGroupPropertiesDialog(int groupId, HWND parent);
