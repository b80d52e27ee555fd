/*
 * Gives the program's lists and trees their shared handling of WM_UI_MESSAGE, and gives the tree
 * search by item data and moving an item by dragging it onto another. A drag starts when the tree
 * reports a begin-drag notification: OnChildNotify calls BeginDrag. While the button is held,
 * WindowProc's mouse-move branch tracks the drop target. Button release calls EndDrag and then
 * moves the item. Cancel or a loss of capture ends the drag with no move. The drag state is held
 * in m_dragging, m_dragItem, m_dropTarget and m_dragImage, and the overridable CanDrag, CanDropOn
 * and OnDrop decide each step.
 */
#include "controls/lists/BaseTreeCtrl.h"
#include <string>
#include "base/UiMessageCodes.h"

LRESULT CBaseListCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // WM_UI_MESSAGE records go to the CUiReceiver side before the list's default handling sees them.
  if (msg == WM_UI_MESSAGE) return HandleUiMessage(wp, lp);
  return CListCtrl::WindowProc(msg, wp, lp);
}

int CBaseTreeCtrl::DeleteChildren(HTREEITEM item) const {
  if (item == nullptr) return 0;
  HTREEITEM child = GetChildItem(item);
  if (child == nullptr) return 0;
  while (child != nullptr) {
    // The next sibling is read before DeleteItem runs, since a deleted handle can no longer lead
    // to the rest.
    HTREEITEM next = GetNextSiblingItem(child);
    DeleteItem(child);
    child = next;
  }
  return 1;
}

void CBaseTreeCtrl::ExpandAll(HTREEITEM item) const {
  if (item == nullptr) return;
  Expand(item, TVE_EXPAND);
  for (HTREEITEM c = GetChildItem(item); c != nullptr; c = GetNextSiblingItem(c)) ExpandAll(c);
}

HTREEITEM CBaseTreeCtrl::FindIn(HTREEITEM item, LPARAM data) const {
  // The item itself is tested before its children, so an ancestor wins over a descendant that has
  // the same data.
  if (GetItemData(item) == data) return item;
  for (HTREEITEM c = GetChildItem(item); c != nullptr; c = GetNextSiblingItem(c))
    if (HTREEITEM found = FindIn(c, data)) return found;
  return nullptr;
}

HTREEITEM CBaseTreeCtrl::FindItemByData(LPARAM data) const {
  for (HTREEITEM r = GetRootItem(); r != nullptr; r = GetNextSiblingItem(r))
    if (HTREEITEM found = FindIn(r, data)) return found;
  return nullptr;
}

HTREEITEM CBaseTreeCtrl::SelectItemByData(LPARAM data) const {
  HTREEITEM item = FindItemByData(data);
  if (item != nullptr) {
    Select(item, TVGN_CARET);
    EnsureVisible(item);
  }
  return item;
}

LPARAM CBaseTreeCtrl::GetSelectedItemData(HTREEITEM* out) const {
  HTREEITEM item = GetSelectedItem();
  if (out) *out = item;
  return item ? GetItemData(item) : 0;
}

bool CBaseTreeCtrl::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  (void)wp;
  if (msg != WM_NOTIFY) return false;
  const NMHDR* hdr = reinterpret_cast<NMHDR*>(lp);
  if (hdr->code != TVN_BEGINDRAGA && hdr->code != TVN_BEGINDRAGW) return false;
  if (!m_dragEnabled) return false;
  BeginDrag(reinterpret_cast<const NMTREEVIEWA*>(lp)->itemNew.hItem);
  *result = 0;
  return true;
}

void CBaseTreeCtrl::BeginDrag(HTREEITEM item) {
  m_dragItem = item;
  m_dropTarget = nullptr;
  if (item == nullptr || !CanDrag(item)) return;
  // CreateDragImage may give no image; the drag still goes ahead with mouse capture, and every
  // image call is guarded on m_dragImage.
  m_dragImage.Attach(CreateDragImage(item), true);
  m_dragging = 1;
  if (m_dragImage.Get() != nullptr) {
    ::ImageList_BeginDrag(m_dragImage, 0, -15, -15);
    POINT pt;
    ::GetCursorPos(&pt);
    ::ImageList_DragEnter(nullptr, pt.x, pt.y);
  }
  ::SetCapture(m_hWnd);
}

void CBaseTreeCtrl::EndDrag() {
  m_dragging = 0;
  if (m_dragImage.Get() != nullptr) {
    ::ImageList_DragLeave(nullptr);
    ::ImageList_EndDrag();
  }
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_dragImage.DeleteImageList();
  // Clears any drop highlight left by the mouse-move tracking.
  Select(nullptr, TVGN_DROPHILITE);
}

LRESULT CBaseTreeCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_UI_MESSAGE) return HandleUiMessage(wp, lp);
  if (msg == WM_MOUSEMOVE && m_dragging) {
    // The default handling runs first; the drag tracking then works from the same client point.
    LRESULT r = CTreeCtrl::WindowProc(msg, wp, lp);
    POINT pt = PointFromLParam(lp);
    POINT screen = pt;
    ::ClientToScreen(m_hWnd, &screen);
    if (m_dragImage.Get() != nullptr) ::ImageList_DragMove(screen.x, screen.y);
    HTREEITEM over = HitTest(pt);
    if (over != nullptr && CanDropOn(over)) {
      // The drag image is hidden while the highlight changes, so the tree can repaint the
      // highlight beneath it.
      if (m_dragImage.Get() != nullptr) ::ImageList_DragShowNolock(FALSE);
      Select(over, TVGN_DROPHILITE);
      m_dropTarget = over;
      if (m_dragImage.Get() != nullptr) ::ImageList_DragShowNolock(TRUE);
    } else if (m_dropTarget != nullptr) {
      // Over no item, or one that refuses: a release here drops nowhere.
      Select(nullptr, TVGN_DROPHILITE);
      m_dropTarget = nullptr;
    }
    return r;
  }
  if (msg == WM_LBUTTONUP && m_dragging) {
    LRESULT r = CTreeCtrl::WindowProc(msg, wp, lp);
    // EndDrag clears only the image and the capture; the dragged item and the target are read
    // afterwards, and m_dropTarget is reset so the next drag starts empty.
    EndDrag();
    HTREEITEM dragged = m_dragItem, target = m_dropTarget;
    m_dropTarget = nullptr;
    // Released where no item took the drop: nothing moves.
    if (target == nullptr || dragged == nullptr) return r;
    // A drop onto the dragged item itself, or onto any of its descendants, is refused, since the
    // copy would go under the item about to be deleted.
    for (HTREEITEM up = target; up != nullptr; up = GetParentItem(up))
      if (up == dragged) return r;
    Expand(target, TVE_EXPAND);
    std::string text;
    int image = 0, selImage = 0;
    LPARAM data = 0;
    // Text is read with a 256-character limit; the copy carries the text, both images and the
    // data.
    GetItem(dragged, &text, &image, &selImage, &data, 256);
    // OnDrop can refuse after the target has already been expanded; nothing is then inserted or
    // deleted.
    if (!OnDrop(dragged, target)) return r;
    HTREEITEM moved = InsertItem(text.c_str(), image, selImage, target, TVI_LAST, data);
    DeleteItem(dragged);
    Select(moved, TVGN_CARET);
    return r;
  }
  // A capture change whose new owner is this window keeps the drag going; any other cancel or
  // capture loss ends it with no move.
  if ((msg == WM_CANCELMODE || msg == WM_CAPTURECHANGED) && m_dragging &&
      !(msg == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lp) == m_hWnd)) {
    EndDrag();
    m_dropTarget = nullptr;
  }
  return CTreeCtrl::WindowProc(msg, wp, lp);
}
