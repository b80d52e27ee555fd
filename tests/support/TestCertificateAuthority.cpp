#include "tests/support/TestCertificateAuthority.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <memory>

namespace {
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

std::atomic<long> g_serial{1000};

bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) return false;
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

// Signs cert with key (SHA-256). Wine's crypt32, which WinInet verifies a
// server with, rejects an ECDSA signature whose r or s is shorter than the
// curve's order, as about one random signature in 128 is: WinInet then fails
// the connection with ERROR_INTERNET_INVALID_CA. A signature is made again
// until both take the full width, so that every client takes every
// certificate made here.
bool SignWithFullWidthValues(X509* cert, EVP_PKEY* key) {
  const int width = (EVP_PKEY_get_bits(key) + 7) / 8;
  for (int attempt = 0; attempt < 64; ++attempt) {
    if (X509_sign(cert, key, EVP_sha256()) == 0) return false;
    const ASN1_BIT_STRING* signature = nullptr;
    X509_get0_signature(&signature, nullptr, cert);
    const unsigned char* der = ASN1_STRING_get0_data(signature);
    ECDSA_SIG* values = d2i_ECDSA_SIG(nullptr, &der, ASN1_STRING_length(signature));
    if (!values) return false;
    const bool full =
        BN_num_bytes(ECDSA_SIG_get0_r(values)) == width && BN_num_bytes(ECDSA_SIG_get0_s(values)) == width;
    ECDSA_SIG_free(values);
    if (full) return true;
  }
  return false;
}

CertPtr MakeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer) {
  CertPtr cert(X509_new());
  if (!cert) return nullptr;
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), g_serial++);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24 * 3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Tarnwick Tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
  return cert;
}
}  // namespace

TestCertificateAuthority::~TestCertificateAuthority() {
  if (m_serverContext) SSL_CTX_free(m_serverContext);
}

namespace {
// A CA's key and self-signed certificate.
struct CaPair {
  KeyPtr key;
  CertPtr cert;
};

CaPair* MakeCa() {
  auto* made = new CaPair;
  made->key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  if (!made->key) return made;
  made->cert = MakeCertificate(made->key.get(), "Tarnwick Fake Site CA", nullptr);
  X509* ca = made->cert.get();
  if (ca && (!AddExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE") ||
             !AddExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign") ||
             !AddExtension(ca, ca, NID_subject_key_identifier, "hash") ||
             !SignWithFullWidthValues(ca, made->key.get())))
    made->cert.reset();
  return made;
}

// The one CA of the process: every site's server certificate is signed by
// it unless the site asks for its own. The chain engine that WinInet
// verifies with takes the trusted roots it knows once per process, so a CA
// that a test puts in the Root store must be the same for every site the
// process makes. Made on first use; kept for the life of the process (never
// freed, so that no site's context outlives it).
const CaPair& GetProcessCa() {
  static CaPair* ca = MakeCa();
  return *ca;
}
}  // namespace

bool TestCertificateAuthority::Create(const std::string& commonName,
                                      const std::vector<std::string>& hostNames, bool ownCa) {
  // The server context keeps its own references to the server's certificate
  // and key; an own CA is needed only until they are signed.
  std::unique_ptr<CaPair> own(ownCa ? MakeCa() : nullptr);
  const CaPair& authority = own ? *own : GetProcessCa();
  if (!authority.key || !authority.cert) return false;
  X509* ca = authority.cert.get();
  EVP_PKEY* caKey = authority.key.get();
  KeyPtr serverKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  if (!serverKey) return false;

  std::string altNames;
  for (const std::string& host : hostNames) altNames += (altNames.empty() ? "DNS:" : ",DNS:") + host;
  CertPtr server = MakeCertificate(serverKey.get(), hostNames.empty() ? commonName : hostNames[0], ca);
  if (!server) return false;
  if (!AddExtension(server.get(), ca, NID_basic_constraints, "critical,CA:FALSE") ||
      !AddExtension(server.get(), ca, NID_key_usage, "critical,digitalSignature") ||
      !AddExtension(server.get(), ca, NID_ext_key_usage, "serverAuth") ||
      !AddExtension(server.get(), ca, NID_subject_key_identifier, "hash") ||
      !AddExtension(server.get(), ca, NID_authority_key_identifier, "keyid:always") ||
      (!altNames.empty() && !AddExtension(server.get(), ca, NID_subject_alt_name, altNames)) ||
      !SignWithFullWidthValues(server.get(), caKey))
    return false;

  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, ca);
  char* data = nullptr;
  long len = BIO_get_mem_data(bio, &data);
  m_caPem.assign(data, static_cast<size_t>(len));
  BIO_free(bio);

  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) return false;
  if (SSL_CTX_use_certificate(ctx, server.get()) != 1 || SSL_CTX_use_PrivateKey(ctx, serverKey.get()) != 1 ||
      SSL_CTX_check_private_key(ctx) != 1) {
    SSL_CTX_free(ctx);
    return false;
  }
  if (m_serverContext) SSL_CTX_free(m_serverContext);
  m_serverContext = ctx;
  return true;
}
