#include "tests/support/UserRootTrust.h"

#include "framework/Win.h"
// After the Windows headers, which they need.
#include <wincrypt.h>
#include <wininet.h>

#include <mutex>
#include <set>

namespace {
const char kInternetSettings[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

HCERTSTORE OpenUserRoot() {
  return ::CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, "ROOT");
}

// Whether the chain engine that WinInet verifies with (the process's default
// one) takes der as a trusted root.
bool TrustedByDefaultEngine(const std::string& der) {
  PCCERT_CONTEXT cert = ::CertCreateCertificateContext(
      X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size()));
  if (!cert) return false;
  CERT_CHAIN_PARA para = {};
  para.cbSize = sizeof(para);
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  bool trusted = ::CertGetCertificateChain(nullptr, cert, nullptr, nullptr, &para, 0, nullptr, &chain) &&
                 (chain->TrustStatus.dwErrorStatus & CERT_TRUST_IS_UNTRUSTED_ROOT) == 0;
  if (chain) ::CertFreeCertificateChain(chain);
  ::CertFreeCertificateContext(cert);
  return trusted;
}

void RemoveFromUserRoot(const std::string& der) {
  HCERTSTORE store = OpenUserRoot();
  if (!store) return;
  PCCERT_CONTEXT wanted = ::CertCreateCertificateContext(
      X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size()));
  if (wanted) {
    PCCERT_CONTEXT found =
        ::CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted, nullptr);
    if (found) ::CertDeleteCertificateFromStore(found);
    ::CertFreeCertificateContext(wanted);
  }
  ::CertCloseStore(store, 0);
}

// The CAs this process put in the Root store, each added once and removed
// when the static objects go: the chain engine WinInet verifies with reads
// the store once per process, so taking a CA out and putting it back between
// two uses would change nothing that engine sees.
class AddedRoots {
public:
  ~AddedRoots() {
    for (const std::string& der : m_roots) RemoveFromUserRoot(der);
  }
  // True when der is in the store now (added by this call or before).
  bool Add(const std::string& der) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_roots.count(der)) return true;
    HCERTSTORE store = OpenUserRoot();
    if (!store) return false;
    const bool added = ::CertAddEncodedCertificateToStore(
                           store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                           static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != 0;
    ::CertCloseStore(store, 0);
    if (added) m_roots.insert(der);
    return added;
  }

private:
  std::mutex m_mutex;
  std::set<std::string> m_roots;
};

AddedRoots& GetAddedRoots() {
  static AddedRoots roots;
  return roots;
}

void SettingsChanged() {
  ::InternetSetOptionA(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
  ::InternetSetOptionA(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
}
}  // namespace

UserRootTrust::UserRootTrust(const std::string& caPem) {
  DWORD size = 0;
  if (!::CryptStringToBinaryA(caPem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
    return;
  m_der.resize(size);
  if (!::CryptStringToBinaryA(caPem.c_str(), 0, CRYPT_STRING_BASE64HEADER,
                              reinterpret_cast<BYTE*>(m_der.data()), &size, nullptr, nullptr))
    return;
  m_der.resize(size);
  // The default chain engine (Wine's) takes the roots it knows when a chain
  // is first built in the process and does not see a new root added later:
  // a chain built now, with the CA in the store, makes that moment come
  // after the CA is there, whatever the first connection does; a CA the
  // engine still does not trust is reported as not added.
  m_trusted = GetAddedRoots().Add(m_der) && TrustedByDefaultEngine(m_der);
}

UserRootTrust::~UserRootTrust() = default;

UserProxySetting::UserProxySetting(const std::string& address) {
  HKEY key;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, kInternetSettings, 0, nullptr, 0, KEY_READ | KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  DWORD size = sizeof(m_oldEnable);
  m_hadEnable = ::RegQueryValueExA(key, "ProxyEnable", nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(&m_oldEnable), &size) == ERROR_SUCCESS;
  char server[512] = "";
  size = sizeof(server) - 1;
  m_hadServer = ::RegQueryValueExA(key, "ProxyServer", nullptr, nullptr, reinterpret_cast<BYTE*>(server),
                                   &size) == ERROR_SUCCESS;
  m_oldServer = server;
  char bypass[1024] = "";
  size = sizeof(bypass) - 1;
  m_hadOverride = ::RegQueryValueExA(key, "ProxyOverride", nullptr, nullptr, reinterpret_cast<BYTE*>(bypass),
                                     &size) == ERROR_SUCCESS;
  m_oldOverride = bypass;
  // Other test programs talk to loopback servers through WinInet meanwhile.
  const char kLoopback[] = "127.0.0.1;localhost;<local>";
  ::RegSetValueExA(key, "ProxyOverride", 0, REG_SZ, reinterpret_cast<const BYTE*>(kLoopback),
                   sizeof(kLoopback));
  DWORD enable = 1;
  ::RegSetValueExA(key, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable), sizeof(enable));
  ::RegSetValueExA(key, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(address.c_str()),
                   static_cast<DWORD>(address.size() + 1));
  ::RegCloseKey(key);
  SettingsChanged();
}

UserProxySetting::~UserProxySetting() {
  HKEY key;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, kInternetSettings, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  if (m_hadEnable) {
    DWORD enable = m_oldEnable;
    ::RegSetValueExA(key, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable),
                     sizeof(enable));
  } else {
    ::RegDeleteValueA(key, "ProxyEnable");
  }
  if (m_hadServer)
    ::RegSetValueExA(key, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_oldServer.c_str()),
                     static_cast<DWORD>(m_oldServer.size() + 1));
  else
    ::RegDeleteValueA(key, "ProxyServer");
  if (m_hadOverride)
    ::RegSetValueExA(key, "ProxyOverride", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_oldOverride.c_str()),
                     static_cast<DWORD>(m_oldOverride.size() + 1));
  else
    ::RegDeleteValueA(key, "ProxyOverride");
  ::RegCloseKey(key);
  SettingsChanged();
}
