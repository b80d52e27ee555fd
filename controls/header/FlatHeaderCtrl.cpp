/*
 * Wraps the common header control with a vector of per-item records (width limits, flags, tooltip
 * text) kept index-parallel to the header items. WindowProc inserts or erases a record around each
 * HDM_INSERTITEM and HDM_DELETEITEM, and SetItemEx, GetItemEx and FitColumns read the records.
 * CalcBestWidth measures content width, and FitColumns spreads a target width over the columns in
 * display order within their limits; FitToHeader uses it to match another header's total. The sort
 * mark is a stored item index and direction that SetSortColumn reports to the parent, and tooltips
 * exist only after Create.
 */
#include "controls/header/FlatHeaderCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/SafeText.h"
#include "controls/header/HeaderDragWnds.h"
#include "controls/header/HeaderGridLink.h"

CFlatHeaderCtrl::CFlatHeaderCtrl() {
  // Colours are read at construction and again on WM_SYSCOLORCHANGE.
  ReadColors();
}

CFlatHeaderCtrl::~CFlatHeaderCtrl() {
  // The two floating windows delete themselves when destroyed.
  if (m_dragWnd != nullptr) m_dragWnd->DestroyWindow();
  if (m_dropWnd != nullptr) m_dropWnd->DestroyWindow();
  m_records.clear();
}

bool CFlatHeaderCtrl::Create(DWORD style, const RECT& rc, HWND parent, UINT id) {
  if (!CHeaderCtrl::Create(style, rc, parent, id)) return false;
  // If the tooltip window fails, the header still works, just without tips.
  if (m_toolTip.Create(m_hWnd, TTS_ALWAYSTIP)) {
    TOOLINFOA ti = {};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_TRANSPARENT;
    ti.hwnd = m_hWnd;
    ti.uId = kToolId;
    // The text is requested through TTN_GETDISPINFO, which WindowProc answers from the hot
    // column's record.
    ti.lpszText = LPSTR_TEXTCALLBACKA;
    m_toolTip.AddTool(ti);
    m_toolTip.Activate(m_toolTipsOn);
  }
  return true;
}

void CFlatHeaderCtrl::ReadColors() {
  m_clrHilight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  m_clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
  m_clrFace = ::GetSysColor(COLOR_BTNFACE);
  m_clrText = ::GetSysColor(COLOR_BTNTEXT);
  m_clrMenu = ::GetSysColor(COLOR_MENU);
  m_clrMenuText = ::GetSysColor(COLOR_MENUTEXT);
  // Same fallback as the popup's gutter colour: button face when no menu highlight brush exists.
  m_clrMenuHilight = ::GetSysColorBrush(COLOR_MENUHILIGHT) != nullptr ? ::GetSysColor(COLOR_MENUHILIGHT)
                                                                      : ::GetSysColor(COLOR_BTNFACE);
}

HFONT CFlatHeaderCtrl::GetFont() const {
  // Falls back to the stock GUI font when WM_SETFONT left no copy.
  return m_font.IsNull() ? static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)) : m_font.Get();
}

// Unknown options return 0 and change nothing; each known option returns 1 and repaints if the
// window exists. Option 2 packs the sort mark size into one value, with width in the low word and
// height in the high word.
int CFlatHeaderCtrl::SetOption(int option, LONG_PTR value) {
  switch (option) {
    case 1: m_margin = static_cast<int>(value); break;
    case 2:
      m_sortMarkWidth = LOWORD(value);
      m_sortMarkHeight = HIWORD(value);
      break;
    case 3: m_wideLayout = static_cast<int>(value); break;
    case 4: m_dragOutCursor = static_cast<int>(value); break;
    case 5: m_dropTarget = reinterpret_cast<HWND>(value); break;
    case 6:
      m_toolTipsOn = value != 0;
      if (m_toolTip.IsWindow()) m_toolTip.Activate(m_toolTipsOn);
      break;
    case 7:
      m_autoFit = static_cast<int>(value);
      // Setting auto-fit to 1 fits all columns to the parent immediately.
      if (m_autoFit == 1) FitColumns(-1, 0);
      break;
    default: return 0;
  }
  if (IsWindow()) Invalidate();
  return 1;
}

int CFlatHeaderCtrl::GetItemEx(int item, HeaderItemRecord* out) const {
  if (item < 0 || item >= GetRecordCount() || out == nullptr) return 0;
  *out = m_records[item];
  // A fixed-width item reports its current width as both of its limits.
  if (out->flags & kHeaderFixedWidth) out->minWidth = out->maxWidth = GetItemWidth(item);
  return 1;
}

int CFlatHeaderCtrl::SetItemEx(int item, const HeaderItemRecord& record) {
  // The item must exist both in the header and in the record vector.
  if (item < 0 || item >= GetItemCount() || item >= GetRecordCount()) return 0;
  HDITEMA hdi = {};
  char text[81] = {};
  if (!ReadItem(item, &hdi, text, sizeof(text))) return 0;
  int width = hdi.cxy;
  // The best width replaces the current width before clamping, with room for a sort mark only when
  // kHeaderSortMarkRoom is set.
  if (record.flags & kHeaderBestWidth) width = CalcBestWidth(hdi, (record.flags & kHeaderSortMarkRoom) != 0);
  if (!(record.flags & kHeaderFixedWidth)) {
    if (width < record.minWidth) width = record.minWidth;
    // A maxWidth of 0 means no upper limit; e.g. minWidth 20, maxWidth 0 and width 15 give 20.
    if (record.maxWidth > 0 && width > record.maxWidth) width = record.maxWidth;
  }
  if (width != hdi.cxy) SetItemWidth(item, width);
  m_records[item] = record;
  return 1;
}

bool CFlatHeaderCtrl::ReadItem(int item, HDITEMA* hdi, char* text, int size) const {
  std::memset(hdi, 0, sizeof(*hdi));
  text[0] = 0;
  hdi->mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_IMAGE | HDI_LPARAM | HDI_ORDER;
  hdi->pszText = text;
  hdi->cchTextMax = size;
  if (!GetItem(item, hdi)) return false;
  // Callback or null text is replaced by the local buffer, so callers always get a readable
  // string.
  if (hdi->pszText == nullptr || hdi->pszText == LPSTR_TEXTCALLBACKA) hdi->pszText = text;
  // Forces termination at the end of the buffer.
  text[size - 1] = 0;
  return true;
}

// Each part present adds its size plus one margin on top of the leading margin; e.g. margin 4, a
// 16-pixel image and 50-pixel text give 4 + 20 + 54 = 78.
int CFlatHeaderCtrl::CalcBestWidth(const HDITEMA& item, bool withSortMark) const {
  int width = m_margin;
  if (item.fmt & HDF_IMAGE) width += m_imageWidth + m_margin;
  if ((item.fmt & HDF_BITMAP) && item.hbm != nullptr) {
    BITMAP bm = {};
    if (::GetObjectA(item.hbm, sizeof(bm), &bm)) width += bm.bmWidth + m_margin;
  }
  if (withSortMark) width += m_sortMarkWidth + m_margin;
  // Callback and empty texts add nothing, since there is no string to measure.
  if ((item.fmt & HDF_STRING) && item.pszText != nullptr && item.pszText != LPSTR_TEXTCALLBACKA &&
      item.pszText[0] != 0) {
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, GetFont());
    SIZE sz = {};
    ::GetTextExtentPoint32A(dc, item.pszText, static_cast<int>(std::strlen(item.pszText)), &sz);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    width += sz.cx + m_margin;
  }
  return width;
}

int CFlatHeaderCtrl::OrderOf(int item) const {
  HDITEMA hdi = {};
  hdi.mask = HDI_ORDER;
  // Returns -1 when the item cannot be read.
  return GetItem(item, &hdi) ? hdi.iOrder : -1;
}

// Walks left in display order from item's position and returns the first item whose record has
// neither kHeaderFixedWidth nor kHeaderNoDivider, or -1.
int CFlatHeaderCtrl::FindResizableColumn(int item) const {
  int pos = OrderOf(item);
  for (; pos >= 0; --pos) {
    int i = OrderToIndex(pos);
    if (i < 0 || i >= GetRecordCount()) continue;
    if (!(m_records[i].flags & (kHeaderFixedWidth | kHeaderNoDivider))) return i;
  }
  return -1;
}

LPARAM CFlatHeaderCtrl::GetItemDataAt(int item) const {
  if (item < 0) return -1;
  HDITEMA hdi = {};
  hdi.mask = HDI_LPARAM;
  return GetItem(item, &hdi) ? hdi.lParam : -1;
}

int CFlatHeaderCtrl::FindItemByData(LPARAM data) const {
  // -1 is GetItemDataAt's not-found value, so data -1 never matches.
  if (data == -1) return -1;
  const int n = GetItemCount();
  for (int i = 0; i < n; ++i)
    if (GetItemDataAt(i) == data) return i;
  return -1;
}

void CFlatHeaderCtrl::SetSortColumn(int item, int direction, bool notify) {
  m_sortColumn = item;
  m_sortDirection = direction;
  Invalidate();
  if (notify) {
    // The parent receives the item's data, not its index, with data and direction each cut to 16
    // bits; item -1 sends data -1.
    const LPARAM data = GetItemDataAt(item);
    ::SendMessageA(::GetParent(m_hWnd), WM_GRID_CALL, kGridCallSortColumn,
                   MAKELPARAM(static_cast<WORD>(data), static_cast<WORD>(direction)));
  }
}

void CFlatHeaderCtrl::SetSortIndicator(LPARAM data, int direction, bool notify) {
  SetSortColumn(FindItemByData(data), direction, notify);
}

LPARAM CFlatHeaderCtrl::GetSortIndicator(int* direction) const {
  if (direction != nullptr) *direction = m_sortDirection;
  return GetItemDataAt(m_sortColumn);
}

int CFlatHeaderCtrl::GetHeight() const {
  // A positive fixed height overrides the window's actual height.
  if (m_fixedHeight > 0) return m_fixedHeight;
  RECT rc = {};
  GetWindowRect(&rc);
  return rc.bottom - rc.top;
}

int CFlatHeaderCtrl::GetTotalWidth() const {
  int total = 0;
  const int n = GetItemCount();
  for (int i = 0; i < n; ++i) total += GetItemWidth(i);
  return total;
}

void CFlatHeaderCtrl::FitToHeader(const CFlatHeaderCtrl& other, int position) {
  const int width = other.GetTotalWidth();
  // Equal totals mean there is nothing to do; a position is honoured only with auto-fit on,
  // otherwise all columns are fitted.
  if (width == GetTotalWidth()) return;
  const int item = (m_autoFit && position >= 0) ? OrderToIndex(position) : -1;
  FitColumns(item, width);
  Invalidate();
}

void CFlatHeaderCtrl::FitColumns(int item, int width) {
  const int n = GetItemCount();
  // Skipped while m_inButtonUp is set, and for a header with no items.
  if (m_inButtonUp || n <= 0) return;
  int start = 0;
  // Fitting starts at item's display position; an unreadable item or the last position falls back
  // to position 0.
  if (item >= 0 && item < n) {
    start = OrderOf(item);
    if (start < 0 || start == n - 1) start = 0;
  }
  struct Col {
    int item, width, minWidth, maxWidth, newWidth;
    bool frozen;
  };
  std::vector<Col> cols;
  long long widthSum = 0, minSum = 0;
  for (int pos = start; pos < n; ++pos) {
    const int i = OrderToIndex(pos);
    HeaderItemRecord rec;
    // An unreadable record acts as a default record.
    if (!GetItemEx(i, &rec)) rec = HeaderItemRecord();
    Col c = {i, GetItemWidth(i), rec.minWidth, MaxOf(rec), 0, false};
    widthSum += c.width;
    minSum += c.minWidth;
    cols.push_back(c);
  }
  long long target = width;
  // When no width is given or auto-fit is on, the target is the parent's client width.
  if (width <= 0 || m_autoFit) {
    RECT rc = {};
    ::GetClientRect(::GetParent(m_hWnd), &rc);
    target = rc.right - rc.left;
  }
  if (target < 1) return;
  // The target is never below the sum of minimum widths.
  target = std::max(target, minSum);
  // Fitting from a later position fills what lies right of that column.
  if (start > 0) {
    RECT rc = {};
    GetItemRect(OrderToIndex(start), &rc);
    target -= rc.left;
  }
  // Already at the target, so no change is made.
  if (target == widthSum) return;
  const bool growing = target > widthSum;
  int fitted = 0;
  for (Col& c : cols) {
    // Columns already at their limit in the direction of change are frozen and taken out of both
    // sums; zero-width columns are never frozen.
    c.frozen = c.width != 0 && (growing ? c.width == c.maxWidth : c.width == c.minWidth);
    if (c.frozen) {
      target -= c.width;
      widthSum -= c.width;
    } else {
      ++fitted;
    }
  }
  if (fitted == 0) return;
  // Guards the division below against zero.
  widthSum = std::max(widthSum, 1LL);
  target = std::max(target, 1LL);
  std::vector<Col*> live;
  long long newSum = 0;
  for (Col& c : cols) {
    if (c.frozen) continue;
    // Each live column scales by target/widthSum, plus 1 when growing; e.g. widths 100 and 50
    // grown to 300 become 201 and 101, a sum of 302, assuming no limits get in the way.
    long long w =
        static_cast<long long>(static_cast<double>(c.width) * target / widthSum) + (growing ? 1 : 0);
    w = std::clamp<long long>(w, c.minWidth, std::max(c.minWidth, c.maxWidth));
    c.newWidth = static_cast<int>(w);
    newSum += w;
    live.push_back(&c);
  }
  // Puts the whole remaining difference on one column at a time, clamped to its limits, until
  // newSum reaches target; in the example above, the first column visited absorbs the -2.
  auto pass = [&](int from) {
    for (int j = from; j < fitted && newSum != target; ++j) {
      Col& c = *live[j];
      long long w = c.newWidth + (target - newSum);
      w = std::max(w, 0LL);
      w = std::max<long long>(w, c.minWidth);
      w = std::min<long long>(w, std::max(c.minWidth, c.maxWidth));
      newSum += w - c.newWidth;
      c.newWidth = static_cast<int>(w);
    }
  };
  // The first pass starts at a random live column. The second starts at 0 when fitting from the
  // first position, which reaches columns the first pass skipped.
  pass(std::rand() % (fitted + 1));
  pass(start == 0 ? 0 : std::rand() % (fitted + 1));
  // The flag is raised only around the SetItemWidth calls below.
  m_applyingWidths = 1;
  for (Col* c : live)
    if (c->newWidth != c->width) SetItemWidth(c->item, c->newWidth);
  m_applyingWidths = 0;
}

HWND CFlatHeaderCtrl::GetDragImageWindow() const {
  return m_dragWnd != nullptr ? m_dragWnd->m_hWnd : nullptr;
}
HWND CFlatHeaderCtrl::GetDropMarkerWindow() const {
  return m_dropWnd != nullptr ? m_dropWnd->m_hWnd : nullptr;
}

void CFlatHeaderCtrl::UpdateToolRect() {
  // Only a change of hot column moves the tool.
  if (!m_toolTip.IsWindow() || m_hotColumn == m_toolColumn) return;
  m_toolColumn = m_hotColumn;
  TOOLINFOA ti = {};
  ti.cbSize = sizeof(ti);
  ti.hwnd = m_hWnd;
  ti.uId = kToolId;
  // With no hot column, the tool rectangle stays empty.
  if (m_hotColumn >= 0) GetItemRect(m_hotColumn, &ti.rect);
  m_toolTip.NewToolRect(ti);
  // Pop hides any tip still shown for the previous column.
  m_toolTip.Pop();
}

LRESULT CFlatHeaderCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case HDM_INSERTITEMA:
    case HDM_INSERTITEMW: {
      // The record goes in at wp clamped to the item count; if the header rejects the insert, the
      // record is removed again so the vector stays parallel to the items.
      const int at = std::min(GetItemCount(), static_cast<int>(wp));
      if (at < 0) return -1;
      const int before = GetRecordCount();
      m_records.insert(m_records.begin() + std::min(at, before), HeaderItemRecord());
      LRESULT r = Default(msg, wp, lp);
      if (r < 0) m_records.erase(m_records.begin() + std::min(at, before));
      return r;
    }
    case HDM_DELETEITEM:
      if (static_cast<int>(wp) >= 0 && static_cast<int>(wp) < GetRecordCount())
        m_records.erase(m_records.begin() + static_cast<int>(wp));
      // The sort mark stays on its column: later items move down by one.
      if (m_sortColumn == static_cast<int>(wp))
        m_sortColumn = -1;
      else if (m_sortColumn > static_cast<int>(wp))
        --m_sortColumn;
      return Default(msg, wp, lp);
    case HDM_SETIMAGELIST: {
      LRESULT r = Default(msg, wp, lp);
      IMAGEINFO info = {};
      HIMAGELIST list = reinterpret_cast<HIMAGELIST>(lp);
      // Image size is taken from image 0; a null or empty list resets it to 0, which CalcBestWidth
      // and the popup then use.
      if (list != nullptr && ::ImageList_GetImageCount(list) > 0 &&
          ::ImageList_GetImageInfo(list, 0, &info)) {
        m_imageWidth = info.rcImage.right - info.rcImage.left;
        m_imageHeight = info.rcImage.bottom - info.rcImage.top;
      } else {
        m_imageWidth = m_imageHeight = 0;
      }
      return r;
    }
    case HDM_SETHOTDIVIDER: return ShowDropMarker(wp, lp);
    case HDM_LAYOUT: {
      HDLAYOUT* layout = reinterpret_cast<HDLAYOUT*>(lp);
      if (layout == nullptr || layout->prc == nullptr) return Default(msg, wp, lp);
      // Wide layout widens the rectangle by two borders before the default layout runs.
      if (m_wideLayout) layout->prc->right += 2 * ::GetSystemMetrics(SM_CXBORDER);
      const int top = layout->prc->top;
      LRESULT r = Default(msg, wp, lp);
      // A fixed height overrides the computed window height and moves the remaining area's top to
      // match.
      if (m_fixedHeight > 0 && layout->pwpos != nullptr) {
        layout->pwpos->cy = m_fixedHeight;
        layout->prc->top = top + m_fixedHeight;
      }
      // Auto-fit reruns after every layout, except during a divider drag.
      if (m_autoFit && !m_tracking) FitColumns(-1, 0);
      return r;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(GetFont());
    case WM_SETFONT:
      // A copy of the font is kept; if copying fails, the stock font is used, and the default
      // handler gets whichever font GetFont returns.
      if (!m_font.CreateCopyOf(reinterpret_cast<HFONT>(wp))) m_font.DeleteObject();
      return Default(msg, reinterpret_cast<WPARAM>(GetFont()), lp);
    case WM_SYSCOLORCHANGE: ReadColors(); return Default(msg, wp, lp);
    // Erasing is skipped; all drawing happens in WM_PAINT and WM_PRINTCLIENT.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wp)); return 0;
    case WM_NOTIFY: {
      NMHDR* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr != nullptr && hdr->idFrom == kToolId &&
          (hdr->code == TTN_GETDISPINFOA || hdr->code == TTN_GETDISPINFOW)) {
        // The tip text is the hot column's record text, and empty when no column is hot.
        const std::string& tip = (m_hotColumn >= 0 && m_hotColumn < GetRecordCount())
                                     ? m_records[m_hotColumn].text
                                     : std::string();
        if (hdr->code == TTN_GETDISPINFOA) {
          NMTTDISPINFOA* di = reinterpret_cast<NMTTDISPINFOA*>(lp);
          di->szText[0] = 0;
          // Empty text leaves lpszText null, while any other text points it at szText.
          SafeConcatN(di->szText, tip.c_str(), 80, sizeof(di->szText));
          di->lpszText = tip.empty() ? nullptr : di->szText;
        } else {
          NMTTDISPINFOW* di = reinterpret_cast<NMTTDISPINFOW*>(lp);
          // At most 79 bytes are converted into at most 79 characters, and the result is
          // terminated at the converted count.
          const int n = static_cast<int>(std::min<size_t>(tip.size(), 79));
          int w = n > 0 ? ::MultiByteToWideChar(CP_ACP, 0, tip.data(), n, di->szText, 79) : 0;
          di->szText[w] = 0;
          di->lpszText = tip.empty() ? nullptr : di->szText;
        }
        return 0;
      }
      break;
    }
    case WM_NCHITTEST: return OnNcHitTest(wp, lp);
    case WM_SETCURSOR: return OnSetCursor(wp, lp);
    case WM_LBUTTONDOWN: return OnLButtonDown(wp, lp);
    case WM_LBUTTONDBLCLK:
      // A double-click on a divider is swallowed while resizing is not allowed.
      if ((m_hitFlags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) && !m_resizeAllowed) return 0;
      break;
    case WM_MOUSEMOVE: return OnMouseMove(wp, lp);
    case WM_LBUTTONUP: return OnLButtonUp(wp, lp);
    case WM_RBUTTONDOWN: {
      LRESULT r = Default(msg, wp, lp);
      // A right press cancels a column drag after default handling.
      if (m_dragging) CancelDrag();
      return r;
    }
    case WM_CANCELMODE: {
      LRESULT r = Default(msg, wp, lp);
      CancelDrag();
      return r;
    }
    case WM_KEYDOWN:
      if (wp == VK_ESCAPE && m_dragging) {
        CancelDrag();
        return 0;
      }
      break;
    case WM_DESTROY:
      // Gone in the middle of a drag or a divider drag: let go of the Escape
      // hook, the capture and the cursor clip too.
      CancelDrag();
      // The cursor clip is released only when a divider drag was active.
      if (m_tracking) ::ClipCursor(nullptr);
      m_tracking = m_buttonDown = 0;
      if (m_dragWnd != nullptr) m_dragWnd->DestroyWindow();
      if (m_dropWnd != nullptr) m_dropWnd->DestroyWindow();
      break;
    default: break;
  }
  return Default(msg, wp, lp);
}
