/*
 * Gives tests fresh temporary folders that are deleted with their contents, reads and writes whole
 * files, and turns Linux paths into Wine drive paths.
 */
#include "tests/support/TestPaths.h"

#include <atomic>
#include <cstdio>
#include "framework/Win.h"

std::string WinPathOf(const std::string& unixPath) {
  // Relative and empty paths come back unchanged; "/tmp/a" becomes "Z:\tmp\a".
  if (unixPath.empty() || unixPath[0] != '/') return unixPath;
  std::string p = "Z:" + unixPath;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

namespace {
void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((path + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      std::string full = path + "\\" + name;
      // Removal goes depth first. Attributes are cleared so read-only files can be deleted, and
      // the folder itself is removed last, once it is empty.
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(full);
      else {
        ::SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(full.c_str());
      }
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
  }
  ::RemoveDirectoryA(path.c_str());
}
std::atomic<int> g_counter{0};
}  // namespace

TempFolder::TempFolder() {
  char tmp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, tmp);
  std::string base = tmp;
  if (!base.empty() && base.back() == '\\') base.pop_back();
  // The process id, counter and tick count make names unlikely to clash; when a name cannot be
  // created, it is tried again with the next counter.
  for (;;) {
    m_path = base + "\\tw-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
             std::to_string(g_counter++) + "-" + std::to_string(::GetTickCount());
    if (::CreateDirectoryA(m_path.c_str(), nullptr)) break;
  }
}

TempFolder::~TempFolder() {
  RemoveTree(m_path);
}

std::string ReadWholeFile(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

bool WriteWholeFile(const std::string& path, const std::string& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // The result of fclose is checked as well, since buffered data is written at that point.
  return std::fclose(f) == 0 && ok;
}
