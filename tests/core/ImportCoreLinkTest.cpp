// The import runs add their chosen auctions through the core: to the window
// the run names, for the user of its list, with the list window told, and
// with the settings and the auction file saved before the merge.
#include "core/CoreImportLink.h"
#include "engine/imports/ImportRun.h"
#include "engine/imports/ImportServices.h"
#include "engine/pages/ImportItem.h"
#include "settings/ImportTask.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/AuctionListAccess.h"

namespace {
class ImportCoreLinkTest : public CoreFixture {
protected:
  void SetUp() override {
    CoreFixture::SetUp();
    GetImportServices() = ImportServices();
    m_target = MakeWindow();
  }
  void TearDown() override {
    GetImportServices() = ImportServices();
    ::DestroyWindow(m_target);
    CoreFixture::TearDown();
  }

  static void AddRow(CImportTask& job, const char* number) {
    auto* row = new CImportItem;
    CopyItemText(row->ItemNumber, number);
    row->Text = "Lamp";
    job.Items.Add(row);
  }

  // The windows of the queued refreshes, taken as a worker would.
  std::vector<HWND> QueuedWindows() {
    std::vector<HWND> windows;
    CRequestQueue& queue = GetRequestQueue();
    while (CRequest* request = queue.GetNextRequest(0, 0, 0)) {
      windows.push_back(request->Window);
      queue.RequestDone(0, request, 0, 0);
    }
    for (CObject* object : ListedOf(GetAuctionList()))
      static_cast<CAuctionItem*>(object)->Activity = kActivityIdle;
    return windows;
  }

  HWND m_target = nullptr;
};
}  // namespace

TEST_F(ImportCoreLinkTest, LinkedCoreAddsForTheListUserToTheRunsWindow) {
  AddAccount("anna", "secret");
  LinkImportServicesToCore(m_core.get());
  ASSERT_NE(GetImportServices().AddAuctionEntries, nullptr);
  ASSERT_NE(GetImportServices().SaveSettingsAndAuctions, nullptr);
  GetAuctionFile().Modified = 1;
  ::DeleteFileA(GetAuctionFile().GetFileName().c_str());

  CImportTask job;
  std::strcpy(job.User, "anna");
  job.GroupID = 4;
  job.TargetWindow = m_target;
  AddRow(job, "220000000001");
  AddRow(job, "220000000002");
  EXPECT_EQ(MergeImportedAuctions(job), 1);

  EXPECT_EQ(job.AddedAuctions, 2);
  for (const char* number : {"220000000001", "220000000002"}) {
    CAuctionItem* auction = GetAuctionList().LookupAuction(number);
    ASSERT_NE(auction, nullptr) << number;
    EXPECT_STREQ(auction->BidUserId, "anna");
    EXPECT_STREQ(auction->BidPassword, "secret");
    EXPECT_EQ(auction->GroupId, 4);
  }
  // The first refreshes answer the run's window, and the list window hears
  // of the new auctions.
  std::vector<HWND> windows = QueuedWindows();
  ASSERT_EQ(windows.size(), 2u);
  for (HWND window : windows) EXPECT_EQ(window, m_target);
  Pump();
  EXPECT_EQ(CountNotices(WM_UI_MESSAGE, kUiAuctionsAdded), 1);
  // The auction file was written before the merge.
  EXPECT_NE(::GetFileAttributesA(GetAuctionFile().GetFileName().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ImportCoreLinkTest, NoWindowFallsBackToTheListWindowAndNoUserToNone) {
  AddAccount("anna", "secret", 1);
  CObjectList entries(true);
  auto* entry = new CItemEntry;
  CopyItemText(entry->ItemNumber, "220000000003");
  entries.Add(entry);
  EXPECT_EQ(m_core->AddAuctionEntries(0x8000000, nullptr, entries, nullptr, nullptr, 0, 0).Added(), 1);
  CAuctionItem* auction = GetAuctionList().LookupAuction("220000000003");
  ASSERT_NE(auction, nullptr);
  EXPECT_STREQ(auction->BidUserId, "");
  std::vector<HWND> windows = QueuedWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0], m_window);
}

TEST_F(ImportCoreLinkTest, DestroyedCoreTakesItsHooksBack) {
  LinkImportServicesToCore(m_core.get());
  // Another core's unlink leaves them.
  {
    CAppCore other;
    other.SetWorkerPool(nullptr);
  }
  EXPECT_NE(GetImportServices().AddAuctionEntries, nullptr);
  m_core.reset();
  EXPECT_EQ(GetImportServices().AddAuctionEntries, nullptr);
  EXPECT_EQ(GetImportServices().SaveSettingsAndAuctions, nullptr);
  m_core = std::make_unique<CAppCore>();
  m_core->SetWorkerPool(nullptr);
}
