// A settings save that File > Save left for when the settings are free (lock
// #5 busy) fails once they are (a full disk), and its answer reaches the
// main window's poll while the exit's question is up, or while another
// dialog is open beside the main window: no box opens over them. Once the
// exit goes on the answer is never told (the exit saves the settings
// itself); once the exit is called off, or the other dialog closes, it is
// told, once.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "auctions/AuctionFlags.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/SettingsSaveNotice.h"
#include "settings/SettingsSaveRetry.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/HeldLock.h"
#include "tests/support/MessagePump.h"

namespace {

enum class While { kExitGoesOn, kExitCalledOff, kOtherDialogOpen };

struct NoticeCase {
  const char* name;
  While during;
};
void PrintTo(const NoticeCase& c, std::ostream* out) {
  *out << c.name;
}

class SettingsNoticeAtExitTest : public MainWindowTest, public ::testing::WithParamInterface<NoticeCase> {
protected:
  void TearDown() override {
    FreeTheDisk();
    // No retry may outlive the test.
    EXPECT_TRUE(WaitForSettingsRetry(30000));
    MainWindowTest::TearDown();
  }

  // The settings let go with the disk full: the retry's save fails and
  // answers. Then this thread runs its windows' messages, as a dialog's
  // loop does, until the main window's poll has looked twice since.
  void AnswerTheRetry(HeldLock& holder) {
    holder.Release();
    ASSERT_TRUE(WaitForSettingsRetry(30000));
    FreeTheDisk();
    int polls = 0;
    const DWORD start = ::GetTickCount();
    while (polls < 2 && ::GetTickCount() - start < 20000) {
      MSG message;
      while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_TIMER && message.hwnd == dlg->m_hWnd &&
            message.wParam == kSettingsNoticeTimerId)
          ++polls;
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
      }
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    EXPECT_EQ(polls, 2) << "the main window's poll did not look";
  }
};

}  // namespace

TEST_P(SettingsNoticeAtExitTest, NoBoxOpensOverTheExitsQuestionOrAnotherDialog) {
  const NoticeCase& c = GetParam();
  Open();
  const HWND main = dlg->m_hWnd;
  // A snipe is pending: the exit asks first.
  GetAppSettings().AlertOnExit = 1;
  AddAuction("490000000001", kStatePending, 10, 3600);

  // File > Save while another task holds the settings: their save is left
  // for later, and nothing is said yet.
  auto holder = std::make_unique<HeldLock>(kLockSettings);
  ASSERT_TRUE(holder->Held());
  ::SendMessageA(main, WM_COMMAND, ID_CMD_SAVE, 0);
  Pump();
  ASSERT_TRUE(boxes.empty()) << boxes[0];
  ASSERT_EQ(PendingSettingsNotices(), 1);
  FillTheDisk();

  std::vector<std::string> duringQuestion;
  if (c.during == While::kOtherDialogOpen) {
    HWND other = ::CreateWindowExA(0, "#32770", "Another dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10,
                                   200, 100, main, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    AnswerTheRetry(*holder);
    EXPECT_TRUE(boxes.empty()) << "a box opened over another dialog: " << boxes[0];
    ::DestroyWindow(other);
  } else {
    // The exit's question as the user meets it: its owner disabled and its
    // loop running the thread's messages until the retry has answered and
    // the poll has looked.
    int asked = 0;
    dlg->Seams.MessageBox = [&](HWND owner, const char* text, const char*, UINT) {
      boxes.push_back(text != nullptr ? text : "");
      if (++asked > 1) return IDOK;
      ::EnableWindow(owner, FALSE);
      AnswerTheRetry(*holder);
      duringQuestion.assign(boxes.begin() + 1, boxes.end());
      ::EnableWindow(owner, TRUE);
      return c.during == While::kExitGoesOn ? IDYES : IDNO;
    };
    ::SendMessageA(main, WM_COMMAND, ID_CMD_EXIT, 0);
    EXPECT_TRUE(duringQuestion.empty()) << "a box opened over the exit's question: " << duringQuestion[0];
    ASSERT_EQ(asked, 1) << "the exit did not ask";
  }

  if (c.during == While::kExitGoesOn) {
    // The program ends: the answer is never told.
    Pump(300);
    EXPECT_TRUE(IsGone());
    EXPECT_EQ(boxes.size(), 1u) << boxes.back();
    EXPECT_EQ(PendingSettingsNotices(), 0);
    return;
  }
  // Told once the way is clear, once.
  const size_t before = c.during == While::kOtherDialogOpen ? 0 : 1;
  EXPECT_TRUE(PumpUntil([&] { return boxes.size() > before; }, 10000)) << "the answer was lost";
  Pump(500);
  ASSERT_EQ(boxes.size(), before + 1);
  EXPECT_NE(boxes.back().find("settings were not saved"), std::string::npos) << boxes.back();
  EXPECT_FALSE(IsGone());
}

INSTANTIATE_TEST_SUITE_P(Moments, SettingsNoticeAtExitTest,
                         ::testing::Values(NoticeCase{"ExitGoesOn", While::kExitGoesOn},
                                           NoticeCase{"ExitCalledOff", While::kExitCalledOff},
                                           NoticeCase{"OtherDialogOpen", While::kOtherDialogOpen}),
                         [](const ::testing::TestParamInfo<NoticeCase>& info) { return info.param.name; });
