// The main window's census: every command its menus, popups and button bars
// can raise has a row in its command table (or is one of the commands
// answered with nothing on purpose), and every WM_APP+1 code other windows
// and threads send it has a row in its message table. Made-up ids and codes
// must answer "not handled".
#include <set>
#include <string>

#include "app/program/MainBars.h"
#include "app/program/MainDlg.h"
#include "base/UiMessageCodes.h"
#include "resources/resource.h"
#include "tests/app/program/MainWindowFixture.h"

namespace {
// Every command id of a menu and its submenus.
void CollectMenuIds(HMENU menu, std::set<UINT>& ids) {
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    if (HMENU sub = ::GetSubMenu(menu, i); sub != nullptr) {
      CollectMenuIds(sub, ids);
      continue;
    }
    const UINT id = ::GetMenuItemID(menu, i);
    if (id != 0 && id != static_cast<UINT>(-1)) ids.insert(id);
  }
}

const char* UseName(MainCommandUse use) {
  switch (use) {
    case MainCommandUse::kRunHere: return "here";
    case MainCommandUse::kEmpty: return "empty";
    case MainCommandUse::kFavorite: return "favourite";
    case MainCommandUse::kGrid: return "grid";
    default: return "not handled";
  }
}
}  // namespace

TEST_F(MainWindowTest, EveryCommandOfTheMenusAndBarsHasAHandler) {
  realGrid = true;
  Open();
  std::set<UINT> ids;
  // The menus as they drop down from the running window (the Edit menu's
  // view lists and the favourites are filled in then).
  for (UINT menuId : {IDM_VIEW, IDM_FILE, IDM_AUCTION, IDM_ADD, IDM_TOOLS, IDM_HELP, IDM_EDIT, IDM_FAVORITES,
                      IDM_DIAGNOSTICS, IDM_FIND, IDM_TRAY, IDM_MORE}) {
    HMENU resource = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(menuId));
    ASSERT_NE(resource, nullptr) << menuId;
    HMENU popup = ::GetSubMenu(resource, 0);
    ASSERT_NE(popup, nullptr) << menuId;
    dlg->UpdateMenuItemStates(popup, menuId);
    CollectMenuIds(popup, ids);
    ::DestroyMenu(resource);
  }
  const size_t menuIds = ids.size();
  // The button bars' commands; a menu bar button drops its menu instead.
  for (int bar = 0; bar < kBarCount; ++bar)
    for (const BarButtonDef& def : CMainBars::Definitions(bar))
      if (def.Menu == 0) ids.insert(def.Command);
  EXPECT_GT(menuIds, 80u) << "the menus were read";
  EXPECT_GT(ids.size(), menuIds) << "the bars add commands of their own";

  for (UINT id : ids) EXPECT_NE(CMainDlg::CommandUseOf(id), MainCommandUse::kNotHandled) << "command " << id;

  // Spot checks of each kind, then the negative control.
  const struct {
    UINT id;
    MainCommandUse use;
  } cases[] = {
      {ID_CMD_MOVE_TO_FILE, MainCommandUse::kRunHere},
      {ID_CMD_TEST_BID, MainCommandUse::kRunHere},
      {ID_CMD_PARSE_FILE, MainCommandUse::kEmpty},
      {ID_CMD_HELP, MainCommandUse::kEmpty},
      {49152 + 3, MainCommandUse::kFavorite},
      {kSelectOnlyBase, MainCommandUse::kGrid},
      {60999, MainCommandUse::kNotHandled},
      {1, MainCommandUse::kNotHandled},
  };
  for (const auto& c : cases) EXPECT_STREQ(UseName(CMainDlg::CommandUseOf(c.id)), UseName(c.use)) << c.id;
  // A made-up id reaches no handler: the window says so.
  gridMessages.clear();
  EXPECT_FALSE(dlg->RunCommand(60999));
  EXPECT_TRUE(gridMessages.empty());
}

TEST(MainWindowCensus, EveryCodeSentToTheMainWindowHasARow) {
  // The WM_APP+1 codes other windows and threads send the main window:
  // views pane, group pane and file open (1), grid selection (2), core's
  // added auctions (8), the housekeeping thread (11, 59), the grid's group
  // question (23), the browser pane (33), the auction list's reload (43),
  // view counts (44), the hand-over (46), the log pane's settings (47) and
  // the not-in-view popup (72).
  const int codes[] = {kMainViewChanged,      kMainSelectionChanged, kUiAuctionsAdded,    kMainNoSnipeLeft,
                       kMainGroupTreeRefresh, kMainShowBrowser,      kMainGroupsReloaded, kMainViewCounts,
                       kMainAddFromInstance,  kMainShowOptions,      kMainCheckWakeUp,    kMainViewsReset,
                       kUiFileOpened,         kUiNoSnipeLeft,        kUiReloadAll,        kUiRearmWakeUp};
  for (int code : codes) {
    const char* why = nullptr;
    const MainUiCodeUse use = CMainDlg::UiCodeUseOf(code, &why);
    EXPECT_NE(use, MainUiCodeUse::kUnknown) << "code " << code;
    if (use == MainUiCodeUse::kIgnored) {
      EXPECT_NE(why, nullptr) << "a dropped code says why: " << code;
    }
  }
  EXPECT_EQ(CMainDlg::UiCodeUseOf(9999, nullptr), MainUiCodeUse::kUnknown);
  EXPECT_EQ(CMainDlg::UiCodeUseOf(-1, nullptr), MainUiCodeUse::kUnknown);
}
