// The sockets of one stream's easy handle, made and closed through
// libcurl's socket callbacks, so that the stream can look at the connection
// libcurl picked for a transfer before its request goes out. libcurl judges
// a kept TLS connection alive when any byte waits on it, and a server that
// closed an idle connection has left exactly that (its closing alert): such
// a connection is found here instead, before a request is sent on it, or
// put aside ahead of a transfer that will need the server (the bid's), so
// that libcurl itself finds it closed and connects anew at once.
//
// The record can also refuse libcurl every socket for a while, so that a
// transfer only looks its server's address up (into the shared DNS cache).
//
// The connections are the handle's own (never shared between threads), and
// so is this record: only the stream's thread uses it, from its transfers
// and between them. It must outlive the handle, which closes its sockets
// through it.
#pragma once
#include <map>
#include <string>
#include <vector>

typedef void CURL;

class CKeptSockets {
public:
  using Socket = unsigned long long;

  CKeptSockets() = default;
  CKeptSockets(const CKeptSockets&) = delete;
  CKeptSockets& operator=(const CKeptSockets&) = delete;

  // Sets the handle's open- and close-socket callbacks to this record.
  void Track(CURL* handle);

  // True when the socket with that local port has bytes or an end waiting
  // although no request is out on it: the server is closing it. False when
  // quiet or not known.
  bool ServerIsClosing(int localPort);
  // A request for host (lower case) and port is out on the socket with that
  // local port (its answer may arrive at any moment)...
  void MarkBusy(int localPort, const std::string& host, long port);
  // ... and has ended: the socket, if libcurl keeps it, is idle again.
  void MarkIdle(int localPort);

  // Shuts every idle socket last used for host and port that the server is
  // closing; the number shut.
  int RetireClosed(const std::string& host, long port);

  // While this is on libcurl gets no socket: its transfer ends once it has
  // the address, having sent nothing. Each address refused meanwhile is
  // kept (libcurl asks for every address the look-up gave, in its order);
  // turning it on forgets the earlier ones.
  void RefuseSockets(bool on) {
    m_refuse = on;
    if (on) m_refused.clear();
  }
  struct Address {
    std::string ip;  // numeric, IPv6 without brackets
    int port = 0;
  };
  const std::vector<Address>& Refused() const { return m_refused; }

  // From the callbacks Track sets: a socket is wanted; and one libcurl
  // closes.
  Socket Open(int family, int type, int protocol, const void* address, int length);
  void Closed(Socket s) { m_sockets.erase(s); }

private:
  // What is known of one socket. Its local port is looked up once, when
  // first needed: a system call each, which under Wine is a round trip to
  // its server, too slow to repeat for every kept socket before every
  // request.
  struct Known {
    bool busy = true;  // connecting, or a request is out on it
    int localPort = 0;
    std::string host;  // of its last request
    long port = 0;
  };
  int LocalPort(Socket s, Known& known);
  std::map<Socket, Known>::iterator FindByPort(int localPort);
  // Shuts the socket both ways (the server sees the end; libcurl finds it
  // closed).
  static void ShutDown(Socket s, Known& known);

  std::map<Socket, Known> m_sockets;
  bool m_refuse = false;
  std::vector<Address> m_refused;
};
