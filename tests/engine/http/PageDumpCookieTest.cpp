// Page dumps never hold a session: the cookie values of Set-Cookie answers
// and Cookie headers are blanked, their names kept, whether they come from a
// real transfer's answer or from the texts a request adds.
#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <map>

#include "base/SyncObjects.h"
#include "engine/http/CredentialRedaction.h"
#include "engine/http/HttpStream.h"
#include "engine/http/PageDump.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/TestPaths.h"

namespace {

// Reads every entry of a zip archive into a map keyed by entry name; if the archive cannot be
// opened, the map comes back empty, so the lookups in the tests then find empty text.
std::map<std::string, std::string> ReadArchive(const std::string& path) {
  std::map<std::string, std::string> entries;
  unzFile uf = unzOpen(path.c_str());
  if (!uf) return entries;
  for (int r = unzGoToFirstFile(uf); r == UNZ_OK; r = unzGoToNextFile(uf)) {
    char name[256];
    unz_file_info info;
    // Entry names longer than the 255 characters that fit the buffer are cut, but the short names
    // used here always fit.
    unzGetCurrentFileInfo(uf, &info, name, sizeof(name), nullptr, 0, nullptr, 0);
    std::string data(info.uncompressed_size, '\0');
    unzOpenCurrentFile(uf);
    // The buffer is sized from the recorded uncompressed size, so one read inflates the whole
    // entry; empty entries are skipped so that no read gets a zero length.
    if (!data.empty()) unzReadCurrentFile(uf, data.data(), static_cast<unsigned>(data.size()));
    unzCloseCurrentFile(uf);
    entries[name] = data;
  }
  unzClose(uf);
  return entries;
}

// Runs a real transfer against the local fake site, so the page dump is built from a true answer
// with live Set-Cookie headers rather than from hand-written text.
class PageDumpCookieTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The sync objects get a name unique to this process, so parallel test runs do not share them;
    // this and the curl global setup must succeed before any stream is used.
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects((".dump" + std::to_string(::GetCurrentProcessId())).c_str()),
              0);
    ASSERT_EQ(InitCurlGlobal(), 0);
    ASSERT_TRUE(site.Start());
    // The fake sign-in answer sets two cookies, one with a Domain attribute and one without, so
    // both Set-Cookie forms reach the dump.
    site.On("", "/ws/eBayISAPI.dll", [](const FakeRequest&, FakeSiteState&) {
      FakeResponse answer = FakeResponse::Html("<html>signed in</html>");
      answer.SetCookie("ebaysession", "S3ss10nT0ken", ".ebay.com");
      answer.SetCookie("nonsession", "N0nS3ss10n");
      return answer;
    });
    // The site's CA file and connect-to entries let the stream reach the fake site under the real
    // host names over TLS.
    CTransportOptions options;
    options.tempFolder = temp.Path();
    options.extraCaFile = site.CaFile();
    options.connectTo = site.ConnectToEntries();
    stream.SetOptions(options);
    stream.SetCookieUser("Default", comm.Path().c_str());
  }
  // Teardown runs in the reverse order of SetUp: the site stops before curl and the sync objects
  // are released.
  void TearDown() override {
    site.Stop();
    CleanupCurlGlobal();
    GetSyncObjects().CloseSyncObjects();
  }

  TempFolder temp;
  TempFolder comm;
  FakeAuctionSite site;
  CHttpStream stream;
  CStreamRequest request;
};

}  // namespace

TEST_F(PageDumpCookieTest, SignInAnswerIsDumpedWithoutItsCookieValues) {
  request.PrepareStream(nullptr, "anna", 2, nullptr);
  request.url = "https://signin.ebay.com/ws/eBayISAPI.dll?SignInWelcome";
  request.postBody = "userid=anna&pass=s3cret";
  // The request's added text carries a Cookie header with two pairs, so the per-stream header
  // entry is checked for a blanked multi-pair Cookie line.
  request.extraText = "Cookie: ebaysession=Old5ess10n; dp1=Pr3fs\r\n";
  ASSERT_EQ(stream.Perform(request), 0);
  // The transport keeps the answer headers: the session is in the page.
  ASSERT_NE(request.response.find("S3ss10nT0ken"), std::string::npos);

  CPageDump dump;
  dump.SetTarget(temp.Path(), "1");
  dump.Reset(712);
  // Text appended here lands in the dump's Header.txt, apart from the per-stream entries.
  dump.AppendExtra("Cookie: ebaysession=Old5ess10n\r\n");
  // The transfer's header and page are written into the first dump stream, which therefore gets
  // the 000 prefix.
  request.Describe(dump.AddStream());
  ASSERT_EQ(dump.SavePageDump("SignIn0"), 1);

  const std::string path = temp.File("SignIn0.zip");
  auto entries = ReadArchive(path);
  const std::string& page = entries["000Stream1.html"];
  // The cookie names and the following attribute separator survive; only the values become five
  // asterisks.
  EXPECT_NE(page.find("Set-Cookie: ebaysession=*****; "), std::string::npos) << page;
  EXPECT_NE(page.find("Set-Cookie: nonsession=*****"), std::string::npos) << page;
  EXPECT_NE(page.find("<html>signed in</html>"), std::string::npos);
  EXPECT_NE(entries["000Header.txt"].find("Cookie: ebaysession=*****; dp1=*****\r\n"), std::string::npos);
  EXPECT_NE(entries["Header.txt"].find("Cookie: ebaysession=*****\r\n"), std::string::npos);
  // The raw archive bytes are searched as well as each inflated entry, for the three cookie
  // values, the sent cookie value and the posted password.
  const std::string archive = ReadWholeFile(path);
  for (const char* secret : {"S3ss10nT0ken", "N0nS3ss10n", "Old5ess10n", "Pr3fs", "s3cret"}) {
    for (const auto& [name, text] : entries) EXPECT_EQ(text.find(secret), std::string::npos) << name;
    EXPECT_EQ(archive.find(secret), std::string::npos) << secret;
  }
}

// From the table, both header names match in any letter case and only at the start of a line, with
// or without a space after the colon; a Set-Cookie keeps its attributes and blanks just the first
// value, while a Cookie line blanks every pair.
TEST(CookieRedaction, Table) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Set-Cookie: s=abc; Path=/; HttpOnly\r\n", "Set-Cookie: s=*****; Path=/; HttpOnly\r\n"},
      {"set-cookie:s=abc", "set-cookie:s=*****"},
      {"HTTP/1.1 200 OK\r\nSET-COOKIE: a=1; Domain=.ebay.com\r\nX: y\r\n",
       "HTTP/1.1 200 OK\r\nSET-COOKIE: a=*****; Domain=.ebay.com\r\nX: y\r\n"},
      {"Cookie: a=1; b=2;c=\r\n", "Cookie: a=*****; b=*****;c=*****\r\n"},
      {"Cookie: flag\n", "Cookie: flag\n"},
      {"Set-Cookie:\r\n", "Set-Cookie:\r\n"},
      {"X-Cookie: a=1\r\nMyCookie: b=2", "X-Cookie: a=1\r\nMyCookie: b=2"},
      {"<p>Cookie: a=1</p>", "<p>Cookie: a=1</p>"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RedactCookieHeaders(c.in), c.out) << c.in;
  // This combines credential fields and cookie headers in one pass: the pass value and the cookie
  // value are both blanked.
  EXPECT_EQ(RedactForDump("pass=x\r\nCookie: k=v"), "pass=*****\r\nCookie: k=*****");
}
