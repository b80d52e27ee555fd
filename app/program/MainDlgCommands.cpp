// The main window's commands: its menus, bars, buttons and accelerator keys,
// the drop-down menus with their item states, and the options command.
#include "framework/Win.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/program/AboutDlg.h"
#include "app/program/BackupListDlg.h"
#include "app/program/DialogOwner.h"
#include "app/grid/GridColumns.h"
#include "app/program/MainApp.h"
#include "app/program/MainDlg.h"
#include "app/itemdialogs/SetPendingBidDlg.h"
#include "app/program/SmallDialogs.h"
#include "app/program/StatisticsDlg.h"
#include "auctions/AuctionFile.h"
#include "auctions/AuctionList.h"
#include "auctions/InstanceMessage.h"
#include "controls/menus/SettingsMenus.h"
#include "core/AppCore.h"
#include "core/DocumentCommands.h"
#include "core/SettingsTransferDlg.h"
#include "features/options/RichTextViewDlg.h"
#include "settings/AppSettings.h"
#include "settings/ImportSource.h"
#include "settings/ProfileStore.h"
#include "system/Browser.h"
#include "base/StartupTrace.h"
#include "base/SafeText.h"

namespace {

// The five view ids listed here are written flush left in the Select Only and Refresh Only menus.
// Every other view gets a "  - " prefix, so it reads as indented beneath the last flush-left entry
// above it.
bool IsPlainView(int id) {
  return id == 0x0001 || id == 0x1000 || id == 0xF108 || id == 0xF110 || id == 0xF120;
}

// The text is read into a zeroed 512-byte buffer. An id with no string resource leaves the buffer
// untouched and gives an empty string, and a longer string is cut to 511 characters.
std::string LoadText(UINT id) {
  char buffer[512] = {};
  ::LoadStringA(GetResourceInstance(), id, buffer, sizeof(buffer));
  return buffer;
}

// Blanks as "%20" and "&amp;" as "&": a favourite's address as the browser
// takes it.
std::string CleanUrl(const std::string& address) {
  // For example, "a b&amp;c" becomes "a%20b&c". Any other character, including a lone "&", is
  // copied unchanged.
  std::string out;
  for (size_t i = 0; i < address.size(); ++i) {
    if (address[i] == ' ') {
      out += "%20";
    } else if (address.compare(i, 5, "&amp;") == 0) {
      out += '&';
      // Four here plus the loop's own increment step over the five characters of "&amp;".
      i += 4;
    } else {
      out += address[i];
    }
  }
  return out;
}

// Item 0 is deleted until none are left, so positions never shift under the loop. DeleteMenu also
// destroys the submenu of an item that has one.
void RemoveAllItems(HMENU menu) {
  while (::GetMenuItemCount(menu) > 0) ::DeleteMenu(menu, 0, MF_BYPOSITION);
}

// Compares each item's caption at this one level against text exactly, including any "&" mnemonic.
// Captions are read into 128 bytes. Gives null when no caption matches, and also when the matching
// item has no submenu.
HMENU FindSubMenu(HMENU menu, const char* text) {
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char caption[128] = {};
    ::GetMenuStringA(menu, static_cast<UINT>(i), caption, sizeof(caption), MF_BYPOSITION);
    if (std::strcmp(caption, text) == 0) return ::GetSubMenu(menu, i);
  }
  return nullptr;
}
}  // namespace

// The list is built once, on the first call, from the first kViewCount entries of GetViewTable(),
// keeping only each id and name. Every later call returns that same vector, so later changes to
// the view table are not picked up.
const std::vector<MenuViewEntry>& GetMenuViewTable() {
  static const std::vector<MenuViewEntry> views = [] {
    std::vector<MenuViewEntry> out;
    const ViewDef* table = GetViewTable();
    for (int i = 0; i < kViewCount; ++i) out.push_back({table[i].Id, table[i].Name});
    return out;
  }();
  return views;
}

// Either menu may be null and is then skipped. Each entry's command id is its base plus its index
// in views, skipped entries included. This keeps ids tied to table positions, so the grey-out loop
// over the table size in UpdateMenuItemStates reaches every id made here.
void FillSelectOnlyMenu(HMENU selectOnly, HMENU refreshOnly, const std::vector<MenuViewEntry>& views) {
  if (selectOnly != nullptr) RemoveAllItems(selectOnly);
  if (refreshOnly != nullptr) RemoveAllItems(refreshOnly);
  bool refreshEnded = false;
  for (size_t index = 0; index < views.size(); ++index) {
    const MenuViewEntry& view = views[index];
    // The all-auctions view and the deleted view never appear in these menus.
    if (view.Id == kViewAll || view.Id == kViewDeleted) continue;
    char text[128];
    if (IsPlainView(view.Id))
      SafeFormat(text, sizeof(text), "%s", view.Name);
    else
      SafeFormat(text, sizeof(text), "  - %s", view.Name);
    // The flag is set before the Refresh Only append below. So the 0x1000 view and every view
    // after it are left out of Refresh Only, while Select Only still lists them.
    if (view.Id == 0x1000) refreshEnded = true;
    if (selectOnly != nullptr) {
      // A separator goes in before each of these three views in Select Only, splitting the list
      // into groups.
      if (view.Id == 0x1000 || view.Id == 0xF108 || view.Id == 0xF110)
        ::AppendMenuA(selectOnly, MF_SEPARATOR, 0, nullptr);
      ::AppendMenuA(selectOnly, MF_STRING, kSelectOnlyBase + index, text);
    }
    if (refreshOnly != nullptr && !refreshEnded)
      ::AppendMenuA(refreshOnly, MF_STRING, kRefreshOnlyBase + index, text);
  }
}

// File import commands are always available. Most other commands depend on the window or seam they
// use existing. Any id not listed falls to the default and is treated as available, so its menu
// item and button stay enabled.
bool CMainDlg::IsCommandAvailable(UINT id) const {
  if (FileImportKindOf(id) != 0) return true;
  switch (id) {
    case ID_CMD_FIND:
    case ID_CMD_FIND_FOCUS:
    case ID_CMD_CLEAR_FIND: return m_searchEdit.m_hWnd != nullptr;
    // Available only when the wizard seam is set, which also makes the call in RunCommand safe.
    case ID_CMD_QUICK_START: return static_cast<bool>(Seams.RunWizard);
    case ID_CMD_OPTIONS:
    case ID_CMD_ADD_USER: return static_cast<bool>(Seams.RunOptions);
    case ID_CMD_PANE_BROWSER: return IsBrowserAvailable();
    case ID_CMD_PANE_LOG:
    case ID_CMD_PANE_DETAILS:
      // GetPaneWindow is not const, hence the cast. The pane command counts as available only when
      // that pane already has a window.
      return const_cast<CMainDlg*>(this)->GetPaneWindow(static_cast<int>(id), 0) != nullptr;
    // Commands that the auction grid carries out.
    case ID_CMD_REFRESH_ALL:
    case ID_CMD_TRAY_REFRESH_ALL:
    case ID_CMD_DELETE:
    case ID_CMD_GRID_COLUMNS:
    case ID_CMD_PICTURES:
    case ID_CMD_MODE_COMPACT:
    case ID_CMD_MODE_EXTENDED:
    case ID_CMD_MODE_DEFAULT:
    case ID_CMD_MODE_SELLER:
    case ID_CMD_BID:
    case ID_CMD_MULTIPLE_BID:
    case ID_CMD_NOTE:
    case ID_CMD_CANCEL_BID:
    case ID_CMD_UNDELETE:
    case ID_CMD_DELETE_ALL:
    case ID_CMD_TEST:
    case ID_CMD_TEST_BID:
    case ID_CMD_MOVE_TO_FILE:
    case ID_CMD_BUG_REPORT:
    case ID_CMD_AUCTION_BUG_REPORT: return m_grid != nullptr;
    case ID_CMD_EXPORT_TWF:
    case ID_CMD_EXPORT_TW3:
    case ID_CMD_EXPORT_CSV:
    case ID_CMD_EXPORT_TAB:
    case ID_CMD_EXPORT_TEXT:
    case ID_CMD_EXPORT_EXCEL: return m_gridCtrl.m_hWnd != nullptr;
    default: return true;
  }
}

// The checks run in a fixed order: OK and Cancel first, then edit-box notifications, menu-bar
// buttons, pane buttons, the group and views panes, the three menu buttons, and finally
// RunCommand. A false result means the id was not handled.
bool CMainDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  (void)ctrl;
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  // Notifications of the edit boxes are not commands.
  if ((id == IDC_MAIN_ITEM_BOX || id == IDC_MAIN_SEARCH) && code != BN_CLICKED) return false;
  // A menu bar button drops its menu down below itself.
  for (int bar : {kBarMenu}) {
    if (UINT menu = m_bars.MenuOf(bar, id); menu != 0) {
      RECT rect = {};
      ::GetWindowRect(m_bars.ButtonWindow(bar, id), &rect);
      TrackMenu(menu, rect.left, rect.bottom);
      return true;
    }
  }
  // The drop-down buttons open their panes on the press; their click is done.
  if (IsPaneButton(id)) return true;
  // When the group tree window does not exist, this check falls through and the id reaches
  // RunCommand like any other.
  if (id == IDC_MAIN_GROUP_BUTTON && m_groupTree.m_hWnd != nullptr) {
    RECT rect = {};
    ::GetWindowRect(GetDlgItem(id), &rect);
    m_groupTree.ShowPaneAt(rect.left, rect.top, rect.right, rect.bottom);
    return true;
  }
  if (id == IDC_MAIN_VIEWS_BUTTON && m_viewsPane.m_hWnd != nullptr) {
    RECT rect = {};
    ::GetWindowRect(GetDlgItem(id), &rect);
    m_viewsPane.ShowPaneAt(rect.left, rect.top, rect.right, rect.bottom);
    return true;
  }
  // The menu named by each button is opened beneath it, so the commands chosen there go through
  // TrackMenu as well.
  if (id == IDC_MAIN_ADD_MENU || id == IDC_MAIN_FIND_OPTIONS || id == IDC_MAIN_MORE) {
    RECT rect = {};
    ::GetWindowRect(GetDlgItem(id), &rect);
    TrackMenu(id == IDC_MAIN_ADD_MENU ? IDM_ADD
              : id == IDC_MAIN_MORE   ? IDM_MORE
                                      : IDM_FIND,
              rect.left, rect.bottom);
    return true;
  }
  return RunCommand(id);
}

// A fresh copy of the menu resource is loaded on every call, and its first submenu is shown.
// TPM_RETURNCMD makes TrackPopupMenu return the choice instead of posting WM_COMMAND. The resource
// is destroyed before the command runs. Returns 0 when the resource is missing or the menu is
// dismissed.
UINT CMainDlg::TrackMenu(UINT menuId, int x, int y) {
  HMENU resource = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(menuId));
  if (resource == nullptr) return 0;
  HMENU popup = ::GetSubMenu(resource, 0);
  UINT chosen = 0;
  if (popup != nullptr) {
    // Item states are set just before showing, so they reflect the current grid, panes and
    // settings.
    UpdateMenuItemStates(popup, menuId);
    chosen = static_cast<UINT>(
        ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, x, y, 0, m_hWnd, nullptr));
  }
  ::DestroyMenu(resource);
  if (chosen != 0) RunCommand(chosen);
  return chosen;
}

// Greys or enables the items at the top level and one level of submenus; anything deeper is not
// touched. GetMenuItemID gives 0 for separators and -1 for items that open a submenu, and both are
// skipped. The checks per menu follow.
void CMainDlg::UpdateMenuItemStates(HMENU menu, UINT menuId) {
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const UINT id = ::GetMenuItemID(menu, i);
    if (id != 0 && id != static_cast<UINT>(-1))
      ::EnableMenuItem(menu, id, MF_BYCOMMAND | (IsCommandAvailable(id) ? MF_ENABLED : MF_GRAYED));
    if (HMENU sub = ::GetSubMenu(menu, i); sub != nullptr) {
      const int subCount = ::GetMenuItemCount(sub);
      for (int j = 0; j < subCount; ++j) {
        const UINT subId = ::GetMenuItemID(sub, j);
        if (subId != 0 && subId != static_cast<UINT>(-1))
          ::EnableMenuItem(sub, subId, MF_BYCOMMAND | (IsCommandAvailable(subId) ? MF_ENABLED : MF_GRAYED));
      }
    }
  }
  const CAppSettings& settings = GetAppSettings();
  switch (menuId) {
    case IDM_VIEW: {
      for (UINT pane : {ID_CMD_PANE_LOG, ID_CMD_PANE_BROWSER, ID_CMD_PANE_DETAILS})
        ::CheckMenuItem(menu, pane,
                        MF_BYCOMMAND | (m_secondSel == static_cast<int>(pane) ? MF_CHECKED : MF_UNCHECKED));
      // The grid's picture view and its view mode (the mode items in
      // command order are modes 1, 3, 0 and 2).
      const bool ownGrid = m_gridCtrl.m_hWnd != nullptr && m_grid == m_gridCtrl.m_hWnd;
      ::CheckMenuItem(menu, ID_CMD_PICTURES,
                      MF_BYCOMMAND | (ownGrid && m_gridCtrl.GetPictureView() ? MF_CHECKED : MF_UNCHECKED));
      // The mode is -1 when the grid is not this window's own grid control or has no column set,
      // so none of the four mode items is checked.
      const int mode =
          ownGrid && m_gridCtrl.GetColumnSet() != nullptr ? m_gridCtrl.GetColumnSet()->GetViewMode() : -1;
      // These pairs match the values RunCommand sends with kGridViewMode for the same four
      // commands.
      const struct {
        UINT command;
        int mode;
      } modes[] = {{ID_CMD_MODE_COMPACT, 1},
                   {ID_CMD_MODE_EXTENDED, 3},
                   {ID_CMD_MODE_DEFAULT, 0},
                   {ID_CMD_MODE_SELLER, 2}};
      for (const auto& m : modes)
        ::CheckMenuItem(menu, m.command, MF_BYCOMMAND | (m.mode == mode ? MF_CHECKED : MF_UNCHECKED));
      break;
    }
    case IDM_EDIT:
      FillSelectOnlyMenu(FindSubMenu(menu, "Select Only"), FindSubMenu(menu, "Refresh Only"),
                         GetMenuViewTable());
      // Without a grid, every possible numbered Select Only and Refresh Only id is greyed, one per
      // table position, together with the copy and select-all items.
      if (m_grid == nullptr) {
        for (UINT base : {kSelectOnlyBase, kRefreshOnlyBase})
          for (UINT i = 0; i < GetMenuViewTable().size(); ++i)
            ::EnableMenuItem(menu, base + i, MF_BYCOMMAND | MF_GRAYED);
        ::EnableMenuItem(menu, ID_CMD_COPY_NUMBERS, MF_BYCOMMAND | MF_GRAYED);
        ::EnableMenuItem(menu, ID_CMD_SELECT_ALL, MF_BYCOMMAND | MF_GRAYED);
      }
      break;
    // Uses the same favourites group 4 that RunCommand looks up when one of these items is chosen.
    case IDM_FAVORITES: BuildFavoritesMenu(menu, GetAppSettings(), 4); break;
    case IDM_DIAGNOSTICS:
    case IDM_MORE:
      ::CheckMenuItem(menu, ID_CMD_SHOW_CURRENCY,
                      MF_BYCOMMAND | (settings.ShowInCurrency ? MF_CHECKED : MF_UNCHECKED));
      break;
    case IDM_FIND:
      ::CheckMenuItem(menu, ID_CMD_FIND_CURRENT_VIEW,
                      MF_BYCOMMAND | (settings.FindCurrentView ? MF_CHECKED : MF_UNCHECKED));
      break;
    case IDM_AUCTION:
      // Here count is this same menu's item count, so without a grid every top-level item is
      // greyed by position.
      if (m_grid == nullptr)
        for (int i = 0; i < count; ++i)
          ::EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_GRAYED);
      else if (m_gridCtrl.m_hWnd != nullptr && m_grid == m_gridCtrl.m_hWnd)
        m_gridCtrl.MarkGridAuctionMenu(menu);
      break;
    default: break;
  }
}

// Reads up to 2047 characters, then clears the box before the add is tried.
void CMainDlg::AddTypedAuction() {
  char text[2048] = {};
  ::GetDlgItemTextA(m_hWnd, IDC_MAIN_ITEM_BOX, text, sizeof(text));
  SetDlgItemText(IDC_MAIN_ITEM_BOX, "");
  RememberBalloonAnchor();
  // Not added now (the user was told why): the text is kept for another try.
  if (GetAppCore().AddAuctionByNumber(text, m_currentGroup, 1).Busy())
    SetDlgItemText(IDC_MAIN_ITEM_BOX, text);
}

// The record is allocated with new and passed on to AddFromInstanceMessage; it is not freed here.
// Dialog text longer than Address is cut to fit.
void CMainDlg::AddFromAddDialog() {
  CAddAuctionDlg dialog(m_hWnd);
  if (dialog.DoModal() != IDOK) return;
  auto* record = new InstanceMessage();
  SafeFormat(record->Address, sizeof(record->Address), "%s", dialog.GetText().c_str());
  AddFromInstanceMessage(record);
}

// When the seam is set it takes over completely; otherwise the OpenInNewPage setting decides
// whether a new page is used.
void CMainDlg::OpenAddress(const std::string& address) {
  if (Seams.OpenAddress) {
    Seams.OpenAddress(address);
    return;
  }
  OpenInBrowser(address.c_str(), 5, GetAppSettings().OpenInNewPage, 0, 1);
}

// Runs only after a Yes and only when TWBackUpCenter.exe exists in the program folder. The main
// app is asked to restart into that program, and the modal loop is ended so this window closes.
// The wait cursor is therefore never put back.
void CMainDlg::RunBackupCenter() {
  const std::string question = LoadText(IDS_BACKUP_CENTER_QUESTION);
  if (Ask(question.c_str(), "Tarnwick", MB_YESNO | MB_ICONQUESTION) == IDNO) return;
  const std::string program = GetProgramFolder() + "\\TWBackUpCenter.exe";
  if (::GetFileAttributesA(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
    char text[512];
    SafeFormat(text, sizeof(text), "Cannot find the %s file. ", program.c_str());
    Ask(text, "Tarnwick", MB_OK | MB_ICONWARNING);
    return;
  }
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  if (CMainApp* app = GetMainApp(); app != nullptr) app->RequestRestart(program, "");
  EndModalLoop();
}

// Font and colours apply only when the grid is this window's own control. Any grid is still
// repainted.
void CMainDlg::ApplyGridLooks() {
  // The grid's font and colours may have changed: shown at once.
  if (m_gridCtrl.m_hWnd != nullptr && m_grid == m_gridCtrl.m_hWnd) {
    m_gridCtrl.SetGridFont(GetAppSettings().GetGridFont(m_grid), 0, true);
    m_gridCtrl.ApplyGridColours();
  }
  if (m_grid != nullptr) ::InvalidateRect(m_grid, nullptr, TRUE);
}

// Does nothing without the options seam. Grid looks and browser availability are re-applied after
// every run of the options, whatever it returns. When a restart is wanted and the user answers No,
// the method returns before CheckRefreshSettings runs. After a Yes it is still run, after
// EndModalLoop.
void CMainDlg::ShowOptions(int startPage) {
  if (!Seams.RunOptions) return;
  const int restart = Seams.RunOptions(m_hWnd, startPage);
  ApplyGridLooks();
  ApplyBrowserAvailability();
  if (restart) {
    const std::string question = LoadText(IDS_RESTART_QUESTION);
    if (Ask(question.c_str(), "Tarnwick", MB_YESNO | MB_ICONQUESTION) == IDNO) return;
    if (CMainApp* app = GetMainApp(); app != nullptr) app->RequestRestart(GetProgramPath(), "");
    EndModalLoop();
  }
  GetAuctionList().CheckRefreshSettings();
}

// CommandUseOf decides first. Ids it does not know give false. Empty ones and unavailable ones
// give true without doing anything, so a greyed accelerator key is quietly swallowed.
bool CMainDlg::RunCommand(UINT id) {
  const MainCommandUse use = CommandUseOf(id);
  if (use == MainCommandUse::kNotHandled) return false;
  if (use == MainCommandUse::kEmpty) return true;
  if (!IsCommandAvailable(id)) return true;
  switch (id) {
    case ID_CMD_ABOUT: {
      CAboutDlg about(m_hWnd);
      about.DoModal();
      return true;
    }
    case ID_CMD_ADD: AddTypedAuction(); return true;
    case ID_CMD_ADD_AUCTION:
    case ID_CMD_ADD_SEARCH: AddFromAddDialog(); return true;
    case ID_CMD_EASY_SNIPE: {
      CSetPendingBidDlg dialog(m_hWnd);
      dialog.DoModal();
      return true;
    }
    case ID_CMD_LICENSE: {
      CRichTextViewDlg licence(m_hWnd);
      licence.DoModal();
      return true;
    }
    case ID_CMD_CHECK_UPDATES: CheckForUpdates(1, 0); return true;
    case ID_CMD_WEB_SYNC:
    case ID_CMD_WEB_SYNC_CHANGED: RunWebSync(); return true;
    case ID_CMD_REFRESH_ALL:
    case ID_CMD_TRAY_REFRESH_ALL: SendGrid(kGridRefreshAll, 1); return true;
    // 128 is the source for which OnSyncClock writes its log entry. The elevated clock set follows
    // the sync, and it does nothing when SynchronizeClock is off.
    case ID_CMD_SYNC_CLOCK:
      OnSyncClock(128);
      RequestClockSet();
      return true;
    case ID_CMD_OPTIONS: ShowOptions(0); return true;
    case ID_CMD_IMPORT:
    case ID_CMD_ORGANIZE_FAVORITES:
    case ID_CMD_ADD_FAVORITE: RunImportCommand(id); return true;
    case ID_CMD_SAVE: SaveAuctionsOrAsk(0); return true;
    case ID_CMD_DELETE: SendGrid(kGridDelete, 0); return true;
    case ID_CMD_SAVE_AS: LogNotDone(GetAppCore().SaveAuctionFileAs(DialogOwnerFor(m_hWnd))); return true;
    case ID_CMD_NEW: LogNotDone(GetAppCore().NewAuctionFile(DialogOwnerFor(m_hWnd))); return true;
    case ID_CMD_OPEN: LogNotDone(GetAppCore().OpenAuctionFile(DialogOwnerFor(m_hWnd))); return true;
    case ID_CMD_GRID_COLUMNS:
      if (m_grid != nullptr) ::SendMessageA(m_grid, WM_COMMAND, 777, 0);
      return true;
    case ID_CMD_QUICK_START: Seams.RunWizard(m_hWnd); return true;
    case ID_CMD_WEBSITE: OpenAddress(LoadText(IDS_WEBSITE_URL)); return true;
    case ID_CMD_ONLINE_HELP: OpenAddress(LoadText(IDS_ONLINE_HELP_URL)); return true;
    case ID_CMD_COMPARE: OpenAddress(LoadText(IDS_WEBSITE_URL)); return true;
    case ID_CMD_STATISTICS: {
      CStatisticsDlg statistics(m_hWnd);
      statistics.DoModal();
      return true;
    }
    case ID_CMD_RESTORE: {
      CBackupListDlg backups(m_hWnd);
      backups.DoModal();
      return true;
    }
    // If the pane cannot be made, EnsureBrowserPane marks the browser unavailable, and later runs
    // of this command stop at the availability check.
    case ID_CMD_PANE_BROWSER:
      // Asked for by the user: the browser pane is made now if it is not yet.
      EnsureBrowserPane();
      ShowSecondPane(static_cast<int>(id), 0);
      return true;
    case ID_CMD_PANE_LOG:
    case ID_CMD_PANE_DETAILS: ShowSecondPane(static_cast<int>(id), 0); return true;
    case ID_CMD_SUSPEND: SuspendComputer(); return true;
    case ID_CMD_ADD_USER: ShowOptions(2); return true;
    // Picture view is read only from the own grid control; for any other grid it counts as off,
    // and 1 is sent. The checkbox then follows the grid control's state after the send.
    case ID_CMD_PICTURES: {
      const bool pictures =
          m_gridCtrl.m_hWnd != nullptr && m_grid == m_gridCtrl.m_hWnd && m_gridCtrl.GetPictureView();
      SendGrid(kGridPictureView, pictures ? 0 : 1);
      CheckDlgButton(IDC_MAIN_PICTURES, m_gridCtrl.m_hWnd != nullptr && m_gridCtrl.GetPictureView()
                                            ? BST_CHECKED
                                            : BST_UNCHECKED);
      return true;
    }
    case ID_CMD_FIND: m_searchEdit.FindNow(); return true;
    case ID_CMD_FIND_CURRENT_VIEW:
      // Switches between 0 and 1, then filters again so the search matches the new scope at once.
      GetAppSettings().FindCurrentView = GetAppSettings().FindCurrentView ? 0 : 1;
      if (m_searchEdit.m_hWnd != nullptr) m_searchEdit.FilterAgain();
      return true;
    case ID_CMD_FIND_FOCUS: ::SetFocus(GetDlgItem(IDC_MAIN_SEARCH)); return true;
    case ID_CMD_CLEAR_FIND: m_searchEdit.Clear(); return true;
    case ID_CMD_MODE_COMPACT: SendGrid(kGridViewMode, 1); return true;
    case ID_CMD_MODE_EXTENDED: SendGrid(kGridViewMode, 3); return true;
    case ID_CMD_MODE_DEFAULT: SendGrid(kGridViewMode, 0); return true;
    case ID_CMD_MODE_SELLER: SendGrid(kGridViewMode, 2); return true;
    case ID_CMD_TRAY_OPEN: RestoreFromTray(); return true;
    case ID_CMD_MULTIPLE_BID:
    case ID_CMD_BID: SendGrid(kGridBid, 0); return true;
    case ID_CMD_NOTE: SendGrid(kGridNote, 0); return true;
    case ID_CMD_CANCEL_BID: SendGrid(kGridCancelBid, 0); return true;
    case ID_CMD_BACKUP_CENTER: RunBackupCenter(); return true;
    case ID_CMD_IMPORT_OLD_SETTINGS: {
      if (Seams.RunImportOldSettings) {
        Seams.RunImportOldSettings(m_hWnd);
      } else {
        CImportOldSettingsDlg dialog(m_hWnd);
        dialog.DoModal();
      }
      ApplyGridLooks();
      return true;
    }
    case ID_CMD_EXPORT_SETTINGS: {
      CSettingsTransferDlg dialog(CSettingsTransferDlg::kExport, m_currentGroup, m_hWnd);
      dialog.DoModal();
      return true;
    }
    case ID_CMD_IMPORT_SETTINGS: {
      CSettingsTransferDlg dialog(CSettingsTransferDlg::kImport, m_currentGroup, m_hWnd);
      if (dialog.DoModal() == IDOK) ApplyGridLooks();
      return true;
    }
    case ID_CMD_CUSTOM_IMPORT: {
      CSettingsTransferDlg dialog(CSettingsTransferDlg::kCustomImport, m_currentGroup, m_hWnd);
      if (dialog.DoModal() == IDOK && dialog.GetImportedCount() > 0) SendGrid(kGridReload, 0);
      return true;
    }
    case ID_CMD_IMPORT_CSV:
    case ID_CMD_IMPORT_TAB:
    case ID_CMD_IMPORT_TEXT:
    case ID_CMD_IMPORT_TWF:
    case ID_CMD_IMPORT_TW3:
    case ID_CMD_IMPORT_OTHER: ImportFromFile(FileImportKindOf(id)); return true;
    case ID_CMD_UNDELETE: SendGrid(kGridUndelete, 0); return true;
    case ID_CMD_DELETE_ALL: SendGrid(kGridUndelete, 1); return true;
    case ID_CMD_SHOW_CURRENCY:
      // Switches between 0 and 1 and repaints the grid so the amounts are redrawn.
      GetAppSettings().ShowInCurrency = GetAppSettings().ShowInCurrency ? 0 : 1;
      if (m_grid != nullptr) ::InvalidateRect(m_grid, nullptr, TRUE);
      return true;
    // CheckWakeUp traces source 5 in its wake-up log lines.
    case ID_CMD_CHECK_SUSPEND: CheckWakeUp(5); return true;
    case ID_CMD_OPEN_FOLDER: {
      // GetAppDataRoot fills a zeroed MAX_PATH buffer, and the shell then opens that folder.
      char root[MAX_PATH] = {};
      GetAppDataRoot(root);
      ::ShellExecuteA(m_hWnd, "open", root, nullptr, nullptr, SW_SHOWNORMAL);
      return true;
    }
    case ID_CMD_EXPORT_TWF:
    case ID_CMD_EXPORT_TW3:
    case ID_CMD_EXPORT_CSV:
    case ID_CMD_EXPORT_TAB:
    case ID_CMD_EXPORT_TEXT:
    case ID_CMD_EXPORT_EXCEL: RunExportCommand(id); return true;
    case ID_CMD_BUG_REPORT:
    case ID_CMD_AUCTION_BUG_REPORT: RunBugReportCommand(id); return true;
    case ID_CMD_EXIT: ExitWithConfirmation(); return true;
    case ID_CMD_MESSAGES: m_gridCtrl.ShowAlertMessages(); return true;
    case ID_CMD_MOVE_TO_FILE: MoveSelectionToFile(); return true;
    case ID_CMD_TEST: MarkFirstSelectedForTest(); return true;
    case ID_CMD_TEST_BID: PlaceTestBids(); return true;
    default: break;
  }
  // The favourites' range holds the framework's Exit and Help ids too; those
  // are taken above.
  if (id >= kFavoriteCommandBase && id <= kFavoriteCommandBase + 10000) {
    // For example, id kFavoriteCommandBase + 3 looks up favourite 3 of group 4. An index with no
    // favourite still reports the command as handled.
    const CImportSource* favourite =
        GetAppSettings().FindFavorite(4, static_cast<int>(id - kFavoriteCommandBase));
    if (favourite != nullptr) OpenAddress(CleanUrl(favourite->Url));
    return true;
  }
  // The auction and edit menus' entries that the grid carries out.
  if (m_grid != nullptr && CAuctionGridCtrl::IsGridMenuCommand(static_cast<int>(id))) {
    ::SendMessageA(m_grid, WM_COMMAND, id, 0);
    return true;
  }
  return false;
}

// Bars are made before the image buttons.
void CMainDlg::CreateBars() {
  // The main toolbar shares its placeholder with the deleted-view toolbar.
  m_bars.Create(kBarMenu, m_hWnd, IDC_MAIN_MENU_BAR, CButtonBar::kBarId);
  // The deleted-view bar and the main bar share one placeholder; ShowBars shows only one of them
  // at a time.
  m_bars.Create(kBarDeleted, m_hWnd, IDC_MAIN_TOOLBAR, CButtonBar::kBarId);
  m_bars.Create(kBarMain, m_hWnd, IDC_MAIN_TOOLBAR, IDC_MAIN_TOOLBAR_BAR);
  m_bars.Create(kBarPaneTop, m_hWnd, IDC_MAIN_PANE_BAR_TOP, CButtonBar::kBarId);
  m_bars.Create(kBarPaneBottom, m_hWnd, IDC_MAIN_PANE_BAR_BOTTOM, CButtonBar::kBarId);
  StartupMark("main window: button bars made");
  CreateImageButtons();
}

// The main bar shows when m_deletedView is 0 and the deleted-view bar otherwise. Buttons are only
// greyed here, never re-enabled. Pane buttons are checked on both pane bars, and the search,
// views, group and picture controls are enabled only while a grid exists.
void CMainDlg::ShowBars() {
  m_bars.ShowBar(kBarDeleted, m_deletedView != 0);
  m_bars.ShowBar(kBarMain, m_deletedView == 0);
  for (int bar = 0; bar < kBarCount; ++bar) {
    for (const BarButtonDef& def : CMainBars::Definitions(bar)) {
      // Menu-bar buttons that open a menu have no command of their own, so their availability is
      // not checked.
      if (bar == kBarMenu && def.Menu != 0) continue;
      if (!IsCommandAvailable(def.Command)) m_bars.Enable(bar, def.Command, false);
    }
  }
  for (UINT pane : {ID_CMD_PANE_LOG, ID_CMD_PANE_BROWSER, ID_CMD_PANE_DETAILS}) {
    m_bars.Check(kBarPaneTop, pane, m_secondSel == static_cast<int>(pane));
    m_bars.Check(kBarPaneBottom, pane, m_secondSel == static_cast<int>(pane));
  }
  for (int id : {IDC_MAIN_SEARCH, IDC_MAIN_FIND, IDC_MAIN_FIND_OPTIONS, IDC_MAIN_CLEAR_FIND,
                 IDC_MAIN_VIEWS_BUTTON, IDC_MAIN_GROUP_BUTTON, IDC_MAIN_PICTURES})
    ::EnableWindow(GetDlgItem(id), m_grid != nullptr ? TRUE : FALSE);
}

void CMainDlg::LayoutBars() {
  // Indexed by bar number, so the order must match the bar constants used in CreateBars. Both
  // toolbars take the same placeholder.
  static const int kPlaceholders[kBarCount] = {IDC_MAIN_MENU_BAR, IDC_MAIN_TOOLBAR, IDC_MAIN_TOOLBAR,
                                               IDC_MAIN_PANE_BAR_TOP, IDC_MAIN_PANE_BAR_BOTTOM};
  for (int bar = 0; bar < kBarCount; ++bar) {
    RECT rect = {};
    // A bar whose placeholder has no window is left where it is.
    if (!::GetWindowRect(GetDlgItem(kPlaceholders[bar]), &rect)) continue;
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    m_bars.Place(bar, rect);
  }
}
