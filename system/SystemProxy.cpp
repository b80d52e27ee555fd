/*
 * Reads the current user's proxy from the registry and turns its "ProxyServer" text into a host
 * name, port and type. ReadSystemProxy opens the key, checks ProxyEnable and reads the text into a
 * fixed 512-byte buffer. It then hands that text to ParseProxyServerText, which fills the outputs
 * or leaves them cleared.
 */
#include "system/SystemProxy.h"

#include <cstdlib>
#include <cstring>

#include "framework/Win.h"

int ParseProxyServerText(const char* text, std::string& name, int& port, int& type) {
  name.clear();
  port = 0;
  type = 0;
  if (!text || !*text) return 0;
  const char* start = nullptr;
  for (const char* prefix : {"http=", "ftp=", "socks="}) {
    start = std::strstr(text, prefix);
    if (start) break;
  }
  if (!start) start = text;
  size_t nameLength = std::strcspn(start, ":;");
  std::string host(start, nameLength);
  if (start[nameLength] == ':') port = std::atoi(start + nameLength + 1);
  size_t equals = host.find('=');
  // "socks=" or "http=:" name no host: there is no proxy to take.
  if (equals != std::string::npos && equals + 1 == host.size()) host.clear();
  if (equals != std::string::npos && !host.empty()) host.replace(equals, 1, "://");
  if (host.empty()) {
    port = 0;
    return 0;
  }
  name = host;
  type = name.find("socks") != std::string::npos ? 4 : 0;
  return 1;
}

int ReadSystemProxy(const char* keyPath, std::string& name, int& port, int& type) {
  name.clear();
  port = 0;
  type = 0;
  HKEY key;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD enabled = 0;
  DWORD size = sizeof(enabled);
  DWORD kind = 0;
  char server[512] = "";
  int found = 0;
  if (::RegQueryValueExA(key, "ProxyEnable", nullptr, &kind, reinterpret_cast<BYTE*>(&enabled), &size) ==
          ERROR_SUCCESS &&
      kind == REG_DWORD && enabled) {
    size = sizeof(server) - 1;
    if (::RegQueryValueExA(key, "ProxyServer", nullptr, &kind, reinterpret_cast<BYTE*>(server), &size) ==
            ERROR_SUCCESS &&
        (kind == REG_SZ || kind == REG_EXPAND_SZ)) {
      // A registry string need not end in a terminator, and size counts the bytes read, so one is
      // set just after them, always inside the buffer.
      server[size < sizeof(server) ? size : sizeof(server) - 1] = '\0';
      found = ParseProxyServerText(server, name, port, type);
    }
  }
  ::RegCloseKey(key);
  return found;
}
