// Writes a zip archive of deflated entries (level 4, written in pieces of
// 512 bytes) for the page dumps and the error report. Entries made from
// texts carry the time the archive was opened; entries made from files carry
// the file's modification time. One object per archive, used by one thread.
#pragma once
#include <cstdint>
#include <string>

class CZipWriter {
public:
  CZipWriter() = default;
  ~CZipWriter();
  CZipWriter(const CZipWriter&) = delete;
  CZipWriter& operator=(const CZipWriter&) = delete;

  // Creates (or overwrites) the archive; false when it cannot be created.
  bool Open(const std::string& path);
  // 0 on success, -1 on a write error or when no archive is open.
  int AddText(const std::string& name, const std::string& text);
  // The entry is named "%03d%s" of number and name ("000Header.txt").
  int AddNumberedText(const std::string& name, int number, const std::string& text);
  // A disk file read in blocks of 4096 bytes; -1 when it cannot be read or
  // written.
  int AddFile(const std::string& name, const std::string& path);
  // Bytes of the archive written so far.
  uint64_t GetSize() const { return m_size; }
  // Writes the (empty) archive comment and closes; 0 or -1.
  int Close();

private:
  int AddEntry(const std::string& name, const void* date, const char* data, size_t size);
  static unsigned long CountingWrite(void* opaque, void* stream, const void* buffer, unsigned long size);

  void* m_zip = nullptr;
  struct Stamp {
    unsigned sec, min, hour, mday, mon, year;
  } m_created = {};
  void* m_baseFunctions = nullptr;  // the stdio file functions the counter wraps
  uint64_t m_size = 0;
};
