// The worker pool: how many threads, which thread takes what, and what a
// request that runs nothing still does (log line, window told, done).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/requests/AuctionQueueLink.h"
#include "engine/requests/RequestQueue.h"
#include "engine/workers/RequestThreadPool.h"
#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "base/EventLog.h"
#include "base/RequestCodes.h"
#include "base/SyncObjects.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"

namespace {

// The done message every request here is queued with; RecordingProc gets it as wParam, so an entry
// with this code marks a finished request rather than a notice.
constexpr int kDoneMessage = 77;

struct Told {
  int code;
  int worker;
  std::string item;
};

std::mutex g_mutex;
std::vector<Told> g_told;

// Decodes the payload by its code. Notify-only messages carry the worker index in Data itself,
// posted notices are taken out of Data, and any other code with data is read as a RequestOutcome
// left in place. Other messages go to DefWindowProcA.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_UI_MESSAGE) {
    auto* ui = reinterpret_cast<CUiMessage*>(lParam);
    Told told{static_cast<int>(wParam), -1, ""};
    if (told.code == kRequestNotifyOnly) {
      // The index travels as the pointer's value, not as an address, so worker 2 arrives as Data
      // equal to (void*)2 and is cast back through intptr_t.
      told.worker = static_cast<int>(reinterpret_cast<intptr_t>(ui->Data));
    } else if (IsPostedRequestNotice(told.code)) {
      // Posted, owned by the window.
      const std::unique_ptr<RequestNotice> notice = TakeRequestNotice(ui->Data);
      if (notice != nullptr) {
        told.worker = notice->Worker;
        told.item = notice->ItemNumber;
      }
      // The message is given back only after TakeRequestNotice has taken the notice out of Data;
      // the outcome branch below neither takes nor releases anything.
      ReleaseUiMessage(ui);
    } else if (ui->Data != nullptr) {
      const auto* outcome = static_cast<const RequestOutcome*>(ui->Data);
      told.worker = outcome->Worker;
      if (outcome->Auction != nullptr) told.item = outcome->Auction->ItemNumber;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_told.push_back(told);
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

class RequestThreadPoolTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseTestDataRoot();
    std::string scope = ".pool" + std::to_string(::GetCurrentProcessId());
    // The scope carries the process id, for example ".pool1234" for process 1234, so two runs at
    // once make separate sync objects.
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    ClearProgramExit();
    LinkAuctionsWithRequestQueue();
    // Deferred requests are released and the queue is emptied before any pool starts, so no
    // request left by an earlier test reaches this test's workers.
    GetRequestQueue().ReleaseDeferredRequests();
    GetRequestQueue().ClearRequestQueue(1);
    m_saved = GetAppSettings().WorkingThreads;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &RecordingProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "TwPoolTestWindow";
    ::RegisterClassA(&wc);
    m_window = ::CreateWindowExA(0, "TwPoolTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_told.clear();
  }
  void TearDown() override {
    // The exit signal is set before StopThreads, as in each test, and cleared after it, so the
    // next SetUp starts with no exit pending.
    SignalProgramExit();
    m_pool.StopThreads();
    ClearProgramExit();
    GetRequestQueue().ClearRequestQueue(1);
    GetAppSettings().WorkingThreads = m_saved;
    ::DestroyWindow(m_window);
    GetSyncObjects().CloseSyncObjects();
  }

  CAuctionItem* MakeAuction(int n) {
    auto* auction = new CAuctionItem(0);
    char number[32];
    // The number is "4400000" followed by n in five digits: n = 7 gives "440000000007", and n =
    // 107 gives "440000000107".
    std::snprintf(number, sizeof number, "4400000%05d", n);
    CopyItemText(auction->ItemNumber, number);
    auction->SetTitle("Lens cap");
    m_auctions.Add(auction);
    return auction;
  }

  std::vector<Told> TakeTold() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_told;
  }

  bool QueueIsEmpty() {
    if (!LockRequestQueue()) return false;
    const bool empty = GetRequestQueue().GetPendingCount() == 0 && GetRequestQueue().Running().GetSize() == 0;
    UnlockRequestQueue();
    return empty;
  }

  CRequestThreadPool m_pool;
  CObjectList m_auctions{true};
  HWND m_window = nullptr;
  int m_saved = 0;
};

}  // namespace

TEST_F(RequestThreadPoolTest, WorkingThreadsGiveWorkersAndOneBidThread) {
  struct Case {
    int option;
    int threads;
  } cases[] = {{0, 5}, {2, 3}, {6, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    GetAppSettings().WorkingThreads = c.option;
    ASSERT_EQ(m_pool.StartThreads(), 0);
    ASSERT_EQ(m_pool.GetSize(), c.threads);
    for (int i = 0; i < c.threads; ++i) {
      EXPECT_EQ(m_pool.GetInfo(i)->Index, i);
      EXPECT_EQ(m_pool.GetInfo(i)->IsBidThread, i == c.threads - 1 ? 1 : 0);
    }
    SignalProgramExit();
    m_pool.StopThreads();
    ClearProgramExit();
    EXPECT_EQ(m_pool.GetSize(), 0);
  }
  EXPECT_EQ(m_pool.GetTerminatedCount(), 0);
}

TEST_F(RequestThreadPoolTest, BidThreadTakesOnlyNoticesOfTheseAndDeletesRunNothingButAreTold) {
  GetAppSettings().WorkingThreads = 2;
  ASSERT_EQ(m_pool.StartThreads(), 0);
  CRequestQueue& queue = GetRequestQueue();
  for (int i = 0; i < 20; ++i) {
    queue.AddRequest(0, kRequestNotifyOnly, MakeAuction(i), m_window, kPriorityNormal, -1, nullptr,
                     kDoneMessage, 0, 0, 1);
    queue.AddRequest(0, kRequestDelete, MakeAuction(100 + i), m_window, kPriorityNormal, -1, nullptr,
                     kDoneMessage, 0, 0, 1);
  }
  ASSERT_TRUE(PumpUntil([&] { return TakeTold().size() >= 40 && QueueIsEmpty(); }, 20000));
  int notices = 0, deletes = 0;
  for (const Told& told : TakeTold()) {
    if (told.code == kRequestNotifyOnly) {
      ++notices;
      EXPECT_GE(told.worker, 0);
      // With two workers the pool has three threads, workers 0 and 1 plus bid thread 2, and a
      // notice may be taken by any of them.
      EXPECT_LE(told.worker, 2);
    } else {
      ASSERT_EQ(told.code, kDoneMessage);
      ++deletes;
      // Deletes must come from worker 0 or 1: bid thread 2 takes none.
      EXPECT_TRUE(told.worker == 0 || told.worker == 1) << told.worker;
      EXPECT_EQ(told.item.compare(0, 7, "4400000"), 0);
    }
  }
  EXPECT_EQ(notices, 20);
  EXPECT_EQ(deletes, 20);
  bool logged = false;
  if (GetEventLog().Lock(kLockEventLog)) {
    for (CObject* object : GetEventLog())
      if (std::strcmp(static_cast<CLogEntry*>(object)->Text, "Delete auction ( Lens cap )") == 0)
        logged = true;
    GetEventLog().Unlock(kLockEventLog);
  }
  EXPECT_TRUE(logged);
}

TEST_F(RequestThreadPoolTest, RequestWithoutWindowRunsAndNobodyIsTold) {
  GetAppSettings().WorkingThreads = 1;
  ASSERT_EQ(m_pool.StartThreads(), 0);
  GetRequestQueue().AddRequest(0, kRequestDelete, MakeAuction(1), nullptr, kPriorityNormal, -1, nullptr,
                               kDoneMessage, 0, 0, 1);
  // A Requests count of 1 on worker 0 shows the request ran, even though with no window there is
  // no message to wait for.
  ASSERT_TRUE(PumpUntil([&] { return QueueIsEmpty() && m_pool.GetInfo(0)->Requests.load() == 1; }, 20000));
  // Pumps 200 ms more so that any late message would still reach RecordingProc before the check.
  PumpUntil([] { return false; }, 200);
  EXPECT_TRUE(TakeTold().empty());
}
