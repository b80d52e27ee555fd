// The program update below the main window: the manifest's rules, the
// version order, the manifest and the setup program fetched from the fake
// site over HTTPS, the checks of size and SHA-256, the silent check's
// report and the progress window's counter.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

#include "auctions/ResultCodes.h"
#include "engine/http/HttpStream.h"
#include "features/update/DownloadProgressDlg.h"
#include "features/update/UpdateManifest.h"
#include "features/update/UpdateService.h"
#include "base/UiMessage.h"
#include "resources/resource.h"
#include "tests/features/FeaturesFixture.h"
#include "tests/support/FakeServicePages.h"
#include "tests/support/FakeUpdatePages.h"
#include "tests/support/TestPaths.h"

namespace {

// Builds a manifest with CRLF line ends and a leading comment line. The notes address defaults to
// a valid https address, so each case can vary a single field.
std::string Manifest(const std::string& version, const std::string& url, const std::string& size,
                     const std::string& sha,
                     const std::string& notes = "https://tarnwick.test/revisions.php") {
  return "# Tarnwick update\r\nversion=" + version + "\r\nurl=" + url + "\r\nsize=" + size +
         "\r\nsha256=" + sha + "\r\nnotes=" + notes + "\r\n";
}

// 64 lowercase hex digits, the hash form the reader accepts.
const std::string kGoodSha(64, 'a');

}  // namespace

TEST(UpdateManifest, ReadsEveryFieldAndRefusesWhatItCannotTrust) {
  UpdateManifest m;
  ASSERT_EQ(
      ParseUpdateManifest(
          Manifest("3.1.0", "https://x.test/Tw3Update.exe", "1500", "ABCDEF" + std::string(58, '0')), &m),
      kManifestOk);
  EXPECT_EQ(m.Version, "3.1.0");
  EXPECT_EQ(m.DownloadUrl, "https://x.test/Tw3Update.exe");
  EXPECT_EQ(m.Size, 1500);
  // A mixed-case hash is stored lowercased.
  EXPECT_EQ(m.Sha256, "abcdef" + std::string(58, '0'));
  EXPECT_EQ(m.NotesUrl, "https://tarnwick.test/revisions.php");

  struct Case {
    const char* name;
    std::string text;
    int result;
  } cases[] = {
      {"http download", Manifest("3.1", "http://x.test/a.exe", "10", kGoodSha), kManifestNotHttps},
      {"file download", Manifest("3.1", "file:///C:/a.exe", "10", kGoodSha), kManifestNotHttps},
      {"blank in address", Manifest("3.1", "https://x.test/a b.exe", "10", kGoodSha), kManifestNotHttps},
      {"no size", "version=3.1\nurl=https://x.test/a.exe\nsha256=" + kGoodSha + "\nnotes=https://n.test/",
       kManifestMissingField},
      {"no notes", "version=3.1\nurl=https://x.test/a.exe\nsize=1\nsha256=" + kGoodSha,
       kManifestMissingField},
      {"empty", "", kManifestMissingField},
      {"html page", "<html><body>Not found</body></html>", kManifestMissingField},
      {"zero size", Manifest("3.1", "https://x.test/a.exe", "0", kGoodSha), kManifestBadSize},
      {"negative size", Manifest("3.1", "https://x.test/a.exe", "-5", kGoodSha), kManifestBadSize},
      {"huge size", Manifest("3.1", "https://x.test/a.exe", "99999999999", kGoodSha), kManifestBadSize},
      {"short hash", Manifest("3.1", "https://x.test/a.exe", "10", "abc"), kManifestBadHash},
      {"hash not hex", Manifest("3.1", "https://x.test/a.exe", "10", std::string(64, 'g')), kManifestBadHash},
      {"bad version", Manifest("3.x", "https://x.test/a.exe", "10", kGoodSha), kManifestBadVersion},
      {"script notes", Manifest("3.1", "https://x.test/a.exe", "10", kGoodSha, "javascript:alert(1)"),
       kManifestBadNotes},
  };
  for (const Case& c : cases) {
    // Version is preset to "kept" and must survive every refusal, which shows a failed parse
    // leaves the output untouched.
    UpdateManifest untouched;
    untouched.Version = "kept";
    EXPECT_EQ(ParseUpdateManifest(c.text, &untouched), c.result) << c.name;
    EXPECT_EQ(untouched.Version, "kept") << c.name;
  }
}

TEST(UpdateManifest, VersionsCompareNumberByNumber) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"3.0.10", "3.0.9", 1}, {"3.0", "3.0.0.0", 0}, {"3.0.0.1", "3.0.0.2", -1},
      {"4", "3.9.9.9", 1},    {"junk", "0", 0},      {"3.0.0.1", "junk", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " " << c.b;
  UpdateManifest m;
  m.Version = "99.0";
  // Compares the manifest with the running program: "99.0" is newer, while the program's own
  // version is not.
  EXPECT_TRUE(IsNewerVersion(m));
  m.Version = GetProgramVersionText();
  EXPECT_FALSE(IsNewerVersion(m));
}

// The check's failure text: the code first, then what failed; a transfer's
// failure in the words of the result table's transport texts.
TEST(UpdateCheckFailure, SaysWhatFailedAfterTheCode) {
  const std::string address = "https://updates.test/manifest.txt";
  const std::string longAddress = "https://updates.test/" + std::string(300, 'm');
  struct Case {
    int result;
    std::string address;
    std::string text;
  } cases[] = {
      {7060, address,
       "Unable to check for program updates (7060): the update information could not be fetched from "
       "https://updates.test/manifest.txt (Comunication error SSL peer certificate or SSH remote key was not "
       "OK)"},
      {7007, address,
       "Unable to check for program updates (7007): the update information could not be fetched from "
       "https://updates.test/manifest.txt (Comunication error Couldn't connect to server)"},
      {7001, "http://updates.test/m",
       "Unable to check for program updates (7001): the update address is not a secure (https) address: "
       "http://updates.test/m"},
      {205, address,
       "Unable to check for program updates (205): the answer from https://updates.test/manifest.txt is not "
       "the update information"},
      {205, longAddress,
       "Unable to check for program updates (205): the answer from " + longAddress.substr(0, 200) +
           "... is not the update information"},
      // A code of no known kind keeps the bare text.
      {12, address, "Unable to check for program updates (12)"},
  };
  // With the transport's formatter installed, a transfer failure carries that formatter's text in
  // parentheses.
  SetTransportErrorFormatter(&FormatCommError);
  for (const Case& c : cases) EXPECT_EQ(UpdateCheckFailureText(c.result, c.address), c.text) << c.result;
  // Without the transport's texts the code and the address still tell it.
  SetTransportErrorFormatter(nullptr);
  EXPECT_EQ(UpdateCheckFailureText(7060, address),
            "Unable to check for program updates (7060): the update information could not be fetched from "
            "https://updates.test/manifest.txt");
  // Restores the formatter so later tests run with the same setup this test started with.
  SetTransportErrorFormatter(&FormatCommError);
}

TEST(DownloadProgress, CountsWholeKilobytesAndHoldsTheBarAtItsEnd) {
  CDownloadProgressDlg dialog(nullptr);
  ASSERT_TRUE(dialog.CreateWindowed());
  auto counter = [&] {
    char text[64] = {};
    ::GetDlgItemTextA(dialog.m_hWnd, IDC_UPDATE_COUNTER, text, sizeof(text));
    return std::string(text);
  };
  auto position = [&] {
    return static_cast<long>(::SendMessageA(dialog.GetDlgItem(IDC_UPDATE_PROGRESS), PBM_GETPOS, 0, 0));
  };
  // Sends kUiDataReceived with the byte count in the pointer argument, the way the download
  // reports each block it receives.
  auto block = [&](long bytes) {
    CUiMessage message;
    SendUiMessage(&message, dialog.m_hWnd, kUiDataReceived, reinterpret_cast<void*>(bytes), 0);
  };
  char status[64] = {};
  ::GetDlgItemTextA(dialog.m_hWnd, IDC_UPDATE_STATUS, status, sizeof(status));
  EXPECT_STREQ(status, "...");
  dialog.Start(1500);
  EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd));
  // Start sets the bar's range to the total in bytes: a total of 1500 gives a high limit of 1500.
  EXPECT_EQ(::SendMessageA(dialog.GetDlgItem(IDC_UPDATE_PROGRESS), PBM_GETRANGE, FALSE, 0), 1500);
  block(1000);
  // The counter shows whole kilobytes rounded down: 1000 bytes gives 0, and the 1500-byte total
  // gives 1500 / 1024 = 1.
  EXPECT_EQ(counter(), "0 of 1 (KB)");
  EXPECT_EQ(position(), 1000);
  block(500);
  EXPECT_EQ(counter(), "1 of 1 (KB)");
  EXPECT_EQ(position(), 1500);
  // Other codes change nothing.
  CUiMessage other;
  SendUiMessage(&other, dialog.m_hWnd, kUiRequestDone, reinterpret_cast<void*>(4096), 0);
  EXPECT_EQ(counter(), "1 of 1 (KB)");

  dialog.Start(2048);
  // A new Start resets the count, and 2048 bytes shows as 2 KB.
  EXPECT_EQ(counter(), "0 of 2 (KB)");
  block(4096);
  // More data than announced: the counter reads 4096 / 1024 = 4, while the bar stays at its end of
  // 2048.
  EXPECT_EQ(counter(), "4 of 2 (KB)");
  EXPECT_EQ(position(), 2048);
  dialog.SetStatusText("Downloading Tw3Update.exe");
  ::GetDlgItemTextA(dialog.m_hWnd, IDC_UPDATE_STATUS, status, sizeof(status));
  EXPECT_STREQ(status, "Downloading Tw3Update.exe");
  ::DestroyWindow(dialog.m_hWnd);
}

class UpdateServiceTest : public FeaturesFixture {
protected:
  void SetUp() override {
    FeaturesFixture::SetUp();
    RegisterDownloadPages(site);
    RegisterUpdatePages(site);
    // Points the manifest address at the fake site. The downloaded file goes into a temporary
    // folder.
    WriteProfileStringEx(kUpdateSection, kUpdateManifestKey, kFakeManifestUrl);
    target = folder.Path() + "\\Tw3Update.exe";
  }
  void TearDown() override {
    // Releases the hold on a verified download before the file is deleted.
    ReleaseVerifiedUpdate();
    ::DeleteFileA(target.c_str());
    FeaturesFixture::TearDown();
  }
  void Serve(const std::string& manifest) {
    site.WithState([&](FakeSiteState& s) {
      s.values["manifest"] = manifest;
      return 0;
    });
  }
  // With announced at -1, the headers promise the real size. Otherwise the headers promise
  // announced bytes while "download.short" sets how many bytes are actually sent.
  void ServeFile(size_t size, long announced = -1) {
    site.WithState([&](FakeSiteState& s) {
      s.values["download.size"] = std::to_string(announced >= 0 ? announced : static_cast<long>(size));
      if (announced >= 0)
        s.values["download.short"] = std::to_string(size);
      else
        s.values.erase("download.short");
      return 0;
    });
  }
  // Counts requests whose path starts with /download/, so a test can show that no download was
  // attempted.
  int DownloadRequests() {
    int n = 0;
    for (const FakeRequest& r : site.Requests())
      if (r.path.rfind("/download/", 0) == 0) ++n;
    return n;
  }
  // Builds the manifest directly, without the parser, with a version of "99.0" so it counts as
  // newer.
  UpdateManifest Announce(size_t size, const std::string& sha,
                          const std::string& url = "https://tarnwick.test/download/Tw3Update.exe") {
    UpdateManifest m;
    m.Version = "99.0";
    m.DownloadUrl = url;
    m.Size = static_cast<long long>(size);
    m.Sha256 = sha;
    m.NotesUrl = "https://tarnwick.test/revisions.php";
    return m;
  }

  TempFolder folder;
  std::string target;
};

TEST_F(UpdateServiceTest, ManifestComesOverHttpsAndAnythingElseIsRefused) {
  Serve(Manifest("99.1", "https://tarnwick.test/download/a.exe", "1500", kGoodSha));
  UpdateManifest m;
  ASSERT_EQ(FetchUpdateManifest(settings.get(), &m), 0);
  EXPECT_EQ(m.Version, "99.1");
  EXPECT_EQ(m.Size, 1500);
  ASSERT_FALSE(site.Requests().empty());
  // The last request the fake site saw, which is the manifest fetch, came over https.
  EXPECT_TRUE(site.Requests().back().https);

  struct Case {
    const char* name;
    std::string manifest;  // "" = none (404)
    int result;
  } cases[] = {
      {"missing", "", kUpdateManifestUnreadable},
      {"http download", Manifest("99.1", "http://tarnwick.test/download/a.exe", "1500", kGoodSha),
       kUpdateManifestUnreadable},
      {"malformed", "version 99\nurl https://tarnwick.test/a.exe", kUpdateManifestUnreadable},
  };
  for (const Case& c : cases) {
    site.WithState([&](FakeSiteState& s) {
      if (c.manifest.empty())
        s.values.erase("manifest");
      else
        s.values["manifest"] = c.manifest;
      return 0;
    });
    UpdateManifest kept;
    EXPECT_EQ(FetchUpdateManifest(settings.get(), &kept), c.result) << c.name;
    // Each failure leaves the output manifest empty.
    EXPECT_TRUE(kept.Version.empty()) << c.name;
  }

  // A manifest address that is not https is never asked.
  site.ClearRequests();
  WriteProfileStringEx(kUpdateSection, kUpdateManifestKey, "http://tarnwick.test/update/manifest.txt");
  EXPECT_EQ(FetchUpdateManifest(settings.get(), &m), kUpdateAddressRefused);
  // The fake site saw no request at all.
  EXPECT_TRUE(site.Requests().empty());
}

TEST_F(UpdateServiceTest, DownloadKeepsOnlyAFileWhoseSizeAndHashMatch) {
  const std::string bytes = FakeDownloadBytes(1500);
  ServeFile(1500);
  // Success returns 0 and leaves exactly the served bytes in the file.
  ASSERT_EQ(DownloadUpdateFile(nullptr, Announce(1500, FakeSha256(bytes)), target, settings.get()), 0);
  EXPECT_EQ(ReadWholeFile(target), bytes);
  // Checked and held: nobody may write it before it is started.
  HANDLE writer = ::CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  // Even with full sharing a write open fails, until ReleaseVerifiedUpdate lifts the hold.
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
  ReleaseVerifiedUpdate();

  struct Case {
    const char* name;
    size_t served;   // bytes the site sends
    long announced;  // bytes the site's headers promise (-1 as served)
    size_t manifestSize;
    std::string sha;
    int result;
  } cases[] = {
      {"wrong hash", 1500, -1, 1500, FakeSha256(FakeDownloadBytes(1499) + "!"), kUpdateChecksumMismatch},
      {"short body", 700, -1, 1500, FakeSha256(bytes), kUpdateSizeMismatch},
      {"longer body", 2000, -1, 1500, FakeSha256(bytes), kUpdateSizeMismatch},
  };
  for (const Case& c : cases) {
    ServeFile(c.served, c.announced);
    // "old" is written first, so each failure has to remove an existing file, not just avoid
    // creating one.
    WriteWholeFile(target, "old");
    EXPECT_EQ(DownloadUpdateFile(nullptr, Announce(c.manifestSize, c.sha), target, settings.get()), c.result)
        << c.name;
    EXPECT_EQ(::GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES) << c.name;
  }

  // A page that is not there: the error page is never kept as the file.
  site.ClearRequests();
  const int missing = DownloadUpdateFile(
      nullptr, Announce(1500, FakeSha256(bytes), "https://tarnwick.test/nothing/Tw3Update.exe"), target,
      settings.get());
  // A missing page gives 7022, and the failure text ends with that code in parentheses.
  EXPECT_EQ(missing, 7022);
  EXPECT_EQ(DownloadFailureText(missing), "Download failed. Please try again (7022)");
  EXPECT_EQ(::GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);

  // An http address is refused before anything is asked.
  site.ClearRequests();
  EXPECT_EQ(
      DownloadUpdateFile(nullptr, Announce(1500, FakeSha256(bytes), "http://tarnwick.test/download/a.exe"),
                         target, settings.get()),
      kUpdateAddressRefused);
  // No request was made under /download/.
  EXPECT_EQ(DownloadRequests(), 0);
  EXPECT_EQ(::GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(UpdateServiceTest, SilentCheckReportsOnlyANewerVersion) {
  HWND window = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Removes at most one WM_APP + 77 message for this window and checks that it carries the 714 and
  // 1 given to StartSilent.
  auto posted = [&] {
    MSG msg;
    return ::PeekMessageA(&msg, window, WM_APP + 77, WM_APP + 77, PM_REMOVE) != 0 && msg.wParam == 714 &&
           msg.lParam == 1;
  };
  CUpdateChecker checker;
  Serve(Manifest("99.2", "https://tarnwick.test/download/a.exe", "10", kGoodSha));
  ASSERT_TRUE(checker.StartSilent(window, WM_APP + 77, 714, 1, settings.get()));
  // Waits for the background check to finish, so any message it posts is already in the queue.
  checker.Wait();
  EXPECT_TRUE(posted());
  UpdateManifest found;
  ASSERT_TRUE(checker.TakeFinding(&found));
  EXPECT_EQ(found.Version, "99.2");
  // A finding can be taken only once.
  EXPECT_FALSE(checker.TakeFinding(&found));

  // The same version as the program's, or an unreadable manifest: nothing.
  for (const std::string& manifest :
       {Manifest(GetProgramVersionText(), "https://tarnwick.test/download/a.exe", "10", kGoodSha),
        std::string("garbage")}) {
    Serve(manifest);
    ASSERT_TRUE(checker.StartSilent(window, WM_APP + 77, 714, 1, settings.get()));
    checker.Wait();
    // For the program's own version or an unreadable manifest, nothing is posted and nothing can
    // be taken.
    EXPECT_FALSE(posted());
    EXPECT_FALSE(checker.TakeFinding(&found));
  }
  ::DestroyWindow(window);
}
