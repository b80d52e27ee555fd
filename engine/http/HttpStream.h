// The one transport of all traffic with eBay and the web snipe server: runs a
// CStreamRequest over libcurl's easy interface, one easy handle per stream,
// made for each transfer and released after it. Cookies come from and go
// back to the account's jar file (CCookieJar) around each transfer, under
// the named cookie mutex and the transfer's cookie-save mode. TLS peers are
// verified against the system's store plus an optional extra CA file; only
// http and https addresses are fetched or followed.
//
// Each CEbayWorker (and the import and update threads) owns one stream and
// uses it on its own thread only.
#pragma once
#include <string>

#include "engine/http/StreamRequest.h"
#include "engine/http/TransportOptions.h"
#include "auctions/ResultCodes.h"

typedef void CURL;
struct curl_slist;

// Transport failures are reported as this plus libcurl's code.
constexpr int kCommErrorBase = kResultTransportBase;
// No easy handle could be made.
constexpr int kNoHttpHandle = 202;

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

  // Makes the easy handle and sets every option for the request; 0 or
  // kNoHttpHandle.
  int SetupCurlHandle(CStreamRequest& request);
  // Frees the header list and cleans up the easy handle.
  void ReleaseHandle();

  // The jar file the last set-up chose.
  std::string CookieJarPath() const;
  int LastResult() const { return m_result; }

private:
  void LoadCookies();
  void SaveCookies();
  bool OpenTempFile(CStreamRequest& request, std::string* path);

  curl_slist* m_headers = nullptr;
  curl_slist* m_connectTo = nullptr;
  int m_result = 0;
  int m_cookieSaveMode = 2;
  std::string m_cookieFolder;  // empty: the system temp folder
  std::string m_cookieUser;
  int m_useProxy = 0;
  std::string m_proxyHost;
  int m_proxyPort = 0;
  int m_proxyType = -1;
  std::string m_acceptLanguage;
  int m_enGb = 0;
  CURL* m_curl = nullptr;
  CTransportOptions m_options;
};
