/*
 * Runs one request on a worker. ExecuteRequest stamps the start, reloads the connection settings
 * and, for a sign-in record that names an account, resolves it into a local copy. It then hands
 * the item to the operation chosen by request type and stamps the end. Every transfer an operation
 * makes passes through Perform, which rewrites the address for the auction's page variant, tags
 * the request with the thread index, passes on a pending cancel and records the stream in the page
 * dump. ApplySiteToUrl reads m_type and m_auction, so ExecuteRequest sets them before the
 * operation's first Perform. RunRequestNow runs the same path on a temporary worker.
 */
#include "engine/executor/EbayWorker.h"

#include "base/HookCensus.h"
#include "engine/executor/BidOperations.h"
#include "engine/executor/OtherOperations.h"
#include "engine/executor/SignInRecord.h"
#include "engine/executor/WebSnipeOperations.h"
#include "engine/http/PageDump.h"
#include "engine/http/TransferMarks.h"
#include "engine/pages/FormCollector.h"
#include "engine/requests/RequestQueue.h"
#include "auctions/AuctionItem.h"
#include "auctions/ResultCodes.h"
#include "settings/AppSettings.h"
#include "settings/ConnectionOptions.h"
#include "settings/EbayAccount.h"
#include "settings/HostOverrides.h"
#include "site/EbayClock.h"
#include "site/EbayHosts.h"
#include "site/EbaySite.h"
#include "base/EventLog.h"
#include "base/LockSwitch.h"
#include "base/LogEntry.h"
#include "base/RequestCodes.h"

namespace {
// The request types whose addresses follow the auction's page variant.
bool FollowsPageVariant(int type) {
  // Only these types get the variant rewrite and the en-GB flag; any other type, such as a
  // download or a clock sync, runs with SetEnGb(0).
  switch (type) {
    case kRequestRefresh:
    case kRequestRefreshNew:
    case kRequestSignIn:
    case kRequestBid:
    case kRequestBuyItNow:
    case kRequestReBid:
    case kRequestRefreshAfterBid:
    case kRequestPreBid:
    case kRequestRefreshClosed: return true;
    default: return false;
  }
}

// A worker's transport options: the settings' values, and the request
// queue's engine mode for the cookie-save decision.
CTransportOptions WorkerTransportOptions(const CAppSettings& settings, const ConnectionOptions& connection,
                                         CTransportOptions options) {
  // Only these five fields are overwritten. Every other field keeps the value passed in: the
  // stream's current Options() in ApplyConnectionSettings, or a default record in the census.
  options.tempFolder = settings.GetTempFolder();
  options.httpTimeOut = connection.HTTPTimeOut;
  options.extraCaFile = settings.CaFile;
  options.connectTo = SplitConnectTo(settings.ConnectTo);
  // This is a lambda, not a value, so the mode is read each time the transport asks and a later
  // mode change is still seen.
  options.engineMode = [] { return GetEngineMode(); };
  return options;
}
}  // namespace

CEbayWorker::CEbayWorker(int index, CPageDump* dump, CAppSettings* settings)
    : m_threadIndex(index), m_dump(dump), m_settings(settings ? settings : &GetAppSettings()) {
  // Applied at once, so the transport has the language, cookie folder, proxy and options before
  // the first request.
  ApplyConnectionSettings();
}

CEbayWorker::~CEbayWorker() = default;

void CEbayWorker::Reset() {
  m_stream.ResetStream();
  m_threadIndex = -1;
}

void CEbayWorker::ApplyConnectionSettings() {
  CAppSettings& settings = *m_settings;
  // GetSite(-1) may return null; the accept language is then set to an empty string.
  const CEbaySite* site = settings.GetSite(-1);
  SetAcceptLanguage(site ? site->Language : "");
  SetCookieUser("Default", settings.GetCommFolder().c_str());
  // Options OK may change them meanwhile: one copy, taken whole.
  // Not copied (the program is ending, or the UI thread's bounded wait
  // passed): the transport keeps the options it had.
  ConnectionOptions connection;
  if (!CopyConnectionOptions(settings, &connection)) return;
  // Any UseProxy value other than 1 turns the proxy off, so 2 and -1 both mean no proxy.
  SetProxy(connection.UseProxy == 1 ? 1 : 0, connection.ProxyName.c_str(), connection.ProxyPort,
           connection.ProxyType);
  SetOptions(WorkerTransportOptions(settings, connection, Options()));
}

void CEbayWorker::ApplySiteToUrl(CStreamRequest& request) {
  // The type and the current auction both gate the rewrite; without an auction the stream also
  // goes out with en-GB cleared.
  if (!FollowsPageVariant(m_type) || m_auction == nullptr) {
    SetEnGb(0);
    return;
  }
  int variant = 0;
  {
    // If the auction's lock is not had, variant stays 0 and the request goes out unrewritten with
    // en-GB off.
    CLockSwitch guard(m_auction, 1);
    if (guard.Held()) variant = m_auction->PageVariant;
  }
  if (variant == 1) {
    std::string us = std::string(GetEbayHost(kHostUsDomain)) + "/";
    std::string uk = std::string(GetEbayHost(kHostUkDomain)) + "/";
    size_t at = request.url.find(us);
    // Only in the host part: the domain must end the authority.
    size_t pathStart =
        request.url.find('/', request.url.find("://") == std::string::npos ? 0 : request.url.find("://") + 3);
    if (at != std::string::npos && at + us.size() - 1 == pathStart) request.url.replace(at, us.size(), uk);
  }
  SetEnGb(variant == 1 ? 1 : 0);
}

int CEbayWorker::Perform(CStreamRequest& request) {
  // The rewrite must come before the transfer; it reads m_type and m_auction, which ExecuteRequest
  // or SetCurrentAuction set.
  ApplySiteToUrl(request);
  request.threadIndex = m_threadIndex;
  // Cleared so that text from an earlier transfer of this request cannot be read as this one's
  // answer.
  request.response.clear();
  // A Cancel that came between transfers reaches this one through stop. m_cancelled stays set
  // until BeginRequest clears it, so every later transfer of the request stops too.
  if (m_cancelled.load()) request.stop = 1;
  int result = CHttpStream::Perform(request);
  // The dump records the stream after every transfer, whatever the result.
  if (m_dump) request.Describe(m_dump->AddStream());
  return result;
}

void CEbayWorker::PrepareStream(HWND window, const char* user, int saveMode) {
  m_stream.PrepareStream(window, user, saveMode, nullptr);
}

bool CEbayWorker::GetCredentials(CAuctionItem* auction, CEbayAccount* account, std::string* user,
                                 std::string* password, std::string* userEncoded,
                                 std::string* passwordEncoded) {
  std::string name, secret;
  std::string storedPassword, bidUser;
  // The auction's stored login is copied under its lock; if the lock is not had, both strings stay
  // empty.
  if (auction) {
    CLockSwitch guard(auction, 1);
    if (guard.Held()) {
      storedPassword = auction->BidPassword;
      bidUser = auction->BidUserId;
    }
  }
  if (account) {
    name = account->UserName;
    secret = account->Password;
    // An account with an empty password falls back to the auction's stored one.
    if (secret.empty() && auction) secret = storedPassword;
  } else {
    ItemLogin login;
    login.BidUserId = bidUser.c_str();
    login.BidPassword = storedPassword.c_str();
    // Without an auction, null is passed and the settings choose the account. Only
    // kAccountLockFailed stops here; any other return goes on with what GetItemCredentials left in
    // name and secret.
    if (m_settings->GetItemCredentials(auction ? &login : nullptr, name, secret, 1) ==
        CAppSettings::kAccountLockFailed) {
      LogSignInSkipped(bidUser.empty() ? std::string("the default account") : bidUser,
                       CAppSettings::kAccountLockFailed, 0);
      return false;
    }
  }
  if (user) *user = name;
  if (password) *password = secret;
  // One scratch string serves both encodings; each result is assigned to its output before the
  // next call reuses it.
  std::string encoded;
  if (userEncoded) *userEncoded = UrlEncodeTo(name.c_str(), encoded);
  if (passwordEncoded) *passwordEncoded = UrlEncodeTo(secret.c_str(), encoded);
  return true;
}

void CEbayWorker::AddStageLine(const char* stage, int result) {
  if (!m_dump) return;
  // Example: stage "ProcessBid" with result 543 gives "ProcessBid\tp=543\r\n"; a null stage gives
  // just "\tp=543\r\n".
  std::string line = std::string(stage ? stage : "") + "\tp=" + std::to_string(result) + "\r\n";
  CDumpStream* stream = m_dump->LastStream();
  if (stream)
    stream->header += line;
  else
    m_dump->AppendExtra(line);
}

void CEbayWorker::AddPostToDump(const std::string& url, const std::string& body) {
  if (!m_dump) return;
  // With no "pass=", find gives npos and substr keeps the whole body. Otherwise the password field
  // and everything after it are left out of the dump.
  size_t pass = body.find("pass=");
  m_dump->AppendExtra(url + "\r\n" + body.substr(0, pass) + "\r\n");
}

void CEbayWorker::LogSignInSkipped(const std::string& name, int found, unsigned source) {
  // Any found value other than kAccountGone is logged as the busy case.
  LogEvent(kLogErrors, 0, nullptr, m_threadIndex, 0, static_cast<int>(source),
           found == CAppSettings::kAccountGone ? "Sign in for %s skipped: the account was deleted"
                                               : "Sign in for %s skipped: the account list was busy",
           name.c_str());
}

void CEbayWorker::BeginRequest(int type) {
  m_start = CTime::GetCurrentTime();
  m_startUs = TransferMarks::NowUs();
  // Clears a Cancel left from the previous request, so that Cancel does not stop this request's
  // transfers.
  m_cancelled = 0;
  m_stream.ResetStream();
  if (m_dump) m_dump->Reset(type);
}

void CEbayWorker::EndRequest(int result) {
  m_end = CTime::GetCurrentTime();
  m_endUs = TransferMarks::NowUs();
  if (m_dump) m_dump->SetError(result);
}

long CEbayWorker::ElapsedMilliseconds() const {
  // The difference is taken either way round, so the result is never negative. Example: start
  // 1,000,000 µs and end 1,200,500 µs give 200 ms, because integer division drops the 500 µs.
  const long long us = m_endUs >= m_startUs ? m_endUs - m_startUs : m_startUs - m_endUs;
  return static_cast<long>(us / 1000);
}

int CEbayWorker::ExecuteRequest(HWND window, int type, CObject* item, unsigned source, unsigned param,
                                unsigned extra) {
  (void)window;
  (void)extra;
  BeginRequest(type);
  // Settings are reloaded for each request, so an options change takes effect at the next request.
  ApplyConnectionSettings();
  // Cleared before the dispatch, so a type that sets no auction cannot rewrite addresses for the
  // previous request's auction.
  m_auction = nullptr;
  m_type = type;
  // Each cast yields null when item is of another class, and the cases pass that null on to the
  // operations.
  CAuctionItem* auction = dynamic_cast<CAuctionItem*>(item);
  CSignInRecord* signIn = dynamic_cast<CSignInRecord*>(item);
  // A record that names its account by key signs in with a copy taken now.
  CEbayAccount namedAccount;
  // namedAccount and resolved live until the request returns, so signIn can point at them through
  // the whole dispatch while the caller's record stays untouched.
  CSignInRecord resolved;
  if (signIn != nullptr && !signIn->AccountName.empty()) {
    const int found = m_settings->CopyAccount(signIn->AccountName.c_str(), &namedAccount);
    // When the account is not found or its list is busy, the request ends as a failed sign-in
    // without any transfer.
    if (found != CAppSettings::kAccountFound) {
      LogSignInSkipped(signIn->AccountName, found, source);
      EndRequest(kResultSignInFailed);
      return kResultSignInFailed;
    }
    resolved.Auction = signIn->Auction;
    resolved.Account = &namedAccount;
    signIn = &resolved;
  }
  int result = 0;
  switch (type) {
    case kRequestClockSync: result = SyncClock(dynamic_cast<CEbayClock*>(item)); break;
    case kRequestRefresh:
    case kRequestRefreshNew:
    case kRequestRefreshAfterBid:
    case kRequestRefreshClosed:
      m_auction = auction;
      result = RefreshItem(auction, type, param);
      break;
    case kRequestPicture:
      m_auction = auction;
      result = FetchPicture(auction);
      break;
    case kRequestSignIn:
      m_auction = signIn ? signIn->Auction : nullptr;
      result = ExecuteSignIn(signIn, source);
      break;
    case kRequestBid:
      m_auction = auction;
      result = PlaceBid(*this, auction);
      break;
    case kRequestDownload: result = DownloadFile(*this, dynamic_cast<CDownloadRecord*>(item)); break;
    case kRequestTestConnection: result = TestConnection(*this, dynamic_cast<CProxyTestInfo*>(item)); break;
    case kRequestBuyItNow:
      m_auction = auction;
      result = BuyItNow(*this, auction);
      break;
    case kRequestSignInCheck:
      m_auction = signIn ? signIn->Auction : nullptr;
      result = SignInCheck(signIn);
      break;
    case kRequestPreBid:
      m_auction = auction;
      result = PreBid(*this, auction);
      break;
    case kRequestCurrencyRates: result = FetchCurrencyRates(*this, source); break;
    case kRequestBrowserSignIn: {
      CEbayAccount* account = dynamic_cast<CEbayAccount*>(item);
      // A sign-in record's account takes precedence over an item that is itself an account.
      result = SignInBrowser(signIn ? signIn->Account : account);
      break;
    }
    case kRequestWebSnipeGet: result = WebSnipeGetItems(*this, item); break;
    case kRequestWebSnipeSend: result = WebSnipeSendItems(*this, item); break;
    case kRequestPause:
      ::Sleep(200);
      result = 0;
      break;
    case kRequestAddWatchList:
      m_auction = auction;
      result = AddToWatchList(*this, auction);
      break;
    default: result = 0; break;
  }
  // Both exits of this method call EndRequest, so the dump always receives the result.
  EndRequest(result);
  return result;
}

int RunRequestNow(HWND window, int type, CObject* item, unsigned source, unsigned param, long* elapsedOut) {
  // Index -1 and no dump, so AddStageLine, AddPostToDump and Perform's dump step do nothing.
  CEbayWorker worker(-1, nullptr);
  int result = worker.ExecuteRequest(window, type, item, source, param, 0);
  if (elapsedOut) *elapsedOut = worker.ElapsedMilliseconds();
  return result;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CTransportOptions", [](CHookCensus& census) {
  // Each worker's stream has its own options, made from the settings as
  // below; the record also holds values, and only its link is listed.
  const CTransportOptions options =
      WorkerTransportOptions(GetAppSettings(), ConnectionOptions(), CTransportOptions());
  // Lists only the engineMode link of a worker's options, owned by each worker.
  TW_HOOK_ROW_MIXED(census, "CTransportOptions", options, engineMode, LinkSource::kOwner,
                    "each worker for its own stream: the request queue's engine mode");
});
}  // namespace
