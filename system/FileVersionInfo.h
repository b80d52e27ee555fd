// Reads a module's version resource: the fixed file information and the
// usual texts ("FileVersion", "ProductName" ...). GetProgramVersion gives the
// program's own file version for the event log, the "Version" option, page
// dumps and the bug report. Objects are owned by their caller; any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/Win.h"

class CFileVersionInfo {
public:
  // The texts read, in this order.
  enum Text {
    CompanyName,
    FileDescription,
    FileVersion,
    InternalName,
    LegalCopyright,
    OriginalFileName,
    ProductName,
    ProductVersion,
    Comments,
    LegalTrademarks,
    PrivateBuild,
    SpecialBuild,
    TextCount
  };

  CFileVersionInfo() { Reset(); }

  // Reads the version resource of a loaded module's file. 1 on success, 0
  // when the module has no readable version resource (texts then empty).
  int Create(HMODULE module);
  // The same for a file on disk.
  int Read(const char* path);
  void Reset();

  const VS_FIXEDFILEINFO& GetFixedInfo() const { return m_fixed; }
  const std::string& GetText(Text which) const { return m_texts[which]; }
  const std::string& GetFileVersion() const { return m_texts[FileVersion]; }

  // Picks the entry of the translation table (language and code page pairs)
  // whose texts are read: the user's language exactly, then its primary
  // language (low byte), then language 0 and then English (9) the same way,
  // else the first entry. -1 when the table is empty.
  static int PickTranslation(const uint16_t (*entries)[2], size_t count, uint16_t userLanguage);

private:
  VS_FIXEDFILEINFO m_fixed;
  std::string m_texts[TextCount];
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "the fixed version record is 13 words");

// A version text as the program shows it: blanks removed, commas turned into
// full stops ("3, 0, 0, 1" gives "3.0.0.1").
std::string NormalizeVersionText(const std::string& text);

// The program's own "FileVersion", normalised. Returns 1, or 0 with an empty
// text when it cannot be read. The name is not used (callers pass
// "FILEVERSION").
int GetProgramVersion(const char* name, std::string& version);
