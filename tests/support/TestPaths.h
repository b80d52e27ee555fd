// Paths for tests: Linux paths seen from Wine, fresh temporary folders.
#pragma once
#include <string>

// "Z:\..." form of a Linux absolute path, for Windows APIs under Wine.
std::string WinPathOf(const std::string& unixPath);

// A new empty folder under the system temporary folder, removed (with its
// contents) when the object goes away.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return m_path; }  // no trailing backslash
  std::string File(const std::string& name) const { return m_path + "\\" + name; }

private:
  std::string m_path;
};

// Whole content of a file, empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& data);
