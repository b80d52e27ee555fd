// A small SMTP server on 127.0.0.1 for tests: plain, or TLS from the first
// byte with a certificate of the test CA. It speaks EHLO (offering AUTH
// LOGIN), AUTH LOGIN, MAIL, RCPT, DATA and QUIT, one connection at a time,
// and keeps every command line and every message as delivered (the dot
// stuffing undone). A script replaces the reply to a stage, closes the
// connection at a stage or falls silent there.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestCertificateAuthority;

// Stage names of a script: "GREETING", "EHLO", "AUTH", "USER", "PASS",
// "MAIL", "RCPT", "DATA", "END" (the reply after the message), "QUIT".
struct SmtpScript {
  std::map<std::string, std::string> replies;  // whole reply text, CR LF included
  std::string closeAt;                         // close without a reply at this stage
  std::string closeAfter;                      // close right after this stage's reply
  std::string silentAt;                        // never answer from this stage on
};

class FakeSmtpServer {
public:
  // With an authority the server speaks TLS from the first byte.
  explicit FakeSmtpServer(const TestCertificateAuthority* authority = nullptr);
  ~FakeSmtpServer();
  FakeSmtpServer(const FakeSmtpServer&) = delete;
  FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

  bool Start();
  void Stop();
  int Port() const { return m_port; }
  void SetScript(const SmtpScript& script);

  std::vector<std::string> Commands() const;  // lines as received, without CR LF
  std::vector<std::string> Messages() const;
  int Connections() const { return m_connections.load(); }
  int TlsFailures() const { return m_tlsFailures.load(); }

private:
  struct Connection;
  void Serve();
  void Handle(Connection& c);
  bool Reply(Connection& c, const std::string& stage, const std::string& normal);
  void Record(const std::string& line);

  const TestCertificateAuthority* m_authority;
  uintptr_t m_listen = ~uintptr_t(0);
  std::atomic<uintptr_t> m_client{~uintptr_t(0)};
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_connections{0};
  std::atomic<int> m_tlsFailures{0};
  std::thread m_thread;
  mutable std::mutex m_mutex;
  SmtpScript m_script;
  std::vector<std::string> m_commands;
  std::vector<std::string> m_messages;
};
