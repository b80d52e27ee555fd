// Escaping of text fields in the program's tab-separated files (auction file,
// import and favourites lists, settings transfer): TAB is written "!@&", CR
// "!^&", LF "!~&" and an empty text "*". Pure functions; any thread.
#pragma once
#include <string>
#include <string_view>

// Fills out with the text to write and returns it.
const std::string& EscapeField(std::string_view text, std::string& out);
// Fills out with the text read back and returns it. "*" alone gives an empty
// text.
const std::string& UnescapeField(std::string_view text, std::string& out);

inline std::string EscapeField(std::string_view text) {
  std::string out;
  EscapeField(text, out);
  return out;
}
inline std::string UnescapeField(std::string_view text) {
  std::string out;
  UnescapeField(text, out);
  return out;
}
