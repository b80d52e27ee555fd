// While a command of the main window waits (File > Open for the auction
// file's gate, a step for the settings' lock), the window paints and
// answers what other threads send it, and nothing else starts inside the
// command: the hand-overs of second starts, the user's queued commands, the
// tray's commands and a notice that would open a box wait for the window's
// own loop and run after the command, each once, in the file open then. The
// message boxes here behave as a real one does: while one is open its loop
// runs what is queued for the window.
#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/program/DeferredWork.h"
#include "auctions/AuctionFile.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "base/AppEvent.h"
#include "base/LockCapabilities.h"
#include "base/SyncObjects.h"
#include "core/AppCore.h"
#include "features/imports/ImportProgressDlg.h"
#include "framework/UiWaitGuard.h"
#include "resources/resource.h"
#include "settings/ImportTask.h"
#include "tests/app/program/AuctionFileTexts.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/GateHolder.h"
#include "tests/support/HandOverSend.h"
#include "tests/support/HeldLock.h"
#include "tests/support/LogLines.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SentMessageWaiting.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

namespace {

// What a message box saw when it opened.
struct BoxSeen {
  std::string text;
  bool insideWait;
  bool commandRunning;
  int runCycle;
};
std::vector<BoxSeen> g_boxes;
std::atomic<bool> g_commandRunning{false};

// A box as the user meets it: it records what it says and, while it is
// open, its owner is disabled and its loop runs what is queued for the
// thread's windows.
int OpenBox(const char* text) {
  g_boxes.push_back(
      {text != nullptr ? text : "", IsInsideUiWait(), g_commandRunning.load(), GetAppCore().RunCycle.load()});
  const HWND owner = GetMainWindowHandle();
  const BOOL wasEnabled = owner != nullptr && ::IsWindowEnabled(owner);
  if (wasEnabled) ::EnableWindow(owner, FALSE);
  const DWORD start = ::GetTickCount();
  MSG message;
  while (::GetTickCount() - start < 300) {
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  if (wasEnabled && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
  return IDOK;
}

// The adds the core tells the list window of, and those of them made while
// the command runs.
WNDPROC g_listProc = nullptr;
std::atomic<int> g_adds{0};
std::atomic<int> g_addsInCommand{0};
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_UI_MESSAGE && wp == static_cast<WPARAM>(kUiAuctionsAdded)) {
    ++g_adds;
    if (g_commandRunning) ++g_addsInCommand;
  }
  return ::CallWindowProcA(g_listProc, window, message, wp, lp);
}

// How long a hand-over, sent from another thread as a second start sends
// it, waits for the window to take it.
constexpr DWORD kHandOverMs = 5000;

// Waits (a generous while, as a safety net) until ready says yes.
bool Eventually(const std::function<bool()>& ready) {
  for (int i = 0; i < 2000 && !ready(); ++i) ::Sleep(5);
  return ready();
}

std::vector<std::string> Sorted(std::vector<std::string> numbers) {
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace

class WaitsRunNothingTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    g_boxes.clear();
    g_commandRunning = false;
    g_adds = 0;
    g_addsInCommand = 0;
    GetAuctionListServices().AskUser = [](HWND, const char* text, const char*, UINT) {
      return OpenBox(text);
    };
  }
  void TearDown() override {
    m_gate.Stop();
    GetAuctionFile().SetFileDialog(nullptr);
    GetAuctionListServices().AskUser = nullptr;
    CAuctionFileGate::SetUiWaitMs(CAuctionFileGate::kUiWaitMs);
    if (g_listProc != nullptr)
      ::SetWindowLongPtrA(grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));
    g_listProc = nullptr;
    MainWindowTest::TearDown();
  }

  // The window, with its boxes as the user meets them and its adds
  // counted.
  void OpenWindow() {
    Open();
    dlg->Seams.MessageBox = [](HWND, const char* text, const char*, UINT) { return OpenBox(text); };
    g_listProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
  }

  // A file of these numbers on disk, named name in the test data folder.
  static std::string WriteAuctionFile(const char* name, const std::vector<std::string>& numbers) {
    const std::string path = UseTestDataRoot() + "\\" + name;
    EXPECT_TRUE(WriteWholeFile(path, AuctionFileText(numbers)));
    return path;
  }

  // The file the file dialog answers.
  static void ChooseFile(const std::string& path) {
    GetAuctionFile().SetFileDialog([path](std::string& result, int) {
      result = path;
      return 1;
    });
  }

  // A command of the main window, sent as its menu sends it; how long it took.
  DWORD RunCommand(UINT id) {
    g_commandRunning = true;
    const DWORD start = ::GetTickCount();
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, id, 0);
    const DWORD took = ::GetTickCount() - start;
    g_commandRunning = false;
    return took;
  }

  // The Refresh All commands the auction list was given so far.
  int RefreshAlls() const {
    int count = 0;
    for (const RecordedMessage& message : gridMessages)
      if (message.message == WM_GRID_COMMAND && message.wParam == static_cast<WPARAM>(kGridRefreshAll))
        ++count;
    return count;
  }

  GateHolder m_gate;
};

namespace {
struct HandOverCase {
  const char* name;
  // Another thread holds the gate this long, or (0) until the ten
  // hand-overs were taken: File > Open is made then, the hand-overs all
  // inside its wait however late they come.
  DWORD holdMs;
  bool opened;  // File > Open was made (else it gave up at its bound)
};
}  // namespace

class HandOversDuringFileOpenTest : public WaitsRunNothingTest,
                                    public ::testing::WithParamInterface<HandOverCase> {};

// Ten hand-overs of second starts while File > Open waits for the auction
// file: none is added inside the command, which ends within its bound (a
// nested wait would add one more); each is added after it, once, to the
// file open then; the one already loaded tells so in a box that opens
// after the command, with the housekeeping thread running again.
TEST_P(HandOversDuringFileOpenTest, AreAddedAfterTheCommandToTheFileOpenThen) {
  const HandOverCase& c = GetParam();
  OpenWindow();
  const std::string shared = "410000000099";  // in both files: already loaded
  AddAuction("410000000001", kStateOpen);
  AddAuction(shared.c_str(), kStateOpen);
  CAuctionFile& file = GetAuctionFile();
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  const std::string a = file.GetFileName();
  const std::string b =
      WriteAuctionFile((std::string("HandOver") + c.name + ".tw3").c_str(), {"420000000001", shared});
  ChooseFile(b);
  std::vector<std::string> handed;
  for (int i = 1; i <= 9; ++i) handed.push_back("43000000000" + std::to_string(i));
  handed.push_back(shared);
  const int modals = ModalsOpenedInsideWaits();

  m_gate.Start(c.holdMs != 0 ? c.holdMs : GateHolder::kHoldMs);
  std::atomic<int> taken{0};
  std::thread starts([&] {
    // File > Open waits for the gate now.
    if (!Eventually([] { return GetAuctionFileGate().WaitingSwitches() == 1; })) return;
    for (const std::string& number : handed) taken += SendHandOver(dlg->m_hWnd, number, kHandOverMs) ? 1 : 0;
    // The import lets the file go.
    if (c.holdMs == 0) m_gate.Stop();
  });
  const DWORD took = RunCommand(ID_CMD_OPEN);
  const int runCycle = GetAppCore().RunCycle.load();
  const std::vector<std::string> listedAfterCommand = ListedNumbers();
  starts.join();
  m_gate.Stop();

  EXPECT_EQ(taken.load(), 10);
  EXPECT_LE(took, CAuctionFileGate::UiWaitMs() + 3000);
  EXPECT_EQ(g_addsInCommand.load(), 0) << "a hand-over was added inside File > Open";
  EXPECT_EQ(g_adds.load(), 0);
  EXPECT_EQ(runCycle, 1) << "the housekeeping thread stayed paused after the command";
  EXPECT_EQ(ModalsOpenedInsideWaits(), modals) << LastModalOpenedInsideWait();
  // Inside the command only its own message (when it gave up) was shown.
  for (const BoxSeen& box : g_boxes) EXPECT_FALSE(box.insideWait) << box.text;
  const std::vector<std::string> own = c.opened ? std::vector<std::string>{"420000000001", shared}
                                                : std::vector<std::string>{"410000000001", shared};
  EXPECT_EQ(Sorted(listedAfterCommand), Sorted(own));
  EXPECT_EQ(file.GetFileName(), c.opened ? b : a);

  std::vector<std::string> expected = own;
  for (int i = 0; i < 9; ++i) expected.push_back(handed[i]);
  EXPECT_TRUE(
      PumpUntil([&] { return g_adds.load() == 9 && ListedNumbers().size() == expected.size(); }, 20000));
  Pump();
  EXPECT_EQ(Sorted(ListedNumbers()), Sorted(expected));
  EXPECT_EQ(file.GetFileName(), c.opened ? b : a);
  // The one already loaded said so once, after the command, in a box that
  // holds no pause.
  int alreadyLoaded = 0;
  for (const BoxSeen& box : g_boxes) {
    if (box.text.find("already loaded") == std::string::npos) continue;
    ++alreadyLoaded;
    EXPECT_FALSE(box.commandRunning);
    EXPECT_EQ(box.runCycle, 1);
  }
  EXPECT_EQ(alreadyLoaded, 1);
  // And the open file keeps them.
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  const std::string onDisk = ReadWholeFile(file.GetFileName());
  for (int i = 0; i < 9; ++i) EXPECT_NE(onDisk.find(handed[i]), std::string::npos) << handed[i];
}

INSTANTIATE_TEST_SUITE_P(Holds, HandOversDuringFileOpenTest,
                         ::testing::Values(HandOverCase{"HeldFortySeconds", 40000, false},
                                           HandOverCase{"HeldUntilTheHandOvers", 0, true}),
                         [](const ::testing::TestParamInfo<HandOverCase>& info) { return info.param.name; });

// The user's queued command and a worker's notices while the window thread
// waits for the settings' lock: the question is answered at once, the
// command runs after the wait, and the box the notice asks for opens after
// it.
TEST_F(WaitsRunNothingTest, QueuedCommandAndSentNoticeRunAfterASettingsWait) {
  OpenWindow();
  const int modals = ModalsOpenedInsideWaits();
  const int pending = DeferredWorkPending();
  HeldLock busy(kLockSettings);
  ASSERT_TRUE(busy.Held());
  const int waitsBefore = UiWaitsBegun();
  std::atomic<LRESULT> shown{-1};
  std::atomic<LRESULT> boxAnswer{-1};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    if (Eventually([&] { return UiWaitsBegun() > waitsBefore; })) {
      // The user chose Refresh All in the tray; a worker asks and tells.
      ::PostMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_TRAY_REFRESH_ALL, 0);
      shown = NotifyMainWindow(kEventIsShown, 0, 0, nullptr);
      boxAnswer = NotifyMainWindow(kEventMessageBox, 0, 0, "%s", "The web snipes could not be read");
    }
    // Then the settings are free again.
    busy.Release();
    done = true;
  });
  const bool had = LockSettingsOrLog("a step of the test waits for the settings");
  const int refreshesInWait = RefreshAlls();
  const size_t boxesInWait = g_boxes.size();
  if (had) UnlockSettings();
  PumpUntil([&] { return done.load(); }, 20000);
  worker.join();

  EXPECT_TRUE(had);
  EXPECT_EQ(shown.load(), 1) << "the question was not answered at once";
  EXPECT_EQ(boxAnswer.load(), 0);
  EXPECT_EQ(refreshesInWait, 0) << "the queued command ran inside the wait";
  EXPECT_EQ(boxesInWait, 0u) << "a box opened inside the wait";
  PumpUntil([&] { return DeferredWorkPending() == pending; }, 5000);
  Pump();
  EXPECT_EQ(RefreshAlls(), 1);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, "The web snipes could not be read");
  EXPECT_FALSE(g_boxes[0].insideWait);
  EXPECT_EQ(ModalsOpenedInsideWaits(), modals) << LastModalOpenedInsideWait();
  EXPECT_EQ(DeferredWorkPending(), pending);
}

// The tray's Refresh All and Exit chosen while File > Open waits for a busy
// auction file, a second start's hand-over and another program's sent
// Refresh All meanwhile: each runs once, after the command, through the
// window's own handling, the add in the file opened.
TEST_F(WaitsRunNothingTest, TrayRefreshAllAndExitRunAfterFileOpenOnce) {
  OpenWindow();
  AddAuction("440000000001", kStateOpen);
  CAuctionFile& file = GetAuctionFile();
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  const std::string b = WriteAuctionFile("TrayDuringOpen.tw3", {"450000000001"});
  ChooseFile(b);
  m_gate.Start(30000);
  std::atomic<bool> handed{false};
  std::thread tray([&] {
    if (!Eventually([] { return GetAuctionFileGate().WaitingSwitches() == 1; })) return;
    handed = SendHandOver(dlg->m_hWnd, "460000000001", kHandOverMs);
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutA(dlg->m_hWnd, WM_COMMAND, ID_CMD_TRAY_REFRESH_ALL, 0, SMTO_NORMAL, 5000, &answer);
    ::PostMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_TRAY_REFRESH_ALL, 0);
    ::PostMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_EXIT, 0);
    // The import lets the file go: the Open is made.
    m_gate.Stop();
  });
  RunCommand(ID_CMD_OPEN);
  tray.join();
  const HWND window = dlg->m_hWnd;
  EXPECT_TRUE(handed.load());
  ASSERT_FALSE(IsGone()) << "the program ended inside File > Open";
  EXPECT_FALSE(dlg->IsClosing());
  EXPECT_EQ(RefreshAlls(), 0) << "Refresh All ran inside File > Open";
  EXPECT_EQ(g_addsInCommand.load(), 0) << "the hand-over was added inside File > Open";
  EXPECT_EQ(file.GetFileName(), b);
  EXPECT_TRUE(g_boxes.empty());

  EXPECT_TRUE(PumpUntil([&] { return IsGone() || !::IsWindow(window); }, 10000));
  EXPECT_EQ(RefreshAlls(), 2) << "the sent and the posted Refresh All, each once";
  EXPECT_EQ(g_adds.load(), 1);
  // The exit saved the file that was open: it holds the handed-over auction.
  const std::string onDisk = ReadWholeFile(b);
  EXPECT_NE(onDisk.find("460000000001"), std::string::npos);
  EXPECT_NE(onDisk.find("450000000001"), std::string::npos);
}

namespace {
HANDLE g_importRelease = nullptr;
HANDLE g_importStarted = nullptr;

// Deaf to Cancel: ends only when the test lets it.
int DeafImportWork(CImportTask&) {
  ::SetEvent(g_importStarted);
  ::WaitForSingleObject(g_importRelease, 60000);
  return 1;
}
}  // namespace

// An import cancelled while its work does not listen: the dialog closes at
// the cancel limit and the run waits for the work. The tray's Exit chosen
// then runs only once the run has returned, not inside it (where it would
// close the windows of the command still on the stack).
TEST_F(WaitsRunNothingTest, TrayExitDuringACancelledImportsWaitRunsAfterTheRun) {
  OpenWindow();
  const HWND window = dlg->m_hWnd;
  const int modals = ModalsOpenedInsideWaits();
  g_importRelease = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_importStarted = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(g_importRelease, nullptr);
  ASSERT_NE(g_importStarted, nullptr);
  std::atomic<bool> answered{false};
  std::thread user([&] {
    HWND progress = nullptr;
    if (!Eventually([&] {
          return (progress = ::FindWindowA("#32770", "Importing ( import limit 5 )")) != nullptr;
        }) ||
        ::WaitForSingleObject(g_importStarted, 10000) != WAIT_OBJECT_0) {
      ::SetEvent(g_importRelease);
      return;
    }
    ::SendMessageA(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(progress, IDCANCEL)));
    // The dialog closes at the cancel limit; the run waits for its work.
    for (int i = 0; i < 6000 && ::IsWindow(progress); ++i) ::Sleep(5);
    ::PostMessageA(window, WM_COMMAND, ID_CMD_EXIT, 0);
    DWORD_PTR answer = 0;
    answered = ::SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer) != 0;
    // Then the work ends.
    ::SetEvent(g_importRelease);
  });
  CImportTask job;
  CImportProgressDlg progress(window, 5);
  EXPECT_EQ(progress.Run(&DeafImportWork, &job, 1), 1);
  const bool endedInside = IsGone() || dlg->IsClosing();
  user.join();

  EXPECT_TRUE(answered.load()) << "the window did not answer while the run waited";
  EXPECT_FALSE(endedInside) << "the tray's Exit ran inside the import's run";
  EXPECT_EQ(ModalsOpenedInsideWaits(), modals) << LastModalOpenedInsideWait();
  EXPECT_TRUE(PumpUntil([&] { return IsGone() || !::IsWindow(window); }, 10000))
      << "the tray's Exit did not run after the import's run";
  ::CloseHandle(g_importRelease);
  ::CloseHandle(g_importStarted);
}

// File > Open of a file long enough to be read in chunks, paused by a seam
// between two of them: a second start's hand-over sent during the pause is
// answered before the next chunk is read, and its auction is added after
// the command, once, to the file opened.
TEST_F(WaitsRunNothingTest, AHandOverDuringALoadIsAnsweredBetweenChunksAndAddedAfterTheOpen) {
  OpenWindow();
  AddAuction("480000000001", kStateOpen);
  CAuctionFile& file = GetAuctionFile();
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  std::vector<std::string> numbers;
  for (int i = 0; i < 600; ++i) numbers.push_back(std::to_string(490000000000LL + i));
  const std::string b = WriteAuctionFile("LongLoad.tw3", numbers);
  ChooseFile(b);
  const std::string handed = "480000000777";
  const std::string received = "Hand-over from another start: add the auction " + handed;
  const int logged = LogLinesWith(received.c_str());
  std::atomic<bool> taken{false};
  std::thread start;
  int pauses = 0;
  bool answeredBeforeNextChunk = false;
  file.SetBetweenLoadChunks([&](int) {
    if (++pauses == 1) {
      start = std::thread([&] { taken = SendHandOver(dlg->m_hWnd, handed, kHandOverMs); });
      // The load goes on once the hand-over waits for its answer.
      EXPECT_TRUE(UntilSentMessageWaits());
    } else if (pauses == 2) {
      answeredBeforeNextChunk = LogLinesWith(received.c_str()) > logged;
    }
  });
  RunCommand(ID_CMD_OPEN);
  file.SetBetweenLoadChunks(nullptr);
  if (start.joinable()) start.join();

  EXPECT_TRUE(taken.load());
  EXPECT_GE(pauses, 2);
  EXPECT_TRUE(answeredBeforeNextChunk) << "the hand-over waited for the rest of the load";
  EXPECT_EQ(g_addsInCommand.load(), 0) << "the hand-over was added inside File > Open";
  EXPECT_EQ(file.GetFileName(), b);
  EXPECT_TRUE(PumpUntil([&] { return g_adds.load() == 1; }, 20000));
  Pump();
  const std::vector<std::string> listed = ListedNumbers();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), handed), 1);
  EXPECT_EQ(listed.size(), numbers.size() + 1);
  EXPECT_EQ(file.GetFileName(), b);
}
