// The window layer routes messages to C++ objects, and a send from another
// thread waits for the owning thread's handler.
#include <gtest/gtest.h>
#include <thread>

#include "framework/Dialog.h"
#include "framework/MessageWindow.h"
#include "resources/resource.h"
#include "tests/support/MessagePump.h"

namespace {
constexpr UINT kAsk = WM_APP + 50;
}  // namespace

TEST(MessageWindow, WorkerSendWaitsForHandlerOnOwningThread) {
  DWORD uiThread = ::GetCurrentThreadId();
  DWORD handlerThread = 0;
  CMessageWindow win([&](UINT msg, WPARAM wp, LPARAM, bool* handled) -> LRESULT {
    if (msg != kAsk) return 0;
    *handled = true;
    handlerThread = ::GetCurrentThreadId();
    ::Sleep(50);  // the sender must still be waiting
    return static_cast<LRESULT>(wp * 2);
  });
  ASSERT_TRUE(win.Create());
  ASSERT_EQ(CWnd::FromHandle(win.m_hWnd), &win);

  LRESULT answer = 0;
  bool done = false;
  std::thread worker([&] {
    answer = ::SendMessageA(win.m_hWnd, kAsk, 21, 0);
    done = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return done; }));
  worker.join();
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(handlerThread, uiThread);
}

TEST(MessageWindow, DestroyForgetsTheObject) {
  CMessageWindow win;
  ASSERT_TRUE(win.Create());
  HWND hwnd = win.m_hWnd;
  EXPECT_TRUE(win.DestroyWindow());
  EXPECT_EQ(win.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandle(hwnd), nullptr);
}

namespace {
class ClosingDialog : public CDialog {
public:
  ClosingDialog() : CDialog(IDD_MAIN) {}
  bool initialised = false;
  bool closed = false;
  char title[64] = {};

protected:
  bool OnInitDialog() override {
    initialised = true;
    ::GetWindowTextA(m_hWnd, title, sizeof(title));
    PostMessage(WM_CLOSE);
    return true;
  }
  void OnCancel() override {
    closed = true;
    EndDialog(77);
  }
};
}  // namespace

TEST(Dialog, ModalDialogFromTemplateRunsItsHandlers) {
  ClosingDialog dlg;
  EXPECT_EQ(dlg.DoModal(), 77);
  EXPECT_TRUE(dlg.initialised);
  EXPECT_TRUE(dlg.closed);
  EXPECT_STREQ(dlg.title, "Tarnwick 3");
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(Dialog, MissingTemplateFailsWithMinusOne) {
  CDialog dlg(4242);
  EXPECT_EQ(dlg.DoModal(), -1);
}
