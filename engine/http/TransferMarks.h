// Moments in the life of the request running on this thread (queued, taken
// by its thread, handed to its operation), kept beside each transfer's own
// moments so that a measurement can tell where the time before a request
// went out was spent. Thread-local; costs one counter read per mark.
#pragma once

namespace TransferMarks {
// Microseconds of the performance counter (any origin; differences only).
long long NowUs();

struct RequestMoments {
  long long queuedUs = 0;   // added to the queue
  long long takenUs = 0;    // taken by its thread
  long long executeUs = 0;  // handed to its operation
};
// Starts the marks of the request this thread runs now.
void BeginRequest(long long queuedUs);
// The request reaches its operation.
void MarkExecute();
// This thread's request marks (all 0 when none was begun).
RequestMoments Current();
}  // namespace TransferMarks
