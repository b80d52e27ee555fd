// CProfileIniText: the text of one INI file, changed in memory one value at
// a time in the layout the Windows profile functions write ("[section]"
// lines, "key=value" lines, CR LF line ends), so that the INI store can put
// the whole new file in place of the old one in one step instead of letting
// the system rewrite the file where it lies. Lines it does not change stay
// byte for byte as they were. It sees the lines and sections the system's
// reader sees: a line ends at CR LF, LF CR, LF or CR (a CR alone in a file
// that has LFs is made CR LF, since the reader would not end a line there),
// a UTF-8 mark before the first line is passed over, and a section's name
// runs to the last ']' of its line. One thread uses an object.
#pragma once
#include <cstddef>
#include <string>

class CProfileIniText {
public:
  explicit CProfileIniText(std::string text) : m_text(std::move(text)) {}

  // Sets the value of key in section (letter case of both ignored, the first
  // section of that name counts): an existing line is rewritten, a new key
  // goes after the section's last line, a new section at the end of the
  // file; new lines end as the file's lines do. A null value removes the
  // key's line. Returns whether the text changed (setting the value a key
  // already has changes nothing).
  bool SetValue(const char* section, const char* key, const char* value);

  const std::string& GetText() const { return m_text; }

private:
  std::string m_text;
};

// Whether the text is one this editor can change without losing what the
// reader sees in it: not a UTF-16 file and no NUL byte anywhere. Others go
// through the system's own writer.
bool ProfileTextIsEditable(const std::string& text);
// Whether the text begins with the UTF-8 mark, so that the reader takes its
// bytes as UTF-8 rather than in the program's code page.
bool ProfileTextHasUtf8Mark(const std::string& text);

// The struct form of bytes as the profile functions write it: two upper-case
// hex digits per byte, then the low byte of their sum the same way.
std::string FormatProfileStruct(const void* data, size_t size);
// The bytes of a struct form text, as the profile functions read them back:
// false unless it holds exactly size bytes and their checksum.
bool ParseProfileStruct(const std::string& text, void* data, size_t size);
