/*
 * The search request page: a tree of search favourites and folders, an address edit and a group
 * combo. Selecting a tree entry copies its address and group into the controls, and FillDefinition
 * turns the controls into a search task. Adding or editing a favourite first asks the user through
 * AddSearchFavorite, then changes the settings' Favorites list under the settings lock, takes new
 * ids through a profile write batch committed after the lock is released, and finally updates the
 * tree to match. A drag move in the tree only marks the page changed.
 */
#include "base/SyncObjects.h"
#include "controls/lists/ListUtils.h"
#include "features/imports/ImportPages.h"
#include "features/imports/ImportWindowServices.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ImportSource.h"
#include "settings/ImportTask.h"
#include "settings/ProfileStore.h"

namespace {
// Type stamped on search tasks and favourites; it also picks which favourites the tree shows and
// which folders ItemOfFolder matches.
constexpr int kSearchType = 4;
// Image indices into the list set on the tree in OnInitDialog.
constexpr int kFolderImage = 31;
constexpr int kFavoriteImage = 1;
// Sent by the tree after a drop moved a favourite.
constexpr int kTreeChanged = 0x7F01;
}  // namespace

CDlgImportPageSearch::CDlgImportPageSearch() : CBaseImportPage(IDD_IMPORT_PAGE_SEARCH, "MaxItemSearch") {}

bool CDlgImportPageSearch::OnInitDialog() {
  CBaseImportPage::OnInitDialog();
  m_tree.SubclassWindow(GetDlgItem(IDC_IMP_FAVORITES_TREE));
  m_tree.EnableDrag(TRUE);
  // The tree sends its delete command and kTreeChanged to this page; OnCommand routes them to
  // DeleteSelected and MarkChanged.
  m_tree.SetCommands(m_hWnd, IDC_IMP_DELETE_FAVORITE, kTreeChanged);
  if (HIMAGELIST images = SharedImageList(0))
    m_tree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  FillFavoritesTree(m_tree, kSearchType);
  // Brings the address, group, button states and captions in line with whatever the fill left
  // selected, including nothing.
  SelectionChanged();
  return true;
}

void CDlgImportPageSearch::UpdateButtons() {
  if (!m_hWnd) return;
  EnableImportButtons(!GetDlgItemString(IDC_IMP_URL, 2047).empty());
}

int CDlgImportPageSearch::FillDefinition(CImportTask& task) {
  task.Type = kSearchType;
  // Favorite is written only when a tree entry is selected; otherwise the task's existing value
  // stays.
  if (CImportSource* entry = m_tree.EntryOf(m_tree.GetSelectedItem())) task.Favorite = entry->Name;
  task.GroupID = SelectedGroup();
  task.Url = GetDlgItemString(IDC_IMP_URL, 2047);
  task.Limit = m_limit.m_hWnd ? m_limit.GetInt() : 0;
  task.Source = 0;
  return 1;
}

void CDlgImportPageSearch::SelectionChanged() {
  CImportSource* entry = m_tree.EntryOf(m_tree.GetSelectedItem());
  SetDlgItemText(IDC_IMP_URL, entry ? entry->Url.c_str() : "");
  // With no entry, the group combo keeps its current choice.
  if (entry) SelectComboByData(GetDlgItem(IDC_IMP_GROUP), entry->GroupID);
  ::EnableWindow(GetDlgItem(IDC_IMP_DELETE_FAVORITE), entry != nullptr);
  ::EnableWindow(GetDlgItem(IDC_IMP_EDIT_FAVORITE), entry != nullptr);
  // Delete and Edit captions follow whether the selection is a folder.
  bool folder = entry && entry->Folder;
  SetDlgItemText(IDC_IMP_DELETE_FAVORITE, folder ? "&Delete Folder" : "&Delete Favorite");
  SetDlgItemText(IDC_IMP_EDIT_FAVORITE, folder ? "&Edit Folder" : "&Edit Favorite");
  UpdateButtons();
}

// Scans the settings for a search folder with this ID, then finds the tree item whose data is that
// record; id 0 or no match gives TVI_ROOT, so the entry is inserted at top level.
HTREEITEM CDlgImportPageSearch::ItemOfFolder(int folderId) {
  if (folderId == 0) return TVI_ROOT;
  for (CObject* object : GetAppSettings().Favorites) {
    auto* entry = static_cast<CImportSource*>(object);
    if (entry->Type == kSearchType && entry->Folder && entry->ID == folderId)
      if (HTREEITEM item = m_tree.FindItemByData(reinterpret_cast<LPARAM>(entry))) return item;
  }
  return TVI_ROOT;
}

int CDlgImportPageSearch::AddOrEditFavorite(bool add, bool isFolder) {
  HTREEITEM selectedItem = m_tree.GetSelectedItem();
  CImportSource* selected = m_tree.EntryOf(selectedItem);
  FavoriteInput input;
  if (add) {
    input.address = GetDlgItemString(IDC_IMP_URL, 2047);
    input.folderId = selected && selected->Folder ? selected->ID : 0;
  } else {
    if (!selected) return 0;
    isFolder = selected->Folder != 0;
    input.name = selected->Name;
    input.address = selected->Url;
    input.folderId = selected->Parent;
  }
  // The user cancelled the dialog: nothing changes.
  if (!AddSearchFavorite(m_hWnd, add, isFolder, input)) return 0;
  CAppSettings& settings = GetAppSettings();

  // A folder typed in the dialog is made at top level only when no existing folder was chosen; the
  // new or edited entry then goes into it.
  if (!input.newFolder.empty() && input.folderId == 0) {
    CProfileWriteBatch batch;
    if (!AcquireLock(kLockSettings)) return 0;
    auto* folder = new CImportSource;
    folder->Type = kSearchType;
    folder->Folder = 1;
    folder->Name = input.newFolder;
    folder->ID = TakeNextFavoriteId(batch);
    settings.Favorites.Add(folder);
    ReleaseLock(kLockSettings);
    batch.Commit();
    m_tree.InsertItem(folder->Name.c_str(), kFolderImage, kFolderImage, TVI_ROOT, TVI_LAST,
                      reinterpret_cast<LPARAM>(folder));
    input.folderId = folder->ID;
  }

  CImportSource* entry = nullptr;
  HTREEITEM item = nullptr;
  if (add) {
    CProfileWriteBatch batch;
    if (!AcquireLock(kLockSettings)) return 0;
    entry = new CImportSource;
    entry->Type = kSearchType;
    entry->Parent = input.folderId;
    entry->Folder = isFolder ? 1 : 0;
    entry->Name = input.name;
    if (!isFolder) entry->Url = input.address;
    entry->GroupID = SelectedGroup();
    entry->ID = TakeNextFavoriteId(batch);
    settings.Favorites.Add(entry);
    ReleaseLock(kLockSettings);
    batch.Commit();
  } else {
    entry = selected;
    if (!AcquireLock(kLockSettings)) return 0;
    // Only a non-folder entry whose folder changed counts as moved; folders keep their Parent.
    bool moved = entry->Parent != input.folderId && !isFolder;
    entry->Name = input.name;
    if (!isFolder) entry->Url = input.address;
    if (moved) entry->Parent = input.folderId;
    ReleaseLock(kLockSettings);
    // Not moved: the tree item is renamed in place. Moved: it is deleted, leaving item null so the
    // insert below re-adds it at the end of its new folder.
    if (!moved) {
      TVITEMA it = {};
      it.mask = TVIF_TEXT | TVIF_HANDLE;
      it.hItem = selectedItem;
      it.pszText = const_cast<char*>(entry->Name.c_str());
      m_tree.SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
      item = selectedItem;
    } else {
      m_tree.DeleteItem(selectedItem);
    }
  }
  // Reached with item null for every new entry and every moved one.
  if (!item) {
    int image = entry->Folder ? kFolderImage : kFavoriteImage;
    item = m_tree.InsertItem(entry->Name.c_str(), image, image, ItemOfFolder(entry->Parent), TVI_LAST,
                             reinterpret_cast<LPARAM>(entry));
  }
  m_tree.Select(item, TVGN_CARET);
  m_tree.EnsureVisible(item);
  SelectionChanged();
  MarkChanged();
  return 1;
}

int CDlgImportPageSearch::DeleteSelected() {
  HTREEITEM item = m_tree.GetSelectedItem();
  CImportSource* entry = m_tree.EntryOf(item);
  if (!entry) return 0;
  int answer = 0;
  if (entry->Folder) {
    std::string text =
        "Are you sure you want to delete the folder (" + entry->Name + ") and all favorites inside?";
    answer = ImportMessageBox(m_hWnd, text.c_str(), MB_YESNO | MB_ICONQUESTION);
  } else {
    // Plain entries use the shared string-resource question; folders get a text warning about the
    // favourites inside.
    answer = AskAboutName(m_hWnd, IDS_DELETE_FAVORITE_ASK, entry->Name);
  }
  if (answer != IDYES) return 0;
  // The tree item goes first: its item data is the record handed to DeleteFavorite.
  m_tree.DeleteItem(item);
  GetAppSettings().DeleteFavorite(entry);
  SelectionChanged();
  MarkChanged();
  return 1;
}

bool CDlgImportPageSearch::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_IMP_URL:
      // Only EN_CHANGE is taken here; other edit notifications go to the base page.
      if (code == EN_CHANGE) {
        UpdateButtons();
        return true;
      }
      break;
    case IDC_IMP_ADD_FAVORITE: AddOrEditFavorite(true, false); return true;
    case IDC_IMP_ADD_FOLDER: AddOrEditFavorite(true, true); return true;
    case IDC_IMP_EDIT_FAVORITE: AddOrEditFavorite(false, false); return true;
    case IDC_IMP_DELETE_FAVORITE: DeleteSelected(); return true;
    case kTreeChanged: MarkChanged(); return true;
    default: break;
  }
  return CBaseImportPage::OnCommand(id, code, ctrl);
}

bool CDlgImportPageSearch::OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) {
  // Both the ANSI and the wide selection-change codes are handled.
  if (id == IDC_IMP_FAVORITES_TREE && (hdr->code == TVN_SELCHANGEDA || hdr->code == TVN_SELCHANGEDW)) {
    SelectionChanged();
    *result = 0;
    return true;
  }
  return CBaseImportPage::OnNotify(id, hdr, result);
}
