// One eBay account's cookie jar file ("<user>.AN2user" in the Comm folder,
// Netscape cookie-file format), shared by every thread and every running
// copy of the program. It is read before and written after each transfer
// under the named cookie mutex; a wait longer than 2000 ms goes on without
// the mutex. Saves are atomic (a new file moved over the old one). Any
// thread; each call stands alone.
#pragma once
#include <string>
#include <vector>

#include "framework/Win.h"

class CCookieJar {
public:
  static constexpr DWORD kMutexWaitMs = 2000;
  static constexpr size_t kMaxLineLength = 5000;

  // "%s\\%s%s" of the folder, the user ("default" when empty) with each of
  // / \ * " < > | : replaced by a to h, and ".AN2user".
  static std::string PathFor(const std::string& folder, const std::string& user);

  // The cookie lines of the file (comment and empty lines left out, the
  // "#HttpOnly_" lines kept); empty when there is no file.
  static std::vector<std::string> Load(const std::string& path, HANDLE* mutex);
  // Writes libcurl's header lines and one line per cookie. False when the
  // file cannot be written (the old file is then left as it was).
  static bool Save(const std::string& path, const std::vector<std::string>& lines, HANDLE* mutex);
};
