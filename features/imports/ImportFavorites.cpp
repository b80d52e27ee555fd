/*
 * Shows the settings' favourites of one type in a list box or a tree, and adds, moves and numbers
 * them. Each list and tree item carries its CImportSource pointer as data, which the tree control
 * reads back to allow dragging favourites onto folders. New IDs come from the profile counter
 * under "Favorites" inside a CProfileWriteBatch; changes to the favourites list happen under lock
 * kLockSettings, and the batch is committed after the lock is released.
 */
#include "features/imports/ImportFavorites.h"

#include <algorithm>
#include <vector>

#include "base/SyncObjects.h"
#include "features/imports/AddFavoriteDlg.h"
#include "settings/AppSettings.h"
#include "settings/ImportSource.h"
#include "settings/ProfileStore.h"

namespace {
const char kFavoritesSection[] = "Favorites";
constexpr int kFolderImage = 31;
constexpr int kFavoriteImage = 1;

HTREEITEM InsertEntry(CTreeCtrl& tree, CImportSource* entry, HTREEITEM parent) {
  int image = entry->Folder ? kFolderImage : kFavoriteImage;
  return tree.InsertItem(entry->Name.c_str(), image, image, parent, TVI_LAST,
                         reinterpret_cast<LPARAM>(entry));
}

HTREEITEM FindByData(CTreeCtrl& tree, HTREEITEM from, LPARAM data) {
  // Searches depth first, each sibling and then its children, and returns null when no item has
  // that data.
  for (HTREEITEM item = from; item; item = tree.GetNextSiblingItem(item)) {
    if (tree.GetItemData(item) == data) return item;
    if (HTREEITEM found = FindByData(tree, tree.GetChildItem(item), data)) return found;
  }
  return nullptr;
}
}  // namespace

void FillFavoritesListBox(HWND listBox, int type) {
  ::SendMessageA(listBox, LB_RESETCONTENT, 0, 0);
  for (CObject* object : GetAppSettings().Favorites) {
    auto* entry = static_cast<CImportSource*>(object);
    if (entry->Type != type) continue;
    auto index = ::SendMessageA(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->Name.c_str()));
    ::SendMessageA(listBox, LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(entry));
  }
}

void FillFavoritesTree(CTreeCtrl& tree, int type) {
  // The whole tree is cleared, then top-level entries are added without the lock and entries with
  // a parent under it; without the lock only the top level is shown.
  tree.SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  CAppSettings& settings = GetAppSettings();
  for (CObject* object : settings.Favorites) {
    auto* entry = static_cast<CImportSource*>(object);
    if (entry->Type == type && entry->Parent == 0) InsertEntry(tree, entry, TVI_ROOT);
  }
  if (!AcquireLock(kLockSettings)) return;
  for (CObject* object : settings.Favorites) {
    auto* entry = static_cast<CImportSource*>(object);
    if (entry->Type != type || entry->Parent == 0) continue;
    CImportSource* folder = nullptr;
    // The last folder of the same type whose ID equals Parent wins.
    for (CObject* other : settings.Favorites) {
      auto* candidate = static_cast<CImportSource*>(other);
      if (candidate != entry && candidate->Type == type && candidate->Folder &&
          candidate->ID == entry->Parent)
        folder = candidate;
    }
    HTREEITEM folderItem =
        folder ? FindByData(tree, tree.GetRootItem(), reinterpret_cast<LPARAM>(folder)) : nullptr;
    if (!folderItem) {
      // Its folder is gone: shown at the top level from now on.
      entry->Parent = 0;
      InsertEntry(tree, entry, TVI_ROOT);
    } else {
      InsertEntry(tree, entry, folderItem);
    }
  }
  ReleaseLock(kLockSettings);
}

int TakeNextFavoriteId(CProfileWriteBatch& batch) {
  batch.StampCopy();
  // The next ID exceeds both the stored counter and every favourite's ID: counter 7 with a largest
  // ID 12 gives 13, and 13 is stored.
  int id = GetProfileCountEx(kFavoritesSection, "Count", kProfileCounterLimit);
  for (CObject* object : GetAppSettings().Favorites)
    id = std::max(id, static_cast<CImportSource*>(object)->ID);
  ++id;
  WriteProfileIntEx(kFavoritesSection, "Count", id);
  return id;
}

int AddFavoriteSeller(CImportSource* favourite) {
  CProfileWriteBatch batch;
  if (!AcquireLock(kLockSettings)) {
    // On lock failure the favourite is deleted, so the caller must not use it after a 0 return.
    delete favourite;
    return 0;
  }
  favourite->ID = TakeNextFavoriteId(batch);
  GetAppSettings().Favorites.Add(favourite);
  ReleaseLock(kLockSettings);
  batch.Commit();
  return 1;
}

CImportSource* CFavoritesTreeCtrl::EntryOf(HTREEITEM item) const {
  return item ? reinterpret_cast<CImportSource*>(GetItemData(item)) : nullptr;
}

BOOL CFavoritesTreeCtrl::CanDrag(HTREEITEM item) {
  CImportSource* entry = EntryOf(item);
  return entry && !entry->Folder;
}

BOOL CFavoritesTreeCtrl::CanDropOn(HTREEITEM item) {
  CImportSource* entry = EntryOf(item);
  return entry && entry->Folder;
}

BOOL CFavoritesTreeCtrl::OnDrop(HTREEITEM dragged, HTREEITEM target) {
  CImportSource* entry = EntryOf(dragged);
  CImportSource* folder = EntryOf(target);
  // The drop is checked again: only a favourite onto a folder changes anything.
  if (!entry || entry->Folder || !folder || !folder->Folder) return FALSE;
  if (!AcquireLock(kLockSettings)) return FALSE;
  entry->Parent = folder->ID;
  ReleaseLock(kLockSettings);
  // The page hears of the move through a WM_COMMAND after the lock is released, when both page and
  // command are set.
  if (m_page && m_changedCommand) ::SendMessageA(m_page, WM_COMMAND, MAKEWPARAM(m_changedCommand, 0), 0);
  return TRUE;
}

LRESULT CFavoritesTreeCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Delete is turned into a click of the page's delete command and not passed on to the tree.
  if (msg == WM_KEYDOWN && wp == VK_DELETE && m_page && m_deleteCommand) {
    ::SendMessageA(m_page, WM_COMMAND, MAKEWPARAM(m_deleteCommand, BN_CLICKED), 0);
    return 0;
  }
  return CBaseTreeCtrl::WindowProc(msg, wp, lp);
}

int AddSearchFavorite(HWND parent, bool isNew, bool isFolder, FavoriteInput& input, bool requireAddress) {
  // A folder passes a null address, which puts the dialog into its folder mode; on Cancel input is
  // left unchanged and 0 returned.
  CAddFavoriteDlg dialog(isNew, input.name.c_str(), isFolder ? nullptr : input.address.c_str(),
                         input.folderId, parent);
  if (requireAddress) dialog.RequireAddress();
  if (dialog.DoModal() != IDOK) return 0;
  input.name = dialog.Name();
  input.address = dialog.Address();
  input.folderId = dialog.FolderId();
  input.newFolder = dialog.NewFolder();
  return 1;
}

int AddSearchFavoriteFromAddress(HWND parent, const char* address) {
  FavoriteInput input;
  input.address = address ? address : "";
  if (!AddSearchFavorite(parent, true, false, input, true) || input.address.empty()) return 0;
  CProfileWriteBatch batch;
  if (!AcquireLock(kLockSettings)) return 0;
  CAppSettings& settings = GetAppSettings();
  // A typed folder name with no folder chosen creates a folder first, so the new entry can take
  // its ID as Parent.
  if (!input.newFolder.empty() && input.folderId == 0) {
    auto* folder = new CImportSource;
    folder->Type = 4;
    folder->Folder = 1;
    folder->Name = input.newFolder;
    folder->ID = TakeNextFavoriteId(batch);
    settings.Favorites.Add(folder);
    input.folderId = folder->ID;
  }
  auto* entry = new CImportSource;
  entry->Type = 4;
  entry->Parent = input.folderId;
  entry->Name = input.name;
  entry->Url = input.address;
  entry->ID = TakeNextFavoriteId(batch);
  settings.Favorites.Add(entry);
  ReleaseLock(kLockSettings);
  batch.Commit();
  return 1;
}
