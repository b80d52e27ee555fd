#include "engine/http/KeptSockets.h"

#include <curl/curl.h>

#include <map>
#include <mutex>

#include "framework/Win.h"

namespace {
// What is known of one socket. Its local port is looked up once, when first
// needed: a system call each, which under Wine is a round trip to its
// server, too slow to repeat for every kept socket before every request.
struct Known {
  bool busy = true;  // connecting, or a request is out on it
  int localPort = 0;
  std::string host;  // of its last request
  long port = 0;
  TransferShare::Owner owner = TransferShare::Owner::Workers;
};

// The owners, as the open-socket callback's data.
TransferShare::Owner g_owners[] = {TransferShare::Owner::Workers, TransferShare::Owner::Bids};

std::mutex g_mutex;
std::map<curl_socket_t, Known> g_sockets;

int LocalPort(curl_socket_t s, Known& known) {
  if (known.localPort > 0) return known.localPort;
  sockaddr_storage address = {};
  int length = sizeof(address);
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  if (address.ss_family == AF_INET)
    known.localPort = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6)
    known.localPort = ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return known.localPort;
}

// Bytes or an end wait on the socket.
bool Readable(curl_socket_t s) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  timeval now = {0, 0};
  return ::select(0, &readable, nullptr, nullptr, &now) != 0;
}

std::map<curl_socket_t, Known>::iterator FindByPort(int localPort) {
  for (auto it = g_sockets.begin(); it != g_sockets.end(); ++it)
    if (LocalPort(it->first, it->second) == localPort) return it;
  return g_sockets.end();
}

curl_socket_t OpenSocket(void* owner, curlsocktype, curl_sockaddr* address) {
  curl_socket_t s = ::socket(address->family, address->socktype, address->protocol);
  if (s != CURL_SOCKET_BAD) {
    Known known;
    if (owner) known.owner = *static_cast<const TransferShare::Owner*>(owner);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sockets[s] = known;
  }
  return s;
}

int CloseSocket(void*, curl_socket_t s) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sockets.erase(s);
  }
  return ::closesocket(s);
}
}  // namespace

namespace KeptSockets {

void Track(CURL* handle, TransferShare::Owner owner) {
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &g_owners[owner == TransferShare::Owner::Bids ? 1 : 0]);
  curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, &CloseSocket);
  curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, nullptr);
}

bool ServerIsClosing(int localPort) {
  if (localPort <= 0) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = FindByPort(localPort);
  return it != g_sockets.end() && Readable(it->first);
}

void MarkBusy(int localPort, const std::string& host, long port) {
  if (localPort <= 0) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = FindByPort(localPort);
  if (it == g_sockets.end()) return;
  it->second.busy = true;
  it->second.host = host;
  it->second.port = port;
}

void MarkIdle(int localPort) {
  if (localPort <= 0) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = FindByPort(localPort);
  if (it != g_sockets.end()) it->second.busy = false;
}

int RetireClosed(const std::string& host, long port, TransferShare::Owner owner) {
  int retired = 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto& [s, known] : g_sockets) {
    if (known.owner != owner || known.busy || known.host != host || known.port != port || !Readable(s))
      continue;
    // Both ways: libcurl's own look at it then finds it closed and drops
    // it, and nothing could be sent on it by mistake.
    ::shutdown(s, SD_BOTH);
    known.busy = true;
    ++retired;
  }
  return retired;
}

}  // namespace KeptSockets
