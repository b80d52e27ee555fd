/*
 * Records each anchored control's edges as offsets from percentage points of the parent's client
 * area, measured when the control is anchored. Arrange recomputes the positions from the current
 * client size, moves the changed controls in one deferred batch and then repaints the flagged
 * ones. In replace mode, Add overwrites a control's earlier record; otherwise records accumulate
 * and are applied in order.
 */
#include "controls/dialogs/LayoutAnchor.h"
#include <cctype>
#include <string>

namespace {
std::string UpperClassName(HWND hwnd) {
  char name[64] = {};
  ::GetClassNameA(hwnd, name, sizeof(name));
  std::string s = name;
  // Upper-casing makes the class-name comparisons case-insensitive; names over 63 characters are
  // truncated.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

RECT ChildRect(HWND parent, HWND child) {
  RECT rc = {};
  ::GetWindowRect(child, &rc);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}
}  // namespace

void CAnchorLayout::Add(HWND parent, HWND control, AnchorPoint topLeft, AnchorPoint bottomRight) {
  if (control == nullptr) return;
  LayoutAnchor a;
  a.hwnd = control;
  a.inUse = m_replaceSame ? 1 : 0;
  std::string cls = UpperClassName(control);
  LONG style = ::GetWindowLongA(control, GWL_STYLE);
  // Check boxes, radio buttons and group boxes paint over their neighbours
  // while they move.
  if (cls == "BUTTON" && (style & 7) != 0) ::SetWindowLongA(control, GWL_STYLE, style | WS_CLIPSIBLINGS);
  a.isListBox = cls == "LISTBOX" ? 1 : 0;
  // Static controls with a style value below 3 or with SS_CENTERIMAGE are repainted after moving.
  if (cls == "STATIC" && ((style & 0x1F) < 3 || (style & SS_CENTERIMAGE) != 0)) a.repaint = 1;

  RECT client = {};
  ::GetClientRect(parent, &client);
  int w = client.right, h = client.bottom;
  RECT rc = ChildRect(parent, control);
  // With no bottom-right point, both corners follow the top-left point, so the control keeps its
  // size.
  if (bottomRight.x == AnchorNone.x && bottomRight.y == AnchorNone.y) bottomRight = topLeft;
  a.topLeft = topLeft;
  a.bottomRight = bottomRight;
  // With a client width of 400, x at 100 and left at 350, the offset is -50; at width 600 the left
  // edge becomes 550. Integer division truncates.
  a.topLeftOffset = {rc.left - w * topLeft.x / 100, rc.top - h * topLeft.y / 100};
  a.bottomRightOffset = {rc.right - w * bottomRight.x / 100, rc.bottom - h * bottomRight.y / 100};

  if (m_replaceSame) {
    for (LayoutAnchor& r : m_records)
      if (r.hwnd == control) {
        r = a;
        return;
      }
  }
  m_records.push_back(a);
}

void CAnchorLayout::Arrange(HWND parent) {
  RECT client = {};
  ::GetClientRect(parent, &client);
  int w = client.right, h = client.bottom;
  // If the batch cannot be started, or DeferWindowPos fails and returns null, the remaining
  // controls are moved one by one.
  HDWP dwp = ::BeginDeferWindowPos(static_cast<int>(m_records.size()));
  for (LayoutAnchor& r : m_records) {
    if (m_replaceSame && !r.inUse) continue;
    if (!::IsWindow(r.hwnd)) continue;
    RECT now = ChildRect(parent, r.hwnd);
    RECT to = {w * r.topLeft.x / 100 + r.topLeftOffset.x, h * r.topLeft.y / 100 + r.topLeftOffset.y,
               w * r.bottomRight.x / 100 + r.bottomRightOffset.x,
               h * r.bottomRight.y / 100 + r.bottomRightOffset.y};
    if (::EqualRect(&now, &to)) continue;
    if (r.isListBox) {
      // A list box scrolled sideways to its end shifts its text when it
      // widens: it must be repainted whole.
      r.repaint = 0;
      int limit = static_cast<int>(::SendMessageA(r.hwnd, LB_GETHORIZONTALEXTENT, 0, 0));
      int pos = ::GetScrollPos(r.hwnd, SB_HORZ);
      int widthChange = (to.right - to.left) - (now.right - now.left);
      // Extent 500, position 450 and widening by 100 give 450 > 400, so the list box is repainted.
      if (limit > 0 && pos > limit - widthChange) r.repaint = 1;
    }
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (dwp != nullptr)
      dwp = ::DeferWindowPos(dwp, r.hwnd, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
                             flags);
    else
      ::SetWindowPos(r.hwnd, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top, flags);
  }
  if (dwp != nullptr) ::EndDeferWindowPos(dwp);
  // Repainting runs after EndDeferWindowPos, so controls draw at their new places.
  for (const LayoutAnchor& r : m_records) {
    if ((m_replaceSame && !r.inUse) || !r.repaint || !::IsWindow(r.hwnd)) continue;
    ::InvalidateRect(r.hwnd, nullptr, TRUE);
    ::UpdateWindow(r.hwnd);
  }
}
