/*
 * Resets and prepares the one request object a transfer is described by, and turns it into a
 * page-dump stream. PrepareStream always calls ResetStream first, so nothing of the previous
 * transfer survives into the next. Describe reads `stop` through its atomic load because another
 * thread may set it while the dump is made.
 */
#include "engine/http/StreamRequest.h"

#include "engine/http/CredentialRedaction.h"
#include "engine/http/DumpStream.h"

void CStreamRequest::ResetStream() {
  // Zero here, not kPage: after a bare reset the request counts as a download until PrepareStream
  // sets the page kind again.
  kind = 0;
  downloadFile = nullptr;
  tempFile = nullptr;
  response.clear();
  progressWindow = nullptr;
  byteCount = 0;
  credentials.clear();
  url.clear();
  postBody.clear();
  extraText.clear();
  cookieUser.clear();
  wantEffectiveUrl = false;
  effectiveUrl.clear();
  beforeSendMs = 0;
  beforeSendUs = 0;
  appConnectUs = 0;
  transferStartMs = 0;
  firstByteMs = 0;
  receivedBytes = 0;
  tooLarge = false;
  sizeLimit = 0;
  cookieSaveMode = 0;
  timeout = 0;
  stop = 0;
  cancel = nullptr;
  browserHeaders = 1;
  result = 0;
  httpStatus = 0;
  useTempFile = 0;
  threadIndex = 0;
  agentChoice = 0;
  commits = 0;
}

void CStreamRequest::PrepareStream(HWND window, const char* user, int saveMode, const char* userPassword) {
  ResetStream();
  progressWindow = window;
  cookieUser = user ? user : "";
  cookieSaveMode = saveMode;
  // Null gives an empty string; a longer value keeps only its first 127 characters (200 characters
  // in, 127 out).
  credentials = userPassword ? std::string(userPassword).substr(0, 127) : "";
  kind = kPage;
  timeout = kDefaultTimeoutSeconds;
  byteCount = 0;
  agentChoice = 0;
}

int CStreamRequest::Describe(CDumpStream* stream) {
  // No stream: nothing is written and 0 is still returned.
  if (!stream) return 0;
  // Address, body and extra text pass through RedactCredentials before they reach the header, each
  // on a line of its own after the tab-separated numbers.
  std::string header = "ST_STREAM\r\ntype=" + std::to_string(kind) +
                       "\tcmode=" + std::to_string(cookieSaveMode) + "\ttout=" + std::to_string(timeout) +
                       "\tstop=" + std::to_string(stop.load()) + "\r\n" + RedactCredentials(url) + "\r\n" +
                       RedactCredentials(postBody) + "\r\n" + RedactCredentials(extraText) +
                       "\r\nres=" + std::to_string(result) + "\r\n";
  stream->header = header;
  stream->content = response;
  return 0;
}
