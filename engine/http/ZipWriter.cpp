/*
 * Writes zip archives through minizip's stdio file functions, with the write function wrapped so
 * the archive's size is tracked. Open creates the archive and stamps the local time; AddText and
 * AddNumberedText deflate a text with that stamp through AddEntry, and AddFile streams a disk file
 * stamped with its local modification time. Close ends the archive, and the destructor calls it.
 */
#include "engine/http/ZipWriter.h"

#include <minizip/zip.h>

#include <cstdio>
#include <ctime>

#include "framework/Win.h"

namespace {
constexpr int kDeflateLevel = 4;
constexpr size_t kWritePiece = 512;
constexpr size_t kFileBlock = 4096;

zip_fileinfo InfoFrom(unsigned sec, unsigned min, unsigned hour, unsigned mday, unsigned mon, unsigned year) {
  zip_fileinfo zi = {};
  zi.tmz_date.tm_sec = sec;
  zi.tmz_date.tm_min = min;
  zi.tmz_date.tm_hour = hour;
  zi.tmz_date.tm_mday = mday;
  zi.tmz_date.tm_mon = mon;  // 0-11
  zi.tmz_date.tm_year = year;
  return zi;
}
}  // namespace

CZipWriter::~CZipWriter() {
  // Close comes before the delete: zipClose still writes through CountingWrite, which reads the
  // base functions.
  Close();
  delete static_cast<zlib_filefunc64_def*>(m_baseFunctions);
}

unsigned long CZipWriter::CountingWrite(void* opaque, void* stream, const void* buffer, unsigned long size) {
  CZipWriter* self = static_cast<CZipWriter*>(opaque);
  auto* base = static_cast<zlib_filefunc64_def*>(self->m_baseFunctions);
  // The highest end position is kept rather than a sum of writes, so bytes rewritten after a seek
  // back are not counted twice.
  unsigned long written = base->zwrite_file(base->opaque, stream, buffer, size);
  uint64_t end = base->ztell64_file(base->opaque, stream);
  if (end > self->m_size) self->m_size = end;
  return written;
}

bool CZipWriter::Open(const std::string& path) {
  Close();
  // Allocated once and reused by every later Open of this object.
  if (!m_baseFunctions) m_baseFunctions = new zlib_filefunc64_def;
  auto* base = static_cast<zlib_filefunc64_def*>(m_baseFunctions);
  fill_fopen64_filefunc(base);
  // The copy passes this object as its opaque value, while the real write still gets the base's
  // own opaque value.
  zlib_filefunc64_def counting = *base;
  counting.zwrite_file = &CZipWriter::CountingWrite;
  counting.opaque = this;
  m_size = 0;
  m_zip = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &counting);
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // SYSTEMTIME months run from 1 to 12 and tm_mon from 0 to 11: March, 3, becomes 2.
  m_created = {now.wSecond, now.wMinute, now.wHour, now.wDay, now.wMonth - 1u, now.wYear};
  return m_zip != nullptr;
}

int CZipWriter::AddEntry(const std::string& name, const void* date, const char* data, size_t size) {
  if (!m_zip) return -1;
  const zip_fileinfo* zi = static_cast<const zip_fileinfo*>(date);
  if (zipOpenNewFileInZip(m_zip, name.c_str(), zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          kDeflateLevel) != ZIP_OK)
    return -1;
  int result = 0;
  // A size of 1200 goes out as 512, 512 and 176 bytes; the first failed piece ends the loop.
  for (size_t done = 0; done < size && result == 0; done += kWritePiece) {
    size_t piece = size - done < kWritePiece ? size - done : kWritePiece;
    if (zipWriteInFileInZip(m_zip, data + done, static_cast<unsigned>(piece)) != ZIP_OK) result = -1;
  }
  // Runs whenever the entry was opened, even after a failed write; its own failure also yields -1.
  if (zipCloseFileInZip(m_zip) != ZIP_OK) result = -1;
  return result;
}

int CZipWriter::AddText(const std::string& name, const std::string& text) {
  zip_fileinfo zi =
      InfoFrom(m_created.sec, m_created.min, m_created.hour, m_created.mday, m_created.mon, m_created.year);
  return AddEntry(name, &zi, text.data(), text.size());
}

int CZipWriter::AddNumberedText(const std::string& name, int number, const std::string& text) {
  char entry[300];
  // Number 7 with "Header.txt" gives "007Header.txt"; a longer result is cut to the 299 characters
  // the buffer holds.
  std::snprintf(entry, sizeof(entry), "%03d%s", number, name.c_str());
  return AddText(entry, text);
}

int CZipWriter::AddFile(const std::string& name, const std::string& path) {
  if (!m_zip) return -1;
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes)) return -1;
  FILETIME local;
  SYSTEMTIME st;
  ::FileTimeToLocalFileTime(&attributes.ftLastWriteTime, &local);
  ::FileTimeToSystemTime(&local, &st);
  zip_fileinfo zi = InfoFrom(st.wSecond, st.wMinute, st.wHour, st.wDay, st.wMonth - 1u, st.wYear);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  if (zipOpenNewFileInZip(m_zip, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          kDeflateLevel) != ZIP_OK) {
    std::fclose(f);
    return -1;
  }
  int result = 0;
  char block[kFileBlock];
  size_t n;
  while (result == 0 && (n = std::fread(block, 1, sizeof(block), f)) > 0)
    if (zipWriteInFileInZip(m_zip, block, static_cast<unsigned>(n)) != ZIP_OK) result = -1;
  // fread returns 0 both at the end and on an error; ferror tells the two apart.
  if (std::ferror(f)) result = -1;
  std::fclose(f);
  if (zipCloseFileInZip(m_zip) != ZIP_OK) result = -1;
  return result;
}

int CZipWriter::Close() {
  if (!m_zip) return 0;
  int result = zipClose(m_zip, "") == ZIP_OK ? 0 : -1;
  // Cleared, so a second Close returns 0 without touching minizip.
  m_zip = nullptr;
  return result;
}
