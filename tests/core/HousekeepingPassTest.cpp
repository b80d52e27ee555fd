// The housekeeping pass on a simulated clock: what it queues, saves and
// posts, pass by pass.
#include <string>
#include <thread>

#include "auctions/AuctionFileGate.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestPaths.h"

using HousekeepingPassTest = CoreFixture;

TEST_F(HousekeepingPassTest, UnsynchronisedClockOnlyAsksForTheTimeEveryFiveMinutes) {
  AddAccount("alice", "secret", 1);
  AddAuction("110000000001");
  GetAppSettings().RefreshItemsOnStart = 1;
  std::vector<int> queued;
  for (int i = 0; i < 900; ++i) {
    EXPECT_EQ(Pass(), CAppCore::kPassClockNotSynced);
    for (int type : TakeQueued()) queued.push_back(type);
  }
  // Seconds 1, 302 and 603: "more than 300 s" after the last request.
  EXPECT_EQ(queued, (std::vector<int>{kRequestClockSync, kRequestClockSync, kRequestClockSync}));
  EXPECT_EQ(m_core->PassesRun.load(), 0);
  EXPECT_EQ(CountNotices(WM_UI_MESSAGE, kUiRearmWakeUp), 0);
}

struct FirstPassCase {
  int ieAutoLogin;
  int refreshOnStart;
  int signIns;
  int browserSignIns;
  int refreshes;
};

class FirstSynchronisedPassTest : public CoreFixture, public ::testing::WithParamInterface<FirstPassCase> {};

TEST_P(FirstSynchronisedPassTest, SignsInAndRefreshesOnceAfterTheFirstSync) {
  const FirstPassCase& c = GetParam();
  AddAccount("alice", "secret", 1);
  AddAccount("bob", "");
  AddAccount("carol", "other");
  AddAuction("110000000001");
  AddAuction("110000000002");
  GetAppSettings().IEAutoLogin = c.ieAutoLogin;
  GetAppSettings().RefreshItemsOnStart = c.refreshOnStart;
  m_core->BeginCycle(m_state);
  Synchronise();

  ASSERT_EQ(Pass(), CAppCore::kPassDone);
  const std::vector<int> first = TakeQueued();
  EXPECT_EQ(Count(first, kRequestSignIn), c.signIns);
  EXPECT_EQ(Count(first, kRequestBrowserSignIn), c.browserSignIns);
  EXPECT_EQ(Count(first, kRequestRefresh) + Count(first, kRequestRefreshNew), c.refreshes);

  for (int i = 0; i < 5; ++i) ASSERT_EQ(Pass(), CAppCore::kPassDone);
  const std::vector<int> later = TakeQueued();
  EXPECT_EQ(Count(later, kRequestSignIn), 0);
  EXPECT_EQ(Count(later, kRequestBrowserSignIn), 0);
  EXPECT_EQ(Count(later, kRequestRefresh) + Count(later, kRequestRefreshNew), 0);
}

INSTANTIATE_TEST_SUITE_P(Options, FirstSynchronisedPassTest,
                         ::testing::Values(FirstPassCase{0, 0, 2, 0, 0}, FirstPassCase{1, 0, 2, 1, 0},
                                           FirstPassCase{1, 1, 2, 1, 2}, FirstPassCase{0, 1, 2, 0, 2}));

TEST_F(HousekeepingPassTest, WithoutPasswordsNoSignInIsQueued) {
  AddAccount("bob", "");
  Synchronise();
  ASSERT_EQ(Pass(), CAppCore::kPassDone);
  EXPECT_EQ(Count(TakeQueued(), kRequestSignIn), 0);
}

TEST_F(HousekeepingPassTest, SavesTheAuctionFileEveryThreeMinutes) {
  Synchronise();
  AddAuction("110000000001");
  std::vector<int> savedAt;
  for (int i = 1; i <= 400; ++i) {
    const int before = m_core->AutosaveCount.load();
    ASSERT_EQ(Pass(), CAppCore::kPassDone);
    if (m_core->AutosaveCount.load() != before) savedAt.push_back(i);
    TakeQueued();
  }
  EXPECT_EQ(savedAt, (std::vector<int>{182, 363}));
  EXPECT_NE(::GetFileAttributesA(GetAuctionFile().GetFileName().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(HousekeepingPassTest, NoSnipeLeftIsPostedOnceAndAgainAfterTheFlagWasToggled) {
  Synchronise();
  GetAppSettings().ShutdownWhenDone = 1;
  for (int i = 0; i < 5; ++i) Pass();
  EXPECT_EQ(CountNotices(WM_UI_MESSAGE, kUiNoSnipeLeft), 1);
  GetAppSettings().ShutdownWhenDone = 0;
  Pass();
  GetAppSettings().ShutdownWhenDone = 1;
  for (int i = 0; i < 5; ++i) Pass();
  EXPECT_EQ(CountNotices(WM_UI_MESSAGE, kUiNoSnipeLeft), 2);
}

TEST_F(HousekeepingPassTest, WakeUpCheckIsPostedEveryTenMinutes) {
  Synchronise();
  std::vector<int> postedAt;
  for (int i = 1; i <= 1300; ++i) {
    const int before = CountNotices(WM_UI_MESSAGE, kUiRearmWakeUp);
    Pass();
    TakeQueued();
    if (CountNotices(WM_UI_MESSAGE, kUiRearmWakeUp) != before) postedAt.push_back(i);
  }
  EXPECT_EQ(postedAt, (std::vector<int>{1, 602, 1203}));
}

TEST_F(HousekeepingPassTest, PassCountWrapsAndTheCleanUpsWaitAnotherHundredPasses) {
  Synchronise();
  m_state.Pass.PassCount = CAppCore::kPassCountWrap;
  Pass();
  EXPECT_EQ(m_state.Pass.PassCount, 0);
  for (int i = 1; i < CAppCore::kCleanupFirstPass; ++i) Pass();
  EXPECT_FALSE(IsTimeSet(GetAuctionList().LastRemovedSweep));
  Pass();
  EXPECT_EQ(m_state.Pass.PassCount, CAppCore::kCleanupFirstPass);
  EXPECT_TRUE(IsTimeSet(GetAuctionList().LastRemovedSweep));
}

TEST_F(HousekeepingPassTest, HeldAuctionsAreLetGoAfterFiveMinutesWithoutBeingFreed) {
  Synchronise();
  CAuctionItem* auction = AddAuction("110000000001");
  Pass();  // the first pass's one-off steps (the sign-in wait sleeps a second)
  ASSERT_GE(m_core->CancelQueuedRequests(nullptr, 1), 1);
  EXPECT_EQ(m_core->HeldAuctions.GetSize(), 1);
  EXPECT_TRUE(IsTimeSet(m_core->HeldSince));
  for (int i = 0; i < 299; ++i) Pass();
  EXPECT_EQ(m_core->HeldAuctions.GetSize(), 1);
  Pass();
  EXPECT_EQ(m_core->HeldAuctions.GetSize(), 0);
  EXPECT_FALSE(IsTimeSet(m_core->HeldSince));
  // The collection still owns it.
  EXPECT_EQ(GetAuctionList().FindAuction("110000000001"), auction);
}

TEST_F(HousekeepingPassTest, ExitEventEndsThePass) {
  Synchronise();
  SignalProgramExit();
  EXPECT_EQ(Pass(), CAppCore::kPassExit);
  ClearProgramExit();
}

TEST(HousekeepingPassTiming, PassesKeepStepWithEbaySeconds) {
  // eBay time now (ms past second X) and the eBay second of the last pass,
  // relative to X; the wait until the next pass.
  const int64_t x = CTime(2026, 5, 1, 8, 0, 0).GetTime();
  struct Case {
    const char* name;
    bool synchronised;
    int64_t nowMs;
    int64_t lastPass;
    DWORD delay;
  } cases[] = {
      {"not synchronised: once a second", false, 0, -1, 1000},
      {"at eBay's second, the last pass a second before", true, 0, -1, 20},
      {"a pass just started", true, 20, 0, 1000},
      {"a short pass ended", true, 25, 0, 995},
      {"a long pass ended late in the second", true, 900, 0, 120},
      {"woke a millisecond early: that second still gets its pass", true, 19, -1, 1},
      {"woke early and ran: the same second never twice", true, 19, 0, 1001},
      {"the clock went back at a new sync: a plain second", true, 500, 5, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CAppCore::PassDelayMs(c.synchronised, x * 1000 + c.nowMs, x + c.lastPass), c.delay);
  }
}

namespace {
int g_endingSoonMinutes = 10;
// The alert engine's ending-soon rows as the options leave them.
const AlertKindRecord* EndingSoonRow(int kind) {
  static AlertKindRecord row;
  row.Kind = kind;
  row.MinutesBeforeEnd = g_endingSoonMinutes;
  return &row;
}
}  // namespace

TEST_F(HousekeepingPassTest, TheEndingSoonMinutesAreReadAgainAtEveryPass) {
  g_endingSoonMinutes = 10;
  GetCoreServices().FindAlertKind = &EndingSoonRow;
  Synchronise();
  ASSERT_EQ(Pass(), CAppCore::kPassDone);
  for (int kind : CCyclePass::kAlertKinds) EXPECT_EQ(m_state.Pass.AlertMinutesOf(kind), 10) << kind;
  // Options OK (or a settings import) changes them while the program runs:
  // the next pass has them, no restart.
  g_endingSoonMinutes = 25;
  ASSERT_EQ(Pass(), CAppCore::kPassDone);
  for (int kind : CCyclePass::kAlertKinds) EXPECT_EQ(m_state.Pass.AlertMinutesOf(kind), 25) << kind;
}

// An autosave that did not write (the disk refused it: 209; lock #1 held
// past its wait by another thread: kAuctionFileBusy) moves no stamp: the
// very next pass tries again and writes, and the one after that has nothing
// to do until the interval has run again.
struct AutosaveMissCase {
  const char* name;
  bool lockHeld;  // else the writer fails
};

class AutosaveMissTest : public CoreFixture, public ::testing::WithParamInterface<AutosaveMissCase> {};

TEST_P(AutosaveMissTest, TheNextPassTriesAgain) {
  const AutosaveMissCase& c = GetParam();
  Synchronise();
  AddAuction("110000000001");
  CAuctionFile& file = GetAuctionFile();
  ::DeleteFileA(file.GetFileName().c_str());
  // The first pass starts the interval.
  ASSERT_EQ(Pass(), CAppCore::kPassDone);
  std::thread locker;
  HANDLE held = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (c.lockHeld) {
    // Taken by another thread the moment the autosave is in the gate.
    GetAuctionFileGate().SetEnteredSeam([&](const char* who) {
      if (std::string(who) != "the housekeeping thread" || locker.joinable()) return;
      locker = std::thread([&] {
        if (!AcquireLock(kLockData)) return;
        ::SetEvent(held);
        ::WaitForSingleObject(release, 20000);
        ReleaseLock(kLockData);
      });
      ::WaitForSingleObject(held, 5000);
    });
  } else {
    file.SetChunkWriter([](HANDLE, const char*, DWORD) { return false; });
  }
  // The first pass after the interval: the save is tried and does not write.
  m_now += CTimeSpan(200);
  const int tries = m_core->AutosaveCount.load();
  ASSERT_EQ(Pass(), CAppCore::kPassDone);
  GetAuctionFileGate().SetEnteredSeam(nullptr);
  ::SetEvent(release);
  if (locker.joinable()) locker.join();
  file.SetChunkWriter(FileChunkWriter());
  EXPECT_EQ(m_core->AutosaveCount.load(), tries + 1);
  EXPECT_EQ(m_core->AutosaveMisses.load(), 1);
  EXPECT_EQ(::GetFileAttributesA(file.GetFileName().c_str()), INVALID_FILE_ATTRIBUTES);
  // One second later: tried again, and written.
  ASSERT_EQ(Pass(), CAppCore::kPassDone);
  EXPECT_EQ(m_core->AutosaveCount.load(), tries + 2);
  EXPECT_EQ(m_core->AutosaveMisses.load(), 1);
  EXPECT_NE(ReadWholeFile(file.GetFileName()).find("110000000001"), std::string::npos);
  // Saved now: the next pass waits for the interval again.
  ASSERT_EQ(Pass(), CAppCore::kPassDone);
  EXPECT_EQ(m_core->AutosaveCount.load(), tries + 2);
  ::CloseHandle(held);
  ::CloseHandle(release);
}

// A disk that refuses every write for a minute (the passes and their clock
// driven here): the autosave tries at the next pass and then at growing
// waits, not at every pass; the spell of failures is logged once and told
// once (a balloon, posted); the save that writes again ends the spell with
// a line that counts its tries, and the next spell is told again.
TEST_F(HousekeepingPassTest, AFailingDiskCostsAFewTriesOneLineAndOneBalloon) {
  Synchronise();
  AddAuction("110000000001");
  ASSERT_TRUE(m_core->PostedBalloons().Open());
  CAuctionFile& file = GetAuctionFile();
  const std::string name = file.GetFileName();
  ::DeleteFileA(name.c_str());
  // The first pass starts the interval.
  ASSERT_EQ(Pass(), CAppCore::kPassDone);
  file.SetChunkWriter([](HANDLE, const char*, DWORD) { return false; });
  m_now += CTimeSpan(CAppCore::kAutosaveSeconds);
  const int tries = m_core->AutosaveCount.load();
  const int lines = LogLinesWith(name.c_str());
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(Pass(), CAppCore::kPassDone);
    TakeQueued();
  }
  const int tried = m_core->AutosaveCount.load() - tries;
  EXPECT_GE(tried, 2) << "the next pass tries again";
  EXPECT_LE(tried, 8);
  EXPECT_EQ(m_core->AutosaveMisses.load(), tried);
  EXPECT_LE(LogLinesWith(name.c_str()) - lines, 2) << LogTextsWith(name.c_str());
  EXPECT_GE(LogLinesWith(name.c_str()) - lines, 1);
  ASSERT_EQ(CountNotices(WM_APP_EVENT, kAppTrayBalloon), 1);
  const std::string told = TextOf(WM_APP_EVENT, kAppTrayBalloon);
  EXPECT_NE(told.find("The auctions were not saved to " + name), std::string::npos) << told;
  EXPECT_NE(told.find("could not be written"), std::string::npos) << told;
  EXPECT_EQ(::GetFileAttributesA(name.c_str()), INVALID_FILE_ATTRIBUTES);

  // The disk takes writes again: a later try (within the longest wait)
  // saves, and says after how many tries.
  file.SetChunkWriter(FileChunkWriter());
  const int before = m_core->AutosaveCount.load();
  for (int i = 0; i <= CAppCore::kAutosaveSeconds && m_core->AutosaveCount.load() == before; ++i)
    ASSERT_EQ(Pass(), CAppCore::kPassDone);
  EXPECT_NE(ReadWholeFile(name).find("110000000001"), std::string::npos);
  const std::string count = "after " + std::to_string(tried) + " autosave tries";
  EXPECT_EQ(LogLinesWith(count.c_str()), 1) << LogTextsWith("autosave tries");

  // A new spell is told anew.
  file.SetChunkWriter([](HANDLE, const char*, DWORD) { return false; });
  m_now += CTimeSpan(CAppCore::kAutosaveSeconds);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Pass(), CAppCore::kPassDone);
  file.SetChunkWriter(FileChunkWriter());
  EXPECT_EQ(CountNotices(WM_APP_EVENT, kAppTrayBalloon), 2);
}

// An autosave whose new file cannot be made beside the auction file (a
// folder of that name is in the way) says that the file could not be
// written, in every line it logs: not that the file's content was not
// loaded, which is another file's fate.
TEST_F(HousekeepingPassTest, AnAutosaveThatCannotWriteSaysSoAndNothingElse) {
  Synchronise();
  AddAuction("110000000001");
  CAuctionFile& file = GetAuctionFile();
  const std::string name = file.GetFileName();
  ::DeleteFileA(name.c_str());
  const std::string blocked = name + ".new";
  ASSERT_TRUE(::CreateDirectoryA(blocked.c_str(), nullptr));
  ASSERT_EQ(Pass(), CAppCore::kPassDone);
  m_now += CTimeSpan(CAppCore::kAutosaveSeconds + 1);
  const int misses = m_core->AutosaveMisses.load();
  const int lines = LogLinesWith(name.c_str());
  const int written = LogLinesWith(name.c_str(), "could not be written");
  ASSERT_EQ(Pass(), CAppCore::kPassDone);
  ::RemoveDirectoryA(blocked.c_str());
  EXPECT_EQ(m_core->AutosaveMisses.load(), misses + 1);
  EXPECT_GE(LogLinesWith(name.c_str()) - lines, 1);
  EXPECT_EQ(LogLinesWith(name.c_str(), "could not be written") - written, LogLinesWith(name.c_str()) - lines)
      << LogTextsWith(name.c_str());
  EXPECT_EQ(LogLinesWith(name.c_str(), "not loaded"), 0) << LogTextsWith(name.c_str());
  EXPECT_EQ(LogLinesWith(name.c_str(), "not saved over"), 0) << LogTextsWith(name.c_str());
}

// A load during a spell of autosaves that did not write (a Restore, the
// start's load) stamps the file's time but writes nothing: no line says the
// auctions were saved, and the spell lasts until a save writes them, which
// then says so once.
TEST_F(HousekeepingPassTest, ALoadDuringAFailingSpellDoesNotSayTheAuctionsWereSaved) {
  Synchronise();
  AddAuction("110000000001");
  CAuctionFile& file = GetAuctionFile();
  const std::string name = file.GetFileName();
  ::DeleteFileA(name.c_str());
  // A stamp the load's own cannot equal.
  file.SavedTime = CurrentTime() - CTimeSpan(3600);
  // The first pass starts the interval.
  ASSERT_EQ(Pass(), CAppCore::kPassDone);
  file.SetChunkWriter([](HANDLE, const char*, DWORD) { return false; });
  m_now += CTimeSpan(CAppCore::kAutosaveSeconds);
  ASSERT_EQ(Pass(), CAppCore::kPassDone);
  ASSERT_EQ(m_core->AutosaveMisses.load(), 1);
  const int saidSaved = LogLinesWith("autosave tries that did not write");

  // No file on disk: it loads as a new, empty one.
  ASSERT_TRUE(file.LoadFile(0, 0).FileError());
  ASSERT_FALSE(file.IsSaveRefused());
  ASSERT_EQ(Pass(), CAppCore::kPassDone);
  EXPECT_EQ(LogLinesWith("autosave tries that did not write"), saidSaved) << LogTextsWith("autosave tries");
  EXPECT_EQ(::GetFileAttributesA(name.c_str()), INVALID_FILE_ATTRIBUTES);

  // The disk takes writes again: the next autosave writes and ends the
  // spell with its one line.
  file.SetChunkWriter(FileChunkWriter());
  AddAuction("110000000002");
  const int before = m_core->AutosaveCount.load();
  for (int i = 0; i <= 2 * CAppCore::kAutosaveSeconds && m_core->AutosaveCount.load() == before; ++i)
    ASSERT_EQ(Pass(), CAppCore::kPassDone);
  EXPECT_NE(ReadWholeFile(name).find("110000000002"), std::string::npos);
  EXPECT_EQ(LogLinesWith("autosave tries that did not write"), saidSaved + 1)
      << LogTextsWith("autosave tries");
}

// A file the load could not take (here UTF-16 text) is protected from being
// saved over: the autosave does not try it at every pass, each try only
// refused and logged, but waits for a load that takes a file.
TEST_F(HousekeepingPassTest, AProtectedFileIsNotTriedByEveryPass) {
  Synchronise();
  CAuctionFile& file = GetAuctionFile();
  const std::string text("\xFF\xFEn\0o\0t\0", 8);
  ASSERT_TRUE(WriteWholeFile(file.GetFileName(), text));
  ASSERT_EQ(file.LoadFile(0, 0).Code(), kAuctionFileNotText);
  ASSERT_TRUE(file.IsSaveRefused());
  AddAuction("110000000002");
  ASSERT_EQ(Pass(), CAppCore::kPassDone);
  m_now += CTimeSpan(200);
  const int tries = m_core->AutosaveCount.load();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Pass(), CAppCore::kPassDone);
  EXPECT_EQ(m_core->AutosaveCount.load(), tries);
  EXPECT_EQ(ReadWholeFile(file.GetFileName()), text);
  // The file object is the program's own: a new file lifts the protection
  // for the tests after this one.
  const std::string name = file.GetFileName();
  ::DeleteFileA(name.c_str());
  EXPECT_EQ(file.NewFile(name.c_str()).Code(), 0);
  EXPECT_FALSE(file.IsSaveRefused());
}

INSTANTIATE_TEST_SUITE_P(Misses, AutosaveMissTest,
                         ::testing::Values(AutosaveMissCase{"WriteRefused", false},
                                           AutosaveMissCase{"DataLockBusy", true}),
                         [](const ::testing::TestParamInfo<AutosaveMissCase>& info) {
                           return info.param.name;
                         });
