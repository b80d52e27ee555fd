// The look-ups of a bid's server ahead of the bid, off the bid thread. The
// bid thread hands the confirmation's address (with its stream's routing,
// trust and proxy settings) to one process-wide thread of its own and goes
// on at once; that thread looks the address up afresh into the shared DNS
// cache (CHttpStream::ResolveOnly), connecting and sending nothing, so that
// the confirmation's new connection finds the answer there. A look-up that
// hangs (a resolver that does not answer) holds only this thread: its
// transfer ends on a short time-out without waiting for libcurl's resolver
// thread (CURLOPT_QUICK_EXIT), and an address handed over meanwhile waits
// in its place (the newest only).
// Any thread may submit; the thread is made at the first submission and
// ended by Stop (CleanupCurlGlobal calls it).
#pragma once
#include <string>

#include "engine/http/TransportOptions.h"

namespace LookAhead {

struct Job {
  std::string url;
  CTransportOptions options;
  int useProxy = 0;
  std::string proxyHost;
  int proxyPort = 0;
  int proxyType = -1;
};

// Milliseconds a look-up may take before its transfer gives up.
constexpr long kTimeoutMs = 5000;

void Submit(const Job& job);
// Ends the thread: a look-up in progress is given its time-out (and a
// second more) to end; the thread is left behind if it does not.
void Stop();
// Look-ups done since the process started (tests).
int Done();
// Test seam: called on the look-ahead's thread where libcurl starts a
// look-up; a seam that waits makes the look-up hang. Null: none.
void SetResolveSeam(void (*seam)());
void (*ResolveSeam())();

}  // namespace LookAhead
