#include "engine/http/BrowserSignIn.h"

#include "engine/pages/CredentialTarget.h"

#include "framework/Win.h"
// After the Windows headers, which it needs.
#include <wininet.h>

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
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_KEEP_CONNECTION |
                INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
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
  RawRequest(server, port, path, postBody, headers, body, errorOut);
  size_t at = headers.find("Location: ");
  if (at != std::string::npos) {
    size_t begin = at + 10;
    std::string location = headers.substr(begin, headers.find_first_of("\r\n", begin) - begin);
    std::string host = server;
    std::string rest = location;
    size_t scheme = location.find("://");
    if (scheme != std::string::npos) {
      size_t slash = location.find('/', scheme + 3);
      host = location.substr(scheme + 3, slash == std::string::npos ? std::string::npos : slash - scheme - 3);
      host = host.substr(0, host.find(':'));  // the port stays the one asked for
      rest = slash == std::string::npos ? "/" : location.substr(slash);
    }
    // The posted body carries the password: it goes again only to the
    // server asked first or to one of the sites' own hosts.
    if (postBody.empty() || host == server || IsSiteHost(host))
      RawRequest(host, port, rest, postBody, headers, body, errorOut);
  }
  text = headers + body;
  return static_cast<int>(text.size());
}
