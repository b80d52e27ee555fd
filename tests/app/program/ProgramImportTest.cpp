// A list page address handed over by a second start of the real program:
// the running copy asks through the import options dialog; Cancel imports
// nothing, OK with a number imports at most that many auctions into the
// chosen bid group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
// The list page address that both tests import from; the slow fault in the second test matches its
// "/sch/" path.
const char kListAddress[] = "https://shop.ebay.com/sch/i.html?_nkw=lamp";

// Item numbers from 130000000001 up; all twelve have the same twelve digits, so none is found
// inside another by CountImported.
std::string Number(int n) {
  return std::to_string(130000000000LL + n);
}

class ProgramImportTest : public ::testing::Test {
protected:
  // Serves twelve listed items, writes an auction file holding one bid group named "Lamps", and
  // sets the program's registry values before any start.
  void SetUp() override {
    ASSERT_TRUE(site.Start());
    RegisterAllFlowsWithBids(site);
    RegisterImportPages(site);
    std::string items;
    // Joins the twelve numbers with commas, for example
    // "130000000001,130000000002,…,130000000012", as the list page's items.
    for (int n = 1; n <= 12; ++n) items += (items.empty() ? "" : ",") + Number(n);
    site.WithState([&](FakeSiteState& s) {
      s.AddAccount("sniper", "hunter2");
      s.values["list.items"] = items;
      // The imported auctions' first refresh finds them.
      for (int n = 1; n <= 12; ++n) s.AddItem(Number(n), "Brass lamp", 1000 + n, s.Now() + 7200);
      return 0;
    });
    // Empties the list first, so the prepared file holds only the group the lambda adds.
    GetBidGroupList().RemoveAll();
    HeadlessCore core(site);
    HeadlessOptions options;
    core.Prepare(options, [] {
      CBidGroup* group = GetBidGroupList().AddGroup();
      group->Name = "Lamps";
    });
    file = core.FilePath();
    // Emptied again so this test program keeps no group of its own; the group is read back from
    // the file after the run.
    GetBidGroupList().RemoveAll();
    SetProgramProfileInt("Options\\General", "FirstRun", 1);
    DeleteProgramProfileValue("Views\\MainViewFree", "Size");
    WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0);
    WriteProfileIntEx("Options\\Advanced", "OnImportAlert", 1);
  }
  void TearDown() override { site.Stop(); }

  // The save is sent, not posted, so the file is written before it is read, and the text shows the
  // program's state at that moment.
  std::string SavedFile(RunningProgram& program) {
    ::SendMessageA(program.Window(), WM_COMMAND, ID_CMD_SAVE, 0);
    return ReadWholeFile(file);
  }
  // How many of the twelve listed numbers appear in the text, from 0 to 12.
  static int CountImported(const std::string& text) {
    int count = 0;
    for (int n = 1; n <= 12; ++n) count += text.find(Number(n)) != std::string::npos ? 1 : 0;
    return count;
  }
  // Looks for a dialog-class window by caption; at the timeout it returns what the last check
  // found, which may be an invisible window.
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
  // Sends BN_CLICKED with the button's own handle as lParam, the way the button itself notifies
  // its dialog.
  static void Press(HWND dialog, int id) {
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }
  // HandOver(50) gives "<ADD_TW_ATEM><URL>…lamp</URL><COUNT>50</COUNT></ADD_TW_END>" in double
  // quotes, so the command line keeps it as one argument.
  static std::string HandOver(int count) {
    return std::string("\"<ADD_TW_ATEM><URL>") + kListAddress + "</URL><COUNT>" + std::to_string(count) +
           "</COUNT></ADD_TW_END>\"";
  }

  // Declared first, so it is built before the site and destroyed after it, putting the settings
  // back last.
  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  std::string file;
};
}  // namespace

TEST_F(ProgramImportTest, HandedOverListAddressAsksAndImportsIntoTheChosenGroup) {
  RunningProgram program;
  // The first start is the running copy; each later RunProgramToEnd is a second start that hands
  // the address over and ends with 0.
  ASSERT_TRUE(program.Start(""));

  // Cancel: nothing is imported.
  EXPECT_EQ(RunProgramToEnd(HandOver(50), 60000), 0);
  HWND options = WaitForDialog("Import");
  ASSERT_NE(options, nullptr) << "the import options dialog did not appear";
  Press(options, IDCANCEL);
  // Waits until Cancel has closed or hidden the dialog, so the save below shows Cancel's result.
  PumpUntil([&] { return !::IsWindow(options) || !::IsWindowVisible(options); }, 10000);
  EXPECT_EQ(CountImported(SavedFile(program)), 0);

  // OK with 5 into the group.
  EXPECT_EQ(RunProgramToEnd(HandOver(50), 60000), 0);
  options = WaitForDialog("Import");
  ASSERT_NE(options, nullptr);
  ::SendDlgItemMessageA(options, IDC_IMP_CURRENT_PAGE, BM_SETCHECK, BST_UNCHECKED, 0);
  ::SendDlgItemMessageA(options, IDC_IMP_NUMBER, BM_SETCHECK, BST_CHECKED, 0);
  // Clicked after the check is set, so the dialog's handler sees the "number" choice before the
  // count is typed.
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
  // Each check saves again, until at least one listed number is in the file.
  bool saved = PumpUntil([&] { return CountImported(SavedFile(program)) > 0; }, 30000);
  EXPECT_TRUE(saved);
  int imported = CountImported(SavedFile(program));
  EXPECT_GT(imported, 0);
  // At most 5, although twelve are listed and the hand-over asked for 50.
  EXPECT_LE(imported, 5);
  // Closed before the file is read back here, so this program reads what the program last saved.
  EXPECT_EQ(program.Close(), 0);

  // Read back here: every imported auction is in the group.
  CAuctionFile& auctionFile = GetAuctionFile();
  // Loads the saved file into this test program's own auction and group lists.
  auctionFile.SetFileName(file.c_str());
  ASSERT_EQ(auctionFile.LoadFile(0, 0).Code(), 0);
  // The group's id comes from the file, so it is found by the name "Lamps"; it stays -1 when no
  // group has that name.
  int groupId = -1;
  for (int g = 0; g < GetBidGroupList().GetSize(); ++g)
    if (GetBidGroupList().GetGroup(g)->Name == "Lamps") groupId = GetBidGroupList().GetGroup(g)->GroupId;
  ASSERT_GT(groupId, 0);
  int inGroup = 0;
  for (int n = 1; n <= 12; ++n) {
    CAuctionItem* auction = GetAuctionList().LookupAuction(Number(n).c_str());
    if (auction) inGroup += auction->GroupId == groupId ? 1 : 0;
  }
  // The count in the group must equal the count saved, so every imported auction is in "Lamps".
  EXPECT_EQ(inGroup, imported);
  // Empties both lists so later tests in this program start without these auctions and groups.
  EXPECT_TRUE(ClearCollection(GetAuctionList()));
  GetBidGroupList().RemoveAll();
}

namespace {
// The process's visible top-level windows, front first.
std::vector<HWND> TopWindowsFrontFirst(DWORD processId) {
  std::vector<HWND> windows;
  // Walks the z-order from the topmost window down, so index 0 is the front.
  for (HWND window = ::GetTopWindow(nullptr); window != nullptr; window = ::GetWindow(window, GW_HWNDNEXT)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == processId && ::IsWindowVisible(window)) windows.push_back(window);
  }
  return windows;
}

// What the process shows, front first: caption, enabled, and the texts of
// its static controls (for failure messages).
std::string DescribeWindows(DWORD processId) {
  std::string text;
  for (HWND window : TopWindowsFrontFirst(processId)) {
    char caption[128] = {};
    ::GetWindowTextA(window, caption, sizeof(caption));
    text += std::string("[") + caption + (::IsWindowEnabled(window) ? "" : ", disabled") + "] ";
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM lp) -> BOOL {
          // Sixteen characters are enough for "Static"; longer class names are cut off and then
          // never match it.
          char name[16] = {}, line[256] = {};
          ::GetClassNameA(child, name, sizeof(name));
          if (::lstrcmpiA(name, "Static") == 0 && ::GetWindowTextA(child, line, sizeof(line)) > 0)
            *reinterpret_cast<std::string*>(lp) += std::string(line) + "|";
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    text += "\n";
  }
  return text;
}

// The window's place in a front-first list; -1 when it is not there.
int FrontRank(const std::vector<HWND>& windows, HWND window) {
  for (size_t i = 0; i < windows.size(); ++i)
    if (windows[i] == window) return static_cast<int>(i);
  return -1;
}

// The import sheet ("Import" with a property sheet inside) or its result box
// ("Import" with the progress text), shown by the process.
HWND FindImportWindow(DWORD processId, bool resultBox) {
  // The sheet and the result box share the caption "Import"; only the result box has the progress
  // text control.
  for (HWND window : TopWindowsFrontFirst(processId)) {
    char caption[64] = {};
    ::GetWindowTextA(window, caption, sizeof(caption));
    if (std::string(caption) != "Import") continue;
    const bool box = ::GetDlgItem(window, IDC_IMP_PROGRESS_TEXT) != nullptr;
    if (box == resultBox) return window;
  }
  return nullptr;
}
}  // namespace

TEST_F(ProgramImportTest, FileOpenDuringAnImportKeepsItsWindowsInFrontAndMergesNothingIntoTheOtherFile) {
  // The other file the user opens meanwhile: one auction of its own.
  const std::string other = file.substr(0, file.rfind('\\')) + "\\Other.tw3";
  // The other file starts as a copy of the prepared one; FALSE lets the copy replace an Other.tw3
  // left from an earlier run.
  ASSERT_TRUE(::CopyFileA(file.c_str(), other.c_str(), FALSE));
  // The list page comes late: the file is switched while the run waits.
  site.SetFault(FakeFault::Slow, 15000, "/sch/", 1);
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  HWND main = program.Window();
  ::PostMessageA(main, WM_COMMAND, ID_CMD_IMPORT, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(
      PumpUntil([&] { return (dialog = FindImportWindow(program.ProcessId(), false)) != nullptr; }, 30000));
  HWND sheet = nullptr;
  // PSM_GETTABCONTROL returns a tab control only from a property sheet, so the first child that
  // answers it is the sheet.
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr && sheet == nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT))
    if (::SendMessageA(child, PSM_GETTABCONTROL, 0, 0) != 0) sheet = child;
  ASSERT_NE(sheet, nullptr);
  ::SendMessageA(sheet, PSM_SETCURSEL, 2, 0);  // From search
  HWND page = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  ASSERT_NE(page, nullptr);
  HWND address = ::GetDlgItem(page, IDC_IMP_URL);
  ::SendMessageA(address, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kListAddress));
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_IMP_URL, EN_CHANGE), reinterpret_cast<LPARAM>(address));
  ::PostMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (HWND window : TopWindowsFrontFirst(program.ProcessId())) {
          char caption[64] = {};
          ::GetWindowTextA(window, caption, sizeof(caption));
          // rfind at position 0 is a prefix test: any caption that begins with "Importing".
          if (std::string(caption).rfind("Importing", 0) == 0) return true;
        }
        return false;
      },
      30000))
      << "the import did not start";

  // File > Open while the run waits for its page.
  ::PostMessageA(main, WM_COMMAND, ID_CMD_OPEN, 0);
  ASSERT_TRUE(AnswerFileDialog(program.ProcessId(), "Open", other))
      << "the file dialog did not open the file";

  HWND box = nullptr;
  ASSERT_TRUE(
      PumpUntil([&] { return (box = FindImportWindow(program.ProcessId(), true)) != nullptr; }, 60000))
      << "the import's result did not come:\n"
      << DescribeWindows(program.ProcessId());
  // Pumps for one second with no condition, letting the windows settle before their order is read.
  PumpUntil([] { return false; }, 1000);
  const std::vector<HWND> front = TopWindowsFrontFirst(program.ProcessId());
  SCOPED_TRACE(DescribeWindows(program.ProcessId()));
  EXPECT_TRUE(::IsWindowEnabled(box));
  EXPECT_FALSE(::IsWindowEnabled(main)) << "the main window takes input beside the import";
  // A smaller rank is nearer the front: the result box must be in front of the main window.
  EXPECT_LT(FrontRank(front, box), FrontRank(front, main)) << "the result is behind the main window";
  EXPECT_LT(FrontRank(front, dialog), FrontRank(front, main)) << "the sheet is behind the main window";
  char text[256] = {};
  ::GetDlgItemTextA(box, IDC_IMP_PROGRESS_TEXT, text, sizeof(text));
  // The run read its page after the switch: no count of another list, and
  // nothing merged into the file opened meanwhile.
  EXPECT_EQ(std::string(text), "File switched during the import: no auction added");
  ::PostMessageA(::GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
  // Cancel on the result box ends the run, and the sheet closes with it.
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(dialog); }, 20000)) << "the sheet did not close";
  EXPECT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(main) != FALSE; }, 5000));
  char title[512] = {};
  ::GetWindowTextA(main, title, sizeof(title));
  // The title names the file opened during the run, so the switch took place.
  EXPECT_NE(std::string(title).find("Other.tw3"), std::string::npos) << title;
  ::SendMessageA(main, WM_COMMAND, ID_CMD_SAVE, 0);
  // Saves first, so the file on disk shows that none of the twelve numbers was merged into it.
  EXPECT_EQ(CountImported(ReadWholeFile(other)), 0);
  EXPECT_EQ(program.Close(), 0);
}
