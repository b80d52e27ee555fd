// A plain file where a folder of the program was, for the life of the
// object: nothing can be written into the folder or read from it. The
// folder is moved aside meanwhile and put back whole at the end.
#pragma once
#include <string>
#include <utility>

#include "framework/Win.h"
#include "tests/support/TestPaths.h"

class FolderBlockedByFile {
public:
  explicit FolderBlockedByFile(std::string folder)
      : m_folder(std::move(folder)), m_aside(m_folder + ".aside") {
    m_movedAside = ::MoveFileA(m_folder.c_str(), m_aside.c_str()) != FALSE;
    m_blocked = m_movedAside && WriteWholeFile(m_folder, "not a folder");
  }
  ~FolderBlockedByFile() {
    ::DeleteFileA(m_folder.c_str());
    if (m_movedAside) ::MoveFileA(m_aside.c_str(), m_folder.c_str());
  }
  FolderBlockedByFile(const FolderBlockedByFile&) = delete;
  FolderBlockedByFile& operator=(const FolderBlockedByFile&) = delete;

  // Whether the file stands in the folder's place.
  bool Blocked() const { return m_blocked; }

private:
  std::string m_folder;
  std::string m_aside;
  bool m_movedAside = false;
  bool m_blocked = false;
};
