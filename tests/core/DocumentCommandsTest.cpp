// Adding auctions by number, the file switch with its pause and save, and
// the clock texts.
#include <atomic>
#include <cstring>
#include <thread>

#include "auctions/AuctionListServices.h"
#include "core/ChangedFlags.h"
#include "core/DocumentCommands.h"
#include "settings/ProfileStore.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/HeldLock.h"

namespace {

struct PopupCall {
  std::string item;
  int secondForm;
};
std::vector<PopupCall> g_popups;
int g_popupAnswer = 0;

// Only the first form (secondForm 0) gets g_popupAnswer, and the second form always gets 0. With
// -1 the core calls again with form 1; with 0 it makes a single call.
int RecordPopup(int, int, HWND, const char* itemNumber, int, int secondForm) {
  g_popups.push_back({itemNumber, secondForm});
  return secondForm == 0 ? g_popupAnswer : 0;
}

}  // namespace

using DocumentCommandsTest = CoreFixture;

struct TypedNumberCase {
  const char* typed;
  int result;
  const char* added;  // null: nothing added
};

class AddAuctionByNumberTest : public CoreFixture, public ::testing::WithParamInterface<TypedNumberCase> {};

TEST_P(AddAuctionByNumberTest, AddsWhatTheTextNames) {
  const TypedNumberCase& c = GetParam();
  // Done() becomes 1 or 0 so it can be compared with the case's expected result.
  EXPECT_EQ(m_core->AddAuctionByNumber(c.typed, -1, 0).Done() ? 1 : 0, c.result);
  Pump();
  if (c.added == nullptr) {
    EXPECT_EQ(GetAuctionList().GetCount(), 0);
    EXPECT_EQ(CountNotices(WM_UI_MESSAGE, kUiAuctionsAdded), 0);
  } else {
    ASSERT_EQ(GetAuctionList().GetCount(), 1);
    EXPECT_STREQ(AuctionAt(GetAuctionList(), 0)->ItemNumber, c.added);
    EXPECT_EQ(AuctionAt(GetAuctionList(), 0)->GroupId, 0);
    EXPECT_EQ(CountNotices(WM_UI_MESSAGE, kUiAuctionsAdded), 1);
    // A newly added auction queues exactly one kRequestRefreshNew.
    EXPECT_EQ(Count(TakeQueued(), kRequestRefreshNew), 1);
  }
}

// Surrounding spaces are trimmed, the item= value is taken from a URL, and five digits, words,
// empty text and 35 digits all add nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, AddAuctionByNumberTest,
    ::testing::Values(TypedNumberCase{" 123456789012 ", 1, "123456789012"},
                      TypedNumberCase{"12345", 0, nullptr},
                      TypedNumberCase{"http://cgi.ebay.com/ws/eBayISAPI.dll?ViewItem&item=123456789013", 1,
                                      "123456789013"},
                      TypedNumberCase{"a lens for sale", 0, nullptr}, TypedNumberCase{"", 0, nullptr},
                      TypedNumberCase{"12345678901234567890123456789012345", 0, nullptr}));

TEST_F(DocumentCommandsTest, ExistingAuctionIsShownAndNoticed) {
  GetCoreServices().ShowNotInViewPopup = &RecordPopup;
  g_popups.clear();
  // -1 makes the core open the popup's second form, as the two recorded calls show.
  g_popupAnswer = -1;
  CAuctionItem* existing = AddAuction("123456789012");
  ASSERT_NE(existing, nullptr);

  EXPECT_TRUE(m_core->AddAuctionByNumber("123456789012", 0, 1).Done());
  Pump();
  EXPECT_EQ(GetAuctionList().GetCount(), 1);
  EXPECT_EQ(CountNotices(WM_APP_EVENT, kAppAuctionAlreadyLoaded), 1);
  ASSERT_EQ(g_popups.size(), 2u);
  EXPECT_EQ(g_popups[0].item, "123456789012");
  EXPECT_EQ(g_popups[0].secondForm, 0);
  EXPECT_EQ(g_popups[1].secondForm, 1);
  ASSERT_EQ(CountNotices(WM_APP_EVENT, kAppShowBalloon), 1);
  // A typed number's balloon holds two lines: the "already loaded" text and the title.
  EXPECT_EQ(TextOf(WM_APP_EVENT, kAppShowBalloon), "Auction 123456789012 is already loaded\nBrass sextant");
  EXPECT_EQ(CountNotices(WM_UI_MESSAGE, kUiAuctionsAdded), 0);
}

TEST_F(DocumentCommandsTest, ExistingAuctionWithoutNotifyShowsNoBalloon) {
  GetCoreServices().ShowNotInViewPopup = &RecordPopup;
  g_popups.clear();
  // With answer 0 and notify 0 the popup is called once and no balloon follows.
  g_popupAnswer = 0;
  AddAuction("123456789012");
  EXPECT_TRUE(m_core->AddAuctionByNumber("123456789012", 0, 0).Done());
  Pump();
  EXPECT_EQ(g_popups.size(), 1u);
  EXPECT_EQ(CountNotices(WM_APP_EVENT, kAppShowBalloon), 0);
}

TEST_F(DocumentCommandsTest, ReadyMadeRecordAlreadyLoadedIsSelectedAndNoticed) {
  AddAuction("123456789012");
  CObjectList items(true);
  auto* record = new CAuctionItem(1);
  CopyItemText(record->ItemNumber, "123456789012");
  items.Add(record);
  s_showAnswer = 0;
  // A ready-made record (CAuctionItem(1)) whose number is already in the list adds nothing (Added
  // 0). The list is asked to select the number, the window is asked whether it shows the auction,
  // and because s_showAnswer is 0 a one-line balloon follows.
  EXPECT_EQ(m_core->AddAuctions(0, items, nullptr, 2048).Added(), 0);
  Pump();
  ASSERT_EQ(CountNotices(WM_UI_MESSAGE, kUiSelectAuction), 1);
  EXPECT_EQ(CountNotices(WM_APP_EVENT, kAppAskShowAuction), 1);
  EXPECT_EQ(CountNotices(WM_APP_EVENT, kAppShowBalloon), 1);
  EXPECT_EQ(TextOf(WM_UI_MESSAGE, kUiSelectAuction), "123456789012");
  EXPECT_EQ(TextOf(WM_APP_EVENT, kAppShowBalloon), "Auction 123456789012 is already loaded");
}

// The "already loaded" balloon names its auction for the click that comes
// later: its value is 18 and its second field the item number's text (the
// main window copies it when it shows the balloon).
TEST_F(DocumentCommandsTest, AlreadyLoadedBalloonCarriesTheItemNumber) {
  struct Case {
    const char* name;
    bool readyMade;  // a ready-made record (AddAuctions), else a typed number
  };
  const Case cases[] = {{"typed number", false}, {"ready-made record", true}};
  GetCoreServices().ShowNotInViewPopup = &RecordPopup;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The record and the collection are cleared on each round, so each case counts exactly one
    // balloon of its own.
    m_notices.clear();
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    AddAuction("123456789014");
    s_showAnswer = 0;
    g_popupAnswer = 0;
    if (c.readyMade) {
      CObjectList items(true);
      auto* record = new CAuctionItem(1);
      CopyItemText(record->ItemNumber, "123456789014");
      items.Add(record);
      EXPECT_EQ(m_core->AddAuctions(0, items, nullptr, 2048).Added(), 0);
    } else {
      EXPECT_TRUE(m_core->AddAuctionByNumber("123456789014", 0, 1).Done());
    }
    Pump();
    ASSERT_EQ(CountNotices(WM_APP_EVENT, kAppShowBalloon), 1);
    const WindowNotice balloon = NoticeOf(WM_APP_EVENT, kAppShowBalloon);
    EXPECT_EQ(balloon.value, 18);
    EXPECT_EQ(balloon.item, "123456789014");
  }
}

TEST_F(DocumentCommandsTest, ShownAuctionNeedsNoBalloon) {
  AddAuction("123456789012");
  CObjectList items(true);
  auto* record = new CAuctionItem(1);
  CopyItemText(record->ItemNumber, "123456789012");
  items.Add(record);
  // The window says it shows the auction, so no balloon is needed; the answer is reset before Pump
  // because it is static.
  s_showAnswer = 1;
  EXPECT_EQ(m_core->AddAuctions(0, items, nullptr, 2048).Added(), 0);
  s_showAnswer = 0;
  Pump();
  EXPECT_EQ(CountNotices(WM_APP_EVENT, kAppShowBalloon), 0);
}

TEST_F(DocumentCommandsTest, FailedSaveSwitchesNothing) {
  AddAuction("110000000001");
  GetRequestQueue().AddRequest(0, kRequestRefresh, AuctionAt(GetAuctionList(), 0), nullptr, kPriorityRefresh,
                               -1, nullptr, 5, 0, 0, 1);
  CAuctionFile& file = GetAuctionFile();
  const std::string before = file.GetFileName();
  // The writer fails every chunk, so the save that has to come before the switch fails, code 209
  // is returned, and the user is told once.
  file.SetChunkWriter([](HANDLE, const char*, DWORD) { return false; });
  file.Modified = 1;
  static int told = 0;
  told = 0;
  GetAuctionListServices().AskUser = [](HWND, const char*, const char*, UINT) { return ++told, IDOK; };
  const std::string other = UseTestDataRoot() + "\\Other.tw3";
  EXPECT_EQ(m_core->SwitchAuctionFile(other.c_str(), 1).Code(), 209);
  GetAuctionListServices().AskUser = nullptr;
  EXPECT_EQ(told, 1);
  // The normal writer is put back before the checks and before TearDown saves or clears anything.
  file.SetChunkWriter(FileChunkWriter());
  EXPECT_EQ(file.GetFileName(), before);
  EXPECT_EQ(GetAuctionList().GetCount(), 1);
  // After the failure nothing is switched: same file name, the auction still listed, none held,
  // its refresh still queued, and the cycle running again.
  EXPECT_EQ(m_core->HeldAuctions.GetSize(), 0);
  EXPECT_EQ(Count(TakeQueued(), kRequestRefresh), 1);
  EXPECT_EQ(m_core->RunCycle.load(), 1);
}

TEST_F(DocumentCommandsTest, NewFileTakesTheRequestsBackAndTellsTheList) {
  AddAuction("110000000001");
  GetRequestQueue().AddRequest(0, kRequestRefresh, AuctionAt(GetAuctionList(), 0), nullptr, kPriorityRefresh,
                               -1, nullptr, 5, 0, 0, 1);
  const std::string other = UseTestDataRoot() + "\\New.tw3";
  EXPECT_EQ(m_core->SwitchAuctionFile(other.c_str(), 1).Code(), 0);
  EXPECT_EQ(GetAuctionFile().GetFileName(), other);
  // A new file takes the queued refresh off the queue and keeps its auction in HeldAuctions (1
  // held, 0 queued), and the list hears kUiFileOpened.
  EXPECT_EQ(m_core->HeldAuctions.GetSize(), 1);
  EXPECT_EQ(Count(TakeQueued(), kRequestRefresh), 0);
  EXPECT_EQ(CountNotices(WM_UI_MESSAGE, kUiFileOpened), 1);
  EXPECT_EQ(m_core->RunCycle.load(), 1);
}

// The housekeeping thread for real, held inside its first pass (in the
// sign-in wait) until the test lets it go.
class FileSwitchDuringPassTest : public CoreFixture {
protected:
  void SetUp() override {
    CoreFixture::SetUp();
    m_gate = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_inPass = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    AddAccount("alice", "secret", 1);
    Synchronise();
    // Inside a pass (CycleBusy 1) the hook signals m_inPass and blocks on m_gate for up to 30 s;
    // between passes it sleeps 5 ms. It returns true once program exit is signalled, which ends
    // the thread.
    m_core->SetSleep([this](DWORD) {
      if (m_core->CycleBusy.load() == 1) {
        ::SetEvent(m_inPass);
        ::WaitForSingleObject(m_gate, 30000);
      } else {
        ::Sleep(5);
      }
      return WaitForProgramExit(0) != 0;
    });
    ASSERT_EQ(m_core->StartCycleThread(), 0);
    // SetUp returns only after the thread is inside its first pass, so every test starts with a
    // pass in progress.
    ASSERT_EQ(::WaitForSingleObject(m_inPass, 10000), WAIT_OBJECT_0);
  }
  void TearDown() override {
    ::SetEvent(m_gate);
    m_core->StopCycleThread();
    EXPECT_EQ(m_core->GetTerminatedThreads(), 0);
    ::CloseHandle(m_gate);
    ::CloseHandle(m_inPass);
    CoreFixture::TearDown();
  }
  HANDLE m_gate = nullptr;
  HANDLE m_inPass = nullptr;
};

TEST_F(FileSwitchDuringPassTest, FileOpenWaitsForThePassToEnd) {
  std::atomic<bool> released{false};
  // After 1.5 s this thread sets released and only then opens the gate, so released being true
  // proves the switch waited for the held pass.
  std::thread opener([&] {
    ::Sleep(1500);
    released = true;
    ::SetEvent(m_gate);
  });
  const std::string other = UseTestDataRoot() + "\\Switched.tw3";
  EXPECT_EQ(m_core->SwitchAuctionFile(other.c_str(), 1).Code(), 0);
  EXPECT_TRUE(released.load());
  EXPECT_EQ(GetAuctionFile().GetFileName(), other);
  opener.join();
  // The thread runs passes again.
  const int passes = m_core->PassesRun.load();
  // The switch must leave the cycle running: PassesRun has to rise within 10 s.
  EXPECT_TRUE(PumpUntil([&] { return m_core->PassesRun.load() > passes; }, 10000));
}

TEST_F(FileSwitchDuringPassTest, PauseThatFailsSwitchesNothing) {
  const std::string before = GetAuctionFile().GetFileName();
  const std::string other = UseTestDataRoot() + "\\NotSwitched.tw3";
  static std::vector<std::string> told;
  told.clear();
  GetAuctionListServices().AskUser = [](HWND, const char* text, const char*, UINT) {
    told.push_back(text);
    return IDOK;
  };
  // Not done, and said so: which file, and that the pass did not end.
  const AuctionFileResult result = m_core->SwitchAuctionFile(other.c_str(), 1, 2);
  GetAuctionListServices().AskUser = nullptr;
  EXPECT_EQ(result.Code(), kAuctionFileBusy);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], result.Message());
  EXPECT_NE(told[0].find(other), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("did not finish its pass"), std::string::npos) << told[0];
  EXPECT_EQ(GetAuctionFile().GetFileName(), before);
  // The cycle runs again (RunCycle 1) even though the switch failed.
  EXPECT_EQ(m_core->RunCycle.load(), 1);
}

TEST_F(DocumentCommandsTest, PauseIsAHandshake) {
  // Real 2 ms sleeps let the thread run many passes, so a pause that does not really hold would
  // show up as PassesRun changing.
  m_core->SetSleep([](DWORD) {
    ::Sleep(2);
    return WaitForProgramExit(0) != 0;
  });
  Synchronise();
  ASSERT_EQ(m_core->StartCycleThread(), 0);
  ASSERT_TRUE(PumpUntil([&] { return m_core->PassesRun.load() > 3; }, 10000));
  for (int round = 0; round < 20; ++round) {
    // PauseCycle returns 1 only after the thread stops between passes: 30 ms later PassesRun has
    // not moved and CycleBusy is 0. The check runs for 20 rounds.
    ASSERT_EQ(m_core->PauseCycle(CAppCore::kPauseSteps), 1);
    const int passes = m_core->PassesRun.load();
    ::Sleep(30);
    EXPECT_EQ(m_core->PassesRun.load(), passes);
    EXPECT_EQ(m_core->CycleBusy.load(), 0);
    m_core->ResumeCycle();
    ::Sleep(3);
  }
  m_core->StopCycleThread();
  EXPECT_EQ(m_core->GetTerminatedThreads(), 0);
}

TEST_F(DocumentCommandsTest, ClockStatusAndClockCommand) {
  char text[128];
  // Before Synchronise the status reads "Unable to synchronize clock ", and QueueClockSyncRequest
  // returns 0 with a difference of 0 and still queues one kRequestClockSync.
  EXPECT_EQ(FormatClockStatus(text, sizeof(text)), ClockStatusRead::kWritten);
  EXPECT_STREQ(text, "Unable to synchronize clock ");
  int difference = -1;
  EXPECT_EQ(QueueClockSyncRequest(m_window, 77, &difference), 0);
  EXPECT_EQ(difference, 0);
  EXPECT_EQ(TakeQueued(), (std::vector<int>{kRequestClockSync}));

  m_now = CTime(2026, 4, 10, 12, 30, 5);
  Synchronise();
  GetEbayClock().LastDifference = 7;
  // Once synchronised it returns 1 and passes LastDifference (7) out, and the status text starts
  // with m_now's date.
  EXPECT_EQ(QueueClockSyncRequest(m_window, 77, &difference), 1);
  EXPECT_EQ(difference, 7);
  EXPECT_EQ(FormatClockStatus(text, sizeof(text)), ClockStatusRead::kWritten);
  EXPECT_EQ(std::strncmp(text, "04 10,26", 8), 0) << text;
}

// The status line's timer never waits for another thread's hold of the
// clock: the text is left as it was, for the next tick to read again.
TEST_F(DocumentCommandsTest, ClockStatusLeavesTheLastTextWhileTheClockIsHeld) {
  m_now = CTime(2026, 4, 10, 12, 30, 5);
  Synchronise();
  char text[128] = "the last text";
  {
    // The clock is read under kLockData. While that lock is held, FormatClockStatus returns kBusy
    // at once and leaves the buffer as it was.
    HeldLock held(kLockData);
    ASSERT_TRUE(held.Held());
    EXPECT_EQ(FormatClockStatus(text, sizeof(text)), ClockStatusRead::kBusy);
    EXPECT_STREQ(text, "the last text");
  }
  EXPECT_EQ(FormatClockStatus(text, sizeof(text)), ClockStatusRead::kWritten);
  EXPECT_EQ(std::strncmp(text, "04 10,26", 8), 0) << text;
}

TEST_F(DocumentCommandsTest, ImportListsAreSavedOnlyWhenChanged) {
  // The profile folder is set first, so the save writes into the settings folder.
  SetProfileFolder(GetAppSettings().GetSettingsFolder().c_str());
  ASSERT_EQ(SetImportsChanged(0, 1), 1);
  EXPECT_EQ(SaveImportsIfChanged(), 0);
  ASSERT_EQ(SetImportsChanged(1, 1), 1);
  // A save happens (returns 1) only when the flag is set, and the save clears the flag, so the
  // next call returns 0.
  EXPECT_EQ(SaveImportsIfChanged(), 1);
  EXPECT_EQ(IsImportsChanged(), 0);
  EXPECT_EQ(SaveImportsIfChanged(), 0);
}
