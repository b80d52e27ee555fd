// The update manifest: the small text file, fetched over HTTPS from the
// maker's address (a test start may name another in "Options\Update"
// "ManifestUrl"), that tells which version
// of the program is current, where its setup program is (https only), how
// many bytes it has, its SHA-256 and where the notes of the version are.
// One "key=value" per line; blank lines and lines starting with '#' are
// skipped. Pure functions; any thread.
#pragma once
#include <string>

#include "settings/TestRouting.h"

// The maker's manifest; the "ManifestUrl" setting's default.
constexpr const char* kDefaultUpdateManifestUrl = "https://www.tarnwick.example/update/tw3update.txt";
constexpr const char* kUpdateSection = kUpdateManifestSection;
constexpr const char* kUpdateManifestKey = kUpdateManifestEntry;
// The setup program's name in the data root folder.
constexpr const char* kUpdateFileName = "Tw3Update.exe";
// A setup program larger than this is not believed.
constexpr long long kMaxUpdateSize = 512LL * 1024 * 1024;

struct UpdateManifest {
  std::string Version;      // "version": dotted numbers, "3.1.0"
  std::string DownloadUrl;  // "url": https
  long long Size = 0;       // "size": bytes, 1 .. kMaxUpdateSize
  std::string Sha256;       // "sha256": 64 hex digits, kept in lower case
  std::string NotesUrl;     // "notes": http or https
};

enum UpdateManifestError : int {
  kManifestOk = 0,
  kManifestMissingField = 1,
  kManifestBadVersion = 2,
  kManifestNotHttps = 3,
  kManifestBadSize = 4,
  kManifestBadHash = 5,
  kManifestBadNotes = 6,
};

// Reads a manifest; kManifestOk with every field checked, else the first
// fault found (out is then left as it was).
int ParseUpdateManifest(const std::string& text, UpdateManifest* out);

// Compares dotted version numbers ("3.0.10" > "3.0.9"; missing parts are 0):
// -1, 0 or 1. Texts that are not dotted numbers compare as "0".
int CompareVersions(const std::string& a, const std::string& b);
// Whether the text is one to four dotted numbers.
bool IsVersionText(const std::string& text);

// The SHA-256 of a file as 64 lower-case hex digits; empty when the file
// cannot be read.
std::string Sha256OfFile(const std::string& path);
// Whether the file has exactly size bytes and that SHA-256.
bool FileMatchesManifest(const std::string& path, long long size, const std::string& sha256);
