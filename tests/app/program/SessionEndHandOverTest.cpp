// The end of the Windows session while File > Open waits for the auction
// file (an import holds it): a second start's hand-over that the window took
// inside the wait is added before the session's end saves, into the file
// saved, and a hand-over that comes after the session's end is refused, so
// that its start waits for the next copy instead of being told it was taken.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionFileGate.h"
#include "resources/resource.h"
#include "tests/app/program/AuctionFileTexts.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/GateHolder.h"
#include "tests/support/HandOverSend.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

namespace {
constexpr DWORD kHandOverMs = 10000;
constexpr char kSessionEndSave[] = "the save at the session's end";

class SessionEndHandOverTest : public MainWindowTest {
protected:
  void TearDown() override {
    m_gate.Stop();
    GetAuctionFileGate().SetOrderSeam(nullptr);
    GetAuctionFile().SetFileDialog(nullptr);
    if (m_sessionEndAsked != nullptr) ::CloseHandle(m_sessionEndAsked);
    MainWindowTest::TearDown();
  }

  GateHolder m_gate;
  HANDLE m_sessionEndAsked = nullptr;
};
}  // namespace

TEST_F(SessionEndHandOverTest, AHandOverTakenInsideFileOpensWaitIsInTheFileSaved) {
  Open();
  const HWND window = dlg->m_hWnd;
  AddAuction("480000000001", kStateOpen);
  CAuctionFile& file = GetAuctionFile();
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  const std::string saved = file.GetFileName();
  const std::string other = UseTestDataRoot() + "\\SessionEndOpen.tw3";
  ASSERT_TRUE(WriteWholeFile(other, AuctionFileText({"480000000002"})));
  file.SetFileDialog([other](std::string& result, int) {
    result = other;
    return 1;
  });
  const std::string handed = "480000000003";
  const std::string late = "480000000004";

  // The session's save asks for the file inside File > Open's wait: from
  // then on the import may let the file go, and the save has it first.
  m_sessionEndAsked = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  GetAuctionFileGate().SetOrderSeam([this](CAuctionFileGate::Step step, const char* who) {
    if (step == CAuctionFileGate::Step::kAsked && who != nullptr && std::strcmp(who, kSessionEndSave) == 0)
      ::SetEvent(m_sessionEndAsked);
  });
  m_gate.Start();
  std::atomic<bool> taken{false};
  std::atomic<int> lateTaken{-1};
  std::atomic<bool> saveAsked{false};
  std::thread system([&] {
    // File > Open waits for the file now.
    for (int i = 0; i < 2000 && GetAuctionFileGate().WaitingSwitches() != 1; ++i) ::Sleep(5);
    taken = SendHandOver(window, handed, kHandOverMs);
    // Windows ends the session: its two messages, each sent.
    std::thread session([&] {
      ::SendMessageA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
      ::SendMessageA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    });
    saveAsked = ::WaitForSingleObject(m_sessionEndAsked, 30000) == WAIT_OBJECT_0;
    m_gate.Stop();
    session.join();
    lateTaken = SendHandOver(window, late, kHandOverMs) ? 1 : 0;
  });
  ::SendMessageA(window, WM_COMMAND, ID_CMD_OPEN, 0);
  // The late hand-over is answered by the window's own loop.
  EXPECT_TRUE(PumpUntil([&] { return lateTaken.load() >= 0; }, 30000));
  system.join();

  ASSERT_TRUE(saveAsked.load()) << "the session's save did not ask for the file inside File > Open";
  EXPECT_TRUE(taken.load());
  const std::string onDisk = ReadWholeFile(saved);
  EXPECT_NE(onDisk.find("480000000001"), std::string::npos);
  EXPECT_NE(onDisk.find(handed), std::string::npos)
      << "a hand-over the window took was lost at the session's end";
  EXPECT_EQ(lateTaken.load(), 0) << "a hand-over was taken after the session's last save";
  EXPECT_TRUE(boxes.empty()) << boxes[0];
}
