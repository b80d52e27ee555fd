// CProfileIniText: the text of one INI file, changed in memory one value at
// a time in the layout the Windows profile functions write ("[section]"
// lines, "key=value" lines, CR LF line ends), so that the INI store can put
// the whole new file in place of the old one in one step instead of letting
// the system rewrite the file where it lies. Lines it does not change stay
// byte for byte as they were. One thread uses an object.
#pragma once
#include <cstddef>
#include <string>

class CProfileIniText {
public:
  explicit CProfileIniText(std::string text) : m_text(std::move(text)) {}

  // Sets the value of key in section (letter case of both ignored, the first
  // section of that name counts): an existing line is rewritten, a new key
  // goes after the section's last line, a new section at the end of the
  // file. A null value removes the key's line. Returns whether the text
  // changed (setting the value a key already has changes nothing).
  bool SetValue(const char* section, const char* key, const char* value);

  const std::string& GetText() const { return m_text; }

private:
  std::string m_text;
};

// The struct form of bytes as the profile functions write it: two upper-case
// hex digits per byte, then the low byte of their sum the same way.
std::string FormatProfileStruct(const void* data, size_t size);
// The bytes of a struct form text, as the profile functions read them back:
// false unless it holds exactly size bytes and their checksum.
bool ParseProfileStruct(const std::string& text, void* data, size_t size);
