// A list page address handed over by a second start of the real program:
// the running copy asks through the import options dialog; Cancel imports
// nothing, OK with a number imports at most that many auctions into the
// chosen bid group.
#include <gtest/gtest.h>

#include <string>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/BidGroupList.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "tests/app/program/ProgramHarness.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeImportPages.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/HeadlessCore.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"
#include "tests/support/AuctionListAccess.h"

namespace {
const char kListAddress[] = "https://shop.ebay.com/sch/i.html?_nkw=lamp";

std::string Number(int n) {
  return std::to_string(130000000000LL + n);
}

class ProgramImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(site.Start());
    RegisterAllFlowsWithBids(site);
    RegisterImportPages(site);
    std::string items;
    for (int n = 1; n <= 12; ++n) items += (items.empty() ? "" : ",") + Number(n);
    site.WithState([&](FakeSiteState& s) {
      s.AddAccount("sniper", "hunter2");
      s.values["list.items"] = items;
      // The imported auctions' first refresh finds them.
      for (int n = 1; n <= 12; ++n) s.AddItem(Number(n), "Brass lamp", 1000 + n, s.Now() + 7200);
      return 0;
    });
    GetBidGroupList().RemoveAll();
    HeadlessCore core(site);
    HeadlessOptions options;
    core.Prepare(options, [] {
      CBidGroup* group = GetBidGroupList().AddGroup();
      group->Name = "Lamps";
    });
    file = core.FilePath();
    GetBidGroupList().RemoveAll();
    SetProgramProfileInt("Options\\General", "FirstRun", 1);
    DeleteProgramProfileValue("Views\\MainViewFree", "Size");
    WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0);
    WriteProfileIntEx("Options\\Advanced", "OnImportAlert", 1);
  }
  void TearDown() override { site.Stop(); }

  std::string SavedFile(RunningProgram& program) {
    ::SendMessageA(program.Window(), WM_COMMAND, ID_CMD_SAVE, 0);
    return ReadWholeFile(file);
  }
  static int CountImported(const std::string& text) {
    int count = 0;
    for (int n = 1; n <= 12; ++n) count += text.find(Number(n)) != std::string::npos ? 1 : 0;
    return count;
  }
  static HWND WaitForDialog(const char* caption, DWORD timeoutMs = 30000) {
    HWND found = nullptr;
    PumpUntil(
        [&] {
          found = ::FindWindowA("#32770", caption);
          return found != nullptr && ::IsWindowVisible(found);
        },
        timeoutMs);
    return found;
  }
  static void Press(HWND dialog, int id) {
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }
  static std::string HandOver(int count) {
    return std::string("\"<ADD_TW_ATEM><URL>") + kListAddress + "</URL><COUNT>" + std::to_string(count) +
           "</COUNT></ADD_TW_END>\"";
  }

  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  std::string file;
};
}  // namespace

TEST_F(ProgramImportTest, HandedOverListAddressAsksAndImportsIntoTheChosenGroup) {
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));

  // Cancel: nothing is imported.
  EXPECT_EQ(RunProgramToEnd(HandOver(50), 60000), 0);
  HWND options = WaitForDialog("Import");
  ASSERT_NE(options, nullptr) << "the import options dialog did not appear";
  Press(options, IDCANCEL);
  PumpUntil([&] { return !::IsWindow(options) || !::IsWindowVisible(options); }, 10000);
  EXPECT_EQ(CountImported(SavedFile(program)), 0);

  // OK with 5 into the group.
  EXPECT_EQ(RunProgramToEnd(HandOver(50), 60000), 0);
  options = WaitForDialog("Import");
  ASSERT_NE(options, nullptr);
  ::SendDlgItemMessageA(options, IDC_IMP_CURRENT_PAGE, BM_SETCHECK, BST_UNCHECKED, 0);
  ::SendDlgItemMessageA(options, IDC_IMP_NUMBER, BM_SETCHECK, BST_CHECKED, 0);
  Press(options, IDC_IMP_NUMBER);
  ::SetDlgItemTextA(options, IDC_IMP_NUMBER_EDIT, "5");
  HWND combo = ::GetDlgItem(options, IDC_IMP_GROUP);
  ::SendMessageA(combo, CB_SETCURSEL, 1, 0);
  ::SendMessageA(options, WM_COMMAND, MAKEWPARAM(IDC_IMP_GROUP, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
  Press(options, IDOK);
  HWND select = WaitForDialog("Select auctions to import");
  ASSERT_NE(select, nullptr) << "the selection dialog did not appear";
  Press(select, IDOK);
  bool saved = PumpUntil([&] { return CountImported(SavedFile(program)) > 0; }, 30000);
  EXPECT_TRUE(saved);
  int imported = CountImported(SavedFile(program));
  EXPECT_GT(imported, 0);
  EXPECT_LE(imported, 5);
  EXPECT_EQ(program.Close(), 0);

  // Read back here: every imported auction is in the group.
  CAuctionFile& auctionFile = GetAuctionFile();
  auctionFile.SetFileName(file.c_str());
  ASSERT_EQ(auctionFile.LoadFile(0, 0), 0);
  int groupId = -1;
  for (int g = 0; g < GetBidGroupList().GetSize(); ++g)
    if (GetBidGroupList().GetGroup(g)->Name == "Lamps") groupId = GetBidGroupList().GetGroup(g)->GroupId;
  ASSERT_GT(groupId, 0);
  int inGroup = 0;
  for (int n = 1; n <= 12; ++n) {
    CAuctionItem* auction = GetAuctionList().LookupAuction(Number(n).c_str());
    if (auction) inGroup += auction->GroupId == groupId ? 1 : 0;
  }
  EXPECT_EQ(inGroup, imported);
  EXPECT_TRUE(ClearCollection(GetAuctionList()));
  GetBidGroupList().RemoveAll();
}
