#include "engine/http/HttpStream.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "engine/http/CookieJar.h"
#include "auctions/ResultCodes.h"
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
std::atomic<unsigned long> g_tempCounter{0};

std::string SystemTempFolder() {
  char path[MAX_PATH] = "";
  ::GetTempPathA(MAX_PATH, path);
  std::string folder = path;
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

// Shutdown and the request's own stop flag (and, for an import's pages, the
// process-exit event of its Cancel) cancel a transfer at its next piece of
// data or, when nothing arrives, at libcurl's next progress call (at least
// once a second); either way it ends with libcurl's write error.
bool Cancelled(const CStreamRequest* request) {
  return WaitForProgramExit(0) != 0 || request->stop.load() != 0 ||
         (request->stopOnProcessExit != 0 && WaitForProcessExit(0) != 0);
}

int ProgressCheck(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return Cancelled(static_cast<const CStreamRequest*>(user)) ? 1 : 0;
}

size_t PageWriter(char* data, size_t size, size_t count, void* user) {
  CStreamRequest* request = static_cast<CStreamRequest*>(user);
  if (Cancelled(request)) return 0;
  size_t bytes = size * count;
  if (request->tempFile) return std::fwrite(data, 1, bytes, request->tempFile) == bytes ? bytes : 0;
  request->response.append(data, bytes);
  return bytes;
}

size_t DownloadWriter(char* data, size_t size, size_t count, void* user) {
  CStreamRequest* request = static_cast<CStreamRequest*>(user);
  if (Cancelled(request)) return 0;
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
  curl_global_cleanup();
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
  if (m_headers) curl_slist_free_all(m_headers);
  m_headers = nullptr;
  if (m_connectTo) curl_slist_free_all(m_connectTo);
  m_connectTo = nullptr;
  if (m_curl) curl_easy_cleanup(m_curl);
  m_curl = nullptr;
}

int CHttpStream::SetupCurlHandle(CStreamRequest& request) {
  // 1. A fresh handle for every transfer.
  ReleaseHandle();
  m_curl = curl_easy_init();
  if (!m_curl) return kNoHttpHandle;
  CURL* c = m_curl;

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
  // the jar is read and written around the transfer (Perform).
  m_cookieUser = request.cookieUser;
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");

  // 4. TLS peers verified against the system store and the extra CA file.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
  if (!m_options.extraCaFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, m_options.extraCaFile.c_str());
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

  // 6. Redirects: at most three, and only to web addresses.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_AUTOREFERER, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");

  // 7. Where the answer goes.
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &request);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION,
                   request.kind == CStreamRequest::kPage ? &PageWriter : &DownloadWriter);
  // A download never keeps an error page as the file.
  if (request.kind != CStreamRequest::kPage) curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);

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

void CHttpStream::LoadCookies() {
  HANDLE* mutex = m_options.cookieMutex ? m_options.cookieMutex : GetCookieMutex();
  for (const std::string& line : CCookieJar::Load(CookieJarPath(), mutex))
    curl_easy_setopt(m_curl, CURLOPT_COOKIELIST, line.c_str());
}

void CHttpStream::SaveCookies() {
  if (m_cookieSaveMode == kCookieSaveNever) return;
  int engineMode = m_options.engineMode ? m_options.engineMode() : 2;
  if (m_cookieSaveMode == kCookieSaveWhenQuiet && engineMode == 1) return;
  curl_slist* cookies = nullptr;
  if (curl_easy_getinfo(m_curl, CURLINFO_COOKIELIST, &cookies) != CURLE_OK) return;
  std::vector<std::string> lines;
  for (curl_slist* p = cookies; p; p = p->next) lines.push_back(p->data);
  curl_slist_free_all(cookies);
  HANDLE* mutex = m_options.cookieMutex ? m_options.cookieMutex : GetCookieMutex();
  CCookieJar::Save(CookieJarPath(), lines, mutex);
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
  int setup = SetupCurlHandle(request);
  if (setup != 0) return setup;
  request.SetBegin();
  m_cookieSaveMode = request.cookieSaveMode;

  std::string tempPath;
  if (request.useTempFile && request.kind == CStreamRequest::kPage) OpenTempFile(request, &tempPath);

  LoadCookies();
  CURLcode code = curl_easy_perform(m_curl);
  // A cancel seen by the progress check ends like one seen by a writer.
  if (code == CURLE_ABORTED_BY_CALLBACK) code = CURLE_WRITE_ERROR;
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

  curl_off_t beforeSend = 0;
  request.beforeSendMs = curl_easy_getinfo(m_curl, CURLINFO_PRETRANSFER_TIME_T, &beforeSend) == CURLE_OK
                             ? static_cast<long>(beforeSend / 1000)
                             : 0;

  long status = 0;
  request.httpStatus = curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK ? status : 0;
  m_result = code;
  request.result = code;
  request.SetEnd();
  ReleaseHandle();
  return code == CURLE_OK ? 0 : kCommErrorBase + code;
}
