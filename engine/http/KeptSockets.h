// The sockets of the process's transfers, made and closed through libcurl's
// socket callbacks, so that a transfer can look at the connection libcurl
// picked for it before its request goes out. libcurl judges a kept TLS
// connection alive when any byte waits on it, and a server that closed an
// idle connection has left exactly that (its closing alert): such a
// connection is found here instead, before a form post is sent on it.
// Process-wide (a kept connection outlives the handle that made it); any
// thread may call.
#pragma once

typedef void CURL;

namespace KeptSockets {
// Sets the handle's open- and close-socket callbacks.
void Track(CURL* handle);
// True when the socket with that local port has bytes or an end waiting
// although no request is out on it: the server is closing it. False when
// quiet or not known.
bool ServerIsClosing(int localPort);
}  // namespace KeptSockets
