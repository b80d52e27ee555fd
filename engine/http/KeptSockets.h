// The sockets of the process's transfers, made and closed through libcurl's
// socket callbacks, so that a transfer can look at the connection libcurl
// picked for it before its request goes out. libcurl judges a kept TLS
// connection alive when any byte waits on it, and a server that closed an
// idle connection has left exactly that (its closing alert): such a
// connection is found here instead, before a form post is sent on it, or
// put aside ahead of a transfer that will need the server (the bid's), so
// that libcurl itself finds it closed and connects anew at once.
//
// Process-wide (a kept connection outlives the handle that made it); any
// thread may call. Each socket is known with the share (TransferShare) whose
// transfers opened it, so that a look ahead of the bid touches only the
// bids' connections.
#pragma once
#include <string>

#include "engine/http/TransferShare.h"

typedef void CURL;

namespace KeptSockets {
// Sets the handle's open- and close-socket callbacks; its sockets belong to
// the owner's share.
void Track(CURL* handle, TransferShare::Owner owner = TransferShare::Owner::Workers);

// True when the socket with that local port has bytes or an end waiting
// although no request is out on it: the server is closing it. False when
// quiet or not known.
bool ServerIsClosing(int localPort);
// A request for host (lower case) and port is out on the socket with that
// local port (its answer may arrive at any moment); then it is idle again
// among the kept connections.
void MarkBusy(int localPort, const std::string& host, long port);
void MarkIdle(int localPort);

// Shuts every idle kept connection of the owner's share last used for host
// and port that the server is closing; the number shut.
int RetireClosed(const std::string& host, long port,
                 TransferShare::Owner owner = TransferShare::Owner::Workers);
}  // namespace KeptSockets
