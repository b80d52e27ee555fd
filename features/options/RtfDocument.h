// Rich-text documents kept in the program's resources (type "TXT"): loaded,
// copied into a movable global memory block and streamed into a rich edit
// control as RTF, the control asking for its blocks through a read callback
// that hands out each byte once and in order. The quick start guide and the
// licence viewer show theirs this way. UI thread only.
#pragma once
#include <cstddef>

#include "framework/Win.h"

// What the last StreamRtfResource did, for diagnostics and tests.
struct RtfStreamStats {
  size_t DocumentSize = 0;  // bytes of the resource
  size_t BytesHanded = 0;   // bytes the callback gave the control
  int Calls = 0;            // callback calls, the final empty one included
  size_t LargestRequest = 0;
};
const RtfStreamStats& LastRtfStreamStats();

// Streams resource id of type "TXT" into the rich edit; the number of bytes
// of the document, 0 when it could not be loaded.
size_t StreamRtfResource(HWND richEdit, UINT id);

// Whether the computer has a default printer to print on.
bool HasDefaultPrinter();

// Loads the rich edit library once (the templates use its window class).
void LoadRichEditLibrary();
