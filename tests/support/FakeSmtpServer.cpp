/*
 * Runs a scripted SMTP server on a loopback port for tests. Start binds a free port and starts one
 * thread that accepts and serves one connection at a time, over TLS when the test authority's
 * server context is given. Handle walks the conversation command by command, and each reply passes
 * through Reply, which consults the current SmtpScript to replace a reply, close the connection or
 * stay silent at a named stage. Received lines and message bodies are stored under m_mutex, and
 * the script is copied under it at each stage, so a test can read results or change the script
 * mid-session. Stop closes the listening socket and shuts down any live client to unblock the
 * thread, then joins it.
 */
#include "tests/support/FakeSmtpServer.h"

#include <openssl/ssl.h>

#include "framework/Win.h"
#include "tests/support/TestCertificateAuthority.h"

namespace {
struct WinsockInit {
  // Winsock is started once, at static initialisation.
  WinsockInit() {
    WSADATA d;
    ::WSAStartup(MAKEWORD(2, 2), &d);
  }
} g_winsock;

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}
}  // namespace

struct FakeSmtpServer::Connection {
  SOCKET socket = INVALID_SOCKET;
  SSL* ssl = nullptr;
  std::string buffer;
  bool closed = false;

  int Receive(char* data, int size) {
    // With TLS set up, reads and writes go through SSL; otherwise they go straight to the socket.
    return ssl != nullptr ? SSL_read(ssl, data, size) : ::recv(socket, data, size, 0);
  }
  bool Send(const std::string& text) {
    if (text.empty()) return true;
    const int n = ssl != nullptr ? SSL_write(ssl, text.data(), static_cast<int>(text.size()))
                                 : ::send(socket, text.data(), static_cast<int>(text.size()), 0);
    // A short write counts as a failure.
    return n == static_cast<int>(text.size());
  }
  // One line without its CR LF; false when the peer went or the wait ended.
  bool ReadLine(std::string& line) {
    for (;;) {
      const size_t end = buffer.find("\r\n");
      if (end != std::string::npos) {
        line = buffer.substr(0, end);
        buffer.erase(0, end + 2);
        return true;
      }
      char data[4096];
      // Bytes after the line stay in buffer for the next call. A zero or negative result,
      // including the 20-second receive timeout set in Serve, marks the peer as gone.
      const int n = Receive(data, sizeof(data));
      if (n <= 0) {
        closed = true;
        return false;
      }
      buffer.append(data, static_cast<size_t>(n));
    }
  }
};

FakeSmtpServer::FakeSmtpServer(const TestCertificateAuthority* authority) : m_authority(authority) {}

FakeSmtpServer::~FakeSmtpServer() {
  Stop();
}

bool FakeSmtpServer::Start() {
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  // The zeroed port lets the system choose a free one, and getsockname reads it back into m_port.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof(addr);
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(s, 8) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::closesocket(s);
    return false;
  }
  m_listen = s;
  m_port = ntohs(addr.sin_port);
  m_stop = false;
  m_thread = std::thread([this] { Serve(); });
  return true;
}

void FakeSmtpServer::Stop() {
  if (!m_thread.joinable()) return;
  m_stop = true;
  ::closesocket(static_cast<SOCKET>(m_listen));
  // The sentinel swap takes the live client socket and at once marks none as live. Shutting that
  // socket down wakes a ReadLine blocked on it.
  const uintptr_t client = m_client.exchange(~uintptr_t(0));
  if (client != ~uintptr_t(0)) ::shutdown(static_cast<SOCKET>(client), SD_BOTH);
  m_thread.join();
}

void FakeSmtpServer::SetScript(const SmtpScript& script) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_script = script;
}

std::vector<std::string> FakeSmtpServer::Commands() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_commands;
}

std::vector<std::string> FakeSmtpServer::Messages() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_messages;
}

void FakeSmtpServer::Record(const std::string& line) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_commands.push_back(line);
}

void FakeSmtpServer::Serve() {
  while (!m_stop) {
    SOCKET s = ::accept(static_cast<SOCKET>(m_listen), nullptr, nullptr);
    if (s == INVALID_SOCKET) break;
    m_connections.fetch_add(1);
    DWORD timeoutMs = 20000;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof(timeoutMs));
    m_client = s;
    Connection c;
    c.socket = s;
    bool ready = true;
    // With an authority, the TLS handshake starts as soon as the client connects. A failed
    // handshake is counted, and the connection is closed without being served.
    if (m_authority != nullptr) {
      c.ssl = SSL_new(m_authority->ServerContext());
      SSL_set_fd(c.ssl, static_cast<int>(s));
      if (SSL_accept(c.ssl) != 1) {
        m_tlsFailures.fetch_add(1);
        ready = false;
      }
    }
    if (ready) Handle(c);
    if (c.ssl != nullptr) {
      // A TLS shutdown is sent only after a good handshake, and only when the peer has not already
      // gone.
      if (ready && !c.closed) SSL_shutdown(c.ssl);
      SSL_free(c.ssl);
    }
    m_client = ~uintptr_t(0);
    ::closesocket(s);
  }
}

// Sends the scripted or the normal reply of a stage; false when the script
// ends the conversation there (closed, or silent until the peer goes).
bool FakeSmtpServer::Reply(Connection& c, const std::string& stage, const std::string& normal) {
  SmtpScript script;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    script = m_script;
  }
  // closeAt ends the conversation without sending anything; Serve then closes the socket.
  if (script.closeAt == stage) return false;
  if (script.silentAt == stage) {
    std::string ignored;
    // silentAt reads and drops lines until the peer leaves, the wait times out or Stop is called.
    while (!m_stop && c.ReadLine(ignored)) {}
    return false;
  }
  auto it = script.replies.find(stage);
  // A scripted reply replaces the normal one; closeAfter sends it and then ends the conversation.
  return c.Send(it != script.replies.end() ? it->second : normal) && script.closeAfter != stage;
}

void FakeSmtpServer::Handle(Connection& c) {
  if (!Reply(c, "GREETING", "220 fake.smtp.test ESMTP ready\r\n")) return;
  std::string line;
  while (!m_stop && c.ReadLine(line)) {
    Record(line);
    // The verb is the text before the first space, in upper case, so "ehlo x" matches EHLO.
    const std::string verb = Upper(line.substr(0, line.find(' ')));
    if (verb == "EHLO" || verb == "HELO") {
      if (!Reply(c, "EHLO", "250-fake.smtp.test\r\n250-AUTH LOGIN\r\n250 SIZE 1000000\r\n")) return;
    } else if (verb == "AUTH") {
      if (!Reply(c, "AUTH", "334 VXNlcm5hbWU6\r\n")) return;
      // Only a plain "AUTH LOGIN", in any case, goes on to the two credential lines; other AUTH
      // forms get just the AUTH reply.
      if (Upper(line) != "AUTH LOGIN") continue;
      if (!c.ReadLine(line)) return;
      // Credential lines are recorded exactly as the client sent them.
      Record(line);
      if (!Reply(c, "USER", "334 UGFzc3dvcmQ6\r\n")) return;
      if (!c.ReadLine(line)) return;
      Record(line);
      if (!Reply(c, "PASS", "235 Authentication succeeded\r\n")) return;
    } else if (verb == "MAIL") {
      if (!Reply(c, "MAIL", "250 OK\r\n")) return;
    } else if (verb == "RCPT") {
      if (!Reply(c, "RCPT", "250 Accepted\r\n")) return;
    } else if (verb == "DATA") {
      SmtpScript script;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        script = m_script;
      }
      // This is decided before replying: a scripted DATA reply that does not start with "354"
      // means no message follows, and the loop goes back to reading commands.
      const bool refused =
          script.replies.count("DATA") != 0 && script.replies["DATA"].compare(0, 3, "354") != 0;
      if (!Reply(c, "DATA", "354 End data with <CR><LF>.<CR><LF>\r\n")) return;
      if (refused) continue;
      std::string message;
      for (;;) {
        if (!c.ReadLine(line)) return;
        if (line == ".") break;
        // A leading '.' is stripped from each message line, while a line of just "." ends the
        // message. Lines are rejoined with CR LF.
        if (!line.empty() && line[0] == '.') line.erase(0, 1);
        message += line + "\r\n";
      }
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(message);
      }
      if (!Reply(c, "END", "250 Queued\r\n")) return;
    } else if (verb == "QUIT") {
      // The reply's result is ignored because the conversation ends either way.
      Reply(c, "QUIT", "221 Bye\r\n");
      return;
    } else {
      if (!c.Send("502 Command not implemented\r\n")) return;
    }
  }
}
