/*
 * Sends one alert e-mail through libcurl's SMTP support. The setters copy the caller's values into
 * fixed-size fields or the recipient list. SendMail checks the addresses and the server name,
 * builds the text with BuildMailText, and has RunTransfer hand it to curl_easy_perform. libcurl
 * reports only its own result codes, so a Session shared by the read, debug and progress callbacks
 * follows the commands sent and the replies read, and a failure is given the code of the stage it
 * stopped in. GetSmtpErrorText turns such a code into a message; an abort event, polled during the
 * transfer, cuts a send short.
 */
#include "features/alerts/SmtpMailer.h"

#include <curl/curl.h>

#include <cstring>

#include "base/SafeText.h"
#include "engine/http/SharedTrustStore.h"

namespace {
struct ErrorText {
  int code;
  const char* text;
};

// Searched front to back by GetSmtpErrorText; a code that is not listed gets the generic text
// there.
const ErrorText kErrorTexts[] = {
    {100, "Unable to initialise winsock2."},
    {101, "Wrong version of the winsock2."},
    {102, "Function send() failed."},
    {103, "Function recv() failed."},
    {104, "Function connect failed."},
    {105, "Functions gethostbyname() or gethostbyaddr() failed."},
    {106, "Invalid winsock2 socket."},
    {107, "Function hostname() failed."},
    {108, "Improper IPv4 address."},
    {200, "Undefined message header."},
    {201, "Undefined from is the mail."},
    {202, "Undefined message subject."},
    {203, "Undefined at least one reciepent."},
    {204, "Undefined user login."},
    {205, "Undefined user password."},
    {206, "Undefined recipent mail."},
    {300, "Server returned error after sending MAIL FROM."},
    {301, "Server returned error after sending EHLO."},
    {302, "Server returned error after sending AUTH LOGIN."},
    {303, "Server returned error after sending DATA."},
    {304, "Server returned error after sending QUIT."},
    {305, "Server returned error after sending RCPT TO."},
    {306, "Error in message body"},
    {400, "Server has closed the connection."},
    {401, "Server is not ready."},
    {402, "Server not responding"},
    {403, "File not exist."},
    {404, "Message is too big."},
    {405, "Bad login or password."},
    {406, "Undefined xyz SMTP response."},
    {407, "Lack of memory."},
    {408, "SSL creation error"},
    {409, "SSL connect error"},
};

void CopyField(char* field, const char* text) {
  // A null text is stored as empty; every field is written within kFieldSize bytes.
  SafeFormat(field, CSmtpMailer::kFieldSize, "%s", text != nullptr ? text : "");
}

// A host name or IPv4 address as a URL may carry it; anything else (a
// blank, a slash, an '@', a control character) could change the address
// that libcurl is given, so it is refused as an unreachable server.
bool IsPlainHostName(const char* name) {
  // A null or empty server name is refused like any other unusable one.
  if (name == nullptr || *name == '\0') return false;
  for (const char* p = name; *p != '\0'; ++p) {
    const char c = *p;
    // "mail-1.local" passes and "mail.local:25" fails at the colon; the port always comes
    // separately through SetServer.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// An address goes between angle brackets on a command line of its own.
bool IsPlainAddress(const std::string& address) {
  // Refusing control characters keeps CR and LF out, so an address cannot end its command line
  // early. An empty address passes here; SendMail checks emptiness itself.
  for (unsigned char c : address)
    if (c < 0x20 || c == 0x7f || c == '<' || c == '>') return false;
  return true;
}

bool StartsWith(const char* data, size_t size, const char* word) {
  // Only the data is upper-cased, so word must be given in capitals: "ehlo host" matches "EHLO".
  const size_t n = std::strlen(word);
  if (size < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = data[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}
}  // namespace

const char* GetSmtpErrorText(int code) {
  // 0 is success, so it has no text.
  if (code == 0) return "";
  for (const ErrorText& row : kErrorTexts)
    if (row.code == code) return row.text;
  return "Undefined error id.";
}

// How far one send got, read from the commands libcurl wrote and the replies
// it read: the error code of a failed send is that of the stage it stopped in.
struct CSmtpMailer::Session {
  enum Stage {
    kConnecting,
    kEhlo,
    kAuth,
    kAuthUser,
    kAuthPassword,
    kMailFrom,
    kRcpt,
    kData,
    kBody,
  };
  Stage stage = kConnecting;
  bool greeting = false;  // a line came before any command
  bool quitSent = false;
  int lastReply = 0;
  const std::string* message = nullptr;
  // How many bytes of message the read callback has handed to libcurl so far.
  size_t offset = 0;
  HANDLE abortEvent = nullptr;
  bool aborted = false;
};

CSmtpMailer::CSmtpMailer() {
  Reset();
}

CSmtpMailer::~CSmtpMailer() {
  // The password does not stay in freed memory.
  SecureZeroMemory(m_password, sizeof(m_password));
}

void CSmtpMailer::SetServer(const char* name, int port) {
  CopyField(m_server, name);
  // Only the low 16 bits are kept, so 65561 becomes 25; 0 leaves the choice to EffectivePort.
  m_port = static_cast<uint16_t>(port & 0xffff);
}
void CSmtpMailer::SetUser(const char* user) {
  CopyField(m_user, user);
}
void CSmtpMailer::SetPassword(const char* password) {
  CopyField(m_password, password);
}
void CSmtpMailer::SetSenderName(const char* name) {
  CopyField(m_senderName, name);
}
void CSmtpMailer::SetSenderAddress(const char* address) {
  CopyField(m_senderAddress, address);
}
void CSmtpMailer::SetReplyTo(const char* address) {
  CopyField(m_replyTo, address);
}
void CSmtpMailer::SetSubject(const char* subject) {
  CopyField(m_subject, subject);
}
void CSmtpMailer::SetMailerName(const char* name) {
  CopyField(m_mailerName, name);
}

void CSmtpMailer::AddRecipient(const char* name, const char* address) {
  char buffer[kFieldSize];
  MailRecipient recipient;
  CopyField(buffer, address);
  recipient.Address = buffer;
  CopyField(buffer, name);
  recipient.Name = buffer;
  m_to.push_back(recipient);
}

void CSmtpMailer::SetCaFile(const char* path) {
  m_caFile = path != nullptr ? path : "";
}

void CSmtpMailer::SetFixedDate(const SYSTEMTIME* utc) {
  // A null pointer turns the fixed date off again, and the current time is used from then on.
  m_fixedDate = utc != nullptr;
  if (utc != nullptr) m_date = *utc;
}

// Empties the message, the addresses and the login, and sets the defaults again; the CA file, the
// fixed date and the abort event stay as they were.
void CSmtpMailer::Reset() {
  m_useAuth = 0;
  m_useTls = 0;
  m_senderAddress[0] = m_senderName[0] = m_subject[0] = m_mailerName[0] = '\0';
  m_replyTo[0] = m_server[0] = m_user[0] = '\0';
  // The password buffer is wiped whole, not just cut off at its first byte.
  SecureZeroMemory(m_password, sizeof(m_password));
  m_plainBody.clear();
  m_htmlBody.clear();
  m_to.clear();
  m_port = 25;
  m_priority = 3;
  m_error = 0;
}

int CSmtpMailer::EffectivePort() const {
  if (m_port != 0) return m_port;
  // Port 0 looks up the "mail" service's port in the system's services database, converted from
  // network byte order, and falls back to 25.
  const servent* service = ::getservbyname("mail", "tcp");
  return service != nullptr ? ntohs(service->s_port) : 25;
}

bool CSmtpMailer::BuildMessage(std::string& out) const {
  MailContent mail;
  mail.SenderName = m_senderName;
  mail.SenderAddress = m_senderAddress;
  mail.ReplyTo = m_replyTo;
  mail.Subject = m_subject;
  mail.MailerName = m_mailerName;
  mail.Recipients = m_to;
  mail.PlainBody = m_plainBody;
  mail.HtmlBody = m_htmlBody;
  SYSTEMTIME now;
  // A fixed date makes the built text the same from run to run.
  if (m_fixedDate)
    now = m_date;
  else
    ::GetSystemTime(&now);
  return BuildMailText(mail, now, out);
}

int CSmtpMailer::SendMail() {
  m_error = 0;
  m_aborted = false;
  bool anyRecipient = false;
  // Every recipient must pass the address check, but empty ones are allowed; at least one must be
  // non-empty, and RunTransfer skips the empty ones.
  for (const MailRecipient& r : m_to) {
    if (!IsPlainAddress(r.Address)) {
      m_error = kSmtpNoHeader;
      return 0;
    }
    if (!r.Address.empty()) anyRecipient = true;
  }
  std::string message;
  // An empty sender address passes IsPlainAddress but makes BuildMessage fail, so it is reported
  // as a missing header too.
  if (!anyRecipient || !IsPlainAddress(m_senderAddress) || !BuildMessage(message)) {
    m_error = kSmtpNoHeader;
    return 0;
  }
  // The server name is checked only once the message has been built; a bad one is reported as a
  // socket failure without any connection being tried.
  if (!IsPlainHostName(m_server)) {
    m_error = kSmtpNoSocket;
    return 0;
  }
  m_error = RunTransfer(message);
  // 1 on success, 0 on failure, with the reason left in m_error.
  return m_error == 0 ? 1 : 0;
}

int CSmtpMailer::DebugCallback(void* handle, int type, char* data, size_t size, void* user) {
  (void)handle;
  Session& s = *static_cast<Session*>(user);
  // libcurl says QUIT as it closes, after a failure too: the stage that
  // failed stays the one to report.
  if (s.quitSent) return 0;
  // HEADER_OUT entries are the command lines libcurl sends; HEADER_IN entries are the reply lines
  // it reads.
  if (type == CURLINFO_HEADER_OUT) {
    // The lines after AUTH are the encoded user name and password, whatever
    // letters they start with; their text is never kept.
    if (s.stage == Session::kAuth)
      s.stage = Session::kAuthUser;
    else if (s.stage == Session::kAuthUser)
      s.stage = Session::kAuthPassword;
    else if (StartsWith(data, size, "EHLO") || StartsWith(data, size, "HELO"))
      s.stage = Session::kEhlo;
    else if (StartsWith(data, size, "AUTH"))
      s.stage = Session::kAuth;
    else if (StartsWith(data, size, "MAIL FROM"))
      s.stage = Session::kMailFrom;
    else if (StartsWith(data, size, "RCPT TO"))
      s.stage = Session::kRcpt;
    else if (StartsWith(data, size, "DATA"))
      s.stage = Session::kData;
    else if (StartsWith(data, size, "QUIT"))
      s.quitSent = true;
  } else if (type == CURLINFO_HEADER_IN) {
    // A line read before any command is the server's greeting; it tells a server that closed at
    // once from one that answered and then gave up.
    if (s.stage == Session::kConnecting) s.greeting = true;
    int code = 0;
    // The reply code is taken from the first three digits: "535 5.7.8 ..." gives 535, and a line
    // without them gives 0.
    if (size >= 3 && data[0] >= '0' && data[0] <= '9' && data[1] >= '0' && data[1] <= '9' && data[2] >= '0' &&
        data[2] <= '9')
      code = (data[0] - '0') * 100 + (data[1] - '0') * 10 + (data[2] - '0');
    s.lastReply = code;
    // 354 after DATA means the server takes the message, so a failure from here on is counted
    // against the body.
    if (s.stage == Session::kData && code == 354) s.stage = Session::kBody;
  }
  return 0;
}

int CSmtpMailer::RunTransfer(const std::string& message) {
  CURL* curl = curl_easy_init();
  // A handle that cannot be created is reported as lack of memory.
  if (curl == nullptr) return kSmtpOutOfMemory;
  Session session;
  session.message = &message;
  session.abortEvent = m_abortEvent;

  const int port = EffectivePort();
  std::string url =
      std::string(m_useTls ? "smtps://" : "smtp://") + m_server + ":" + std::to_string(port) + "/" + m_server;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Only the scheme named in the URL is allowed.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, m_useTls ? "smtps" : "smtp");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  // No STARTTLS: TLS is used only through smtps, from the first byte.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
  if (m_useTls) {
    // The certificate chain and the host name are both verified.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // The process's kept store: built here, before the transfer, so that
    // loading the system's roots is not counted against the server's reply
    // time, which is also the connect time-out.
    SharedTrustStore::Apply(curl, m_caFile);
  }
  if (m_useAuth) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_user);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password);
    // Fixing the mechanism to AUTH LOGIN matches the debug callback, which expects exactly a user
    // name line and then a password line after AUTH.
    curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
  }
  // The angle brackets are added here, which is why IsPlainAddress refuses them inside an address.
  const std::string from = std::string("<") + m_senderAddress + ">";
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_slist* recipients = nullptr;
  for (const MailRecipient& r : m_to)
    if (!r.Address.empty()) recipients = curl_slist_append(recipients, ("<" + r.Address + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);

  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
  curl_easy_setopt(curl, CURLOPT_READDATA, &session);
  curl_easy_setopt(
      curl, CURLOPT_READFUNCTION, +[](char* buffer, size_t size, size_t count, void* user) -> size_t {
        auto* s = static_cast<Session*>(user);
        const size_t room = size * count;
        // Once offset reaches the message's size, this returns 0 and libcurl ends the data with
        // its own terminating dot.
        const size_t left = s->message->size() - s->offset;
        const size_t n = left < room ? left : room;
        std::memcpy(buffer, s->message->data() + s->offset, n);
        s->offset += n;
        return n;
      });
  // libcurl calls the debug function only while verbose output is on, so stage tracking depends on
  // this option.
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &session);
  curl_easy_setopt(
      curl, CURLOPT_DEBUGFUNCTION,
      +[](CURL* handle, curl_infotype type, char* data, size_t size, void* user) -> int {
        return DebugCallback(handle, static_cast<int>(type), data, size, user);
      });
  // The progress function is called only with progress turned on; it is the only place the abort
  // event is checked.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &session);
  curl_easy_setopt(
      curl, CURLOPT_XFERINFOFUNCTION, +[](void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
        auto* s = static_cast<Session*>(user);
        // A nonzero return makes curl_easy_perform stop with CURLE_ABORTED_BY_CALLBACK.
        if (s->abortEvent != nullptr && ::WaitForSingleObject(s->abortEvent, 0) == WAIT_OBJECT_0) {
          s->aborted = true;
          return 1;
        }
        return 0;
      });
  // Milliseconds are rounded up to whole seconds (1500 ms gives 2 s); the same value bounds the
  // connect, and m_sendTimeoutMs caps the whole transfer.
  const long replySeconds = static_cast<long>((m_replyTimeoutMs + 999) / 1000);
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, replySeconds);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_replyTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(m_sendTimeoutMs));

  const CURLcode result = curl_easy_perform(curl);
  // Kept so that WasAborted can tell an abort apart from a server that did not answer, since both
  // give the same error code.
  m_aborted = session.aborted;
  // The QUIT goes out as the connection closes and its answer is not waited
  // for: the message was accepted by then.
  curl_easy_cleanup(curl);
  // The recipient list is freed only after the handle that refers to it.
  curl_slist_free_all(recipients);
  if (result == CURLE_OK) return 0;
  // libcurl's own codes are mapped first; any other failure is judged by the stage it stopped in.
  switch (result) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT: return kSmtpNoSocket;
    case CURLE_OUT_OF_MEMORY: return kSmtpOutOfMemory;
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED: return kSmtpTlsCreate;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS: return kSmtpTlsConnect;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_ABORTED_BY_CALLBACK: return kSmtpNotResponding;
    default: break;
  }
  switch (session.stage) {
    // No greeting means the server closed the connection; a greeting with no command after it
    // means the server was not ready.
    case Session::kConnecting: return session.greeting ? kSmtpNotReady : kSmtpServerClosed;
    // A refused login while EHLO was still the last command counts as refused authentication.
    case Session::kEhlo: return result == CURLE_LOGIN_DENIED ? kSmtpAuthRefused : kSmtpEhloRefused;
    case Session::kAuth: return kSmtpAuthRefused;
    case Session::kAuthUser: return kSmtpUnexpectedReply;
    // 535 in answer to the password is a bad login; any other reply there is unexpected.
    case Session::kAuthPassword: return session.lastReply == 535 ? kSmtpBadLogin : kSmtpUnexpectedReply;
    case Session::kMailFrom: return kSmtpMailFromRefused;
    case Session::kRcpt: return kSmtpRcptRefused;
    case Session::kData: return kSmtpDataRefused;
    case Session::kBody: return kSmtpBodyRefused;
  }
  // Reached only for a stage outside the enumeration.
  return kSmtpUnexpectedReply;
}
