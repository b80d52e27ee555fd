// The real program's records and its dialogs: the item dialog's Cancel bid
// and Delete act on the auction the dialog shows, and the exit with a dialog
// opened from a dialog ends every modal loop and the program with them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "resources/itemdetail_ids.h"
#include "resources/options_ids.h"
#include "resources/resource.h"
#include "tests/app/program/ProgramHarness.h"
#include "tests/core/SnipeScenario.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

namespace {
constexpr const char* kBell = "220000000301";
constexpr const char* kLamp = "220000000302";

struct OwnedSearch {
  HWND owner;
  HWND skip;
  HWND found;
};

// A message box (a "#32770" window) shown over owner, other than skip; null
// when none.
HWND OwnedMessageBox(HWND owner, HWND skip = nullptr) {
  OwnedSearch search = {owner, skip, nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<OwnedSearch*>(data);
        char name[16] = "";
        ::GetClassNameA(window, name, sizeof(name));
        if (window == s->skip || std::strcmp(name, "#32770") != 0 || !::IsWindowVisible(window) ||
            ::GetWindow(window, GW_OWNER) != s->owner)
          return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct ChildSearch {
  int id;
  HWND found;
};

// The first window below top with that control id.
HWND FindChild(HWND top, int id) {
  ChildSearch search = {id, nullptr};
  ::EnumChildWindows(
      top,
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<ChildSearch*>(data);
        if (::GetDlgCtrlID(window) != s->id) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void Click(HWND dialog, int id) {
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

class ProgramRecordsTest : public ::testing::Test {
protected:
  void SetUp() override {
    StartSite();
    if (HasFatalFailure()) return;
    file = PrepareProgramData(site);
  }
  // The site with the account and both auctions, an hour from their end.
  void StartSite() {
    ASSERT_TRUE(site.Start());
    RegisterAllFlowsWithBids(site);
    site.WithState([](FakeSiteState& s) {
      s.AddAccount("sniper", "hunter2");
      s.AddItem(kBell, "Ship's bell", 1500, s.Now() + 3600);
      s.AddItem(kLamp, "Storm lamp", 2500, s.Now() + 3600);
      return 0;
    });
  }
  void TearDown() override { site.Stop(); }

  std::string SavedFile(RunningProgram& program) {
    ::SendMessageA(program.Window(), WM_COMMAND, ID_CMD_SAVE, 0);
    return ReadWholeFile(file);
  }
  // Types the number into the item box and adds it; true once the site's
  // title is in the saved file. The new row is the grid's selection.
  bool Add(RunningProgram& program, const char* number, const char* title) {
    HWND box = ::GetDlgItem(program.Window(), IDC_MAIN_ITEM_BOX);
    if (box == nullptr) return false;
    ::SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(number));
    ::SendMessageA(program.Window(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_ADD, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(program.Window(), IDC_MAIN_ADD)));
    return PumpUntil([&] { return SavedFile(program).find(title) != std::string::npos; }, 60000);
  }
  // Selects an auction's row in the grid as the user does it: the item
  // number typed into the item box again. The auction is loaded already, so
  // its row is selected (posted: a dialog may be open).
  bool SelectRow(RunningProgram& program, const char* number) {
    HWND box = ::GetDlgItem(program.Window(), IDC_MAIN_ITEM_BOX);
    if (box == nullptr) return false;
    ::SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(number));
    ::PostMessageA(program.Window(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_ADD, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(program.Window(), IDC_MAIN_ADD)));
    PumpUntil([] { return false; }, 2000);
    return program.Answers();
  }
  // The auction's saved record once saved satisfies done.
  bool SavedUntil(RunningProgram& program, const char* number, CAuctionItem* saved,
                  const std::function<bool(const CAuctionItem&)>& done, DWORD timeoutMs = 20000) {
    return PumpUntil([&] { return SavedAuction(SavedFile(program), number, saved) && done(*saved); },
                     timeoutMs);
  }
  // Enter on the grid's selected row opens the item dialog (posted: the
  // dialog is modal inside the program). The dialog once filled in.
  HWND OpenItemDialog(RunningProgram& program, const char* number) {
    HWND grid = FindChild(program.Window(), IDC_MAIN_GRID);
    const std::string caption = std::string("Item # ") + number;
    HWND dialog = nullptr;
    for (int tries = 0; grid != nullptr && tries < 10 && dialog == nullptr; ++tries) {
      ::PostMessageA(grid, WM_KEYDOWN, VK_RETURN, 0);
      PumpUntil([&] { return (dialog = ::FindWindowA(nullptr, caption.c_str())) != nullptr; }, 2000);
    }
    if (dialog != nullptr)
      PumpUntil([&] { return ::IsWindowVisible(::GetDlgItem(dialog, IDOK)) != FALSE; }, 10000);
    return dialog;
  }
  // Answers Yes (or OK) to every question over the window (or over the
  // main window, which owns the grid's questions) until it is gone.
  bool AnswerUntilClosed(RunningProgram& program, HWND window, DWORD timeoutMs) {
    return PumpUntil(
        [&] {
          if (!::IsWindow(window) || !::IsWindowVisible(window)) return true;
          HWND question = OwnedMessageBox(window);
          if (question == nullptr) question = OwnedMessageBox(program.Window(), window);
          if (question != nullptr) {
            const int answer = ::GetDlgItem(question, IDYES) != nullptr ? IDYES : IDOK;
            Click(question, answer);
            ::Sleep(300);
          }
          return false;
        },
        timeoutMs);
  }

  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  std::string file;
};

// Both auctions in the file, the bell with a snipe; the program refreshes
// them from the site at its start.
class ProgramItemDialogTest : public ProgramRecordsTest {
protected:
  void SetUp() override {
    StartSite();
    if (HasFatalFailure()) return;
    file = PrepareProgramData(site, true, [] {
      AddSnipe(kBell, 5000, 8)->State = kStatePending;
      CAuctionItem* lamp = AddSnipe(kLamp, 0, 0);
      lamp->SnipeKind = kSnipeNone;
    });
  }
  // The program, started, once both titles are in from the site.
  bool StartWithBoth(RunningProgram& program) {
    if (!program.Start("")) return false;
    return PumpUntil(
        [&] {
          const std::string saved = SavedFile(program);
          return saved.find("Ship's bell") != std::string::npos &&
                 saved.find("Storm lamp") != std::string::npos;
        },
        60000);
  }
};
}  // namespace

TEST_F(ProgramItemDialogTest, CancelBidCancelsTheShownSnipeAndTheProgramRuns) {
  RunningProgram program;
  ASSERT_TRUE(StartWithBoth(program));
  CAuctionItem saved(0);
  ASSERT_TRUE(SavedUntil(program, kBell, &saved, [](const CAuctionItem& a) { return a.MaxBid == 5000; }));
  ASSERT_TRUE(SelectRow(program, kBell));
  HWND dialog = OpenItemDialog(program, kBell);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(::GetDlgItem(dialog, IDC_ITEM_CANCEL_BID)) != FALSE; },
                        10000));

  Click(dialog, IDC_ITEM_CANCEL_BID);
  EXPECT_TRUE(SavedUntil(program, kBell, &saved,
                         [](const CAuctionItem& a) { return a.MaxBid == 0 && a.SnipeKind == kSnipeNone; }))
      << "max bid " << saved.MaxBid << ", snipe " << saved.SnipeKind;
  EXPECT_TRUE(program.Answers());
  EXPECT_FALSE(program.HasEnded());
  // The dialog stays, showing the auction without its snipe.
  EXPECT_TRUE(::IsWindow(dialog));
  EXPECT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(::GetDlgItem(dialog, IDC_ITEM_CANCEL_BID)) == FALSE; },
                        10000));
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(dialog); }, 10000));

  // The other auction kept what it had.
  CAuctionItem lamp(0);
  ASSERT_TRUE(SavedAuction(SavedFile(program), kLamp, &lamp));
  EXPECT_FALSE(IsDeletedState(lamp.State));
  EXPECT_EQ(program.Close(), 0);
}

TEST_F(ProgramItemDialogTest, DeleteDeletesTheShownAuctionNotTheSelectedRow) {
  RunningProgram program;
  ASSERT_TRUE(StartWithBoth(program));
  ASSERT_TRUE(SelectRow(program, kBell));
  HWND dialog = OpenItemDialog(program, kBell);
  ASSERT_NE(dialog, nullptr);
  // Another row is selected while the dialog shows the bell (as when the
  // dialog was opened from an alert line).
  ASSERT_TRUE(SelectRow(program, kLamp));

  Click(dialog, IDC_ITEM_DELETE);
  EXPECT_TRUE(AnswerUntilClosed(program, dialog, 20000));
  CAuctionItem bell(0), lamp(0);
  const std::string saved = SavedFile(program);
  // Moved to the deleted items, or gone for good.
  EXPECT_TRUE(!SavedAuction(saved, kBell, &bell) || IsDeletedState(bell.State)) << "state " << bell.State;
  ASSERT_TRUE(SavedAuction(saved, kLamp, &lamp));
  EXPECT_FALSE(IsDeletedState(lamp.State)) << "state " << lamp.State;
  EXPECT_TRUE(program.Answers());
  EXPECT_EQ(program.Close(), 0);
}

TEST_F(ProgramRecordsTest, ExitWithADialogOpenedFromADialogEndsTheProgram) {
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  ::PostMessageA(program.Window(), WM_COMMAND, ID_CMD_OPTIONS, 0);
  HWND options = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (options = ::FindWindowA(nullptr, "Options")) != nullptr; }, 15000));
  HWND currency = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (currency = FindChild(options, IDC_OPT_CURRENCY)) != nullptr; }, 10000));
  ::PostMessageA(::GetParent(currency), WM_COMMAND, MAKEWPARAM(IDC_OPT_CURRENCY, BN_CLICKED),
                 reinterpret_cast<LPARAM>(currency));
  HWND nested = nullptr;
  ASSERT_TRUE(
      PumpUntil([&] { return (nested = ::FindWindowA(nullptr, "Customize currency")) != nullptr; }, 15000));
  // The second start's close (as a tray Exit does it).
  EXPECT_EQ(program.Close(30000), 0);
  EXPECT_TRUE(program.HasEnded());
}
