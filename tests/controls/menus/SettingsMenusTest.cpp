// The plain pop-up menu and the menus that the settings' lists fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/menus/SettingsMenus.h"
#include "controls/menus/TWMenu.h"
#include "framework/Win.h"
#include "settings/AppSettings.h"
#include "auctions/AuctionSelection.h"
#include "settings/ImportSource.h"
#include "base/SyncObjects.h"
#include "tests/support/TestPaths.h"

namespace {

// Reads an item's text by position; the buffer starts empty, so a failed read gives "".
std::string ItemText(HMENU menu, int position) {
  char text[128] = "";
  ::GetMenuStringA(menu, position, text, sizeof(text), MF_BYPOSITION);
  return text;
}

bool IsGrayed(HMENU menu, UINT command) {
  return (::GetMenuState(menu, command, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// The three fixed commands that BuildAuctionMenu greys or enables; items after them form the group
// section it rebuilds.
HMENU MakeAuctionMenu() {
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, MF_STRING, kCmdAuctionWithBid, "Cancel bid");
  ::AppendMenuA(menu, MF_STRING | MF_GRAYED, kCmdAuctionOpenA, "Bid");
  ::AppendMenuA(menu, MF_STRING, kCmdAuctionRefresh, "Refresh");
  return menu;
}

// Counter installed through SetSelectionCounter. It overwrites the selection's flags, so Refresh
// comes out enabled even when the caller cleared AnyRefreshable.
void CountNothing(CAuctionSelection& selection) {
  selection.AnyOpen = 1;
  selection.AnyWithBid = 0;
  selection.AnyRefreshable = 1;
}

class SettingsMenusTest : public ::testing::Test {
protected:
  // The scope name carries the process id, so test processes running at once use separate names.
  void SetUp() override {
    std::string scope = ".menu" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  }
  void TearDown() override {
    // Removes any counter a test installed, so later tests see none.
    SetSelectionCounter(nullptr);
    GetSyncObjects().CloseSyncObjects();
  }
  // As the tests use them, Type picks the menu the entry belongs to, a nonzero Folder makes it a
  // folder, and Parent holds the containing folder's ID.
  CImportSource* AddFavorite(int id, const char* name, int type, int folder, int parent) {
    auto* source = new CImportSource;
    source->ID = id;
    source->Name = name;
    source->Type = type;
    source->Folder = folder;
    source->Parent = parent;
    m_settings.Favorites.Add(source);
    return source;
  }
  TempFolder m_temp;
  // m_temp is declared first, so its folder exists before the settings are built from a file in
  // it.
  CAppSettings m_settings{m_temp.File("root").c_str()};
};

}  // namespace

TEST(TWMenuTest, AttachAppendDetach) {
  CTWMenu menu;
  EXPECT_EQ(menu.GetSafeHmenu(), nullptr);
  // Without a menu handle, appending fails.
  EXPECT_FALSE(menu.AppendMenu(MF_STRING, 1, "none"));
  ASSERT_TRUE(menu.CreatePopupMenu());
  // Creating again while a menu is held fails.
  EXPECT_FALSE(menu.CreatePopupMenu());
  EXPECT_TRUE(menu.AppendMenu(MF_STRING, 5, "five", 99));
  EXPECT_EQ(menu.GetMenuItemCount(), 1);
  // Detach hands the handle out without destroying it.
  HMENU handle = menu.Detach();
  EXPECT_EQ(menu.GetSafeHmenu(), nullptr);
  EXPECT_TRUE(::IsMenu(handle));
  {
    CTWMenu owner;
    // Attach gives the object the handle, so leaving the scope destroys the menu.
    ASSERT_TRUE(owner.Attach(handle));
  }
  EXPECT_FALSE(::IsMenu(handle));  // destroyed with the object that held it
}

TEST_F(SettingsMenusTest, AuctionMenuFollowsSelectionAndGroups) {
  HMENU menu = MakeAuctionMenu();
  ::AppendMenuA(menu, MF_STRING, 999, "stale");
  CAuctionSelection selection;
  selection.AnyOpen = 1;
  selection.AnyWithBid = 0;
  selection.AnyRefreshable = 0;
  std::vector<BidGroupMenuEntry> groups = {{2, "Cameras"}, {5, "Lenses"}};
  ASSERT_EQ(BuildAuctionMenu(menu, selection, groups), 1);
  // With nothing bid on, Cancel bid greys and Refresh greys, while Bid is enabled although it was
  // added grey.
  EXPECT_TRUE(IsGrayed(menu, kCmdAuctionWithBid));
  EXPECT_FALSE(IsGrayed(menu, kCmdAuctionOpenA));
  EXPECT_TRUE(IsGrayed(menu, kCmdAuctionRefresh));
  // Three fixed items plus two groups; each group's command id is the base plus the group id.
  ASSERT_EQ(::GetMenuItemCount(menu), 5);
  EXPECT_EQ(ItemText(menu, 3), "Cameras");
  EXPECT_EQ(::GetMenuItemID(menu, 3), kBidGroupCommandBase + 2);
  EXPECT_EQ(::GetMenuItemID(menu, 4), kBidGroupCommandBase + 5);

  // Already one item per group: left as it is.
  ::ModifyMenuA(menu, 4, MF_BYPOSITION | MF_STRING, kBidGroupCommandBase + 5, "renamed");
  // The count and ids already match, so the renamed text is kept.
  ASSERT_EQ(BuildAuctionMenu(menu, selection, groups), 1);
  EXPECT_EQ(ItemText(menu, 4), "renamed");

  // The counting of the auction model decides when it is set.
  SetSelectionCounter(CountNothing);
  ASSERT_EQ(BuildAuctionMenu(menu, selection, {}), 1);
  EXPECT_FALSE(IsGrayed(menu, kCmdAuctionRefresh));
  // An empty group list removes the group items, leaving the fixed three.
  EXPECT_EQ(::GetMenuItemCount(menu), 3);
  ::DestroyMenu(menu);
  // A null menu returns 0.
  EXPECT_EQ(BuildAuctionMenu(nullptr, selection, groups), 0);
}

TEST_F(SettingsMenusTest, FavoritesMenuOfOneType) {
  AddFavorite(1, "zeta", 4, 0, 0);
  AddFavorite(2, "Beta folder", 4, 1, 0);
  AddFavorite(3, "inside", 4, 0, 2);
  AddFavorite(4, "alpha", 4, 0, 0);
  AddFavorite(5, "a seller", 3, 0, 0);
  AddFavorite(6, "Alpha folder", 4, 1, 0);
  HMENU menu = MakeAuctionMenu();
  ::AppendMenuA(menu, MF_STRING, 999, "stale");
  // Only type-4 entries at the top level go in, in the order checked below. The seller is type 3,
  // and "inside" belongs to folder 2.
  ASSERT_EQ(BuildFavoritesMenu(menu, m_settings, 4), 1);
  ASSERT_EQ(::GetMenuItemCount(menu), 3 + 4);
  EXPECT_EQ(ItemText(menu, 3), "Alpha folder");
  EXPECT_EQ(ItemText(menu, 4), "Beta folder");
  EXPECT_EQ(ItemText(menu, 5), "alpha");
  EXPECT_EQ(ItemText(menu, 6), "zeta");
  EXPECT_EQ(::GetMenuItemID(menu, 5), kFavoriteCommandBase + 4);
  // Folder 6 has no children, so its submenu is empty.
  HMENU empty = ::GetSubMenu(menu, 3);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(::GetMenuItemCount(empty), 0);
  HMENU folder = ::GetSubMenu(menu, 4);
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(::GetMenuItemCount(folder), 1);
  EXPECT_EQ(::GetMenuItemID(folder, 0), kFavoriteCommandBase + 3);

  // Built again, the menu holds the same items and no more.
  ASSERT_EQ(BuildFavoritesMenu(menu, m_settings, 4), 1);
  EXPECT_EQ(::GetMenuItemCount(menu), 7);
  // Building for type 3 replaces the type-4 section: three fixed items plus the seller.
  ASSERT_EQ(BuildFavoritesMenu(menu, m_settings, 3), 1);
  ASSERT_EQ(::GetMenuItemCount(menu), 4);
  EXPECT_EQ(ItemText(menu, 3), "a seller");
  ::DestroyMenu(menu);
}
