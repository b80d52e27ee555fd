// The form in which user names and passwords are kept in the INI files: the
// text escaped as a tab-separated field, then enciphered with the stored-text
// cipher and written as hex text. Pure functions; any thread.
#pragma once
#include <string>

// The hex text to store for a text.
std::string EncipherStoredField(const char* text);
// The text back from stored hex, at most maxChars characters; a value that is
// not valid hex text gives an empty text.
std::string DecipherStoredField(const std::string& hex, size_t maxChars);

// A secret of the INI store that older versions kept as typed and this one
// keeps enciphered (the mail password): read in either form, at most
// maxChars characters.
std::string ReadProfileSecret(const char* section, const char* key, size_t maxChars);
