// A fake eBay for tests: an HTTP and an HTTPS server on 127.0.0.1 that a test
// starts and stops in its own process. The transport reaches it through its
// connect-to setting, so real host names stay in every address, header and
// TLS name check (the TLS certificate is signed by a CA made at start-up and
// trusted only through CaFile()). Pages are pluggable handlers chosen by host
// and path; the handler looks at the query itself. The site keeps
// per-scenario state, can be switched into error answers and records every
// request. Each connection is served on its own thread and kept open for
// further requests as HTTP/1.1 allows (closed after 15 s idle), unless a
// switch says to close after every answer or to drop connections idle for
// a given time; handlers run one at a time under the site lock. The HTTP port also
// serves as a proxy: a CONNECT (recorded with the host and port it names)
// opens a TLS tunnel answered by the site itself, and a request naming a
// whole address is answered for that address's host.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FakeExchange.h"
#include "tests/support/FakeSiteState.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/TestPaths.h"

enum class FakeFault {
  None,
  Slow,                // wait parameter ms, then answer as usual
  Reset,               // close the connection at once with a reset, no answer
  ServerError,         // answer with status parameter (500 when 0)
  Garbage,             // answer with bytes that are not HTTP, then close
  Hang,                // hold the connection and answer nothing until released or stopped
  Truncate,            // headers promise more bytes than are sent, then close
  Cut,                 // a complete answer whose body is the page cut at parameter bytes
  ResetAfterHandling,  // the page handler runs (a bid is taken), then the connection is reset unanswered
  HangAfterHandling,   // the page handler runs, then nothing is answered until released or stopped
};

// Which requests a fault hits: every condition that is set must hold. The
// first `skip` matching requests pass untouched, the next `times` (-1: all
// until cleared) get the fault.
struct FakeFaultRule {
  FakeFault fault = FakeFault::None;
  int parameter = 0;       // Slow: ms; ServerError: status; Cut: bytes kept
  std::string host;        // exact, lower case; "" any
  std::string method;      // "GET", "POST"; "" any
  std::string pathPrefix;  // "" any
  std::string field;       // a query or form-body field that must hold value
  std::string value;
  std::string absentField;  // a query or form-body field the request must not carry; "" none
  int skip = 0;
  int times = -1;
};

class FakeAuctionSite {
public:
  using Handler = std::function<FakeResponse(const FakeRequest&, FakeSiteState&)>;

  // Host names the certificate covers unless others are given: eBay's
  // country domains, their subdomains, and the web snipe test host.
  static std::vector<std::string> DefaultHostNames();

  FakeAuctionSite();
  explicit FakeAuctionSite(std::vector<std::string> hostNames);
  ~FakeAuctionSite();
  FakeAuctionSite(const FakeAuctionSite&) = delete;
  FakeAuctionSite& operator=(const FakeAuctionSite&) = delete;

  // Before Start: the site's certificate comes from a CA of its own, trusted
  // only through its CaFile(), never through a Root store that another
  // test of the process filled with the shared CA.
  void UseOwnAuthority() { m_ownAuthority = true; }
  // Makes the certificates, writes the CA file and listens on two free
  // loopback ports. False when any of that fails.
  bool Start();
  void Stop();

  int HttpPort() const { return m_httpPort; }
  int HttpsPort() const { return m_httpsPort; }
  // Windows path of the PEM file holding the test CA certificate.
  const std::string& CaFile() const { return m_caFile; }
  // libcurl connect-to entries sending every host's port 80 to the HTTP
  // server and port 443 to the HTTPS server.
  std::vector<std::string> ConnectToEntries() const;

  // Pages. host "" matches any host; path is matched exactly, or as a
  // prefix when it ends in '*'. Later registrations win over earlier ones.
  void On(const std::string& host, const std::string& path, Handler handler);
  // The same for one command of a path shared by many pages (eBay's
  // "/ws/eBayISAPI.dll?Command&..."): the query's first word, up to '&' or
  // '=', must be command. The post body's "MfcISAPICommand" does not count.
  void OnCommand(const std::string& host, const std::string& path, const std::string& command,
                 Handler handler);
  // Answer when no page matches (404 unless set).
  void SetFallback(Handler handler);

  // Error answers for requests whose path starts with pathPrefix (all when
  // empty), for the next `times` requests (-1: until cleared). Replaces
  // every rule set before.
  void SetFault(FakeFault fault, int parameter = 0, const std::string& pathPrefix = "", int times = -1);
  // Adds a rule after those set before; the first rule that matches a
  // request and still has times left decides.
  void AddFault(const FakeFaultRule& rule);
  // Drops every rule and releases hanging connections.
  void ClearFault();
  // Lets every connection held by Hang go (closed without an answer).
  void ReleaseHangs();
  // Connections held by Hang right now.
  int HangingCount() const { return m_hanging.load(); }

  // Runs f with the state under the site lock.
  template <class F>
  auto WithState(F f) {
    std::lock_guard<std::mutex> lock(m_siteMutex);
    return f(m_state);
  }

  std::vector<FakeRequest> Requests() const;
  void ClearRequests();

  // Connection handling: close after every answer ("Connection: close"),
  // and close a kept connection that has been idle this many seconds (0: the
  // default 15 s).
  void SetCloseAfterEachAnswer(bool close) { m_closeAfterEach = close; }
  // Closes the connection right after every answer although the answer
  // announced no close (no "Connection: close"): the client finds out only
  // when it next uses the connection.
  void SetCloseSilentlyAfterEachAnswer(bool close) { m_closeSilently = close; }
  // The next count connections are reset as soon as they are accepted,
  // before any TLS handshake or request.
  void ResetNextConnections(int count) { m_resetConnections = count; }
  void SetIdleDropSeconds(int seconds) { SetIdleDropMilliseconds(seconds * 1000); }
  // The same in milliseconds. With lateMs, a request that comes on a
  // connection idle for more than ms - lateMs is taken as one that crossed
  // the server's close on the line (as a real server's close reaches the
  // client only after its one-way delay): the connection is closed and the
  // request neither handled nor recorded.
  void SetIdleDropMilliseconds(int ms, int lateMs = 0) {
    m_idleDropMs = ms;
    m_idleLateMs = lateMs;
  }
  // Closes every kept connection that waits for its next request, now; the
  // number closed.
  int DropIdleConnections();
  // The same until `count` are closed or waitMs has passed: a connection
  // turns idle only after the site has finished its answer, which the client
  // may already have read. The number closed.
  int DropIdleConnections(int count, int waitMs);
  // Connections accepted, and TLS handshakes made in full (not resumed).
  int ConnectionCount() const { return m_connectionCount.load(); }
  int FullHandshakes() const { return m_fullHandshakes.load(); }
  // When the site accepted the connection with that number, when its own
  // thread for it started, and when its TLS handshake was done (the start
  // again for plain HTTP); false for a number it does not know.
  struct ConnectionMoments {
    std::chrono::steady_clock::time_point accepted, serving, secured;
  };
  bool MomentsOf(int connection, ConnectionMoments* out) const;

private:
  struct Route {
    std::string host;
    std::string path;
    Handler handler;
    std::string command;  // empty: any query
  };
  struct Connection;

  bool Listen(uintptr_t* socket, int* port);
  void AcceptLoop(uintptr_t listenSocket, bool https);
  void Serve(Connection& connection);
  void ReapFinishedWorkers();
  bool ReadRequest(Connection& c, FakeRequest& request);
  // Answers one request; false when the connection must close after it.
  bool Answer(Connection& c, const FakeRequest& request, bool* hard);
  FakeResponse Dispatch(const FakeRequest& request);
  FakeFault TakeFault(const FakeRequest& request, int* parameter);
  bool WaitStopped(int milliseconds);
  void WaitReleased();

  std::vector<std::string> m_hostNames;
  bool m_ownAuthority = false;
  TestCertificateAuthority m_authority;
  std::unique_ptr<TempFolder> m_folder;
  std::string m_caFile;
  uintptr_t m_httpSocket = ~uintptr_t(0);
  uintptr_t m_httpsSocket = ~uintptr_t(0);
  int m_httpPort = 0;
  int m_httpsPort = 0;
  std::atomic<bool> m_stopping{false};
  std::atomic<bool> m_closeAfterEach{false};
  std::atomic<bool> m_closeSilently{false};
  std::atomic<int> m_resetConnections{0};
  std::atomic<int> m_idleDropMs{0};
  std::atomic<int> m_idleLateMs{0};
  std::atomic<int> m_connectionCount{0};
  std::atomic<int> m_fullHandshakes{0};
  std::vector<std::thread> m_acceptThreads;

  struct Worker {
    std::shared_ptr<Connection> connection;
    std::thread thread;
  };
  std::mutex m_connectionMutex;  // the workers and the stop signal
  std::condition_variable m_stopSignal;
  std::list<Worker> m_workers;

  mutable std::mutex m_siteMutex;  // routes, state, faults, record
  std::vector<Route> m_routes;
  Handler m_fallback;
  FakeSiteState m_state;
  std::vector<FakeFaultRule> m_faults;
  unsigned m_releaseCount = 0;  // under m_connectionMutex
  std::atomic<int> m_hanging{0};
  std::vector<FakeRequest> m_requests;
  mutable std::mutex m_momentsMutex;
  std::map<int, ConnectionMoments> m_moments;
};
