// Copying the selected rows of a report list view to the clipboard as text,
// for the lists whose context menu offers "Copy" (the event log pane, the
// log viewer, the web snipe synchronise lists). UI thread of the list.
#pragma once
#include <string>
#include "framework/Win.h"

// The text CopyListRowsToClipboard puts on the clipboard: for each selected
// row in order, with a column the cell text of that column followed by one
// blank; with column -1 every cell's text followed by one blank, and "\r\n"
// after the row when its text is not empty.
std::string ListRowsText(HWND list, int column);
// Puts ListRowsText on the clipboard as CF_TEXT (nothing when it is empty).
// Returns 1 when the clipboard took the text.
int CopyListRowsToClipboard(HWND list, int column);
