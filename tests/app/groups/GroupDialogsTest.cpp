// The bid group dialogs as real windows driven by messages over the real
// auction collection and group list: adding and editing a group (ids, the
// refresh period in minutes, the colour, rescheduling only on a change), the
// group bid and cancel buttons, deleting a group, its auctions or both (and
// nothing at all when the conditional-bid question is refused, or when the
// group's auctions could not be counted), and the "Set Group" choice.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/groups/DlgAddGroup.h"
#include "app/groups/DlgDeleteGroup.h"
#include "app/groups/DlgSetGroup.h"
#include "app/groups/GroupAlertPage.h"
#include "app/groups/GroupWindowServices.h"
#include "auctions/AuctionLine.h"
#include "features/alerts/AlertKinds.h"
#include "features/alerts/AlertManager.h"
#include "framework/CheckListBox.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/AuctionNotifyCodes.h"
#include "auctions/BidGroupList.h"
#include "auctions/BusyReasons.h"
#include "base/SyncObjects.h"
#include "framework/App.h"
#include "resources/groups_ids.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "tests/support/TestPaths.h"
#include "tests/app/groups/GroupTestEnvironment.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/HeldLock.h"

namespace {
// The recorded text of every question asked, plus the answer to give. Both are global because the
// hook is a plain function, and SetUp resets them.
std::vector<std::string> g_questions;
int g_answer = IDYES;
// Installed as AskUser: records the question's text and answers with g_answer.
int Answer(HWND, const char* text, const char*, UINT) {
  g_questions.push_back(text);
  return g_answer;
}

std::vector<int> g_multipleBidSizes;
INT_PTR g_multipleBidResult = IDOK;
// Installed as the multiple-bid dialog: records how many auctions it was given and returns
// g_multipleBidResult. IDOK makes the caller carry on.
INT_PTR MultipleBid(HWND, const CObjectList& auctions) {
  g_multipleBidSizes.push_back(auctions.GetSize());
  return g_multipleBidResult;
}

// A hidden window registered as the grid. It records each auction notice as its code and the size
// of the list it carries, or -1 when the lParam is null.
struct FakeGrid : CWnd {
  std::vector<std::pair<int, int>> notices;  // code, list size
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP;
    return Create(a);
  }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_AUCTION_NOTIFY) {
      auto* list = reinterpret_cast<CObjectList*>(lp);
      notices.push_back({static_cast<int>(wp), list != nullptr ? list->GetSize() : -1});
      return 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
  // The window is destroyed here if a test left it open, so no handle outlives the fixture.
  ~FakeGrid() override {
    if (m_hWnd) DestroyWindow();
  }
};

}  // namespace

class GroupDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(env.Start("Groups"));
    savedServices = GetAuctionListServices();
    // The prompt and the grid window are swapped out before any dialog opens. TearDown puts back
    // the saved services.
    GetAuctionListServices().AskUser = &Answer;
    g_questions.clear();
    g_answer = IDYES;
    g_multipleBidSizes.clear();
    ASSERT_TRUE(grid.Make());
    GetGroupWindowServices().GridWindow = grid.m_hWnd;
    GetGroupWindowServices().RunMultipleBidDialog = &MultipleBid;
    // Rescheduling follows this option; a test run before may have left it off.
    savedRandomize = GetAppSettings().RandomizeRefreshTime;
    GetAppSettings().RandomizeRefreshTime = 1;
  }
  void TearDown() override {
    GetAuctionListServices() = savedServices;
    GetAppSettings().RandomizeRefreshTime = savedRandomize;
    env.Stop();
  }
  // Adds a group straight to the global list. A refresh of 0 and a colour of -1 are the values a
  // group has when neither custom setting is used.
  CBidGroup* AddGroup(int id, const char* name, int refresh = 0, int colour = -1) {
    CBidGroup* group = new CBidGroup(id, name, -1);
    group->RefreshSeconds = refresh;
    group->ColumnColor = colour;
    GetBidGroupList().Add(group);
    return group;
  }
  // A max bid is set only for sniped auctions. The auction goes into the listed collection, which
  // is what the dialogs count.
  CAuctionItem* AddAuction(const char* number, int group, int state = kStateOpen, int snipe = 0) {
    auto* a = new CAuctionItem();
    std::snprintf(a->ItemNumber, sizeof(a->ItemNumber), "%s", number);
    a->GroupId = group;
    a->State = state;
    a->SnipeKind = snipe;
    if (snipe != 0) a->MaxBid = 1000;
    ListedOf(GetAuctionList()).Add(a);
    return a;
  }
  // BM_CLICK runs the button's full click, so a check box changes state and notifies its parent
  // just as a user's click would.
  static void Click(HWND button) { ::SendMessageA(button, BM_CLICK, 0, 0); }
  static std::string Text(HWND window) {
    char text[512] = "";
    ::GetWindowTextA(window, text, sizeof(text));
    return text;
  }
  // Opens the group dialog modeless (as DoModal shows it) for the test to drive.
  static void Open(CDlgAddGroup& dialog) { ASSERT_TRUE(dialog.Create(IDD_ADD_GROUP, nullptr)); }

  GroupTestEnvironment env;
  AuctionListServices savedServices;
  int savedRandomize = 0;
  FakeGrid grid;
};

TEST_F(GroupDialogsTest, NewGroupGetsTheHighestIdPlusOneAndTheChosenSettings) {
  AddGroup(3, "three");
  AddGroup(7, "seven");
  struct Row {
    bool timing;
    const char* minutes;
    bool colour;
    int refresh, storedColour;
  } rows[] = {
      {true, "0", false, -1, -1},  // custom timing with 0 minutes: never
      {false, "5", false, 0, -1},  // unchecked: the global period
      {true, "5", true, 300, 0x123456},
  };
  // The highest existing id is 7, so the first new group gets 8. Each new group raises the highest
  // id, so the later rows get 9 and 10.
  int expectedId = 8;
  for (const Row& r : rows) {
    CDlgAddGroup dialog(0, nullptr);
    Open(dialog);
    EXPECT_EQ(Text(dialog.m_hWnd), "Add Bid Group");
    CDlgGroupPageMain& page = dialog.MainPage();
    ASSERT_NE(page.m_hWnd, nullptr);
    ::SetDlgItemTextA(dialog.m_hWnd, IDC_GROUP_NAME, "fresh");
    // The refresh-minutes edit is enabled only while custom timing is ticked. When it is unticked,
    // the typed "5" is ignored and 0 is stored.
    if (r.timing) Click(page.GetDlgItem(IDC_GROUP_CUSTOM_TIMING));
    EXPECT_EQ(::IsWindowEnabled(page.GetDlgItem(IDC_GROUP_REFRESH_MINUTES)) != 0, r.timing);
    ::SetDlgItemTextA(page.m_hWnd, IDC_GROUP_REFRESH_MINUTES, r.minutes);
    if (r.colour) {
      Click(page.GetDlgItem(IDC_GROUP_CUSTOM_COLOR));
      page.SetColour(0x123456);
    }
    // The colour control follows the custom-colour check in the same way. An unticked colour
    // stores -1 even if a colour was chosen.
    EXPECT_EQ(::IsWindowEnabled(page.GetDlgItem(IDC_GROUP_COLOR)) != 0, r.colour);
    ::SendMessageA(page.GetDlgItem(IDC_GROUP_WIN_LIMIT), CB_SETCURSEL, 3, 0);
    // A command sent directly runs the dialog's OK handler, which stores the group and closes the
    // window.
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(dialog.IsWindow());
    const CBidGroup* group = GetBidGroupList().FindGroup(expectedId);
    ASSERT_NE(group, nullptr) << expectedId;
    EXPECT_EQ(group->Name, "fresh");
    EXPECT_EQ(group->RefreshSeconds, r.refresh);
    EXPECT_EQ(group->ColumnColor, r.storedColour);
    EXPECT_EQ(group->WinLimit, 3);
    ++expectedId;
  }
  // Two groups existed before and three were added.
  EXPECT_EQ(GetBidGroupList().GetSize(), 5);
}

TEST_F(GroupDialogsTest, PropertiesShowThePeriodInMinutesAndRescheduleOnlyWhenItChanged) {
  CBidGroup* group = AddGroup(4, "books", 30, 0x00FF00);
  group->WinLimit = 2;
  CAuctionItem* open = AddAuction("111", 4);
  const CTime sentinel(2020, 1, 1, 0, 0, 0);
  // A sentinel refresh time shows whether OK rescheduled the group's auctions.
  open->NextRefreshTime = sentinel;

  CDlgAddGroup same(4, nullptr);
  Open(same);
  CDlgGroupPageMain& page = same.MainPage();
  EXPECT_EQ(Text(same.m_hWnd), "Group properties");
  EXPECT_EQ(Text(same.GetDlgItem(IDC_GROUP_NAME)), "books");
  // 30 seconds show as 1 minute.
  EXPECT_EQ(page.IsDlgButtonChecked(IDC_GROUP_CUSTOM_TIMING), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(Text(page.GetDlgItem(IDC_GROUP_REFRESH_MINUTES)), "1");
  // 30 seconds are shown as 1 minute and read back as 60 seconds. OK therefore stores 60 but
  // compares it with the loaded 60, not with the old 30, so nothing is rescheduled.
  EXPECT_EQ(same.GetLoadedRefreshSeconds(), 60);
  EXPECT_EQ(page.IsDlgButtonChecked(IDC_GROUP_CUSTOM_COLOR), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(page.GetColour(), 0x00FF00u);
  EXPECT_EQ(::SendMessageA(page.GetDlgItem(IDC_GROUP_WIN_LIMIT), CB_GETCURSEL, 0, 0), 2);
  // The win-limit box offers 11 entries. The stored limit of 2 selects the entry at index 2.
  EXPECT_EQ(::SendMessageA(page.GetDlgItem(IDC_GROUP_WIN_LIMIT), CB_GETCOUNT, 0, 0), 11);
  EXPECT_NE(Text(page.GetDlgItem(IDC_GROUP_STATISTICS)).find("Auctions in group"), std::string::npos);
  same.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(group->RefreshSeconds, 60);
  EXPECT_EQ(open->NextRefreshTime, sentinel);  // the period did not change

  CDlgAddGroup changed(4, nullptr);
  Open(changed);
  ::SetDlgItemTextA(changed.MainPage().m_hWnd, IDC_GROUP_REFRESH_MINUTES, "5");
  // 5 minutes are stored as 300 seconds. Because this differs from the loaded value, the group's
  // auction gets a new refresh time.
  changed.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(group->RefreshSeconds, 300);
  EXPECT_NE(open->NextRefreshTime, sentinel);

  // Cancel changes nothing.
  CDlgAddGroup cancelled(4, nullptr);
  // Cancel leaves the renamed text unstored.
  Open(cancelled);
  ::SetDlgItemTextA(cancelled.m_hWnd, IDC_GROUP_NAME, "other");
  cancelled.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(group->Name, "books");
}

TEST_F(GroupDialogsTest, GroupBidAndCancelPendingBidsWorkOnTheGroupsAuctions) {
  AddGroup(2, "two");
  AddGroup(5, "empty");
  AddAuction("201", 2);
  CAuctionItem* sniped = AddAuction("202", 2, kStatePending, 1);
  AddAuction("203", 2, kStateWon);
  // Group 2 holds an open, a pending and a won auction. Auction 301 has no group and must not be
  // counted.
  AddAuction("301", 0);

  CDlgAddGroup dialog(2, nullptr);
  Open(dialog);
  CDlgGroupPageMain& page = dialog.MainPage();
  EXPECT_TRUE(::IsWindowEnabled(page.GetDlgItem(IDC_GROUP_BID)));
  EXPECT_TRUE(::IsWindowEnabled(page.GetDlgItem(IDC_GROUP_CANCEL_BIDS)));
  Click(page.GetDlgItem(IDC_GROUP_BID));
  ASSERT_EQ(g_multipleBidSizes.size(), 1u);
  // The group bid hands all three of the group's auctions to the bid dialog. Confirming it then
  // tells the grid to resort those three rows.
  EXPECT_EQ(g_multipleBidSizes[0], 3);
  ASSERT_EQ(grid.notices.size(), 1u);
  EXPECT_EQ(grid.notices[0].first, kNotifyResortRows);
  EXPECT_EQ(grid.notices[0].second, 3);
  // When the bid dialog is cancelled, no notice reaches the grid.
  g_multipleBidResult = IDCANCEL;
  Click(page.GetDlgItem(IDC_GROUP_BID));
  EXPECT_EQ(grid.notices.size(), 1u);  // cancelled: the grid hears nothing
  g_multipleBidResult = IDOK;

  // Answering No keeps the pending snipe. Answering Yes clears it, after which no pending bids
  // remain and the cancel button is disabled.
  g_answer = IDNO;
  Click(page.GetDlgItem(IDC_GROUP_CANCEL_BIDS));
  ASSERT_EQ(g_questions.size(), 1u);
  EXPECT_EQ(g_questions[0], "Are you sure you want to cancel all pending bids in the group ?");
  EXPECT_EQ(sniped->SnipeKind, 1);
  g_answer = IDYES;
  Click(page.GetDlgItem(IDC_GROUP_CANCEL_BIDS));
  EXPECT_EQ(sniped->SnipeKind, 0);
  EXPECT_FALSE(::IsWindowEnabled(page.GetDlgItem(IDC_GROUP_CANCEL_BIDS)));
  dialog.DestroyWindow();

  // A group with no auctions disables both buttons.
  CDlgAddGroup empty(5, nullptr);
  Open(empty);
  EXPECT_FALSE(::IsWindowEnabled(empty.MainPage().GetDlgItem(IDC_GROUP_BID)));
  EXPECT_FALSE(::IsWindowEnabled(empty.MainPage().GetDlgItem(IDC_GROUP_CANCEL_BIDS)));
  empty.DestroyWindow();
}

TEST_F(GroupDialogsTest, DeleteGroupOnlyAuctionsOnlyOrBoth) {
  struct Row {
    int choice;
    bool groupKept, auctionsKept;
  } rows[] = {
      {IDC_DELETE_GROUP_ONLY, false, true},
      {IDC_DELETE_AUCTIONS_ONLY, true, false},
      {IDC_DELETE_GROUP_AND_AUCTIONS, false, false},
  };
  int n = 0;
  for (const Row& r : rows) {
    // Each row gets its own group id (10, 11, 12) and its own item numbers, because earlier rows
    // may leave their auctions in the list.
    const int id = 10 + n;
    AddGroup(id, "doomed");
    std::vector<CAuctionItem*> members = {AddAuction(("a" + std::to_string(n)).c_str(), id),
                                          AddAuction(("b" + std::to_string(n)).c_str(), id, kStateWon)};
    // This auction has no group and must survive every choice.
    CAuctionItem* outsider = AddAuction(("c" + std::to_string(n)).c_str(), 0);
    ++n;
    CDlgDeleteGroup dialog(id, nullptr);
    ASSERT_TRUE(dialog.Create(IDD_DELETE_GROUP, nullptr));
    EXPECT_EQ(Text(dialog.m_hWnd), "Delete Group (doomed)?");
    EXPECT_EQ(Text(dialog.GetDlgItem(IDC_DELETE_GROUP_QUESTION)),
              "Are you sure you want to delete group (doomed) or auctions in group?");
    // Deleting the group alone is preselected. The warning stays hidden because none of the
    // members has a pending bid.
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_DELETE_GROUP_ONLY), static_cast<UINT>(BST_CHECKED));
    EXPECT_FALSE(::IsWindowVisible(dialog.GetDlgItem(IDC_DELETE_GROUP_WARNING)));
    Click(dialog.GetDlgItem(r.choice));
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_EQ(GetBidGroupList().FindGroup(id) != nullptr, r.groupKept);
    for (CAuctionItem* a : members) {
      const bool inList = ListedOf(GetAuctionList()).IndexOf(a) >= 0;
      EXPECT_EQ(inList, r.auctionsKept) << a->ItemNumber;
      if (r.auctionsKept) {
        // Deleting only the group keeps its auctions but clears their group id to 0. Deleting only
        // the auctions leaves the group in place.
        EXPECT_EQ(a->GroupId, r.groupKept ? id : 0);
      }
    }
    EXPECT_GE(ListedOf(GetAuctionList()).IndexOf(outsider), 0);
  }
}

TEST_F(GroupDialogsTest, RefusedConditionalBidQuestionChangesNothing) {
  AddGroup(20, "cond");
  CAuctionItem* target = AddAuction("900", 20);
  CAuctionItem* dependent = AddAuction("901", 0, kStatePending, 1);
  // Auction 901 belongs to no group, but its condition names 900, a member of the group. Deleting
  // 900 therefore first asks the conditional-bid question.
  dependent->SetCondition(1, "900", 0);
  CDlgDeleteGroup dialog(20, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_DELETE_GROUP, nullptr));
  Click(dialog.GetDlgItem(IDC_DELETE_GROUP_AND_AUCTIONS));
  g_answer = IDNO;
  // A refused question stops the whole deletion: the group, the member and the dependent snipe all
  // stay as they were.
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(g_questions.size(), 1u);
  EXPECT_TRUE(dialog.IsWindow());  // still open
  EXPECT_NE(GetBidGroupList().FindGroup(20), nullptr);
  EXPECT_GE(ListedOf(GetAuctionList()).IndexOf(target), 0);
  EXPECT_EQ(target->GroupId, 20);
  EXPECT_EQ(dependent->SnipeKind, 1);
  // Yes: deleted, and the dependent's condition is evaluated again.
  g_answer = IDYES;
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(dialog.IsWindow());
  EXPECT_EQ(GetBidGroupList().FindGroup(20), nullptr);
  // The target auction has left the list.
  EXPECT_LT(ListedOf(GetAuctionList()).IndexOf(target), 0);
}

TEST_F(GroupDialogsTest, EmptyGroupDisablesTheAuctionOptionsAndPendingBidsWarn) {
  AddGroup(30, "empty");
  CDlgDeleteGroup empty(30, nullptr);
  ASSERT_TRUE(empty.Create(IDD_DELETE_GROUP, nullptr));
  // With no auctions, only "group only" can be chosen.
  EXPECT_FALSE(::IsWindowEnabled(empty.GetDlgItem(IDC_DELETE_AUCTIONS_ONLY)));
  EXPECT_FALSE(::IsWindowEnabled(empty.GetDlgItem(IDC_DELETE_GROUP_AND_AUCTIONS)));
  EXPECT_TRUE(::IsWindowEnabled(empty.GetDlgItem(IDC_DELETE_GROUP_ONLY)));
  EXPECT_FALSE(::IsWindowVisible(empty.GetDlgItem(IDC_DELETE_GROUP_WARNING)));
  EXPECT_FALSE(::IsWindowVisible(empty.GetDlgItem(IDC_DELETE_GROUP_WARNING_ICON)));
  empty.DestroyWindow();

  AddGroup(31, "busy");
  AddAuction("777", 31, kStatePending, 1);
  CDlgDeleteGroup busy(31, nullptr);
  ASSERT_TRUE(busy.Create(IDD_DELETE_GROUP, nullptr));
  // The window is shown first because IsWindowVisible is false for a control whose dialog is
  // hidden. Without this, the warning check could not succeed.
  busy.ShowWindow(SW_SHOW);
  EXPECT_TRUE(::IsWindowEnabled(busy.GetDlgItem(IDC_DELETE_AUCTIONS_ONLY)));
  EXPECT_TRUE(::IsWindowVisible(busy.GetDlgItem(IDC_DELETE_GROUP_WARNING)));
  EXPECT_EQ(busy.GetPendingCount(), 1);
  busy.DestroyWindow();

  // A group that is gone cancels the dialog at once.
  CDlgDeleteGroup gone(99, nullptr);
  // A missing group id ends the dialog while it is being created, so no window is left.
  gone.Create(IDD_DELETE_GROUP, nullptr);
  EXPECT_FALSE(gone.IsWindow());
}

TEST_F(GroupDialogsTest, SetGroupOffersNoGroupAndEveryGroupAndApplyToAll) {
  AddGroup(1, "alpha");
  AddGroup(6, "beta");
  CDlgSetGroup dialog(nullptr, 6);
  ASSERT_TRUE(dialog.Create(IDD_SET_GROUP, nullptr));
  HWND combo = dialog.GetDlgItem(IDC_SET_GROUP_COMBO);
  // The list has one empty entry with data 0 followed by the two groups. The preselected entry is
  // the one whose data is the group passed in, 6.
  ASSERT_EQ(::SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(::SendMessageA(combo, CB_GETITEMDATA, 0, 0), 0);
  EXPECT_EQ(::SendMessageA(combo, CB_GETITEMDATA, ::SendMessageA(combo, CB_GETCURSEL, 0, 0), 0), 6);
  ::SendMessageA(combo, CB_SETCURSEL, 1, 0);
  // Choosing entry 1 gives group 1, and the apply-to-all check is then reported as set.
  Click(dialog.GetDlgItem(IDC_SET_GROUP_APPLY_ALL));
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(dialog.GetGroupId(), 1);
  EXPECT_TRUE(dialog.ApplyToAllWithoutGroup());

  CDlgSetGroup none(nullptr, 0);
  ASSERT_TRUE(none.Create(IDD_SET_GROUP, nullptr));
  // Started with no group, OK leaves the empty entry selected.
  none.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(none.GetGroupId(), 0);  // the empty entry
  EXPECT_FALSE(none.ApplyToAllWithoutGroup());
}

// A new group made through Add Bid Group, "Custom alerts" ticked and one
// kind set: every other kind still comes from the global settings, after the
// group went through the auction file too (a restart); its stored alert
// text is the whole form with inherit 1.
TEST_F(GroupDialogsTest, NewGroupInheritsEveryAlertItDoesNotSet) {
  // The alert page exists only while a factory is set. It is cleared after OK so other tests get
  // no alert page.
  CDlgAddGroup::SetAlertPageFactory(&CGroupAlertPage::Make);
  CAlertSettings& global = GetGlobalAlertSettings();
  const CAlertSettings savedGlobal = global;
  const AlertKind* kinds = GetAlertKinds();
  // Every kind is given the same global mask, so a kind that inherits can be recognised by 0x22
  // alone.
  for (int row = 0; row < kAlertKindRows; ++row) global.Masks[kinds[row].Id] = 0x22;
  const int chosen = kinds[0].Id;

  CDlgAddGroup dialog(0, nullptr);
  Open(dialog);
  ::SetDlgItemTextA(dialog.m_hWnd, IDC_GROUP_NAME, "with alerts");
  // The property sheet is the parent of the main page. Selecting page 1 creates the alert page.
  HWND sheet = ::GetParent(dialog.MainPage().m_hWnd);
  ::SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
  ASSERT_NE(dialog.AlertPage(), nullptr);
  HWND page = dialog.AlertPage()->Page()->m_hWnd;
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(::IsDlgButtonChecked(page, IDC_ALERT_INHERIT), static_cast<UINT>(BST_CHECKED))
      << "a new group starts without inheriting";
  Click(::GetDlgItem(page, IDC_ALERT_CUSTOM));
  HWND list = ::GetDlgItem(page, IDC_ALERT_KINDS);
  ::SendMessageA(list, LB_SETCURSEL, 0, 0);
  auto* box = static_cast<CCheckListBox*>(CWnd::FromHandle(list));
  ASSERT_NE(box, nullptr);
  // Ticking the first kind alone does not reach the page. The selection-change notice sent next is
  // what makes the page read the list.
  box->SetCheck(0, TRUE);
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_ALERT_KINDS, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  CDlgAddGroup::SetAlertPageFactory(nullptr);

  ASSERT_EQ(GetBidGroupList().GetSize(), 1);
  const CBidGroup* made = GetBidGroupList().GetGroup(0);
  std::string line;
  // The group is written as one line of the auction file. The stored alert text is its last field.
  AppendGroupLine(line, *made);
  // The last field (each field ends with a tab).
  std::string fields = line;
  // Trailing tabs and line ends are stripped so that rfind finds the tab before the last field. If
  // there were no tab, npos + 1 would take the whole line.
  while (!fields.empty() && (fields.back() == '\t' || fields.back() == '\r' || fields.back() == '\n'))
    fields.pop_back();
  const std::string alerts = fields.substr(fields.rfind('\t') + 1);
  EXPECT_EQ(alerts.size(), 103u) << alerts;
  ASSERT_GE(alerts.size(), 2u);
  EXPECT_EQ(alerts[0], '1') << "custom alerts";
  EXPECT_EQ(alerts[1], '1') << "inherit";

  // As a restart reads it back.
  CObjectList reread(true);
  // The same line is read back into a list of its own, as a restart does.
  ASSERT_EQ(ParseGroupLine(line, reread), kLineRead);
  ASSERT_EQ(reread.GetSize(), 1);
  const CAlertSettings& stored = static_cast<const CBidGroup*>(reread.GetAt(0))->AlertSettings;
  // The kind that was set resolves from the group's own settings. Every other kind falls back to
  // the global 0x22.
  EXPECT_EQ(ResolveAlertMask(chosen, nullptr, &stored, global, nullptr), 0x03);
  for (int row = 1; row < kAlertKindRows; ++row) {
    const int kind = kinds[row].Id;
    EXPECT_EQ(ResolveAlertMask(kind, nullptr, &stored, global, nullptr), 0x22)
        << "kind " << kind << " gives no alert instead of the global one";
  }
  // The group is cleared from the local list before global is restored.
  reread.RemoveAll();
  global = savedGlobal;
}

// Another task holds lock #1 past the wait over OK: Delete Group and Add
// Group (and Group properties) change nothing at all, say so and stay open;
// the same OK goes through once the lock is free.
TEST_F(GroupDialogsTest, DeleteAndAddGroupWithTheGroupsBusyChangeNothingAndSaySo) {
  AddGroup(40, "kept");
  CAuctionItem* member = AddAuction("400", 40);
  // Both a plain group delete and a delete of group and auctions must be refused while the lock is
  // held.
  for (int choice : {IDC_DELETE_GROUP_ONLY, IDC_DELETE_GROUP_AND_AUCTIONS}) {
    SCOPED_TRACE(choice);
    g_questions.clear();
    CDlgDeleteGroup dialog(40, nullptr);
    ASSERT_TRUE(dialog.Create(IDD_DELETE_GROUP, nullptr));
    Click(dialog.GetDlgItem(choice));
    {
      // The lock is held only inside this block. OK runs while it is held, and the lock is
      // released at the closing brace.
      HeldLock busy(kLockData);
      ASSERT_TRUE(busy.Held());
      dialog.SendMessage(WM_COMMAND, IDOK, 0);
    }
    // A refused OK keeps the dialog open. The group, its member and the member's group id are
    // unchanged, and exactly one message saying so was shown.
    EXPECT_TRUE(dialog.IsWindow()) << "the dialog stays open";
    EXPECT_FALSE(dialog.DeletedGroup());
    EXPECT_NE(GetBidGroupList().FindGroup(40), nullptr);
    EXPECT_GE(ListedOf(GetAuctionList()).IndexOf(member), 0);
    EXPECT_EQ(member->GroupId, 40);
    ASSERT_EQ(g_questions.size(), 1u);
    EXPECT_NE(g_questions[0].find("nothing was changed"), std::string::npos) << g_questions[0];
    dialog.DestroyWindow();
  }
  // Free again: the group goes, its auction stays without a group.
  {
    CDlgDeleteGroup dialog(40, nullptr);
    ASSERT_TRUE(dialog.Create(IDD_DELETE_GROUP, nullptr));
    // Without the lock, the default choice (group only) goes through: group 40 is removed and its
    // member keeps its place with group id 0.
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_TRUE(dialog.DeletedGroup());
  }
  EXPECT_EQ(GetBidGroupList().FindGroup(40), nullptr);
  EXPECT_EQ(member->GroupId, 0);

  // Group 41 gives the edit case an existing name to compare against. Id 0 opens the add case.
  AddGroup(41, "named");
  struct Row {
    int groupId;
    const char* name;
  } rows[] = {{0, "fresh"}, {41, "renamed"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g_questions.clear();
    const int groupsBefore = GetBidGroupList().GetSize();
    CDlgAddGroup dialog(r.groupId, nullptr);
    Open(dialog);
    ::SetDlgItemTextA(dialog.m_hWnd, IDC_GROUP_NAME, r.name);
    {
      // While the lock is held, neither adding nor renaming changes the list size or the stored
      // name.
      HeldLock busy(kLockData);
      ASSERT_TRUE(busy.Held());
      dialog.SendMessage(WM_COMMAND, IDOK, 0);
    }
    EXPECT_TRUE(dialog.IsWindow()) << "the dialog stays open";
    EXPECT_EQ(GetBidGroupList().GetSize(), groupsBefore);
    EXPECT_EQ(GetBidGroupList().FindGroup(41)->Name, "named");
    ASSERT_EQ(g_questions.size(), 1u);
    EXPECT_NE(g_questions[0].find("nothing was changed"), std::string::npos) << g_questions[0];
    // The same OK once the lock is free stores the group.
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    // The second OK, sent with the lock free, stores the name and closes the dialog.
    EXPECT_FALSE(dialog.IsWindow());
    ASSERT_NE(dialog.GetGroup(), nullptr);
    EXPECT_EQ(dialog.GetGroup()->Name, r.name);
  }
  // Group 41 and the newly added group remain. Group 40 is gone.
  EXPECT_EQ(GetBidGroupList().GetSize(), 2);
}

// Another task holds the auction data past the wait as Delete Group opens:
// the group's auctions were not counted, which is not "empty". The dialog
// says so in place of the statistics, offers no choice (deleting the group
// alone would leave its auctions naming a group that is gone) and OK
// deletes nothing; no other message comes.
TEST_F(GroupDialogsTest, DeleteGroupOpenedWhileTheAuctionsAreBusyOffersNoChoice) {
  AddGroup(50, "uncounted");
  CAuctionItem* member = AddAuction("500", 50, kStatePending, 1);
  g_questions.clear();
  CDlgDeleteGroup dialog(50, nullptr);
  {
    // The lock is held only while the dialog is created, which is when it counts the group's
    // auctions.
    HeldLock busy(kLockData);
    ASSERT_TRUE(busy.Held());
    ASSERT_TRUE(dialog.Create(IDD_DELETE_GROUP, nullptr));
  }
  ASSERT_TRUE(dialog.IsWindow());
  // Every delete choice and OK are disabled. Cancel alone stays enabled.
  for (int id : {IDC_DELETE_GROUP_ONLY, IDC_DELETE_AUCTIONS_ONLY, IDC_DELETE_GROUP_AND_AUCTIONS, IDOK}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(id)));
  }
  EXPECT_TRUE(::IsWindowEnabled(dialog.GetDlgItem(IDCANCEL)));
  const std::string said = Text(dialog.GetDlgItem(IDC_GROUP_STATISTICS));
  EXPECT_NE(said.find("could not be counted"), std::string::npos) << said;
  // The statistics text gives the busy reason in place of the counts, and no question box was
  // shown.
  EXPECT_NE(said.find(kDataBusyReason), std::string::npos) << said;
  EXPECT_TRUE(g_questions.empty());

  // A command sent directly reaches the handler even though OK is disabled. It still deletes
  // nothing, keeps the dialog open and asks nothing.
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(dialog.IsWindow());
  EXPECT_FALSE(dialog.DeletedGroup());
  EXPECT_NE(GetBidGroupList().FindGroup(50), nullptr);
  EXPECT_GE(ListedOf(GetAuctionList()).IndexOf(member), 0);
  EXPECT_EQ(member->GroupId, 50);
  EXPECT_TRUE(g_questions.empty());
  dialog.DestroyWindow();
}
