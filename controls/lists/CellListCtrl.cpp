/*
 * Draws every cell of a report list view itself through custom draw. For each cell it asks
 * FillCellInfo for a CCellInfo record, which a derived list fills through GetCellInfo, and any
 * kDefaultCellColor entry becomes a system colour. The same record answers the list's text and
 * image requests, click hit tests and cell tooltips, so drawing, clicks and tips agree on where a
 * cell's button, image and text lie. FillCellInfo reuses the single m_info member, so the
 * reference it returns is valid only until the next call. The control also paints its own
 * background brush, reports header right clicks to a notify window, and keeps one tooltip tool
 * whose rectangle follows the cell under the mouse.
 */
#include "controls/lists/CellListCtrl.h"

#include "system/WindowText.h"

namespace {
constexpr UINT_PTR kCellToolId = 7777;

COLORREF Pick(COLORREF value, COLORREF fallback) {
  // kDefaultCellColor in a record means that the caller's system colour is used instead.
  return value == kDefaultCellColor ? fallback : value;
}

void Fill(HDC dc, const RECT& rc, COLORREF color) {
  // ExtTextOut with ETO_OPAQUE and no text fills the rectangle with the background colour; the old
  // colour is then put back.
  COLORREF old = ::SetBkColor(dc, color);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}
}  // namespace

CCellListCtrl::CCellListCtrl() : m_back(::GetSysColor(COLOR_WINDOW)) {
  m_backBrush.CreateSolidBrush(m_back);
}

CCellInfo& CCellListCtrl::FillCellInfo(int row, int column, void* context) {
  m_info.Reset();
  m_info.row = row;
  m_info.column = column;
  // Selection is decided before the derived list is asked, so GetCellInfo sees it and may change
  // it.
  m_info.selected = IsCellSelected(row, column) ? 1 : 0;
  return GetCellInfo(m_info, row, column, context);
}

bool CCellListCtrl::IsCellSelected(int row, int column) const {
  if (!(GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) return false;
  // Without full-row selection, only column 0 shows as selected; a list without focus shows
  // selection only when it has LVS_SHOWSELALWAYS.
  if (column != 0 && !FullRowSelect()) return false;
  return HasFocus() || (::GetWindowLongA(m_hWnd, GWL_STYLE) & LVS_SHOWSELALWAYS) != 0;
}

BOOL CCellListCtrl::GetCellRect(int row, int column, int area, RECT* rc) const {
  int columns = GetColumnCount();
  if (row < 0 || row >= GetItemCount() || column < 0 || column >= columns) return FALSE;
  if (!GetSubItemRect(row, column, area, rc)) return FALSE;
  // For sub-item 0 the list view reports the whole row, so the right edge is cut to column 1's
  // left. For example, a row spanning to 400 with column 1 starting at 120 gives a right edge of
  // 120.
  if (column == 0 && columns > 1) {
    RECT next = {};
    if (GetSubItemRect(row, 1, LVIR_BOUNDS, &next)) rc->right = next.left;
  }
  return TRUE;
}

RECT CCellListCtrl::ButtonRect(const RECT& cell, const CCellInfo& c) const {
  // The button is a square as wide as the cell is high. Centred in a 100-wide, 20-high cell, it
  // moves right by (100-20)/2 = 40.
  int side = cell.bottom - cell.top;
  RECT b = {cell.left, cell.top, cell.left + side, cell.bottom};
  if (c.centreButton) ::OffsetRect(&b, ((cell.right - cell.left) - side) / 2, 0);
  return b;
}

bool CCellListCtrl::HitTestCell(POINT pt, CCellHit* hit) {
  *hit = CCellHit();
  LVHITTESTINFO info = {};
  info.pt = pt;
  // A point outside every row gives false, with hit left at its reset values.
  if (SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)) < 0 || info.iItem < 0) return false;
  hit->row = info.iItem;
  hit->column = info.iSubItem;
  RECT cell = {};
  // The row and column were found even when the rectangle can't be read, so true is returned with
  // onButton and onImage at 0.
  if (!GetCellRect(hit->row, hit->column, LVIR_BOUNDS, &cell)) return true;
  const CCellInfo& c = FillCellInfo(hit->row, hit->column, nullptr);
  int left = cell.left + 1;
  if (c.hasButton) {
    RECT b = ButtonRect(cell, c);
    hit->onButton = ::PtInRect(&b, pt) ? 1 : 0;
    // The image area starts at the button's right edge, or one pixel in when there is no button,
    // which is the left edge DrawCell uses for an uncentred image.
    left = b.right;
  }
  int cx = 0, cy = 0;
  if (c.image >= 0 && c.imageList != nullptr && ::ImageList_GetIconSize(c.imageList, &cx, &cy)) {
    RECT im = {left, cell.top, left + cx, cell.bottom};
    hit->onImage = ::PtInRect(&im, pt) ? 1 : 0;
  }
  return true;
}

void CCellListCtrl::SelectRow(int row) {
  // LVS_SINGLESEL is set only while this row is selected, and the old style is then restored; the
  // loop clears any other row that is still selected.
  LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
  ::SetWindowLongA(m_hWnd, GWL_STYLE, style | LVS_SINGLESEL);
  SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ::SetWindowLongA(m_hWnd, GWL_STYLE, style);
  for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
    if (i != row) SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  EnsureVisible(row, FALSE);
}

void CCellListCtrl::RedrawCell(int row, int column) {
  RECT rc = {};
  // A negative column redraws the whole row bounds; any other value redraws just that cell.
  bool ok =
      column < 0 ? GetSubItemRect(row, 0, LVIR_BOUNDS, &rc) != 0 : GetCellRect(row, column, LVIR_BOUNDS, &rc);
  if (ok) ::InvalidateRect(m_hWnd, &rc, FALSE);
}

void CCellListCtrl::SetBackColor(COLORREF color) {
  // An unchanged colour returns early, leaving the brush and the list's own background as they
  // are.
  if (color == m_back) return;
  m_back = color;
  m_backBrush.CreateSolidBrush(color);
  SendMessage(LVM_SETBKCOLOR, 0, color);
  if (m_hWnd) Invalidate(TRUE);
}

void CCellListCtrl::RedrawNow() {
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

void CCellListCtrl::EnableCellTips(BOOL on) {
  // The tooltip is created on first use; if creation fails, the call does nothing more.
  if (!m_toolTip.IsWindow()) m_toolTip.Create(m_hWnd, TTS_ALWAYSTIP);
  if (!m_toolTip.IsWindow()) return;
  m_toolTip.Activate(on);
  TOOLINFOA ti = {};
  ti.cbSize = sizeof(ti);
  ti.hwnd = m_hWnd;
  ti.uId = kCellToolId;
  // One tool covers the client area. Its text comes by callback (TTN_GETDISPINFO in WindowProc),
  // and each mouse move narrows its rectangle.
  if (on) {
    ti.uFlags = TTF_TRANSPARENT;
    ti.lpszText = LPSTR_TEXTCALLBACKA;
    GetClientRect(&ti.rect);
    m_toolTip.AddTool(ti);
  } else {
    m_toolTip.DelTool(ti);
  }
  m_toolTip.SetMaxTipWidth(350);
  SendMessage(LVM_SETTOOLTIPS, reinterpret_cast<WPARAM>(m_toolTip.m_hWnd), 0);
  m_tipsOn = on;
}

UINT CCellListCtrl::GetColumnTextAlign(int column) const {
  HDITEMA item = {};
  item.mask = HDI_FORMAT;
  ::SendMessageA(GetHeaderCtrl(), HDM_GETITEMA, column, reinterpret_cast<LPARAM>(&item));
  // The header's justification maps to a DrawText flag; any other format gives DT_LEFT.
  switch (item.fmt & HDF_JUSTIFYMASK) {
    case HDF_RIGHT: return DT_RIGHT;
    case HDF_CENTER: return DT_CENTER;
    default: return DT_LEFT;
  }
}

std::string CCellListCtrl::TipTextAt(POINT pt) {
  CCellHit hit;
  // A point outside every cell gives empty text, and WindowProc then shows no tip.
  if (!HitTestCell(pt, &hit) || hit.column < 0) return std::string();
  return FillCellInfo(hit.row, hit.column, nullptr).toolTip;
}

bool CCellListCtrl::PreTranslateMessage(MSG* msg) {
  // Messages are relayed so the tooltip can see mouse activity; returning false lets every message
  // carry on.
  if (m_tipsOn && m_toolTip.IsWindow()) m_toolTip.RelayEvent(msg);
  return false;
}

COLORREF CCellListCtrl::CellTextColor(const CCellInfo& c) const {
  // An unselected cell, or one whose selection look is off, uses the hot colour on the hot row and
  // the plain text colour elsewhere.
  if (!c.selected || c.noSelectionLook) {
    if (c.row >= 0 && c.row == GetHotItem()) return Pick(c.hotTextColor, ::GetSysColor(COLOR_HOTLIGHT));
    return Pick(c.textColor, ::GetSysColor(COLOR_WINDOWTEXT));
  }
  return Pick(c.selTextColor, ::GetSysColor(HasFocus() ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
}

COLORREF CCellListCtrl::CellBackColor(const CCellInfo& c) const {
  if (c.selected && !c.noSelectionLook) {
    // The fallback goes by priority: a highlighted record, then focus, then COLOR_3DFACE. For
    // example, a selected cell that is not highlighted, in a list without focus, with
    // selBackNoFocusColor left at its default, gets COLOR_3DFACE.
    COLORREF fallback = ::GetSysColor(c.highlighted ? COLOR_HOTLIGHT
                                      : HasFocus()  ? COLOR_HIGHLIGHT
                                                    : COLOR_3DFACE);
    return Pick(HasFocus() ? c.selBackFocusColor : c.selBackNoFocusColor, fallback);
  }
  return Pick(c.backColor, ::GetSysColor(COLOR_WINDOW));
}

void CCellListCtrl::DrawCell(HDC dc, int row, int column) {
  RECT cell = {};
  if (!GetCellRect(row, column, LVIR_BOUNDS, &cell)) return;
  CCellInfo& c = FillCellInfo(row, column, nullptr);
  bool selLook = c.selected && !c.noSelectionLook;
  COLORREF back = CellBackColor(c);
  // plain is the same record unselected; it gives the background of the button and image areas
  // unless they ask for the selected look.
  CCellInfo plain = c;
  plain.selected = 0;
  COLORREF plainBack = CellBackColor(plain);
  RECT textRc = cell;
  textRc.left += 1;

  if (c.hasButton) {
    RECT b = ButtonRect(cell, c);
    Fill(dc, b, selLook && c.buttonBackAsSelected ? back : plainBack);
    RECT frame = b;
    ::DrawFrameControl(dc, &frame, DFC_BUTTON, c.buttonState);
    // A push button is labelled "..."; a check box or radio button is its
    // own picture.
    if ((c.buttonState & DFCS_BUTTONPUSH) != 0) {
      // Transparent mode keeps the dots from painting over the button face.
      int oldMode = ::SetBkMode(dc, TRANSPARENT);
      RECT label = b;
      ::DrawTextA(dc, "...", 3, &label, DT_CENTER | DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX);
      ::SetBkMode(dc, oldMode);
    }
    textRc.left = b.right;
  }
  int cx = 0, cy = 0;
  if (c.image >= 0 && c.imageList != nullptr && ::ImageList_GetIconSize(c.imageList, &cx, &cy)) {
    RECT im = {textRc.left, cell.top, textRc.left + cx, cell.top + cy};
    // Centring spans from the text's left edge to the cell's right edge. For example, with left
    // 20, right 100 and a 16-pixel icon, the icon moves right by (80-16)/2 = 32.
    if (c.centreImage) ::OffsetRect(&im, ((cell.right - textRc.left) - cx) / 2, 0);
    int dy = ((cell.bottom - cell.top) - cy) / 2;
    // Vertical centring applies only when the cell is taller than the icon; the rectangle is then
    // clipped to the cell.
    if (dy > 0) ::OffsetRect(&im, 0, dy);
    ::IntersectRect(&im, &im, &cell);
    Fill(dc, im, selLook && c.imageBackAsSelected ? back : plainBack);
    // A selected cell with a blend flag draws its image blended with the selection background.
    if (selLook && c.imageBlend != 0)
      ::ImageList_DrawEx(c.imageList, c.image, dc, im.left, im.top, im.right - im.left, im.bottom - im.top,
                         CLR_NONE, back, ILD_TRANSPARENT | c.imageBlend);
    else
      ::ImageList_DrawEx(c.imageList, c.image, dc, im.left, im.top, im.right - im.left, im.bottom - im.top,
                         CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
    textRc.left = im.right;
  }

  CFont styled;
  HGDIOBJ oldFont = nullptr;
  // The styled font is built from the list's font, or from the stock GUI font when the list has
  // none. oldFont stays null if creation fails, so nothing is reselected.
  if (c.bold || c.italic || c.underline) {
    LOGFONTA lf = {};
    HFONT current = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    if (current == nullptr) current = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    ::GetObjectA(current, sizeof(lf), &lf);
    if (c.bold) lf.lfWeight = FW_BOLD;
    if (c.italic) lf.lfItalic = TRUE;
    if (c.underline) lf.lfUnderline = TRUE;
    if (styled.CreateFontIndirect(lf)) oldFont = ::SelectObject(dc, styled);
  }
  std::string text = DoubleAmpersands(c.text);
  RECT fillRc = textRc;
  Fill(dc, fillRc, back);
  // An opaque text background is used only when the record set a colour for this state; otherwise
  // the text is drawn transparently over the fill just made.
  COLORREF ownBack = selLook ? kDefaultCellColor : c.backColor;
  if (selLook) ownBack = HasFocus() ? c.selBackFocusColor : c.selBackNoFocusColor;
  int oldMode = ::SetBkMode(dc, ownBack != kDefaultCellColor ? OPAQUE : TRANSPARENT);
  COLORREF oldBk = ::SetBkColor(dc, back);
  COLORREF oldText = ::SetTextColor(dc, CellTextColor(c));
  // The text is inset 2 pixels at the left and top and 4 pixels at the right.
  RECT draw = {textRc.left + 2, textRc.top + 2, textRc.right - 4, textRc.bottom};
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &draw, c.format);
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBk);
  ::SetBkMode(dc, oldMode);
  if (oldFont != nullptr) ::SelectObject(dc, oldFont);
}

bool CCellListCtrl::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  (void)wp;
  if (msg != WM_NOTIFY) return false;
  NMHDR* hdr = reinterpret_cast<NMHDR*>(lp);
  switch (hdr->code) {
    case NM_CUSTOMDRAW: {
      auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lp);
      switch (cd->nmcd.dwDrawStage) {
        // Per-item and then per-sub-item notifications are requested; DrawCell paints each
        // sub-item and the default drawing is skipped.
        case CDDS_PREPAINT: *result = CDRF_NOTIFYITEMDRAW; return true;
        case CDDS_ITEMPREPAINT: *result = CDRF_NOTIFYSUBITEMDRAW; return true;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
          DrawCell(cd->nmcd.hdc, static_cast<int>(cd->nmcd.dwItemSpec), cd->iSubItem);
          *result = CDRF_SKIPDEFAULT;
          return true;
        default: *result = CDRF_DODEFAULT; return true;
      }
    }
    case LVN_GETDISPINFOA: {
      auto* di = reinterpret_cast<NMLVDISPINFOA*>(lp);
      const CCellInfo& c = FillCellInfo(di->item.iItem, di->item.iSubItem, nullptr);
      // Text is copied only when the list asked for it and gave a buffer; lstrcpyn cuts it to
      // cchTextMax, terminator included.
      if ((di->item.mask & LVIF_TEXT) && di->item.pszText != nullptr && di->item.cchTextMax > 0)
        lstrcpynA(di->item.pszText, c.text.c_str(), di->item.cchTextMax);
      if (di->item.mask & LVIF_IMAGE) di->item.iImage = c.image;
      // A cell with a button reports state image 2 when DFCS_CHECKED is set and 1 otherwise.
      if (c.hasButton) {
        di->item.mask |= LVIF_STATE;
        di->item.stateMask |= LVIS_STATEIMAGEMASK;
        di->item.state = (di->item.state & ~LVIS_STATEIMAGEMASK) |
                         INDEXTOSTATEIMAGEMASK((c.buttonState & DFCS_CHECKED) ? 2 : 1);
      }
      *result = 0;
      return true;
    }
    case NM_CLICK: {
      CCellHit hit;
      // The click is passed on even when no cell was hit; hit then holds row and column -1.
      HitTestCell(reinterpret_cast<NMITEMACTIVATE*>(lp)->ptAction, &hit);
      OnCellClick(hit);
      *result = 0;
      return true;
    }
    // A nonzero result stops the list view from selecting items by hovering.
    case LVN_HOTTRACK: *result = -1; return true;
    default: return false;
  }
}

LRESULT CCellListCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // The background is filled with m_backBrush, and returning 1 stops the default erase.
    case WM_ERASEBKGND: {
      RECT rc = {};
      GetClientRect(&rc);
      ::FillRect(reinterpret_cast<HDC>(wp), &rc, m_backBrush);
      return 1;
    }
    case WM_PRINTCLIENT: {
      // A printed list shows its background too (the list view itself
      // paints only its items there).
      RECT rc = {};
      GetClientRect(&rc);
      ::FillRect(reinterpret_cast<HDC>(wp), &rc, m_backBrush);
      // break lets the default WM_PRINTCLIENT paint the items over the fill.
      break;
    }
    case WM_NOTIFY: {
      NMHDR* hdr = reinterpret_cast<NMHDR*>(lp);
      // NM_RCLICK carries no point, so the cursor position is used; the column becomes -1 when the
      // point is not on a header item.
      if (hdr->hwndFrom == GetHeaderCtrl() && hdr->code == NM_RCLICK) {
        POINT screen;
        ::GetCursorPos(&screen);
        HDHITTESTINFO hit = {};
        hit.pt = screen;
        ::ScreenToClient(hdr->hwndFrom, &hit.pt);
        int column =
            static_cast<int>(::SendMessageA(hdr->hwndFrom, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        if (!(hit.flags & (HHT_ONHEADER | HHT_ONDIVIDER | HHT_ONDIVOPEN))) column = -1;
        CHeaderClick click = {column, screen.x, screen.y};
        ::SendMessageA(GetNotifyWnd(), WM_CELL_HEADER_RCLICK, reinterpret_cast<WPARAM>(m_hWnd),
                       reinterpret_cast<LPARAM>(&click));
        break;
      }
      if (m_toolTip.IsWindow() && hdr->hwndFrom == m_toolTip.m_hWnd &&
          (hdr->code == TTN_GETDISPINFOA || hdr->code == TTN_GETDISPINFOW)) {
        // A request with id 0 gets no text here.
        if (hdr->idFrom == 0) return 0;
        DWORD pos = ::GetMessagePos();
        POINT pt = {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
        ::ScreenToClient(m_hWnd, &pt);
        m_tip = TipTextAt(pt);
        if (m_tip.empty()) return 0;
        if (hdr->code == TTN_GETDISPINFOA) {
          auto* di = reinterpret_cast<NMTTDISPINFOA*>(lp);
          // The text is cut to 1024 characters and kept in m_tip, so the pointer handed back stays
          // valid after return.
          if (m_tip.size() > 1024) m_tip.resize(1024);
          di->lpszText = m_tip.data();
          di->hinst = nullptr;
          di->uFlags |= TTF_CENTERTIP | TTF_TRANSPARENT;
        } else {
          auto* di = reinterpret_cast<NMTTDISPINFOW*>(lp);
          int n = ::MultiByteToWideChar(CP_ACP, 0, m_tip.c_str(), -1, nullptr, 0);
          m_wideTip.assign(static_cast<size_t>(n > 0 ? n : 1), L'\0');
          ::MultiByteToWideChar(CP_ACP, 0, m_tip.c_str(), -1, m_wideTip.data(), n);
          // n counts the terminator, so a terminator at index 1024 limits longer text to 1024
          // characters.
          if (m_wideTip.size() > 1025) m_wideTip[1024] = L'\0';
          di->lpszText = m_wideTip.data();
          di->hinst = nullptr;
          di->uFlags |= TTF_CENTERTIP | TTF_TRANSPARENT;
        }
        return 0;
      }
      break;
    }
    case WM_MOUSEMOVE:
      if (m_tipsOn && m_toolTip.IsWindow()) {
        CCellHit hit;
        POINT pt = PointFromLParam(lp);
        RECT rc = {};
        // The tool's rectangle becomes the cell's label area, or its button square when the
        // pointer is on the button.
        if (HitTestCell(pt, &hit) && hit.column >= 0 && GetCellRect(hit.row, hit.column, LVIR_LABEL, &rc)) {
          if (hit.onButton) rc = ButtonRect(rc, FillCellInfo(hit.row, hit.column, nullptr));
          TOOLINFOA ti = {};
          ti.cbSize = sizeof(ti);
          ti.hwnd = m_hWnd;
          ti.uId = kCellToolId;
          ti.rect = rc;
          m_toolTip.NewToolRect(ti);
        }
      }
      break;
    default: break;
  }
  return CBaseListCtrl::WindowProc(msg, wp, lp);
}
