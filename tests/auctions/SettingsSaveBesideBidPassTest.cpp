// A settings save with 100 accounts on a slow disk while refreshes finish on
// the workers and a bid pass with 50 snipes due runs: the save holds no
// numbered lock while its files are written, so neither the refreshes nor
// the bid pass wait for the disk, and every bid is queued in its second.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "auctions/CyclePass.h"
#include "auctions/ItemState.h"
#include "base/LockOrder.h"
#include "settings/EbayAccount.h"
#include "system/AtomicFileWriter.h"
#include "tests/auctions/AuctionListFixture.h"
#include "tests/support/LockOrderFailure.h"
#include "tests/support/AppSettingsAccess.h"

namespace {
constexpr DWORD kSlowChunkMs = 150;
std::atomic<int> g_chunksWritten{0};

// A disk that takes its time with every piece written.
bool SlowChunk(HANDLE file, const char* data, DWORD size) {
  ::Sleep(kSlowChunkMs);
  ++g_chunksWritten;
  DWORD written = 0;
  return ::WriteFile(file, data, size, &written, nullptr) && written == size;
}

class SettingsSaveBesideBidPassTest : public AuctionListFixture {
protected:
  void TearDown() override {
    SetProcessChunkWriter(FileChunkWriter());
    AccountsOf(GetAppSettings()).DeleteAllObjects();
    AuctionListFixture::TearDown();
  }

  CCyclePass m_pass;
};
}  // namespace

TEST_F(SettingsSaveBesideBidPassTest, SlowSettingsSaveHoldsNoLockTheBidPassOrTheWorkersNeed) {
  CAppSettings& settings = GetAppSettings();
  for (int i = 0; i < 100; ++i) {
    auto* account = new CEbayAccount();
    char name[32];
    std::snprintf(name, sizeof(name), "account_%03d", i);
    account->SetUserName(name);
    account->SetPassword("secret");
    account->IsDefault = i == 0 ? 1 : 0;
    AccountsOf(settings).Add(account);
  }
  // 50 snipes whose bid is due in the pass at second -1, and 20 auctions
  // whose refreshes finish meanwhile.
  for (int i = 0; i < 50; ++i) {
    char number[16];
    std::snprintf(number, sizeof(number), "39000000%04d", i);
    AddAuction(number, kStatePending, 10);
  }
  std::vector<CAuctionItem*> refreshed;
  for (int i = 0; i < 20; ++i) {
    char number[16];
    std::snprintf(number, sizeof(number), "39100000%04d", i);
    CAuctionItem* auction = AddAuction(number);
    CopyItemText(auction->HighBidder, "account_007");
    auction->BidCount = 1;
    refreshed.push_back(auction);
  }
  SetSecond(-1);

  // Every breach of the order, and every file written under a numbered
  // lock, on any thread.
  LockOrderRecorder recorder(true);
  g_chunksWritten = 0;
  SetProcessChunkWriter(&SlowChunk);

  std::atomic<bool> saved{false};
  std::thread save([&] {
    EXPECT_TRUE(settings.SaveSettings(1, 1).Saved());
    saved = true;
  });
  // The refreshes come back while the files are being written.
  while (g_chunksWritten.load() == 0 && !saved) ::Sleep(1);
  std::atomic<DWORD> longestLockOneWait{0};
  std::thread worker([&] {
    int rounds = 0;
    do {
      for (CAuctionItem* auction : refreshed) {
        DeriveItemState(auction, 1, 1, 0, 0, 1);
        const DWORD before = ::GetTickCount();
        if (AcquireLock(kLockData)) ReleaseLock(kLockData);
        const DWORD waited = ::GetTickCount() - before;
        if (waited > longestLockOneWait.load()) longestLockOneWait = waited;
      }
    } while (!saved && ++rounds < 1000);
  });
  m_list->CheckAuctionsTick(m_pass);
  const std::vector<TakenRequest> taken = TakeQueued();
  const bool bidPassEndedBeforeTheSave = !saved.load();
  worker.join();
  save.join();

  for (const std::string& breach : recorder.Breaches()) ADD_FAILURE() << breach;
  EXPECT_GT(g_chunksWritten.load(), 0);
  const int bids = static_cast<int>(
      std::count_if(taken.begin(), taken.end(), [](const TakenRequest& r) { return r.type == 713; }));
  EXPECT_EQ(bids, 50);
  for (CAuctionItem* auction : refreshed) EXPECT_EQ(PlainState(auction->State), kStateHighBidder);
  // Figures for the record, not assertions: the machine is shared.
  RecordProperty("longest_lock1_wait_ms", static_cast<int>(longestLockOneWait.load()));
  RecordProperty("bid_pass_before_save_end", bidPassEndedBeforeTheSave ? 1 : 0);
  std::printf("longest lock #1 wait beside the save: %lu ms; bid pass done before the save: %s\n",
              static_cast<unsigned long>(longestLockOneWait.load()),
              bidPassEndedBeforeTheSave ? "yes" : "no");
}
