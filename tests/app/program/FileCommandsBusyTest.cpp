// File New, Open, Save As and Restore, a typed add and the first run's load
// and count when another thread holds the auction file's gate or lock #1
// past the window's wait: driven through the main window's menu commands
// and the backup dialog's OK, as the user does. A command that was not done
// says so in one message and changes nothing; the window answers the
// messages other threads send it all the while.
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "base/RequestCodes.h"
#include "base/SyncObjects.h"
#include "core/AppCore.h"
#include "engine/requests/RequestQueue.h"
#include "resources/resource.h"
#include "settings/ProfileStore.h"
#include "tests/app/program/AuctionFileTexts.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/FolderBlockedByFile.h"
#include "tests/support/GateHolder.h"
#include "tests/support/HeldLock.h"
#include "tests/support/LogLines.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"

namespace {

// The window's wait for the gate in these tests; the holders hold longer.
constexpr DWORD kTestUiWaitMs = 1500;
constexpr DWORD kHoldMs = GateHolder::kHoldMs;
constexpr const char* kHolderName = GateHolder::kName;

std::vector<std::string> g_told;  // the core's message boxes
int g_answer = IDYES;
std::function<void()> g_onQuestion;  // runs when a Yes/No question is asked

int RecordAsk(HWND, const char* text, const char*, UINT type) {
  if ((type & MB_YESNO) == MB_YESNO) {
    if (g_onQuestion) g_onQuestion();
    return g_answer;
  }
  g_told.push_back(text);
  return IDOK;
}

// Sends a message to the main window from another thread every 200 ms while
// it runs (as a worker tells it of its results); the window's handling of
// each is timed against its sending.
UINT g_ping = 0;
WNDPROC g_mainProc = nullptr;
std::vector<DWORD> g_pingDelays;

LRESULT CALLBACK TimingProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == g_ping && g_ping != 0) {
    g_pingDelays.push_back(::GetTickCount() - static_cast<DWORD>(wp));
    return 0;
  }
  return ::CallWindowProcA(g_mainProc, window, message, wp, lp);
}

class Pinger {
public:
  explicit Pinger(HWND window) : m_window(window) {
    g_pingDelays.clear();
    m_thread = std::thread([this] {
      while (!m_stop.load()) {
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutA(m_window, g_ping, static_cast<WPARAM>(::GetTickCount()), 0, SMTO_NORMAL, 5000,
                              &answer);
        ::Sleep(200);
      }
    });
  }
  ~Pinger() { Stop(); }
  void Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }

private:
  HWND m_window;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

std::string ReadFileText(const std::string& path) {
  std::string text;
  HANDLE file =
      ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) text.append(buffer, read);
  ::CloseHandle(file);
  return text;
}

void WriteFileText(const std::string& path, const std::string& text) {
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
}

int CountIn(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The last file name as the first run reads it (the previous version's
// registry key); null removes it.
void SetOldLastFileName(const char* path) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "software\\Tarnwick\\Tarnwick\\Options\\General", 0, nullptr,
                              0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (path != nullptr)
    ::RegSetValueExA(key, "LastFileName", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                     static_cast<DWORD>(strlen(path) + 1));
  else
    ::RegDeleteValueA(key, "LastFileName");
  ::RegCloseKey(key);
}

// The previous version's user id, which makes the first run import its
// settings; 0 removes it.
void SetOldUid(DWORD uid) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "software\\Tarnwick\\Tarnwick\\Options", 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (uid != 0)
    ::RegSetValueExA(key, "UID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&uid), sizeof(uid));
  else
    ::RegDeleteValueA(key, "UID");
  ::RegCloseKey(key);
}

std::string WindowTitle(HWND window) {
  char title[MAX_PATH + 64] = {};
  ::GetWindowTextA(window, title, sizeof(title));
  return title;
}

// The backup list dialog once the restore command has opened it over owner
// (from another thread: the dialog is modal); null after 5 s.
HWND WaitForBackupList(HWND owner) {
  for (int i = 0; i < 500; ++i) {
    ::Sleep(10);
    HWND found = nullptr;
    while ((found = ::FindWindowExA(nullptr, found, "#32770", nullptr)) != nullptr)
      if (::GetWindow(found, GW_OWNER) == owner && ::GetDlgItem(found, IDC_BACKUP_LIST) != nullptr)
        return found;
  }
  return nullptr;
}

}  // namespace

class FileCommandsBusyTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    CAuctionFileGate::SetUiWaitMs(kTestUiWaitMs);
    g_told.clear();
    g_answer = IDYES;
    g_onQuestion = nullptr;
    GetAuctionListServices().AskUser = &RecordAsk;
    if (g_ping == 0) g_ping = ::RegisterWindowMessageA("TarnwickFileGatePing");
  }
  void TearDown() override {
    m_holder.Stop();
    GetAuctionFile().SetFileDialog(nullptr);
    GetAuctionListServices().AskUser = nullptr;
    g_onQuestion = nullptr;
    CAuctionFileGate::SetUiWaitMs(CAuctionFileGate::kUiWaitMs);
    if (dlg != nullptr && dlg->m_hWnd != nullptr && g_mainProc != nullptr)
      ::SetWindowLongPtrA(dlg->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_mainProc));
    g_mainProc = nullptr;
    MainWindowTest::TearDown();
  }

  void TimeSentMessages() {
    g_mainProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(dlg->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TimingProc)));
  }

  // The file dialog answers path; with holdAfter, the gate is taken by
  // another thread once the file was chosen.
  void ChooseFile(const std::string& path, bool holdAfter) {
    GetAuctionFile().SetFileDialog([this, path, holdAfter](std::string& result, int) {
      result = path;
      if (holdAfter) m_holder.Start();
      return 1;
    });
  }

  GateHolder m_holder;
};

namespace {
enum class Command { kOpen, kNew, kSaveAs, kRestore };
struct BusyCase {
  const char* name;
  Command command;
  bool holdAfterChoice;  // the gate is taken after the file or backup was chosen
};
}  // namespace

class FileCommandsBusyGateTest : public FileCommandsBusyTest,
                                 public ::testing::WithParamInterface<BusyCase> {};

TEST_P(FileCommandsBusyGateTest, NotDoneSaysSoOnceAndChangesNothingWhileTheWindowLives) {
  const BusyCase& c = GetParam();
  Open();
  TimeSentMessages();
  AddAuction("310000000001", kStateOpen);
  AddAuction("310000000002", kStateOpen);
  CAuctionFile& file = GetAuctionFile();
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  const std::string before = file.GetFileName();
  const std::string title = WindowTitle(dlg->m_hWnd);
  const std::string onDisk = ReadFileText(before);
  const std::string target = UseTestDataRoot() + "\\Busy" + c.name + ".tw3";
  ::DeleteFileA(target.c_str());
  if (c.command == Command::kOpen) WriteFileText(target, AuctionFileText({"320000000001"}));

  std::string named = target;
  HWND backups = nullptr;
  std::atomic<bool> openAfterMessage{false};
  std::thread driver;
  if (c.command == Command::kRestore) {
    // A backup of the open file to choose.
    const std::string backup = file.GetBackupFolder() + "\\Window_202601021030.tw3";
    ::CreateDirectoryA(file.GetBackupFolder().c_str(), nullptr);
    WriteFileText(backup, AuctionFileText({"330000000001"}));
    named = "Window_202601021030.tw3";
    if (c.holdAfterChoice) g_onQuestion = [this] { m_holder.Start(); };
    // The dialog is modal: another thread clicks in it as the user does.
    driver = std::thread([&] {
      backups = WaitForBackupList(dlg->m_hWnd);
      if (backups == nullptr) return;
      HWND list = ::GetDlgItem(backups, IDC_BACKUP_LIST);
      LVITEMA item = {};
      item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      item.state = LVIS_SELECTED | LVIS_FOCUSED;
      ::SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
      ::PostMessageA(backups, WM_COMMAND, IDOK, 0);
      for (int i = 0; i < 1000 && g_told.empty(); ++i) ::Sleep(10);
      ::Sleep(300);
      openAfterMessage = ::IsWindow(backups) && ::IsWindowVisible(backups);
      ::PostMessageA(backups, WM_COMMAND, IDCANCEL, 0);
    });
  } else {
    ChooseFile(target, c.holdAfterChoice);
  }
  if (!c.holdAfterChoice) m_holder.Start();

  const UINT id = c.command == Command::kOpen     ? ID_CMD_OPEN
                  : c.command == Command::kNew    ? ID_CMD_NEW
                  : c.command == Command::kSaveAs ? ID_CMD_SAVE_AS
                                                  : ID_CMD_RESTORE;
  Pinger pinger(dlg->m_hWnd);
  const DWORD start = ::GetTickCount();
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, id, 0);
  const DWORD took = ::GetTickCount() - start;
  pinger.Stop();
  const std::vector<DWORD> delays = g_pingDelays;
  m_holder.Stop();
  if (driver.joinable()) driver.join();
  Pump();

  // One message: which file and why.
  ASSERT_EQ(g_told.size() + boxes.size(), 1u);
  const std::string& message = g_told.empty() ? boxes[0] : g_told[0];
  EXPECT_NE(message.find(named), std::string::npos) << message;
  EXPECT_NE(message.find(std::string("in use by ") + kHolderName), std::string::npos) << message;
  // Nothing changed.
  EXPECT_EQ(file.GetFileName(), before);
  EXPECT_EQ(WindowTitle(dlg->m_hWnd), title);
  EXPECT_EQ(ListedNumbers(), (std::vector<std::string>{"310000000001", "310000000002"}));
  EXPECT_EQ(ReadFileText(before), onDisk);
  if (c.command == Command::kNew || c.command == Command::kSaveAs) {
    EXPECT_EQ(::GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  if (c.command == Command::kRestore) {
    EXPECT_TRUE(openAfterMessage.load()) << "the backup dialog closed";
  }
  // Bounded, and the window answered what was sent to it all along (within
  // 2 s: room for a loaded machine, far below a wait that stops answering).
  EXPECT_LT(took, kHoldMs - 5000);
  ASSERT_GE(delays.size(), 3u) << "took " << took << " ms";
  for (DWORD delay : delays) EXPECT_LT(delay, 2000u);
}

// The backup list of a folder that cannot be read (a plain file stands in
// its place) says so, rather than showing an empty list as if there were no
// backups.
TEST_F(FileCommandsBusyTest, ABackupFolderThatCannotBeReadIsToldNotShownAsEmpty) {
  Open();
  const std::string folder = GetAuctionFile().GetBackupFolder();
  const FolderBlockedByFile blocked(folder);
  ASSERT_TRUE(blocked.Blocked());
  std::atomic<int> rows{-1};
  std::thread driver([&] {
    HWND backups = WaitForBackupList(dlg->m_hWnd);
    if (backups == nullptr) return;
    rows = static_cast<int>(::SendMessageA(::GetDlgItem(backups, IDC_BACKUP_LIST), LVM_GETITEMCOUNT, 0, 0));
    ::PostMessageA(backups, WM_COMMAND, IDCANCEL, 0);
  });
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_RESTORE, 0);
  driver.join();
  ASSERT_EQ(g_told.size(), 1u);
  EXPECT_EQ(g_told[0].rfind("The backups in " + folder + " could not be listed (Windows error ", 0), 0u)
      << g_told[0];
  EXPECT_EQ(rows.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, FileCommandsBusyGateTest,
                         ::testing::Values(BusyCase{"OpenBefore", Command::kOpen, false},
                                           BusyCase{"OpenAfter", Command::kOpen, true},
                                           BusyCase{"NewBefore", Command::kNew, false},
                                           BusyCase{"NewAfter", Command::kNew, true},
                                           BusyCase{"SaveAsBefore", Command::kSaveAs, false},
                                           BusyCase{"SaveAsAfter", Command::kSaveAs, true},
                                           BusyCase{"RestoreBefore", Command::kRestore, false},
                                           BusyCase{"RestoreAfter", Command::kRestore, true}),
                         [](const ::testing::TestParamInfo<BusyCase>& info) { return info.param.name; });

// File Open while another thread holds lock #1 past the wait of the
// emptying of the lists: B is not opened (and says so), and neither file
// ever holds the other's auctions.
TEST_F(FileCommandsBusyTest, FileOpenWhileTheListsCannotBeEmptiedKeepsEachFileItsOwn) {
  Open();
  CAuctionFile& file = GetAuctionFile();
  const std::string a = file.GetFileName();
  for (const char* number : {"340000000001", "340000000002", "340000000003"}) AddAuction(number, kStateOpen);
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  file.Modified = 0;
  const std::string b = UseTestDataRoot() + "\\OtherFile.tw3";
  WriteFileText(b, AuctionFileText({"350000000001", "350000000002"}));
  ChooseFile(b, false);

  HANDLE held = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread locker([&] {
    if (!AcquireLock(kLockData)) return;
    ::SetEvent(held);
    ::WaitForSingleObject(release, 17000);
    ReleaseLock(kLockData);
  });
  ASSERT_EQ(::WaitForSingleObject(held, 5000), WAIT_OBJECT_0);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_OPEN, 0);
  ::SetEvent(release);
  locker.join();
  ::CloseHandle(held);
  ::CloseHandle(release);

  ASSERT_EQ(g_told.size(), 1u);
  EXPECT_NE(g_told[0].find(b), std::string::npos) << g_told[0];
  EXPECT_NE(g_told[0].find("busy"), std::string::npos) << g_told[0];
  EXPECT_EQ(file.GetFileName(), a);
  EXPECT_EQ(ListedNumbers(), (std::vector<std::string>{"340000000001", "340000000002", "340000000003"}));

  // Once the lock is free the same command opens B alone.
  g_told.clear();
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_OPEN, 0);
  EXPECT_TRUE(g_told.empty());
  EXPECT_EQ(file.GetFileName(), b);
  EXPECT_EQ(ListedNumbers(), (std::vector<std::string>{"350000000001", "350000000002"}));
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  const std::string bText = ReadFileText(b), aText = ReadFileText(a);
  EXPECT_EQ(CountIn(bText, "35000000000"), 2);
  EXPECT_EQ(CountIn(bText, "34000000000"), 0);
  EXPECT_EQ(CountIn(aText, "34000000000"), 3);
  EXPECT_EQ(CountIn(aText, "35000000000"), 0);
}

// A typed add while the gate is held past the window's wait: the window
// keeps answering sent messages, the user is told, the text stays in the
// box; once the gate is free the same add is made.
TEST_F(FileCommandsBusyTest, TypedAddWithTheGateBusySaysSoAndKeepsTheText) {
  Open();
  TimeSentMessages();
  m_holder.Start();
  ::SetDlgItemTextA(dlg->m_hWnd, IDC_MAIN_ITEM_BOX, "360000000001");
  {
    Pinger pinger(dlg->m_hWnd);
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_ADD, 0);
  }
  const std::vector<DWORD> delays = g_pingDelays;
  m_holder.Stop();
  ASSERT_EQ(g_told.size(), 1u);
  EXPECT_NE(g_told[0].find("360000000001"), std::string::npos) << g_told[0];
  EXPECT_NE(g_told[0].find(std::string("in use by ") + kHolderName), std::string::npos) << g_told[0];
  EXPECT_EQ(GetAuctionList().GetCount(), 0);
  char text[64] = {};
  ::GetDlgItemTextA(dlg->m_hWnd, IDC_MAIN_ITEM_BOX, text, sizeof(text));
  EXPECT_STREQ(text, "360000000001");
  ASSERT_GE(delays.size(), 3u);
  for (DWORD delay : delays) EXPECT_LT(delay, 2000u);

  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_ADD, 0);
  EXPECT_EQ(g_told.size(), 1u);
  EXPECT_NE(GetAuctionList().LookupAuction("360000000001"), nullptr);
}

// The first run's load of the last file waits for a busy gate (the window
// alive meanwhile) and loads the file once it is free, instead of skipping
// it.
TEST_F(FileCommandsBusyTest, FirstRunLoadWaitsForTheGateAndLoads) {
  const std::string last = UseTestDataRoot() + "\\FirstRunLast.tw3";
  WriteFileText(last, AuctionFileText({"370000000001", "370000000002"}));
  SetOldLastFileName(last.c_str());
  GetApp()->WriteProfileInt("Options\\General", "FirstRun", 0);
  useSeamsForDialogs = true;
  // Held for longer than the window's bounded wait (and than one of the
  // gate's waits), let go from another thread.
  m_holder.Start();
  std::thread releaser([this] {
    ::Sleep(CAuctionFileGate::kWaitMs + 1500);
    m_holder.Stop();
  });
  Open();
  releaser.join();
  EXPECT_NE(GetAuctionList().LookupAuction("370000000001"), nullptr);
  EXPECT_NE(GetAuctionList().LookupAuction("370000000002"), nullptr);
  SetOldLastFileName(nullptr);
}

// The first run after a previous version finds the auction data busy when
// it counts the list (the list holds an auction, the holder lets go as soon
// as the count has given up): a count that was not read is not 0, so the
// previous version's last file is not loaded over the list, and one message
// says so.
TEST_F(FileCommandsBusyTest, FirstRunWithTheCountBusyLoadsNothingOverTheListAndSaysSo) {
  const std::string last = UseTestDataRoot() + "\\FirstRunBusy.tw3";
  WriteFileText(last, AuctionFileText({"371000000001", "371000000002"}));
  SetOldLastFileName(last.c_str());
  SetOldUid(7);
  GetApp()->WriteProfileInt("Options\\General", "FirstRun", 0);
  useSeamsForDialogs = true;
  std::optional<HeldLock> held;
  std::thread releaser;
  std::atomic<bool> gaveUp{false};
  onWizard = [&] {
    AddAuction("371000000009", kStateOpen);
    const int givenUpBefore = LogLinesWith("Lock #1", "was not had");
    held.emplace(kLockData);
    releaser = std::thread([&, givenUpBefore] {
      for (int i = 0; i < 3000 && LogLinesWith("Lock #1", "was not had") <= givenUpBefore; ++i) ::Sleep(10);
      gaveUp = LogLinesWith("Lock #1", "was not had") > givenUpBefore;
      held->Release();
    });
  };
  Open();
  if (releaser.joinable()) releaser.join();
  ASSERT_TRUE(held.has_value()) << "the first run's guide did not run";
  EXPECT_TRUE(held->Held());
  EXPECT_TRUE(gaveUp.load()) << "the count's take of the data was had";
  EXPECT_EQ(ListedNumbers(), (std::vector<std::string>{"371000000009"}));
  ASSERT_EQ(g_told.size() + boxes.size(), 1u) << LogTextsWith("was not had");
  const std::string& message = g_told.empty() ? boxes[0] : g_told[0];
  EXPECT_NE(message.find(last), std::string::npos) << message;
  EXPECT_NE(message.find("busy"), std::string::npos) << message;
  onWizard = nullptr;
  SetOldUid(0);
  SetOldLastFileName(nullptr);
}

// Save As into a folder that does not exist: one message that names the
// file and the reason, and the open file keeps its name.
TEST_F(FileCommandsBusyTest, SaveAsThatCannotWriteNamesTheFileAndWhy) {
  Open();
  AddAuction("380000000001", kStateOpen);
  CAuctionFile& file = GetAuctionFile();
  const std::string before = file.GetFileName();
  const std::string target = UseTestDataRoot() + "\\NoSuchFolder\\Copy.tw3";
  ChooseFile(target, false);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_SAVE_AS, 0);
  ASSERT_EQ(g_told.size() + boxes.size(), 1u);
  const std::string& message = g_told.empty() ? boxes[0] : g_told[0];
  EXPECT_NE(message.find(target), std::string::npos) << message;
  EXPECT_NE(message.find("NoSuchFolder does not exist"), std::string::npos) << message;
  EXPECT_EQ(file.GetFileName(), before);
  EXPECT_EQ(::GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
}

namespace {
// The main window's title as the auction file shows its name: the test
// acts when a name is shown.
WNDPROC g_titleProc = nullptr;
std::function<void(const char*)> g_onTitle;
LRESULT CALLBACK TitleProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_SETTEXT && lp != 0 && g_onTitle) g_onTitle(reinterpret_cast<const char*>(lp));
  return ::CallWindowProcA(g_titleProc, window, message, wp, lp);
}

// The bids of auction waiting in the request queue.
int QueuedBidsOf(const CObject* auction) {
  CRequestQueue& queue = GetRequestQueue();
  if (!queue.Lock(kLockRequestQueue)) return -1;
  int count = 0;
  for (int i = 0; i < queue.GetPendingCount(); ++i) {
    const auto* request = static_cast<const CRequest*>(queue.GetAt(i));
    if (request->Type == kRequestBid && request->Item == auction) ++count;
  }
  queue.Unlock(kLockRequestQueue);
  return count;
}
}  // namespace

// File Open whose lists cannot be emptied: another thread takes lock #1
// once the open is under way (the new name is shown, the lists are not yet
// emptied) and holds it past the emptying's wait. The open file's queued
// bid is still queued, and the message that its auctions are as they were
// is true.
TEST_F(FileCommandsBusyTest, FileOpenThatCannotEmptyTheListsKeepsTheQueuedBid) {
  Open();
  CAuctionFile& file = GetAuctionFile();
  const std::string a = file.GetFileName();
  CAuctionItem* sniped = AddAuction("390000000001", kStateOpen, 10, 3600);
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  const std::string b = UseTestDataRoot() + "\\QueuedBidOther.tw3";
  WriteFileText(b, AuctionFileText({"390000000101"}));
  ChooseFile(b, false);
  GetRequestQueue().AddRequest(0, kRequestBid, sniped, nullptr, kPriorityUrgent, -1, nullptr, 19, 0, 0, 1);
  ASSERT_EQ(QueuedBidsOf(sniped), 1);

  std::optional<HeldLock> locker;
  g_onTitle = [&](const char* title) {
    if (!locker && std::strstr(title, b.c_str()) != nullptr) locker.emplace(kLockData, 17000);
  };
  g_titleProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(dlg->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TitleProc)));
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_OPEN, 0);
  ::SetWindowLongPtrA(dlg->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_titleProc));
  g_onTitle = nullptr;
  ASSERT_TRUE(locker.has_value()) << "the new name was never shown";
  EXPECT_TRUE(locker->Held());
  locker.reset();

  ASSERT_EQ(g_told.size(), 1u);
  EXPECT_NE(g_told[0].find(b), std::string::npos) << g_told[0];
  EXPECT_NE(g_told[0].find("its auctions are as they were"), std::string::npos) << g_told[0];
  EXPECT_EQ(file.GetFileName(), a);
  EXPECT_EQ(ListedNumbers(), (std::vector<std::string>{"390000000001"}));
  EXPECT_EQ(QueuedBidsOf(sniped), 1) << "the open file's bid was taken back for a switch that was not made";
  EXPECT_EQ(GetRequestQueue().IsBidAlreadyQueued(sniped, kRequestBid), 1);
  GetRequestQueue().ClearRequestQueue(1);
}
