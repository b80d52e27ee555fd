// The test authority's certificates pass the signature check of the Windows
// API as it runs here (Wine's crypt32), the one WinInet verifies a server
// with: any one that did not would fail a browser sign-in test with
// ERROR_INTERNET_INVALID_CA in that process alone.
#include <gtest/gtest.h>

#include "framework/Win.h"
// After the Windows headers, which they need.
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <wincrypt.h>

#include "tests/support/TestCertificateAuthority.h"

namespace {
PCCERT_CONTEXT CertificateFromPem(const std::string& pem) {
  DWORD size = 0;
  if (!::CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
    return nullptr;
  std::string der(size, '\0');
  if (!::CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, reinterpret_cast<BYTE*>(der.data()),
                              &size, nullptr, nullptr))
    return nullptr;
  return ::CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), size);
}

PCCERT_CONTEXT ServerCertificate(const TestCertificateAuthority& authority) {
  X509* cert = SSL_CTX_get0_certificate(authority.ServerContext());
  unsigned char* der = nullptr;
  const int size = i2d_X509(cert, &der);
  if (size <= 0) return nullptr;
  PCCERT_CONTEXT context = ::CertCreateCertificateContext(X509_ASN_ENCODING, der, static_cast<DWORD>(size));
  OPENSSL_free(der);
  return context;
}

bool SignedBy(PCCERT_CONTEXT subject, PCCERT_CONTEXT issuer) {
  return ::CryptVerifyCertificateSignatureEx(
             0, X509_ASN_ENCODING, CRYPT_VERIFY_CERT_SIGN_SUBJECT_CERT, const_cast<CERT_CONTEXT*>(subject),
             CRYPT_VERIFY_CERT_SIGN_ISSUER_CERT, const_cast<CERT_CONTEXT*>(issuer), 0, nullptr) != FALSE;
}
}  // namespace

// About one ECDSA signature in 128 has a short value that Wine's check turns
// down; 600 certificates meet one such signature 99 times in 100.
TEST(TestCertificateAuthority, EveryCertificateItMakesPassesTheWindowsSignatureCheck) {
  int rejected = 0;
  PCCERT_CONTEXT ca = nullptr;
  for (int i = 0; i < 600; ++i) {
    TestCertificateAuthority authority;
    ASSERT_TRUE(authority.Create("site", {"signin.ebay.com"}));
    if (!ca) {
      ca = CertificateFromPem(authority.CaPem());
      ASSERT_NE(ca, nullptr);
      EXPECT_TRUE(SignedBy(ca, ca));
    }
    PCCERT_CONTEXT server = ServerCertificate(authority);
    ASSERT_NE(server, nullptr);
    if (!SignedBy(server, ca)) ++rejected;
    ::CertFreeCertificateContext(server);
  }
  ::CertFreeCertificateContext(ca);
  EXPECT_EQ(rejected, 0);
}
