// Painting of CFlatHeaderCtrl: flat items, etched dividers and sort mark.
#include <algorithm>
#include <cstring>

#include "controls/header/FlatHeaderCtrl.h"
#include "framework/MemDC.h"

namespace {
// LineTo leaves out the end pixel, so each line stops one pixel short of its second point.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
}

void FillSolid(HDC dc, const RECT& rc, COLORREF color) {
  // ExtTextOut with an opaque rectangle fills without making a brush.
  COLORREF old = ::SetBkColor(dc, color);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}

int TextWidth(HDC dc, const char* text) {
  SIZE sz = {};
  ::GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &sz);
  return sz.cx;
}
}  // namespace

// Draws through a CMemDC over the target while m_doubleBuffer is set (the default), or straight
// onto the target otherwise.
void CFlatHeaderCtrl::Paint(HDC target) {
  if (m_doubleBuffer) {
    CMemDC mem(target);
    PaintInto(mem);
  } else {
    PaintInto(target);
  }
}

// Fills the clip box with kBackColor, then the part left of the columns' total width with the face
// colour. Items are drawn in display order, not index order.
void CFlatHeaderCtrl::PaintInto(HDC dc) {
  RECT clip = {};
  ::GetClipBox(dc, &clip);
  FillSolid(dc, clip, kBackColor);
  const int total = GetTotalWidth();
  if (total > clip.left) {
    RECT face = clip;
    face.right = std::min<LONG>(clip.right, total);
    FillSolid(dc, face, m_clrFace);
  }

  // RestoreDC at the end puts back the font, colours and pens selected here.
  const int saved = ::SaveDC(dc);
  ::SelectObject(dc, GetFont());
  ::SetBkColor(dc, m_clrFace);
  ::SetTextColor(dc, m_clrText);
  CPen hilight, shadow;
  hilight.CreatePen(PS_SOLID, 1, m_clrHilight);
  shadow.CreatePen(PS_SOLID, 1, m_clrShadow);

  const int n = GetItemCount();
  for (int pos = 0; pos < n; ++pos) {
    const int item = OrderToIndex(pos);
    HDITEMA hdi;
    char text[81];
    // An item whose attributes cannot be read is skipped along with its divider.
    if (!ReadItem(item, &hdi, text, sizeof(text))) continue;
    RECT rc = {};
    GetItemRect(item, &rc);
    const DWORD flags = item < GetRecordCount() ? m_records[item].flags : 0;
    if (hdi.fmt & HDF_OWNERDRAW) {
      DRAWITEMSTRUCT dis = {};
      dis.CtlType = 4;
      dis.CtlID = static_cast<UINT>(::GetDlgCtrlID(m_hWnd));
      dis.itemID = static_cast<UINT>(item);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.hwndItem = m_hWnd;
      dis.hDC = dc;
      dis.rcItem = rc;
      dis.itemData = static_cast<ULONG_PTR>(hdi.lParam);
      DrawItem(&dis);
    } else {
      DrawItemContent(dc, rc.left + m_margin, rc.top, rc.right - m_margin, rc.bottom, hdi,
                      item == m_sortColumn, m_sortDirection);
      // The inverted pressed look appears only for a press on an item body while no drag runs.
      if (m_pressed && !m_dragging && item == m_hotColumn && (m_pressHitFlags & HHT_ONHEADER))
        ::InvertRect(dc, &rc);
    }
    // Each etched divider is a shadow line at right - 1 and a light line at right, inset 2 pixels
    // at top and bottom. None is drawn after the last position or for no-divider items.
    if (pos != n - 1 && !(flags & kHeaderNoDivider)) {
      ::SelectObject(dc, shadow);
      Line(dc, rc.right - 1, rc.top + 2, rc.right - 1, rc.bottom - 2);
      ::SelectObject(dc, hilight);
      Line(dc, rc.right, rc.top + 2, rc.right, rc.bottom - 2);
    }
  }
  // The frame spans only the columns' total width: light on the left and top, shadow on the right
  // and bottom.
  if (total >= 1) {
    RECT client = {};
    GetClientRect(&client);
    client.right = total;
    ::SelectObject(dc, hilight);
    Line(dc, client.left, client.bottom - 1, client.left, client.top);
    Line(dc, client.left, client.top, client.right - 1, client.top);
    ::SelectObject(dc, shadow);
    Line(dc, client.right - 1, client.top, client.right - 1, client.bottom - 1);
    Line(dc, client.right - 1, client.bottom - 1, client.left - 1, client.bottom - 1);
  }
  ::RestoreDC(dc, saved);
}

void CFlatHeaderCtrl::DrawSortMark(HDC dc, int x, int top, int bottom, int direction) const {
  const int w = m_sortMarkWidth, h = m_sortMarkHeight;
  // Centres the mark vertically. For example, top 0, bottom 20 and height 8 give y = (20 - 8 - 1)
  // / 2 = 5.
  const int y = top + (bottom - top - h - 1) / 2;
  CPen hilight, shadow;
  hilight.CreatePen(PS_SOLID, 1, m_clrHilight);
  shadow.CreatePen(PS_SOLID, 1, m_clrShadow);
  HGDIOBJ old = ::SelectObject(dc, shadow);
  if (direction != 0) {
    // Apex at the top: left side in shadow, right side and base lit.
    Line(dc, x + w / 2, y, x, y + h);
    ::SelectObject(dc, hilight);
    Line(dc, x, y + h, x + w, y + h);
    Line(dc, x + w, y + h, x + w / 2, y);
  } else {
    // Apex at the bottom: top edge and left side in shadow, right side lit.
    Line(dc, x + w, y, x, y);
    Line(dc, x, y, x + w / 2, y + h);
    ::SelectObject(dc, hilight);
    Line(dc, x + w / 2, y + h, x + w, y);
  }
  ::SelectObject(dc, old);
}

// Lays content out between a left edge x and a right edge r, each piece narrowing the span. Right
// alignment returns the text's left end, centre returns r, and left returns x after the caption
// and mark.
int CFlatHeaderCtrl::DrawItemContent(HDC dc, int left, int top, int right, int bottom, const HDITEMA& item,
                                     bool isSortColumn, int direction) {
  const int fmt = item.fmt;
  const int justify = fmt & HDF_JUSTIFYMASK;
  // Callback and empty captions count as no text.
  const bool hasText = (fmt & HDF_STRING) && item.pszText != nullptr && item.pszText != LPSTR_TEXTCALLBACKA &&
                       item.pszText[0] != 0;
  HIMAGELIST images = GetImageList();
  BITMAP bm = {};
  const bool hasBitmap = (fmt & HDF_BITMAP) && item.hbm != nullptr && ::GetObjectA(item.hbm, sizeof(bm), &bm);
  int x = left, r = right;

  auto drawImage = [&]() -> bool {
    // Returns false only when an image is wanted and no room is left; the caller then stops
    // drawing. The image is cut to the room, but x still advances by its full width plus margin.
    if (!(fmt & HDF_IMAGE) || images == nullptr || m_imageWidth <= 0) return true;
    const int room = r - x;
    if (room <= 0) return false;
    ::ImageList_DrawEx(images, item.iImage, dc, x, top + (bottom - top - m_imageHeight) / 2,
                       std::min(room, m_imageWidth), m_imageHeight, CLR_NONE, CLR_DEFAULT, ILD_TRANSPARENT);
    x += m_imageWidth + m_margin;
    return true;
  };
  auto drawBitmapAt = [&](int bx) {
    HDC src = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(src, item.hbm);
    ::BitBlt(dc, bx, top + (bottom - top - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
    ::SelectObject(src, old);
    ::DeleteDC(src);
  };
  // A bitmap is placed only when it fits whole.
  auto bitmapAtRight = [&] {
    if (hasBitmap && bm.bmWidth <= r - x) {
      drawBitmapAt(r - bm.bmWidth);
      r -= bm.bmWidth + m_margin;
    }
  };
  auto drawText = [&](int from, int to, UINT align) -> int {
    if (!hasText || to <= from) return 0;
    // The used width is the text width capped by the span. For example, a 120-pixel caption in 80
    // pixels uses 80 and ends in an ellipsis.
    const int used = std::min(TextWidth(dc, item.pszText), to - from);
    RECT rc = {from, top, to, bottom};
    if (align == DT_LEFT) rc.right = from + used;
    if (align == DT_RIGHT) rc.left = to - used;
    ::DrawTextA(dc, item.pszText, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | align);
    return used;
  };
  const int markRoom = isSortColumn ? m_sortMarkWidth + m_margin : 0;

  // Right aligned: bitmap at the left unless flagged for the right, then the image, then the right
  // bitmap, then the sort mark at the far right, with the text ending just before the mark.
  if (justify == HDF_RIGHT) {
    if (hasBitmap && !(fmt & HDF_BITMAP_ON_RIGHT) && bm.bmWidth <= r - x) {
      drawBitmapAt(x);
      x += bm.bmWidth + m_margin;
    }
    if (!drawImage()) return x;
    if (fmt & HDF_BITMAP_ON_RIGHT) bitmapAtRight();
    if (isSortColumn && m_sortMarkWidth <= r - x) {
      DrawSortMark(dc, r - m_sortMarkWidth, top, bottom, direction);
      r -= m_sortMarkWidth + m_margin;
    }
    const int used = drawText(x, r, DT_RIGHT);
    return r - used;
  }
  // For left and centre alignment, the bitmap always goes at the right.
  if (!drawImage()) return x;
  bitmapAtRight();
  if (justify == HDF_CENTER) {
    if (isSortColumn && m_sortMarkWidth <= r - x) {
      DrawSortMark(dc, r - m_sortMarkWidth, top, bottom, direction);
      r -= m_sortMarkWidth + m_margin;
    }
    drawText(x, r, DT_CENTER);
    return r;
  }
  // Left aligned: the caption leaves room for the mark right after it.
  const int textEnd = (markRoom > 0 && markRoom <= r - x) ? r - markRoom : r;
  const int used = drawText(x, textEnd, DT_LEFT);
  if (used > 0) x += used + m_margin;
  if (isSortColumn && m_sortMarkWidth <= r - x) {
    DrawSortMark(dc, x, top, bottom, direction);
    x += m_sortMarkWidth + m_margin;
  }
  return x;
}
