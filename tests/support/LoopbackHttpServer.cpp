/*
 * Serves HTTP on the loopback address from one background thread, one connection at a time. Serve
 * accepts; HandleConnection reads the request line, headers and body, records the request under
 * m_mutex, asks the handler for a response and writes it with Connection: close; Serve then closes
 * the socket. Stop, also run by the destructor, ends the thread.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <algorithm>
#include <cctype>
#include "framework/Win.h"

namespace {
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Winsock 2.2 is started during static initialization, before any server is made.
struct WinsockInit {
  WinsockInit() {
    WSADATA d;
    ::WSAStartup(MAKEWORD(2, 2), &d);
  }
} g_winsock;
}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {}

LoopbackHttpServer::~LoopbackHttpServer() {
  Stop();
}

bool LoopbackHttpServer::Start() {
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname reads it back into m_port.
  addr.sin_port = 0;
  int len = sizeof(addr);
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(s, 16) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::closesocket(s);
    return false;
  }
  m_listen = s;
  m_port = ntohs(addr.sin_port);
  m_stop = false;
  m_thread = std::thread([this] { Serve(); });
  return true;
}

void LoopbackHttpServer::Stop() {
  if (!m_thread.joinable()) return;
  // Closing the listening socket makes a blocked accept fail with INVALID_SOCKET, which ends
  // Serve's loop so join can return.
  m_stop = true;
  ::closesocket(static_cast<SOCKET>(m_listen));
  m_thread.join();
  // All ones is the value of INVALID_SOCKET.
  m_listen = ~uintptr_t(0);
}

std::vector<HttpRequestSeen> LoopbackHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

void LoopbackHttpServer::Serve() {
  while (!m_stop) {
    SOCKET c = ::accept(static_cast<SOCKET>(m_listen), nullptr, nullptr);
    if (c == INVALID_SOCKET) break;
    HandleConnection(c);
    ::closesocket(c);
  }
}

void LoopbackHttpServer::HandleConnection(uintptr_t sockValue) {
  SOCKET sock = static_cast<SOCKET>(sockValue);
  // A 10 second receive timeout makes a stalled client's recv fail, so it cannot hold the single
  // serving thread.
  DWORD timeoutMs = 10000;
  ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof(timeoutMs));
  std::string data;
  char buf[8192];
  size_t headerEnd = std::string::npos;
  // A connection that closes or times out before the blank line ending the headers is dropped
  // without being recorded.
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
    int n = ::recv(sock, buf, sizeof(buf), 0);
    if (n <= 0) return;
    data.append(buf, n);
  }
  HttpRequestSeen req;
  size_t lineEnd = data.find("\r\n");
  std::string requestLine = data.substr(0, lineEnd);
  // The first and last spaces bound the target: "GET /x HTTP/1.1" gives method "GET" and target
  // "/x".
  size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
  req.method = requestLine.substr(0, sp1);
  req.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  size_t pos = lineEnd + 2;
  while (pos < headerEnd) {
    size_t e = data.find("\r\n", pos);
    std::string line = data.substr(pos, e - pos);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      size_t v = line.find_first_not_of(' ', colon + 1);
      // Header names are lowercased for lookup; a repeated header keeps its last value.
      req.headers[Lower(line.substr(0, colon))] = v == std::string::npos ? "" : line.substr(v);
    }
    pos = e + 2;
  }
  size_t length = std::strtoul(req.Header("content-length").c_str(), nullptr, 10);
  // The body starts with whatever arrived after the headers and is topped up until it reaches
  // Content-Length or the peer stops sending.
  req.body = data.substr(headerEnd + 4);
  while (req.body.size() < length) {
    int n = ::recv(sock, buf, sizeof(buf), 0);
    if (n <= 0) break;
    req.body.append(buf, n);
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded before the handler runs.
    m_requests.push_back(req);
  }
  HttpResponse resp = m_handler(req);
  std::string out = "HTTP/1.1 " + std::to_string(resp.status) + " " + resp.reason + "\r\n";
  for (const auto& h : resp.headers) out += h.first + ": " + h.second + "\r\n";
  // Content-Length is computed from the body and follows the handler's own headers.
  out += "Content-Length: " + std::to_string(resp.body.size()) + "\r\nConnection: close\r\n\r\n";
  out += resp.body;
  size_t sent = 0;
  // send may write only part, so it loops until everything is sent or a call fails.
  while (sent < out.size()) {
    int n = ::send(sock, out.data() + sent, static_cast<int>(out.size() - sent), 0);
    if (n <= 0) break;
    sent += n;
  }
  ::shutdown(sock, SD_SEND);
}
