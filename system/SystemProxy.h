// The proxy that Windows' Internet settings name for the current user, read
// when the user has not yet chosen one ("UseProxy" -1). Any thread; only
// reads the registry.
#pragma once
#include <string>

// Where Windows keeps the current user's Internet settings (under
// HKEY_CURRENT_USER).
constexpr const char* kInternetSettingsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Reads a "ProxyServer" text: the "http=" entry, else "ftp=", else "socks=",
// else the whole text; its host up to ":" (with "=" turned into "://") and
// the port after it up to ";". Type 4 (SOCKS4) when the name holds "socks",
// else 0 (HTTP). Returns 1 when a proxy was found, else 0 with an empty name,
// port 0 and type 0.
int ParseProxyServerText(const char* text, std::string& name, int& port, int& type);

// "ProxyEnable" and "ProxyServer" of HKEY_CURRENT_USER\<keyPath>; 1 when
// the proxy is enabled and one was found.
int ReadSystemProxy(const char* keyPath, std::string& name, int& port, int& type);
