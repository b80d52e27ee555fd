/*
 * Checks update manifests and downloaded files. ParseUpdateManifest splits the text into trimmed
 * key=value lines and keeps the five known keys: keys ignore case, the last of a repeated key
 * wins, and unknown keys are ignored. It then checks each field in turn and copies the result to
 * out only when all pass. CompareVersions orders dotted numbers through IsVersionText and
 * VersionParts. FileMatchesManifest compares the size first and only then hashes the file with
 * OpenSSL's EVP digest calls.
 */
#include "features/update/UpdateManifest.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/Win.h"

namespace {

std::string Trim(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return text.size() > n && _strnicmp(text.c_str(), prefix, n) == 0;
}

// A web address without blanks, controls or quotes after the scheme.
bool IsCleanAddress(const std::string& text) {
  for (unsigned char c : text)
    if (c <= ' ' || c >= 0x7F || c == '"') return false;
  return true;
}

std::vector<long> VersionParts(const std::string& text) {
  std::vector<long> parts;
  // Invalid text becomes the single part 0, so "abc" equals "0" and is below "0.1".
  if (!IsVersionText(text)) return {0};
  size_t at = 0;
  // Using <= lets the last part, which has no dot after it, be read: "3.1" yields 3 then 1, and at
  // ends at 4.
  while (at <= text.size()) {
    size_t dot = text.find('.', at);
    if (dot == std::string::npos) dot = text.size();
    parts.push_back(std::strtol(text.substr(at, dot - at).c_str(), nullptr, 10));
    at = dot + 1;
  }
  return parts;
}

}  // namespace

bool IsVersionText(const std::string& text) {
  if (text.empty() || text.size() > 40) return false;
  // Each part may have at most nine digits, which keeps it inside a 32-bit long for strtol; a
  // tenth digit fails the text.
  int parts = 1, digits = 0;
  for (char c : text) {
    if (c == '.') {
      if (digits == 0) return false;
      ++parts;
      digits = 0;
    } else if (std::isdigit(static_cast<unsigned char>(c)) && digits < 9) {
      ++digits;
    } else {
      return false;
    }
  }
  // Rejects a trailing dot ("3.") and more than four parts; a leading or doubled dot was already
  // rejected in the loop.
  return digits > 0 && parts <= 4;
}

int CompareVersions(const std::string& a, const std::string& b) {
  std::vector<long> x = VersionParts(a), y = VersionParts(b);
  const size_t n = x.size() > y.size() ? x.size() : y.size();
  // The shorter list is padded with zeros, so "3.1" equals "3.1.0".
  x.resize(n, 0);
  y.resize(n, 0);
  for (size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

int ParseUpdateManifest(const std::string& text, UpdateManifest* out) {
  UpdateManifest m;
  bool haveVersion = false, haveUrl = false, haveSize = false, haveHash = false, haveNotes = false;
  std::string sizeText;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text.substr(at, end - at));
    // After the last line, at moves past the end, which stops the loop; for "\r\n" line ends, Trim
    // removes the '\r'.
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = Trim(line.substr(0, equals));
    // Only the first '=' splits the line, so a value such as an address with a query may itself
    // contain '='.
    const std::string value = Trim(line.substr(equals + 1));
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key == "version") {
      m.Version = value;
      haveVersion = true;
    } else if (key == "url") {
      m.DownloadUrl = value;
      haveUrl = true;
    } else if (key == "size") {
      sizeText = value;
      haveSize = true;
    } else if (key == "sha256") {
      m.Sha256 = value;
      haveHash = true;
    } else if (key == "notes") {
      m.NotesUrl = value;
      haveNotes = true;
    }
  }
  if (!haveVersion || !haveUrl || !haveSize || !haveHash || !haveNotes) return kManifestMissingField;
  if (!IsVersionText(m.Version)) return kManifestBadVersion;
  // The file is started after the program ends: it comes only from a
  // verified peer.
  if (!StartsWithNoCase(m.DownloadUrl, "https://") || m.DownloadUrl.size() <= 8 ||
      !IsCleanAddress(m.DownloadUrl))
    return kManifestNotHttps;
  // At most twelve digits keeps strtoll far from overflow before the range check; the digit loop
  // also rejects a sign.
  if (sizeText.empty() || sizeText.size() > 12) return kManifestBadSize;
  for (char c : sizeText)
    if (!std::isdigit(static_cast<unsigned char>(c))) return kManifestBadSize;
  m.Size = std::strtoll(sizeText.c_str(), nullptr, 10);
  if (m.Size <= 0 || m.Size > kMaxUpdateSize) return kManifestBadSize;
  if (m.Sha256.size() != 64) return kManifestBadHash;
  for (char& c : m.Sha256) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return kManifestBadHash;
    // Kept in lower case to match the form that Sha256OfFile produces.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (!(StartsWithNoCase(m.NotesUrl, "https://") || StartsWithNoCase(m.NotesUrl, "http://")) ||
      !IsCleanAddress(m.NotesUrl))
    return kManifestBadNotes;
  *out = m;
  return kManifestOk;
}

std::string Sha256OfFile(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::string();
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1;
  char block[65536];
  size_t n;
  while (ok && (n = std::fread(block, 1, sizeof(block), file)) > 0)
    ok = EVP_DigestUpdate(context, block, n) == 1;
  // A read error ends the loop just as the end of the file does; ferror tells them apart, so a
  // partial read never yields a hash.
  if (std::ferror(file)) ok = false;
  std::fclose(file);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (ok) ok = EVP_DigestFinal_ex(context, digest, &length) == 1;
  if (context != nullptr) EVP_MD_CTX_free(context);
  if (!ok) return std::string();
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(two, sizeof(two), "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

bool FileMatchesManifest(const std::string& path, long long size, const std::string& sha256) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  // Joins the two 32-bit halves into the full size, so files over 4 GB compare correctly.
  const long long actual = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  if (actual != size) return false;
  const std::string hash = Sha256OfFile(path);
  return !hash.empty() && _stricmp(hash.c_str(), sha256.c_str()) == 0;
}
