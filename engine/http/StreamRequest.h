// One transfer of the HTTP transport: the address, the form body, whose
// cookie jar is used and whether it may be written, the time-out and where
// the answer goes. Each CEbayWorker owns one and re-prepares it for every
// transfer; only the owning thread uses it, except `stop`, which any thread
// may set to cancel the transfer.
#pragma once
#include <atomic>
#include <cstdio>
#include <string>

#include "framework/Win.h"
#include "base/TimeRange.h"

// Cookie-save modes of a transfer.
enum : int {
  kCookieSaveAlways = 1,     // sign-in, pre-bid, bid, Buy It Now, watch list
  kCookieSaveWhenQuiet = 2,  // written unless the engine mode is 1 (bidding)
  kCookieSaveNever = 3,      // picture downloads
};

class CStreamRequest : public CTimeRange {
public:
  static constexpr int kPage = 2;  // kind: the answer is collected as text
  static constexpr int kDefaultTimeoutSeconds = 40;

  int kind = kPage;               // kPage, or another value: a file download
  FILE* downloadFile = nullptr;   // where a download is written
  FILE* tempFile = nullptr;       // a large page answer on its way (set by the transport)
  std::string response;           // the answer, headers included with browser headers
  HWND progressWindow = nullptr;  // told of download progress
  long byteCount = 0;             // bytes received by a download
  std::string credentials;        // "user:password" for HTTP authentication (127 at most)
  std::string url;
  std::string postBody;    // empty: GET
  std::string extraText;   // shown in the describe text only
  std::string cookieUser;  // empty: "default"
  bool wantEffectiveUrl = false;
  std::string effectiveUrl;  // libcurl's effective address, when wanted
  // Milliseconds of the last transfer before its request went out (name
  // look-up, connection, TLS, redirects): what a round trip leaves out.
  long beforeSendMs = 0;
  // The same in microseconds, and the part of it up to the end of the TLS
  // handshake (0 on a kept connection or plain http).
  long long beforeSendUs = 0;
  long long appConnectUs = 0;
  // The performance counter's milliseconds (TransferMarks::NowUs, low 32
  // bits) when the last transfer began, and the milliseconds from there
  // until the answer's first byte: with beforeSendMs they place the
  // request's own round trip in time, apart from the file work around it.
  DWORD transferStartMs = 0;
  long firstByteMs = 0;
  // Bytes taken in by the last transfer (headers included), and whether it
  // was ended because the answer passed the size limit.
  long long receivedBytes = 0;
  bool tooLarge = false;
  // The size limit of the last transfer's answer (set by the transport).
  long long sizeLimit = 0;
  int cookieSaveMode = kCookieSaveWhenQuiet;
  int timeout = kDefaultTimeoutSeconds;
  std::atomic<int> stop{0};  // set: the transfer is cancelled at its next data
  // A run's own cancel signal (an import's Cancel), owned by the run: once
  // set it cancels the transfer too. Null: none.
  const std::atomic<int>* cancel = nullptr;
  int browserHeaders = 1;  // 1: user agent sent, headers kept in the answer
  int result = 0;          // libcurl's code of the last transfer
  long httpStatus = 0;     // the HTTP status of the last answer (0: none)
  int useTempFile = 0;     // 1: a page answer goes through a temporary file
  int threadIndex = 0;     // the worker's index, for the temporary file's name
  int agentChoice = 0;     // 0: the first user agent, else the second
  // 1: the post commits the user (a bid's or a purchase's confirmation): it
  // goes out on a new connection of its own, never on a kept one the server
  // may be closing.
  int commits = 0;

  // Empties every text, zeroes every number, browser headers back to 1.
  void ResetStream();
  // Reset, then the given values; a page, 40 s, the first user agent.
  void PrepareStream(HWND window, const char* user, int saveMode, const char* userPassword);

  // One page-dump stream: the "ST_STREAM" header (credentials blanked) and
  // the answer as content.
  int Describe(CDumpStream* stream) override;
};
