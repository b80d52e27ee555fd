// The favourite imports on the import pages: seller favourites in a list
// box, search favourites and their folders in a tree, the next favourite id
// from the profile counter, and the "Add Favorite" dialog's callers. Every
// change of the favourites list happens under lock #5. UI thread only.
#pragma once
#include <string>

#include "controls/lists/BaseTreeCtrl.h"

class CImportSource;
class CProfileWriteBatch;

// Empties the list box and adds the Name of each favourite of the type
// (item data: the record).
void FillFavoritesListBox(HWND listBox, int type);
// Empties the tree and inserts the favourites of the type: the top level
// first, then the others below their folder; a Parent that names no folder
// of the type is reset to 0 and its entry goes to the top level. Folders
// show image 31, favourites image 1; item data: the record.
void FillFavoritesTree(CTreeCtrl& tree, int type);
// The next favourite id: above "Favorites" / "Count" and every id in the
// list, written back as the new count. Under the caller's lock #5, into its
// batch opened before the lock, which it numbers as a copy of the settings:
// the count reaches the file after the lock is let go (until then the list
// itself keeps the id taken), and a save that copied the favourites before
// does not put an older count over it.
int TakeNextFavoriteId(CProfileWriteBatch& batch);
// Under lock #5: the next id and the record appended to the favourites
// list (which then owns it). 0 when the lock was not had (the record is
// deleted then).
int AddFavoriteSeller(CImportSource* favourite);

// The search favourites' tree: a favourite can be dragged onto a folder
// (its Parent changes under lock #5); the Delete key asks the page to
// delete the selected entry.
class CFavoritesTreeCtrl : public CBaseTreeCtrl {
public:
  // The window told of a change (WM_COMMAND with changedCommand) and of the
  // Delete key (WM_COMMAND with deleteCommand).
  void SetCommands(HWND page, int deleteCommand, int changedCommand) {
    m_page = page;
    m_deleteCommand = deleteCommand;
    m_changedCommand = changedCommand;
  }
  CImportSource* EntryOf(HTREEITEM item) const;

  BOOL CanDrag(HTREEITEM item) override;
  BOOL CanDropOn(HTREEITEM item) override;
  BOOL OnDrop(HTREEITEM dragged, HTREEITEM target) override;

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  HWND m_page = nullptr;
  int m_deleteCommand = 0;
  int m_changedCommand = 0;
};

// What "Add Favorite" / "Add Folder" / "Edit ..." asks: runs the dialog; 0
// on Cancel, else 1 with the name, the address and the folder chosen (or a
// new folder's name typed into the folder combo).
struct FavoriteInput {
  std::string name;
  std::string address;
  int folderId = 0;
  std::string newFolder;
};
int AddSearchFavorite(HWND parent, bool isNew, bool isFolder, FavoriteInput& input,
                      bool requireAddress = false);
// "Add to Favorites..." of the main window: the dialog on the address (an
// empty one is typed there: the dialog wants one), then the new search
// favourite (and a new folder typed for it) appended under lock #5. 1 when
// one was added.
int AddSearchFavoriteFromAddress(HWND parent, const char* address);
