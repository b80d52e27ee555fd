// Names the user typed, in the menus the settings' lists fill: the grid's
// "Add to bid group" entries and the Favorites menu (a favourite, a folder
// and a favourite inside it). Each item's text, read back, shows the name as
// typed where the menu reads "&": drawn as a menu draws it, it looks like the
// name drawn without prefix processing, and no access key is made from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auctions/AuctionSelection.h"
#include "base/SyncObjects.h"
#include "controls/menus/SettingsMenus.h"
#include "settings/AppSettings.h"
#include "settings/ImportSource.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TextRendering.h"
#include "tests/support/WindowCapture.h"

using text_rendering::AmpersandName;
using text_rendering::Canvas;
using text_rendering::kAmpersandNames;

namespace {
constexpr int kWidth = 160, kHeight = 20;
constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_LEFT;

std::string ItemText(HMENU menu, int position) {
  char text[256] = "";
  ::GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof(text), MF_BYPOSITION);
  return text;
}

// The text drawn in the menu font, with or without prefix processing.
void DrawLine(Canvas& canvas, const std::string& text, UINT format) {
  HFONT font = text_rendering::CreateMenuFont();
  canvas.Fill(RGB(255, 255, 255));
  canvas.Text(text, font, RECT{2, 0, kWidth, kHeight}, RGB(0, 0, 0), format);
  if (font != nullptr) ::DeleteObject(font);
}

// The item's text, read back, against the typed name: the exact text, and
// its look as a menu draws it against the name drawn as it is.
void ExpectShownAsTyped(const std::string& itemText, const AmpersandName& name) {
  EXPECT_EQ(itemText, name.shownAs);
  Canvas asMenu(kWidth, kHeight), asTyped(kWidth, kHeight), prefixed(kWidth, kHeight);
  DrawLine(asMenu, itemText, kLine);
  DrawLine(asTyped, name.typed, kLine | DT_NOPREFIX);
  DrawLine(prefixed, name.typed, kLine);
  ASSERT_GT(text_rendering::PixelsNotOf(asTyped, RGB(255, 255, 255)), 0) << "the name has ink";
  EXPECT_EQ(text_rendering::DifferingPixels(asMenu, asTyped), 0);
  // The name handed to the menu as it is would not show as typed.
  if (name.misreadAsItIs) {
    EXPECT_GT(text_rendering::DifferingPixels(prefixed, asTyped), 0);
  }
}

HMENU MakeAuctionMenu() {
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, MF_STRING, kCmdAuctionWithBid, "Cancel bid");
  ::AppendMenuA(menu, MF_STRING, kCmdAuctionOpenA, "Bid");
  ::AppendMenuA(menu, MF_STRING, kCmdAuctionRefresh, "Refresh");
  return menu;
}

class MenuNamesTest : public ::testing::TestWithParam<AmpersandName> {
protected:
  void SetUp() override {
    std::string scope = ".menunames" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  }
  void TearDown() override { GetSyncObjects().CloseSyncObjects(); }
  void AddFavorite(int id, const char* name, int folder, int parent) {
    auto* source = new CImportSource;
    source->ID = id;
    source->Name = name;
    source->Type = 4;
    source->Folder = folder;
    source->Parent = parent;
    m_settings.Favorites.Add(source);
  }
  TempFolder m_temp;
  CAppSettings m_settings{m_temp.File("root").c_str()};
};
}  // namespace

TEST_P(MenuNamesTest, TheAddToBidGroupEntryShowsTheGroupAsTyped) {
  const AmpersandName& name = GetParam();
  HMENU menu = MakeAuctionMenu();
  CAuctionSelection selection;
  ASSERT_EQ(BuildAuctionMenu(menu, selection, {{7, name.typed}}), 1);
  ASSERT_EQ(::GetMenuItemCount(menu), 4);
  EXPECT_EQ(::GetMenuItemID(menu, 3), kBidGroupCommandBase + 7);
  ExpectShownAsTyped(ItemText(menu, 3), name);
  ::DestroyMenu(menu);
}

TEST_P(MenuNamesTest, TheFavoritesMenuShowsFavouritesAndFoldersAsTyped) {
  const AmpersandName& name = GetParam();
  AddFavorite(1, name.typed, 0, 0);
  AddFavorite(2, name.typed, 1, 0);
  AddFavorite(3, name.typed, 0, 2);
  HMENU menu = MakeAuctionMenu();
  ASSERT_EQ(BuildFavoritesMenu(menu, m_settings, 4), 1);
  ASSERT_EQ(::GetMenuItemCount(menu), 5);
  for (int position : {3, 4}) {
    SCOPED_TRACE(position);
    ExpectShownAsTyped(ItemText(menu, position), name);
  }
  HMENU folder = ::GetSubMenu(menu, 3) != nullptr ? ::GetSubMenu(menu, 3) : ::GetSubMenu(menu, 4);
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(::GetMenuItemCount(folder), 1);
  EXPECT_EQ(::GetMenuItemID(folder, 0), kFavoriteCommandBase + 3);
  ExpectShownAsTyped(ItemText(folder, 0), name);
  ::DestroyMenu(menu);
}

// The menu itself, open on the screen: its group entry shows the ink of the
// name drawn without prefix processing.
TEST_P(MenuNamesTest, TheOpenMenuDrawsTheGroupAsTyped) {
  const AmpersandName& name = GetParam();
  HMENU menu = MakeAuctionMenu();
  CAuctionSelection selection;
  ASSERT_EQ(BuildAuctionMenu(menu, selection, {{7, name.typed}}), 1);
  HWND owner = ::CreateWindowExA(0, "STATIC", "menu owner", WS_POPUP | WS_VISIBLE, 40, 40, 200, 40, nullptr,
                                 nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  real_input::FocusWindow(owner);
  CWindowCapture shownMenu;
  const bool seen = text_rendering::CaptureOpenedMenu(
      owner,
      [&] {
        ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, 60, 60, 0, owner, nullptr);
      },
      &shownMenu);
  ::DestroyWindow(owner);
  ::DestroyMenu(menu);
  ASSERT_TRUE(seen) << "the menu never opened";
  {
    // The menu as it showed, for a look by eye.
    size_t index = 0;
    while (index + 1 < std::size(kAmpersandNames) && std::string(kAmpersandNames[index].typed) != name.typed)
      ++index;
    shownMenu.SaveBmp("MenuGroupEntry" + std::to_string(index) + ".bmp");
  }

  Canvas asTyped(kWidth, kHeight), prefixed(kWidth, kHeight);
  DrawLine(asTyped, name.typed, kLine | DT_NOPREFIX);
  DrawLine(prefixed, name.typed, kLine);
  EXPECT_TRUE(text_rendering::HoldsInkOf(shownMenu, asTyped));
  if (name.misreadAsItIs) {
    EXPECT_FALSE(text_rendering::HoldsInkOf(shownMenu, prefixed));
  }
}

INSTANTIATE_TEST_SUITE_P(Names, MenuNamesTest, ::testing::ValuesIn(kAmpersandNames),
                         [](const ::testing::TestParamInfo<AmpersandName>& info) {
                           return "name" + std::to_string(info.index);
                         });
