// What every transfer of the process shares: one libcurl share object with
// the connection cache, the TLS sessions and the DNS answers, so that a
// transfer to a host that was reached before skips the look-up, the connect
// and (while the server still holds it) the TLS handshake. Cookies are not
// shared: each transfer keeps its own account's cookies on its own handle.
//
// libcurl keys a kept connection on everything that matters to it (host,
// port, connect-to route, proxy, CA file, verification settings), so a
// connection made for one proxy or trust setting is never handed to a
// transfer with another.
//
// Any thread may attach a handle; the share's own locks (one per kind of
// shared data) serialise libcurl's access. When the share cannot be made the
// transfers go on with connections of their own, as before, and one
// event-log line says so. Made at the first attach after InitCurlGlobal,
// closed (with every kept connection) by CleanupCurlGlobal.
#pragma once

typedef void CURL;

namespace TransferShare {
// Sets CURLOPT_SHARE on the handle; false (nothing set) when there is no
// share.
bool Attach(CURL* handle);
// Closes the share and every connection it keeps; the next attach makes a
// new one. Only when no transfer is running (at exit).
void Close();
// Test seam: behave as if the share could not be made, until undone.
void SimulateFailure(bool fail);

// Waits for the share's locks, for measurements: a transfer that finds a
// lock held by another thread's libcurl waits for it.
struct LockWaits {
  long long count = 0;  // waits (a lock taken at once is not one)
  long long totalUs = 0;
  long long maxUs = 0;
};
// Since the process started, for one kind of shared data (libcurl's
// curl_lock_data: 1 share, 2 cookies, 3 DNS, 4 TLS sessions, 5 connections).
LockWaits Waits(int data);
// Microseconds the calling thread has waited so far for the share's locks.
long long ThreadWaitUs();
}  // namespace TransferShare
