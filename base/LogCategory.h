// The event log's categories: one row per category bit with the caption of
// the log pane's filter switch, whether it is shown by default, and its icon.
// A fixed table; any thread may read it.
#pragma once

struct LogCategoryRow {
  int Bit;
  const char* Caption;
  int ShownByDefault;
  int Icon;
};

// The row of that bit, or null.
const LogCategoryRow* FindLogCategory(int bit);
// Mask of the categories shown by default.
int DefaultShownLogCategories();
