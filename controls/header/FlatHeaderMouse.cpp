// The mouse side of CFlatHeaderCtrl: which dividers may be dragged, linked
// and fixed resizing, click to sort, and reordering by drag and drop.
#include <algorithm>
#include <vector>

#include "controls/header/FlatHeaderCtrl.h"
#include "controls/header/HeaderDragWnds.h"
#include "core/ChangedFlags.h"

namespace {
// The item being adjusted by OnItemChanging (-1 idle): the width it writes
// to a neighbour comes back as that neighbour's own change notification.
int g_adjustingItem = -1;

// The header whose column drag Escape cancels (one UI thread).
CFlatHeaderCtrl* g_dragHeader = nullptr;
HHOOK g_escapeHook = nullptr;

// Keyboard hook for the current thread. On an Escape key-down while the watched header is still
// dragging, it cancels the drag and returns 1, so the key goes no further. Every other key and
// state is passed on to the next hook.
LRESULT CALLBACK EscapeHook(int code, WPARAM wp, LPARAM lp) {
  // Bit 31 clear: the key goes down.
  if (code == HC_ACTION && wp == VK_ESCAPE && (lp & 0x80000000) == 0 && g_dragHeader != nullptr &&
      g_dragHeader->IsDragging()) {
    g_dragHeader->CancelDrag();
    return 1;
  }
  return ::CallNextHookEx(g_escapeHook, code, wp, lp);
}

// The last header to call this becomes the one Escape cancels. The hook is installed only when
// none exists, so a second drag just switches the header.
void WatchEscape(CFlatHeaderCtrl* header) {
  g_dragHeader = header;
  if (g_escapeHook == nullptr)
    g_escapeHook = ::SetWindowsHookExA(WH_KEYBOARD, &EscapeHook, nullptr, ::GetCurrentThreadId());
}

// Only the header currently watched may remove the hook. A call from any other header is ignored
// and leaves the watched drag cancellable.
void StopWatchingEscape(CFlatHeaderCtrl* header) {
  if (g_dragHeader != header) return;
  g_dragHeader = nullptr;
  if (g_escapeHook != nullptr) ::UnhookWindowsHookEx(g_escapeHook);
  g_escapeHook = nullptr;
}

// GetKeyState sets the high bit while the key is down, which makes the SHORT result negative.
bool ShiftHeld() {
  return ::GetKeyState(VK_SHIFT) < 0;
}
}  // namespace

// Caches the hit point, flags and item for the WM_SETCURSOR and WM_LBUTTONDOWN that follow. It
// also decides whether the divider under the cursor may be dragged.
LRESULT CFlatHeaderCtrl::OnNcHitTest(WPARAM wp, LPARAM lp) {
  // While a press is in progress the pressed column stays the hot one,
  // whoever hit-tests the window meanwhile.
  if (m_buttonDown && ::GetCapture() == m_hWnd) return Default(WM_NCHITTEST, wp, lp);
  POINT pt = PointFromLParam(lp);
  ::ScreenToClient(m_hWnd, &pt);
  HDHITTESTINFO info = {};
  info.pt = pt;
  HitTest(&info);
  m_hitPoint = pt;
  m_hitFlags = info.flags;
  m_hitItem = info.iItem;
  m_hotColumn = info.iItem;
  m_resizeAllowed = 0;
  if (m_hotColumn >= 0 && m_hotColumn < GetRecordCount()) {
    m_hotPosition = OrderOf(m_hotColumn);
    const DWORD flags = m_records[m_hotColumn].flags;
    // A fixed column's divider needs a column FindResizableColumn can hand the change to. In
    // linked mode (Shift held or auto fit), the divider is refused when the hot column, or the
    // column it hands to, is the one found for the last display position.
    int allowed = !(flags & kHeaderNoDivider);
    if (allowed && (flags & kHeaderFixedWidth)) allowed = FindResizableColumn(m_hotColumn) >= 0;
    if (allowed && (ShiftHeld() || m_autoFit)) {
      const int last = FindResizableColumn(OrderToIndex(GetItemCount() - 1));
      allowed = last != m_hotColumn && last != FindResizableColumn(m_hotColumn);
    }
    m_resizeAllowed = allowed;
  } else {
    // Items without a record get no hot column, so pressing them gets no sort, drag or tracking
    // from this class.
    m_hotColumn = -1;
  }
  UpdateToolRect();
  return Default(WM_NCHITTEST, wp, lp);
}

LRESULT CFlatHeaderCtrl::OnSetCursor(WPARAM wp, LPARAM lp) {
  // A divider that may not be dragged shows the plain arrow. Returning TRUE keeps the system from
  // setting its split cursor.
  if ((m_hitFlags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) && !m_resizeAllowed) {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
  }
  return Default(WM_SETCURSOR, wp, lp);
}

LRESULT CFlatHeaderCtrl::OnLButtonDown(WPARAM wp, LPARAM lp) {
  const POINT pt = PointFromLParam(lp);
  m_downKeys = wp;
  m_downPt = m_mousePt = m_prevPt = pt;
  if (m_hotColumn < 0) return Default(WM_LBUTTONDOWN, wp, lp);
  m_buttonDown = 1;
  m_pressHitFlags = m_hitFlags;
  // Snapshots the pressed item's attributes, caption and record. The drag image and drag
  // notifications use this copy, not the live item.
  ReadItem(m_hotColumn, &m_pressedItem, m_pressedText, sizeof(m_pressedText));
  m_pressedRecord = m_hotColumn < GetRecordCount() ? m_records[m_hotColumn] : HeaderItemRecord();
  if (m_hitFlags & HHT_ONHEADER) {
    RECT rc = {};
    GetItemRect(m_hotColumn, &rc);
    ::InvalidateRect(m_hWnd, &rc, FALSE);
    m_pressed = 1;
  }
  // Presses off a divider go to the system. A forbidden divider is swallowed so the system never
  // starts its own tracking.
  if (!(m_hitFlags & (HHT_ONDIVIDER | HHT_ONDIVOPEN))) return Default(WM_LBUTTONDOWN, wp, lp);
  if (!m_resizeAllowed) return 0;

  int column = m_hotColumn;
  // For a fixed column, the limits are those of the column that actually changes width.
  if (m_records[m_hotColumn].flags & kHeaderFixedWidth) column = FindResizableColumn(m_hotColumn);
  HeaderItemRecord rec;
  GetItemEx(column, &rec);
  const int width = GetItemWidth(column);
  // Room to the left keeps at least 10 pixels (or minWidth) plus one. For example, width 100 with
  // no minimum gives 89. With no maximum, the room to the right is 16384 - 100 = 16284.
  int leftRoom = width - std::max(rec.minWidth, 10) - 1;
  int rightRoom = MaxOf(rec) - width;
  // In linked mode, the first non-fixed column to the right gives and takes the same pixels. Its
  // own limits therefore narrow both rooms, for example a neighbour of 50 with no minimum allows
  // only 40 to the right.
  if (m_autoFit || (wp & MK_SHIFT)) {
    m_linked = 1;
    const int n = GetItemCount();
    for (int pos = m_hotPosition + 1; pos < n; ++pos) {
      const int i = OrderToIndex(pos);
      if (i < 0 || i >= GetRecordCount() || (m_records[i].flags & kHeaderFixedWidth)) continue;
      const int w = GetItemWidth(i);
      rightRoom = std::min(rightRoom, w - std::max(m_records[i].minWidth, 10));
      leftRoom = std::min(leftRoom, MaxOf(m_records[i]) - w - 1);
      break;
    }
  }
  leftRoom = std::max(leftRoom, 0);
  rightRoom = std::max(rightRoom, 0);
  // The cursor is clipped to a band around the press point. For example, a press at screen x 500
  // with rooms 89 and 40 gives x 411 to 540 inclusive, as high as the item. When both rooms are 0
  // the cursor is left free.
  if (leftRoom != 0 || rightRoom != 0) {
    RECT rc = {};
    GetItemRect(m_hotColumn, &rc);
    POINT screen = pt;
    ::ClientToScreen(m_hWnd, &screen);
    POINT corner = {rc.left, rc.top};
    ::ClientToScreen(m_hWnd, &corner);
    RECT clip = {screen.x - leftRoom, corner.y, screen.x + rightRoom + 1, corner.y + (rc.bottom - rc.top)};
    ::ClipCursor(&clip);
  }
  // Tracking makes OnItemChanging act on width changes and OnMouseMove defer to the system.
  m_tracking = 1;
  return Default(WM_LBUTTONDOWN, wp, lp);
}

LRESULT CFlatHeaderCtrl::OnItemChanging(const NMHEADERA* nm) {
  // While neighbour widths are being written, only changes to the item being adjusted are refused.
  // The neighbours' own notifications pass.
  if (g_adjustingItem != -1) return nm->iItem == g_adjustingItem;
  if (!m_tracking || nm->pitem == nullptr || !(nm->pitem->mask & HDI_WIDTH)) return 0;
  const bool fixed = m_hotColumn >= 0 && m_hotColumn < GetRecordCount() &&
                     (m_records[m_hotColumn].flags & (kHeaderFixedWidth | kHeaderNoDivider));
  if (!m_linked && !fixed) return 0;
  g_adjustingItem = nm->iItem;
  // Works from the mouse movement since the previous notification rather than the width proposed
  // in nm. m_prevPt is advanced at once so the next notification measures from here.
  const int x = m_mousePt.x, prev = m_prevPt.x;
  m_prevPt = m_mousePt;
  if (x != prev) {
    const int n = GetItemCount();
    if (m_linked) {
      for (int pos = m_hotPosition + 1; pos < n; ++pos) {
        const int i = OrderToIndex(pos);
        if (i < 0 || i >= GetRecordCount() || (m_records[i].flags & (kHeaderFixedWidth | kHeaderNoDivider)))
          continue;
        // The neighbour moves by the opposite amount. For example, a mouse move from 200 to 206
        // grows the hot column by 6 and shrinks this one by 6, keeping the total width.
        SetItemWidth(i, GetItemWidth(i) + (prev - x));
        break;
      }
    }
    // A fixed hot column keeps its width, because returning 1 refuses the system's change. The
    // column FindResizableColumn names takes the movement instead.
    if (fixed) {
      const int i = FindResizableColumn(m_hotColumn);
      if (i >= 0) SetItemWidth(i, GetItemWidth(i) + (x - prev));
    }
  }
  g_adjustingItem = -1;
  return fixed ? 1 : 0;
}

LRESULT CFlatHeaderCtrl::OnMouseMove(WPARAM wp, LPARAM lp) {
  const POINT pt = PointFromLParam(lp);
  m_mousePt = pt;
  // The tooltip sees moves only while no press is in progress.
  if (m_toolTip.IsWindow() && !m_buttonDown) {
    MSG msg = {m_hWnd, WM_MOUSEMOVE, wp, lp, 0, {}};
    m_toolTip.RelayEvent(&msg);
  }
  if (!m_buttonDown || !(m_downKeys & MK_LBUTTON) || m_hotColumn < 0) return Default(WM_MOUSEMOVE, wp, lp);
  if (m_tracking) return Default(WM_MOUSEMOVE, wp, lp);
  // Presses that began on a divider or outside an item body neither drag nor reach the system.
  if (!(m_pressHitFlags & HHT_ONHEADER)) return 0;

  if (m_dragging) {
    POINT screen = pt;
    ::ClientToScreen(m_hWnd, &screen);
    if (m_dragWnd != nullptr) {
      RECT rc = {};
      m_dragWnd->GetWindowRect(&rc);
      const int w = rc.right - rc.left, h = rc.bottom - rc.top;
      ::SetWindowPos(m_dragWnd->m_hWnd, nullptr, screen.x - w / 2, screen.y - h / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HDHITTESTINFO info = {};
    info.pt = pt;
    HitTest(&info);
    int candidate = -1;
    LPCSTR cursor = IDC_ARROW;
    HINSTANCE cursorModule = nullptr;
    if (info.iItem >= 0 && (info.flags & (HHT_ONHEADER | HHT_ONDIVIDER | HHT_ONDIVOPEN))) {
      RECT rc = {};
      GetItemRect(info.iItem, &rc);
      // The drop position is the item's order, plus 1 on its right half. For example, position 2
      // spanning 100 to 200 with x 160 gives 3.
      candidate = OrderOf(info.iItem) + (pt.x > (rc.left + rc.right) / 2 ? 1 : 0);
      m_dropKind = kDropOnHeader;
    } else if (m_pressedRecord.flags & kHeaderNoDragOut) {
      cursor = IDC_NO;
      m_dropKind = kDropNotAllowed;
    } else if (m_dropTarget != nullptr && ::PtInRect(&m_dropTargetRect, screen)) {
      m_dropKind = kDropOnTarget;
    } else {
      if (m_dragOutCursor != 0) {
        cursor = MAKEINTRESOURCEA(m_dragOutCursor);
        cursorModule = GetResourceInstance();
      } else {
        cursor = IDC_NO;
      }
      m_dropKind = kDropOutside;
    }
    HCURSOR shape = ::LoadCursorA(cursorModule, cursor);
    ::SetCursor(shape != nullptr ? shape : ::LoadCursor(nullptr, IDC_NO));
    const int own = OrderOf(m_hotColumn);
    // Dropping at the column's own position or just after it would change nothing, so no marker is
    // shown. For example, own position 2 hides both 2 and 3.
    if (candidate == own || candidate == own + 1) candidate = -1;
    if (candidate != m_dropPos) ShowDropMarker(FALSE, candidate);
    return 0;
  }
  // A drag starts only for HDS_DRAGDROP headers, once the pointer leaves the system drag rectangle
  // around the press point.
  if (::GetWindowLongA(m_hWnd, GWL_STYLE) & HDS_DRAGDROP) {
    const int cx = ::GetSystemMetrics(SM_CXDRAG), cy = ::GetSystemMetrics(SM_CYDRAG);
    const RECT still = {m_downPt.x - cx, m_downPt.y - cy, m_downPt.x + cx, m_downPt.y + cy};
    if (!::PtInRect(&still, pt)) BeginDrag();
  }
  return 0;
}

LRESULT CFlatHeaderCtrl::NotifyParentDrag(int code, int button) {
  NMHEADERA nm = {};
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
  nm.hdr.code = static_cast<UINT>(code);
  nm.iItem = m_hotColumn;
  nm.iButton = button;
  nm.pitem = &m_pressedItem;
  return ::SendMessageA(::GetParent(m_hWnd), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// When the parent answers HDN_BEGINDRAG with non-zero, the header only captures the mouse. It
// builds no drag image and takes no drop target rectangle.
void CFlatHeaderCtrl::BeginDrag() {
  if (NotifyParentDrag(HDN_BEGINDRAG, 1) != 0) {
    ::SetCapture(m_hWnd);
    m_dragging = 1;
    WatchEscape(this);
    return;
  }
  RECT rc = {};
  GetItemRect(m_hotColumn, &rc);
  POINT a = {rc.left, rc.top}, b = {rc.right, rc.bottom};
  ::ClientToScreen(m_hWnd, &a);
  ::ClientToScreen(m_hWnd, &b);
  const RECT screen = {a.x, a.y, b.x, b.y};
  // The image covers the column's screen rectangle. If it cannot be created, the drag goes on
  // without an image.
  m_dragWnd = new CDragWnd(this, m_hotColumn, &m_pressedItem);
  if (!m_dragWnd->Create(screen)) {
    delete m_dragWnd;
    m_dragWnd = nullptr;
  }
  m_dropTargetRect = {};
  // The target rectangle is read once, and only when the target and its parent are visible.
  // Otherwise it stays empty and no target drop can occur.
  if (m_dropTarget != nullptr && ::IsWindowVisible(m_dropTarget) &&
      ::IsWindowVisible(::GetParent(m_dropTarget)))
    ::GetWindowRect(m_dropTarget, &m_dropTargetRect);
  ::SetCapture(m_hWnd);
  m_dragging = 1;
  m_pressed = 0;
  WatchEscape(this);
  Invalidate();
}

// Undoes BeginDrag: destroys the image, releases the capture and the Escape hook, and removes the
// drop marker.
void CFlatHeaderCtrl::EndDrag() {
  if (m_dragWnd != nullptr) m_dragWnd->DestroyWindow();
  m_dragWnd = nullptr;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_dragging = 0;
  StopWatchingEscape(this);
  ShowDropMarker(FALSE, -1);
  Invalidate();
}

// With wp non-zero, lp is a screen point converted to a position as in OnMouseMove; with wp zero,
// lp is the position itself. Out-of-range positions remove the marker and store -1.
LRESULT CFlatHeaderCtrl::ShowDropMarker(WPARAM wp, LPARAM lp) {
  int pos = -1;
  if (wp != 0) {
    POINT pt = PointFromLParam(lp);
    ::ScreenToClient(m_hWnd, &pt);
    HDHITTESTINFO info = {};
    info.pt = pt;
    HitTest(&info);
    if (info.iItem >= 0) {
      RECT rc = {};
      GetItemRect(info.iItem, &rc);
      pos = OrderOf(info.iItem) + (pt.x > (rc.left + rc.right) / 2 ? 1 : 0);
    }
  } else {
    pos = static_cast<int>(lp);
  }
  const int n = GetItemCount();
  m_dropPos = pos;
  if (pos < 0 || pos > n + 1) {
    if (m_dropWnd != nullptr) m_dropWnd->DestroyWindow();
    m_dropWnd = nullptr;
    m_dropPos = -1;
    return pos;
  }
  RECT client = {};
  GetClientRect(&client);
  if (m_dropWnd == nullptr) {
    m_dropWnd = new CDropWnd(m_dropColor);
    // The marker is created on first use with the client height. If creation fails, the position
    // is kept but no marker is shown.
    if (!m_dropWnd->Create(client.bottom - client.top)) {
      delete m_dropWnd;
      m_dropWnd = nullptr;
      return pos;
    }
  }
  RECT rc = {};
  int x = 0;
  // Position n or beyond puts the marker at the last item's right edge. Any other position puts it
  // one pixel left of that position's left edge.
  if (pos >= n) {
    GetItemRect(OrderToIndex(n - 1), &rc);
    x = rc.right;
  } else {
    GetItemRect(OrderToIndex(pos), &rc);
    x = rc.left - 1;
  }
  POINT at = {x, (client.top + client.bottom) / 2};
  ::ClientToScreen(m_hWnd, &at);
  m_dropWnd->MoveTo(at.x, at.y);
  return pos;
}

LRESULT CFlatHeaderCtrl::OnLButtonUp(WPARAM wp, LPARAM lp) {
  m_downKeys = wp;
  m_mousePt = PointFromLParam(lp);
  m_pressed = 0;
  ::ClipCursor(nullptr);
  if (m_buttonDown && m_hotColumn >= 0 && (m_pressHitFlags & HHT_ONHEADER)) {
    if (!m_dragging) {
      // A click on the sort column flips the direction, non-zero to 0 and 0 to 1. A click on
      // another column keeps the current direction.
      const int direction = m_hotColumn == m_sortColumn ? (m_sortDirection != 0 ? 0 : 1) : m_sortDirection;
      SetSortColumn(m_hotColumn, direction, true);
      RECT rc = {};
      GetItemRect(m_hotColumn, &rc);
      ::InvalidateRect(m_hWnd, &rc, FALSE);
    } else {
      if (NotifyParentDrag(HDN_ENDDRAG, 0) == 0 && m_dropPos >= 0) {
        const int n = GetItemCount();
        std::vector<int> order(n);
        GetOrderArray(order.data(), n);
        const int from = OrderOf(m_hotColumn);
        // Removing the column first shifts later positions down by one. For example, order A B C
        // D, dragging A (from 0) to position 3 gives to 2 and then B C A D.
        const int to = m_dropPos > from ? m_dropPos - 1 : m_dropPos;
        if (from >= 0 && from < n) {
          order.erase(order.begin() + from);
          order.insert(order.begin() + std::min(to, n - 1), m_hotColumn);
          SetOrderArray(order.data(), n);
        }
        Invalidate();
      }
      EndDrag();
      SetColumnsChanged(1, 1);
    }
  }
  m_buttonDown = 0;
  // Set only around the default handling of the button release.
  m_inButtonUp = 1;
  LRESULT r = Default(WM_LBUTTONUP, wp, lp);
  m_inButtonUp = 0;
  if (m_tracking) SetColumnsChanged(1, 1);
  m_tracking = m_linked = 0;
  return r;
}

// Clears the press, so the coming button release neither reorders nor sorts.
void CFlatHeaderCtrl::CancelDrag() {
  if (!m_dragging) return;
  m_downKeys = 0;
  m_buttonDown = 0;
  m_pressed = 0;
  EndDrag();
}
