// The fake site's update pages on "tarnwick.test": the manifest at
// "/update/manifest.txt" (values["manifest"], 404 while unset) and the setup
// program at "/update/Tw3Update.exe" (values["update.file"], 404 while
// unset). The download route of FakeServicePages serves pattern bytes.
#pragma once
#include <string>

class FakeAuctionSite;

constexpr const char* kFakeManifestUrl = "https://tarnwick.test/update/manifest.txt";
constexpr const char* kFakeUpdateFileUrl = "https://tarnwick.test/update/Tw3Update.exe";

void RegisterUpdatePages(FakeAuctionSite& site);
// A manifest text with these fields.
std::string MakeFakeManifest(const std::string& version, const std::string& url, long long size,
                             const std::string& sha256,
                             const std::string& notes = "https://tarnwick.test/revisions.php");
// The SHA-256 of bytes as 64 lower-case hex digits.
std::string FakeSha256(const std::string& bytes);
