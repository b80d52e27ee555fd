// The connection options that every worker reads at the start of each
// request while Options OK may rewrite them: the proxy (use, name, port,
// type) and the HTTP time-out. They are set and copied whole under lock #5,
// so that a worker never takes a name of one choice with the port of
// another. Any thread.
#pragma once
#include <string>

class CAppSettings;

struct ConnectionOptions {
  int UseProxy = 0;  // 1 use, 0 not, -1 not yet chosen
  std::string ProxyName;
  int ProxyPort = 0;
  int ProxyType = 0;  // libcurl's code: 0 HTTP, 4 SOCKS4, 5 SOCKS5
  int HTTPTimeOut = 0;
};

// The options as they are now. A lock #5 that cannot be had in time is
// logged and asked for again (LockSettingsOrLog); false when the program
// ends meanwhile, or on the UI thread once its bounded wait has passed (out
// is then left as it was).
[[nodiscard]] bool CopyConnectionOptions(const CAppSettings& settings, ConnectionOptions* out);
// The copy only when lock #5 is free now (no wait): false, out untouched,
// when it is not (a window tries again later).
[[nodiscard]] bool TryCopyConnectionOptions(const CAppSettings& settings, ConnectionOptions* out);
// Sets the options whole; the same waits as the copy (false: nothing set).
[[nodiscard]] bool SetConnectionOptions(CAppSettings& settings, const ConnectionOptions& options);
