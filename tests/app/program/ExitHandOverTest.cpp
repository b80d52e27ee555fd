// A second start's hand-over that meets the program's end: one the window
// took (its add queued for the window's loop, or kept while the exit's
// question is open) is added before the exit saves the auctions, and one
// that comes once the exit has begun is refused, so that the later start
// waits for the next copy; an exit the user calls off takes hand-overs
// again. Never is a start told that its auction was taken while the saved
// file lacks it.
#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "app/program/DeferredWork.h"
#include "app/program/MainApp.h"
#include "auctions/AuctionFile.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionList.h"
#include "base/UiMessageCodes.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/HandOverSend.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestPaths.h"

namespace {

// How long a hand-over waits for the window to take it.
constexpr DWORD kHandOverMs = 10000;

// Runs send on another thread while this one takes only what is sent to
// it: what the window posts to itself meanwhile stays queued.
template <class Send>
auto WhileTakingSentOnly(Send send) {
  std::atomic<bool> done{false};
  decltype(send()) result{};
  std::thread other([&] {
    result = send();
    done = true;
  });
  while (!done.load()) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
    MSG message;
    ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  other.join();
  return result;
}

bool UiMessageQueued(HWND window) {
  MSG message;
  return ::PeekMessageA(&message, window, WM_UI_MESSAGE, WM_UI_MESSAGE, PM_NOREMOVE) != FALSE;
}

// When the second start hands over, against the user's Exit.
enum class HandOverAt {
  kQueuedBeforeExit,      // taken, its add still queued when Exit is chosen
  kDuringTheQuestion,     // sent while the exit's question is open
  kExternalCloseAfterIt,  // taken, then another program closes this one
};

struct ExitCase {
  const char* name;
  HandOverAt at;
  bool asks;   // pending snipes and the option: the exit asks first
  int answer;  // the user's answer to it
  bool ends;   // the program ends
};
void PrintTo(const ExitCase& c, std::ostream* out) {
  *out << c.name;
}

}  // namespace

class ExitHandOverTest : public MainWindowTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitHandOverTest, NoStartIsToldItsAuctionWasTakenWhenTheSavedFileLacksIt) {
  const ExitCase& c = GetParam();
  Open();
  const HWND window = dlg->m_hWnd;
  const std::string number = "470000000001";
  if (c.asks) {
    GetAppSettings().AlertOnExit = 1;
    AddAuction("470000000900", kStatePending, 10, 3600);
  }
  CAuctionFile& file = GetAuctionFile();
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  const std::string path = file.GetFileName();
  const int pending = DeferredWorkPending();

  std::atomic<int> questions{0};
  bool taken = false;
  // The exit's question as the user meets it: its owner disabled and its
  // loop running what is queued for the thread's windows until what came
  // meanwhile has been dealt with.
  dlg->Seams.MessageBox = [&](HWND owner, const char* text, const char*, UINT) {
    boxes.push_back(text != nullptr ? text : "");
    if (++questions > 1) return IDOK;
    ::EnableWindow(owner, FALSE);
    std::atomic<bool> sent{c.at != HandOverAt::kDuringTheQuestion};
    std::thread start;
    if (c.at == HandOverAt::kDuringTheQuestion)
      start = std::thread([&] {
        taken = SendHandOver(window, number, kHandOverMs);
        sent = true;
      });
    // A queued add is kept for the window's loop while the box is open.
    const bool settled = PumpUntil(
        [&] {
          return sent.load() && !UiMessageQueued(window) &&
                 (c.at != HandOverAt::kQueuedBeforeExit || DeferredWorkPending() > pending);
        },
        10000);
    if (start.joinable()) start.join();
    EXPECT_TRUE(settled);
    ::EnableWindow(owner, TRUE);
    return c.answer;
  };

  if (c.at != HandOverAt::kDuringTheQuestion)
    taken = WhileTakingSentOnly([&] { return SendHandOver(window, number, kHandOverMs); });
  ASSERT_EQ(UiMessageQueued(window), c.at != HandOverAt::kDuringTheQuestion);
  if (c.at == HandOverAt::kExternalCloseAfterIt) {
    WhileTakingSentOnly([&] {
      DWORD_PTR answer = 0;
      return ::SendMessageTimeoutA(window, GetExternalMessage(), kExternalClose, 0, SMTO_NORMAL, 30000,
                                   &answer) != 0;
    });
  } else {
    ::SendMessageA(window, WM_COMMAND, ID_CMD_EXIT, 0);
  }
  EXPECT_EQ(questions.load() > 0, c.asks);
  EXPECT_EQ(IsGone(), c.ends);

  if (c.ends) {
    // Saved by the exit: the auction a start was told was taken is in it.
    const std::string onDisk = ReadWholeFile(path);
    if (taken) {
      EXPECT_NE(onDisk.find(number), std::string::npos) << "a taken hand-over was lost at the exit";
    }
    EXPECT_TRUE(c.at == HandOverAt::kDuringTheQuestion ? !taken : taken);
    return;
  }
  // Called off: the window takes hand-overs again and adds them.
  EXPECT_FALSE(dlg->IsClosing());
  const std::string later = "470000000002";
  EXPECT_TRUE(WhileTakingSentOnly([&] { return SendHandOver(window, later, kHandOverMs); }));
  EXPECT_TRUE(PumpUntil(
      [&] {
        return GetAuctionList().FindAuction(later.c_str()) != nullptr &&
               (!taken || GetAuctionList().FindAuction(number.c_str()) != nullptr);
      },
      10000));
}

INSTANTIATE_TEST_SUITE_P(
    Exits, ExitHandOverTest,
    ::testing::Values(
        ExitCase{"QueuedThenExit", HandOverAt::kQueuedBeforeExit, false, IDYES, true},
        ExitCase{"QueuedThenExitAsked", HandOverAt::kQueuedBeforeExit, true, IDYES, true},
        ExitCase{"DuringTheQuestion", HandOverAt::kDuringTheQuestion, true, IDYES, true},
        ExitCase{"DuringTheQuestionCalledOff", HandOverAt::kDuringTheQuestion, true, IDNO, false},
        ExitCase{"QueuedThenClosedByAnotherProgram", HandOverAt::kExternalCloseAfterIt, false, IDYES, true}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return info.param.name; });
