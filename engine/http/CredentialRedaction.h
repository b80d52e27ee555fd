// Blanks out credentials in texts that are kept for diagnosis (page dumps,
// describe texts, log lines): the values of form and query fields that carry
// a password, plainly or enciphered. Pure function; any thread.
#pragma once
#include <string>

// The value of every credential field ("pass", "password", "passwd", "pwd",
// the web snipe fields "ep", "req" and "row<n>") in a form body or address,
// replaced by "*****". Field names are matched in any case at the text start
// or after '?', '&' or a line end; a value ends at '&', a line end or
// the text end.
std::string RedactCredentials(const std::string& text);

// The values of every cookie in "Set-Cookie:" and "Cookie:" header lines
// (names matched in any case at a line start) replaced by "*****": a dumped
// answer must not hand out the account's session.
std::string RedactCookieHeaders(const std::string& text);
