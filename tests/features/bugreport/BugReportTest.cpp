// The bug report: the archive read back with the zip reader (entries and
// their order, no secret anywhere, the settings copy, the auction file
// without passwords, the dump limit), the dialog's states driven by
// messages, and the mail hand-over through a recording fake of MAPI.
#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/BidGroupList.h"
#include "base/ObjectList.h"
#include "base/SafeText.h"
#include "features/bugreport/BugReportDlg.h"
#include "resources/resource.h"
#include "settings/EbayAccount.h"
#include "settings/ProfileStore.h"
#include "settings/StoredTextCipher.h"
#include "settings/WebSnipeSettings.h"
#include "tests/settings/AppSettingsFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/AppSettingsAccess.h"

namespace {

// Each secret is a distinct known string placed in the settings, the cookie file or an auction, so
// every archive entry can be searched for it byte by byte.
constexpr char kCipherKey[] = "Zx8Kp2Qw";
constexpr char kAccountPassword[] = "KnownAccountPw1";
constexpr char kStalePassword[] = "StaleUserPass7";
constexpr char kMailPassword[] = "KnownMailPw22";
constexpr char kWebSnipePassword[] = "WebSnipePw333";
constexpr char kWebSnipeUser[] = "websnipe-login";
constexpr char kBidPassword[] = "KnownBidPass4";
constexpr char kCookieValue[] = "CookieValue0xC0FFEE";

using Entries = std::vector<std::pair<std::string, std::string>>;

// Returns each entry's name and uncompressed bytes in archive order; a missing or unreadable
// archive gives an empty list, which the tests read as no archive.
Entries ReadArchive(const std::string& path) {
  Entries entries;
  unzFile zip = unzOpen(path.c_str());
  if (zip == nullptr) return entries;
  for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
    char name[260] = {};
    unz_file_info info;
    unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0);
    // The buffer is sized from the entry header, so one read fills it; empty entries skip the
    // read.
    std::string data(info.uncompressed_size, '\0');
    unzOpenCurrentFile(zip);
    if (!data.empty()) unzReadCurrentFile(zip, data.data(), static_cast<unsigned>(data.size()));
    unzCloseCurrentFile(zip);
    entries.emplace_back(name, data);
  }
  unzClose(zip);
  return entries;
}

// Section\key -> value of an INI text.
std::map<std::string, std::string> IniValues(const std::string& text) {
  std::map<std::string, std::string> values;
  std::string section;
  size_t at = 0;
  // Lines split on '\n' with a trailing '\r' removed, and a bracket line sets the section. Key
  // text keeps everything before the first '=', including spaces, and lines without '=' are
  // ignored. For example, "[Options\Users]" followed by "UserPass0=xx" gives
  // "Options\Users\UserPass0" mapped to "xx".
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
    } else if (size_t eq = line.find('='); eq != std::string::npos) {
      values[section + "\\" + line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return values;
}

void WriteFile(const std::string& path, const std::string& data) {
  // ASSERT in a void helper only returns from the helper; the calling test goes on.
  ASSERT_TRUE(WriteWholeFile(path, data));
}

std::string RandomBytes(size_t size, unsigned seed) {
  // A fixed seed makes the bytes repeat from run to run, and random bytes barely compress, so each
  // file adds about its own size to the archive.
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (char& c : data) c = static_cast<char>(random());
  return data;
}

void SetWriteTime(const std::string& path, int minutesAgo) {
  HANDLE file = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t;
  t.LowPart = now.dwLowDateTime;
  t.HighPart = now.dwHighDateTime;
  // FILETIME counts 100-nanosecond units, so a minute is 60 × 10,000,000; 30 minutes back
  // subtracts 18,000,000,000. Only the last-write time is set, which orders the dumps newest
  // first.
  t.QuadPart -= static_cast<ULONGLONG>(minutesAgo) * 60 * 10000000ULL;
  FILETIME when = {t.LowPart, t.HighPart};
  ::SetFileTime(file, nullptr, nullptr, &when);
  ::CloseHandle(file);
}

class BugReportTest : public AppSettingsFixture {
protected:
  void SetUp() override {
    AppSettingsFixture::SetUp();
    settings = Make();
    SetProfileFolder(settings->GetSettingsFolder().c_str());
    settings->LoadSettings(nullptr, nullptr);
    // The settings as the program writes them, with every kind of secret.
    WriteProfileStringEx("Options", "StoredTextKey", kCipherKey);
    ASSERT_EQ(LoadStoredTextKey(), 1);
    // Three accounts with the same password produce UserPass0 to UserPass2 in the saved settings.
    for (int i = 0; i < 3; ++i) {
      auto* account = new CEbayAccount;
      account->SetUserName(("user" + std::to_string(i)).c_str());
      account->SetPassword(kAccountPassword);
      AccountsOf(*settings).Add(account);
    }
    SafeFormat(settings->eMailPass, sizeof(settings->eMailPass), "%s", kMailPassword);
    ASSERT_TRUE(settings->SaveSettings(1, 1).Saved());
    ASSERT_TRUE(settings->SaveMailSettings().Saved());
    // A password entry with no account behind it, which must be blanked as well.
    WriteProfileStringEx("Options\\Users", "UserPass7", kStalePassword);
    // The global WebSnipe settings are saved here and restored in TearDown.
    savedWebSnipe = GetWebSnipeSettings();
    GetWebSnipeSettings().User = kWebSnipeUser;
    GetWebSnipeSettings().Pass = kWebSnipePassword;
    GetWebSnipeSettings().HttpPass = kWebSnipePassword;
    ASSERT_EQ(GetWebSnipeSettings().Save(), 1);
    WriteFile(SettingsFile("Statistics.ini"), "[Statistics]\r\nRefresh0=12\r\n");
    WriteFile(SettingsFile("Views.ini"), "[Views\\Grid]\r\nSortColumn=3\r\n");

    const std::string root = Root();
    ::CreateDirectoryA((root + "\\Comm").c_str(), nullptr);
    WriteFile(root + "\\Comm\\user0.AN2user",
              std::string(".ebay.com\tTRUE\t/\tTRUE\t0\tebaysession\t") + kCookieValue + "\n");
    WriteFile(root + "\\log.txt", "log line one\r\n");
    WriteFile(root + "\\log.txt.old", "older log line\r\n");
    WriteFile(root + "\\syslog.txt", "system line\r\n");
    WriteFile(root + "\\Temp\\older.zip", "PK-older-dump");
    // The older dump is 30 minutes old and the newer 5, so newer.html comes before older.zip in
    // the archive.
    SetWriteTime(root + "\\Temp\\older.zip", 30);
    WriteFile(root + "\\Temp\\newer.html", "<html>newer dump</html>");
    SetWriteTime(root + "\\Temp\\newer.html", 5);

    auto* auction = new CAuctionItem(0);
    CopyItemText(auction->ItemNumber, "440000000001");
    CopyItemText(auction->Title, "Brass lamp");
    CopyItemText(auction->BidUserId, "user1");
    // The bid password must reach the archived auction file only as "*".
    CopyItemText(auction->BidPassword, kBidPassword);
    auction->State = 1;
    auctions.Add(auction);

    sources.DataRoot = root;
    sources.SettingsFolder = settings->GetSettingsFolder();
    sources.TempFolder = settings->GetTempFolder();
    sources.LogPath = root + "\\log.txt";
    sources.SysLogPath = root + "\\syslog.txt";
    sources.Auctions = &auctions;
    sources.DeletedAuctions = &deleted;
    sources.Groups = &groups;
    // Counts saves; when holdSave exists it blocks for up to 10 seconds, so a test can act while
    // the archive is still being built.
    sources.SaveCurrent = [this] {
      ++saves;
      if (holdSave != nullptr) ::WaitForSingleObject(holdSave, 10000);
    };
    // The header reduces to the dump count, so Header.txt shows exactly what the dialog passed in.
    sources.HeaderText = [](int dumps) { return "dumps=" + std::to_string(dumps) + "\r\n"; };

    // The real services are saved, then replaced: message boxes are collected and answered IDOK,
    // each mail is one '|'-joined string answered with mailAnswer, and folder opens are recorded.
    services = GetBugReportServices();
    GetBugReportServices().Sources = [this] { return sources; };
    GetBugReportServices().MessageBox = [this](HWND, const char* text, const char*, UINT) {
      boxes.emplace_back(text);
      return IDOK;
    };
    GetBugReportServices().SendMail = [this](const char* path, const char* name, const char* originator,
                                             const char* address, const char* subject) {
      mails.push_back(std::string(path) + "|" + name + "|" + originator + "|" + address + "|" + subject);
      return mailAnswer;
    };
    GetBugReportServices().OpenFolder = [this](const char* folder) { opened.emplace_back(folder); };
  }
  void TearDown() override {
    // The dialog is destroyed before the hold event and the services it uses are released.
    dlg.reset();
    if (holdSave != nullptr) ::CloseHandle(holdSave);
    GetBugReportServices() = services;
    GetWebSnipeSettings() = savedWebSnipe;
    SetStoredTextKey(kDefaultStoredTextKey);
    settings.reset();
    AppSettingsFixture::TearDown();
  }

  // The dialog made and the archive started; waits for it unless told not to.
  void Start(bool wait = true) {
    dlg = std::make_unique<CBugReportDlg>();
    ASSERT_TRUE(dlg->CreateOnce(nullptr));
    dlg->StartArchive(SW_SHOW);
    if (wait) {
      // Messages must be pumped while waiting, since the dialog's state changes arrive through its
      // window.
      ASSERT_TRUE(PumpUntil([this] { return !dlg->IsRunning(); }));
    }
  }
  bool Enabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, id)) != FALSE; }
  // A null handle or one no longer valid both count as closed.
  bool DialogGone() const { return dlg->m_hWnd == nullptr || !::IsWindow(dlg->m_hWnd); }
  std::string ArchivePath() const { return Root() + "\\errors.zip"; }

  std::unique_ptr<CAppSettings> settings;
  WebSnipeSettings savedWebSnipe;
  BugReportServices services;
  BugReportSources sources;
  CObjectList auctions{true}, deleted{true};
  CBidGroupList groups;
  std::unique_ptr<CBugReportDlg> dlg;
  std::vector<std::string> boxes, mails, opened;
  // 1 stands for a sent mail or a cancel by the user, which the dialog treats alike.
  int mailAnswer = 1;
  int saves = 0;
  HANDLE holdSave = nullptr;
};

TEST_F(BugReportTest, ArchiveHoldsTheTableEntriesInOrderAndNoSecret) {
  const std::string realOptions = ReadWholeFile(SettingsFile("Options.ini"));
  // The key must be present in the real file, or the search for it in the archive would prove
  // nothing.
  ASSERT_NE(realOptions.find(kCipherKey), std::string::npos);
  Start();
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(boxes.empty());
  const Entries entries = ReadArchive(ArchivePath());
  std::vector<std::string> names;
  for (const auto& [name, data] : entries) names.push_back(name);
  // Settings files, header, logs, auction file, then dumps newest first.
  const std::vector<std::string> expected = {"Options.ini", "Statistics.ini", "Views.ini",  "Header.txt",
                                             "log.txt",     "log.txt.old",    "syslog.txt", "Tarnwick.dat",
                                             "newer.html",  "older.zip"};
  EXPECT_EQ(names, expected);
  for (const auto& [name, data] : entries) {
    for (const char* secret : {kCipherKey, kAccountPassword, kStalePassword, kMailPassword, kWebSnipePassword,
                               kWebSnipeUser, kBidPassword, kCookieValue})
      EXPECT_EQ(data.find(secret), std::string::npos) << name << " holds " << secret;
  }
  // The settings copy: every secret empty, every other value the real one's.
  const auto real = IniValues(realOptions);
  // The first entry is the settings copy: it must have the same keys, with secret values empty and
  // all other values unchanged.
  const auto copy = IniValues(entries[0].second);
  EXPECT_EQ(real.size(), copy.size());
  int blanked = 0;
  for (const auto& [key, value] : real) {
    ASSERT_TRUE(copy.count(key)) << key;
    const size_t slash = key.rfind('\\');
    if (IsSecretOption(key.substr(0, slash), key.substr(slash + 1))) {
      EXPECT_EQ(copy.at(key), "") << key;
      ++blanked;
    } else {
      EXPECT_EQ(copy.at(key), value) << key;
    }
  }
  // Each named key must be non-empty in the real file and empty in the copy, so the blanking is
  // shown to have happened.
  for (const char* key :
       {"Options\\Users\\UserPass0", "Options\\Users\\UserPass1", "Options\\Users\\UserPass2",
        "Options\\Users\\UserPass7", "Options\\Alerts\\eMailPass", "Options\\StoredTextKey",
        "Options\\WebSnipe\\Pass", "Options\\WebSnipe\\HttpPass", "Options\\WebSnipe\\User"}) {
    ASSERT_TRUE(real.count(key)) << key;
    EXPECT_FALSE(real.at(key).empty()) << key;
    EXPECT_EQ(copy.at(key), "") << key;
  }
  EXPECT_GE(blanked, 9);
  EXPECT_FALSE(copy.at("Options\\Users\\UserName1").empty());
  // The real file is untouched and the copy is gone from Temp.
  EXPECT_EQ(ReadWholeFile(SettingsFile("Options.ini")), realOptions);
  // The temporary settings copy used for the archive must be deleted afterwards.
  EXPECT_EQ(::GetFileAttributesA((settings->GetTempFolder() + "\\OptionsTemp.ini").c_str()),
            INVALID_FILE_ATTRIBUTES);
  // The auction file: "*" for the password.
  const std::string& dat = entries[7].second;
  // rfind at 0 tests that the file starts with the header; field 34 of the auction's line must be
  // "*".
  EXPECT_EQ(dat.rfind(kAuctionFileHeader, 0), 0u);
  const size_t line = dat.find("440000000001");
  ASSERT_NE(line, std::string::npos);
  const auto fields = SplitLineFields(std::string_view(dat).substr(line, dat.find('\r', line) - line));
  ASSERT_EQ(fields.size(), static_cast<size_t>(kAuctionFieldCount));
  EXPECT_EQ(fields[34], "*");
  // Two dumps in Temp give "dumps=2".
  EXPECT_EQ(entries[3].second, "dumps=2\r\n");
  EXPECT_EQ(entries[4].second, "log line one\r\n");
}

TEST_F(BugReportTest, DumpsStopOnceTheArchivePassesThreeMillionBytes) {
  const std::string temp = Root() + "\\Temp\\";
  ::DeleteFileA((temp + "older.zip").c_str());
  ::DeleteFileA((temp + "newer.html").c_str());
  // big.zip is 1 minute old, next.zip 2 and last.html 3. After big.zip the archive is near 2.9
  // million bytes, next.zip takes it past 3 million, so last.html is left out.
  WriteFile(temp + "big.zip", RandomBytes(2900000, 1));
  SetWriteTime(temp + "big.zip", 1);
  WriteFile(temp + "next.zip", RandomBytes(300000, 2));
  SetWriteTime(temp + "next.zip", 2);
  WriteFile(temp + "last.html", RandomBytes(1000, 3));
  SetWriteTime(temp + "last.html", 3);
  // A dump that cannot be read is skipped; the archive stays valid.
  WriteFile(temp + "locked.zip", "locked");
  SetWriteTime(temp + "locked.zip", 0);
  // Share mode 0 holds the newest dump exclusively, so the build cannot read it and must skip it.
  HANDLE locked =
      ::CreateFileA((temp + "locked.zip").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  Start();
  ::CloseHandle(locked);
  std::vector<std::string> dumps;
  for (const auto& [name, data] : ReadArchive(ArchivePath()))
    if (name.find(".zip") != std::string::npos || name.find(".html") != std::string::npos)
      dumps.push_back(name);
  EXPECT_EQ(dumps, (std::vector<std::string>{"big.zip", "next.zip"}));
}

TEST_F(BugReportTest, CancelWhileBuildingClosesTheDialog) {
  // A manual-reset event left unsignalled keeps SaveCurrent blocked until the test releases it.
  holdSave = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Start(false);
  ASSERT_TRUE(PumpUntil([this] { return saves == 1; }));
  EXPECT_FALSE(Enabled(IDOK));
  EXPECT_FALSE(Enabled(IDC_BUG_OPEN_FOLDER));
  EXPECT_TRUE(Enabled(IDCANCEL));
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(DialogGone());
  EXPECT_FALSE(Enabled(IDCANCEL));
  ::SetEvent(holdSave);
  ASSERT_TRUE(PumpUntil([this] { return DialogGone(); }));
  EXPECT_FALSE(dlg->IsRunning());
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(mails.empty());
  // What was written is a closed archive without the auction file.
  std::vector<std::string> names;
  for (const auto& [name, data] : ReadArchive(ArchivePath())) names.push_back(name);
  // The build stopped before the auction file, yet what was written is a complete, readable
  // archive.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(std::find(names.begin(), names.end(), "Tarnwick.dat"), names.end());
}

TEST_F(BugReportTest, CancelBeforeBuildingClosesAtOnce) {
  dlg = std::make_unique<CBugReportDlg>();
  ASSERT_TRUE(dlg->CreateOnce(nullptr));
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, IDCANCEL, 0);
  // Before any build, Cancel closes at once without saving or writing an archive.
  EXPECT_TRUE(DialogGone());
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(::GetFileAttributesA(ArchivePath().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(BugReportTest, LockedArchivePathIsToldAndTheDialogStaysUsable) {
  WriteFile(ArchivePath(), "held by another program");
  // Held with share mode 0, so creating the archive fails.
  HANDLE held = ::CreateFileA(ArchivePath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Start();
  ::CloseHandle(held);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Unable to create archive file: " + ArchivePath() +
                          ".\nif a file is open by another application please close it and try again.");
  EXPECT_FALSE(DialogGone());
  EXPECT_FALSE(dlg->IsRunning());
  EXPECT_TRUE(Enabled(IDOK));
  EXPECT_TRUE(Enabled(IDCANCEL));
  EXPECT_TRUE(Enabled(IDC_BUG_OPEN_FOLDER));
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, IDC_BUG_OPEN_FOLDER, 0);
  EXPECT_EQ(opened, std::vector<std::string>{Root()});
  // Once the file is free a second start builds the archive.
  dlg->StartArchive(SW_SHOW);
  ASSERT_TRUE(PumpUntil([this] { return !dlg->IsRunning(); }));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(ReadArchive(ArchivePath()).empty());
}

TEST_F(BugReportTest, MailFailureShowsTheManualTextWithThePath) {
  mailAnswer = 0;
  Start();
  char status[128] = {};
  ::GetDlgItemTextA(dlg->m_hWnd, IDC_BUG_STATUS, status, sizeof(status));
  // After a build the status shows Ready and OK sends the mail.
  EXPECT_STREQ(status, "Ready");
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(PumpUntil([this] { return DialogGone(); }));
  ASSERT_EQ(mails.size(), 1u);
  // The mail call gets the archive path, the entry name, an empty originator, the support address
  // and the subject, in that order.
  EXPECT_EQ(mails[0], ArchivePath() + "|errors.zip||support@tarnwick.example|TW Bug Report");
  ASSERT_EQ(boxes.size(), 1u);
  // On failure the box gives the quoted path and the support address so the user can send the
  // archive by hand.
  EXPECT_NE(boxes[0].find("\"" + ArchivePath() + "\""), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("support@tarnwick.example"), std::string::npos);
}

TEST_F(BugReportTest, MailSentOrCancelledByTheUserClosesWithoutMessage) {
  // SendMapiMail answers 1 for both success and the user's cancel.
  WriteProfileStringEx("Options", "SupportAddress", "help@example.test");
  Start();
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, IDOK, 0);
  // OK is disabled while the mail is being sent.
  EXPECT_FALSE(Enabled(IDOK));
  ASSERT_TRUE(PumpUntil([this] { return DialogGone(); }));
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].find("|help@example.test|"), std::string::npos);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(BugReportTest, ExplanationAndPathShownAtStart) {
  dlg = std::make_unique<CBugReportDlg>();
  ASSERT_TRUE(dlg->CreateOnce(nullptr));
  char text[1024] = {};
  ::GetDlgItemTextA(dlg->m_hWnd, IDC_BUG_EXPLANATION, text, sizeof(text));
  EXPECT_NE(std::string(text).find("Recent errors"), std::string::npos);
  EXPECT_NE(std::string(text).find("support@tarnwick.example"), std::string::npos);
  EXPECT_NE(std::string(text).find("Would you like to continue ?"), std::string::npos);
  ::GetDlgItemTextA(dlg->m_hWnd, IDC_BUG_ARCHIVE_PATH, text, sizeof(text));
  EXPECT_EQ(text, ArchivePath());
  // The two dumps in Temp are found when the dialog is made.
  EXPECT_EQ(dlg->GetDumps().size(), 2u);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, IDC_BUG_COPY_PATH, 0);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE data = ::GetClipboardData(CF_TEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(::GlobalLock(data))), ArchivePath());
  ::GlobalUnlock(data);
  ::CloseClipboard();
  dlg.reset();
  // Without dumps: the activity log only.
  ::DeleteFileA((Root() + "\\Temp\\older.zip").c_str());
  ::DeleteFileA((Root() + "\\Temp\\newer.html").c_str());
  dlg = std::make_unique<CBugReportDlg>();
  ASSERT_TRUE(dlg->CreateOnce(nullptr));
  ::GetDlgItemTextA(dlg->m_hWnd, IDC_BUG_EXPLANATION, text, sizeof(text));
  // With no dumps the explanation changes to the no-errors text.
  EXPECT_NE(std::string(text).find("No errors were logged"), std::string::npos);
}

TEST(BugReportHeader, TextLayout) {
  BugReportFacts f;
  f.Version = "3.0.0.1";
  f.WinMajor = 6;
  f.WinMinor = 1;
  f.WinBuild = 7601;
  f.WinPlatform = 2;
  f.ServicePack = "Service Pack 1";
  f.Uid = 42;
  f.Auctions = 10;
  f.Open = 4;
  f.Deleted = 3;
  f.Dumps = 2;
  f.Threads = 5;
  f.PreferredSite = 1;
  f.GmtOffset = -8;
  f.CustomGmtOffset = 0;
  f.DayLight = 1;
  f.EndInLocalTime = 1;
  f.Timings[0] = "1.50 sec. per last 2 time(s)";
  f.Counters[0] = 7;
  f.Counters[3] = 1;
  // Lines are key=value ending in CRLF, with tabs separating the values on the Counts and Pref
  // lines. Unset timings give empty rows, unset counters print 0, Counters[0] follows Refresh and
  // Counters[3] follows SynhronizeClock.
  EXPECT_EQ(
      FormatBugReportHeader(f),
      "version=3.0.0.1\r\nWin=6,1,7601,2,Service Pack 1\r\nUID=42\r\nCounts=10\tOpen=4\r\nDeleted=3\r\n"
      "ArrFileSize=2\r\nThreads=5\r\nPref=1\tGMT=-8\tGMTOffset=0\tDayLight=1\tEndInLocalTime=1\t"
      "\r\nRefreshTime\t1.50 sec. per last 2 time(s)\r\nSigninTime\t\r\nBidTime\t\r\nSynhronizeClock\t"
      "\r\nEVENT_CYCLE\t\r\nEVENT_CYCLE_AUCTIONS\t\r\nRefresh\t7\tSignIn\t0\tBid\t0\tSynhronizeClock\t1\t");
}

TEST(BugReportOptions, OnlySecretValuesAreBlanked) {
  const std::string ini =
      "[Options]\r\nUID=7\r\nStoredTextKey=abcdefgh\r\n[Options\\Users]\r\nUsersCount=1\r\nUserName0=bob\r\n"
      "UserPass0=xx\r\nuserpass9 = "
      "yy\r\nUserPass0_Size=2\r\n[Options\\Alerts]\r\neMailPass=zz\r\neMail=a@b\r\n"
      "[Options\\WebSnipe]\r\nUser=u\r\nPass=p\r\nBaseAddress=https://x\r\nKey=k\r\n[Other]\r\nPass=keep\r\n";
  // Keys are matched without regard to case, and the text before '=' is kept, so "userpass9 = yy"
  // becomes "userpass9 =". UserPass0_Size, the WebSnipe User and Key, and StoredTextKey are
  // blanked too, while Pass in [Other] is kept, so the rule depends on the section.
  EXPECT_EQ(
      BlankSecretOptions(ini),
      "[Options]\r\nUID=7\r\nStoredTextKey=\r\n[Options\\Users]\r\nUsersCount=1\r\nUserName0=bob\r\n"
      "UserPass0=\r\nuserpass9 =\r\nUserPass0_Size=\r\n[Options\\Alerts]\r\neMailPass=\r\neMail=a@b\r\n"
      "[Options\\WebSnipe]\r\nUser=\r\nPass=\r\nBaseAddress=https://x\r\nKey=\r\n[Other]\r\nPass=keep\r\n");
}

}  // namespace
