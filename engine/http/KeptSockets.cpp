/*
 * Routes the easy handle's socket creation and closing through one CKeptSockets record, which maps
 * each open socket to what is known of it: busy or idle, its local port, and the host and port of
 * its last request. Track must run before the handle's transfers so that Open and Closed see every
 * socket. The stream marks sockets busy or idle by local port, which is looked up once and then
 * cached. ServerIsClosing and RetireClosed poll sockets with a zero-timeout select.
 */
#include "engine/http/KeptSockets.h"

#include <curl/curl.h>

#include <cstdlib>

#include "framework/Win.h"

namespace {
// Bytes or an end wait on the socket.
bool Readable(curl_socket_t s) {
  // A zero timeout makes select poll and return at once; Winsock ignores its first argument.
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  timeval now = {0, 0};
  return ::select(0, &readable, nullptr, nullptr, &now) != 0;
}

// Adapter for CURLOPT_OPENSOCKETFUNCTION: self is the record passed as CURLOPT_OPENSOCKETDATA, and
// the socket-type argument is not used.
curl_socket_t OpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
  return static_cast<curl_socket_t>(
      static_cast<CKeptSockets*>(self)->Open(address->family, address->socktype, address->protocol,
                                             &address->addr, static_cast<int>(address->addrlen)));
}

// Forgets the socket before closing it, so a later socket with the same handle value starts from
// fresh Known state.
int CloseSocket(void* self, curl_socket_t s) {
  static_cast<CKeptSockets*>(self)->Closed(s);
  return ::closesocket(s);
}
}  // namespace

void CKeptSockets::Track(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, this);
  curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, &CloseSocket);
  curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, this);
}

CKeptSockets::Socket CKeptSockets::Open(int family, int type, int protocol, const void* address, int length) {
  // While refusing, the target address is kept in numeric form, and CURL_SOCKET_BAD makes libcurl
  // fail this attempt; an address getnameinfo cannot format is not kept.
  if (m_refuse) {
    char ip[64] = "", port[16] = "";
    if (address && length > 0 &&
        ::getnameinfo(static_cast<const sockaddr*>(address), length, ip, sizeof(ip), port, sizeof(port),
                      NI_NUMERICHOST | NI_NUMERICSERV) == 0)
      m_refused.push_back({ip, std::atoi(port)});
    return CURL_SOCKET_BAD;
  }
  const curl_socket_t s = ::socket(family, type, protocol);
  // A new socket starts busy (Known's default), so RetireClosed leaves it alone while libcurl is
  // still connecting it.
  if (s != CURL_SOCKET_BAD) m_sockets[s] = Known();
  return s;
}

// Returns the cached port, else asks getsockname once; -1 when that call fails. For a family other
// than IPv4 or IPv6 the port stays 0 and is asked for again next time.
int CKeptSockets::LocalPort(Socket s, Known& known) {
  if (known.localPort > 0) return known.localPort;
  sockaddr_storage address = {};
  int length = sizeof(address);
  if (::getsockname(static_cast<SOCKET>(s), reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  if (address.ss_family == AF_INET)
    known.localPort = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6)
    known.localPort = ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return known.localPort;
}

// Linear scan; a socket's port is fetched at most once, so later scans make no system calls for
// it.
std::map<CKeptSockets::Socket, CKeptSockets::Known>::iterator CKeptSockets::FindByPort(int localPort) {
  for (auto it = m_sockets.begin(); it != m_sockets.end(); ++it)
    if (LocalPort(it->first, it->second) == localPort) return it;
  return m_sockets.end();
}

bool CKeptSockets::ServerIsClosing(int localPort) {
  // Zero or less means there is no local port to match, so it is never looked up.
  if (localPort <= 0) return false;
  auto it = FindByPort(localPort);
  return it != m_sockets.end() && Readable(static_cast<curl_socket_t>(it->first));
}

void CKeptSockets::MarkBusy(int localPort, const std::string& host, long port) {
  if (localPort <= 0) return;
  auto it = FindByPort(localPort);
  if (it == m_sockets.end()) return;
  it->second.busy = true;
  it->second.host = host;
  it->second.port = port;
}

void CKeptSockets::MarkIdle(int localPort) {
  if (localPort <= 0) return;
  auto it = FindByPort(localPort);
  if (it == m_sockets.end()) return;
  it->second.busy = false;
}

void CKeptSockets::ShutDown(Socket s, Known& known) {
  // Both ways: libcurl's own look at it then finds it closed and drops it,
  // and nothing could be sent on it by mistake.
  ::shutdown(static_cast<SOCKET>(s), SD_BOTH);
  // Marked busy so that a later RetireClosed skips it and does not count it again.
  known.busy = true;
}

int CKeptSockets::RetireClosed(const std::string& host, long port) {
  int retired = 0;
  for (auto& [s, known] : m_sockets) {
    // Only idle sockets whose last request went to the same host and port, and that have bytes or
    // an end waiting, are shut.
    if (known.busy || known.host != host || known.port != port || !Readable(static_cast<curl_socket_t>(s)))
      continue;
    ShutDown(s, known);
    ++retired;
  }
  return retired;
}
