// CSmtpMailer: sends one e-mail at a time to the user's SMTP server through
// libcurl's SMTP (plain, or TLS from the first byte with the peer and its
// host name verified), with optional AUTH LOGIN, and reports the outcome as
// a numeric error code with a fixed English text. The alert thread owns one
// for its life and resets it after every message; the e-mail set-up dialog
// builds one for its test message. One thread at a time; SendMail blocks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "features/alerts/MailMessage.h"
#include "framework/Win.h"

enum SmtpError : int {
  kSmtpOk = 0,
  kSmtpNoSocket = 106,
  kSmtpNoHeader = 200,
  kSmtpMailFromRefused = 300,
  kSmtpEhloRefused = 301,
  kSmtpAuthRefused = 302,
  kSmtpDataRefused = 303,
  kSmtpQuitRefused = 304,
  kSmtpRcptRefused = 305,
  kSmtpBodyRefused = 306,
  kSmtpServerClosed = 400,
  kSmtpNotReady = 401,
  kSmtpNotResponding = 402,
  kSmtpBadLogin = 405,
  kSmtpUnexpectedReply = 406,
  kSmtpOutOfMemory = 407,
  kSmtpTlsCreate = 408,
  kSmtpTlsConnect = 409,
};

// The text of an error code; "" for 0, "Undefined error id." for unknown ones.
const char* GetSmtpErrorText(int code);

class CSmtpMailer {
public:
  static constexpr int kFieldSize = 256;
  static constexpr DWORD kReplyTimeoutMs = 30000;
  static constexpr DWORD kSendTimeoutMs = 120000;

  CSmtpMailer();
  ~CSmtpMailer();
  CSmtpMailer(const CSmtpMailer&) = delete;
  CSmtpMailer& operator=(const CSmtpMailer&) = delete;

  // Text setters keep at most 255 characters. The port keeps its low 16
  // bits; 0 means the "mail" service's port, else 25.
  void SetServer(const char* name, int port);
  void SetUser(const char* user);
  void SetPassword(const char* password);
  void SetSenderName(const char* name);
  void SetSenderAddress(const char* address);
  void SetReplyTo(const char* address);
  void SetSubject(const char* subject);
  void SetMailerName(const char* name);
  void SetPlainBody(const char* text) { m_plainBody = text != nullptr ? text : ""; }
  void SetHtmlBody(const char* text) { m_htmlBody = text != nullptr ? text : ""; }
  void SetPriority(int priority) { m_priority = priority; }
  void SetUseAuth(int on) { m_useAuth = on; }
  void SetUseTls(int on) { m_useTls = on; }
  void AddRecipient(const char* name, const char* address);
  // Extra CA certificates (PEM file) trusted besides the system store.
  void SetCaFile(const char* path);
  // An event that, once set, ends a send under way (the program's exit).
  void SetAbortEvent(HANDLE event) { m_abortEvent = event; }
  // How long one reply and the whole send may take.
  void SetTimeouts(DWORD replyMs, DWORD sendMs) {
    m_replyTimeoutMs = replyMs;
    m_sendTimeoutMs = sendMs;
  }
  // A fixed Date header time instead of the clock (null: the clock).
  void SetFixedDate(const SYSTEMTIME* utc);

  // Clears every text, both bodies and the recipients, both flags and the
  // error; port 25, priority 3. The CA file, abort event and time-outs stay.
  void Reset();
  // 1 on success; 0 with the error code set.
  int SendMail();
  int GetErrorCode() const { return m_error; }
  const char* GetErrorText() const { return GetSmtpErrorText(m_error); }
  // Whether the last send ended because the abort event was set.
  bool WasAborted() const { return m_aborted; }

  // The message as SendMail would send it (false without sender or
  // recipient).
  bool BuildMessage(std::string& out) const;
  // The port SendMail connects to.
  int EffectivePort() const;

private:
  struct Session;
  static int DebugCallback(void* handle, int type, char* data, size_t size, void* user);
  int RunTransfer(const std::string& message);

  char m_senderAddress[kFieldSize] = {};
  char m_senderName[kFieldSize] = {};
  char m_subject[kFieldSize] = {};
  char m_mailerName[kFieldSize] = {};
  char m_replyTo[kFieldSize] = {};
  char m_server[kFieldSize] = {};
  char m_user[kFieldSize] = {};
  char m_password[kFieldSize] = {};
  uint16_t m_port = 25;
  int m_priority = 3;
  int m_useAuth = 0;
  int m_useTls = 0;
  std::string m_plainBody, m_htmlBody;
  std::vector<MailRecipient> m_to;
  std::string m_caFile;
  HANDLE m_abortEvent = nullptr;
  DWORD m_replyTimeoutMs = kReplyTimeoutMs;
  DWORD m_sendTimeoutMs = kSendTimeoutMs;
  bool m_fixedDate = false;
  SYSTEMTIME m_date = {};
  int m_error = 0;
  bool m_aborted = false;
};
