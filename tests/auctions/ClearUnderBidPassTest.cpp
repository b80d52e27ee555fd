// Emptying the collection (a new, opened or restored auction file) while the
// bid pass walks it on another thread: the records must outlive every pass,
// request and window that may still name them, and their queued requests go
// with the file.
#include <atomic>
#include <chrono>
#include <thread>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionNotifyCodes.h"
#include "auctions/CyclePass.h"
#include "tests/auctions/AuctionListFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/BidGroupListAccess.h"

namespace {

class ClearUnderBidPassTest : public AuctionListFixture {
protected:
  // The program's file store, bound to the fixture's collection.
  AuctionFileStore Store() {
    AuctionFileStore store;
    CAuctionList* list = m_list.get();
    store.Auctions = &ListedOf(*list);
    store.DeletedAuctions = &DeletedOf(*list);
    store.Groups = &GroupsOf(GetBidGroupList());
    store.ClearAll = [list] { return list->ClearAll(1).Code(); };
    store.AfterLoad = [list] {
      GetBidGroupList().OnOptionsLoaded();
      list->OnOptionsLoaded();
    };
    return store;
  }

  // count snipes in three groups with their own refresh periods, bid times
  // spread over the five minutes before the simulated now, so that a pass
  // refreshes, pre-bids, checks group limits and bids.
  void AddSnipes(int count) {
    for (int g = 0; g < 3; ++g) AddGroup(2)->RefreshSeconds = 120 + g;
    for (int k = 0; k < count; ++k) {
      char number[16];
      std::snprintf(number, sizeof(number), "4%011d", k);
      CAuctionItem* auction = AddAuction(number, kStatePending, 10, 1 + k % 3);
      auction->EndTime = auction->EndTime + CTimeSpan(k % 300);
    }
  }

  static int PendingRequestCount() {
    CRequestQueue& queue = GetRequestQueue();
    if (!LockRequestQueue()) return -1;
    const int count = queue.GetPendingCount() + queue.Deferred().GetSize();
    UnlockRequestQueue();
    return count;
  }

  TempFolder m_folder;
};

}  // namespace

TEST_F(ClearUnderBidPassTest, ClearedAuctionsWaitForTheSweepAndTheirRequestsGo) {
  // A notice window whose thread has not got to the notice yet.
  HWND notices = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(notices, nullptr);
  m_list->NoticeWindow = notices;
  CAuctionItem* watched = AddAuction("250000000001");
  CAuctionItem* deleted = AddAuction("250000000002");
  EXPECT_TRUE(m_list->DeleteAuctions(0, nullptr, CObjectList(deleted, false), 0, 0, 0, 0).Done());
  TakeQueued();
  m_list->QueueItemRequests(0, nullptr, CObjectList(watched, false), 0, 1, 0, 0, 60);
  ASSERT_EQ(PendingRequestCount(), 1);

  EXPECT_TRUE(ClearCollection(*m_list));
  EXPECT_EQ(ListedOf(*m_list).GetSize(), 0);
  EXPECT_TRUE(DeletedOf(*m_list).IsEmpty());
  ASSERT_EQ(RemovedOf(*m_list).GetSize(), 2);
  for (CObject* object : RemovedOf(*m_list)) {
    auto* auction = static_cast<CAuctionItem*>(object);
    EXPECT_TRUE(auction->State & kStateRemoved) << auction->ItemNumber;
    EXPECT_FALSE(auction->State & kStateDeleted) << auction->ItemNumber;
  }
  EXPECT_EQ(PendingRequestCount(), 0);

  // Freed by the sweep once the windows were told, not before.
  EXPECT_EQ(m_list->SweepRemovedItems(), 0);
  MSG msg;
  uint64_t last = 0;
  while (::PeekMessageA(&msg, notices, WM_AUCTIONS_LEFT, WM_AUCTIONS_LEFT, PM_REMOVE))
    last = static_cast<uint64_t>(msg.wParam);
  EXPECT_EQ(last, m_list->GetLeaveSerial());
  m_list->AcknowledgeLeave(last);
  EXPECT_EQ(m_list->SweepRemovedItems(), 2);
  m_list->NoticeWindow = nullptr;
  ::DestroyWindow(notices);
}

TEST_F(ClearUnderBidPassTest, LoadingAndClearingWhileTheBidPassRuns) {
  AddSnipes(300);
  CAuctionFile file(m_folder.Path(), m_folder.File("BackUp"), Store());
  file.SetFileName(m_folder.File("Snipes.tw3").c_str());
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  SetSecond(0);

  std::atomic<bool> stop{false};
  std::atomic<int> passes{0};
  std::thread pass([&] {
    CCyclePass cycle;
    CRequestQueue& queue = GetRequestQueue();
    while (!stop) {
      m_list->CheckAuctionsTick(cycle);
      // Taken and finished as a worker would, which reads the records too.
      while (CRequest* request = queue.GetNextRequest(0, 0, 0)) queue.RequestDone(0, request, 0, 0);
      ++passes;
    }
  });

  // Bounded in time and in the records kept until the sweep.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int loads = 0;
  while (std::chrono::steady_clock::now() < end && loads < 40) {
    ASSERT_EQ(file.LoadFile(0, 0).Code(), 0);
    ++loads;
    if (loads % 4 == 0) {
      EXPECT_TRUE(ClearCollection(*m_list));
    }
    std::this_thread::yield();
  }
  stop = true;
  pass.join();

  EXPECT_GT(passes.load(), 0);
  EXPECT_GE(RemovedOf(*m_list).GetSize(), 300 * loads);
  EXPECT_TRUE(ClearCollection(*m_list));
  EXPECT_EQ(PendingRequestCount(), 0);
}
