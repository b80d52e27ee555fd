/*
 * Shows the grid's item dialog for one auction, the given one or the only selected one, then
 * redraws one row and gives the keyboard focus back to the grid.
 */
#include "app/itemdialogs/ItemDlgCommand.h"

#include "app/grid/AuctionGridCtrl.h"
#include "app/itemdialogs/ItemDlg.h"
#include "auctions/AuctionItem.h"
#include "base/ObjectList.h"

int ShowItemDialog(CAuctionGridCtrl& grid, CAuctionItem* auction) {
  CItemDlg* dialog = grid.GetItemDialog();
  if (dialog == nullptr) return 0;
  if (auction == nullptr) {
    CObjectList selected(false);
    if (grid.GetSelectedAuctions(selected) != 1) return 0;
    auction = static_cast<CAuctionItem*>(selected.GetAt(0));
  }
  const int result = dialog->SetSelection({auction});
  CObjectList shown(false);
  // The dialog's shown auction can differ from the one it opened with, so its row is the one
  // redrawn; the passed auction stands in when nothing is shown.
  shown.Add(dialog->GetShownAuction() != nullptr ? dialog->GetShownAuction() : auction);
  grid.UpdateAuctionRows(shown);
  ::SetFocus(grid.m_hWnd);
  return result;
}
