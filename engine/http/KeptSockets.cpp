#include "engine/http/KeptSockets.h"

#include <curl/curl.h>

#include <mutex>
#include <set>

#include "framework/Win.h"

namespace {
std::mutex g_mutex;
std::set<curl_socket_t> g_sockets;

curl_socket_t OpenSocket(void*, curlsocktype, curl_sockaddr* address) {
  curl_socket_t s = ::socket(address->family, address->socktype, address->protocol);
  if (s != CURL_SOCKET_BAD) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sockets.insert(s);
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

int LocalPort(curl_socket_t s) {
  sockaddr_storage address = {};
  int length = sizeof(address);
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return -1;
}
}  // namespace

namespace KeptSockets {

void Track(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, nullptr);
  curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, &CloseSocket);
  curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, nullptr);
}

bool ServerIsClosing(int localPort) {
  if (localPort <= 0) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (curl_socket_t s : g_sockets) {
    if (LocalPort(s) != localPort) continue;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval now = {0, 0};
    return ::select(0, &readable, nullptr, nullptr, &now) > 0;
  }
  return false;
}

}  // namespace KeptSockets
