// Blanks out credentials in texts that are kept for diagnosis (page dumps,
// describe texts, log lines): the values of form and query fields that carry
// a password, plainly or enciphered, and the cookie values of the session
// headers that a transfer's answer (or request) holds. Pure functions; any
// thread.
#pragma once
#include <string>

// The value of every credential field ("pass", "password", "passwd", "pwd",
// the web snipe fields "ep", "req" and "row<n>") in a form body or address,
// replaced by "*****". Field names are matched in any case at the text start
// or after '?', '&' or a line end; a value ends at '&', a line end or
// the text end.
std::string RedactCredentials(const std::string& text);

// Every "Set-Cookie:" and "Cookie:" header line (name matched in any case at
// the text start or after a line feed) with each cookie's value replaced by
// "*****": the header and cookie names and a Set-Cookie's attributes
// (path, domain, expiry) stay, so that a dump still shows which cookies went
// back and forth, but no session can be taken from it.
std::string RedactCookieHeaders(const std::string& text);

// Both of the above: what a page dump writes of any text it keeps.
std::string RedactForDump(const std::string& text);
