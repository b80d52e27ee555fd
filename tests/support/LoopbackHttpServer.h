// A small HTTP/1.1 server on 127.0.0.1 for tests: it answers each request by
// calling a handler on its own thread, one connection at a time, and closes
// the connection after each answer. The fake auction site builds on it.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct HttpRequestSeen {
  std::string method;
  std::string target;                          // path and query as sent
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
};

struct HttpResponse {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

class LoopbackHttpServer {
public:
  using Handler = std::function<HttpResponse(const HttpRequestSeen&)>;

  explicit LoopbackHttpServer(Handler handler);
  ~LoopbackHttpServer();

  // Binds to 127.0.0.1 on a free port and starts serving; false on failure.
  bool Start();
  void Stop();
  int Port() const { return m_port; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

  // Every request served so far, in order.
  std::vector<HttpRequestSeen> Requests() const;

private:
  void Serve();
  void HandleConnection(uintptr_t sock);

  Handler m_handler;
  uintptr_t m_listen = ~uintptr_t(0);
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  mutable std::mutex m_mutex;
  std::vector<HttpRequestSeen> m_requests;
};
