// One exchange with the fake auction site: the request as it arrived (kept
// in the site's record for tests to inspect) and the answer a page handler
// gives. Plain values; copy freely between threads.
#pragma once
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct FakeRequest {
  std::string method;
  bool https = false;
  bool viaProxy = false;  // came to the site as a proxy (absolute form or a CONNECT tunnel)
  std::string host;       // Host header without the port, lower case
  std::string target;     // path and query as sent
  std::string path;
  std::string query;                                         // without the '?'
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order, names as sent
  std::string body;
  std::map<std::string, std::string> cookies;  // from the Cookie header
  std::string peer;                            // "address:port" of the client
  int connection = 0;                          // the site's number of the connection (from 1)
  int onConnection = 0;                        // how many requests came on it before this one
  bool tlsResumed = false;                     // its TLS session was resumed, not handshaken in full
  std::chrono::system_clock::time_point arrival;

  // First header of that name (any case); empty when absent.
  std::string Header(const std::string& name) const;
  // Header names in the order they came, for order checks.
  std::vector<std::string> HeaderNames() const;
  // A query or form-body field, URL-decoded; empty when absent.
  std::string QueryValue(const std::string& name) const;
  std::string FormValue(const std::string& name) const;
  std::string Cookie(const std::string& name) const;
};

struct FakeResponse {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  static FakeResponse Html(const std::string& body);
  static FakeResponse Redirect(const std::string& location, int status = 302);
  static FakeResponse NotFound();
  FakeResponse& AddHeader(const std::string& name, const std::string& value);
  // A Set-Cookie header; the domain is left out unless given, so the cookie
  // belongs to the host that answered.
  FakeResponse& SetCookie(const std::string& name, const std::string& value, const std::string& domain = "",
                          const std::string& path = "/");
};

// Splits "a=1&b=x%20y" and decodes the values ('+' is a blank).
std::map<std::string, std::string> ParseFormFields(const std::string& text);
