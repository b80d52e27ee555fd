/*
 * A loopback HTTP and HTTPS server that answers tests in place of the auction sites and the
 * services named in DefaultHostNames. Start makes a certificate authority for those names, writes
 * its CA certificate to a temporary folder, binds two listening ports and runs one accept thread
 * per port. Each accepted connection gets a worker thread running Serve, which may do a TLS
 * handshake or open a CONNECT tunnel, then reads requests in a keep-alive loop, records each one
 * and hands it to Answer. Answer applies the first matching fault rule from TakeFault, or lets
 * Dispatch pick a route handler, the fallback or a 404. m_siteMutex guards routes, faults,
 * recorded requests and handler state; m_connectionMutex guards the worker list and the condition
 * variable that Stop and ReleaseHangs signal.
 */
#include "tests/support/FakeAuctionSite.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "framework/Win.h"

// Per-connection state, shared between its worker thread and the control calls (Stop,
// DropIdleConnections) that run on other threads, which is why the flags are atomics; AcceptLoop
// holds it in a shared_ptr so the worker entry and the thread both keep it alive.
struct FakeAuctionSite::Connection {
  SOCKET socket = INVALID_SOCKET;
  SSL* ssl = nullptr;
  bool https = false;
  std::string peer;
  int number = 0;
  bool resumed = false;
  std::chrono::steady_clock::time_point accepted;
  std::atomic<bool> done{false};
  std::atomic<bool> idle{false};     // kept open, waiting for the next request
  std::atomic<bool> dropped{false};  // to be closed while it waits

  // Waits up to ms for the next request's first bytes, looking every 50 ms
  // whether the site stops or drops the connection; false when none came.
  bool WaitForData(int ms, const std::atomic<bool>& stopping) {
    const DWORD start = ::GetTickCount();
    for (;;) {
      // Bytes that OpenSSL has already read and decrypted are not visible to select on the socket,
      // so they are checked first.
      if (ssl && SSL_pending(ssl) > 0) return true;
      if (stopping || dropped) return false;
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(socket, &readable);
      timeval wait = {0, 50000};
      // Waiting in 50 ms slices lets the loop notice a stop or a drop within about that time.
      int n = ::select(0, &readable, nullptr, nullptr, &wait);
      // A readable socket counts as data unless a drop was flagged meanwhile; a select error ends
      // the wait with false.
      if (n != 0) return n > 0 && !dropped;
      // The unsigned tick difference, taken before the cast, stays correct when the 32-bit
      // millisecond counter wraps.
      if (static_cast<int>(::GetTickCount() - start) >= ms) return false;
    }
  }

  // Both paths return the byte count, or zero or less on close or error, and callers treat zero or
  // less as the end of the connection.
  int Receive(char* buffer, int size) {
    return ssl ? SSL_read(ssl, buffer, size) : ::recv(socket, buffer, size, 0);
  }
  // Loops because a single send may take only part of the data; the first failed write returns
  // false, and bytes already sent stay sent.
  bool SendAll(const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      int chunk = static_cast<int>(data.size() - sent);
      int n = ssl ? SSL_write(ssl, data.data() + sent, chunk) : ::send(socket, data.data() + sent, chunk, 0);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }
};

namespace {
// Goes through unsigned char because tolower on a negative char value is undefined.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only spaces and tabs are trimmed; an all-blank string gives an empty one.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// Splits on ';' and the first '=' of each piece, for example "a=1; b; c=x=y" gives a="1", b="" and
// c="x=y"; empty pieces are skipped and a repeated name keeps its last value.
std::map<std::string, std::string> ParseCookieHeader(const std::string& header) {
  std::map<std::string, std::string> cookies;
  size_t pos = 0;
  while (pos < header.size()) {
    size_t semi = header.find(';', pos);
    if (semi == std::string::npos) semi = header.size();
    std::string pair = Trim(header.substr(pos, semi - pos));
    size_t eq = pair.find('=');
    if (!pair.empty()) cookies[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
    pos = semi + 1;
  }
  return cookies;
}

bool PathMatches(const std::string& pattern, const std::string& path) {
  if (!pattern.empty() && pattern.back() == '*')
    return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  return pattern == path;
}

// Lingering on with a zero timeout makes closesocket abort the connection, so the client sees a
// reset rather than an orderly close.
void CloseHard(SOCKET s) {
  linger l = {1, 0};
  ::setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof(l));
  ::closesocket(s);
}
}  // namespace

// Each domain goes in both bare and in its "*." form, and these names are what Start hands to the
// certificate authority.
std::vector<std::string> FakeAuctionSite::DefaultHostNames() {
  std::vector<std::string> names;
  const char* domains[] = {"ebay.com",    "ebay.co.uk", "ebay.de",     "ebay.fr",     "ebay.it",
                           "ebay.es",     "ebay.at",    "ebay.ch",     "ebay.ie",     "ebay.nl",
                           "ebay.be",     "ebay.ca",    "ebay.com.au", "ebay.in",     "ebay.com.sg",
                           "ebay.com.my", "ebay.ph",    "ebay.pl",     "ebay.com.hk", "tarnwick.test"};
  for (const char* d : domains) {
    names.push_back(d);
    names.push_back(std::string("*.") + d);
  }
  // The public time service and the currency-rate service.
  names.push_back("tycho.usno.navy.mil");
  names.push_back("www.x-rates.com");
  return names;
}

FakeAuctionSite::FakeAuctionSite() : FakeAuctionSite(DefaultHostNames()) {}

FakeAuctionSite::FakeAuctionSite(std::vector<std::string> hostNames) : m_hostNames(std::move(hostNames)) {}

FakeAuctionSite::~FakeAuctionSite() {
  Stop();
}

bool FakeAuctionSite::Start() {
  WSADATA wsa;
  ::WSAStartup(MAKEWORD(2, 2), &wsa);
  // Fails before any socket is opened when the authority cannot be made.
  if (!m_authority.Create("Tarnwick Fake Site", m_hostNames, m_ownAuthority)) return false;
  m_folder = std::make_unique<TempFolder>();
  // The CA certificate is written to a file so a client under test can be pointed at it.
  m_caFile = m_folder->File("fake-site-ca.pem");
  if (!WriteWholeFile(m_caFile, m_authority.CaPem())) return false;
  // Cleared again so a site started after a Stop accepts connections.
  m_stopping = false;
  // Stop closes whichever of the two sockets did open.
  if (!Listen(&m_httpSocket, &m_httpPort) || !Listen(&m_httpsSocket, &m_httpsPort)) {
    Stop();
    return false;
  }
  // The threads capture this, so Stop joins them before the object goes away.
  m_acceptThreads.emplace_back([this] { AcceptLoop(m_httpSocket, false); });
  m_acceptThreads.emplace_back([this] { AcceptLoop(m_httpsSocket, true); });
  return true;
}

// The order matters: the flag is set first, so an accept that fails on the closed socket ends its
// loop, and accept threads are joined before the worker list is taken, so no new worker is added
// after the swap.
void FakeAuctionSite::Stop() {
  m_stopping = true;
  for (uintptr_t* s : {&m_httpSocket, &m_httpsSocket}) {
    // The all-ones value marks a closed socket, which lets the destructor call Stop a second time
    // without closing anything twice.
    if (*s != ~uintptr_t(0)) ::closesocket(static_cast<SOCKET>(*s));
    *s = ~uintptr_t(0);
  }
  for (std::thread& t : m_acceptThreads) t.join();
  m_acceptThreads.clear();
  std::list<Worker> workers;
  {
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    // Wakes workers blocked in WaitReleased or WaitStopped, and the shutdown unblocks workers
    // waiting in select or a receive.
    m_stopSignal.notify_all();
    for (Worker& w : m_workers)
      if (!w.connection->done) ::shutdown(w.connection->socket, SD_BOTH);
    workers.swap(m_workers);
  }
  // Joined outside the lock, because a hung worker leaves WaitReleased only after it reacquires
  // m_connectionMutex.
  for (Worker& w : workers) w.thread.join();
}

// Binds the loopback address with port zero so the system picks a free port, which getsockname
// then reads back.
bool FakeAuctionSite::Listen(uintptr_t* socketOut, int* port) {
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof(addr);
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(s, 32) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::closesocket(s);
    return false;
  }
  *socketOut = s;
  *port = ntohs(addr.sin_port);
  return true;
}

// Each entry pairs a standard port, 80 or 443, with the loopback address and the matching
// listening port; the leading field is left empty.
std::vector<std::string> FakeAuctionSite::ConnectToEntries() const {
  return {":80:127.0.0.1:" + std::to_string(m_httpPort), ":443:127.0.0.1:" + std::to_string(m_httpsPort)};
}

// The host is lowercased to match request.host, which ReadRequest lowercases; an empty host
// matches any host, and a later route wins because Dispatch walks the routes newest first.
void FakeAuctionSite::On(const std::string& host, const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(m_siteMutex);
  m_routes.push_back({Lower(host), path, std::move(handler)});
}

// The command is compared with the query's text before its first '&' or '=', so "cmd&x=1" and
// "cmd=2" both match "cmd".
void FakeAuctionSite::OnCommand(const std::string& host, const std::string& path, const std::string& command,
                                Handler handler) {
  std::lock_guard<std::mutex> lock(m_siteMutex);
  m_routes.push_back({Lower(host), path, std::move(handler), command});
}

void FakeAuctionSite::SetFallback(Handler handler) {
  std::lock_guard<std::mutex> lock(m_siteMutex);
  m_fallback = std::move(handler);
}

// Replaces every rule with this one, or with none for FakeFault::None; its host is left empty so
// it matches any host. A negative times never runs out, because TakeFault counts down only
// positive values.
void FakeAuctionSite::SetFault(FakeFault fault, int parameter, const std::string& pathPrefix, int times) {
  FakeFaultRule rule;
  rule.fault = fault;
  rule.parameter = parameter;
  rule.pathPrefix = pathPrefix;
  rule.times = times;
  std::lock_guard<std::mutex> lock(m_siteMutex);
  m_faults.clear();
  if (fault != FakeFault::None) m_faults.push_back(rule);
}

// Appends to the rules already set; TakeFault uses the first rule in list order that matches.
void FakeAuctionSite::AddFault(const FakeFaultRule& rule) {
  std::lock_guard<std::mutex> lock(m_siteMutex);
  m_faults.push_back(rule);
  m_faults.back().host = Lower(rule.host);
}

void FakeAuctionSite::ClearFault() {
  {
    std::lock_guard<std::mutex> lock(m_siteMutex);
    m_faults.clear();
  }
  // Called after the site lock is released, so the two mutexes are never held together here.
  ReleaseHangs();
}

// A counter rather than a flag, so each waiter leaves once after any release that follows the
// start of its wait, while a waiter that starts later keeps waiting.
void FakeAuctionSite::ReleaseHangs() {
  std::lock_guard<std::mutex> lock(m_connectionMutex);
  ++m_releaseCount;
  m_stopSignal.notify_all();
}

// m_hanging counts the workers blocked here; the wait ends on the next release or on Stop.
void FakeAuctionSite::WaitReleased() {
  std::unique_lock<std::mutex> lock(m_connectionMutex);
  unsigned seen = m_releaseCount;
  ++m_hanging;
  m_stopSignal.wait(lock, [&] { return m_stopping.load() || m_releaseCount != seen; });
  --m_hanging;
}

// Returns a copy, so the caller can read it while workers keep recording.
std::vector<FakeRequest> FakeAuctionSite::Requests() const {
  std::lock_guard<std::mutex> lock(m_siteMutex);
  return m_requests;
}

void FakeAuctionSite::ClearRequests() {
  std::lock_guard<std::mutex> lock(m_siteMutex);
  m_requests.clear();
}

// done is set as the worker's last step, so these joins return at once; reaping on each accept
// keeps the list from growing over many connections.
void FakeAuctionSite::ReapFinishedWorkers() {
  std::lock_guard<std::mutex> lock(m_connectionMutex);
  for (auto it = m_workers.begin(); it != m_workers.end();) {
    if (it->connection->done) {
      it->thread.join();
      it = m_workers.erase(it);
    } else
      ++it;
  }
}

void FakeAuctionSite::AcceptLoop(uintptr_t listenSocket, bool https) {
  for (;;) {
    sockaddr_in peer = {};
    int len = sizeof(peer);
    SOCKET s = ::accept(static_cast<SOCKET>(listenSocket), reinterpret_cast<sockaddr*>(&peer), &len);
    // The accept fails once Stop closes the listening socket, and a connection accepted while
    // stopping is closed unserved.
    if (s == INVALID_SOCKET || m_stopping) {
      if (s != INVALID_SOCKET) ::closesocket(s);
      return;
    }
    ReapFinishedWorkers();
    // A server's answer goes out as it is written, as a real site's does:
    // with Nagle's delay a handshake flight of several records waits for the
    // client's acknowledgement of the first.
    const BOOL noDelay = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    auto c = std::make_shared<Connection>();
    c->accepted = std::chrono::steady_clock::now();
    c->socket = s;
    c->https = https;
    char address[64] = "";
    ::inet_ntop(AF_INET, &peer.sin_addr, address, sizeof(address));
    c->peer = std::string(address) + ":" + std::to_string(ntohs(peer.sin_port));
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    // done is set after Serve returns, which is what ReapFinishedWorkers and Stop look at.
    m_workers.push_back({c, std::thread([this, c] {
                           Serve(*c);
                           c->done = true;
                         })});
  }
}

// True as soon as Stop begins within the given time, false once the time runs out; a Slow fault
// uses this to cut its delay short.
bool FakeAuctionSite::WaitStopped(int milliseconds) {
  std::unique_lock<std::mutex> lock(m_connectionMutex);
  return m_stopSignal.wait_for(lock, std::chrono::milliseconds(milliseconds),
                               [this] { return m_stopping.load(); });
}

namespace {
void SetReceiveTimeout(SOCKET s, DWORD ms) {
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof(ms));
}

// On a failed handshake *ssl is still allocated, and the caller frees it.
bool AcceptTls(SSL** ssl, SSL_CTX* context, SOCKET s, bool* resumed) {
  *ssl = SSL_new(context);
  SSL_set_fd(*ssl, static_cast<int>(s));
  if (SSL_accept(*ssl) != 1) return false;
  *resumed = SSL_session_reused(*ssl) == 1;
  return true;
}
}  // namespace

// False for a connection that was reset or failed its handshake, since those never record their
// moments.
bool FakeAuctionSite::MomentsOf(int connection, ConnectionMoments* out) const {
  std::lock_guard<std::mutex> lock(m_momentsMutex);
  auto it = m_moments.find(connection);
  if (it == m_moments.end()) return false;
  *out = it->second;
  return true;
}

// exchange(false) claims the idle flag, so either this call or the worker's own exchange wins and
// never both; only connections idle at this instant are counted.
int FakeAuctionSite::DropIdleConnections() {
  int dropped = 0;
  std::lock_guard<std::mutex> lock(m_connectionMutex);
  for (Worker& w : m_workers)
    if (!w.connection->done && w.connection->idle.exchange(false)) {
      w.connection->dropped = true;
      ++dropped;
    }
  return dropped;
}

// Polls every 10 ms until at least count connections have been dropped or waitMs has passed; the
// total returned may exceed count.
int FakeAuctionSite::DropIdleConnections(int count, int waitMs) {
  const DWORD start = ::GetTickCount();
  int dropped = DropIdleConnections();
  while (dropped < count && ::GetTickCount() - start < static_cast<DWORD>(waitMs)) {
    ::Sleep(10);
    dropped += DropIdleConnections();
  }
  return dropped;
}

void FakeAuctionSite::Serve(Connection& c) {
  constexpr DWORD kDefaultIdleMs = 15000;
  // Bounds each blocking receive to 15 seconds.
  SetReceiveTimeout(c.socket, kDefaultIdleMs);
  // Numbers start at 1 and follow the order in which workers begin.
  c.number = ++m_connectionCount;
  ConnectionMoments moments;
  moments.accepted = c.accepted;
  moments.serving = std::chrono::steady_clock::now();
  bool hard = false;
  int resets = m_resetConnections.load();
  // Takes one pending reset only while the counter is above zero; with 2 pending, this connection
  // reads 2, stores 1 and is reset, and the third reads 0 and is served.
  while (resets > 0 && !m_resetConnections.compare_exchange_weak(resets, resets - 1)) {}
  if (resets > 0) {
    CloseHard(c.socket);
    return;
  }
  if (c.https) {
    bool ok = AcceptTls(&c.ssl, m_authority.ServerContext(), c.socket, &c.resumed);
    if (ok && !c.resumed) ++m_fullHandshakes;
    if (!ok) {
      SSL_free(c.ssl);
      ::closesocket(c.socket);
      return;
    }
  }
  // For plain HTTP this equals the serving moment.
  moments.secured = std::chrono::steady_clock::now();
  {
    std::lock_guard<std::mutex> lock(m_momentsMutex);
    m_moments[c.number] = moments;
  }
  bool tunnelled = false;
  // served counts the requests on this connection, and only requests after the first wait as idle.
  for (int served = 0; !m_stopping; ++served) {
    FakeRequest request;
    if (served > 0) {
      // A non-positive m_idleDropMs falls back to the 15 second default.
      const int dropMs = m_idleDropMs.load() > 0 ? m_idleDropMs.load() : static_cast<int>(kDefaultIdleMs);
      const int lateMs = m_idleLateMs.load();
      c.idle = true;
      const DWORD idleFrom = ::GetTickCount();
      const bool more = c.WaitForData(dropMs, m_stopping);
      // Dropped while idle, or a request that came as the drop began.
      if (!c.idle.exchange(false) || !more) break;
      // A request that crossed the close on the line finds it closed.
      if (lateMs > 0 && static_cast<int>(::GetTickCount() - idleFrom) >= dropMs - lateMs) break;
    }
    if (!ReadRequest(c, request)) break;
    // As an HTTP proxy: a CONNECT opens a tunnel, answered here over TLS.
    if (!c.https && !tunnelled && request.method == "CONNECT") {
      {
        std::lock_guard<std::mutex> lock(m_siteMutex);
        m_requests.push_back(request);
      }
      tunnelled = true;
      // A tunnel to the site's own HTTP port carries plain HTTP.
      std::string target = request.target;
      bool plain = target.size() > target.rfind(':') + 1 &&
                   target.substr(target.rfind(':') + 1) == std::to_string(m_httpPort);
      if (!c.SendAll("HTTP/1.1 200 Connection established\r\n\r\n")) break;
      if (!plain) {
        if (!AcceptTls(&c.ssl, m_authority.ServerContext(), c.socket, &c.resumed)) break;
        if (!c.resumed) ++m_fullHandshakes;
        c.https = true;
      }
      // The loop's increment makes this 0, so the tunnel's first request is read at once with no
      // idle wait.
      served = -1;  // the tunnel's first request is read as a connection's first
      continue;
    }
    request.viaProxy = request.viaProxy || tunnelled;
    request.connection = c.number;
    // Zero-based position of the request on its connection.
    request.onConnection = served;
    request.tlsResumed = c.resumed;
    {
      std::lock_guard<std::mutex> lock(m_siteMutex);
      m_requests.push_back(request);
    }
    if (!Answer(c, request, &hard)) break;
  }
  if (c.ssl) {
    // A hard close sends no TLS close notice, so the client sees only the reset.
    if (!hard) SSL_shutdown(c.ssl);
    SSL_free(c.ssl);
  }
  // A graceful close sends FIN first, so the client reads the whole reply before the end.
  if (hard) {
    CloseHard(c.socket);
  } else {
    ::shutdown(c.socket, SD_SEND);
    ::closesocket(c.socket);
  }
}

// Returns whether the connection stays open; *hard asks Serve for a reset instead of an orderly
// close.
bool FakeAuctionSite::Answer(Connection& c, const FakeRequest& request, bool* hard) {
  int parameter = 0;
  FakeFault fault = TakeFault(request, &parameter);
  // Slow delays by parameter milliseconds, and becomes a reset if Stop begins during the delay.
  if (fault == FakeFault::Slow && WaitStopped(parameter)) fault = FakeFault::Reset;
  if (fault == FakeFault::Hang) {
    WaitReleased();
    *hard = true;
    return false;
  }
  if (fault == FakeFault::Reset) {
    *hard = true;
    return false;
  }
  if (fault == FakeFault::ResetAfterHandling) {
    // The handler runs and its effects on the site state remain, but no reply goes out.
    Dispatch(request);
    *hard = true;
    return false;
  }
  if (fault == FakeFault::HangAfterHandling) {
    Dispatch(request);
    WaitReleased();
    *hard = true;
    return false;
  }
  if (fault == FakeFault::Garbage) {
    // Exactly 36 bytes of non-HTTP text, then an orderly close.
    c.SendAll(std::string("\x01\x7f garbage \xff\xfe\r\n\r\nnot http at all\r\n", 36));
    return false;
  }
  FakeResponse response;
  if (fault == FakeFault::ServerError) {
    response = FakeResponse::Html("<html><body>Internal error</body></html>");
    // A parameter of zero means status 500.
    response.status = parameter ? parameter : 500;
    response.reason = "Server Error";
  } else {
    response = Dispatch(request);
  }
  // With body "hello" and Cut 3 the client gets "hel" with Content-Length 3, then the connection
  // closes.
  if (fault == FakeFault::Cut && response.body.size() > static_cast<size_t>(parameter))
    response.body.resize(static_cast<size_t>(parameter));
  // Truncate promises more than it sends, then closes.
  size_t promised = response.body.size() + (fault == FakeFault::Truncate ? 4096 : 0);
  // The reply is closed for close-after-each, Truncate and Cut, a client that asked for close, or
  // a stopping site, and then says "Connection: close".
  const bool keep = !m_closeAfterEach && fault != FakeFault::Truncate && fault != FakeFault::Cut &&
                    Lower(request.Header("Connection")) != "close" && !m_stopping;
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
  for (const auto& h : response.headers) out += h.first + ": " + h.second + "\r\n";
  // Content-Length is added on every reply, so a handler's headers should not carry one.
  out += "Content-Length: " + std::to_string(promised) + "\r\n" + (keep ? "" : "Connection: close\r\n") +
         "\r\n" + response.body;
  // m_closeSilently ends the connection after a reply that promised to keep it open.
  return c.SendAll(out) && keep && !m_closeSilently;
}

bool FakeAuctionSite::ReadRequest(Connection& c, FakeRequest& request) {
  std::string data;
  char buffer[8192];
  size_t headerEnd;
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
    // Header data over 256 KiB with no blank line fails the request.
    if (data.size() > 256 * 1024) return false;
    int n = c.Receive(buffer, sizeof(buffer));
    if (n <= 0) return false;
    data.append(buffer, static_cast<size_t>(n));
  }
  request.arrival = std::chrono::system_clock::now();
  request.https = c.https;
  request.peer = c.peer;
  size_t lineEnd = data.find("\r\n");
  std::string line = data.substr(0, lineEnd);
  // Split at the first and the last space, so "GET /a?b=1 HTTP/1.1" gives method GET and target
  // "/a?b=1".
  size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
  if (sp1 == std::string::npos || sp2 <= sp1) return false;
  request.method = line.substr(0, sp1);
  request.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  // A proxy's request names the whole address; the host comes from it.
  std::string local = request.target;
  std::string targetHost;
  for (const char* scheme : {"http://", "https://"}) {
    if (Lower(local).rfind(scheme, 0) != 0) continue;
    request.viaProxy = true;
    size_t slash = local.find('/', std::strlen(scheme));
    targetHost = local.substr(std::strlen(scheme),
                              slash == std::string::npos ? std::string::npos : slash - std::strlen(scheme));
    local = slash == std::string::npos ? "/" : local.substr(slash);
  }
  // A CONNECT target such as "host:443" is the host, with no path or query.
  if (request.method == "CONNECT") {
    targetHost = local;
    local.clear();
  }
  size_t q = local.find('?');
  request.path = local.substr(0, q);
  request.query = q == std::string::npos ? "" : local.substr(q + 1);
  // Lines with no colon are skipped; values are trimmed and names keep their case.
  for (size_t pos = lineEnd + 2; pos < headerEnd;) {
    size_t e = data.find("\r\n", pos);
    std::string header = data.substr(pos, e - pos);
    size_t colon = header.find(':');
    if (colon != std::string::npos)
      request.headers.push_back({header.substr(0, colon), Trim(header.substr(colon + 1))});
    pos = e + 2;
  }
  // The host is lowercased and its port dropped, so "Example.test:8080" becomes "example.test".
  std::string host = Lower(targetHost.empty() ? request.Header("Host") : targetHost);
  request.host = host.substr(0, host.find(':'));
  request.cookies = ParseCookieHeader(request.Header("Cookie"));
  // A CONNECT has no body, whatever length a client copies into it.
  size_t length =
      request.method == "CONNECT" ? 0 : std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
  request.body = data.substr(headerEnd + 4);
  // A client closing early still yields the request, with a shorter body.
  while (request.body.size() < length) {
    int n = c.Receive(buffer, sizeof(buffer));
    if (n <= 0) break;
    request.body.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// The first rule that matches wins; times 0 means used up. A field rule matches when the query or
// the form holds the value, and an absentField rule only when neither holds one. skip lets
// matching requests pass without using up times: with skip 1 and times 2, the 1st match passes,
// the 2nd and 3rd get the fault, and later ones pass.
FakeFault FakeAuctionSite::TakeFault(const FakeRequest& request, int* parameter) {
  std::lock_guard<std::mutex> lock(m_siteMutex);
  for (FakeFaultRule& rule : m_faults) {
    if (rule.fault == FakeFault::None || rule.times == 0) continue;
    if (!rule.host.empty() && rule.host != request.host) continue;
    if (!rule.method.empty() && rule.method != request.method) continue;
    if (request.path.compare(0, rule.pathPrefix.size(), rule.pathPrefix) != 0) continue;
    if (!rule.field.empty() && request.QueryValue(rule.field) != rule.value &&
        request.FormValue(rule.field) != rule.value)
      continue;
    if (!rule.absentField.empty() &&
        (!request.QueryValue(rule.absentField).empty() || !request.FormValue(rule.absentField).empty()))
      continue;
    if (rule.skip > 0) {
      --rule.skip;
      continue;
    }
    if (rule.times > 0) --rule.times;
    *parameter = rule.parameter;
    return rule.fault;
  }
  return FakeFault::None;
}

// Handlers run under m_siteMutex with m_state, so a handler must not call the site's locking
// methods, such as On or Requests.
FakeResponse FakeAuctionSite::Dispatch(const FakeRequest& request) {
  std::lock_guard<std::mutex> lock(m_siteMutex);
  for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it)
    if ((it->host.empty() || it->host == request.host) && PathMatches(it->path, request.path) &&
        (it->command.empty() || request.query.substr(0, request.query.find_first_of("&=")) == it->command))
      return it->handler(request, m_state);
  if (m_fallback) return m_fallback(request, m_state);
  return FakeResponse::NotFound();
}
