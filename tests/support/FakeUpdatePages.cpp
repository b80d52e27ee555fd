/*
 * Serves the update manifest and the setup file from values in the fake site's state. It also
 * builds what tests put there: a manifest text and the SHA-256 hex of a file's bytes.
 */
#include "tests/support/FakeUpdatePages.h"

#include <openssl/evp.h>

#include <cstdio>

#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeServicePages.h"

void RegisterUpdatePages(FakeAuctionSite& site) {
  // serve builds one handler per key. Key and type are string literals, so the captured pointers
  // stay valid. count is checked before values[] is read, so an unset key gives 404 rather than an
  // empty body.
  auto serve = [](const char* key, const char* type) {
    return [key, type](const FakeRequest&, FakeSiteState& state) {
      if (!state.values.count(key)) return FakeResponse::NotFound();
      FakeResponse r;
      r.body = state.values[key];
      r.AddHeader("Content-Type", type);
      return r;
    };
  };
  site.On(kFakeWebSnipeHost, "/update/manifest.txt", serve("manifest", "text/plain"));
  site.On(kFakeWebSnipeHost, "/update/Tw3Update.exe", serve("update.file", "application/octet-stream"));
}

std::string MakeFakeManifest(const std::string& version, const std::string& url, long long size,
                             const std::string& sha256, const std::string& notes) {
  return "# Tarnwick update\r\nversion=" + version + "\r\nurl=" + url + "\r\nsize=" + std::to_string(size) +
         "\r\nsha256=" + sha256 + "\r\nnotes=" + notes + "\r\n";
}

std::string FakeSha256(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  char two[3];
  // Each byte becomes two hex digits, so SHA-256's 32 bytes give 64 characters. The buffer two
  // also holds the NUL that snprintf writes.
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(two, sizeof(two), "%02x", digest[i]);
    hex += two;
  }
  return hex;
}
