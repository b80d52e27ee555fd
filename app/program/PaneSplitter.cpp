/*
 * Lays out two or three panes inside a static child window that takes them as its own children,
 * split by a vertical bar, a horizontal bar or both. When both splits are on, the horizontal split
 * divides the right pane's rectangle. Create records the panes and minimums, loads the remembered
 * bottom-pane heights and sets up each split from profile values. WM_SIZE lays the panes out again
 * from the stored left width and bottom height, and WM_DESTROY writes them back. A drag starts on
 * a bar, draws an inverted bar over the parent that each move erases and redraws, and moves the
 * panes only at button-up; Escape or a lost capture cancels it.
 */
#include "app/program/PaneSplitter.h"

#include <cstdio>
#include "framework/App.h"

namespace {
// Profile values beyond this are taken as damaged and replaced by defaults.
constexpr int kLargestStoredSize = 100000;

bool IsEmpty(const RECT& rc) {
  return rc.right <= rc.left || rc.bottom <= rc.top;
}

// Without an application object nothing is read and the fallback stands.
int ReadProfile(const char* key, int fallback) {
  CWinApp* app = GetApp();
  if (app == nullptr) return fallback;
  return static_cast<int>(app->GetProfileInt(CPaneSplitter::kProfileSection, key, fallback));
}

void WriteProfile(const char* key, int value) {
  if (CWinApp* app = GetApp()) app->WriteProfileInt(CPaneSplitter::kProfileSection, key, value);
}

// A stored pane size: negative or absurd values give the default.
int SaneSize(int value, int fallback) {
  return value < 0 || value > kLargestStoredSize ? fallback : value;
}
}  // namespace

// x is the bar's centre; the panes leave a gap of w starting at x - w/2, while the bar rectangle
// used for hit tests spans 2w. With area 0..400, x 100 and w 6: bar 94..106, left 0..97, right
// 103..400, position 97, which is the left pane's width. Adding w/2 back to the position gives x
// again, as the setup and RecalcLayout do.
CPaneSplitter::VerticalLayout CPaneSplitter::LayVertical(const RECT& area, int x, int w) {
  VerticalLayout l;
  l.bar = RECT{x - w, area.top, x + w, area.bottom};
  l.left = RECT{area.left, area.top, x - w / 2, area.bottom};
  l.right = RECT{l.left.right + w, area.top, area.right, area.bottom};
  l.position = l.left.right - l.left.left;
  return l;
}

// Mirrors LayVertical, measured from the bottom. With area 0..300, y 200 and w 6: bar 194..206,
// bottom 203..300, top 0..197, position 97, which is the bottom pane's height; 300 - 3 - 97 gives
// y again.
CPaneSplitter::HorizontalLayout CPaneSplitter::LayHorizontal(const RECT& area, int y, int w) {
  HorizontalLayout l;
  l.bar = RECT{area.left, y - w, area.right, y + w};
  l.bottom = RECT{area.left, y + w / 2, area.right, area.bottom};
  l.top = RECT{area.left, area.top, area.right, l.bottom.top - w};
  l.position = l.bottom.bottom - l.bottom.top;
  return l;
}

int CPaneSplitter::ClampLine(int value, int low, int high, int minLow, int minHigh) {
  // A window too small for both minimums favours the low side's minimum.
  if (value > high - minHigh) value = high - minHigh;
  // Example: low 0, high 100, both minimums 60. A value of 80 is first lowered to 40, then raised
  // to 60, so only the high side ends up below its minimum.
  if (value < low + minLow) value = low + minLow;
  return value;
}

// Creates the static with SS_NOTIFY so that it takes mouse messages rather than passing them
// through. It stores the pane pair as left/right or top/bottom by the kSplitVertical bit and takes
// the panes as children. It loads the slot heights before any setup, because SetupHorizontalSplit
// prefers the current slot's remembered height.
bool CPaneSplitter::Create(DWORD style, DWORD windowStyle, const RECT& rc, HWND parent, UINT id, HWND pane1,
                           HWND pane2, int min1, int min2) {
  CreateArgs a;
  a.className = "STATIC";
  a.style = windowStyle | WS_CHILD | SS_NOTIFY | WS_CLIPCHILDREN;
  a.x = rc.left;
  a.y = rc.top;
  a.cx = rc.right - rc.left;
  a.cy = rc.bottom - rc.top;
  a.parent = parent;
  a.id = id;
  if (!CWnd::Create(a)) return false;
  m_style = style;
  m_parent = parent;
  m_id = id;
  if (style & kSplitVertical) {
    m_left = pane1;
    m_right = pane2;
    m_leftMin = min1;
    m_rightMin = min2;
  } else {
    m_top = pane1;
    m_bottom = pane2;
    m_topMin = min1;
    m_bottomMin = min2;
  }
  Adopt(pane1);
  Adopt(pane2);
  LoadBottomHeights();
  if (style & kSplitVertical) SetupVerticalSplit();
  if (style & kSplitHorizontal) SetupHorizontalSplit("HorizSplitPos", m_top, m_bottom, m_topMin, m_bottomMin);
  return true;
}

// Panes must be this window's children, because MovePane places them in this window's client
// coordinates.
void CPaneSplitter::Adopt(HWND pane) {
  if (pane != nullptr && ::GetParent(pane) != m_hWnd) ::SetParent(pane, m_hWnd);
}

// With key "VertSplitPos" and id 1001 this gives "VertSplitPos1001", so splitters with different
// ids keep separate values.
void CPaneSplitter::KeyName(char* out, size_t size, const char* key) const {
  std::snprintf(out, size, "%s%u", key, m_id);
}

RECT CPaneSplitter::Client() const {
  RECT rc = {};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &rc);
  return rc;
}

// With both panes of the vertical split showing, the horizontal split lives in the right pane's
// rectangle; otherwise it uses the whole client area.
RECT CPaneSplitter::HorizontalArea() const {
  if (m_vertOn && !m_leftOnly && !m_rightOnly) return m_rightRc;
  return Client();
}

void CPaneSplitter::MovePane(HWND pane, const RECT& rc) {
  if (pane == nullptr) return;
  ::MoveWindow(pane, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

void CPaneSplitter::FillWith(HWND pane, const RECT& rc) {
  MovePane(pane, rc);
}

int CPaneSplitter::ClampX(int x) const {
  RECT c = Client();
  return ClampLine(x, c.left, c.right, m_leftMin, m_rightMin);
}

int CPaneSplitter::ClampY(int y) const {
  RECT a = HorizontalArea();
  return ClampLine(y, a.top, a.bottom, m_topMin, m_bottomMin);
}

// The default width is twice the left minimum. When only one side is shown, that pane fills the
// client area and no bar is laid out.
void CPaneSplitter::SetupVerticalSplit() {
  char key[64];
  KeyName(key, sizeof(key), "VertSplitPos");
  m_vertOn = true;
  m_vertPos = SaneSize(ReadProfile(key, m_leftMin * 2), m_leftMin * 2);
  RECT c = Client();
  if (m_leftOnly || m_rightOnly) {
    FillWith(m_leftOnly ? m_left : m_right, c);
    return;
  }
  // The stored width stands as it is, even below the minimum: the next drag
  // raises it.
  LayoutVerticalAt(c.left + kBarWidth / 2 + m_vertPos);
}

// A null key keeps the previous key. The bottom height comes from the current slot when it holds 1
// or more, from the derivation below when it holds -1, and otherwise from the profile, or twice
// the bottom minimum.
void CPaneSplitter::SetupHorizontalSplit(const char* key, HWND top, HWND bottom, int topMin, int bottomMin) {
  if (key != nullptr) std::snprintf(m_horizKey, sizeof(m_horizKey), "%s", key);
  m_top = top;
  m_bottom = bottom;
  m_topMin = topMin;
  m_bottomMin = bottomMin;
  Adopt(top);
  Adopt(bottom);
  m_horizOn = true;
  char name[96];
  KeyName(name, sizeof(name), m_horizKey);
  int height = SaneSize(ReadProfile(name, m_bottomMin * 2), m_bottomMin * 2);
  const RECT area = HorizontalArea();
  const int remembered = m_heights[m_bottomIndex];
  // Example: area 0..300, top minimum 50, bar 6, slot -1. The height is 300 + 50 - 3 = 347, so y =
  // 300 - 3 - 347 = -50, which ClampY raises to 50.
  if (remembered >= 1) {
    height = remembered;
  } else if (remembered == -1) {
    // Leaves the top pane only its minimum once clamped.
    height = (area.bottom - area.top) + m_topMin - kBarWidth / 2;
  }
  const int y = ClampY(area.bottom - kBarWidth / 2 - height);
  if (!m_bottomHidden) {
    LayoutHorizontalAt(y);
    return;
  }
  // Hidden: the top pane fills the area; the bottom pane's place is kept
  // for when it is shown again.
  HorizontalLayout l = LayHorizontal(area, y);
  // m_bottomRc keeps the laid-out size, so that ShowBottomPane can restore this height.
  m_bottomRc = l.bottom;
  m_horizPos = l.position;
  FillWith(m_top, area);
}

void CPaneSplitter::LayoutVerticalAt(int x) {
  VerticalLayout l = LayVertical(Client(), x);
  m_vBar = l.bar;
  m_leftRc = l.left;
  m_rightRc = l.right;
  m_vertPos = l.position;
  MovePane(m_left, m_leftRc);
  // With the horizontal split on, the right pane is placed by LayoutHorizontalAt inside m_rightRc
  // instead.
  if (!m_horizOn) MovePane(m_right, m_rightRc);
}

void CPaneSplitter::LayoutHorizontalAt(int y) {
  HorizontalLayout l = LayHorizontal(HorizontalArea(), y);
  m_hBar = l.bar;
  m_topRc = l.top;
  m_bottomRc = l.bottom;
  m_horizPos = l.position;
  MovePane(m_top, m_topRc);
  MovePane(m_bottom, m_bottomRc);
}

// Lays out from stored sizes rather than bar coordinates, so a resize keeps the left width and
// bottom height and gives the change to the other pane. The vertical split comes first because
// HorizontalArea reads m_rightRc.
void CPaneSplitter::RecalcLayout() {
  if (m_hWnd == nullptr) return;
  RECT c = Client();
  if (m_vertOn) {
    if (m_leftOnly || m_rightOnly) {
      m_vBar = RECT{};
      FillWith(m_leftOnly ? m_left : m_right, c);
    } else {
      LayoutVerticalAt(c.left + kBarWidth / 2 + m_vertPos);
    }
  }
  if (m_horizOn) {
    const RECT area = HorizontalArea();
    if (m_bottomHidden || m_bottom == nullptr) {
      m_hBar = RECT{};
      FillWith(m_top, area);
    } else {
      // The bar keeps the bottom height; it never leaves the area.
      int y = area.bottom - kBarWidth / 2 - m_horizPos;
      if (y < area.top) y = area.top;
      LayoutHorizontalAt(y);
    }
  }
}

// m_hBar is emptied so that no drag can start where the bar was.
void CPaneSplitter::HideBottomPane() {
  if (!m_horizOn || m_bottom == nullptr || m_bottomHidden) return;
  m_bottomHidden = true;
  m_hBar = RECT{};
  ::ShowWindow(m_bottom, SW_HIDE);
  FillWith(m_top, HorizontalArea());
}

void CPaneSplitter::ShowBottomPane() {
  m_bottomHidden = false;
  // Uses the size kept while the pane was hidden, or else the stored height.
  int height = IsEmpty(m_bottomRc) ? m_horizPos : m_bottomRc.bottom - m_bottomRc.top;
  const RECT area = HorizontalArea();
  LayoutHorizontalAt(ClampY(area.bottom - kBarWidth / 2 - height));
  if (m_bottom != nullptr) ::ShowWindow(m_bottom, SW_SHOW);
}

// Returns 0 when the call only hid the current pane (same window, keep nonzero, pane visible), and
// 1 otherwise. An index outside the slots leaves the slot as it was.
int CPaneSplitter::SetBottomPane(HWND window, int keep, int index) {
  HWND old = m_bottom;
  // Keep 0 forgets the current pane for the toggle below, so the window is
  // always shown; the old window is still put away.
  HWND current = keep != 0 ? m_bottom : nullptr;
  if (index >= 0 && index < kBottomSlots) {
    m_prevBottomIndex = m_bottomIndex;
    m_bottomIndex = index;
  }
  if (window != nullptr && window == current && !m_bottomHidden && ::IsWindowVisible(window)) {
    HideBottomPane();
    return 0;
  }
  if (old != nullptr && old != window) {
    ::ShowWindow(old, SW_HIDE);
    ::EnableWindow(old, FALSE);
  }
  if (window != nullptr) {
    ::EnableWindow(window, TRUE);
    ::ShowWindow(window, SW_SHOW);
    Adopt(window);
  }
  if ((m_style & kSplitVertical) && !(m_style & kSplitHorizontal)) {
    m_right = window;
    SetupVerticalSplit();
  }
  if (m_style & kSplitHorizontal) {
    char name[96];
    KeyName(name, sizeof(name), m_horizKey);
    // The current height is written first, because the setup falls back to the profile. A new pane
    // whose slot remembers nothing therefore opens at the old pane's height.
    WriteProfile(name, m_horizPos);
    SetupHorizontalSplit(m_horizKey, m_top, window, m_topMin, m_bottomMin);
  }
  // The setup only records the place of a hidden pane; showing it here lays it out at that height.
  if (m_bottomHidden) ShowBottomPane();
  return 1;
}

void CPaneSplitter::SetBottomHeight(int index, int height) {
  if (index < 0 || index >= kBottomSlots) return;
  m_heights[index] = height;
}

int CPaneSplitter::GetBottomHeight(int index) const {
  return index >= 0 && index < kBottomSlots ? m_heights[index] : 0;
}

// The slot keys carry no id, so all splitters share them. 0 means the slot remembers nothing, and
// the current value is the fallback.
void CPaneSplitter::LoadBottomHeights() {
  for (int i = 0; i < kBottomSlots; ++i) {
    char key[32];
    std::snprintf(key, sizeof(key), "VertSplitPos_%02d", i);
    int value = ReadProfile(key, m_heights[i]);
    // -1 asks for the derived height; other negatives and absurd sizes are
    // damaged values and remember nothing.
    if (value < -1 || value > kLargestStoredSize) value = 0;
    m_heights[i] = value;
  }
}

// An empty rectangle means that split was never laid out, so nothing is written for it. Slots
// holding 0 are skipped, which leaves their stored values as they were.
void CPaneSplitter::SaveProfile() {
  char key[96];
  if (!IsEmpty(m_leftRc)) {
    KeyName(key, sizeof(key), "VertSplitPos");
    WriteProfile(key, m_vertPos);
  }
  if (!IsEmpty(m_bottomRc)) {
    KeyName(key, sizeof(key), m_horizKey);
    WriteProfile(key, m_horizPos);
  }
  for (int i = 0; i < kBottomSlots; ++i) {
    if (m_heights[i] == 0) continue;
    std::snprintf(key, sizeof(key), "VertSplitPos_%02d", i);
    WriteProfile(key, m_heights[i]);
  }
}

// PATINVERT draws with XOR, so a second call at the same line erases the bar. The splitter's
// client origin is turned into the parent's window coordinates because the DC is a window DC.
void CPaneSplitter::DrawDragBar() {
  if (m_parent == nullptr) return;
  RECT parentWindow = {};
  ::GetWindowRect(m_parent, &parentWindow);
  POINT origin = {0, 0};
  ::ClientToScreen(m_hWnd, &origin);
  origin.x -= parentWindow.left;
  origin.y -= parentWindow.top;
  RECT c = Client();
  RECT bar;
  if (m_trackV) {
    bar = RECT{m_dragLine - kBarWidth / 2, c.top, m_dragLine - kBarWidth / 2 + kBarWidth, c.bottom};
  } else {
    const RECT area = HorizontalArea();
    bar = RECT{area.left, m_dragLine - kBarWidth / 2, area.right, m_dragLine - kBarWidth / 2 + kBarWidth};
  }
  ::OffsetRect(&bar, origin.x, origin.y);
  // The parent's window DC without clipping its children: the bar is drawn
  // over the panes.
  HDC dc = ::GetDCEx(m_parent, nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  if (dc == nullptr) return;
  HBRUSH brush = ::CreateSolidBrush(::GetSysColor(COLOR_3DFACE));
  HGDIOBJ old = ::SelectObject(dc, brush);
  ::PatBlt(dc, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, PATINVERT);
  ::SelectObject(dc, old);
  ::DeleteObject(brush);
  ::ReleaseDC(m_parent, dc);
  // This flag tells callers whether an erase is due before the line moves.
  m_dragDrawn = !m_dragDrawn;
}

// The vertical bar wins where both bars overlap. Capture keeps the moves coming outside the
// window, and taking the focus lets Escape reach WindowProc; the old focus is given back when the
// drag ends.
void CPaneSplitter::OnButtonDown(POINT pt) {
  const bool onV = m_vertOn && !IsEmpty(m_vBar) && ::PtInRect(&m_vBar, pt);
  const bool onH = !onV && m_horizOn && !m_bottomHidden && !IsEmpty(m_hBar) && ::PtInRect(&m_hBar, pt);
  if (!onV && !onH) return;
  m_trackV = onV;
  m_trackH = onH;
  m_dragStart = m_dragLast = pt;
  m_dragLine = onV ? (m_vBar.left + m_vBar.right) / 2 : (m_hBar.top + m_hBar.bottom) / 2;
  m_dragDrawn = false;
  DrawDragBar();
  ::SetCapture(m_hWnd);
  m_focusBefore = ::SetFocus(m_hWnd);
  ::SetCursor(::LoadCursorA(nullptr, onV ? IDC_SIZEWE : IDC_SIZENS));
}

void CPaneSplitter::OnMouseMove(POINT pt) {
  if (!IsTracking()) {
    if ((m_vertOn && ::PtInRect(&m_vBar, pt)) || (m_horizOn && !m_bottomHidden && ::PtInRect(&m_hBar, pt)))
      ::SetCursor(::LoadCursorA(nullptr, ::PtInRect(&m_vBar, pt) ? IDC_SIZEWE : IDC_SIZENS));
    return;
  }
  if (m_dragDrawn) DrawDragBar();
  // The line follows the pointer's movement since the last message and is clamped at each step.
  const int line = m_trackV ? m_dragLine + (pt.x - m_dragLast.x) : m_dragLine + (pt.y - m_dragLast.y);
  m_dragLine = m_trackV ? ClampX(line) : ClampY(line);
  m_dragLast = pt;
  DrawDragBar();
}

// The final move and erase come before tracking is cleared. After a vertical drag, RecalcLayout
// places the horizontal split again inside the new right rectangle. After a horizontal drag, the
// height is remembered for the current slot.
void CPaneSplitter::OnButtonUp(POINT pt) {
  if (!IsTracking()) return;
  OnMouseMove(pt);
  if (m_dragDrawn) DrawDragBar();
  const bool vertical = m_trackV;
  m_trackV = m_trackH = false;
  if (vertical) {
    LayoutVerticalAt(ClampX(m_dragLine));
    if (m_horizOn) RecalcLayout();
  } else {
    LayoutHorizontalAt(ClampY(m_dragLine));
    m_heights[m_bottomIndex] = m_horizPos;
  }
  ::ReleaseCapture();
  if (m_focusBefore != nullptr && ::IsWindow(m_focusBefore)) ::SetFocus(m_focusBefore);
}

void CPaneSplitter::CancelDrag() {
  if (!IsTracking()) return;
  if (m_dragDrawn) DrawDragBar();
  m_trackV = m_trackH = false;
  ::ReleaseCapture();
  if (m_focusBefore != nullptr && ::IsWindow(m_focusBefore)) ::SetFocus(m_focusBefore);
}

LRESULT CPaneSplitter::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN: OnButtonDown(PointFromLParam(lp)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(PointFromLParam(lp)); return 0;
    case WM_LBUTTONUP: OnButtonUp(PointFromLParam(lp)); return 0;
    case WM_KEYDOWN:
      if (wp == VK_ESCAPE && IsTracking()) {
        CancelDrag();
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // Losing the mouse mid-drag (another window took it) ends the drag
      // with nothing moved.
      if (IsTracking() && reinterpret_cast<HWND>(lp) != m_hWnd) CancelDrag();
      break;
    case WM_SETCURSOR: {
      POINT pt;
      ::GetCursorPos(&pt);
      ::ScreenToClient(m_hWnd, &pt);
      const bool onV = m_vertOn && ::PtInRect(&m_vBar, pt);
      const bool onH = m_horizOn && !m_bottomHidden && ::PtInRect(&m_hBar, pt);
      if (onV || onH || IsTracking()) {
        ::SetCursor(::LoadCursorA(nullptr, (onV || m_trackV) ? IDC_SIZEWE : IDC_SIZENS));
        // Returning TRUE keeps the default handling from setting the class cursor over the sizing
        // cursor.
        return TRUE;
      }
      break;
    }
    case WM_SIZE: {
      // The default handling runs first; then the panes are placed in the new client size.
      LRESULT r = Default(msg, wp, lp);
      RecalcLayout();
      return r;
    }
    case WM_DESTROY: SaveProfile(); break;
    case WM_COMMAND:
    case WM_NOTIFY: {
      // The panes' own controls and the panes themselves talk to the window
      // that owns the view, as they did before they became our children.
      LRESULT result = 0;
      if (ReflectChildMessage(msg, wp, lp, &result)) return result;
      if (m_parent != nullptr) return ::SendMessageA(m_parent, msg, wp, lp);
      break;
    }
    default: break;
  }
  return CWnd::WindowProc(msg, wp, lp);
}
