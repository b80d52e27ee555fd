// What the threads' transfers share: one libcurl share object holding the
// TLS sessions and the DNS answers, so that a connection any thread opens to
// a host that was reached before skips the look-up and (while the server
// still holds the session) the full TLS handshake. Connections and cookies
// are not shared: libcurl does not support a connection cache used by two
// threads at once, so each stream keeps its connections in its own easy
// handle (CHttpStream), and each transfer carries only its own account's
// cookies.
//
// An easy handle takes one share only; every stream's handle takes this one,
// again after each reset (libcurl's reset puts back the handle's own count
// of TLS sessions, which attaching sets to the share's). Each kind of shared data has a lock of its
// own (libcurl holds it only around a look into or a change of that data,
// never across network work). When the share cannot be made the transfers
// go on without it, each stream with its own sessions and answers, and one
// event-log line says so.
//
// Any thread may attach a handle. Made at the first attach after
// InitCurlGlobal; Close (at CleanupCurlGlobal) retires it: a stream whose
// handle was attached to a retired share makes a new handle at its next
// transfer, and the retired share is cleaned up once no handle uses it.
#pragma once

typedef void CURL;

namespace TransferShare {

// Sets CURLOPT_SHARE on a new handle; false (nothing set) when there is no
// share.
bool Attach(CURL* handle);
// Which share Attach hands out now: it changes when Close retires one.
unsigned Generation();
// Retires the share; the next attach makes a new one. At exit, or in tests
// between runs.
void Close();
// Test seam: behave as if no share could be made, until undone.
void SimulateFailure(bool fail);
// Test seam: the calling thread takes the locks of the shared data (TLS
// sessions, DNS answers), as a transfer descheduled inside libcurl would
// hold one, until it releases them.
void HoldLocks();
void ReleaseLocks();

// Waits for the share's locks, for measurements: a transfer that finds a
// lock held by another thread's libcurl waits for it.
struct LockWaits {
  long long count = 0;  // waits (a lock taken at once is not one)
  long long totalUs = 0;
  long long maxUs = 0;
};
// Since the process started, for one kind of shared data (libcurl's
// curl_lock_data: 1 share, 3 DNS, 4 TLS sessions).
LockWaits Waits(int data);
// Microseconds the calling thread has waited so far for the share's locks.
long long ThreadWaitUs();

}  // namespace TransferShare
