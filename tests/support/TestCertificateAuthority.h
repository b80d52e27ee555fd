// A certificate authority made at test time: an EC key and self-signed CA
// certificate (one per process, shared by every object that does not ask
// for one of its own), and a server
// certificate it signs for a list of host names (wildcards allowed), made per
// object. The fake auction site serves TLS with it; the transport under test
// trusts it only through an extra CA file (or, for WinInet, the Root store).
// Build once per site; any thread may read it afterwards.
#pragma once
#include <string>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

class TestCertificateAuthority {
public:
  TestCertificateAuthority() = default;
  ~TestCertificateAuthority();
  TestCertificateAuthority(const TestCertificateAuthority&) = delete;
  TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

  // Makes the CA and the server certificate; false when OpenSSL fails. With
  // ownCa the certificate is signed by a CA made for this object alone,
  // which no Root store a test filled holds (for a peer nothing trusts).
  bool Create(const std::string& commonName, const std::vector<std::string>& hostNames, bool ownCa = false);

  // The CA certificate in PEM form (what an extra CA file holds).
  const std::string& CaPem() const { return m_caPem; }
  // A TLS server context with the server certificate and key; owned here.
  SSL_CTX* ServerContext() const { return m_serverContext; }

private:
  std::string m_caPem;
  SSL_CTX* m_serverContext = nullptr;
};
