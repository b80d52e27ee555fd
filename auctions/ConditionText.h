// The words of a conditional bid's condition type, for the event log and the
// bid windows. Pure function; any thread.
#pragma once

// 1 "auction is won", 2 "auction is lost", 3 "auction has no bids"; any
// other type "Invalid conditional".
const char* GetConditionText(int type);
