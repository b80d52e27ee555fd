// The grid's text rule for cells that are not dates: a number inside the
// text orders texts with the same words before it ("Item 9" before
// "Item 10"); everything else compares as text, ignoring case. Any thread.
#pragma once

// -1, 0 or 1.
int CompareCellTexts(const char* a, const char* b);
