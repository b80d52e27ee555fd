// The auction grid's side of the column sets: defining and showing the
// columns of the current view mode, switching modes and picture view, the
// header menu and the take-over of the user's header layout.
#include <vector>

#include "app/grid/AuctionGridCtrl.h"
#include "app/grid/GridColumnDlg.h"
#include "core/ChangedFlags.h"

namespace {

// Column toggle commands in the header menu are this base plus the column id, so column 5 gives
// 405 and OnHeaderMenuCommand gets the id back by subtracting it. The range is tested before
// kCommandBold and kCommandMore, so those two ids must stay outside 400 to 400 + kGridColumnCount
// - 1.
constexpr int kHeaderMenuFirst = 400;
constexpr int kCommandMore = 777;
constexpr int kCommandBold = 779;

// Counts the grid's own column changes, so that what the control reports
// back meanwhile is not taken for the user's.
class ColumnChange {
public:
  // The count is non-zero while a change runs, and the destructor lowers it on every way out of
  // the scope, early returns included. OnColumnOrderChanged reads it to ignore the header notices
  // that the grid's own ShowColumn and HideColumn calls cause.
  explicit ColumnChange(int& counter) : m_counter(counter) { ++m_counter; }
  ~ColumnChange() { --m_counter; }

private:
  int& m_counter;
};

}  // namespace

// The first call binds m_columns to the shared column set. All columns are hidden, every column of
// the definition table is defined again, and ShowColumns then re-adds the visible ones in the
// stored order.
void CAuctionGridCtrl::SetupAuctionColumns(int picture) {
  if (m_columns == nullptr) m_columns = &GetGridColumnSet();
  ColumnChange change(m_changingColumns);
  HideAllColumns();
  for (int i = 0; i < kGridColumnCount; ++i) {
    const GridColumnDef& def = GetColumnDefTable()[i];
    const CGridColumn* entry = m_columns->FindCurrentColumn(def.Id);
    GridColumnDesc desc;
    desc.format = static_cast<UINT>(def.Align) | GCF_CAPTION | GCF_SORTTIP;
    // A stored width of 0 or less, or no current entry, falls back to the table's width. For
    // example, a stored 0 with a table width of 80 gives 80.
    desc.width = entry != nullptr && entry->Width > 0 ? entry->Width : def.Width;
    desc.minWidth = 20;
    desc.maxWidth = def.Id == kColTitle ? 1200 : 300;
    desc.caption = def.Name;
    DefineColumn(def.Id, desc);
  }
  if (picture) {
    // Picture view forces the current picture entry visible, so ShowColumns finds it with its
    // stored width.
    if (CGridColumn* entry = m_columns->FindCurrentColumn(kColPicture)) entry->Visible = 1;
    SetPictureView(true, false);
  }
  // The set records the mode as 0 or 1 in both cases, so a later session starts in the same view.
  m_columns->PictureView = picture ? 1 : 0;
  ShowColumns();
}

void CAuctionGridCtrl::ShowColumns() {
  // Header positions count from 0. The picture column takes position 0 only while picture view is
  // on.
  int position = 0;
  if (GetPictureView()) {
    const CGridColumn* entry = m_columns->FindCurrentColumn(kColPicture);
    ShowColumn(kColPicture, position++, 0, false, entry != nullptr ? entry->Width : 0);
  }
  for (CObject* object : m_columns->CurrentList()) {
    const auto* entry = static_cast<const CGridColumn*>(object);
    // The picture entry is skipped here even when Visible, so it never appears twice. It also
    // stays out of the header when picture view is off.
    if (entry->Id() == kColPicture || !entry->Visible) continue;
    ShowColumn(entry->Id(), position++, 0, false, entry->Width);
  }
}

// Copies the header as the user left it into the column set: item ids in display order, with their
// widths. Each item's lParam carries the column id.
void CAuctionGridCtrl::TakeHeaderLayout() {
  HWND header = GetHeaderWnd();
  if (header == nullptr || m_columns == nullptr) return;
  const int n = static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
  // HDM_GETITEMCOUNT gives -1 on failure, which leaves an empty order and stores an empty layout.
  std::vector<int> order(n > 0 ? n : 0);
  // When the order array can't be read, the items are taken in index order (0, 1, 2, …).
  if (n > 0 && !::SendMessageA(header, HDM_GETORDERARRAY, n, reinterpret_cast<LPARAM>(order.data())))
    for (int i = 0; i < n; ++i) order[i] = i;
  std::vector<HeaderColumn> items;
  for (int item : order) {
    HDITEMA hdi = {};
    hdi.mask = HDI_LPARAM | HDI_WIDTH;
    // An item that can't be read is left out of the stored layout rather than stored with zeros.
    if (!::SendMessageA(header, HDM_GETITEMA, item, reinterpret_cast<LPARAM>(&hdi))) continue;
    items.push_back({static_cast<int>(hdi.lParam), hdi.cxy});
  }
  m_columns->StoreHeaderLayout(items);
  SetColumnsChanged(1, 1);
}

void CAuctionGridCtrl::OnColumnOrderChanged() {
  // Ignored before initialisation and while a ColumnChange is alive.
  if (m_changingColumns || !m_initialised) return;
  TakeHeaderLayout();
}

void CAuctionGridCtrl::SetViewMode(int mode, int keepLayout) {
  if (m_columns == nullptr) return;
  // keepLayout 0 saves the user's header under the old mode before the mode changes, so that
  // layout is not lost.
  if (!keepLayout) TakeHeaderLayout();
  ColumnChange change(m_changingColumns);
  int direction = 1;
  // The sort mark is taken off before the header is rebuilt and put back on the same column and
  // direction afterwards. -1 means no column was sorted.
  const int sortColumn = HeaderSortColumn(&direction);
  SetHeaderSort(-1, direction, false);
  m_columns->ApplyViewMode(mode);
  HideAllColumns();
  ShowColumns();
  RecalcLayout();
  if (sortColumn >= 0) SetHeaderSort(sortColumn, direction, false);
  SetColumnsChanged(1, 1);
  RedrawAll();
}

void CAuctionGridCtrl::SetPictureMode(int on) {
  // Asking for the state already shown does nothing, so the picture column is never added to the
  // header twice.
  if (m_columns == nullptr || (on != 0) == GetPictureView()) return;
  ColumnChange change(m_changingColumns);
  int direction = 1;
  const int sortColumn = HeaderSortColumn(&direction);
  SetHeaderSort(-1, direction, false);
  // The master entry's Visible follows the mode, unlike SetupAuctionColumns, which sets the
  // current entry.
  if (CGridColumn* master = m_columns->FindMasterColumn(kColPicture)) master->Visible = on ? 1 : 0;
  if (on) {
    const CGridColumn* entry = m_columns->FindCurrentColumn(kColPicture);
    ShowColumn(kColPicture, 0, 0, false, entry != nullptr ? entry->Width : 0);
  } else {
    HideColumn(kColPicture, false);
  }
  if (sortColumn >= 0) SetHeaderSort(sortColumn, direction, false);
  m_columns->PictureView = on ? 1 : 0;
  SetPictureView(on != 0, true);
  RedrawAll();
}

HMENU CAuctionGridCtrl::BuildHeaderMenu(int columnId) {
  HMENU menu = ::CreatePopupMenu();
  // With no column set, the menu comes back empty. The caller destroys it in every case.
  if (m_columns == nullptr) return menu;
  for (CObject* object : m_columns->CurrentList()) {
    const auto* entry = static_cast<const CGridColumn*>(object);
    if (entry->Id() == kColPicture) continue;
    ::AppendMenuA(menu, MF_STRING | (entry->Visible ? MF_CHECKED : MF_UNCHECKED),
                  static_cast<UINT_PTR>(kHeaderMenuFirst + entry->Id()), entry->Def->Name);
  }
  ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  // The Bold entry appears only when the clicked column is in the current list.
  if (const CGridColumn* clicked = m_columns->FindCurrentColumn(columnId))
    ::AppendMenuA(menu, MF_STRING | (clicked->Bold ? MF_CHECKED : MF_UNCHECKED), kCommandBold, "Bold column");
  ::AppendMenuA(menu, MF_STRING, kCommandMore, "More..");
  return menu;
}

LRESULT CAuctionGridCtrl::OnHeaderMenu(int column, POINT pt) {
  // The chosen command reaches m_hWnd as a WM_COMMAND message and is handled apart from this call,
  // so the clicked column is kept for the Bold command.
  HeaderMenuColumn = column;
  HMENU menu = BuildHeaderMenu(column);
  ::ClientToScreen(GetHeaderWnd() != nullptr ? GetHeaderWnd() : m_hWnd, &pt);
  ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
  ::DestroyMenu(menu);
  return 1;
}

void CAuctionGridCtrl::OnHeaderMenuCommand(int command) {
  if (m_columns == nullptr) return;
  if (command >= kHeaderMenuFirst && command < kHeaderMenuFirst + kGridColumnCount) {
    CGridColumn* entry = m_columns->FindCurrentColumn(command - kHeaderMenuFirst);
    if (entry == nullptr || entry->Id() == kColPicture) return;
    {
      ColumnChange change(m_changingColumns);
      if (!entry->Visible) {
        // The position counts visible entries of the list, which can include a picture entry that
        // picture view keeps out of the header.
        int position = m_columns->GetVisiblePosition(entry);
        // A listed but hidden-by-view picture column takes no header place.
        const CGridColumn* picture = m_columns->FindCurrentColumn(kColPicture);
        // For example, with the picture entry visible at list place 0, picture view off and the
        // entry at place 3, the column goes to header position 2.
        if (position > 0 && picture != nullptr && picture->Visible && !GetPictureView() &&
            m_columns->GetVisiblePosition(picture) < position)
          --position;
        const int items = GetShownCount();
        // A place that isn't found (negative) or lies past the shown columns appends the column at
        // the end.
        if (position < 0 || position > items) position = items;
        ShowColumn(entry->Id(), position, 0, false, entry->Width);
      } else {
        HideColumn(entry->Id(), true);
      }
      // Visible is flipped inside the guarded scope, after the header change.
      entry->Visible = entry->Visible ? 0 : 1;
    }
    // Runs after the guard ends, so the new header order and widths are stored.
    TakeHeaderLayout();
    RecalcLayout();
    SetColumnsChanged(1, 1);
    return;
  }
  if (command == kCommandBold) {
    CGridColumn* entry = m_columns->FindCurrentColumn(HeaderMenuColumn);
    if (entry == nullptr) return;
    entry->Bold = entry->Bold ? 0 : 1;
    // The master entry gets the same Bold value as the current one.
    if (CGridColumn* master = m_columns->FindMasterColumn(entry->Id())) master->Bold = entry->Bold;
    RedrawAll();
    SetColumnsChanged(1, 1);
    return;
  }
  if (command == kCommandMore) {
    CGridColumnDlg dialog(*m_columns, m_hWnd);
    // keepLayout 1 skips TakeHeaderLayout, so the header as it was before the dialog isn't stored
    // over the dialog's changes.
    if (dialog.DoModal() == IDOK) SetViewMode(m_columns->GetViewMode(), 1);
  }
}
