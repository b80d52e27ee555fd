// Which commands the main window answers and how, as one table that the
// command dispatch consults before it runs anything: a command that is in
// no row is not handled, whatever the switch below it would do.
#include "app/program/MainDlg.h"

#include <algorithm>
#include <iterator>

#include "app/grid/AuctionGridCtrl.h"
#include "controls/menus/SettingsMenus.h"

namespace {
// Commands the main window carries out itself (RunCommand's cases).
constexpr UINT kRunHere[] = {
    ID_CMD_ABOUT,
    ID_CMD_ADD,
    ID_CMD_ADD_AUCTION,
    ID_CMD_ADD_SEARCH,
    ID_CMD_EASY_SNIPE,
    ID_CMD_LICENSE,
    ID_CMD_CHECK_UPDATES,
    ID_CMD_WEB_SYNC,
    ID_CMD_WEB_SYNC_CHANGED,
    ID_CMD_REFRESH_ALL,
    ID_CMD_TRAY_REFRESH_ALL,
    ID_CMD_SYNC_CLOCK,
    ID_CMD_OPTIONS,
    ID_CMD_IMPORT,
    ID_CMD_ORGANIZE_FAVORITES,
    ID_CMD_ADD_FAVORITE,
    ID_CMD_SAVE,
    ID_CMD_DELETE,
    ID_CMD_SAVE_AS,
    ID_CMD_NEW,
    ID_CMD_OPEN,
    ID_CMD_GRID_COLUMNS,
    ID_CMD_QUICK_START,
    ID_CMD_WEBSITE,
    ID_CMD_ONLINE_HELP,
    ID_CMD_COMPARE,
    ID_CMD_STATISTICS,
    ID_CMD_RESTORE,
    ID_CMD_PANE_LOG,
    ID_CMD_PANE_BROWSER,
    ID_CMD_PANE_DETAILS,
    ID_CMD_SUSPEND,
    ID_CMD_ADD_USER,
    ID_CMD_PICTURES,
    ID_CMD_FIND,
    ID_CMD_FIND_CURRENT_VIEW,
    ID_CMD_FIND_FOCUS,
    ID_CMD_CLEAR_FIND,
    ID_CMD_MODE_COMPACT,
    ID_CMD_MODE_EXTENDED,
    ID_CMD_MODE_DEFAULT,
    ID_CMD_MODE_SELLER,
    ID_CMD_TRAY_OPEN,
    ID_CMD_MULTIPLE_BID,
    ID_CMD_BID,
    ID_CMD_NOTE,
    ID_CMD_CANCEL_BID,
    ID_CMD_BACKUP_CENTER,
    ID_CMD_IMPORT_OLD_SETTINGS,
    ID_CMD_EXPORT_SETTINGS,
    ID_CMD_IMPORT_SETTINGS,
    ID_CMD_CUSTOM_IMPORT,
    ID_CMD_IMPORT_CSV,
    ID_CMD_IMPORT_TAB,
    ID_CMD_IMPORT_TEXT,
    ID_CMD_IMPORT_TWF,
    ID_CMD_IMPORT_TW3,
    ID_CMD_IMPORT_OTHER,
    ID_CMD_UNDELETE,
    ID_CMD_DELETE_ALL,
    ID_CMD_SHOW_CURRENCY,
    ID_CMD_CHECK_SUSPEND,
    ID_CMD_OPEN_FOLDER,
    ID_CMD_EXPORT_TWF,
    ID_CMD_EXPORT_TW3,
    ID_CMD_EXPORT_CSV,
    ID_CMD_EXPORT_TAB,
    ID_CMD_EXPORT_TEXT,
    ID_CMD_EXPORT_EXCEL,
    ID_CMD_BUG_REPORT,
    ID_CMD_AUCTION_BUG_REPORT,
    ID_CMD_EXIT,
    ID_CMD_MESSAGES,
    ID_CMD_MOVE_TO_FILE,
    ID_CMD_TEST,
    ID_CMD_TEST_BID,
};
// Commands that are answered and do nothing on purpose.
constexpr UINT kEmptyHandlers[] = {ID_CMD_HELP, ID_CMD_VIEW_TRACE, ID_CMD_EMPTY_1488, ID_CMD_PARSE_FILE,
                                   ID_CMD_WATCH_LIST};
template <size_t N>
bool Holds(const UINT (&ids)[N], UINT id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}
}  // namespace

MainCommandUse CMainDlg::CommandUseOf(UINT id) {
  if (Holds(kRunHere, id)) return MainCommandUse::kRunHere;
  if (Holds(kEmptyHandlers, id)) return MainCommandUse::kEmpty;
  if (id >= kFavoriteCommandBase && id <= kFavoriteCommandBase + 10000) return MainCommandUse::kFavorite;
  if (CAuctionGridCtrl::IsGridMenuCommand(static_cast<int>(id))) return MainCommandUse::kGrid;
  return MainCommandUse::kNotHandled;
}
