/*
 * Reads, writes and removes the Run value that starts the program with Windows, under a key path
 * the caller gives.
 */
#include "system/Autostart.h"

#include <cstring>

#include "framework/Win.h"
#include "base/SafeText.h"

int ReadAutostart(const char* keyPath) {
  HKEY key;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  // Only whether the value exists is checked, not whether its command names this program.
  LONG result = ::RegQueryValueExA(key, kRunValueName, nullptr, nullptr, nullptr, nullptr);
  ::RegCloseKey(key);
  return result == ERROR_SUCCESS ? 1 : 0;
}

int WriteAutostart(const char* keyPath, int on, const char* programPath) {
  HKEY key;
  if (on) {
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return 0;
    char command[MAX_PATH + 32];
    SafeFormat(command, sizeof(command), "\"%s\" %s", programPath ? programPath : "", "/MINIMIZE");
    // The size counts the terminating null, which is stored with the REG_SZ data.
    LONG result = ::RegSetValueExA(key, kRunValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                                   static_cast<DWORD>(std::strlen(command) + 1));
    ::RegCloseKey(key);
    return result == ERROR_SUCCESS ? 1 : 0;
  }
  // With no key to open there is no value either, so the removal counts as done.
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return 1;
  LONG result = ::RegDeleteValueA(key, kRunValueName);
  ::RegCloseKey(key);
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND ? 1 : 0;
}
