#include "engine/http/SharedTrustStore.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <atomic>
#include <map>
#include <mutex>

#include "framework/Win.h"
#include <wincrypt.h>

#include "base/EventLog.h"
#include "base/LogEntry.h"

namespace {
std::mutex g_mutex;
// Keyed by the extra CA file's path and its size and time, so that a file
// rewritten under the same name is read again.
struct CachedStore {
  X509_STORE* store = nullptr;
  bool fileLoaded = false;
};
std::map<std::string, CachedStore> g_stores;
bool g_simulateFailure = false;
bool g_failureLogged = false;
std::atomic<int> g_systemLoads{0};

bool ServerAuthAllowed(PCCERT_CONTEXT context) {
  DWORD size = 0;
  if (!::CertGetEnhancedKeyUsage(context, 0, nullptr, &size)) return true;  // no usage limits
  std::string buffer(size, '\0');
  auto* usage = reinterpret_cast<CERT_ENHKEY_USAGE*>(buffer.data());
  if (!::CertGetEnhancedKeyUsage(context, 0, usage, &size)) return true;
  if (usage->cUsageIdentifier == 0) return ::GetLastError() == static_cast<DWORD>(CRYPT_E_NOT_FOUND);
  for (DWORD i = 0; i < usage->cUsageIdentifier; ++i)
    if (std::string(usage->rgpszUsageIdentifier[i]) == szOID_PKIX_KP_SERVER_AUTH) return true;
  return false;
}

// The system's trusted roots that are valid now and allowed for servers.
bool AddSystemRoots(X509_STORE* store) {
  if (g_simulateFailure) return false;
  HCERTSTORE system = ::CertOpenSystemStoreA(0, "ROOT");
  if (!system) return false;
  ++g_systemLoads;
  PCCERT_CONTEXT context = nullptr;
  while ((context = ::CertEnumCertificatesInStore(system, context)) != nullptr) {
    if (::CertVerifyTimeValidity(nullptr, context->pCertInfo) != 0) continue;
    if (!ServerAuthAllowed(context)) continue;
    const unsigned char* der = context->pbCertEncoded;
    X509* certificate = d2i_X509(nullptr, &der, static_cast<long>(context->cbCertEncoded));
    if (!certificate) continue;
    X509_STORE_add_cert(store, certificate);  // a duplicate is no failure
    X509_free(certificate);
  }
  ::CertCloseStore(system, 0);
  return true;
}

std::string CacheKey(const std::string& file) {
  if (file.empty()) return std::string();
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!::GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data)) return file + "|missing";
  return file + "|" + std::to_string(data.nFileSizeLow) + "|" +
         std::to_string(data.ftLastWriteTime.dwLowDateTime) + "|" +
         std::to_string(data.ftLastWriteTime.dwHighDateTime);
}

// The store for that extra file, made on first use; null when the system
// store cannot be read. *fileLoaded says whether the extra file's
// certificates are in it.
X509_STORE* StoreFor(const std::string& file, bool* fileLoaded, bool* logFailure) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::string key = CacheKey(file);
  *fileLoaded = !file.empty() && key.find("|missing") == std::string::npos;
  auto found = g_stores.find(key);
  if (found != g_stores.end()) {
    *fileLoaded = found->second.fileLoaded;
    return found->second.store;
  }
  X509_STORE* store = X509_STORE_new();
  if (!store || !AddSystemRoots(store)) {
    if (store) X509_STORE_free(store);
    if (!g_failureLogged) *logFailure = g_failureLogged = true;
    return nullptr;
  }
  if (*fileLoaded && X509_STORE_load_file(store, file.c_str()) != 1) *fileLoaded = false;
  // As libcurl sets them on a store it fills itself.
  X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  g_stores[key] = {store, *fileLoaded};
  return store;
}

CURLcode UseStore(CURL*, void* context, void* store) {
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(context), static_cast<X509_STORE*>(store));
  return CURLE_OK;
}
}  // namespace

namespace SharedTrustStore {

void Apply(CURL* handle, const std::string& extraCaFile) {
  bool fileLoaded = false, logFailure = false;
  X509_STORE* store = StoreFor(extraCaFile, &fileLoaded, &logFailure);
  if (logFailure)
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "The system certificate store could not be kept; each connection loads it itself");
  if (!store) {
    curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
    if (!extraCaFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, extraCaFile.c_str());
    return;
  }
  curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, 0L);
  curl_easy_setopt(handle, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  // The file's certificates are in the store already; naming it keeps
  // connections and TLS sessions apart by trust setting. A file that could
  // not be read adds no trust, as before, and is not named.
  curl_easy_setopt(handle, CURLOPT_CAINFO,
                   fileLoaded ? extraCaFile.c_str() : static_cast<const char*>(nullptr));
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &UseStore);
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, store);
}

void Clear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto& entry : g_stores) X509_STORE_free(entry.second.store);
  g_stores.clear();
}

void SimulateFailure(bool fail) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_simulateFailure = fail;
  g_failureLogged = false;
}

int SystemStoreLoads() {
  return g_systemLoads.load();
}

}  // namespace SharedTrustStore
