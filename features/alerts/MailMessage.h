// The text of one alert e-mail as it goes out after DATA: the header lines,
// the plain part and the HTML part in quoted-printable between the two
// boundaries. Pure functions; any thread.
#pragma once
#include <string>
#include <vector>

#include "framework/Win.h"

struct MailRecipient {
  std::string Address;
  std::string Name;
};

struct MailContent {
  std::string SenderName, SenderAddress, ReplyTo, Subject, MailerName;
  std::vector<MailRecipient> Recipients;
  std::string PlainBody, HtmlBody;
};

extern const char kMailOuterBoundary[];
extern const char kMailInnerBoundary[];

// Bytes from 0x80 upward and '=' as "=XX" (upper-case hex); every other byte,
// line breaks included, as it is; lines are not wrapped.
std::string EncodeQuotedPrintable(const std::string& text);
// "ddd, dd MMM yyyy HH:mm:ss +0000" of a UTC time, in US English.
std::string FormatMailDate(const SYSTEMTIME& utc);
// A header value with every carriage return and line feed turned into a
// blank, so that no value can add a header line of its own.
std::string HeaderValue(const std::string& text);
// The header block; false (out untouched) without a sender address or a
// recipient.
bool BuildMailHeader(const MailContent& mail, const SYSTEMTIME& utc, std::string& out);
// Header and bodies, ended by the blank lines before the end-of-data mark
// (which the sender adds); false as BuildMailHeader.
bool BuildMailText(const MailContent& mail, const SYSTEMTIME& utc, std::string& out);
