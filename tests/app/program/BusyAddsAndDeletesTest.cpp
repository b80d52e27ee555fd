// Every way an add or a delete of auctions can be not done, driven as the
// user drives it over the real main window and core: the custom import's
// Import, Set Pending Bid's OK for a new item, the web snipe
// synchronisation taking the web's snipe, Delete Group's OK, the end of a
// My eBay import, and File > Save, each while another thread holds the
// auction file's gate, lock #1 or lock #5 past the wait. Nothing the user
// chose is lost and no bid is cancelled for a delete that was not made;
// one message (for the web snipe row its text, for the import its log)
// says what was not done and why.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/groups/DlgDeleteGroup.h"
#include "app/itemdialogs/SetPendingBidDlg.h"
#include "auctions/AuctionFile.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/BidGroup.h"
#include "auctions/BidGroupList.h"
#include "base/SyncObjects.h"
#include "engine/imports/ImportRun.h"
#include "engine/pages/ImportItem.h"
#include "features/imports/ImportFileDlg.h"
#include "features/websync/WebSyncDlg.h"
#include "resources/groups_ids.h"
#include "resources/itemdetail_ids.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "settings/ImportTask.h"
#include "system/AtomicFileWriter.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/AppSettingsAccess.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/GateHolder.h"
#include "tests/support/HeldLock.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr DWORD kTestUiWaitMs = 1500;
constexpr char kNewItem[] = "410000000001";
constexpr char kOtherNewItem[] = "410000000002";

// The ways a step finds what it needs busy past its wait.
enum class Busy {
  kGate,          // another thread holds the auction file's gate
  kData,          // another thread holds lock #1
  kSettings,      // another thread holds lock #5
  kDataAtDelete,  // lock #1 is taken just as the delete comes
};

enum class Path { kCustomImport, kPendingBid, kWebSync, kDeleteGroup, kMyEbayImport, kFileSave };

struct NotDoneCase {
  const char* name;
  Path path;
  Busy busy;
  // What the one message must say: what was not done, and why.
  std::vector<std::string> says;
};

std::vector<std::string> g_told;  // AskAuctionListUser's messages
int RecordTold(HWND, const char* text, const char*, UINT) {
  g_told.push_back(text);
  return IDOK;
}
// Started by the seams at the moment a case makes its step busy.
// Runs once: the seams call it on the thread they run on.
std::function<void()> g_makeBusy;
void MakeBusyNow() {
  const std::function<void()> start = std::move(g_makeBusy);
  g_makeBusy = nullptr;
  if (start) start();
}
int RefreshThenMakeBusy(HWND, CAuctionItem* auction) {
  CopyItemText(auction->Title, "Pocket watch");
  MakeBusyNow();
  return 0;
}
void MakeBusyBeforeDelete() {
  MakeBusyNow();
}

// Pumps only window's messages until done() holds: the main window's
// status timer reads the eBay clock under lock #1, and while a case holds
// that lock each of its ticks waits out the lock's bound, so a pump of every
// window would never come back to the question.
template <class Done>
bool PumpWindowUntil(HWND window, Done done, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > timeoutMs) return false;
    MSG msg;
    if (::PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    } else {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
  return true;
}

std::string Text(HWND window) {
  char text[256] = {};
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}

class BusyAddsAndDeletesTest : public MainWindowTest, public ::testing::WithParamInterface<NotDoneCase> {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    CAuctionFileGate::SetUiWaitMs(kTestUiWaitMs);
    g_told.clear();
    g_makeBusy = nullptr;
    answer = IDNO;  // File > Save's question: no other place
    savedServices = GetAuctionListServices();
    GetAuctionListServices().AskUser = &RecordTold;
    GetAuctionListServices().BeforeDelete = &MakeBusyBeforeDelete;
    CSetPendingBidDlg::SetRefresher(&RefreshThenMakeBusy);
    account = new CEbayAccount();
    account->SetUserName("anna");
    account->SetPassword("secret");
    account->IsDefault = 1;
    AccountsOf(GetAppSettings()).Add(account);
  }
  void TearDown() override {
    Release();
    g_makeBusy = nullptr;
    CSetPendingBidDlg::SetRefresher(nullptr);
    GetAuctionListServices() = savedServices;
    CAuctionFileGate::SetUiWaitMs(CAuctionFileGate::kUiWaitMs);
    AccountsOf(GetAppSettings()).Remove(account);
    GetBidGroupList().RemoveAll();
    MainWindowTest::TearDown();
  }

  // Makes the case's step busy: at once, or (kDataAtDelete) when the delete
  // comes; the Set Pending Bid case makes it busy while the new item is
  // refreshed, after the dialog's own look-up.
  void MakeBusy(Busy busy, bool duringRefresh) {
    auto start = [this, busy] {
      switch (busy) {
        case Busy::kGate: gate.Start(); break;
        case Busy::kData:
        case Busy::kDataAtDelete: lock = std::make_unique<HeldLock>(kLockData); break;
        case Busy::kSettings: lock = std::make_unique<HeldLock>(kLockSettings); break;
      }
    };
    if (busy == Busy::kDataAtDelete || duringRefresh)
      g_makeBusy = start;
    else
      start();
  }
  void Release() {
    gate.Stop();
    lock.reset();
  }
  // Every message the user was shown: the dialogs' and the main window's.
  std::vector<std::string> Told() const {
    std::vector<std::string> all = g_told;
    all.insert(all.end(), boxes.begin(), boxes.end());
    return all;
  }
  static bool Listed(const char* number) {
    bool found = false;
    GetAuctionList().VisitAuctions([&](CAuctionItem* auction) {
      if (std::string(auction->ItemNumber) == number) found = true;
    });
    return found;
  }
  // The one text the case left for the user (a message, the web snipe
  // row's text, the import's log).
  std::string RunCase(const NotDoneCase& c);

  CEbayAccount* account = nullptr;
  AuctionListServices savedServices;
  GateHolder gate;
  std::unique_ptr<HeldLock> lock;
  TempFolder dir;
};

std::string BusyAddsAndDeletesTest::RunCase(const NotDoneCase& c) {
  switch (c.path) {
    case Path::kCustomImport: {
      const std::string csv = dir.File("chosen.csv");
      EXPECT_TRUE(WriteWholeFile(csv, std::string(kNewItem) + "\r\n" + kOtherNewItem + "\r\n"));
      CImportFileDlg dialog(kImportFileCsv, 0, dlg->m_hWnd);
      dialog.SetPath(csv);
      EXPECT_TRUE(dialog.Create(IDD_IMPORT_FILE, dlg->m_hWnd));
      MakeBusy(c.busy, false);
      dialog.SendMessage(WM_COMMAND, IDOK, 0);
      Release();
      // The dialog stays open with every record the user chose.
      EXPECT_TRUE(dialog.IsWindow());
      EXPECT_EQ(dialog.IsWindow() ? dialog.List().GetItemCount() : 0, 2);
      EXPECT_EQ(dialog.GetAddedCount(), 0);
      EXPECT_FALSE(Listed(kNewItem));
      EXPECT_FALSE(Listed(kOtherNewItem));
      if (dialog.IsWindow()) dialog.DestroyWindow();
      break;
    }
    case Path::kPendingBid: {
      CSetPendingBidDlg dialog(dlg->m_hWnd);
      EXPECT_TRUE(dialog.Create(IDD_SET_PENDING_BID, dlg->m_hWnd));
      ::SetDlgItemTextA(dialog.m_hWnd, IDC_PENDING_USER, "anna");
      ::SetDlgItemTextA(dialog.m_hWnd, IDC_PENDING_PASSWORD, "secret");
      ::SetDlgItemTextA(dialog.m_hWnd, IDC_PENDING_ITEM, kNewItem);
      dialog.AmountEdit().SetValueText("25.00", 0, 0);
      ::SetDlgItemTextA(dialog.m_hWnd, IDC_PENDING_SECONDS, "8");
      MakeBusy(c.busy, true);
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      EXPECT_TRUE(PumpWindowUntil(
          dialog.m_hWnd, [&] { return !dialog.IsRefreshing(); }, 60000));
      Release();
      // No bid stored, and the user's entry kept for another OK.
      EXPECT_TRUE(dialog.IsWindow());
      EXPECT_EQ(dialog.StoredNumber(), "");
      if (dialog.IsWindow()) {
        EXPECT_EQ(Text(dialog.GetDlgItem(IDC_PENDING_ITEM)), kNewItem);
        EXPECT_EQ(Text(dialog.GetDlgItem(IDC_PENDING_SECONDS)), "8");
        dialog.DestroyWindow();
      }
      EXPECT_FALSE(Listed(kNewItem));
      break;
    }
    case Path::kWebSync: {
      SyncRow row;
      CopyItemText(row.ItemNumber, kNewItem);
      row.Action = kSyncFromWeb;
      row.Changed2 = 1;
      row.OnWeb = true;
      row.WebMaxBid = 2500;
      row.WebQuantity = 1;
      row.WebLead = 8;
      row.WebUser = "anna";
      row.SecondText = "On the web only";
      CWebSyncDlg dialog({row}, dlg->m_hWnd, &GetAuctionList(), &GetAppSettings());
      dialog.SetHiddenMode(true);
      EXPECT_TRUE(dialog.Create(IDD_WEB_SYNC, dlg->m_hWnd));
      MakeBusy(c.busy, false);
      dialog.SendMessage(WM_COMMAND, IDOK, 0);
      Release();
      // The row still offers the web's snipe, and says why it was not taken.
      EXPECT_TRUE(dialog.IsWindow());
      EXPECT_FALSE(Listed(kNewItem));
      std::string said;
      if (!dialog.Rows().empty()) {
        EXPECT_EQ(dialog.Rows()[0].Action, kSyncFromWeb);
        EXPECT_FALSE(dialog.Rows()[0].InProgram);
        said = dialog.Rows()[0].SecondText;
      }
      if (dialog.IsWindow()) dialog.DestroyWindow();
      return said;
    }
    case Path::kDeleteGroup: {
      GetBidGroupList().Add(new CBidGroup(7, "watches", -1));
      for (const char* number : {kNewItem, kOtherNewItem}) {
        CAuctionItem* auction = AddAuction(number, kStatePending, 8, 3600);
        auction->GroupId = 7;
      }
      CDlgDeleteGroup dialog(7, dlg->m_hWnd);
      EXPECT_TRUE(dialog.Create(IDD_DELETE_GROUP, dlg->m_hWnd));
      ::SendMessageA(dialog.GetDlgItem(IDC_DELETE_AUCTIONS_ONLY), BM_CLICK, 0, 0);
      MakeBusy(c.busy, false);
      dialog.SendMessage(WM_COMMAND, IDOK, 0);
      Release();
      // A delete that was not made cancels no bid: both auctions are still
      // listed, still in their group, with their snipes.
      EXPECT_TRUE(dialog.IsWindow());
      for (const char* number : {kNewItem, kOtherNewItem}) {
        EXPECT_TRUE(Listed(number)) << number;
        GetAuctionList().VisitAuctions([&](CAuctionItem* auction) {
          if (std::string(auction->ItemNumber) != number) return;
          EXPECT_EQ(auction->SnipeKind, kSnipeAtBidTime) << number;
          EXPECT_EQ(auction->MaxBid, 5000) << number;
          EXPECT_EQ(auction->GroupId, 7) << number;
        });
      }
      if (dialog.IsWindow()) dialog.DestroyWindow();
      break;
    }
    case Path::kMyEbayImport: {
      CImportTask job;
      std::string log;
      job.Log = &log;
      job.Type = 0x100;
      CopyItemText(job.User, "anna");
      job.TargetWindow = dlg->m_hWnd;
      for (const char* number : {kNewItem, kOtherNewItem}) {
        auto* item = new CImportItem;
        CopyItemText(item->ItemNumber, number);
        item->Text = "Pocket watch";
        job.Items.Add(item);
      }
      MakeBusy(c.busy, false);
      EXPECT_EQ(MergeImportedAuctions(job), 1);
      Release();
      // Never an auction without the account it was imported for: none.
      EXPECT_EQ(job.AddedAuctions, 0);
      EXPECT_FALSE(Listed(kNewItem));
      EXPECT_FALSE(Listed(kOtherNewItem));
      return log;
    }
    case Path::kFileSave: {
      AddAuction(kNewItem, kStatePending, 8, 3600);
      const std::string path = GetAuctionFile().GetFileName();
      const std::string before = ReadWholeFile(path);
      MakeBusy(c.busy, false);
      ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_SAVE, 0);
      Release();
      EXPECT_TRUE(Listed(kNewItem));
      EXPECT_EQ(ReadWholeFile(path), before);
      break;
    }
  }
  const std::vector<std::string> told = Told();
  EXPECT_EQ(told.size(), 1u);
  std::string all;
  for (const std::string& text : told) all += text + "\n";
  return all;
}

TEST_P(BusyAddsAndDeletesTest, NotDoneKeepsWhatTheUserChoseAndSaysWhatAndWhy) {
  const NotDoneCase& c = GetParam();
  Open();
  const std::string said = RunCase(c);
  for (const std::string& part : c.says)
    EXPECT_NE(said.find(part), std::string::npos) << part << "\n" << said;
}

INSTANTIATE_TEST_SUITE_P(
    EveryNotDone, BusyAddsAndDeletesTest,
    ::testing::Values(
        NotDoneCase{"CustomImportGate",
                    Path::kCustomImport,
                    Busy::kGate,
                    {"No auction was imported", "in use by a scheduled import's save"}},
        NotDoneCase{"CustomImportData",
                    Path::kCustomImport,
                    Busy::kData,
                    {"No auction was imported", "auction data are in use"}},
        NotDoneCase{"PendingBidGate",
                    Path::kPendingBid,
                    Busy::kGate,
                    {"Auction 410000000001 was not added", "in use by a scheduled import's save"}},
        NotDoneCase{"PendingBidData",
                    Path::kPendingBid,
                    Busy::kData,
                    {"Auction 410000000001 was not added", "auction data are in use"}},
        NotDoneCase{"WebSyncGate",
                    Path::kWebSync,
                    Busy::kGate,
                    {"Not taken from the web", "in use by a scheduled import's save"}},
        NotDoneCase{"WebSyncData",
                    Path::kWebSync,
                    Busy::kData,
                    {"Not taken from the web", "auction data are in use"}},
        NotDoneCase{"WebSyncSettings",
                    Path::kWebSync,
                    Busy::kSettings,
                    {"Not taken from the web", "eBay accounts are in use"}},
        NotDoneCase{"DeleteGroupData", Path::kDeleteGroup, Busy::kData, {"nothing was changed"}},
        NotDoneCase{
            "DeleteGroupDataAtDelete", Path::kDeleteGroup, Busy::kDataAtDelete, {"nothing was changed"}},
        NotDoneCase{"MyEbayImportGate",
                    Path::kMyEbayImport,
                    Busy::kGate,
                    {"No auction was added", "in use by a scheduled import's save"}},
        NotDoneCase{"MyEbayImportData",
                    Path::kMyEbayImport,
                    Busy::kData,
                    {"No auction was added", "auction data are in use"}},
        NotDoneCase{"MyEbayImportSettings",
                    Path::kMyEbayImport,
                    Busy::kSettings,
                    {"No auction was added", "eBay accounts are in use"}},
        NotDoneCase{"FileSaveGate",
                    Path::kFileSave,
                    Busy::kGate,
                    {"The auctions were not saved", "in use by a scheduled import's save"}},
        NotDoneCase{
            "FileSaveData", Path::kFileSave, Busy::kData, {"The auctions were not saved", "auction data"}}),
    [](const ::testing::TestParamInfo<NotDoneCase>& info) { return std::string(info.param.name); });

}  // namespace
