// The cross-built libraries are the real ones: libcurl fetches a page from a
// loopback server, minizip writes an archive that reads back, and OpenSSL
// computes a known digest.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <openssl/evp.h>

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestPaths.h"

namespace {
// libcurl write callback: appends each chunk to the std::string given as CURLOPT_WRITEDATA and
// returns the full byte count, since returning less makes curl abort the transfer with a write
// error.
size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}
}  // namespace

TEST(ThirdPartyLibraries, CurlFetchesFromLoopbackServer) {
  // The handler echoes the request target into the body, so the body check later proves the path
  // and query reached the server unchanged.
  LoopbackHttpServer server([](const HttpRequestSeen& req) {
    HttpResponse r;
    r.headers.push_back({"Content-Type", "text/html"});
    r.body = "<html>hello " + req.target + "</html>";
    return r;
  });
  ASSERT_TRUE(server.Start());
  ASSERT_EQ(curl_global_init(CURL_GLOBAL_ALL), CURLE_OK);
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  std::string body;
  std::string url = server.BaseUrl() + "/ws/page?x=1";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tarnwick-test");
  EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
  // Stays 0 if curl_easy_getinfo fails, so the check for 200 also catches a transfer that never
  // got a status.
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  curl_global_cleanup();
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body, "<html>hello /ws/page?x=1</html>");
  auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Header("user-agent"), "Tarnwick-test");
  // The build carries TLS and compression support, as the transport needs.
  curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  EXPECT_TRUE(info->features & CURL_VERSION_SSL);
  EXPECT_TRUE(info->features & CURL_VERSION_LIBZ);
}

TEST(ThirdPartyLibraries, MinizipArchiveReadsBack) {
  TempFolder dir;
  std::string path = dir.File("pages.zip");
  // 5000 identical bytes deflate to far fewer, which lets the size comparison after reading back
  // tell real compression from a stored entry.
  const std::string content(5000, 'x');
  zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zf, nullptr);
  zip_fileinfo zi = {};
  ASSERT_EQ(zipOpenNewFileInZip(zf, "Header.txt", &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION),
            ZIP_OK);
  ASSERT_EQ(zipWriteInFileInZip(zf, content.data(), static_cast<unsigned>(content.size())), ZIP_OK);
  ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
  ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);

  // zipClose has already written the central directory, which unzOpen needs to find the entry.
  unzFile uf = unzOpen(path.c_str());
  ASSERT_NE(uf, nullptr);
  ASSERT_EQ(unzLocateFile(uf, "Header.txt", 0), UNZ_OK);
  unz_file_info info;
  ASSERT_EQ(unzGetCurrentFileInfo(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
  EXPECT_LT(info.compressed_size, info.uncompressed_size);  // really deflated
  ASSERT_EQ(unzOpenCurrentFile(uf), UNZ_OK);
  // The buffer is sized from the entry's header, and unzReadCurrentFile returns the bytes it read,
  // expected to be all 5000.
  std::string back(info.uncompressed_size, '\0');
  EXPECT_EQ(unzReadCurrentFile(uf, back.data(), static_cast<unsigned>(back.size())),
            static_cast<int>(content.size()));
  unzCloseCurrentFile(uf);
  unzClose(uf);
  EXPECT_EQ(back, content);
}

TEST(ThirdPartyLibraries, OpenSslDigest) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // The MD5 of the three bytes "abc" is a standard known value, and MD5 digests are 16 bytes.
  ASSERT_EQ(EVP_Digest("abc", 3, d, &size, EVP_md5(), nullptr), 1);
  ASSERT_EQ(size, 16u);
  // 32 hex digits plus the terminator: each snprintf with size 3 writes two digits and a NUL that
  // the next call overwrites, so the last call leaves the string terminated.
  char hex[33];
  for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", d[i]);
  EXPECT_STREQ(hex, "900150983cd24fb0d6963f7d28e17f72");
}
