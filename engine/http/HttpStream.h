// The one transport of all traffic with eBay and the web snipe server: runs a
// CStreamRequest over libcurl's easy interface. Each stream keeps one easy
// handle for its life and re-arms it for every transfer (every option set
// afresh), so the handle keeps its own connections between transfers:
// libcurl does not support a connection cache used by two threads at once,
// and a stream is used by one thread at a time. The handles of all streams
// share the TLS sessions and DNS answers (TransferShare) and the loaded
// certificate store (SharedTrustStore), so a connection any thread opens
// resumes a session another made. Cookies are not kept in the handle: each
// transfer starts with only its own account's cookies, read from the
// account's jar file (CCookieJar) before it and written back after it,
// under the named cookie mutex and the transfer's cookie-save mode. TLS
// peers are verified against the system's store plus an optional extra CA
// file; only http and https addresses are fetched, a transfer begun on
// https follows no redirect to http, and a form body is never sent again to
// another scheme or to a host outside the first one's site domain; nor is a
// redirect followed that would carry a cookie planted for the site's public
// suffix. No request is sent a second time by libcurl's retry on a fresh
// connection; a confirmation (CStreamRequest::commits) always goes out on a
// new connection of its own (resuming the TLS session), never on a kept one
// the server may be closing at that moment, and when that new connection
// fails before the request went out it is tried once more at once; an
// answer larger than the limit ends the transfer.
//
// Each CEbayWorker (and the import and update threads) owns one stream and
// uses it on its own thread only.
#pragma once
#include <string>
#include <vector>

#include "engine/http/KeptSockets.h"
#include "engine/http/StreamRequest.h"
#include "engine/http/TransportOptions.h"
#include "auctions/ResultCodes.h"

typedef void CURL;
struct curl_slist;

// Transport failures are reported as this plus libcurl's code.
constexpr int kCommErrorBase = kResultTransportBase;
// No easy handle could be made.
constexpr int kNoHttpHandle = 202;
// Largest answer a page (headers included) or a download may have; a larger
// one ends its transfer with kCommErrorBase + 63 (file size exceeded).
constexpr long long kMaxPageBytes = 16LL * 1024 * 1024;
constexpr long long kMaxDownloadBytes = 64LL * 1024 * 1024;

// The set-up of one finished transfer, for measurements: the address, the
// body, how long before the request went out, and where that time went.
// Moments are performance-counter microseconds (differences only); those of
// the request are 0 when the transfer ran outside a worker thread.
struct CTransferTiming {
  std::string url;
  std::string postBody;
  long long appConnectUs = 0;
  long long beforeSendUs = 0;
  // From the transfer's start until its first request was ready to go out
  // on an open connection (libcurl's pre-transfer time also holds the send).
  long long readyUs = 0;
  int result = 0;
  long long queuedAt = 0;   // the request was queued
  long long takenAt = 0;    // its thread took it
  long long executeAt = 0;  // its operation began
  long long performAt = 0;  // this transfer began (handle set-up)
  long long curlAt = 0;     // libcurl was started (cookies loaded)
  long long readyAt = 0;    // the request could go out
  // libcurl's own figures, from its start: name look-up, TCP connect,
  // pre-transfer.
  long long nameLookupUs = 0;
  long long connectUs = 0;
  long long preTransferUs = 0;
  long newConnections = 0;  // connections libcurl opened for the transfer
  int localPort = 0;        // of the connection its first request went out on
  // Waited for the shared caches' locks (held by other threads' transfers)
  // from the transfer's start until its request could go out.
  long long shareWaitUs = 0;
  bool restarted = false;  // a kept connection was found closed first
};
// Called on the transfer's thread after each transfer; null = none. Set
// before any transfer runs.
using TransferTimingObserver = void (*)(const CTransferTiming& timing);
void SetTransferTimingObserver(TransferTimingObserver observer);

// One event-log line for each routing or trust setting that is set (the
// connect-to entries and the extra CA file), so that a changed options file
// shows in the log. Called once at start-up.
void LogTransportSettings(const char* connectTo, const char* caFile);

// curl_global_init once at start-up (which also gives the result-code table
// its texts for transport failures), curl_global_cleanup at exit.
int InitCurlGlobal();
void CleanupCurlGlobal();
// "Comunication error %s" with libcurl's text for 7001..7088; else empty.
void FormatCommError(int code, char* buffer, int size);

class CHttpStream {
public:
  static const char* const kFirstUserAgent;
  static const char* const kSecondUserAgent;
  CHttpStream();
  virtual ~CHttpStream();
  CHttpStream(const CHttpStream&) = delete;
  CHttpStream& operator=(const CHttpStream&) = delete;

  // Clears all but the accept language; cookie-save mode 2, proxy type -1.
  virtual void ResetHttpStream();
  // Runs the transfer: 0, kCommErrorBase + libcurl's code, or kNoHttpHandle.
  virtual int Perform(CStreamRequest& request);

  void SetOptions(const CTransportOptions& options) { m_options = options; }
  const CTransportOptions& Options() const { return m_options; }
  // The folder is taken only when given.
  void SetCookieUser(const char* user, const char* folder = nullptr);
  // Host, port and type are taken only when use is set; else empty and 0.
  // type is libcurl's proxy code (0 HTTP, 4 SOCKS4, 5 SOCKS5), -1 = not set.
  void SetProxy(int use, const char* host, int port, int type);
  void SetAcceptLanguage(const char* text);
  void SetEnGb(int flag) { m_enGb = flag; }
  // Makes the easy handle when the stream has none (or one of a retired
  // share) and re-arms it with every option for the request; 0 or
  // kNoHttpHandle.
  int SetupCurlHandle(CStreamRequest& request);
  // Frees the header lists and cleans up the easy handle with the
  // connections it keeps.
  void ReleaseHandle();

  // Ahead of a transfer to the address's server (the bid's, a few seconds
  // before it is queued): the connections this stream keeps to that server
  // which the server has closed meanwhile are shut, so that the transfer's
  // libcurl drops them itself and connects anew at once, instead of first
  // picking one, finding it closed and starting over. Sends nothing; the
  // number shut.
  int PutAsideClosedConnections(const std::string& url);
  // Ahead of a confirmation to the address's server (the bid thread, a
  // moment before the bid): has the server's address looked up into the
  // shared DNS cache, connecting nothing, so that the confirmation's new
  // connection does not wait for the look-up. The look-up runs on the
  // look-ahead's own thread (LookAhead) with this stream's settings: this
  // returns at once, however long it takes.
  void ResolveAhead(const std::string& url);
  // That look-up itself, on the calling thread: afresh (not from the
  // cache), bounded by LookAhead::kTimeoutMs. It runs on the handle's own
  // cache, so that the shared answer stays for the transfers that start
  // meanwhile however long it takes; an answer then replaces the server's
  // entry in the shared cache in one step, with a fresh age. A look-up that
  // fails leaves the shared entry as it was; every other host's entry is
  // left as it was in any case.
  void ResolveOnly(const std::string& url);
  // Name look-ups the stream's last transfer (or look-up ahead) started:
  // those not answered from the DNS cache.
  int LookUpsOfLastTransfer() const { return m_lookUps; }

  // The jar file the last set-up chose.
  std::string CookieJarPath() const;
  int LastResult() const { return m_result; }

  // What the pre-request check of the running transfer knows (libcurl calls
  // it before each request it sends, redirects and retries included).
  struct SendGuard {
    std::string scheme;       // of the first address
    std::string host;         // of the first address, lower case
    bool bodyActive = false;  // the next request carries the form body
    int requestsSent = 0;
    long redirects = 0;
    int refusal = 0;              // libcurl code the transfer ends with when refused
    long long startTicks = 0;     // performance counter at the transfer's start
    long long readyUs = 0;        // start until the first request could go out
    long long readyAt = 0;        // that moment (TransferMarks::NowUs)
    int localPort = 0;            // of the connection the request went out on
    long port = 0;                // of the first address
    bool commits = false;         // a confirmation: on a new connection only
    bool resolvesOnly = false;    // only looks the address up: no request is sent
    long long waitUsAtStart = 0;  // this thread's share lock waits so far
    long long waitUsAtReady = 0;  // and when the request could go out
  };
  // The refusal that starts the transfer again: its kept connection was
  // found closed before anything was sent.
  static constexpr int kRefusedStaleConnection = -1;
  // The refusal of a transfer that only looks an address up.
  static constexpr int kRefusedResolveOnly = -2;

private:
  static int CheckBeforeSend(void* stream, char*, char*, int, int);
  static int StartLookUp(void*, void*, void* stream);
  // transferStart: the first load of a transfer (not a retry's).
  void LoadCookies(bool transferStart);
  void SaveCookies();
  // The cookies libcurl holds for the transfer, as Netscape lines.
  bool ReadCookieLines(std::vector<std::string>& lines) const;
  // Whether the request a redirect leads to would carry a cookie planted
  // for a domain above the site's own (SiteCookieScope).
  bool CarriesPlantedCookie() const;
  bool OpenTempFile(CStreamRequest& request, std::string* path);

  curl_slist* m_headers = nullptr;
  curl_slist* m_connectTo = nullptr;
  curl_slist* m_resolve = nullptr;  // the look-ahead's answer, put into the shared cache
  int m_lookUps = 0;
  int m_result = 0;
  int m_cookieSaveMode = 2;
  std::string m_cookieFolder;  // empty: the system temp folder
  std::string m_cookieUser;
  std::vector<std::string> m_cookiesAtStart;  // the jar as this transfer loaded it
  unsigned m_jarOwner = 0;                    // the jar's owner when it was loaded
  int m_useProxy = 0;
  std::string m_proxyHost;
  int m_proxyPort = 0;
  int m_proxyType = -1;
  std::string m_acceptLanguage;
  int m_enGb = 0;
  CURL* m_curl = nullptr;
  unsigned m_shareGeneration = 0;  // of the share the handle was attached to
  CKeptSockets m_sockets;          // of the handle's connections
  CTransportOptions m_options;
  SendGuard m_guard;
  char m_errorText[256] = "";  // libcurl's error buffer (CURL_ERROR_SIZE)
};
