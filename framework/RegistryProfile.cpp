// The application object's registry profile.
#include "framework/App.h"
#include <cstring>

namespace {
// Opens (creating when asked) the section's key; null when there is none.
HKEY OpenSection(const std::string& base, const char* section, bool create) {
  // Without a base path, that is before SetRegistryKey, or without a section, this gives null.
  // Readers then return their default and writers return false.
  if (base.empty() || section == nullptr) return nullptr;
  std::string path = base + "\\" + section;
  HKEY key = nullptr;
  // Creating opens the key for read and write, while opening asks only for read access, so reading
  // never creates keys.
  LONG r = create ? ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                      nullptr, &key, nullptr)
                  : ::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
  return r == ERROR_SUCCESS ? key : nullptr;
}
}  // namespace

void CWinApp::SetRegistryKey(const char* registryKey, const char* profileName) {
  // Example: ("Vendor", "Tool") with section "Settings" leads OpenSection to
  // HKEY_CURRENT_USER\Software\Vendor\Tool\Settings.
  m_registryPath = std::string("Software\\") + registryKey + "\\" + profileName;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const {
  HKEY key = OpenSection(m_registryPath, section, false);
  if (key == nullptr) return static_cast<UINT>(defaultValue);
  DWORD value = 0, type = 0, size = sizeof(value);
  LONG r = ::RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  ::RegCloseKey(key);
  // A value that is missing, not REG_DWORD or not four bytes gives the default, cast to UINT, so
  // -1 comes back as 4294967295.
  if (r != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value))
    return static_cast<UINT>(defaultValue);
  return value;
}

bool CWinApp::WriteProfileInt(const char* section, const char* entry, int value) const {
  HKEY key = OpenSection(m_registryPath, section, true);
  if (key == nullptr) return false;
  // A negative value is stored as its bit pattern and reads back through GetProfileInt as a large
  // UINT.
  DWORD v = static_cast<DWORD>(value);
  LONG r = ::RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof(v));
  ::RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

std::string CWinApp::GetProfileString(const char* section, const char* entry,
                                      const char* defaultValue) const {
  std::string fallback = defaultValue ? defaultValue : "";
  HKEY key = OpenSection(m_registryPath, section, false);
  if (key == nullptr) return fallback;
  DWORD type = 0, size = 0;
  // With a null buffer this query only fills in the type and the byte size, terminator included.
  LONG r = ::RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size);
  std::string out;
  if (r == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    out.resize(size);
    r = ::RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(out.data()), &size);
    // The string is emptied if the second read fails. Trailing nulls are stripped, so "abc" stored
    // as 4 bytes reads back as "abc".
    out.resize(r == ERROR_SUCCESS ? size : 0);
    while (!out.empty() && out.back() == '\0') out.pop_back();
  }
  ::RegCloseKey(key);
  return r == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) ? out : fallback;
}

bool CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) const {
  HKEY key = OpenSection(m_registryPath, section, true);
  if (key == nullptr) return false;
  LONG r;
  // A null value deletes the entry, and deleting an entry that does not exist returns false.
  if (value == nullptr) {
    r = ::RegDeleteValueA(key, entry);
  } else {
    // The byte count includes the terminating null.
    r = ::RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                         static_cast<DWORD>(std::strlen(value) + 1));
  }
  ::RegCloseKey(key);
  return r == ERROR_SUCCESS;
}
