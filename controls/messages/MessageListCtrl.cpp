/*
 * A self-drawn list of variable-height text items, each plain, markup or a path, with optional
 * images, check boxes and separators. Items live in m_items in display order and are reached by id
 * through m_idMap. Each id equals the item's position, since AddItem numbers from m_count and
 * RecalcHeights renumbers. Heights are measured from the text at the client width, and their sum
 * is the vertical scroll range. Paint draws every item shifted by the scroll position and stores
 * each item's rectangle, which clicks and invalidation then use.
 */
#include "controls/messages/MessageListCtrl.h"

#include <algorithm>
#include <cstring>
#include <shlwapi.h>

#include "base/SafeText.h"
#include "base/UiMessageCodes.h"
#include "controls/messages/MarkupDraw.h"
#include "framework/MemDC.h"

namespace {
const char kClassName[] = "TarnwickMessageList";

bool RegisterListClass() {
  WNDCLASSEXA wc = {sizeof(wc)};
  // Registered once per process; later Create calls find the class and reuse it.
  if (::GetClassInfoExA(GetResourceInstance(), kClassName, &wc)) return true;
  wc = {sizeof(wc)};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = GetResourceInstance();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  return ::RegisterClassExA(&wc) != 0;
}

// ExtTextOutA with ETO_OPAQUE and no text only fills rc with the background colour, which is then
// restored.
void FillSolid(HDC dc, const RECT& rc, COLORREF color) {
  COLORREF old = ::SetBkColor(dc, color);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}
}  // namespace

COLORREF DarkenForSelection(COLORREF window) {
  // Each channel drops by 0x16, floored at 0: white 255,255,255 becomes 233,233,233.
  auto down = [](int v) { return v > 0x16 ? v - 0x16 : 0; };
  return RGB(down(GetRValue(window)), down(GetGValue(window)), down(GetBValue(window)));
}

CMessageListCtrl::CMessageListCtrl() : m_selectionColor(DarkenForSelection(::GetSysColor(COLOR_WINDOW))) {
  LOGFONTA lf = {};
  // A negative height asks for a character height of 11 logical units.
  lf.lfHeight = -11;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  SafeFormat(lf.lfFaceName, sizeof(lf.lfFaceName), "%s", "Ms Sans Serif");
  m_font.CreateFontIndirect(lf);
  m_idMap.reserve(17);
}

CMessageListCtrl::~CMessageListCtrl() {
  m_items.clear();
  m_idMap.clear();
}

bool CMessageListCtrl::Create(HWND parent, int left, int top, int right, int bottom, int id, DWORD style) {
  if (!RegisterListClass()) return false;
  CreateArgs a;
  a.className = kClassName;
  a.title = "SysListView32";
  // Always a child with a vertical scroll bar, whatever style the caller passes.
  a.style = style | WS_CHILD | WS_VSCROLL;
  a.x = left;
  a.y = top;
  a.cx = right - left;
  a.cy = bottom - top;
  a.parent = parent;
  a.id = static_cast<UINT_PTR>(id);
  if (!CWnd::Create(a)) return false;
  m_controlId = id;
  RECT rc = {};
  GetClientRect(&rc);
  // The client size taken here is what MeasureItem wraps against until WM_SIZE updates it.
  m_width = rc.right;
  m_height = rc.bottom;
  ::SetScrollRange(m_hWnd, SB_VERT, 0, 0, FALSE);
  return true;
}

MessageListItem* CMessageListCtrl::Find(int id) const {
  auto it = m_idMap.find(id);
  return it != m_idMap.end() ? it->second : nullptr;
}

int CMessageListCtrl::ImageIndent(int image) const {
  IMAGEINFO info = {};
  if (!(m_style & kListImages) || m_images == nullptr || ::ImageList_GetImageCount(m_images) < 1 ||
      !::ImageList_GetImageInfo(m_images, image, &info))
    return 0;
  // A 16-pixel-wide image gives an indent of 22.
  return info.rcImage.right - info.rcImage.left + 6;
}

int CMessageListCtrl::MeasureItem(const char* text, int kind, int image, int width) {
  const int indent = ImageIndent(image);
  // Width 200 with check boxes and a 16-pixel image leaves 200 - 24 - 22 = 154 pixels for the
  // text.
  const int margin = (m_style & kListCheckBoxes) ? 24 : 5;
  RECT rc = {0, 0, std::max(0, width - margin - indent), 0};
  HDC windowDc = ::GetDC(m_hWnd);
  const int length = static_cast<int>(std::strlen(text));
  if (kind == kMessagePlain || kind == kMessagePath) {
    HGDIOBJ old = ::SelectObject(windowDc, m_font);
    // Plain text wraps; a path is measured as one line.
    const UINT format = kind == kMessagePlain ? DT_CALCRECT | DT_EXTERNALLEADING | DT_WORDBREAK | DT_NOPREFIX
                                              : DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    ::DrawTextA(windowDc, text, length, &rc, format);
    ::SelectObject(windowDc, old);
  } else if (kind == kMessageMarkup) {
    CMemoryDC dc;
    if (dc.CreateCompatibleDC(windowDc)) {
      HGDIOBJ old = ::SelectObject(dc, m_font);
      DrawMarkupText(dc, text, length, &rc, DT_CALCRECT | DT_EXTERNALLEADING | DT_WORDBREAK);
      ::SelectObject(dc, old);
    }
  } else {
    ::ReleaseDC(m_hWnd, windowDc);
    // An unknown kind gets height 0.
    return 0;
  }
  ::ReleaseDC(m_hWnd, windowDc);
  // Ten pixels of padding are added to the text's height: a 13-pixel line gives 23.
  return rc.bottom - rc.top + 10;
}

int CMessageListCtrl::AddItem(const char* text, int image, int kind, int height) {
  auto item = std::make_unique<MessageListItem>();
  item->id = m_count;
  item->kind = kind;
  item->text = text != nullptr ? text : "";
  item->image = image;
  // A fixed height is kept as given: it is never re-measured, and the item is drawn without the
  // top padding.
  if (height > 0) {
    item->height = height;
    item->fixedHeight = 1;
  } else {
    item->height = MeasureItem(item->text.c_str(), kind, image, m_width);
  }
  m_totalHeight += item->height;
  // The map holds non-owning pointers; m_items owns each item, so both are always cleared
  // together.
  m_idMap[item->id] = item.get();
  m_items.push_back(std::move(item));
  ++m_count;
  UpdateScrollRange();
  // The new item is drawn at the next paint; a list that is open and does
  // not scroll to it would otherwise never show it.
  if (IsWindow()) Invalidate(FALSE);
  return m_count - 1;
}

void CMessageListCtrl::DeleteAllItems() {
  m_items.clear();
  m_idMap.clear();
  m_count = 0;
  m_totalHeight = 0;
  // The selection is cleared without calling OnItemSelected.
  m_current = -1;
  UpdateScrollRange();
  Invalidate(FALSE);
}

DWORD CMessageListCtrl::GetItemData(int id) const {
  MessageListItem* item = Find(id);
  return item != nullptr ? item->data1 : 0;
}

MessageListItem* CMessageListCtrl::SetItemData(int id, DWORD word1, DWORD word2) {
  MessageListItem* item = Find(id);
  if (item != nullptr) {
    item->data1 = word1;
    item->data2 = word2;
  }
  return item;
}

RECT CMessageListCtrl::GetItemRect(int id) const {
  MessageListItem* item = Find(id);
  // Gives the rectangle last stored by Paint, in client coordinates.
  return item != nullptr ? item->rect : RECT{0, 0, 0, 0};
}

int CMessageListCtrl::GetCheck(int id) const {
  MessageListItem* item = Find(id);
  return item != nullptr ? item->checked : 0;
}

void CMessageListCtrl::SetCheck(int id, int checked) {
  MessageListItem* item = Find(id);
  if (item == nullptr) return;
  item->checked = checked;
  InvalidateItem(id);
}

int CMessageListCtrl::GetItemHeight(int id) const {
  MessageListItem* item = Find(id);
  return item != nullptr ? item->height : 0;
}

void CMessageListCtrl::InvalidateItem(int id) {
  MessageListItem* item = Find(id);
  if (item != nullptr && IsWindow()) ::InvalidateRect(m_hWnd, &item->rect, FALSE);
}

void CMessageListCtrl::SetCurSel(int id) {
  // Passing -1 clears the selection; an out-of-range id, or the current one, returns without
  // notifying.
  if (id < -1 || id >= m_count || id == m_current) return;
  m_current = id;
  // EnsureVisible invalidates when it scrolls, so only the case without scrolling repaints here.
  if (!EnsureVisible(id)) Invalidate(FALSE);
  MessageListItem* item = Find(id);
  OnItemSelected(id, item ? item->data1 : 0, item ? item->data2 : 0);
}

int CMessageListCtrl::GetScrollPosition() const {
  return IsWindow() ? ::GetScrollPos(m_hWnd, SB_VERT) : 0;
}

int CMessageListCtrl::ScrollLimit() const {
  SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE};
  if (!::GetScrollInfo(m_hWnd, SB_VERT, &si)) return 0;
  // The highest position that still fills a page: a range of 0 to 500 with a 200-pixel page gives
  // 301.
  return std::max(0, si.nMax - static_cast<int>(si.nPage) + 1);
}

void CMessageListCtrl::UpdateScrollRange() {
  if (!IsWindow()) return;
  SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE};
  si.nMin = 0;
  // The range spans the items' total height, and the page is the client height.
  si.nMax = m_totalHeight;
  si.nPage = static_cast<UINT>(m_height);
  ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CMessageListCtrl::ScrollTo(int pos, bool redrawBar) {
  pos = std::clamp(pos, 0, ScrollLimit());
  ::SetScrollPos(m_hWnd, SB_VERT, pos, redrawBar);
  // The UpdateWindow call that follows paints at once, so the content follows the thumb while it
  // is dragged.
  Invalidate(FALSE);
  ::UpdateWindow(m_hWnd);
}

int CMessageListCtrl::EnsureVisible(int id) {
  if (id < 0 || id >= m_count) return 0;
  int top = 0;
  // An item's top is the sum of the heights of the items before it.
  for (int i = 0; i < id; ++i) top += m_items[i]->height;
  const int height = m_items[id]->height;
  const int pos = GetScrollPosition();
  int want = pos;
  // Scrolls no more than needed: an item above the view goes to the top, one below it to the
  // bottom. With items of height 30, item 10 and a 200-pixel view at position 0, top is 300 and
  // bottom 330, so want is 130.
  if (top < pos)
    want = top;
  else if (top + height > pos + m_height)
    want = top + height - m_height;
  want = std::clamp(want, 0, ScrollLimit());
  // Returns 0 without invalidating when no scroll is needed.
  if (want == pos) return 0;
  ::SetScrollPos(m_hWnd, SB_VERT, want, TRUE);
  Invalidate(FALSE);
  return 1;
}

void CMessageListCtrl::RecalcHeights() {
  // Ids are reassigned by position and the map is rebuilt, keeping each id equal to its index.
  m_idMap.clear();
  m_totalHeight = 0;
  int id = 0;
  for (auto& item : m_items) {
    item->id = id++;
    // Only measured items change; fixed heights stay.
    if (!item->fixedHeight) item->height = MeasureItem(item->text.c_str(), item->kind, item->image, m_width);
    m_totalHeight += item->height;
    m_idMap[item->id] = item.get();
  }
  m_count = static_cast<int>(m_items.size());
}

void CMessageListCtrl::SetListStyle(int style) {
  m_style = style;
  // The style changes the margins and the image indent, so every measured height is redone.
  RecalcHeights();
  UpdateScrollRange();
  Invalidate(FALSE);
}

void CMessageListCtrl::SetListFont(HFONT font) {
  CFont copy;
  // When CreateCopyOf fails, the current font stays.
  if (copy.CreateCopyOf(font)) m_font.Attach(copy.Detach());
}

void CMessageListCtrl::Paint(HDC target) {
  CMemDC dc(target);
  ::FillRect(dc, &dc.GetRect(), static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  const int saved = ::SaveDC(dc);
  ::SelectObject(dc, m_font);
  RECT client = {};
  GetClientRect(&client);
  FillSolid(dc, client, ::GetSysColor(COLOR_WINDOW));
  // Items start above the client area by the scroll position; every item is laid out, and DrawItem
  // skips those outside the clip box.
  int y = -GetScrollPosition();
  for (int i = 0; i < m_count; ++i) {
    MessageListItem* item = m_items[i].get();
    const RECT rc = {client.left, y, client.right, y + item->height};
    DrawItem(dc, rc.left, rc.top, rc.right, rc.bottom, item, i == m_current);
    // Stored after drawing; hit testing and InvalidateItem read it.
    item->rect = rc;
    y += item->height;
  }
  ::RestoreDC(dc, saved);
}

void CMessageListCtrl::DrawItem(HDC dc, int left, int top, int right, int bottom, MessageListItem* item,
                                bool current) {
  RECT rc = {left, top, right, bottom};
  RECT clip = {}, meet = {};
  ::GetClipBox(dc, &clip);
  // Items outside the clip box are not drawn, though Paint still stores their rectangle.
  if (!::IntersectRect(&meet, &rc, &clip)) return;
  FillSolid(dc, rc, current ? m_selectionColor : ::GetSysColor(COLOR_WINDOW));
  if (m_style & kListSeparators) ::DrawEdge(dc, &rc, BDR_SUNKENINNER, BF_LEFT | BF_BOTTOM | BF_FLAT);
  int indent = 0;
  if ((m_style & kListImages) && m_images != nullptr) {
    ::ImageList_Draw(m_images, item->image, dc, left + 5, top + 5, ILD_TRANSPARENT);
    indent = ImageIndent(item->image);
  }
  const COLORREF oldColor = ::SetTextColor(dc, RGB(0, 0, 0));
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  // Text starts 21 pixels in with check boxes and 5 without, plus the image indent; measured items
  // also get 5 pixels of top padding.
  RECT text = {left + ((m_style & kListCheckBoxes) ? 21 : 5) + indent, top + (item->fixedHeight ? 0 : 5),
               right, bottom};
  const int length = static_cast<int>(item->text.size());
  if (item->kind == kMessagePlain) {
    ::DrawTextA(dc, item->text.c_str(), length, &text, DT_WORDBREAK | DT_NOPREFIX);
  } else if (item->kind == kMessageMarkup) {
    DrawMarkupText(dc, item->text.c_str(), length, &text, DT_WORDBREAK);
  } else if (item->kind == kMessagePath) {
    char path[MAX_PATH] = {};
    SafeConcatN(path, item->text.c_str(), 0, sizeof(path));
    // Cut to 259 characters first; shortening works in place.
    char shown[MAX_PATH] = {};
    SafeConcatN(shown, path, 0, sizeof(shown));
    // PathCompactPathA shortens shown in place to the text width; if it fails, the uncut copy is
    // drawn.
    if (!::PathCompactPathA(dc, shown, static_cast<UINT>(text.right - text.left)))
      std::memcpy(shown, path, sizeof(shown));
    ::DrawTextA(dc, shown, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  ::SetBkMode(dc, oldMode);
  ::SetTextColor(dc, oldColor);
  if (m_hasFocus && current) ::DrawFocusRect(dc, &rc);
}

void CMessageListCtrl::OnLButtonDown(POINT pt) {
  ::SetFocus(m_hWnd);
  // A click first clears the selection; a click below the last item leaves it cleared and notifies
  // -1.
  m_current = -1;
  for (auto& item : m_items) {
    if (!::PtInRect(&item->rect, pt)) continue;
    const int middle = (item->rect.top + item->rect.bottom) / 2;
    // The check box area is 15 pixels square at left+3, centred on the item: an item from 0 to 40
    // gives a box from 12 to 27.
    const RECT box = {item->rect.left + 3, middle - 8, item->rect.left + 18, middle + 7};
    if ((m_style & kListCheckBoxes) && ::PtInRect(&box, pt)) item->checked = !item->checked;
    // The notification comes before m_current is set, and a click in the box toggles the check
    // even on the current item.
    OnItemSelected(item->id, item->data1, item->data2);
    m_current = item->id;
    Invalidate(FALSE);
    EnsureVisible(item->id);
    return;
  }
  Invalidate(FALSE);
  OnItemSelected(-1, 0, 0);
}

void CMessageListCtrl::OnKeyDown(WPARAM key) {
  if (key == VK_UP || key == VK_DOWN) {
    if (m_count == 0) return;
    // With no selection, Up goes to the first item and Down to the last; at either end the
    // selection stays put and is notified again.
    if (key == VK_UP)
      m_current = m_current < 0 ? 0 : std::max(0, m_current - 1);
    else
      m_current = m_current < 0 ? m_count - 1 : std::min(m_count - 1, m_current + 1);
    EnsureVisible(m_current);
    Invalidate(FALSE);
    MessageListItem* item = Find(m_current);
    OnItemSelected(m_current, item ? item->data1 : 0, item ? item->data2 : 0);
  } else if (key == VK_SPACE && (m_style & kListCheckBoxes)) {
    MessageListItem* item = Find(m_current);
    if (item != nullptr) {
      item->checked = !item->checked;
      InvalidateItem(m_current);
    }
  }
}

LRESULT CMessageListCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Paint fills the whole client area itself, so the background erase is skipped.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wp)); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(PointFromLParam(lp)); return 0;
    case WM_LBUTTONDBLCLK: EnsureVisible(m_current); return 0;
    // Asks the dialog manager to pass arrow keys and characters to the list.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: OnKeyDown(wp); return 0;
    case WM_VSCROLL: {
      const int pos = GetScrollPosition();
      switch (LOWORD(wp)) {
        case SB_LINEUP:
        // Lines and pages both move by kScrollStep.
        case SB_PAGEUP: ScrollTo(pos - kScrollStep); break;
        case SB_LINEDOWN:
        case SB_PAGEDOWN: ScrollTo(pos + kScrollStep); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: {
          SCROLLINFO si = {sizeof(si), SIF_TRACKPOS};
          ::GetScrollInfo(m_hWnd, SB_VERT, &si);
          // While dragging, the bar is not redrawn; it is redrawn at the final position.
          ScrollTo(si.nTrackPos, LOWORD(wp) != SB_THUMBTRACK);
          break;
        }
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      const short delta = static_cast<short>(HIWORD(wp));
      // Any upward wheel turn, whatever its size, scrolls up by kWheelStep; a downward turn
      // scrolls down by the same amount.
      ScrollTo(GetScrollPosition() + (delta >= 0 ? -kWheelStep : kWheelStep));
      return 0;
    }
    case WM_SETCURSOR: ::SetCursor(::LoadCursor(nullptr, IDC_ARROW)); return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      m_hasFocus = msg == WM_SETFOCUS;
      // Only the current item is redrawn, to show or hide its focus rectangle.
      InvalidateItem(m_current);
      return 0;
    case WM_SIZE:
      m_width = LOWORD(lp);
      m_height = HIWORD(lp);
      // A new width changes the wrapping, so measured heights are redone before the range is set.
      RecalcHeights();
      UpdateScrollRange();
      Invalidate(FALSE);
      return 0;
    case WM_UI_MESSAGE: return HandleUiMessage(wp, lp);
    // The font is deleted, and the message still reaches CWnd::WindowProc.
    case WM_DESTROY: m_font.DeleteObject(); break;
    default: break;
  }
  return CWnd::WindowProc(msg, wp, lp);
}
