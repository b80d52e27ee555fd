// Signing in (712), the sign-in check (723) and the sign-in through the
// browser's WinInet (729).
#include "engine/executor/EbayWorker.h"
#include "engine/executor/SignInRecord.h"
#include "engine/http/BrowserSignIn.h"
#include "engine/pages/CredentialTarget.h"
#include "engine/pages/FormCollector.h"
#include "engine/pages/SignInPages.h"
#include "engine/requests/RequestQueue.h"
#include "auctions/ResultCodes.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "site/EbayHosts.h"
#include "site/EbaySite.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"

namespace {
// kFixedPostPath and kFixedPostBody make the post that is sent when no sign-in form can be built
// from a page.
const char kSignInPagePath[] = "/ws/eBayISAPI.dll?SignIn";
const char kFixedPostPath[] = "/ws/eBayISAPI.dll?SignInWelcome&co_partnerId=2&siteid=0&keepMeSignInOption=1";
const char kFixedPostBody[] =
    "&MfcISAPICommand=SignInWelcome&siteid=0&co_partnerId=2&UsingSSL=1&userid=%s&pass=%s&keepMeSignInOption="
    "1";

// The first %s takes the user and the next the password, in that order. Both values arrive already
// URL-encoded.
std::string FixedBody(const std::string& userEncoded, const std::string& passwordEncoded) {
  std::string body = kFixedPostBody;
  body.replace(body.find("%s"), 2, userEncoded);
  body.replace(body.find("%s"), 2, passwordEncoded);
  return body;
}

// The sign-in host on the domain of the site: the UK domain for the
// UK-style sites, else the US one.
std::string BrowserSignInHost(const CEbaySite* site) {
  std::string host = GetEbayHost(kHostSignIn);
  if (site && site->UkStyle) {
    std::string us = GetEbayHost(kHostUsDomain);
    size_t at = host.rfind(us);
    if (at != std::string::npos && at + us.size() == host.size())
      host.replace(at, us.size(), GetEbayHost(kHostUkDomain));
  }
  return host;
}

// A browser sign-in that got no answer: the user (and whoever reads the log
// for them) needs WinInet's own reason, which the result code cannot carry.
void LogBrowserSignInFailure(int thread, const std::string& user, const std::string& address,
                             unsigned long error) {
  // Only kRedirectNotFollowed picks the redirect wording. Every other WinInet error gets the
  // no-answer message.
  LogEvent(
      kLogErrors, 0, nullptr, thread, 0, 0,
      error == kRedirectNotFollowed
          ? "Browser sign-in for %s: %s answered with a redirect that is not followed (WinInet error %lu)"
          : "Browser sign-in for %s: no answer from %s (WinInet error %lu)",
      user.c_str(), address.c_str(), error);
}

// The body of a browser answer (after the blank line ending the headers).
std::string AnswerBody(const std::string& text) {
  // A text with no blank line is taken whole as the body.
  size_t end = text.find("\r\n\r\n");
  return end == std::string::npos ? text : text.substr(end + 4);
}
}  // namespace

// m_stream.url is taken as the address of firstPage, so callers pass the page the stream has just
// fetched. A page with no form gets the fixed post. The answer decides: a form to post is posted
// once and its result returned, and one refusal of the fixed post allows another round.
int CEbayWorker::SignIn(const std::string& firstPage, CAuctionItem* auction, CEbayAccount* account) {
  std::string user, password, userEncoded, passwordEncoded;
  if (!GetCredentials(auction, account, &user, &password, &userEncoded, &passwordEncoded))
    return kResultSignInFailed;
  std::string page = firstPage;
  std::string pageAddress = m_stream.url;
  bool fixedRefusedOnce = false;
  for (;;) {
    std::string url, body;
    bool fixed = false;
    if (BuildSignInPost(page, url, body, user.c_str(), password.c_str(), pageAddress.c_str()) != 0) {
      AddStageLine("GetSignAttrib", kFormNotFound);
      url = EbayHostAddress(kHostSignIn, kFixedPostPath);
      // The password goes only to the sites' own hosts, whatever host the
      // settings name.
      if (!IsSiteHttpsAddress(url)) return kFormUntrustedAddress;
      body = FixedBody(userEncoded, passwordEncoded);
      fixed = true;
    }
    AddPostToDump(url, body);
    PrepareStream(nullptr, user.c_str(), kCookieSaveAlways);
    m_stream.url = url;
    m_stream.postBody = body;
    int transfer = PerformStream();
    if (transfer != 0) return transfer;

    int signedIn = 0, code = 0;
    std::string formUrl, formBody;
    int result = DetectSignInPage(m_stream.response, &signedIn, &code, formUrl, formBody);
    AddStageLine("ProcessSignIN", result);
    // Only one follow-up post is made. Its result is returned even if it asks for another form.
    if (result == kSignInFormToPost) {
      PrepareStream(nullptr, user.c_str(), kCookieSaveAlways);
      m_stream.url = formUrl;
      m_stream.postBody = formBody;
      transfer = PerformStream();
      if (transfer != 0) return transfer;
      result = DetectSignInPage(m_stream.response, &signedIn, &code, formUrl, formBody);
      AddStageLine("ProcessSignIN_Confirm", result);
      return result;
    }
    // The refusal page becomes the page the next round builds a form from. If it has none, the
    // fixed post is sent again, and a second refusal is returned.
    if (result == kSignInRefused && fixed && !fixedRefusedOnce) {
      fixedRefusedOnce = true;
      page = m_stream.response;
      pageAddress = m_stream.url;
      continue;
    }
    return result;
  }
}

// Fetches the sign-in page with the user's cookies and signs in from it. A failed fetch returns
// its transfer code without trying to sign in.
int CEbayWorker::IntSignIn(CAuctionItem* auction, CEbayAccount* account) {
  std::string user;
  if (!GetCredentials(auction, account, &user, nullptr)) return kResultSignInFailed;
  PrepareStream(nullptr, user.c_str(), kCookieSaveAlways);
  m_stream.url = EbayHostAddress(kHostSignIn, kSignInPagePath);
  int result = PerformStream();
  if (result == 0) {
    std::string page = m_stream.response;
    result = SignIn(page, auction, account);
    AddStageLine("IntSignIn", result);
  }
  return result;
}

int CEbayWorker::ExecuteSignIn(CSignInRecord* record, unsigned source) {
  (void)source;
  SetEngineModeBidding(1);
  // A null record signs in with no auction and no account.
  return IntSignIn(record ? record->Auction : nullptr, record ? record->Account : nullptr);
}

int CEbayWorker::SignInCheck(CSignInRecord* record) {
  std::string user;
  if (!GetCredentials(record ? record->Auction : nullptr, record ? record->Account : nullptr, &user, nullptr))
    return kResultSignInFailed;
  PrepareStream(nullptr, user.c_str(), kCookieSaveAlways);
  m_stream.url = EbayHostAddress(kHostSignIn, kSignInPagePath);
  PerformStream();
  return 0;
}

// The sign-in page is fetched over HTTPS through FetchPage, and the post is sent to kFixedPostPath
// on the sign-in host. A failed first fetch returns -1 and a failed post returns -2, each logged
// with the WinInet error.
int CEbayWorker::SignInBrowser(CEbayAccount* account) {
  std::string user, password, userEncoded, passwordEncoded;
  if (!GetCredentials(nullptr, account, &user, &password, &userEncoded, &passwordEncoded))
    return kResultSignInFailed;
  // Over HTTPS only: the post carries the password.
  constexpr int kPort = 443;
  const std::string host = BrowserSignInHost(m_settings->GetSite(-1));
  const std::string path = "/ws2/eBayISAPI.dll?SignIn";
  const std::string pageAddress = "https://" + host + path;
  std::string text;
  unsigned long error = 0;
  if (FetchPage(host, kPort, path, "", text, &error) <= 0) {
    LogBrowserSignInFailure(m_threadIndex, user, pageAddress, error);
    return -1;
  }
  std::string url, body;
  // If no form can be built, the page is fetched once more. If that fails too, the fixed body is
  // used, unlogged.
  if (BuildSignInPost(AnswerBody(text), url, body, user.c_str(), password.c_str(), pageAddress.c_str()) !=
      0) {
    text.clear();
    FetchPage(host, kPort, path, "", text);
    body.clear();
    if (BuildSignInPost(AnswerBody(text), url, body, user.c_str(), password.c_str(), pageAddress.c_str()) !=
        0)
      body = FixedBody(userEncoded, passwordEncoded);
  }
  // The host is checked before the post carrying the password is sent.
  if (!IsSiteHost(GetEbayHost(kHostSignIn))) return kFormUntrustedAddress;
  std::string answer;
  if (FetchPage(GetEbayHost(kHostSignIn), kPort, kFixedPostPath, body, answer, &error) <= 0) {
    LogBrowserSignInFailure(m_threadIndex, user,
                            std::string("https://") + GetEbayHost(kHostSignIn) + kFixedPostPath, error);
    return -2;
  }
  // code starts as kSignInRefused, not 0.
  int signedIn = 0, code = kSignInRefused;
  std::string formUrl, formBody;
  return DetectSignInPage(AnswerBody(answer), &signedIn, &code, formUrl, formBody);
}
