// Trust of a test CA by the Windows certificate store for WinInet: the CA
// added to the current user's Root store (in the tests' own Wine prefix) by
// the first object for it, and kept there until the test process ends, so
// that no connection meets the store while it changes. The process's chain
// engine keeps the roots it first saw: use one CA per process (as the fake
// site does).
#pragma once
#include <string>

class UserRootTrust {
public:
  explicit UserRootTrust(const std::string& caPem);
  ~UserRootTrust();
  UserRootTrust(const UserRootTrust&) = delete;
  UserRootTrust& operator=(const UserRootTrust&) = delete;
  // The CA is in the store and the chain engine WinInet uses trusts it.
  bool Added() const { return m_trusted; }

private:
  std::string m_der;
  bool m_trusted = false;
};

// The current user's WinInet proxy set to address ("host:port") while the
// object lives, loopback addresses bypassing it; the values before are put
// back when it goes.
class UserProxySetting {
public:
  explicit UserProxySetting(const std::string& address);
  ~UserProxySetting();
  UserProxySetting(const UserProxySetting&) = delete;
  UserProxySetting& operator=(const UserProxySetting&) = delete;

private:
  unsigned long m_oldEnable = 0;
  bool m_hadEnable = false;
  std::string m_oldServer;
  bool m_hadServer = false;
  std::string m_oldOverride;
  bool m_hadOverride = false;
};
