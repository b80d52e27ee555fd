/*
 * Builds the text of one alert e-mail. BuildMailText asks BuildMailHeader for the header block,
 * which takes its Date line from FormatMailDate and passes every caller-given value through
 * HeaderValue, and then appends the bodies. Without an HTML body the message is one plain US-ASCII
 * part. With one, it is multipart/alternative: the plain part (when there is one) and the HTML
 * part, encoded by EncodeQuotedPrintable, each opened by a line made from the outer boundary. The
 * functions keep no state of their own.
 */
#include "features/alerts/MailMessage.h"

#include <cstdio>

const char kMailOuterBoundary[] = "_NextPart_000_0063_01CAC6B0.64E910E";
const char kMailInnerBoundary[] = "_NextPart_000_0064_01CAC6B0.64E910E";

std::string EncodeQuotedPrintable(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // One extra byte in eight is reserved for escapes; a text with more of them just grows the
  // string.
  out.reserve(text.size() + text.size() / 8);
  for (unsigned char c : text) {
    // '=' is 0x3D, so c >> 4 is 3 and c & 15 is 13, and "a=b" becomes "a=3Db"; a byte 0xC9 becomes
    // "=C9".
    if (c >= 0x80 || c == '=') {
      out += '=';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string FormatMailDate(const SYSTEMTIME& utc) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The day of the week is worked out from the date, so a caller's record
  // whose weekday field is unset still gives the right name.
  FILETIME file;
  SYSTEMTIME normal = utc;
  // Round-tripping through FILETIME fills in the weekday; when the date cannot be converted, the
  // caller's fields are used as they are.
  if (::SystemTimeToFileTime(&utc, &file)) ::FileTimeToSystemTime(&file, &normal);
  // A month outside 1 to 12 falls back to index 0 rather than reading past the table; the weekday
  // is kept in range by the % 7 below.
  const int month = normal.wMonth >= 1 && normal.wMonth <= 12 ? normal.wMonth - 1 : 0;
  char text[64];
  std::snprintf(text, sizeof(text), "%s, %02u %s %04u %02u:%02u:%02u +0000", kDays[normal.wDayOfWeek % 7],
                normal.wDay, kMonths[month], normal.wYear, normal.wHour, normal.wMinute, normal.wSecond);
  return text;
}

std::string HeaderValue(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

bool BuildMailHeader(const MailContent& mail, const SYSTEMTIME& utc, std::string& out) {
  // This check comes before anything is built, so on false the caller's out keeps its old content.
  if (mail.SenderAddress.empty() || mail.Recipients.empty()) return false;
  std::string h;
  h += "Date: " + FormatMailDate(utc) + "\r\n";
  h += "From: " + HeaderValue(mail.SenderName) + " <" + HeaderValue(mail.SenderAddress) + ">\r\n";
  h += "To: ";
  for (size_t i = 0; i < mail.Recipients.size(); ++i) {
    if (i > 0) h += ",";
    // Recipients are joined by a bare comma, each written as name directly followed by <address>.
    h += HeaderValue(mail.Recipients[i].Name) + "<" + HeaderValue(mail.Recipients[i].Address) + ">";
  }
  h += "\r\n";
  h += "Subject: " + HeaderValue(mail.Subject) + "\r\n";
  if (!mail.MailerName.empty()) h += "X-Mailer: " + HeaderValue(mail.MailerName) + "\r\n";
  if (!mail.ReplyTo.empty()) h += "Reply-To: " + HeaderValue(mail.ReplyTo) + "\r\n";
  h += "X-Priority: 3 (Normal)\r\n";
  h += "MIME-Version: 1.0\r\n";
  // The header alone decides single-part or multipart, by whether an HTML body is present.
  if (mail.HtmlBody.empty()) {
    h += "Content-Type: text/plain; charset=US-ASCII\r\n";
    h += "Content-Transfer-Encoding: 7bit\r\n";
    h += "Content-Language: en\r\n\r\n";
  } else {
    h += "Content-Type: multipart/alternative; boundary=\"";
    h += kMailOuterBoundary;
    h += "\"\r\n";
    h += "Content-Language: en\r\n\r\n";
    // The preamble, shown only by readers that do not understand MIME.
    h += "This is a multi-part message in MIME format.\r\n\r\n";
  }
  out = h;
  return true;
}

bool BuildMailText(const MailContent& mail, const SYSTEMTIME& utc, std::string& out) {
  std::string text;
  if (!BuildMailHeader(mail, utc, text)) return false;
  const bool multipart = !mail.HtmlBody.empty();
  const std::string boundary = kMailOuterBoundary;
  // An empty plain body writes nothing; in a multipart message a non-empty one gets its own part
  // header after the boundary line.
  if (!mail.PlainBody.empty()) {
    if (multipart)
      text += "--" + boundary + "\r\nContent-type: text/plain; charset=US-ASCII\r\n" +
              "Content-Transfer-Encoding: 7bit\r\n\r\n";
    text += mail.PlainBody + "\r\n\r\n";
  }
  if (multipart) {
    text += "\r\n--" + boundary + "\r\nContent-Type: text/html; charset=\"us-ascii\"\r\n" +
            "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    text += EncodeQuotedPrintable(mail.HtmlBody) + "\r\n";
    // The boundary with a trailing "--" closes the multipart body.
    text += "\r\n--" + boundary + "--\r\n\r\n";
  }
  // The blank lines the end of data starts with; the sender adds the dot.
  text += "\r\n\r\n";
  out = text;
  return true;
}
