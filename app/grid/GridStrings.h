// The string resources of the auction grid and its windows, read from the
// program's string table (the texts below are used when a string is
// missing). User-interface thread.
#pragma once
#include "resources/grid_ids.h"

// The text of a string id; the pointer stays valid until the program ends.
const char* GridString(int id);
