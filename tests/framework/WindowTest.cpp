// The window layer routes messages to C++ objects, a send from another
// thread waits for the owning thread's handler, and a dialog's answer to a
// colour message reaches the control that asked.
#include <gtest/gtest.h>
#include <thread>

#include "framework/Dialog.h"
#include "framework/MessageWindow.h"
#include "resources/resource.h"
#include "tests/support/MessagePump.h"
#include "tests/support/WindowCapture.h"

namespace {
// Checks the window layer on real windows: a CMessageWindow's handler runs on the creating thread
// while a worker's SendMessage waits, and DestroyWindow clears both m_hWnd and the
// handle-to-object lookup. A modal dialog built from a resource template runs OnInitDialog and
// OnCancel and returns the EndDialog code, while a missing template makes DoModal return -1. A
// brush returned for WM_CTLCOLORSTATIC shows up in a static control's rendered pixels.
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
    // A cross-thread SendMessage blocks the worker until the UI thread's handler returns, and it
    // is delivered only while the UI thread pumps messages.
    answer = ::SendMessageA(win.m_hWnd, kAsk, 21, 0);
    done = true;
  });
  // PumpUntil runs this thread's message loop, which delivers the worker's sent message, until the
  // worker marks itself done.
  EXPECT_TRUE(PumpUntil([&] { return done; }));
  worker.join();
  // The worker sent 21, and the handler doubled it.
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
    // The posted WM_CLOSE arrives after OnInitDialog returns; the dialog's default handling turns
    // it into a cancel, which reaches OnCancel and ends the dialog with 77.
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
  // Once DoModal returns, the window is gone and the object no longer holds its handle.
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(Dialog, MissingTemplateFailsWithMinusOne) {
  CDialog dlg(4242);
  EXPECT_EQ(dlg.DoModal(), -1);
}

namespace {
// Paints its static texts on a colour of its own.
class ColouredDialog : public CDialog {
public:
  static constexpr COLORREF kBack = RGB(200, 30, 60);
  ColouredDialog() : CDialog(IDD_STATISTICS) {}
  ~ColouredDialog() override { ::DeleteObject(m_brush); }

protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    // WM_CTLCOLORSTATIC carries the control's DC in wParam. The brush returned as the result
    // paints the control's background, and the transparent mode keeps the text from painting its
    // own background over it.
    if (msg != WM_CTLCOLORSTATIC) return CDialog::OnMessage(msg, wp, lp, result);
    ::SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
    *result = reinterpret_cast<LRESULT>(m_brush);
    return true;
  }

private:
  // The brush is created with the object and deleted in its destructor, so it outlives the window
  // that paints with it.
  HBRUSH m_brush = ::CreateSolidBrush(kBack);
};
}  // namespace

TEST(Dialog, AColourMessageAnsweredByTheDialogPaintsItsControls) {
  ColouredDialog dlg;
  ASSERT_TRUE(dlg.Create());
  HWND label = nullptr;  // the first static with a caption
  for (HWND child = ::GetWindow(dlg.m_hWnd, GW_CHILD); child != nullptr && label == nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    char kind[16] = "";
    ::GetClassNameA(child, kind, sizeof(kind));
    if (::lstrcmpiA(kind, "Static") == 0 && ::GetWindowTextLengthA(child) > 0) label = child;
  }
  ASSERT_NE(label, nullptr);
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(label));
  // The pixel two from the right edge at mid-height is taken as background rather than caption
  // text.
  EXPECT_EQ(capture.Pixel(capture.Width() - 2, capture.Height() / 2), ColouredDialog::kBack);
  dlg.DestroyWindow();
}
