// The bid group pane as a real window: the group menu's items, counts and
// greyed entries, selecting a group (the view record sent to the owner, the
// hosting button's left part), the button face drawn on the group's colour,
// and the selected group kept across runs in "LastSelectedGroup".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/groups/GroupTreeBar.h"
#include "app/groups/GroupWindowServices.h"
#include "controls/buttons/DropDownButton.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/AuctionNotifyCodes.h"
#include "auctions/BidGroupList.h"
#include "base/SyncObjects.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "framework/App.h"
#include "settings/ProfileStore.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowCapture.h"
#include "tests/app/groups/GroupTestEnvironment.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/HeldLock.h"

namespace {
struct Owner : CWnd {
  std::vector<CGroupTreeBar::ViewFilter> filters;
  CObjectList* selection = nullptr;  // what the fake grid hands out
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP | WS_VISIBLE;
    a.x = 50;
    a.y = 50;
    a.cx = 300;
    a.cy = 100;
    return Create(a);
  }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_UI_MESSAGE && wp == 1) {
      filters.push_back(*static_cast<CGroupTreeBar::ViewFilter*>(reinterpret_cast<CUiMessage*>(lp)->Data));
      return 1;
    }
    if (msg == WM_AUCTION_NOTIFY && wp == kNotifyHandOutSelection && selection != nullptr) {
      auto* out = reinterpret_cast<CObjectList*>(lp);
      for (CObject* o : *selection) out->Add(o);
      return out->GetSize();
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
  ~Owner() override {
    if (m_hWnd) DestroyWindow();
  }
};

// Closes the modal dialogs a command opens, remembering their titles.
std::vector<std::string> g_closed;
void CALLBACK CloseDialogs(HWND, UINT, UINT_PTR, DWORD) {
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM) -> BOOL {
        char title[128] = "";
        ::GetWindowTextA(window, title, sizeof(title));
        const std::string text = title;
        if ((text == "Group properties" || text == "Add Bid Group") && ::IsWindowEnabled(window)) {
          g_closed.push_back(text);
          ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        }
        return TRUE;
      },
      0);
}

struct MenuLine {
  std::string text;
  UINT id;
  UINT flags;
};
std::vector<MenuLine> Lines(const KVMenu& menu) {
  std::vector<MenuLine> lines;
  for (const auto& item : menu.Items()) {
    std::string text(item->text.begin(), item->text.end());
    lines.push_back({text, static_cast<UINT>(item->id), item->flags});
  }
  return lines;
}
}  // namespace

class GroupTreeBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(env.Start("GroupBar"));
    ASSERT_TRUE(owner.Make());
    GetGroupWindowServices().GridWindow = owner.m_hWnd;
    g_closed.clear();
    GetBidGroupList().RemoveAll();  // whatever earlier tests left
    AddGroup(2, "Lenses", 0x2020C0);
    AddGroup(5, "Cameras");
    AddAuction("1", 2);
    AddAuction("2", 2);
    AddAuction("3", 5);
    AddAuction("4", 0);
    AddAuction("5", 0);
    AddAuction("6", 0);
  }
  void TearDown() override { env.Stop(); }
  void AddGroup(int id, const char* name, int colour = -1) {
    auto* group = new CBidGroup(id, name, -1);
    group->ColumnColor = colour;
    GetBidGroupList().Add(group);
  }
  CAuctionItem* AddAuction(const char* number, int group) {
    auto* a = new CAuctionItem();
    std::snprintf(a->ItemNumber, sizeof(a->ItemNumber), "%s", number);
    a->GroupId = group;
    a->State = kStateOpen;
    ListedOf(GetAuctionList()).Add(a);
    return a;
  }

  GroupTestEnvironment env;
  Owner owner;
};

TEST_F(GroupTreeBarTest, MenuWithoutASelectedGroup) {
  CGroupTreeBar bar;
  ASSERT_TRUE(bar.CreatePane(&owner, 0));
  EXPECT_EQ(bar.GetSelectedGroup(), 0);
  KVMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  bar.BuildMenu(menu);
  std::vector<MenuLine> lines = Lines(menu);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].text, "Add Group");
  EXPECT_EQ(lines[0].id, 4097u);
  EXPECT_FALSE(lines[0].flags & MF_GRAYED);
  // Nothing selected and no grid selection: edit and delete are greyed.
  EXPECT_EQ(lines[1].id, 4099u);
  EXPECT_TRUE(lines[1].flags & MF_GRAYED);
  EXPECT_EQ(lines[2].id, 4098u);
  EXPECT_TRUE(lines[2].flags & MF_GRAYED);
  EXPECT_TRUE(lines[3].flags & MF_SEPARATOR);
  // Sorted by name, with the auction count.
  EXPECT_EQ(lines[4].text, "Cameras (1)");
  EXPECT_EQ(lines[4].id, 36864u + 5);
  EXPECT_EQ(lines[5].text, "Lenses (2)");
  EXPECT_EQ(lines[5].id, 36864u + 2);
  EXPECT_FALSE(lines[5].flags & MF_CHECKED);
}

TEST_F(GroupTreeBarTest, GridSelectionGivesTheMenuItsGroup) {
  CObjectList selection(false);
  selection.Add(AuctionAt(GetAuctionList(), 2));  // item "3" of group 5
  owner.selection = &selection;
  CGroupTreeBar bar;
  ASSERT_TRUE(bar.CreatePane(&owner, 0));
  KVMenu menu;
  menu.CreatePopupMenu();
  bar.BuildMenu(menu);
  EXPECT_EQ(bar.MenuGroup(), 5);
  std::vector<MenuLine> lines = Lines(menu);
  EXPECT_FALSE(lines[1].flags & MF_GRAYED);
  EXPECT_FALSE(lines[2].flags & MF_GRAYED);
  owner.selection = nullptr;
}

TEST_F(GroupTreeBarTest, SelectingAGroupFiltersTheViewsAndChangesTheMenuAndButton) {
  HWND raw = ::CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 24, owner.m_hWnd,
                               reinterpret_cast<HMENU>(1068), nullptr, nullptr);
  CDropDownButton button;
  ASSERT_TRUE(button.Subclass(raw));
  CGroupTreeBar bar;
  button.AttachPane(&bar, 0);  // the button makes the pane
  ASSERT_TRUE(bar.IsWindow());
  EXPECT_EQ(bar.GetOwnerWindow(), owner.m_hWnd);
  EXPECT_TRUE(bar.RunCommand(36864 + 2));
  EXPECT_EQ(bar.GetSelectedGroup(), 2);
  ASSERT_EQ(owner.filters.size(), 1u);
  EXPECT_EQ(owner.filters[0].Mask, 2);
  EXPECT_EQ(owner.filters[0].ViewId, 0);
  EXPECT_EQ(owner.filters[0].GroupId, 2);
  EXPECT_EQ(bar.GetSplitCommand(), 4098u);
  EXPECT_STREQ(bar.GetSplitTip(), "Bid group properites");
  EXPECT_EQ(bar.FaceText(), "Lenses (2)");
  // The button's left part now opens the group's properties.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &CloseDialogs);
  button.SendMessage(BM_CLICK);
  ASSERT_EQ(g_closed.size(), 1u);
  EXPECT_EQ(g_closed[0], "Group properties");

  KVMenu menu;
  menu.CreatePopupMenu();
  bar.BuildMenu(menu);
  std::vector<MenuLine> lines = Lines(menu);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4].text, "View All (3)");  // the auctions without a group
  EXPECT_EQ(lines[4].id, 4100u);
  EXPECT_TRUE(lines[5].flags & MF_SEPARATOR);
  EXPECT_TRUE(lines[7].flags & MF_CHECKED);
  EXPECT_FALSE(lines[6].flags & MF_CHECKED);

  // "View All": every group, -1 in the view record; the left part adds a group.
  EXPECT_TRUE(bar.RunCommand(4100));
  EXPECT_EQ(bar.GetSelectedGroup(), 0);
  ASSERT_EQ(owner.filters.size(), 2u);
  EXPECT_EQ(owner.filters[1].GroupId, -1);
  EXPECT_EQ(bar.GetSplitCommand(), 4097u);
  EXPECT_STREQ(bar.GetSplitTip(), "Add bid group");
  EXPECT_EQ(bar.FaceText(), "Bid groups");
  button.SendMessage(BM_CLICK);
  ::KillTimer(nullptr, timer);
  ASSERT_EQ(g_closed.size(), 2u);
  EXPECT_EQ(g_closed[1], "Add Bid Group");
  EXPECT_EQ(GetBidGroupList().GetSize(), 2);  // cancelled: no group added
  EXPECT_FALSE(bar.RunCommand(1234));
  bar.DestroyWindow();
}

TEST_F(GroupTreeBarTest, ButtonFaceIsFilledWithTheGroupsColour) {
  CGroupTreeBar bar;
  ASSERT_TRUE(bar.CreatePane(&owner, 0));
  bar.SelectGroup(2, 0);
  EXPECT_TRUE(owner.filters.empty());  // without notify the owner hears nothing
  // Paint the face into a bitmap as the hosting button's owner draw does.
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 160, 24);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT face = {0, 0, 160, 24};
  HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(dc, &face, white);
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_BUTTON;
  dis.hDC = dc;
  dis.rcItem = face;
  bar.DrawButtonFace(face, face, &dis);
  EXPECT_EQ(::GetPixel(dc, 150, 12), static_cast<COLORREF>(0x2020C0));
  EXPECT_EQ(::GetPixel(dc, 150, 1), RGB(255, 255, 255));  // 2 pixels left on each side
  EXPECT_EQ(::GetPixel(dc, 1, 12), RGB(255, 255, 255));
  // A group without colour leaves the face as it is.
  ::FillRect(dc, &face, white);
  bar.SelectGroup(5, 0);
  bar.DrawButtonFace(face, face, &dis);
  EXPECT_EQ(::GetPixel(dc, 150, 12), RGB(255, 255, 255));
  ::DeleteObject(white);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

TEST_F(GroupTreeBarTest, SelectedGroupSurvivesARestartAndAGoneGroupShowsAll) {
  {
    CGroupTreeBar bar;
    ASSERT_TRUE(bar.CreatePane(&owner, 0));
    bar.SelectGroup(5, 1);
    bar.DestroyWindow();
  }
  EXPECT_EQ(GetProfileIntEx("Views\\View", "LastSelectedGroup", -7), 5);
  {
    CGroupTreeBar bar;
    ASSERT_TRUE(bar.CreatePane(&owner, 0));
    EXPECT_EQ(bar.GetSelectedGroup(), 5);
    EXPECT_EQ(bar.FaceText(), "Cameras (1)");
    bar.DestroyWindow();
  }
  for (int stored : {77, -3}) {
    WriteProfileIntEx("Views\\View", "LastSelectedGroup", stored);
    CGroupTreeBar bar;
    ASSERT_TRUE(bar.CreatePane(&owner, 0));
    EXPECT_EQ(bar.GetSelectedGroup(), 0) << stored;
    bar.DestroyWindow();
  }
}

namespace {
std::vector<std::string> g_told;
int Tell(HWND, const char* text, const char*, UINT) {
  g_told.push_back(text);
  return IDOK;
}
// On the group's delete dialog: OK while another thread holds lock #1 past
// its wait, then Cancel, as a user does who is told nothing was changed.
bool g_deleteDriven = false;
bool g_stayedOpen = false;
void CALLBACK DriveBusyDelete(HWND, UINT, UINT_PTR, DWORD) {
  HWND found = ::FindWindowA("#32770", "Delete Group (Lenses)?");
  if (found == nullptr || !::IsWindowVisible(found) || g_deleteDriven) return;
  g_deleteDriven = true;
  {
    HeldLock busy(kLockData);
    ::SendMessageA(found, WM_COMMAND, IDOK, 0);
  }
  g_stayedOpen = ::IsWindow(found) && ::IsWindowVisible(found);
  ::PostMessageA(found, WM_COMMAND, IDCANCEL, 0);
}
}  // namespace

// "Delete Group" that could not be done (lock #1 busy): the group stays,
// and the pane keeps it selected instead of going to "all groups".
TEST_F(GroupTreeBarTest, ADeleteThatWasNotDoneKeepsTheSelectedGroup) {
  CGroupTreeBar bar;
  ASSERT_TRUE(bar.CreatePane(&owner, 0));
  bar.SelectGroup(2, 1);
  ASSERT_EQ(bar.GetSelectedGroup(), 2);
  const size_t filtersBefore = owner.filters.size();
  const AuctionListServices saved = GetAuctionListServices();
  GetAuctionListServices().AskUser = &Tell;
  g_told.clear();
  g_deleteDriven = g_stayedOpen = false;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &DriveBusyDelete);
  EXPECT_TRUE(bar.RunCommand(4099));
  ::KillTimer(nullptr, timer);
  GetAuctionListServices() = saved;
  ASSERT_TRUE(g_deleteDriven);
  EXPECT_TRUE(g_stayedOpen) << "the dialog stayed open after OK";
  ASSERT_EQ(g_told.size(), 1u);
  EXPECT_NE(g_told[0].find("nothing was changed"), std::string::npos) << g_told[0];
  EXPECT_NE(GetBidGroupList().FindGroup(2), nullptr);
  EXPECT_EQ(bar.GetSelectedGroup(), 2);
  for (size_t i = filtersBefore; i < owner.filters.size(); ++i)
    EXPECT_NE(owner.filters[i].GroupId, -1) << "the views did not go to every group";
  bar.DestroyWindow();
}
