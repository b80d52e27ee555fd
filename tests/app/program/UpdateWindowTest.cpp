// The main window's program update against the fake site (manifest and
// setup program over HTTPS): the silent check only sets the news link, the
// interactive check asks first and downloads nothing when cancelled, a
// failed or tampered download is reported and leaves the program running;
// and with the real tarnwick.exe the checked setup program starts after the
// program has ended, a tampered one never.
#include <gtest/gtest.h>

#include <string>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionFileGate.h"
#include "engine/http/HttpStream.h"
#include "features/update/UpdateService.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "system/StringResource.h"
#include "base/SafeText.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/app/program/ProgramHarness.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeServicePages.h"
#include "tests/support/FakeUpdatePages.h"
#include "tests/support/FolderBlockedByFile.h"
#include "tests/support/GateHolder.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"
#include "tests/support/SiteRouting.h"

namespace {

int UpdateRequests(FakeAuctionSite& site, const char* prefix) {
  int n = 0;
  for (const FakeRequest& r : site.Requests())
    if (r.path.rfind(prefix, 0) == 0) ++n;
  return n;
}

bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class UpdateWindowTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_EQ(InitCurlGlobal(), 0);
    ASSERT_TRUE(site.Start());
    RegisterDownloadPages(site);
    RegisterUpdatePages(site);
    // The window's start reads the options again: the routing goes in there.
    WriteSiteRouting(site);
    UseSiteRouting(GetAppSettings(), site);
    WriteProfileStringEx(kUpdateSection, kUpdateManifestKey, kFakeManifestUrl);
    // No check of the window's own start beside the ones a test makes: an
    // earlier test's save may have stored the option on, its default.
    WriteProfileIntEx("Options\\General", "AutoUpdateOnStart", 0);
    target = GetUpdateTargetPath();
    ::DeleteFileA(target.c_str());
  }
  void TearDown() override {
    if (dlg != nullptr) dlg->UpdateChecker().Wait();
    MainWindowTest::TearDown();
    ReleaseVerifiedUpdate();
    ::DeleteFileA(target.c_str());
    DeleteProfileValueEx(kUpdateSection, kUpdateManifestKey);
    // The routing to this test's fake site must not outlive it: later tests
    // of the process read the options again.
    ForgetSiteRouting();
    site.Stop();
    CleanupCurlGlobal();
  }
  void Announce(const std::string& version, const std::string& bytes, const std::string& sha) {
    site.WithState([&](FakeSiteState& state) {
      state.values["manifest"] =
          MakeFakeManifest(version, kFakeUpdateFileUrl, static_cast<long long>(bytes.size()), sha);
      state.values["update.file"] = bytes;
      return 0;
    });
  }
  // Opens the window with the what's-new question answered by answerWhatsNew.
  void OpenWithQuestion() {
    Open();
    dlg->UpdateChecker().RunWhatsNew = [this](HWND, const UpdateManifest& manifest) {
      asked.push_back(manifest.Version);
      return whatsNewAnswer;
    };
  }

  // The options file and the settings object are put back afterwards.
  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  std::string target;
  std::vector<std::string> asked;
  INT_PTR whatsNewAnswer = IDCANCEL;
};

}  // namespace

TEST_F(UpdateWindowTest, SilentCheckOnlySetsTheNewsLink) {
  Announce("99.5", "setup", FakeSha256("setup"));
  OpenWithQuestion();
  EXPECT_TRUE(dlg->GetNewsText().empty());
  ::PostMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventUpdateCheck, 0);
  ASSERT_TRUE(PumpUntil([&] { return !dlg->GetNewsText().empty(); }, 20000));
  EXPECT_NE(dlg->GetNewsText().find("New version 99.5 is available"), std::string::npos);
  EXPECT_NE(dlg->GetNewsText().find("https://tarnwick.test/revisions.php"), std::string::npos);
  EXPECT_EQ(dlg->GetNewsTip(), LoadStringResource(IDS_UPDATE_NEWS_TIP));
  EXPECT_EQ(dlg->GetNewsTip(), "Click on \"Check for program updates\" button to download new version.");
  Pump(200);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(UpdateRequests(site, "/update/Tw3Update.exe"), 0);
  EXPECT_FALSE(IsGone());
}

TEST_F(UpdateWindowTest, SilentCheckWithoutNewerVersionChangesNothing) {
  Announce(GetProgramVersionText(), "setup", FakeSha256("setup"));
  OpenWithQuestion();
  ::PostMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventUpdateCheck, 0);
  ASSERT_TRUE(PumpUntil([&] { return UpdateRequests(site, "/update/manifest.txt") == 1; }, 20000));
  dlg->UpdateChecker().Wait();
  Pump(200);
  EXPECT_TRUE(dlg->GetNewsText().empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(UpdateWindowTest, InteractiveCheckAsksAndCancelDownloadsNothing) {
  Announce("99.5", "setup", FakeSha256("setup"));
  OpenWithQuestion();
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_CHECK_UPDATES, 0);
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsUpdateWorkRunning(); }, 60000));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "99.5");
  EXPECT_FALSE(dlg->GetNewsText().empty());
  EXPECT_EQ(UpdateRequests(site, "/update/Tw3Update.exe"), 0);
  EXPECT_FALSE(Exists(target));
  EXPECT_FALSE(IsGone());

  // Nothing newer: said so, nothing asked.
  Announce(GetProgramVersionText(), "setup", FakeSha256("setup"));
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_CHECK_UPDATES, 0);
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsUpdateWorkRunning(); }, 60000));
  EXPECT_EQ(asked.size(), 1u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "No updates were found");
}

TEST_F(UpdateWindowTest, FailedOrTamperedDownloadIsReportedAndTheProgramRunsOn) {
  struct Case {
    const char* name;
    bool serveFile;
    std::string sha;
    std::string box;
  } cases[] = {
      {"tampered", true, FakeSha256("other bytes"),
       "The downloaded update does not match its published checksum and was deleted."},
      {"missing", false, FakeSha256("setup program"), "Download failed. Please try again (7022)"},
  };
  OpenWithQuestion();
  whatsNewAnswer = IDOK;
  for (const Case& c : cases) {
    boxes.clear();
    Announce("99.5", "setup program", c.sha);
    if (!c.serveFile) site.WithState([](FakeSiteState& s) { return s.values.erase("update.file"); });
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_CHECK_UPDATES, 0);
    ASSERT_TRUE(PumpUntil([&] { return !dlg->IsUpdateWorkRunning() && !boxes.empty(); }, 60000)) << c.name;
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0], c.box) << c.name;
    EXPECT_FALSE(Exists(target)) << c.name;
    EXPECT_FALSE(IsGone()) << c.name;
    EXPECT_FALSE(dlg->IsClosing()) << c.name;
  }
}

// The backup before the download keeps the auctions safe from the new
// version. One that cannot be made is told with its reason, and the user
// chooses: No downloads nothing, Yes downloads as before. Not made because
// a plain file stands where the backup folder was, or because another
// thread holds the auction file past the window's wait.
TEST_F(UpdateWindowTest, ABackupThatCannotBeMadeIsToldAndTheUserChoosesWhetherToDownload) {
  OpenWithQuestion();
  whatsNewAnswer = IDOK;
  ASSERT_EQ(GetAuctionFile().SaveFile(1).Code(), 0);
  const std::string folder = GetAppSettings().GetBackupFolder();
  const FolderBlockedByFile blocked(folder);
  ASSERT_TRUE(blocked.Blocked());
  struct PutBack {
    ~PutBack() { CAuctionFileGate::SetUiWaitMs(CAuctionFileGate::kUiWaitMs); }
  } putBack;
  CAuctionFileGate::SetUiWaitMs(1500);
  const std::string notMade =
      "No backup of the auction file " + GetAuctionFile().GetFileName() + " was made: ";
  const struct {
    const char* name;
    bool gateHeld;
    int answer;
    int downloadsSoFar;
    std::string told;
  } cases[] = {
      {"not copied, no", false, IDNO, 0, notMade + "it could not be copied into " + folder},
      {"not copied, yes", false, IDYES, 1, notMade + "it could not be copied into " + folder},
      {"file busy, no", true, IDNO, 1, notMade + "the auction file is in use by " + GateHolder::kName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    answer = c.answer;
    GateHolder holder;
    if (c.gateHeld) holder.Start();
    // A download that runs ends in its own box: the file does not match.
    Announce("99.5", "setup program", FakeSha256("other bytes"));
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_CHECK_UPDATES, 0);
    const size_t expected = c.answer == IDYES ? 2u : 1u;
    ASSERT_TRUE(PumpUntil([&] { return !dlg->IsUpdateWorkRunning() && boxes.size() >= expected; }, 60000));
    holder.Stop();
    Pump(200);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find(c.told), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Download the update all the same?"), std::string::npos) << boxes[0];
    EXPECT_EQ(UpdateRequests(site, "/update/Tw3Update.exe"), c.downloadsSoFar);
    EXPECT_EQ(boxes.size(), expected);
    EXPECT_FALSE(Exists(target));
    EXPECT_FALSE(IsGone());
  }
}

// A check that fails says what failed, after its code: the address that is
// not https, the answer that is no manifest, the transfer that broke off.
TEST_F(UpdateWindowTest, AFailedCheckSaysWhatFailedAndKeepsTheCode) {
  const std::string plain = "http://tarnwick.test/update/manifest.txt";
  struct Case {
    const char* name;
    std::string address;
    FakeFault fault;
    std::string box;  // the whole text, or its start when transport is set
    bool transport;
  } cases[] = {
      {"not https", plain, FakeFault::None,
       "Unable to check for program updates (7001): the update address is not a secure (https) address: " +
           plain,
       false},
      {"no manifest", kFakeManifestUrl, FakeFault::None,
       std::string("Unable to check for program updates (205): the answer from ") + kFakeManifestUrl +
           " is not the update information",
       false},
      {"connection reset", kFakeManifestUrl, FakeFault::Reset,
       std::string("the update information could not be fetched from ") + kFakeManifestUrl +
           " (Comunication error ",
       true},
  };
  OpenWithQuestion();
  for (const Case& c : cases) {
    boxes.clear();
    site.ClearFault();
    if (c.fault != FakeFault::None) site.SetFault(c.fault, 0, "/update/manifest.txt");
    WriteProfileStringEx(kUpdateSection, kUpdateManifestKey, c.address.c_str());
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_CHECK_UPDATES, 0);
    ASSERT_TRUE(PumpUntil([&] { return !dlg->IsUpdateWorkRunning() && !boxes.empty(); }, 60000)) << c.name;
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    if (!c.transport) {
      EXPECT_EQ(boxes[0], c.box) << c.name;
      continue;
    }
    EXPECT_EQ(boxes[0].rfind("Unable to check for program updates (70", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("): " + c.box), std::string::npos) << boxes[0];
  }
  site.ClearFault();
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(IsGone());
}

// A site that never answers: the main window keeps answering while the
// interactive check and then the download wait, says that it works, and
// tells the outcome once the site lets go.
TEST_F(UpdateWindowTest, CheckAndDownloadAgainstAHangingSiteLeaveTheWindowAnswering) {
  Announce("99.5", "setup program", FakeSha256("setup program"));
  OpenWithQuestion();
  whatsNewAnswer = IDOK;
  // The manifest comes only after a long wait; the download never.
  site.SetFault(FakeFault::Slow, 8000, "/update/manifest.txt");
  FakeFaultRule hang;
  hang.fault = FakeFault::Hang;
  hang.pathPrefix = "/update/Tw3Update.exe";
  site.AddFault(hang);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_CHECK_UPDATES, 0);
  ASSERT_TRUE(PumpUntil([&] { return UpdateRequests(site, "/update/manifest.txt") == 1; }, 20000));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(AnswersWhilePumping(dlg->m_hWnd));
  EXPECT_TRUE(dlg->IsUpdateWorkRunning());
  EXPECT_TRUE(dlg->IsBackgroundCallRunning());
  // A second command while the check runs starts nothing.
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_CHECK_UPDATES, 0);
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(UpdateRequests(site, "/update/manifest.txt"), 1);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(boxes.empty());

  // The manifest comes; the download hangs in its turn.
  ASSERT_TRUE(PumpUntil([&] { return UpdateRequests(site, "/update/Tw3Update.exe") == 1; }, 20000));
  EXPECT_EQ(asked.size(), 1u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(AnswersWhilePumping(dlg->m_hWnd));
  EXPECT_TRUE(dlg->IsUpdateWorkRunning());
  EXPECT_FALSE(dlg->IsClosing());

  // The site lets go without an answer: the failure is told and the
  // program runs on.
  site.ClearFault();
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsUpdateWorkRunning(); }, 60000));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Download failed. Please try again (", 0), 0u) << boxes[0];
  EXPECT_FALSE(Exists(target));
  EXPECT_FALSE(IsGone());
  EXPECT_FALSE(dlg->IsClosing());
}

namespace {

// A window of the process whose child id holds text containing part.
HWND FindProcessDialog(DWORD processId, int childId, const char* part) {
  struct Search {
    DWORD pid;
    int id;
    const char* part;
    HWND found;
  } search = {processId, childId, part, nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner != s->pid || !::IsWindowVisible(window)) return TRUE;
        char text[512] = {};
        ::GetDlgItemTextA(window, s->id, text, sizeof(text));
        if (std::string(text).find(s->part) == std::string::npos) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForProcessDialog(DWORD processId, int childId, const char* part, DWORD timeoutMs = 30000) {
  HWND found = nullptr;
  PumpUntil([&] { return (found = FindProcessDialog(processId, childId, part)) != nullptr; }, timeoutMs);
  return found;
}

class UpdateProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(site.Start());
    RegisterUpdatePages(site);
    PrepareProgramData(site);
    WriteProfileStringEx(kUpdateSection, kUpdateManifestKey, kFakeManifestUrl);
    WriteProfileIntEx("Options\\General", "AutoUpdateOnStart", 0);
    setup = ReadWholeFile(WinPathOf(TW_UPDATE_MARKER_EXE));
    ASSERT_FALSE(setup.empty());
    target = UseTestDataRoot() + "\\Tw3Update.exe";
    marker = UseTestDataRoot() + "\\Tw3Update.marker";
    ::DeleteFileA(target.c_str());
    ::DeleteFileA(marker.c_str());
  }
  void TearDown() override {
    // The stand-in may still be ending.
    PumpUntil([&] { return ::DeleteFileA(target.c_str()) || !Exists(target); }, 10000);
    ::DeleteFileA(marker.c_str());
    site.Stop();
  }
  void Announce(const std::string& sha) {
    site.WithState([&](FakeSiteState& state) {
      state.values["manifest"] =
          MakeFakeManifest("99.7", kFakeUpdateFileUrl, static_cast<long long>(setup.size()), sha);
      state.values["update.file"] = setup;
      return 0;
    });
  }

  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  std::string setup;
  std::string target;
  std::string marker;
};

}  // namespace

TEST_F(UpdateProgramTest, CheckedSetupProgramStartsAfterTheProgramEnds) {
  Announce(FakeSha256(setup));
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  ::PostMessageA(program.Window(), WM_COMMAND, ID_CMD_CHECK_UPDATES, 0);
  HWND question = WaitForProcessDialog(program.ProcessId(), IDC_WHATS_NEW_QUESTION, "99.7");
  ASSERT_NE(question, nullptr) << "what's-new question not shown";
  ::PostMessageA(question, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(PumpUntil([&] { return program.HasEnded(); }, 60000)) << "the program did not end";
  ASSERT_TRUE(PumpUntil([&] { return Exists(marker); }, 30000)) << "the setup program did not start";
  EXPECT_EQ(ReadWholeFile(marker), "started");
}

TEST_F(UpdateProgramTest, TamperedSetupProgramIsNeverStarted) {
  Announce(FakeSha256(setup + "tampered"));
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  ::PostMessageA(program.Window(), WM_COMMAND, ID_CMD_CHECK_UPDATES, 0);
  HWND question = WaitForProcessDialog(program.ProcessId(), IDC_WHATS_NEW_QUESTION, "99.7");
  ASSERT_NE(question, nullptr) << "what's-new question not shown";
  ::PostMessageA(question, WM_COMMAND, IDOK, 0);
  // The message box's text is its static 0xFFFF.
  HWND box = WaitForProcessDialog(program.ProcessId(), 0xFFFF, "checksum");
  ASSERT_NE(box, nullptr) << "no message about the checksum";
  EXPECT_FALSE(Exists(target));
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(program.Answers());
  EXPECT_FALSE(program.HasEnded());
  EXPECT_EQ(program.Close(), 0);
  ::Sleep(2000);
  EXPECT_FALSE(Exists(marker));
  EXPECT_FALSE(Exists(target));
}

// A user's start (no test switch) whose options file names a local manifest
// server fetches the manifest from the maker's address only (here one that
// cannot be reached): nothing connects to the local server, and one line of
// the log says the stored address was ignored. A test start with the same
// options file still reads the local server's manifest.
TEST_F(UpdateProgramTest, AUserStartTakesTheManifestOnlyFromTheMakersAddress) {
  FakeAuctionSite local({"localhost"});
  ASSERT_TRUE(local.Start());
  local.On("", "/update/manifest.txt", [this](const FakeRequest&, FakeSiteState&) {
    FakeResponse r;
    r.body =
        MakeFakeManifest("0.1", kFakeUpdateFileUrl, static_cast<long long>(setup.size()), FakeSha256(setup));
    r.AddHeader("Content-Type", "text/plain");
    return r;
  });
  const std::string localUrl =
      "https://localhost:" + std::to_string(local.HttpsPort()) + "/update/manifest.txt";
  WriteProfileStringEx(kUpdateSection, kUpdateManifestKey, localUrl.c_str());
  const std::string logPath = UseTestDataRoot() + "\\log.txt";
  const char kIgnored[] = "Options\\Update ManifestUrl is for tests only: ignored";
  struct Case {
    const char* name;
    bool testStart;
    const char* answer;  // part of the check's closing message
    bool reachesLocal;
    int ignoredLines;
  } cases[] = {{"user start", false, "Unable to check for program updates", false, 1},
               {"test start", true, "No updates were found", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only this start's lines: the test program's own event log may hold
    // the file open, so it is not deleted but read past its present end.
    const size_t logStart = ReadWholeFile(logPath).size();
    local.ClearRequests();
    const int connectionsBefore = local.ConnectionCount();
    SetProgramTestRouting(c.testStart);
    RunningProgram program;
    const bool started = program.Start("");
    SetProgramTestRouting(true);
    ASSERT_TRUE(started) << "main window not found";
    ::PostMessageA(program.Window(), WM_COMMAND, ID_CMD_CHECK_UPDATES, 0);
    HWND box = WaitForProcessDialog(program.ProcessId(), 0xFFFF, c.answer, 90000);
    ASSERT_NE(box, nullptr) << "the check did not end with \"" << c.answer << "\"";
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program.Close(), 0);
    EXPECT_EQ(local.ConnectionCount() > connectionsBefore, c.reachesLocal)
        << local.ConnectionCount() - connectionsBefore << " connections to the local manifest server";
    bool manifestRead = false;
    for (const FakeRequest& r : local.Requests())
      manifestRead = manifestRead || r.path == "/update/manifest.txt";
    EXPECT_EQ(manifestRead, c.reachesLocal);
    const std::string whole = ReadWholeFile(logPath);
    const std::string log = whole.size() > logStart ? whole.substr(logStart) : std::string();
    int lines = 0;
    for (size_t at = log.find(kIgnored); at != std::string::npos; at = log.find(kIgnored, at + 1)) ++lines;
    EXPECT_EQ(lines, c.ignoredLines) << log;
  }
  local.Stop();
}
