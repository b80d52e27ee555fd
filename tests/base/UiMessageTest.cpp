// Cross-thread window messages: a worker's send waits for the window's
// handler on the UI thread; posted messages come from the pool and go back.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "framework/MessageWindow.h"
#include "base/AppEvent.h"
#include "base/ReceiverDialog.h"
#include "base/UiMessage.h"
#include "resources/resource.h"
#include "tests/support/MessagePump.h"

namespace {

class TestReceiver : public CReceiverDialog {
public:
  TestReceiver() : CReceiverDialog(IDD_MAIN) {}
  DWORD handlerThread = 0;
  std::atomic<int> handled{0};
  std::atomic<bool> inHandler{false};
  int lastCode = 0;
  int lastPooledSeen = 0;
  int lastFlags = 0;
  std::atomic<int> finished{0};  // hand-overs complete, pooled message given back

protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    bool r = CReceiverDialog::OnMessage(msg, wp, lp, result);
    if (msg == WM_UI_MESSAGE) ++finished;
    return r;
  }

  LRESULT OnUiMessage(int code, void* data, CUiMessage* message) override {
    inHandler = true;
    handlerThread = ::GetCurrentThreadId();
    lastCode = code;
    lastPooledSeen = LastPooled;
    lastFlags = message->Flags;
    if (code == 99) ::Sleep(100);  // the sender must still be waiting
    ++handled;
    inHandler = false;
    return reinterpret_cast<INT_PTR>(data) * 2;
  }
};
}  // namespace

TEST(UiMessage, WorkerSendWaitsForTheWindowAndGetsItsAnswer) {
  TestReceiver dialog;
  ASSERT_TRUE(dialog.Create());
  const DWORD uiThread = ::GetCurrentThreadId();

  std::atomic<bool> done{false};
  LRESULT answer = 0;
  int handledWhenReturned = -1;
  CUiMessage sent;  // a sent message lives in the sender's frame
  std::thread worker([&] {
    answer = SendUiMessage(&sent, dialog.m_hWnd, 99, reinterpret_cast<void*>(21), 0x4);
    handledWhenReturned = dialog.handled;
    done = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
  worker.join();

  EXPECT_EQ(answer, 42);
  EXPECT_EQ(handledWhenReturned, 1);  // the handler had finished before the send returned
  EXPECT_EQ(dialog.handlerThread, uiThread);
  EXPECT_EQ(dialog.lastCode, 99);
  EXPECT_EQ(dialog.lastPooledSeen, 0);
  EXPECT_EQ(sent.Command, 99);
  EXPECT_EQ(sent.Flags, 0x4);
  dialog.DestroyWindow();
}

TEST(UiMessage, PostedMessagesReturnToThePool) {
  TestReceiver dialog;
  ASSERT_TRUE(dialog.Create());
  dialog.SetDefaultFlags(0x10);
  const int poolBefore = GetUiMessagePoolSize();

  // 1000 messages from a worker, at most three outstanding at once.
  std::atomic<int> posted{0};
  std::thread worker([&] {
    for (int i = 0; i < 1000; ++i) {
      while (posted - dialog.finished >= 3) ::Sleep(0);
      ASSERT_TRUE(dialog.PostUiMessage(dialog.m_hWnd, 5, reinterpret_cast<void*>(1), 0));
      ++posted;
    }
  });
  EXPECT_TRUE(PumpUntil([&] { return dialog.finished == 1000; }, 60000));
  worker.join();

  EXPECT_LE(GetUiMessagePoolSize(), poolBefore + 3);
  EXPECT_EQ(dialog.lastPooledSeen, 1);
  EXPECT_EQ(dialog.lastFlags, 0x10);  // the receiver's default flags
  // Every message is free again: the next one reuses the pool.
  const int poolNow = GetUiMessagePoolSize();
  CUiMessage* again = AllocUiMessage(0);
  EXPECT_EQ(GetUiMessagePoolSize(), poolNow);
  FreeUiMessage(again);
  dialog.DestroyWindow();
}

TEST(UiMessage, PostToAGoneWindowKeepsNothingTaken) {
  const int before = GetUiMessagePoolSize();
  EXPECT_FALSE(PostUiMessageTo(nullptr, 5, nullptr, 0));
  CMessageWindow gone;
  ASSERT_TRUE(gone.Create());
  HWND goneHandle = gone.m_hWnd;
  gone.DestroyWindow();
  EXPECT_FALSE(PostUiMessageTo(goneHandle, 5, nullptr, 0));
  CUiMessage* m = AllocUiMessage(0);  // the failed post's message is free again
  EXPECT_LE(GetUiMessagePoolSize(), before + 1);
  FreeUiMessage(m);
}

TEST(UiMessage, AllocClearsAndMarks) {
  CUiMessage* m = AllocUiMessage(0x20);
  EXPECT_EQ(m->InUse, 1);
  EXPECT_EQ(m->Flags, 0x20);
  EXPECT_EQ(m->History[0], 0);
  CUiMessage* other = AllocUiMessage(0);
  EXPECT_NE(m, other);
  FreeUiMessage(m);
  EXPECT_EQ(m->InUse, 0);
  EXPECT_EQ(AllocUiMessage(0), m);  // the freed one is taken first
  FreeUiMessage(m);
  FreeUiMessage(other);
}

TEST(UiMessage, HistoryRecordsFiveHandOvers) {
  CUiMessage m;
  m.Pooled = 1;
  m.InUse = 1;
  for (int f : {1, 2, 4, 8, 16}) m.AddFlags(f);
  m.AddFlags(0);  // no flags: nothing recorded
  m.AddFlags(32);
  m.AddFlags(64);
  EXPECT_EQ(m.Flags, 127);
  EXPECT_EQ(m.History[0], 1);
  EXPECT_EQ(m.History[4], 16);
  EXPECT_EQ(m.Pooled, 1);
  EXPECT_EQ(m.InUse, 1);
}

TEST(UiMessage, TakeMessage) {
  CUiReceiver receiver;
  receiver.LastPooled = 7;
  EXPECT_EQ(receiver.TakeMessage(5, nullptr, 3), nullptr);
  EXPECT_EQ(receiver.LastPooled, 7);

  CUiMessage m;
  int payload = 0;
  m.Data = &payload;
  m.Pooled = 1;
  receiver.SetDefaultFlags(0x100);
  EXPECT_EQ(receiver.TakeMessage(5, &m, 0), &payload);
  EXPECT_EQ(receiver.LastPooled, 1);
  EXPECT_EQ(m.Pooled, 0);
  EXPECT_EQ(m.Flags, 0x100);
  receiver.TakeMessage(5, &m, 0x2);
  EXPECT_EQ(m.Flags, 0x102);
  EXPECT_EQ(receiver.LastPooled, 0);
}

namespace {
// Records what reaches the handler without touching the message.
class CodeRecorder : public CUiReceiver {
public:
  int calls = 0;
  int code = 0;
  void* data = reinterpret_cast<void*>(1);
  CUiMessage* message = reinterpret_cast<CUiMessage*>(1);

protected:
  LRESULT OnUiMessage(int c, void* d, CUiMessage* m) override {
    ++calls;
    code = c;
    data = d;
    message = m;
    return 7;
  }
};
}  // namespace

TEST(UiMessage, ACodeWithoutAMessageStillReachesTheHandler) {
  // A label's "APP:" link sends its stored code with no CUiMessage at all
  // (the detail panel's shipping link sends 35 so): the code itself is the
  // notice, so it reaches the handler with no data, and nothing is taken or
  // given back.
  CodeRecorder receiver;
  receiver.LastPooled = 0;
  const int poolBefore = GetUiMessagePoolSize();
  EXPECT_EQ(receiver.HandleUiMessage(35, 0), 7);
  EXPECT_EQ(receiver.calls, 1);
  EXPECT_EQ(receiver.code, 35);
  EXPECT_EQ(receiver.data, nullptr);
  EXPECT_EQ(receiver.message, nullptr);
  EXPECT_EQ(receiver.LastPooled, 0);
  EXPECT_EQ(GetUiMessagePoolSize(), poolBefore);
}

TEST(AppEvent, NotifyMainWindowFromAWorkerCarriesTheText) {
  std::string seenText;
  int seenCode = 0;
  CMessageWindow main([&](UINT msg, WPARAM wp, LPARAM lp, bool* handled) -> LRESULT {
    if (msg != WM_APP_EVENT) return 0;
    *handled = true;
    seenCode = static_cast<int>(wp);
    if (lp == 0) return -1;
    const AppEventText* record = reinterpret_cast<const AppEventText*>(lp);
    seenText = record->text;
    return record->a + record->b;
  });
  ASSERT_TRUE(main.Create());
  SetMainWindowHandle(main.m_hWnd);

  std::atomic<bool> done{false};
  LRESULT withText = 0, withoutText = 0;
  std::thread worker([&] {
    withText = NotifyMainWindow(kAppShowBalloon, 18, 24, "Added %d auctions (%s)", 3, "100%");
    withoutText = NotifyMainWindow(kAppCollectionChanged, 0, 0, nullptr);
    done = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
  worker.join();
  SetMainWindowHandle(nullptr);

  EXPECT_EQ(withText, 42);
  EXPECT_EQ(seenText, "Added 3 auctions (100%)");
  EXPECT_EQ(withoutText, -1);
  EXPECT_EQ(seenCode, kAppCollectionChanged);
  EXPECT_EQ(NotifyMainWindow(kAppEngineStarted, 0, 0, nullptr), 0);  // no main window
}
