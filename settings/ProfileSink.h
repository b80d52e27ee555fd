// CProfileSink: where a record writes its INI values. Records that are kept
// as lists (favourites, scheduled imports) write through a sink so that the
// same code can write into the INI store in place (CProfileStoreSink) or into
// a whole new copy of a list file that replaces the old one at once
// (CProfileSectionFile). A sink belongs to the code that made it and is used
// by one thread.
#pragma once
#include <string>

class CProfileSink {
public:
  virtual ~CProfileSink() = default;

  // 1 when written, 0 on failure.
  virtual int WriteInt(const char* key, int value) = 0;
  virtual int WriteString(const char* key, const char* text) = 0;
  // Keeps the value that list element `index` has in the stored section
  // (a sink that writes in place has nothing to do).
  virtual int KeepStringIdx(const char* stem, int index) = 0;

  // List elements: the key is the stem followed by the decimal index.
  int WriteIntIdx(const char* stem, int index, int value);
  int WriteStringIdx(const char* stem, int index, const char* text);
};

// Writes straight into a section of the INI store.
class CProfileStoreSink : public CProfileSink {
public:
  explicit CProfileStoreSink(const char* section) : m_section(section ? section : "") {}

  int WriteInt(const char* key, int value) override;
  int WriteString(const char* key, const char* text) override;
  int KeepStringIdx(const char* stem, int index) override {
    (void)stem;
    (void)index;
    return 1;
  }

private:
  std::string m_section;
};

// The value name "<stem><index>" as the INI store forms it.
std::string IndexedKey(const char* stem, int index);
