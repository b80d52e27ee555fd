#include "engine/http/BrowserSignIn.h"

#include <cstdlib>
#include <cstring>

#include "engine/pages/CredentialTarget.h"
#include "site/EbayHosts.h"

#include "framework/Win.h"
// After the Windows headers, which it needs.
#include <wininet.h>

static_assert(kRedirectNotFollowed == ERROR_HTTP_REDIRECT_FAILED);

namespace {
class InternetHandle {
public:
  explicit InternetHandle(HINTERNET h) : m_h(h) {}
  ~InternetHandle() {
    if (m_h) ::InternetCloseHandle(m_h);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return m_h; }

private:
  HINTERNET m_h;
};

const char* const kHeaders[] = {
    "Accept: text/*\r\n",
    "User-Agent: Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.8.1.6) Gecko/20070725 "
    "Firefox/2.0.0.6\r\n",
    "Accept-Language: en-us\r\n",
    "Proxy-Connection: Keep-Alive\r\n",
    "Content-Type: application/x-www-form-urlencoded\r\n",
};

// False with WinInet's error number of the call that just failed.
bool Failed(unsigned long* errorOut) {
  const DWORD error = ::GetLastError();
  if (errorOut) *errorOut = error;
  return false;
}

// The value of the answer's "Location" header (the name in any letter case,
// at the start of a line).
bool FindLocation(const std::string& headers, std::string* location) {
  for (size_t line = 0; line < headers.size();) {
    size_t end = headers.find("\r\n", line);
    if (end == std::string::npos) end = headers.size();
    if (end - line > 9 && ::_strnicmp(headers.c_str() + line, "Location:", 9) == 0) {
      size_t value = headers.find_first_not_of(' ', line + 9);
      *location = value < end ? headers.substr(value, end - value) : std::string();
      return !location->empty();
    }
    line = end + 2;
  }
  return false;
}

// The status code of the answer's first line ("HTTP/1.1 307 ..."), 0 when
// there is none.
int StatusOf(const std::string& headers) {
  size_t blank = headers.find(' ');
  return blank == std::string::npos ? 0 : std::atoi(headers.c_str() + blank + 1);
}

struct FollowUp {
  std::string host;
  std::string path;
  bool withBody = false;
};

// The one step after an answer that names another address, when it may be
// taken: over https only (the request went over TLS and the address is
// https or relative to it), to the server asked or one of the sites' hosts
// only, and with the posted body (it carries the password) only on a 307 or
// 308 to the very same host; the other redirects turn a post into a GET,
// and a 307 or 308 elsewhere is not followed at all.
bool PlanFollowUp(const std::string& server, int port, const std::string& path, bool posted, int status,
                  const std::string& location, FollowUp* next) {
  if (port != 443) return false;
  next->host = server;
  size_t scheme = location.find("://");
  size_t rest = 0;
  if (scheme != std::string::npos) {
    if (::_stricmp(location.substr(0, scheme).c_str(), "https") != 0) return false;
    rest = scheme + 3;
  } else if (location.compare(0, 2, "//") == 0) {
    rest = 2;
  }
  if (rest > 0) {
    size_t end = location.find_first_of("/?#", rest);
    std::string authority = location.substr(rest, end == std::string::npos ? std::string::npos : end - rest);
    // "https://signin.ebay.com@evil.example/" goes to evil.example.
    size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    next->host = authority.substr(0, authority.find(':'));  // the port stays the one asked for
    next->path = end == std::string::npos ? "/" : location.substr(end);
    if (next->path[0] != '/') next->path = "/" + next->path;
  } else if (location[0] == '/') {
    next->path = location;
  } else {
    // Relative to the folder of the address asked for.
    next->path = path.substr(0, path.find_first_of("?#"));
    next->path = next->path.substr(0, next->path.rfind('/') + 1) + location;
  }
  next->path = next->path.substr(0, next->path.find('#'));  // a fragment is never sent
  const bool sameHost = ::_stricmp(next->host.c_str(), server.c_str()) == 0;
  // Only a plain host name: one such as "evil.example\.ebay.com" ends like
  // a site host without being one.
  if (!IsPlainHostName(next->host.c_str()) || (!sameHost && !IsSiteHost(next->host))) return false;
  const bool keepsMethod = status == 307 || status == 308;
  if (posted && keepsMethod && !sameHost) return false;
  next->withBody = posted && keepsMethod;
  return true;
}
}  // namespace

bool RawRequest(const std::string& server, int port, const std::string& path, const std::string& postBody,
                std::string& headersOut, std::string& bodyOut, unsigned long* errorOut) {
  headersOut.clear();
  bodyOut.clear();
  if (errorOut) *errorOut = 0;
  InternetHandle session(::InternetOpenA("Tarnwick", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session.get()) return Failed(errorOut);
  InternetHandle connection(::InternetConnectA(
      session.get(), server.c_str(), static_cast<INTERNET_PORT>(port), "", "", INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection.get()) return Failed(errorOut);
  // WinInet follows no redirect itself: it would go from https down to http
  // and carry the session's cookies to any host. FetchPage takes the one
  // step it allows.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_KEEP_CONNECTION |
                INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS |
                INTERNET_FLAG_NO_AUTO_REDIRECT;
  if (port == 443) flags |= INTERNET_FLAG_SECURE;
  const bool post = !postBody.empty();
  InternetHandle request(::HttpOpenRequestA(connection.get(), post ? "POST" : "GET", path.c_str(), nullptr,
                                            nullptr, nullptr, flags, 0));
  if (!request.get()) return Failed(errorOut);
  for (const char* header : kHeaders)
    ::HttpAddRequestHeadersA(request.get(), header, static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW);

  // The body goes with the request itself: sent in pieces after it
  // (HttpSendRequestEx), WinInet can put it on a proxy's connection before
  // the TLS tunnel stands, in clear.
  if (!::HttpSendRequestA(request.get(), nullptr, 0, post ? const_cast<char*>(postBody.data()) : nullptr,
                          post ? static_cast<DWORD>(postBody.size()) : 0))
    return Failed(errorOut);

  DWORD size = 0;
  ::HttpQueryInfoA(request.get(), HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
  if (size > 0) {
    std::string headers(size, '\0');
    if (::HttpQueryInfoA(request.get(), HTTP_QUERY_RAW_HEADERS_CRLF, headers.data(), &size, nullptr)) {
      headers.resize(size);
      headersOut = headers;
    }
  }
  char piece[1000];
  DWORD read = 0;
  while (::InternetReadFile(request.get(), piece, sizeof(piece), &read) && read > 0)
    bodyOut.append(piece, read);
  return true;
}

int FetchPage(const std::string& server, int port, const std::string& path, const std::string& postBody,
              std::string& text, unsigned long* errorOut) {
  std::string headers, body;
  text.clear();
  RawRequest(server, port, path, postBody, headers, body, errorOut);
  std::string location;
  if (FindLocation(headers, &location)) {
    FollowUp next;
    if (!PlanFollowUp(server, port, path, !postBody.empty(), StatusOf(headers), location, &next)) {
      // The answer sends the exchange where it may not go: no page.
      if (errorOut) *errorOut = kRedirectNotFollowed;
      return 0;
    }
    RawRequest(next.host, port, next.path, next.withBody ? postBody : std::string(), headers, body, errorOut);
  }
  text = headers + body;
  return static_cast<int>(text.size());
}
