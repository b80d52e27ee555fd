// What transfers share between them: libcurl share objects with the
// connection cache, the TLS sessions and the DNS answers, so that a transfer
// to a host that was reached before skips the look-up, the connect and
// (while the server still holds it) the TLS handshake. Cookies are not
// shared: each transfer keeps its own account's cookies on its own handle.
//
// There are two shares. The bids' transfers (pre-bid, bid and re-bid, on
// the bid thread or on a worker that took one) keep their connections in a
// share of their own, apart from the workers' pages: libcurl takes a
// share's lock for every look into its cache, and with a thousand auctions
// refreshing, a worker descheduled while holding the one lock held the bid
// back by most of a second. The bids' share sees a few transfers a minute,
// so the bid's look-up never queues behind the refreshes, and a pre-bid's
// connection is still the one its bid finds.
//
// libcurl keys a kept connection on everything that matters to it (host,
// port, connect-to route, proxy, CA file, verification settings), so a
// connection made for one proxy or trust setting is never handed to a
// transfer with another.
//
// Any thread may attach a handle; each share's own locks (one per kind of
// shared data) serialise libcurl's access. When a share cannot be made its
// transfers go on with connections of their own, as before, and one
// event-log line says so. Made at the first attach after InitCurlGlobal,
// closed (with every kept connection) by CleanupCurlGlobal.
#pragma once

typedef void CURL;

namespace TransferShare {
// Whose transfers a share keeps the connections of.
enum class Owner { Workers = 0, Bids = 1 };

// Sets CURLOPT_SHARE on the handle to the owner's share; false (nothing
// set) when there is none.
bool Attach(CURL* handle, Owner owner = Owner::Workers);
// Closes both shares and every connection they keep; the next attach makes
// a new one. Only when no transfer is running (at exit).
void Close();
// Test seam: behave as if no share could be made, until undone.
void SimulateFailure(bool fail);
// Test seam: the calling thread takes the locks of the owner's share's
// data (connections, TLS sessions, DNS), as a transfer descheduled inside
// libcurl would hold one, until it releases them.
void HoldLocks(Owner owner);
void ReleaseLocks(Owner owner);

// Waits for the share's locks, for measurements: a transfer that finds a
// lock held by another thread's libcurl waits for it.
struct LockWaits {
  long long count = 0;  // waits (a lock taken at once is not one)
  long long totalUs = 0;
  long long maxUs = 0;
};
// Since the process started, in the owner's share, for one kind of shared
// data (libcurl's curl_lock_data: 1 share, 3 DNS, 4 TLS sessions, 5
// connections).
LockWaits Waits(Owner owner, int data);
// Microseconds the calling thread has waited so far for the shares' locks.
long long ThreadWaitUs();
}  // namespace TransferShare
