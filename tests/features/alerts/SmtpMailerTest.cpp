/*
 * Tests the SMTP mailer at two levels. The message builders and error table are called as plain
 * functions, and CSmtpMailer is driven end to end against a local fake server whose script can
 * refuse, close or go silent at a named stage of the conversation. The suite creates one test
 * certificate authority and writes its CA certificate to a temporary file once, for the TLS cases.
 * Each mail test starts from the same fields set by Configure and overrides what its case needs.
 * Results are read from the send's return value, the error code and text, the commands the server
 * logged and the exact bytes it received.
 */
#include "features/alerts/SmtpMailer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FakeSmtpServer.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/TestPaths.h"

namespace {

// The header must read "Thu, 05 Mar 2026 14:07:09 +0000", so the day name has to come from the
// date itself while wDayOfWeek stays 0.
SYSTEMTIME FixedDate() {
  SYSTEMTIME t = {};
  t.wYear = 2026;
  t.wMonth = 3;
  t.wDay = 5;
  t.wHour = 14;
  t.wMinute = 7;
  t.wSecond = 9;
  return t;  // a Thursday; the weekday field is left 0 on purpose
}

// Sets every field a send needs. The fixed date is cleared here, so a test that wants fixed bytes
// sets it afterwards.
void Configure(CSmtpMailer& mailer, int port, bool tls, bool auth) {
  mailer.SetServer("localhost", port);
  mailer.SetUseTls(tls ? 1 : 0);
  mailer.SetUseAuth(auth ? 1 : 0);
  mailer.SetUser("watcher");
  mailer.SetPassword("s3cret");
  mailer.SetSenderName("Tarnwick");
  mailer.SetSenderAddress("from@example.test");
  mailer.SetReplyTo("from@example.test");
  mailer.SetSubject("Tarnwick alert message");
  mailer.SetMailerName("Tarnwick");
  mailer.AddRecipient("to@example.test", "to@example.test");
  mailer.SetPlainBody("Alert - auction won ( $12.00 ) ");
  mailer.SetFixedDate(nullptr);
  mailer.SetTimeouts(3000, 20000);
}

class SmtpMailerTest : public testing::Test {
protected:
  // Runs once before the suite. The certificate is issued for "localhost", the server name
  // Configure uses, so TLS cases can match it.
  static void SetUpTestSuite() {
    s_authority = new TestCertificateAuthority();
    ASSERT_TRUE(s_authority->Create("Tarnwick Test Mail CA", {"localhost"}));
    s_folder = new TempFolder();
    s_caFile = s_folder->File("mailca.pem");
    ASSERT_TRUE(WriteWholeFile(s_caFile, s_authority->CaPem()));
  }
  static void TearDownTestSuite() {
    delete s_folder;
    delete s_authority;
  }
  static TestCertificateAuthority* s_authority;
  static TempFolder* s_folder;
  static std::string s_caFile;
};
TestCertificateAuthority* SmtpMailerTest::s_authority = nullptr;
TempFolder* SmtpMailerTest::s_folder = nullptr;
std::string SmtpMailerTest::s_caFile;

// A prefix match. A command shorter than the prefix compares unequal, so it never counts.
bool HasCommand(const std::vector<std::string>& commands, const std::string& start) {
  for (const std::string& c : commands)
    if (c.compare(0, start.size(), start) == 0) return true;
  return false;
}

TEST(MailMessageTest, QuotedPrintableEncodesHighBytesAndEqualsOnly) {
  // Only '=' and bytes above 127 are encoded, and CRLF passes through unchanged.
  EXPECT_EQ(EncodeQuotedPrintable("a=b\r\n\xE9t\xC3\xA9"), "a=3Db\r\n=E9t=C3=A9");
  // No soft line breaks are added: a 100-character line stays whole.
  EXPECT_EQ(EncodeQuotedPrintable(std::string(100, 'x')), std::string(100, 'x'));  // never wrapped
}

TEST(MailMessageTest, HeaderValuesCannotAddLines) {
  MailContent mail;
  mail.SenderAddress = "a@b";
  mail.Recipients.push_back({"c@d", "c@d"});
  mail.Subject = "Hi\r\nBcc: x@y";
  std::string header;
  ASSERT_TRUE(BuildMailHeader(mail, FixedDate(), header));
  // Each CR and LF becomes a space, giving "Hi  Bcc", so the subject stays one header line and
  // cannot add a Bcc header.
  EXPECT_NE(header.find("Subject: Hi  Bcc: x@y\r\n"), std::string::npos);
  EXPECT_EQ(header.find("\r\nBcc:"), std::string::npos);
}

TEST(MailMessageTest, NoSenderOrNoRecipientBuildsNothing) {
  MailContent mail;
  // On failure the output string is left as it was.
  std::string out = "kept";
  mail.Recipients.push_back({"c@d", "c@d"});
  EXPECT_FALSE(BuildMailText(mail, FixedDate(), out));
  mail.SenderAddress = "a@b";
  mail.Recipients.clear();
  EXPECT_FALSE(BuildMailText(mail, FixedDate(), out));
  // Both failures, no sender and no recipient, leave "kept" untouched.
  EXPECT_EQ(out, "kept");
}

TEST(SmtpErrorTextTest, TableTexts) {
  const struct {
    int code;
    const char* text;
  } rows[] = {{0, ""},
              {106, "Invalid winsock2 socket."},
              {200, "Undefined message header."},
              {203, "Undefined at least one reciepent."},
              {300, "Server returned error after sending MAIL FROM."},
              {306, "Error in message body"},
              {400, "Server has closed the connection."},
              {402, "Server not responding"},
              {405, "Bad login or password."},
              {406, "Undefined xyz SMTP response."},
              {409, "SSL connect error"},
              {555, "Undefined error id."}};
  for (const auto& row : rows) EXPECT_STREQ(GetSmtpErrorText(row.code), row.text) << row.code;
}

TEST_F(SmtpMailerTest, DeliveredMessageIsByteForByteTheBuiltOne) {
  FakeSmtpServer server;
  ASSERT_TRUE(server.Start());
  CSmtpMailer mailer;
  Configure(mailer, server.Port(), false, true);
  const SYSTEMTIME date = FixedDate();
  mailer.SetFixedDate(&date);
  mailer.SetPlainBody("Alert - auction won ( $12.00 ) ");
  mailer.SetHtmlBody("<html><body>Won &amp; =paid \xE9</body></html>");
  // SendMail returns 1 on success and 0 on failure, so the error text is printed only when it
  // fails.
  ASSERT_EQ(mailer.SendMail(), 1) << mailer.GetErrorText();
  // The HTML part is quoted-printable, so "=paid" arrives as "=3Dpaid" and the 0xE9 byte as "=E9",
  // while the plain part goes as 7bit.
  const std::string expected =
      "Date: Thu, 05 Mar 2026 14:07:09 +0000\r\n"
      "From: Tarnwick <from@example.test>\r\n"
      "To: to@example.test<to@example.test>\r\n"
      "Subject: Tarnwick alert message\r\n"
      "X-Mailer: Tarnwick\r\n"
      "Reply-To: from@example.test\r\n"
      "X-Priority: 3 (Normal)\r\n"
      "MIME-Version: 1.0\r\n"
      "Content-Type: multipart/alternative; boundary=\"_NextPart_000_0063_01CAC6B0.64E910E\"\r\n"
      "Content-Language: en\r\n\r\n"
      "This is a multi-part message in MIME format.\r\n\r\n"
      "--_NextPart_000_0063_01CAC6B0.64E910E\r\n"
      "Content-type: text/plain; charset=US-ASCII\r\n"
      "Content-Transfer-Encoding: 7bit\r\n\r\n"
      "Alert - auction won ( $12.00 ) \r\n\r\n"
      "\r\n--_NextPart_000_0063_01CAC6B0.64E910E\r\n"
      "Content-Type: text/html; charset=\"us-ascii\"\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
      "<html><body>Won &amp; =3Dpaid =E9</body></html>\r\n"
      "\r\n--_NextPart_000_0063_01CAC6B0.64E910E--\r\n\r\n"
      "\r\n\r\n";
  const std::vector<std::string> messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], expected);
  const std::vector<std::string> commands = server.Commands();
  EXPECT_TRUE(HasCommand(commands, "AUTH LOGIN"));
  EXPECT_TRUE(HasCommand(commands, "d2F0Y2hlcg=="));  // "watcher"
  EXPECT_TRUE(HasCommand(commands, "czNjcmV0"));      // "s3cret"
  EXPECT_TRUE(HasCommand(commands, "MAIL FROM:<from@example.test>"));
  EXPECT_TRUE(HasCommand(commands, "RCPT TO:<to@example.test>"));
}

TEST_F(SmtpMailerTest, PlainOnlyMessageAndDotLinesArriveIntact) {
  FakeSmtpServer server;
  ASSERT_TRUE(server.Start());
  CSmtpMailer mailer;
  Configure(mailer, server.Port(), false, false);
  const SYSTEMTIME date = FixedDate();
  mailer.SetFixedDate(&date);
  // Lines that are a lone dot or start with one must reach the server as built. Comparing with
  // BuildMessage shows the transfer adds and loses nothing.
  mailer.SetPlainBody("first\r\n.\r\n.x\r\nlast");
  ASSERT_EQ(mailer.SendMail(), 1) << mailer.GetErrorText();
  const std::vector<std::string> messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  std::string built;
  ASSERT_TRUE(mailer.BuildMessage(built));
  EXPECT_EQ(messages[0], built);
  EXPECT_NE(
      messages[0].find("Content-Type: text/plain; charset=US-ASCII\r\nContent-Transfer-Encoding: 7bit\r\n"
                       "Content-Language: en\r\n\r\nfirst\r\n.\r\n.x\r\nlast\r\n\r\n\r\n\r\n"),
      std::string::npos);
  // With authentication off, no AUTH command reaches the server.
  EXPECT_FALSE(HasCommand(server.Commands(), "AUTH"));  // authentication off
}

// Replaces the server's reply at one stage and leaves the rest of the conversation normal.
SmtpScript Answer(const char* stage, const std::string& reply) {
  SmtpScript script;
  script.replies[stage] = reply;
  return script;
}
SmtpScript CloseAt(const char* stage) {
  SmtpScript script;
  script.closeAt = stage;
  return script;
}
// Sends the given reply at that stage and then closes, so the mailer can be cut off in the middle
// of a reply.
SmtpScript CloseAfter(const char* stage, const std::string& reply) {
  SmtpScript script = Answer(stage, reply);
  script.closeAfter = stage;
  return script;
}
SmtpScript SilentAt(const char* stage) {
  SmtpScript script;
  script.silentAt = stage;
  return script;
}

// An expected value of -1 means any error from the table will do. authSent tells whether AUTH
// reached the server before the case stopped.
struct FaultCase {
  const char* name;
  bool tls;
  bool trustCa;
  SmtpScript script;
  int expected;
  bool authSent;
};

TEST_F(SmtpMailerTest, ModesAndFaults) {
  // In the unknown-CA case no CA file is trusted, so TLS fails before AUTH. A 70000-character
  // greeting with a code still works, but the same line without a code must fail with some table
  // error.
  const FaultCase cases[] = {
      {"plain", false, false, SmtpScript(), 0, true},
      {"implicit TLS", true, true, SmtpScript(), 0, true},
      {"unknown CA", true, false, SmtpScript(), kSmtpTlsConnect, false},
      {"password refused", false, false, Answer("PASS", "535 5.7.8 Authentication failed\r\n"), kSmtpBadLogin,
       true},
      {"user refused", false, false, Answer("USER", "501 no\r\n"), kSmtpUnexpectedReply, true},
      {"AUTH refused", false, false, Answer("AUTH", "504 unknown mechanism\r\n"), kSmtpAuthRefused, true},
      {"EHLO refused", false, false, Answer("EHLO", "554 go away\r\n"), kSmtpEhloRefused, false},
      {"MAIL FROM 550", false, false, Answer("MAIL", "550 no such sender\r\n"), kSmtpMailFromRefused, true},
      {"RCPT 550", false, false, Answer("RCPT", "550 no such user\r\n"), kSmtpRcptRefused, true},
      {"DATA 554", false, false, Answer("DATA", "554 no thanks\r\n"), kSmtpDataRefused, true},
      {"end of data 552", false, false, Answer("END", "552 too big\r\n"), kSmtpBodyRefused, true},
      {"closed before greeting", false, false, CloseAt("GREETING"), kSmtpServerClosed, false},
      {"greeting 554", false, false, Answer("GREETING", "554 not today\r\n"), kSmtpNotReady, false},
      {"closed after EHLO", false, false, CloseAt("EHLO"), kSmtpEhloRefused, false},
      {"silent at greeting", false, false, SilentAt("GREETING"), kSmtpNotResponding, false},
      {"silent at MAIL", false, false, SilentAt("MAIL"), kSmtpNotResponding, true},
      {"garbage greeting", false, false, Answer("GREETING", "HELLO THERE\r\n"), kSmtpNotResponding, false},
      {"long greeting line", false, false, Answer("GREETING", "220 " + std::string(70000, 'x') + "\r\n"), 0,
       true},
      {"over-long line without a code", false, false, Answer("GREETING", std::string(70000, 'x') + "\r\n"),
       -1, false},
      {"closed mid-reply", false, false, CloseAfter("MAIL", "250-part"), -1, true},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The server gets the certificate authority only for TLS cases.
    FakeSmtpServer server(c.tls ? s_authority : nullptr);
    server.SetScript(c.script);
    ASSERT_TRUE(server.Start());
    CSmtpMailer mailer;
    Configure(mailer, server.Port(), c.tls, true);
    if (c.trustCa) mailer.SetCaFile(s_caFile.c_str());
    const int sent = mailer.SendMail();
    if (c.expected >= 0) {
      EXPECT_EQ(mailer.GetErrorCode(), c.expected) << mailer.GetErrorText();
      EXPECT_EQ(sent, c.expected == 0 ? 1 : 0);
    } else {
      // Whatever stage it stopped at, the failure is one of the table's codes.
      EXPECT_EQ(sent, 0);
      EXPECT_STRNE(mailer.GetErrorText(), "Undefined error id.");
      EXPECT_STRNE(mailer.GetErrorText(), "");
    }
    // The server is stopped before its command log is read, so the log is complete.
    server.Stop();
    EXPECT_EQ(HasCommand(server.Commands(), "AUTH"), c.authSent);
    if (c.expected == 0) {
      EXPECT_EQ(server.Messages().size(), 1u);
    }
  }
}

TEST_F(SmtpMailerTest, MissingSenderOrRecipientFailsBeforeConnecting) {
  FakeSmtpServer server;
  ASSERT_TRUE(server.Start());
  {
    CSmtpMailer mailer;
    Configure(mailer, server.Port(), false, false);
    // Reset clears everything Configure set, recipients included, so a sender without any
    // recipient fails with kSmtpNoHeader.
    mailer.Reset();
    mailer.SetServer("localhost", server.Port());
    mailer.SetSenderAddress("from@example.test");
    EXPECT_EQ(mailer.SendMail(), 0);
    EXPECT_EQ(mailer.GetErrorCode(), kSmtpNoHeader);
    mailer.AddRecipient("", "");  // an empty address is no recipient either
    EXPECT_EQ(mailer.SendMail(), 0);
    EXPECT_EQ(mailer.GetErrorCode(), kSmtpNoHeader);
  }
  {
    CSmtpMailer mailer;
    Configure(mailer, server.Port(), false, false);
    mailer.SetSenderAddress("");
    EXPECT_EQ(mailer.SendMail(), 0);
    EXPECT_EQ(mailer.GetErrorCode(), kSmtpNoHeader);
  }
  server.Stop();
  // No connection was ever opened: these checks run before connecting.
  EXPECT_EQ(server.Connections(), 0);
}

TEST_F(SmtpMailerTest, ServerNamesThatAreNoHostAndClosedPortsGive106) {
  // Names that are not host names fail with kSmtpNoSocket before any traffic.
  const char* names[] = {"", "bad host", "evil/x", "a@b", "h\r\nx"};
  for (const char* name : names) {
    CSmtpMailer mailer;
    Configure(mailer, 25, false, false);
    mailer.SetServer(name, 25);
    EXPECT_EQ(mailer.SendMail(), 0);
    EXPECT_EQ(mailer.GetErrorCode(), kSmtpNoSocket) << name;
  }
  FakeSmtpServer server;
  ASSERT_TRUE(server.Start());
  // The port comes from a server that is then stopped, so nothing listens on it when the mailer
  // connects.
  const int port = server.Port();
  server.Stop();
  CSmtpMailer mailer;
  Configure(mailer, port, false, false);
  mailer.SetServer("127.0.0.1", port);
  EXPECT_EQ(mailer.SendMail(), 0);
  EXPECT_EQ(mailer.GetErrorCode(), kSmtpNoSocket);
}

TEST_F(SmtpMailerTest, FieldsAreCutAndResetRestoresDefaults) {
  CSmtpMailer mailer;
  mailer.SetServer("h", 0x10019);  // the low 16 bits: 25
  EXPECT_EQ(mailer.EffectivePort(), 25);
  mailer.SetSubject(std::string(400, 's').c_str());
  mailer.SetSenderAddress("a@b");
  mailer.AddRecipient("n", "c@d");
  std::string text;
  ASSERT_TRUE(mailer.BuildMessage(text));
  // A 400-character subject is cut to 255 characters in the built header.
  EXPECT_NE(text.find("Subject: " + std::string(255, 's') + "\r\n"), std::string::npos);
  mailer.Reset();
  // After Reset there is no sender and no recipient, so building fails, and the port and error
  // code are back to their defaults.
  EXPECT_FALSE(mailer.BuildMessage(text));
  EXPECT_EQ(mailer.EffectivePort(), 25);
  EXPECT_EQ(mailer.GetErrorCode(), 0);
}

TEST_F(SmtpMailerTest, AbortEventEndsASendAtOnce) {
  FakeSmtpServer server;
  SmtpScript script;
  script.silentAt = "GREETING";
  server.SetScript(script);
  ASSERT_TRUE(server.Start());
  // A manual-reset event created already signalled, so the send sees it at once, long before the
  // 60-second timeout.
  HANDLE abort = ::CreateEventA(nullptr, TRUE, TRUE, nullptr);
  CSmtpMailer mailer;
  Configure(mailer, server.Port(), false, false);
  mailer.SetTimeouts(60000, 120000);
  mailer.SetAbortEvent(abort);
  EXPECT_EQ(mailer.SendMail(), 0);
  EXPECT_EQ(mailer.GetErrorCode(), kSmtpNotResponding);
  // The error code alone matches a timeout, and WasAborted is what tells an abort apart.
  EXPECT_TRUE(mailer.WasAborted());
  server.Stop();
  ::CloseHandle(abort);
}

}  // namespace
