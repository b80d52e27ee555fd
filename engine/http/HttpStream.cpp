#include "engine/http/HttpStream.h"

#include "base/HookCensus.h"
#include <curl/curl.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/http/CookieJar.h"
#include "engine/http/KeptSockets.h"
#include "engine/http/LookAhead.h"
#include "engine/http/SharedTrustStore.h"
#include "engine/http/SiteCookieScope.h"
#include "engine/http/TransferMarks.h"
#include "engine/http/TransferShare.h"
#include "engine/pages/CredentialTarget.h"
#include "auctions/ResultCodes.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/SyncObjects.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"

const char* const CHttpStream::kFirstUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; en-US; rv:13.0) Gecko/20100101 Firefox/13.0";
const char* const CHttpStream::kSecondUserAgent =
    "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.13 (KHTML, like Gecko) Chrome/24.0.1284.0 "
    "Safari/537.13";

namespace {
constexpr long kMaxRedirects = 3;
constexpr long kKeptConnections = 64;
std::atomic<unsigned long> g_tempCounter{0};
std::atomic<TransferTimingObserver> g_timingObserver{nullptr};

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Host and port of an address, without its user part.
std::string AuthorityOf(const std::string& url) {
  size_t colon = url.find("://");
  size_t start = colon == std::string::npos ? 0 : colon + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  size_t at = authority.rfind('@');
  return at == std::string::npos ? authority : authority.substr(at + 1);
}

// Scheme and host (lower case, no port or user part) of an address.
void SplitAddress(const std::string& url, std::string* scheme, std::string* host) {
  size_t colon = url.find("://");
  *scheme = colon == std::string::npos ? std::string() : Lower(url.substr(0, colon));
  const std::string authority = AuthorityOf(url);
  *host = Lower(authority.substr(0, authority.find(':')));
}

// The port of an address: the one it names, else the scheme's.
long PortOf(const std::string& url, const std::string& scheme) {
  const std::string authority = AuthorityOf(url);
  size_t portAt = authority.find(':');
  if (portAt != std::string::npos) return std::atol(authority.c_str() + portAt + 1);
  return scheme == "https" ? 443 : 80;
}

std::string SystemTempFolder() {
  char path[MAX_PATH] = "";
  ::GetTempPathA(MAX_PATH, path);
  std::string folder = path;
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

// Shutdown and the request's own stop flag (and, for an import's pages, the
// Cancel of that import's run) cancel a transfer at its next piece of data
// or, when nothing arrives, at libcurl's next progress call (at least once
// a second); either way it ends with libcurl's write error.
bool Cancelled(const CStreamRequest* request) {
  return WaitForProgramExit(0) != 0 || request->stop.load() != 0 ||
         (request->cancel != nullptr && request->cancel->load() != 0);
}

// The failures of a connection that leave no doubt whether the request
// went out when the pre-request check never let it: connecting, the TLS
// handshake, or the connection ending under it.
bool FailedBeforeSending(CURLcode code) {
  return code == CURLE_COULDNT_CONNECT || code == CURLE_SSL_CONNECT_ERROR || code == CURLE_SEND_ERROR ||
         code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING;
}

int ProgressCheck(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return Cancelled(static_cast<const CStreamRequest*>(user)) ? 1 : 0;
}

// The size limit of a page's answer: the transport's own, or a smaller one
// a test set; never a larger one.
long long PageLimit(const CTransportOptions& options) {
  return options.pageLimitBytes > 0 && options.pageLimitBytes < kMaxPageBytes ? options.pageLimitBytes
                                                                              : kMaxPageBytes;
}

// Counts the bytes; false (the transfer is ended) past the request's limit.
bool WithinLimit(CStreamRequest* request, size_t bytes) {
  request->receivedBytes += static_cast<long long>(bytes);
  if (request->receivedBytes <= request->sizeLimit) return true;
  request->tooLarge = true;
  return false;
}

size_t PageWriter(char* data, size_t size, size_t count, void* user) {
  CStreamRequest* request = static_cast<CStreamRequest*>(user);
  if (Cancelled(request)) return 0;
  size_t bytes = size * count;
  if (!WithinLimit(request, bytes)) return 0;
  if (request->tempFile) return std::fwrite(data, 1, bytes, request->tempFile) == bytes ? bytes : 0;
  request->response.append(data, bytes);
  return bytes;
}

size_t DownloadWriter(char* data, size_t size, size_t count, void* user) {
  CStreamRequest* request = static_cast<CStreamRequest*>(user);
  if (Cancelled(request)) return 0;
  if (!WithinLimit(request, size * count)) return 0;
  if (request->progressWindow) {
    CUiMessage message;
    SendUiMessage(&message, request->progressWindow, kUiDataReceived,
                  reinterpret_cast<void*>(static_cast<intptr_t>(count)), 0);
  }
  request->byteCount += static_cast<long>(count);
  if (!request->downloadFile) return 0;
  return std::fwrite(data, size, count, request->downloadFile) * size;
}
}  // namespace

int InitCurlGlobal() {
  // Result texts of transport failures come from libcurl from now on.
  SetTransportErrorFormatter(&FormatCommError);
  return curl_global_init(CURL_GLOBAL_ALL);
}

void CleanupCurlGlobal() {
  LookAhead::Stop();
  TransferShare::Close();
  SharedTrustStore::Clear();
  curl_global_cleanup();
}

void SetTransferTimingObserver(TransferTimingObserver observer) {
  g_timingObserver = observer;
}

void LogTransportSettings(const char* connectTo, const char* caFile) {
  // Only the names: the values may be long, and the file holds them.
  if (connectTo && *connectTo)
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "Options\\Internet ConnectTo is set: site addresses are routed to other servers");
  if (caFile && *caFile)
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "Options\\Internet CaFile is set: its certificates are trusted besides the system's");
}

void FormatCommError(int code, char* buffer, int size) {
  if (size <= 0) return;
  buffer[0] = '\0';
  if (code >= kCommErrorBase + 1 && code <= kCommErrorBase + 88)
    std::snprintf(buffer, static_cast<size_t>(size), "Comunication error %s",
                  curl_easy_strerror(static_cast<CURLcode>(code - kCommErrorBase)));
}

CHttpStream::CHttpStream() {
  ResetHttpStream();
}

CHttpStream::~CHttpStream() {
  ReleaseHandle();
}

void CHttpStream::ResetHttpStream() {
  ReleaseHandle();
  m_result = 0;
  m_cookieSaveMode = 2;
  m_cookieFolder.clear();
  m_cookieUser.clear();
  m_useProxy = 0;
  m_proxyHost.clear();
  m_proxyPort = 0;
  m_proxyType = -1;
  m_enGb = 0;
}

void CHttpStream::SetCookieUser(const char* user, const char* folder) {
  m_cookieUser = user ? user : "";
  if (folder) m_cookieFolder = folder;
}

void CHttpStream::SetProxy(int use, const char* host, int port, int type) {
  m_useProxy = use;
  if (use) {
    m_proxyHost = host ? host : "";
    m_proxyPort = port;
    m_proxyType = type;
  } else {
    m_proxyHost.clear();
    m_proxyPort = 0;
    m_proxyType = 0;
  }
}

void CHttpStream::SetAcceptLanguage(const char* text) {
  m_acceptLanguage = text ? std::string(text).substr(0, 127) : "";
}

std::string CHttpStream::CookieJarPath() const {
  return CCookieJar::PathFor(m_cookieFolder.empty() ? SystemTempFolder() : m_cookieFolder, m_cookieUser);
}

void CHttpStream::ReleaseHandle() {
  if (m_curl) curl_easy_cleanup(m_curl);
  m_curl = nullptr;
  if (m_resolve) curl_slist_free_all(m_resolve);
  m_resolve = nullptr;
  if (m_headers) curl_slist_free_all(m_headers);
  m_headers = nullptr;
  if (m_connectTo) curl_slist_free_all(m_connectTo);
  m_connectTo = nullptr;
}

int CHttpStream::SetupCurlHandle(CStreamRequest& request) {
  // 1. The stream's own handle, made once (again when its share was
  // retired) and re-armed for every transfer: libcurl's reset clears every
  // option and keeps the handle's connections.
  if (m_curl && m_shareGeneration != TransferShare::Generation()) ReleaseHandle();
  if (m_curl) curl_easy_reset(m_curl);
  if (m_headers) curl_slist_free_all(m_headers);
  m_headers = nullptr;
  if (m_connectTo) curl_slist_free_all(m_connectTo);
  m_connectTo = nullptr;
  if (m_resolve) curl_slist_free_all(m_resolve);
  m_resolve = nullptr;
  if (!m_curl) {
    m_shareGeneration = TransferShare::Generation();
    m_curl = curl_easy_init();
    if (!m_curl) return kNoHttpHandle;
  }
  CURL* c = m_curl;
  // Attached again after every reset, which puts back libcurl's own count
  // of the TLS sessions a handle looks through (below the share's).
  TransferShare::Attach(c);
  m_sockets.Track(c);
  // The kept connections of every host the stream's transfers use (libcurl
  // keeps five, and the refreshes would push the hosts' out by turns).
  curl_easy_setopt(c, CURLOPT_MAXCONNECTS, kKeptConnections);

  // 2. Browser headers or a bare download.
  request.byteCount = 0;
  if (request.browserHeaders == 1) {
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(c, CURLOPT_HEADER, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, request.agentChoice == 0 ? kFirstUserAgent : kSecondUserAgent);
  } else {
    curl_easy_setopt(c, CURLOPT_HEADER, 0L);
  }

  // 3. The account's cookies: libcurl's engine on, with no file of its own;
  // the jar is read and written around the transfer (Perform), and the
  // cookies of the handle's last transfer are dropped before it.
  m_cookieUser = request.cookieUser;
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");

  // 4. TLS peers verified against the system store and the extra CA file.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  SharedTrustStore::Apply(c, m_options.extraCaFile);
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  long timeout = m_options.httpTimeOut > 0 ? m_options.httpTimeOut : request.timeout;
  curl_easy_setopt(c, CURLOPT_TIMEOUT, timeout);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &ProgressCheck);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &request);

  // 5. Request headers, in this order.
  m_headers = curl_slist_append(m_headers, "Proxy-Connection: Keep-Alive");
  m_headers = curl_slist_append(m_headers, "Connection: Keep-Alive");
  m_headers =
      curl_slist_append(m_headers, "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  m_headers = curl_slist_append(m_headers, "Content-Type: application/x-www-form-urlencoded");
  m_headers = curl_slist_append(m_headers, "Cache-Control: no-cache");
  if (!m_acceptLanguage.empty()) {
    char language[512];
    std::snprintf(language, sizeof(language), m_enGb ? "Accept-Language: en-gb,%s" : "Accept-Language: %s",
                  m_acceptLanguage.c_str());
    m_headers = curl_slist_append(m_headers, language);
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, m_headers);

  // 6. Redirects: at most three, only to web addresses, and never from
  // https down to http (where a form body or cookies would go in clear).
  std::string scheme, host;
  SplitAddress(request.url, &scheme, &host);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_AUTOREFERER, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
  m_guard = SendGuard();
  m_guard.scheme = scheme;
  m_guard.host = host;
  m_guard.port = PortOf(request.url, scheme);
  m_guard.bodyActive = !request.postBody.empty();
  m_guard.commits = request.commits != 0;
  // A confirmation always connects anew: a server may close a kept
  // connection at any moment (right after an answer, or when it has been
  // idle a while), and a confirmation that crossed that close on the line
  // is lost, and may not be sent again once any of it went out. A new
  // connection resumes the shared TLS session, so it costs little.
  if (m_guard.commits) curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(c, CURLOPT_RESOLVER_START_FUNCTION, &CHttpStream::StartLookUp);
  curl_easy_setopt(c, CURLOPT_RESOLVER_START_DATA, this);
  curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, &CHttpStream::CheckBeforeSend);
  curl_easy_setopt(c, CURLOPT_PREREQDATA, this);
  m_errorText[0] = '\0';
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_errorText);

  // 7. Where the answer goes.
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &request);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION,
                   request.kind == CStreamRequest::kPage ? &PageWriter : &DownloadWriter);
  // A download never keeps an error page as the file.
  if (request.kind != CStreamRequest::kPage) curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  // An answer that announces more than the limit is refused before its body.
  request.sizeLimit = request.kind == CStreamRequest::kPage ? PageLimit(m_options) : kMaxDownloadBytes;
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.sizeLimit));

  // 8. Address and form body.
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  if (!request.postBody.empty()) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.postBody.c_str());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
  }

  // 9. HTTP authentication.
  if (!request.credentials.empty()) {
    curl_easy_setopt(c, CURLOPT_USERPWD, request.credentials.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
  }

  // 10. Proxy.
  if (m_useProxy && !m_proxyHost.empty()) {
    std::string proxy = m_proxyHost + ":" + std::to_string(m_proxyPort);
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
    if (m_proxyType != -1) curl_easy_setopt(c, CURLOPT_PROXYTYPE, static_cast<long>(m_proxyType));
  }

  if (!m_options.connectTo.empty()) {
    for (const std::string& entry : m_options.connectTo)
      m_connectTo = curl_slist_append(m_connectTo, entry.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECT_TO, m_connectTo);
  }
  return 0;
}

int CHttpStream::CheckBeforeSend(void* user, char*, char*, int, int localPort) {
  CHttpStream* stream = static_cast<CHttpStream*>(user);
  SendGuard& guard = stream->m_guard;
  long redirects = 0, status = 0, connects = 0;
  curl_easy_getinfo(stream->m_curl, CURLINFO_REDIRECT_COUNT, &redirects);
  curl_easy_getinfo(stream->m_curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(stream->m_curl, CURLINFO_NUM_CONNECTS, &connects);
  if (guard.resolvesOnly) {
    // Never reached (that transfer is given no socket); nothing is sent in
    // any case.
    guard.refusal = kRefusedResolveOnly;
    return CURL_PREREQFUNC_ABORT;
  }
  if (guard.requestsSent == 0 && connects == 0) {
    // A kept connection the server has closed meanwhile: nothing is sent on
    // it; the transfer starts again on a new connection.
    if (stream->m_sockets.ServerIsClosing(localPort)) {
      guard.refusal = kRefusedStaleConnection;
      return CURL_PREREQFUNC_ABORT;
    }
  }
  if (guard.requestsSent > 0 && redirects == guard.redirects && status != 401 && status != 407) {
    // libcurl sends a request again on a fresh connection when a kept one
    // ended without an answer; the server may have taken the first (a bid),
    // so nothing is sent twice, and a kept connection ends no differently
    // from a fresh one. The code is what a fresh connection
    // ending the same way gives: "empty reply" for a close or a reset met
    // while sending, a receive error for a reset met while reading.
    guard.refusal =
        std::strstr(stream->m_errorText, "Recv failure") != nullptr ? CURLE_RECV_ERROR : CURLE_GOT_NOTHING;
    return CURL_PREREQFUNC_ABORT;
  }
  if (guard.requestsSent == 0) {
    guard.localPort = localPort;
    stream->m_sockets.MarkBusy(localPort, guard.host, guard.port);
  }
  if (guard.requestsSent == 0 && guard.startTicks != 0) {
    LARGE_INTEGER now, frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    guard.readyUs = (now.QuadPart - guard.startTicks) * 1000000 / frequency.QuadPart;
    guard.readyAt = TransferMarks::NowUs();
    guard.waitUsAtReady = TransferShare::ThreadWaitUs();
  }
  if (redirects != guard.redirects) {
    guard.redirects = redirects;
    if (stream->CarriesPlantedCookie()) {
      guard.refusal = CURLE_UNSUPPORTED_PROTOCOL;
      return CURL_PREREQFUNC_ABORT;
    }
    // Only 307 and 308 send the body again; the others turn into a GET.
    guard.bodyActive = guard.bodyActive && (status == 307 || status == 308);
    if (guard.bodyActive) {
      char* url = nullptr;
      curl_easy_getinfo(stream->m_curl, CURLINFO_EFFECTIVE_URL, &url);
      std::string scheme, host;
      SplitAddress(url ? url : "", &scheme, &host);
      if (scheme != guard.scheme || !SameSiteHosts(guard.host, host)) {
        guard.refusal = CURLE_UNSUPPORTED_PROTOCOL;
        return CURL_PREREQFUNC_ABORT;
      }
    }
  }
  ++guard.requestsSent;
  return CURL_PREREQFUNC_OK;
}

bool CHttpStream::CarriesPlantedCookie() const {
  // A host the redirects passed may have set a cookie for a domain above
  // the site's own; the request to a host under that domain is not sent.
  char* url = nullptr;
  curl_easy_getinfo(m_curl, CURLINFO_EFFECTIVE_URL, &url);
  std::string scheme, host;
  SplitAddress(url ? url : "", &scheme, &host);
  std::vector<std::string> cookies;
  return ReadCookieLines(cookies) && SiteCookieScope::ReachesHost(cookies, host);
}

void CHttpStream::LoadCookies(bool transferStart) {
  // Only this transfer's account's cookies: the handle still holds those
  // of its last transfer, which may have been another account's.
  curl_easy_setopt(m_curl, CURLOPT_COOKIELIST, "ALL");
  HANDLE* mutex = m_options.cookieMutex ? m_options.cookieMutex : GetCookieMutex();
  // The jar's owner is noted at the transfer's start only: an account
  // deleted before a retry is still one deleted while the transfer ran.
  unsigned owner = 0;
  for (const std::string& line : CCookieJar::Load(CookieJarPath(), mutex, &owner))
    curl_easy_setopt(m_curl, CURLOPT_COOKIELIST, line.c_str());
  // What the jar held, in libcurl's own lines: the save writes back only
  // what this transfer changed.
  m_cookiesAtStart.clear();
  ReadCookieLines(m_cookiesAtStart);
  if (transferStart) m_jarOwner = owner;
}

bool CHttpStream::ReadCookieLines(std::vector<std::string>& lines) const {
  curl_slist* cookies = nullptr;
  if (curl_easy_getinfo(m_curl, CURLINFO_COOKIELIST, &cookies) != CURLE_OK) return false;
  for (curl_slist* p = cookies; p; p = p->next) lines.push_back(p->data);
  curl_slist_free_all(cookies);
  return true;
}

void CHttpStream::SaveCookies() {
  if (m_cookieSaveMode == kCookieSaveNever) return;
  int engineMode = m_options.engineMode ? m_options.engineMode() : 2;
  if (m_cookieSaveMode == kCookieSaveWhenQuiet && engineMode == 1) return;
  std::vector<std::string> lines;
  if (!ReadCookieLines(lines)) return;
  HANDLE* mutex = m_options.cookieMutex ? m_options.cookieMutex : GetCookieMutex();
  CCookieJar::SaveChanges(CookieJarPath(), m_cookiesAtStart, lines, mutex, m_jarOwner);
}

bool CHttpStream::OpenTempFile(CStreamRequest& request, std::string* path) {
  std::string folder = m_options.tempFolder.empty() ? SystemTempFolder() : m_options.tempFolder;
  // Worker index, process, and a process-wide counter: no two threads or
  // running copies pick the same name, and an existing file is never reused.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[MAX_PATH + 64];
    std::snprintf(name, sizeof(name), "%s\\%ld_%lu_%lu.http", folder.c_str(),
                  static_cast<long>(request.threadIndex), ::GetCurrentProcessId(), ++g_tempCounter);
    HANDLE h = ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      return false;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | _O_RDWR);
    FILE* f = fd >= 0 ? _fdopen(fd, "w+b") : nullptr;
    if (!f) {
      if (fd >= 0)
        _close(fd);
      else
        ::CloseHandle(h);
      ::DeleteFileA(name);
      return false;
    }
    request.tempFile = f;
    *path = name;
    return true;
  }
  return false;
}

int CHttpStream::Perform(CStreamRequest& request) {
  const long long performAt = TransferMarks::NowUs();
  const long long waitUsAtStart = TransferShare::ThreadWaitUs();
  m_lookUps = 0;
  int setup = SetupCurlHandle(request);
  if (setup != 0) return setup;
  request.SetBegin();
  m_cookieSaveMode = request.cookieSaveMode;

  std::string tempPath;
  if (request.useTempFile && request.kind == CStreamRequest::kPage) OpenTempFile(request, &tempPath);

  LoadCookies(true);
  request.receivedBytes = 0;
  request.tooLarge = false;
  LARGE_INTEGER start;
  ::QueryPerformanceCounter(&start);
  m_guard.startTicks = start.QuadPart;
  m_guard.waitUsAtStart = waitUsAtStart;
  const long long curlAt = TransferMarks::NowUs();
  request.transferStartMs = static_cast<DWORD>(curlAt / 1000);
  CURLcode code = curl_easy_perform(m_curl);
  long long staleUs = 0;
  const bool restarted = code == CURLE_ABORTED_BY_CALLBACK && m_guard.refusal == kRefusedStaleConnection;
  if (restarted) {
    // Nothing went out: the same transfer again, on a connection of its own.
    curl_off_t spent = 0;
    if (curl_easy_getinfo(m_curl, CURLINFO_TOTAL_TIME_T, &spent) == CURLE_OK) staleUs = spent;
    if (SetupCurlHandle(request) != 0) return kNoHttpHandle;
    curl_easy_setopt(m_curl, CURLOPT_FRESH_CONNECT, 1L);
    LoadCookies(false);
    request.receivedBytes = 0;
    m_guard.startTicks = start.QuadPart;
    m_guard.waitUsAtStart = waitUsAtStart;
    code = curl_easy_perform(m_curl);
  }
  if (m_guard.commits && m_guard.requestsSent == 0 && FailedBeforeSending(code) && !Cancelled(&request)) {
    // The confirmation's new connection was refused, reset or cut before
    // its request went out: nothing was committed, so it is tried once
    // more at once, on another new connection.
    LogEvent(kLogCommErrors, 0, nullptr, -1, 0, 0,
             "Connection failed before the confirmation was sent (%d): tried again on a new connection",
             kCommErrorBase + code);
    if (SetupCurlHandle(request) != 0) return kNoHttpHandle;
    LoadCookies(false);
    request.receivedBytes = 0;
    m_guard.startTicks = start.QuadPart;
    m_guard.waitUsAtStart = waitUsAtStart;
    code = curl_easy_perform(m_curl);
  }
  // A refusal of the pre-request check ends with the code it chose; a
  // cancel seen by the progress check ends like one seen by a writer.
  if (code == CURLE_ABORTED_BY_CALLBACK && m_guard.refusal > 0)
    code = static_cast<CURLcode>(m_guard.refusal);
  else if (code == CURLE_ABORTED_BY_CALLBACK)
    code = CURLE_WRITE_ERROR;
  if (request.tooLarge && code == CURLE_WRITE_ERROR) code = CURLE_FILESIZE_EXCEEDED;
  SaveCookies();

  if (request.tempFile) {
    std::fflush(request.tempFile);
    std::rewind(request.tempFile);
    char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof(block), request.tempFile)) > 0) request.response.append(block, n);
    std::fclose(request.tempFile);
    request.tempFile = nullptr;
    ::DeleteFileA(tempPath.c_str());
  }

  if (request.wantEffectiveUrl) {
    request.effectiveUrl.clear();
    char* effective = nullptr;
    if (curl_easy_getinfo(m_curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
      request.effectiveUrl = effective;
  }

  curl_off_t beforeSend = 0, appConnect = 0, firstByte = 0;
  if (curl_easy_getinfo(m_curl, CURLINFO_PRETRANSFER_TIME_T, &beforeSend) != CURLE_OK) beforeSend = 0;
  if (curl_easy_getinfo(m_curl, CURLINFO_APPCONNECT_TIME_T, &appConnect) != CURLE_OK) appConnect = 0;
  if (curl_easy_getinfo(m_curl, CURLINFO_STARTTRANSFER_TIME_T, &firstByte) != CURLE_OK) firstByte = 0;
  beforeSend += staleUs;
  request.firstByteMs = firstByte > 0 ? static_cast<long>((firstByte + staleUs) / 1000) : 0;
  request.beforeSendMs = static_cast<long>(beforeSend / 1000);
  request.beforeSendUs = beforeSend;
  request.appConnectUs = appConnect;

  CTransferTiming timing;
  timing.performAt = performAt;
  timing.curlAt = curlAt;
  timing.restarted = restarted;
  curl_off_t lookup = 0, connect = 0, preTransfer = 0;
  if (curl_easy_getinfo(m_curl, CURLINFO_NAMELOOKUP_TIME_T, &lookup) == CURLE_OK)
    timing.nameLookupUs = lookup;
  if (curl_easy_getinfo(m_curl, CURLINFO_CONNECT_TIME_T, &connect) == CURLE_OK) timing.connectUs = connect;
  if (curl_easy_getinfo(m_curl, CURLINFO_PRETRANSFER_TIME_T, &preTransfer) == CURLE_OK)
    timing.preTransferUs = preTransfer;
  long connects = 0;
  if (curl_easy_getinfo(m_curl, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK)
    timing.newConnections = connects;

  long status = 0;
  request.httpStatus = curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK ? status : 0;
  m_result = code;
  request.result = code;
  request.SetEnd();
  // The connection is idle again if libcurl keeps it (one it closed is
  // gone); the handle stays for the stream's next transfer.
  m_sockets.MarkIdle(m_guard.localPort);
  if (TransferTimingObserver observer = g_timingObserver.load()) {
    const TransferMarks::RequestMoments moments = TransferMarks::Current();
    timing.queuedAt = moments.queuedUs;
    timing.takenAt = moments.takenUs;
    timing.executeAt = moments.executeUs;
    timing.readyAt = m_guard.readyAt;
    timing.localPort = m_guard.localPort;
    timing.url = request.url;
    timing.postBody = request.postBody;
    timing.appConnectUs = request.appConnectUs;
    timing.beforeSendUs = request.beforeSendUs;
    timing.readyUs = m_guard.readyUs;
    if (m_guard.readyAt != 0) timing.shareWaitUs = m_guard.waitUsAtReady - m_guard.waitUsAtStart;
    timing.result = code;
    observer(timing);
  }
  return code == CURLE_OK ? 0 : kCommErrorBase + code;
}

void CHttpStream::ResolveAhead(const std::string& url) {
  std::string scheme, host;
  SplitAddress(url, &scheme, &host);
  if (host.empty() || (scheme != "https" && scheme != "http")) return;
  LookAhead::Job job;
  job.url = url;
  job.options = m_options;
  job.useProxy = m_useProxy;
  job.proxyHost = m_proxyHost;
  job.proxyPort = m_proxyPort;
  job.proxyType = m_proxyType;
  LookAhead::Submit(job);
}

int CHttpStream::StartLookUp(void*, void*, void* user) {
  CHttpStream* stream = static_cast<CHttpStream*>(user);
  ++stream->m_lookUps;
  if (stream->m_guard.resolvesOnly)
    if (void (*seam)() = LookAhead::ResolveSeam()) seam();
  return 0;
}

namespace {
bool IsAddressLiteral(const std::string& host) {
  if (host.find(':') != std::string::npos) return true;
  in_addr v4;
  return ::inet_pton(AF_INET, host.c_str(), &v4) == 1;
}

// The name libcurl looks up for a transfer to the address: the proxy's
// when one is used, else the host of the first connect-to entry that
// names one for the address's host and port (libcurl's own rule: an empty
// host or port matches any), else the address's host. Lower case, without
// a trailing dot; empty when it cannot be told.
std::string NameLookedUp(const std::string& url, const std::string& proxyHost,
                         const std::vector<std::string>& connectTo) {
  std::string name;
  if (!proxyHost.empty()) {
    name = Lower(proxyHost);
    size_t scheme = name.find("://");
    if (scheme != std::string::npos) name = name.substr(scheme + 3);
    name = name.substr(0, name.find_first_of(":/"));
  } else {
    std::string scheme, host;
    SplitAddress(url, &scheme, &host);
    const long port = PortOf(url, scheme);
    name = host;
    for (const std::string& entry : connectTo) {
      // "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT"
      size_t first = entry.find(':');
      size_t second = first == std::string::npos ? first : entry.find(':', first + 1);
      if (second == std::string::npos) continue;
      const std::string entryHost = Lower(entry.substr(0, first));
      const std::string entryPort = entry.substr(first + 1, second - first - 1);
      if (!entryHost.empty() && entryHost != host) continue;
      if (!entryPort.empty() && std::atol(entryPort.c_str()) != port) continue;
      const std::string rest = entry.substr(second + 1);
      std::string target, targetPort;
      if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos) return std::string();
        target = rest.substr(1, close - 1);
        const size_t colon = rest.find(':', close);
        if (colon != std::string::npos) targetPort = rest.substr(colon + 1);
      } else {
        const size_t colon = rest.find(':');
        target = rest.substr(0, colon);
        if (colon != std::string::npos) targetPort = rest.substr(colon + 1);
      }
      if (!target.empty()) {
        name = Lower(target);
        break;
      }
      // A port only: the address's own host, and no later entry counts.
      if (!targetPort.empty()) break;
    }
  }
  while (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}
}  // namespace

void CHttpStream::ResolveOnly(const std::string& url) {
  m_lookUps = 0;
  std::string scheme, host;
  SplitAddress(url, &scheme, &host);
  if (host.empty() || (scheme != "https" && scheme != "http")) return;
  CStreamRequest ahead;
  ahead.PrepareStream(nullptr, "", kCookieSaveNever, nullptr);
  ahead.url = url;
  if (SetupCurlHandle(ahead) != 0) return;
  m_guard.resolvesOnly = true;
  // The look-up itself goes through the handle's own cache, off the shared
  // one: a fresh look-up through the shared cache would take the server's
  // entry out first (a confirmation starting meanwhile would look the name
  // up itself, on the bid thread), and the end of the transfer prunes the
  // cache it used with the handle's age limit (here 0: every entry).
  curl_easy_setopt(m_curl, CURLOPT_SHARE, static_cast<CURLSH*>(nullptr));
  curl_easy_setopt(m_curl, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(m_curl, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
  // Bounded, and not waiting for a resolver thread that hangs: libcurl
  // otherwise joins it when the transfer ends.
  curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, LookAhead::kTimeoutMs);
  curl_easy_setopt(m_curl, CURLOPT_QUICK_EXIT, 1L);
  // libcurl looks the address up (through the routing and proxy settings)
  // and asks for a socket for each address it got, each refused: it ends
  // there, and the refusals hold the answer.
  m_sockets.RefuseSockets(true);
  curl_easy_perform(m_curl);
  m_sockets.RefuseSockets(false);
  // An address with a zone (a link-local one) cannot be handed back.
  std::vector<CKeptSockets::Address> answer;
  for (const CKeptSockets::Address& address : m_sockets.Refused())
    if (address.ip.find('%') == std::string::npos) answer.push_back(address);
  const std::string name = NameLookedUp(url, m_useProxy ? m_proxyHost : std::string(), m_options.connectTo);
  if (answer.empty() || name.empty() || IsAddressLiteral(name)) return;

  // The answer into the shared cache: libcurl replaces the name's entry
  // (under the cache's lock, in one step) with one aged from now, which
  // expires like a looked-up one. This transfer finds it there, is refused
  // its socket again, and prunes the cache as any transfer does.
  std::string entry = "+" + name + ":" + std::to_string(answer.front().port) + ":";
  for (size_t i = 0; i < answer.size(); ++i) {
    if (i > 0) entry += ",";
    entry += answer[i].ip.find(':') != std::string::npos ? "[" + answer[i].ip + "]" : answer[i].ip;
  }
  if (SetupCurlHandle(ahead) != 0) return;
  m_guard.resolvesOnly = true;
  m_resolve = curl_slist_append(nullptr, entry.c_str());
  curl_easy_setopt(m_curl, CURLOPT_RESOLVE, m_resolve);
  curl_easy_setopt(m_curl, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, LookAhead::kTimeoutMs);
  curl_easy_setopt(m_curl, CURLOPT_QUICK_EXIT, 1L);
  m_sockets.RefuseSockets(true);
  curl_easy_perform(m_curl);
  m_sockets.RefuseSockets(false);
}

int CHttpStream::PutAsideClosedConnections(const std::string& url) {
  std::string scheme, host;
  SplitAddress(url, &scheme, &host);
  if (host.empty() || (scheme != "https" && scheme != "http")) return 0;
  return m_sockets.RetireClosed(host, PortOf(url, scheme));
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CHttpStream", [](CHookCensus& census) {
  TW_HOOK_VAR(census, "CHttpStream", g_timingObserver, LinkSource::kDefault,
              "a benchmark's seam; empty in the program");
});
}  // namespace
