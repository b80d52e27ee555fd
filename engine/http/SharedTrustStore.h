// The certificates a TLS peer is checked against, loaded once per process:
// the system's root store plus the extra CA file, kept as one OpenSSL store
// per extra file and handed to every transfer's TLS context. Without it each
// new connection imported the whole system store again, which cost most of
// a connection's set-up time.
//
// Verification stays libcurl's and as strict as before: peer and host are
// checked; the store only saves the loading. When the system store cannot
// be read the transfer asks libcurl to load it itself, as before, and one
// event-log line says so. Any thread may call; the cache is locked inside.
#pragma once
#include <string>

typedef void CURL;

namespace SharedTrustStore {
// Sets the handle's trust options: the shared store (system roots and the
// extra CA file) through the TLS context hook, and the extra file as its CA
// file so that libcurl keeps connections and TLS sessions apart by it. On
// failure, libcurl's own loading of the system store as before.
void Apply(CURL* handle, const std::string& extraCaFile);
// Drops the cached stores (at libcurl's clean-up).
void Clear();
// Test seam: behave as if the system store could not be read, until undone.
void SimulateFailure(bool fail);
// How many times the system store has been read into a store (for tests).
int SystemStoreLoads();
}  // namespace SharedTrustStore
