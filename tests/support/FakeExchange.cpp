/*
 * Implements the lookups and builders behind the fake site's request and response values. Header
 * lookup ignores letter case; query and form fields go through one field parser; responses come
 * from factory functions plus chained header setters. Nothing here keeps state between calls, so
 * each field lookup parses the query or body again.
 */
#include "tests/support/FakeExchange.h"

#include <cctype>
#include <cstdlib>

namespace {
// Lengths must match first; then each byte is lowered through unsigned char, so bytes above 127
// never reach tolower as negative values.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string Decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // '+' turns into a blank before any percent sequence is looked at, so "a+b%2B" decodes to "a
    // b+".
    if (s[i] == '+')
      out += ' ';
    else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
             std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      // Two hex digits become one byte and the loop steps past them; a '%' without two hex digits
      // after it is copied as it stands.
      out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else
      out += s[i];
  }
  return out;
}
}  // namespace

std::map<std::string, std::string> ParseFormFields(const std::string& text) {
  std::map<std::string, std::string> fields;
  size_t pos = 0;
  // The loop runs once more at pos equal to the size so a last pair with no '&' after it is read;
  // amp + 1 then passes the size and ends it. Empty pieces from "&&" are skipped.
  while (pos <= text.size()) {
    size_t amp = text.find('&', pos);
    if (amp == std::string::npos) amp = text.size();
    std::string pair = text.substr(pos, amp - pos);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      std::string name = Decode(pair.substr(0, eq));
      // The first occurrence of a name wins: "a=1&a=2" gives a=1. A pair with no '=' keeps the
      // name with an empty value.
      if (!fields.count(name))
        fields[name] = eq == std::string::npos ? std::string() : Decode(pair.substr(eq + 1));
    }
    pos = amp + 1;
  }
  return fields;
}

// Scans in arrival order, so the first header of that name is the one returned.
std::string FakeRequest::Header(const std::string& name) const {
  for (const auto& h : headers)
    if (SameName(h.first, name)) return h.second;
  return std::string();
}

std::vector<std::string> FakeRequest::HeaderNames() const {
  std::vector<std::string> names;
  for (const auto& h : headers) names.push_back(h.first);
  return names;
}

std::string FakeRequest::QueryValue(const std::string& name) const {
  auto fields = ParseFormFields(query);
  auto it = fields.find(name);
  return it == fields.end() ? std::string() : it->second;
}

std::string FakeRequest::FormValue(const std::string& name) const {
  auto fields = ParseFormFields(body);
  auto it = fields.find(name);
  return it == fields.end() ? std::string() : it->second;
}

std::string FakeRequest::Cookie(const std::string& name) const {
  auto it = cookies.find(name);
  return it == cookies.end() ? std::string() : it->second;
}

FakeResponse FakeResponse::Html(const std::string& body) {
  FakeResponse r;
  r.headers.push_back({"Content-Type", "text/html; charset=utf-8"});
  r.body = body;
  return r;
}

FakeResponse FakeResponse::Redirect(const std::string& location, int status) {
  FakeResponse r;
  r.status = status;
  // Any status other than 301 gets the reason Found, whatever its number.
  r.reason = status == 301 ? "Moved Permanently" : "Found";
  r.headers.push_back({"Location", location});
  return r;
}

FakeResponse FakeResponse::NotFound() {
  FakeResponse r = Html("<html><body>Not found</body></html>");
  r.status = 404;
  r.reason = "Not Found";
  return r;
}

FakeResponse& FakeResponse::AddHeader(const std::string& name, const std::string& value) {
  headers.push_back({name, value});
  return *this;
}

FakeResponse& FakeResponse::SetCookie(const std::string& name, const std::string& value,
                                      const std::string& domain, const std::string& path) {
  // Path is always written; Domain only when it is non-empty.
  std::string v = name + "=" + value + "; Path=" + path;
  if (!domain.empty()) v += "; Domain=" + domain;
  return AddHeader("Set-Cookie", v);
}
