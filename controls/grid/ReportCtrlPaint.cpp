// The grid's painting: off-screen paint, rows, cells, group rows, grid lines.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "controls/pictures/Picture.h"
#include "controls/grid/ReportCtrl.h"
#include "framework/MemDC.h"

namespace {
// Pixels kept clear inside each side of a cell, and the gap left after an image or check box
// before the next element.
constexpr int kMargin = 2;

// Fills the rectangle by drawing no text with ETO_OPAQUE, so only the background colour is
// painted. The previous background colour is put back so the caller's DC state is unchanged.
void FillSolid(HDC dc, const RECT& rc, COLORREF color) {
  COLORREF old = ::SetBkColor(dc, color);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}

// GDI's LineTo leaves out the end pixel, so callers that want the last pixel drawn add one to the
// end coordinate.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
}
}  // namespace

// Each colour except the background comes from the system colours. The no-focus selection colours
// start equal to the focus ones, so until they are changed a selected row looks the same with or
// without focus.
void CReportCtrl::InitColors() {
  m_clrBack = kGridBackground;
  m_clrSelBack = ::GetSysColor(COLOR_HIGHLIGHT);
  m_clrSelBackNoFocus = ::GetSysColor(COLOR_HIGHLIGHT);
  m_clrText = ::GetSysColor(COLOR_WINDOWTEXT);
  m_clrSelText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  m_clrSelTextNoFocus = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  m_clrFace = ::GetSysColor(COLOR_BTNFACE);
  m_clrDisabled = ::GetSysColor(COLOR_BTNFACE);
  m_clrLight = ::GetSysColor(COLOR_3DLIGHT);
  m_clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
  m_clrHilight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  m_clrDarkShadow = ::GetSysColor(COLOR_3DDKSHADOW);
}

// A row is the base row height plus its second-line height; a negative second height counts as
// zero, and a null row gets the base height. Example: m_rowHeight 18 and secondLineHeight 30 give
// 48.
int CReportCtrl::LineHeight(const GridRow* row) const {
  return m_rowHeight + (row != nullptr ? std::max(row->secondLineHeight, 0) : 0);
}

// A disabled window is painted in the face colour instead of the grid background.
void CReportCtrl::DrawBackground(HDC dc, const RECT& rc) {
  FillSolid(dc, rc, ::IsWindowEnabled(m_hWnd) ? m_clrBack : m_clrFace);
}

void CReportCtrl::OnPaint() {
  PAINTSTRUCT ps;
  // m_paintHeld records that a paint was skipped while updates are held.
  if (m_updateCount.load() > 0) {
    // Held: validate without drawing; EndUpdate repaints once.
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
    m_paintHeld = true;
    return;
  }
  // Column changes are announced (item -2, column -1) and the category bar is refreshed before
  // anything is drawn, so listeners can adjust the layout this paint will use.
  if (m_columnsChanged) {
    m_columnsChanged = false;
    SendNotify(GN_LAYOUTCHANGED, -2, -1, 0, 0);
    RefreshCategoryBar(true);
  }
  // The scroll bars are brought up to date here so the drawing below uses the current ranges.
  if (m_scrollDirty) {
    m_scrollDirty = false;
    UpdateScrollBars();
  }
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  ::ExcludeClipRect(dc, 0, 0, 0x7FFF, m_newRowTop);
  RECT clip;
  // Nothing is drawn when the clip region is empty or has no area.
  if (::GetClipBox(dc, &clip) != NULLREGION && clip.right > clip.left && clip.bottom > clip.top) {
    if (m_doubleBuffer) {
      // Rows are drawn into the memory DC over its own rectangle. The editor's rectangle is
      // excluded from dc while mem is still in scope.
      CMemDC mem(dc);
      DrawRows(mem, mem.GetRect());
      // The editor draws itself: keep the copy-back off it.
      if (m_editor != nullptr && ::IsWindow(m_editor)) {
        // The editor's window rectangle is in screen coordinates; MapWindowPoints converts both
        // corners to this window's client coordinates.
        RECT er;
        ::GetWindowRect(m_editor, &er);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&er), 2);
        ::ExcludeClipRect(dc, er.left, er.top, er.right, er.bottom);
      }
    } else {
      // Without double buffering only the clip box is drawn, straight onto the window DC.
      DrawRows(dc, clip);
    }
  }
  ::EndPaint(m_hWnd, &ps);
}

// Stores the clip in m_clip so DrawRow can skip cells outside it. Paints the background, selects
// the font (DEFAULT_GUI_FONT when none is set), and rebuilds the column order if it is dirty. Then
// it draws the new-item row, the data rows, and the grid lines, and finally restores the pen and
// font.
void CReportCtrl::DrawRows(HDC dc, const RECT& clip) {
  m_clip = clip;
  DrawBackground(dc, clip);
  HGDIOBJ oldFont = ::SelectObject(
      dc, m_font.Get() ? static_cast<HGDIOBJ>(m_font.Get()) : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetTextColor(dc, m_clrText);
  ::SetBkMode(dc, TRANSPARENT);
  if (m_layoutDirty) RebuildColumnOrder(true);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Rows span at least the client width, or further when the columns reach past it. Example:
  // client 500, m_totalWidth 800, m_scrollX 100 give 700.
  int width = std::max<int>(client.right, m_totalWidth - m_scrollX);
  if (m_style & GS_NEWITEMROW) {
    // The new-item row sits one pixel below m_newRowTop and is drawn as position -1. Its grey
    // frame runs down to just above m_rowsTop.
    RECT rc = {0, m_newRowTop + 1, width, m_newRowTop + 1 + m_rowHeight};
    if (GetRow(-1, -1, -1, 0) != nullptr) DrawRow(dc, rc, -1, -1, false);
    RECT frame = {0, m_newRowTop, std::min<int>(client.right, m_totalWidth - m_scrollX), m_rowsTop - 1};
    ::FrameRect(dc, &frame, m_greyBrush.Get());
  }
  // The shared grid pen is selected once here; the horizontal, full-grid and vertical lines below
  // all use it.
  bool lines = (m_style & (GS_HGRIDLINES | GS_VGRIDLINES)) != 0;
  CPen gridPen;
  gridPen.CreatePen(PS_SOLID, 1, m_clrLight);
  HGDIOBJ oldPen = ::SelectObject(dc, gridPen.Get());
  int y = m_rowsTop;
  // Horizontal lines stop at the right edge of the last column, or at the row width when that is
  // smaller.
  int lineRight = std::min<int>(width, m_totalWidth - m_scrollX);
  // Walks the lines from m_topLine, mapping each line to a position and the position to an item.
  // The loop stops after the last line or once y passes the bottom of the clip.
  for (int line = m_topLine; line < GetLineCount() && y < clip.bottom; ++line) {
    int pos = LineToPos(line);
    int item = PosToItem(pos);
    if (item < 0) break;
    // Fetch every shown cell first: the row's own fields (its height, its
    // state) come with the cells.
    GridRow* row = nullptr;
    // After this loop, row holds the last row that GetRow returned. The loop stops at the first
    // column for which GetRow returns null.
    for (int c : m_shown) {
      row = GetRow(item, c, c, 0);
      if (row == nullptr) break;
    }
    // With no shown columns, the row itself is still fetched so its height and state are known.
    if (m_shown.empty()) row = GetRow(item, -1, -1, 0);
    if (row == nullptr) break;  // the owner changed the rows while answering
    int h = LineHeight(row);
    // Rows wholly above the clip are not drawn, but y still advances past them so later rows land
    // in the right place.
    if (y + h > clip.top) {
      // rc covers only the first line of the row. The owner draws the second line through
      // GN_DRAWSECONDLINE, which passes the DC in key and a rectangle spanning the scrolled
      // columns.
      RECT rc = {0, y, width, y + m_rowHeight};
      DrawRow(dc, rc, pos, item, (line & 1) != 0);
      if (row->secondLineHeight > 0) {
        NMGRID nm = {};
        nm.rect = {-m_scrollX, y + m_rowHeight, m_totalWidth - m_scrollX, y + h};
        nm.key = reinterpret_cast<LPARAM>(dc);
        SendNotify(GN_DRAWSECONDLINE, item, -1, 0, row->itemData, &nm);
      }
      // The horizontal grid line goes on the last pixel of the row, below any second line.
      if (lines) Line(dc, 0, y + h - 1, lineRight, y + h - 1);
    }
    y += h;
  }
  int bottom = y;
  // With GS_FULLGRID, empty lines continue every m_rowHeight pixels down to the client bottom. The
  // vertical lines then run to the client bottom instead of stopping at the last row.
  if (lines && (m_style & GS_FULLGRID)) {
    for (int yy = y + m_rowHeight; yy - 1 < client.bottom; yy += m_rowHeight)
      Line(dc, 0, yy - 1, lineRight, yy - 1);
    bottom = client.bottom;
  }
  if (m_style & GS_VGRIDLINES) {
    // Each vertical line sits on the last pixel of a shown column, starting from the scrolled
    // origin.
    int x = -m_scrollX;
    for (int c : m_shown) {
      x += m_columns[c].width;
      Line(dc, x - 1, m_rowsTop, x - 1, bottom);
    }
  }
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldFont);
}

// Group-start rows are drawn by DrawGroupRow instead. Any other row is filled once, then each
// visible cell is drawn: its fill, frames, indent and expand button, content, and focus rectangle.
// Finally any area right of the last column is filled.
void CReportCtrl::DrawRow(HDC dc, const RECT& rc, int position, int item, bool odd) {
  (void)odd;
  GridRow* row = GetRow(item, -1, -1, 0);
  if (row == nullptr) return;
  bool enabled = ::IsWindowEnabled(m_hWnd) != 0;
  // Group rows are drawn only in stored (not on-demand) mode while a column is arranged by.
  bool groupStart = !IsOnDemand() && m_arrangedBy >= 0 && (row->state & GIS_GROUPSTART);
  if (groupStart) {
    DrawGroupRow(dc, rc, item, row, rc.left);
    return;
  }
  // A single CGridItemInfo is created on first use and reused for every cell; it is reset before
  // each cell is filled in.
  if (!m_drawInfo) m_drawInfo = std::make_unique<CGridItemInfo>();
  CGridItemInfo* info = m_drawInfo.get();
  // On-demand rows take their state from GetRowState; stored rows take it from the row itself.
  UINT rowState = IsOnDemand() ? GetRowState(item) : row->state;
  bool selected = (rowState & GIS_SELECTED) != 0;
  // A selection is shown only while the control has focus, or always with GS_SHOWSELALWAYS.
  bool showSel = selected && (m_hasFocus || (m_style & GS_SHOWSELALWAYS));
  // One fill for the row; cells with another background fill their own.
  COLORREF rowBack = enabled ? m_clrBack : m_clrFace;
  if (showSel) rowBack = m_hasFocus ? m_clrSelBack : m_clrSelBackNoFocus;
  FillSolid(dc, rc, rowBack);
  int x = rc.left - m_scrollX;
  for (size_t p = 0; p < m_shown.size(); ++p) {
    int column = m_shown[p];
    int w = m_columns[column].width;
    RECT cell = {x, rc.top, x + w, rc.bottom};
    x += w;
    // Cells outside the row rectangle or outside m_clip are skipped. x has already advanced, so
    // the cells after them stay aligned.
    if (cell.right <= rc.left || cell.left >= rc.right || cell.right <= m_clip.left ||
        cell.left >= m_clip.right)
      continue;
    info->Reset(true);
    // The stored cell fields are copied first. item, subitem and itemData are then set from the
    // row, whatever the cell held.
    if (const GridCell* c = row->Cell(column)) c->CopyTo(info);
    info->item = item;
    info->subitem = column;
    info->itemData = row->itemData;
    bool ownText = (info->mask & GIF_TEXTCOLOR) != 0;
    COLORREF text = ownText ? info->textColor : m_clrText;
    COLORREF back = (info->mask & GIF_BKCOLOR) ? info->bkColor : (enabled ? m_clrBack : m_clrFace);
    // The focus cell is the cell at the focused position and column. In data rows it counts only
    // with GS_CELLFOCUS; in the new-item row (item -1) it always counts. Inside a selected row,
    // the focus cell keeps its own colours.
    bool focusCell =
        position == m_focusRow && column == m_focusColumn && (item == -1 || (m_style & GS_CELLFOCUS));
    if (showSel && !focusCell) {
      back = m_hasFocus ? m_clrSelBack : m_clrSelBackNoFocus;
      // With GS_KEEPTEXTCOLOR, a cell with its own text colour keeps that colour on the selection
      // background.
      if (!((m_style & GS_KEEPTEXTCOLOR) && ownText)) text = m_hasFocus ? m_clrSelText : m_clrSelTextNoFocus;
    }
    // A cell is filled only when its background differs from the row's single fill.
    if (back != rowBack) FillSolid(dc, cell, back);
    if (m_rowDrawing) ::FrameRect(dc, &cell, m_greyBrush.Get());
    if (info->state & GIS_FRAMED) ::FrameRect(dc, &cell, m_blackBrush.Get());
    RECT inner = cell;
    // The indent is taken in the first shown column only, at one row height per level. An
    // expandable node's button sits in the last indent slot. Example: indent 2 and row height 18
    // give 36 pixels, with the button at 18..36.
    if (p == 0 && row->indent > 0) {
      int indentW = row->indent * m_rowHeight;
      if (row->state & (GIS_EXPANDEDNODE | GIS_COLLAPSEDNODE)) {
        RECT box = {inner.left + indentW - m_rowHeight, inner.top, inner.left + indentW, inner.bottom};
        DrawExpandButton(dc, box, (row->state & GIS_COLLAPSEDNODE) != 0);
      }
      inner.left += indentW;
    }
    inner.left += kMargin;
    inner.right -= kMargin;
    ::SetTextColor(dc, text);
    ::SetBkColor(dc, back);
    // The cell's effective background is stored so DrawCell can give the image list the same
    // background.
    info->bkColor = back;
    // The row's focus-image and selected-image state bits are added to the cell, which DrawCell
    // reads to choose the image style.
    info->state |= rowState & (GIS_FOCUSIMAGE | GIS_SELECTEDIMAGE);
    // Content is drawn only if some width is left after the indent and margins.
    if (inner.right > inner.left) DrawCell(dc, inner, info, row);
    // The focus rectangle is drawn only while the control has focus and no editor is open. With
    // grid lines on, it is shrunk by one pixel.
    if (focusCell && m_hasFocus && m_editor == nullptr) {
      RECT fr = cell;
      if (m_style & (GS_HGRIDLINES | GS_VGRIDLINES)) ::InflateRect(&fr, -1, -1);
      ::SetTextColor(dc, m_clrText);
      ::SetBkColor(dc, m_clrBack);
      ::DrawFocusRect(dc, &fr);
    }
  }
  // The space right of the last column uses the row colour when one is set, otherwise the
  // background. A shown selection overrides both.
  if (x < rc.right) {
    RECT rest = {x, rc.top, rc.right, rc.bottom};
    COLORREF fill = row->rowColor != CLR_NONE ? row->rowColor : (enabled ? m_clrBack : m_clrFace);
    if (showSel) fill = m_hasFocus ? m_clrSelBack : m_clrSelBackNoFocus;
    FillSolid(dc, rest, fill);
  }
}

// Draws a band across the whole scrolled width that fades from the face colour at the centre to
// the background at both ends. It then draws a dark line on top, an expand button at the left, and
// the arranged-by column's cell text in bold.
void CReportCtrl::DrawGroupRow(HDC dc, const RECT& rc, int item, const GridRow* row, int cellsRight) {
  (void)cellsRight;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  int left = -m_scrollX;
  // The band covers the columns, or the visible client area when the columns are narrower.
  int w = std::max<int>(m_totalWidth, client.right + m_scrollX);
  // The band starts one pixel above the row, over the previous row's horizontal grid line, where
  // the dark line is then drawn.
  int top = rc.top - 1;
  // The band: 65 strips, the face colour in the middle fading to the grid
  // background at both ends.
  for (int i = 0; i <= 64; ++i) {
    // Strip i starts at i*w/64, computed in 64 bits so the product cannot overflow. Each strip is
    // widened by one pixel on each side and clamped to 0..w, so rounding leaves no gaps.
    int stripLeft = static_cast<int>(static_cast<long long>(i) * w / 64);
    int l = std::max(stripLeft - 1, 0);
    int r = std::min(static_cast<int>(stripLeft + w / 64.0) + 1, w);
    // k is the strip's distance from the middle strip: k 0 gives the face colour and k 32 the
    // background. Example: face 240, background 255, i 16 gives k 16 and 240 + 16*15/32 = 247.
    int k = std::abs(32 - i);
    auto mix = [&](int face, int back) { return static_cast<int>(face + k * (back - face) / 32.0); };
    COLORREF c =
        RGB(mix(GetRValue(m_clrFace), GetRValue(m_clrBack)), mix(GetGValue(m_clrFace), GetGValue(m_clrBack)),
            mix(GetBValue(m_clrFace), GetBValue(m_clrBack)));
    RECT strip = {left + l, top, left + r, rc.bottom};
    FillSolid(dc, strip, c);
  }
  CPen dark;
  dark.CreatePen(PS_SOLID, 1, m_clrDarkShadow);
  HGDIOBJ oldPen = ::SelectObject(dc, dark.Get());
  Line(dc, left, top, left + w, top);
  // The expand button: a rounded square with a minus or a plus.
  CBrush face;
  face.CreateSolidBrush(m_clrFace);
  HGDIOBJ oldBrush = ::SelectObject(dc, face.Get());
  int h = rc.bottom - rc.top;
  // The button is a square one row high, inset by 2 pixels on each side.
  RECT b = {left + 2, rc.top + 2, left + h - 2, rc.bottom - 2};
  ::RoundRect(dc, b.left, b.top, b.right, b.bottom, 2, 2);
  int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  // Arm length is half the button width minus 3, but at least 1. Example: row height 20 gives a
  // 16-pixel button and arm 5, so the minus sign spans cx-5..cx+5.
  int arm = std::max<int>((b.right - b.left) / 2 - 3, 1);
  Line(dc, cx - arm, cy, cx + arm + 1, cy);
  // A collapsed group adds the vertical bar, turning the minus into a plus.
  if (row->state & GIS_COLLAPSED) Line(dc, cx, cy - arm, cx, cy + arm + 1);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  // The group's cell of the arranged-by column.
  if (!m_drawInfo) m_drawInfo = std::make_unique<CGridItemInfo>();
  CGridItemInfo* info = m_drawInfo.get();
  info->Reset(true);
  if (const GridCell* c = row->Cell(m_arrangedBy)) c->CopyTo(info);
  info->item = item;
  info->subitem = m_arrangedBy;
  info->itemData = row->itemData;
  // The caption starts to the right of the button square.
  RECT text = {left + h + kMargin, rc.top, left + w - kMargin, rc.bottom};
  ::SetTextColor(dc, (info->mask & GIF_TEXTCOLOR) ? info->textColor : m_clrText);
  // Set after Reset and the copy, so group captions are always bold.
  info->bold = 1;
  DrawCell(dc, text, info, row);
}

void CReportCtrl::DrawExpandButton(HDC dc, const RECT& rc, bool collapsed) {
  int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
  // A 9 by 9 box centred on the rectangle: a 1-pixel shadow border, a background inside, a 5-pixel
  // horizontal bar, and a vertical bar only when collapsed.
  RECT box = {cx - 4, cy - 4, cx + 5, cy + 5};
  FillSolid(dc, box, m_clrShadow);
  RECT inner = box;
  ::InflateRect(&inner, -1, -1);
  FillSolid(dc, inner, m_clrBack);
  RECT bar = {cx - 2, cy, cx + 3, cy + 1};
  FillSolid(dc, bar, m_clrText);
  if (collapsed) {
    RECT vbar = {cx, cy - 2, cx + 1, cy + 3};
    FillSolid(dc, vbar, m_clrText);
  }
}

void CReportCtrl::DrawCheckBox(HDC dc, const RECT& rc, int value) {
  // value bits: 1 checked, 2 a red cross on top, 4 radio instead of check box. Values outside 0..7
  // draw only a black frame. Example: 5 is a checked radio button, and 3 is a checked box with a
  // cross.
  if (value < 0 || value > 7) {
    ::FrameRect(dc, &rc, m_blackBrush.Get());
    return;
  }
  bool radio = value >= 4;
  UINT state = (radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | DFCS_FLAT;
  if (value & 1) state |= DFCS_CHECKED;
  RECT box = rc;
  ::DrawFrameControl(dc, &box, DFC_BUTTON, state);
  if (value & 2) {
    CPen red;
    red.CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, red.Get());
    // On radio buttons the cross is moved one pixel right.
    int shift = radio ? 1 : 0;
    Line(dc, rc.left + 3 + shift, rc.top + 3, rc.right - 3 + shift, rc.bottom - 3);
    Line(dc, rc.right - 4 + shift, rc.top + 3, rc.left + 2 + shift, rc.bottom - 2);
    ::SelectObject(dc, old);
  }
}

// Looks the path up in a small ring of pictures. On a miss, the slot at m_pictureNext is reused
// round-robin and replaced, and the index advances before loading, so a failed load still uses up
// the slot. A null or empty path gives null. m_pictures must not be empty, since its size is the
// modulus.
CPicture* CReportCtrl::GetCachedPicture(const char* path) {
  if (path == nullptr || path[0] == '\0') return nullptr;
  for (auto& slot : m_pictures)
    if (slot && slot->IsPath(path)) return slot.get();
  auto& slot = m_pictures[m_pictureNext];
  m_pictureNext = (m_pictureNext + 1) % static_cast<int>(m_pictures.size());
  if (!slot) slot = std::make_unique<CPicture>();
  return slot->Load(path) ? slot.get() : nullptr;
}

void CReportCtrl::DrawCell(HDC dc, RECT rc, CGridItemInfo* cell, const GridRow* row) {
  (void)row;
  // An owner-drawn cell is offered to the owner first; a nonzero answer means the owner drew it
  // and nothing else is done.
  if (cell->state & GIS_OWNERDRAW) {
    NMGRIDDRAW nm = {};
    nm.dc = dc;
    nm.rect = rc;
    nm.cell = cell;
    if (SendRecord(&nm.hdr, GN_DRAWCELL) != 0) return;
  }
  // Cells whose subitem is not a valid column use format 0, so no room is reserved for images.
  UINT format = cell->subitem >= 0 && cell->subitem < GetColumnCount() ? m_columns[cell->subitem].format : 0;
  // In picture view, a picture cell's text is a path; the picture is fitted inside the cell with a
  // 1-pixel gap at top and bottom, and nothing else is drawn.
  if (m_pictureView && (cell->mask & GIF_PICTURE)) {
    if (CPicture* pic = GetCachedPicture(cell->text))
      pic->DrawFit(dc, rc.left, rc.top + 1, rc.right, rc.bottom - 1);
    return;
  }
  int x = rc.left;
  int h = rc.bottom - rc.top;
  // The image is vertically centred and its width is cut to the space left. The image list's
  // background is set to the cell background for this cell and then restored.
  if ((cell->mask & GIF_IMAGE) && m_images != nullptr && cell->image >= 0) {
    IMAGELISTDRAWPARAMS p = {};
    p.cbSize = sizeof(p);
    p.himl = m_images;
    p.i = cell->image;
    p.hdcDst = dc;
    p.x = x;
    p.y = rc.top + (h - m_imageCy) / 2;
    p.cx = std::min(m_imageCx, static_cast<int>(rc.right - x));
    p.cy = m_imageCy;
    p.rgbBk = CLR_NONE;
    p.rgbFg = RGB(255, 255, 255);
    p.fStyle = ILD_NORMAL;
    if (cell->state & GIS_FOCUSIMAGE) p.fStyle = ILD_FOCUS | ILD_BLEND25;
    // When both bits are set, the selected style wins because it is assigned last.
    if (cell->state & GIS_SELECTEDIMAGE) p.fStyle = ILD_SELECTED | ILD_BLEND50;
    COLORREF oldBk = ::ImageList_SetBkColor(m_images, cell->bkColor);
    if (p.cx > 0) ::ImageList_DrawIndirect(&p);
    // The overlay is ORed onto the image with SRCPAINT, using the same position and size.
    if ((cell->mask & GIF_OVERLAY) && cell->overlay >= 0 && p.cx > 0) {
      p.i = cell->overlay;
      p.fStyle = ILD_ROP;
      p.dwRop = SRCPAINT;
      ::ImageList_DrawIndirect(&p);
    }
    ::ImageList_SetBkColor(m_images, oldBk);
    // x advances by the full image width even when the image was cut, so the text keeps its column
    // position.
    x += m_imageCx + kMargin;
  } else if (format & GCF_IMAGEROOM) {
    x += m_imageCx + kMargin;
  }
  // The second image comes from m_images2 when that list exists. Otherwise image2 is a check box
  // value, drawn only if the whole box fits.
  if (cell->mask & GIF_IMAGE2) {
    if (m_images2 != nullptr) {
      if (cell->image2 >= 0)
        ::ImageList_Draw(m_images2, cell->image2, dc, x, rc.top + (h - m_image2Cy) / 2, ILD_NORMAL);
      x += m_image2Cx + kMargin;
    } else {
      RECT box = {x, rc.top + (h - m_checkCy) / 2, x + m_checkCx, rc.top + (h - m_checkCy) / 2 + m_checkCy};
      if (box.right <= rc.right) DrawCheckBox(dc, box, cell->image2);
      x += m_checkCx + kMargin;
    }
  } else if (format & GCF_IMAGE2ROOM) {
    x += (m_images2 ? m_image2Cx : m_checkCx) + kMargin;
  }
  // Stops here when the cell has no text or the images used up the width.
  if (!(cell->mask & GIF_TEXT) || x >= rc.right) return;
  RECT text = {x, rc.top, rc.right, rc.bottom};
  // The bold font is selected only when it exists. Otherwise oldFont stays null and nothing is
  // restored.
  HGDIOBJ oldFont = cell->bold && m_boldFont.Get() ? ::SelectObject(dc, m_boldFont.Get()) : nullptr;
  int oldMode = ::SetBkMode(dc, TRANSPARENT);
  // The 0x01000000 bit is used only for picture-view wrapping below and is stripped before the
  // flags reach DrawText.
  UINT fmt = cell->textFormat & ~0x01000000u;
  if (!m_pictureView) {
    // Most cells fit: draw those straight, and leave the ellipsis to DrawText.
    // A short left-aligned text needs no measuring: at the widest character
    // it still fits.
    int len = static_cast<int>(std::strlen(cell->text));
    SIZE sz = {0, m_textHeight};
    // simple means only alignment flags are set. A left-aligned, non-bold text fits without
    // measuring when len times the widest character fits. Example: 10 characters at 8 pixels is
    // 80, which fits a 100-pixel cell, and sz.cx stays 0, which left alignment does not use.
    bool simple = (fmt & ~(DT_LEFT | DT_RIGHT | DT_CENTER)) == 0;
    bool plain = simple && !cell->bold && (fmt & (DT_RIGHT | DT_CENTER)) == 0 && m_maxCharWidth > 0 &&
                 len * m_maxCharWidth <= text.right - text.left;
    // Other simple texts are measured, which also supplies the width that right and centre
    // alignment need.
    if (!plain && simple)
      plain = ::GetTextExtentPoint32A(dc, cell->text, len, &sz) && sz.cx <= text.right - text.left;
    if (plain) {
      int x0 = text.left;
      if (fmt & DT_RIGHT)
        x0 = text.right - sz.cx;
      else if (fmt & DT_CENTER)
        x0 = text.left + (text.right - text.left - sz.cx) / 2;
      ::ExtTextOutA(dc, x0, text.top + (text.bottom - text.top - sz.cy) / 2, ETO_CLIPPED, &text, cell->text,
                    static_cast<UINT>(len), nullptr);
    } else {
      ::DrawTextA(dc, cell->text, -1, &text,
                  fmt | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
  } else {
    // In picture view the cell height is shared between the main text and each non-empty text2 and
    // text3. Example: 60 pixels with both extras gives 20 pixels each.
    int extra = (cell->text2[0] ? 1 : 0) + (cell->text3[0] ? 1 : 0);
    int share = (rc.bottom - rc.top) / (1 + extra);
    RECT first = {x, rc.top, rc.right, rc.top + share};
    SIZE sz = {};
    ::GetTextExtentPoint32A(dc, cell->text, static_cast<int>(std::strlen(cell->text)), &sz);
    // The main text wraps only when the 0x01000000 bit is set and it is wider than its line.
    bool wrap = (cell->textFormat & 0x01000000u) && sz.cx > first.right - first.left;
    if (wrap) {
      RECT calc = first;
      ::DrawTextA(dc, cell->text, -1, &calc, fmt | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
      // The wrapped height is measured with DT_CALCRECT and centred in the share; the offset is
      // never negative.
      int off = std::max<int>(0, (share - (calc.bottom - calc.top)) / 2);
      RECT at = {first.left, first.top + off, first.right, first.bottom};
      ::DrawTextA(dc, cell->text, -1, &at, fmt | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
    } else {
      ::DrawTextA(dc, cell->text, -1, &first,
                  fmt | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    // The extra texts follow 2 pixels apart, each one share high. An empty one takes no space.
    int y = first.bottom + 2;
    for (const char* t : {cell->text2, cell->text3}) {
      if (t[0] == '\0') continue;
      RECT line = {x, y, rc.right, y + share};
      ::DrawTextA(dc, t, -1, &line, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
      y += share + 2;
    }
  }
  ::SetBkMode(dc, oldMode);
  if (oldFont != nullptr) ::SelectObject(dc, oldFont);
}
