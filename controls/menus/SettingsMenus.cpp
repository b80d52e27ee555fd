/*
 * Fills the variable parts of two menus on request. For the auction menu, the selection is first
 * counted through an optional hook. The fixed commands are then enabled or greyed from its marks,
 * and the items after the first three are replaced by one command per bid group when their count
 * differs. For the favourites menu, the settings lock is held while the list is sorted and the
 * items after the first three are rebuilt, with folders becoming sub-menus. Both wrap the caller's
 * handle in a CTWMenu only between Attach and Detach, so the handle outlives the wrapper.
 */
#include "controls/menus/SettingsMenus.h"

#include "base/HookCensus.h"
#include "controls/menus/TWMenu.h"
#include "settings/AppSettings.h"
#include "auctions/AuctionSelection.h"
#include "settings/ImportSource.h"
#include "base/SyncObjects.h"
#include "system/WindowText.h"

namespace {

// Items before the generated ones.
constexpr int kFixedItems = 3;

void (*g_counter)(CAuctionSelection&) = nullptr;
std::vector<BidGroupMenuEntry> (*g_lister)() = nullptr;

// Deletes from the last item down to position, so the positions still to delete never shift: seven
// items and position 3 delete 6, 5, 4 and 3, keeping 0 to 2.
void RemoveFrom(HMENU menu, int position) {
  // Removing by position also destroys the sub-menus of removed pop-ups.
  for (int n = ::GetMenuItemCount(menu); n > position; --n) ::DeleteMenu(menu, n - 1, MF_BYPOSITION);
}

void EnableCommand(HMENU menu, UINT command, bool on) {
  ::EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

void SetSelectionCounter(void (*counter)(CAuctionSelection&)) {
  g_counter = counter;
}
void SetBidGroupLister(std::vector<BidGroupMenuEntry> (*lister)()) {
  g_lister = lister;
}

int BuildAuctionMenu(HMENU menu, CAuctionSelection& selection) {
  std::vector<BidGroupMenuEntry> groups;
  // Without a lister the list stays empty, which cuts the menu back to its three fixed items.
  if (g_lister) groups = g_lister();
  return BuildAuctionMenu(menu, selection, groups);
}

int BuildAuctionMenu(HMENU menu, CAuctionSelection& selection, const std::vector<BidGroupMenuEntry>& groups) {
  if (!menu) return 0;
  if (g_counter) g_counter(selection);
  ::EnableMenuItem(menu, 1, MF_BYPOSITION | MF_ENABLED);
  EnableCommand(menu, kCmdAuctionWithBid, selection.AnyWithBid != 0);
  EnableCommand(menu, kCmdAuctionOpenA, selection.AnyOpen != 0);
  EnableCommand(menu, kCmdAuctionOpenB, selection.AnyOpen != 0);
  EnableCommand(menu, kCmdAuctionRefresh, selection.AnyRefreshable != 0);
  EnableCommand(menu, kCmdAuctionAlways, true);
  // Only the count is compared: with three fixed items and two groups, a five-item menu is left as
  // it is, whatever names it shows.
  if (::GetMenuItemCount(menu) == kFixedItems + static_cast<int>(groups.size())) return 1;
  RemoveFrom(menu, kFixedItems);
  CTWMenu filler;
  filler.Attach(menu);
  // Each group's command is the base plus its id: group 5 gives 36869.
  for (const BidGroupMenuEntry& group : groups)
    filler.AppendMenu(MF_STRING, kBidGroupCommandBase + static_cast<UINT>(group.Id),
                      DoubleAmpersands(group.Name).c_str());
  filler.Detach();
  return 1;
}

int BuildFavoritesMenu(HMENU menu, CAppSettings& settings, int type) {
  if (!menu || !AcquireLock(kLockSettings)) return 0;
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  settings.SortFavorites();
  RemoveFrom(menu, kFixedItems);
  CTWMenu filler;
  filler.Attach(menu);
  for (CObject* object : settings.Favorites) {
    auto* entry = static_cast<CImportSource*>(object);
    if (entry->Type != type || entry->Parent != 0) continue;
    if (!entry->Folder) {
      filler.AppendMenu(MF_STRING, kFavoriteCommandBase + static_cast<UINT>(entry->ID),
                        DoubleAmpersands(entry->Name).c_str());
      continue;
    }
    CTWMenu folder;
    if (!folder.CreatePopupMenu()) continue;
    for (CObject* inner : settings.Favorites) {
      auto* child = static_cast<CImportSource*>(inner);
      // Children are picked by parent id alone, without checking their type, and a folder found
      // here is added as a plain item.
      if (child == entry || child->Parent != entry->ID) continue;
      folder.AppendMenu(MF_STRING, kFavoriteCommandBase + static_cast<UINT>(child->ID),
                        DoubleAmpersands(child->Name).c_str());
    }
    // The folder's menu now belongs to the parent menu.
    if (filler.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(folder.GetSafeHmenu()),
                          DoubleAmpersands(entry->Name).c_str()))
      folder.Detach();
  }
  filler.Detach();
  ::SetCursor(previous);
  ReleaseLock(kLockSettings);
  return 1;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("SettingsMenus", [](CHookCensus& census) {
  static constexpr char kWhy[] =
      "empty on purpose: the auction grid counts its selection and lists the bid groups itself, and hands "
      "both to BuildAuctionMenu";
  TW_HOOK_VAR(census, "SettingsMenus", g_counter, LinkSource::kDefault, kWhy);
  TW_HOOK_VAR(census, "SettingsMenus", g_lister, LinkSource::kDefault, kWhy);
});
}  // namespace
