/*
 * Owner-draw painting for CImageButton. Paint copies the item state into m_pressed, m_focused and
 * m_disabled, then runs the virtual steps in a fixed order: background (a copy of the parent or a
 * fill), border, icon, bitmap, caption and focus rectangle. The draw methods read those members
 * rather than the DRAWITEMSTRUCT. PlaceImage also narrows the shared caption rectangle that
 * DrawCaption later writes into.
 */
#include <string>

#include "controls/buttons/ImageButton.h"

namespace {
void FillSolid(HDC dc, const RECT& rc, COLORREF colour) {
  CBrush brush;
  brush.CreateSolidBrush(colour);
  ::FillRect(dc, &rc, brush);
}

// A one-pixel frame: top and left in one colour, bottom and right in another.
void Draw3dRect(HDC dc, const RECT& rc, COLORREF topLeft, COLORREF bottomRight) {
  // The top and left strips stop one pixel short, so the bottom-right colour owns the far corners;
  // in a 10x10 rect the top strip covers x 0..8 and the right strip the full column x 9.
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  FillSolid(dc, RECT{rc.left, rc.top, rc.left + w - 1, rc.top + 1}, topLeft);
  FillSolid(dc, RECT{rc.left, rc.top, rc.left + 1, rc.top + h - 1}, topLeft);
  FillSolid(dc, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, bottomRight);
  FillSolid(dc, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, bottomRight);
}
}  // namespace

void CImageButton::DrawBackground(HDC dc, RECT* rc) {
  // Only raised buttons that are focused or default get the black frame; the rect then shrinks by
  // one so the fill and border sit inside it.
  if (!m_flat && (m_focused || m_isDefault)) {
    CBrush black;
    black.CreateSolidBrush(RGB(0, 0, 0));
    ::FrameRect(dc, rc, black);
    ::InflateRect(rc, -1, -1);
  }
  COLORREF colour = m_back[kNormalColours];
  if (m_hover || m_pressed)
    colour = m_back[kHoverColours];
  else if (m_focused)
    colour = m_back[kFocusColours];
  FillSolid(dc, *rc, colour);
}

void CImageButton::DrawBorder(HDC dc, RECT* rc) {
  // When pressed, a flat button shows a sunken frame only if m_drawBorder is set, and a raised one
  // gets a plain shadow frame; no raised edge follows in either case.
  if (m_pressed) {
    if (m_flat) {
      if (m_drawBorder) Draw3dRect(dc, *rc, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHILIGHT));
    } else {
      CBrush shadow;
      shadow.CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW));
      ::FrameRect(dc, rc, shadow);
    }
    return;
  }
  if (!m_flat) {
    Draw3dRect(dc, *rc, ::GetSysColor(COLOR_BTNHILIGHT), ::GetSysColor(COLOR_3DDKSHADOW));
    RECT inner = *rc;
    ::InflateRect(&inner, -1, -1);
    Draw3dRect(dc, inner, ::GetSysColor(COLOR_3DLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  } else if (m_hover && m_drawBorder) {
    Draw3dRect(dc, *rc, ::GetSysColor(COLOR_BTNHILIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  }
}

// Returns 2 whenever disabled, so an empty slot 2 draws nothing. A check box, whose m_pressed
// includes its checked state, shows slot 0 when down and the second image otherwise; a push button
// shows the second image only while neither hovered nor pressed.
int CImageButton::ImageSlot(bool hasSecond) const {
  if (m_disabled) return 2;
  if (m_isCheckBox) {
    if (m_pressed) return 0;
    return hasSecond ? 1 : 0;
  }
  return (!m_hover && !m_pressed && hasSecond) ? 1 : 0;
}

RECT CImageButton::PlaceImage(const RECT& item, bool hasCaption, int w, int h, RECT* caption,
                              bool pressed) const {
  RECT image = item;
  const int itemWidth = item.right - item.left, itemHeight = item.bottom - item.top;
  // Example: an item 40 wide at left 0 with a 16-wide image gives centreX 12.
  const int centreX = item.left + (itemWidth - w) / 2, centreY = item.top + (itemHeight - h) / 2;
  switch (m_align) {
    case 0:
      if (hasCaption) {
        image.left += m_marginX;
        caption->left += m_marginX + w;
      } else {
        image.left = centreX;
      }
      image.top = centreY;
      break;
    case 1:
      image.left = centreX;
      if (hasCaption) {
        image.top = m_marginY;
        caption->top += h;
      } else {
        image.top = centreY;
      }
      break;
    case 2:
      if (hasCaption) {
        RECT client = {};
        GetClientRect(&client);
        caption->right -= caption->left + m_marginX + w;
        caption->left = m_marginX;
        image.left = client.right - m_marginX - w;
        image.top = centreY;
      } else {
        image.left = centreX;
      }
      break;
    // Align 3 and any other value leave the image at the item's top-left and the caption
    // untouched.
    default: break;
  }
  if (pressed && !m_isCheckBox) ::OffsetRect(&image, m_pressOffset.x, m_pressOffset.y);
  image.right = image.left + w;
  image.bottom = image.top + h;
  return image;
}

void CImageButton::DrawIconImage(HDC dc, bool hasCaption, const RECT& item, RECT* caption, bool pressed,
                                 bool /*disabled*/) {
  const IconSlot& slot = m_icons[ImageSlot(m_icons[1].icon != nullptr)];
  if (slot.icon == nullptr) return;
  RECT image = PlaceImage(item, hasCaption, slot.cx, slot.cy, caption, pressed);
  ::DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(slot.icon), 0, image.left, image.top, slot.cx,
               slot.cy, DST_ICON | DSS_NORMAL);
}

void CImageButton::DrawBitmapImage(HDC dc, bool hasCaption, const RECT& item, RECT* caption, bool pressed,
                                   bool /*disabled*/) {
  const BitmapSlot& slot = m_bitmaps[ImageSlot(!m_bitmaps[1].bitmap.IsNull())];
  if (slot.bitmap.IsNull() || slot.mask.IsNull()) return;
  RECT image = PlaceImage(item, hasCaption, slot.cx, slot.cy, caption, pressed);
  CMemoryDC source;
  if (!source.CreateCompatibleDC(dc)) return;
  // The mask is ANDed in, then the bitmap ORed. With black text and a white background (set by
  // Paint), mask 1 (transparent) becomes white and keeps the screen, mask 0 becomes black and
  // clears it. The bitmap, whose transparent pixels are black, then fills the cleared area.
  HGDIOBJ old = ::SelectObject(source, slot.mask);
  const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
  ::BitBlt(dc, image.left, image.top, slot.cx, slot.cy, source, 0, 0, SRCAND);
  ::SelectObject(source, slot.bitmap);
  ::BitBlt(dc, image.left, image.top, slot.cx, slot.cy, source, 0, 0, SRCPAINT);
  ::SetTextColor(dc, oldText);
  ::SelectObject(source, old);
}

void CImageButton::DrawCaption(HDC dc, bool /*hasCaption*/, const RECT& /*item*/, RECT* caption, bool pressed,
                               bool disabled) {
  char text[512] = {};
  ::GetWindowTextA(m_hWnd, text, sizeof(text));
  RECT rc = *caption;
  if (pressed && !m_isCheckBox) ::OffsetRect(&rc, m_pressOffset.x, m_pressOffset.y);
  // The wrapped text is measured so its block can be centred vertically; a 30-high rect and a
  // 14-high block move the text down 8.
  RECT block = rc;
  ::DrawTextA(dc, text, -1, &block, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
  const int blockHeight = block.bottom - block.top;
  ::OffsetRect(&rc, 0, ((rc.bottom - rc.top) - blockHeight) / 2);
  rc.bottom = rc.top + blockHeight;
  // Disabled text is embossed: a highlight copy one pixel down-right, then the shadow colour over
  // it.
  if (disabled) {
    RECT shadow = rc;
    ::OffsetRect(&shadow, 1, 1);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHILIGHT));
    ::DrawTextA(dc, text, -1, &shadow, DT_CENTER | DT_WORDBREAK);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNSHADOW));
    ::DrawTextA(dc, text, -1, &rc, DT_CENTER | DT_WORDBREAK);
    return;
  }
  // Hover or press picks the hover colours; focus alone leaves the caption colour normal.
  const int set = (m_hover || m_pressed) ? kHoverColours : kNormalColours;
  ::SetTextColor(dc, m_text[set]);
  ::SetBkColor(dc, m_back[set]);
  ::DrawTextA(dc, text, -1, &rc, DT_CENTER | DT_WORDBREAK);
}

void CImageButton::PaintParentBackground(HDC dc, const RECT& rc) {
  HWND parent = ::GetParent(m_hWnd);
  const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
  // The parent's pixels under the button are copied once, on the first transparent paint; every
  // later paint blits from that copy.
  if (m_backDc.Get() == nullptr && parent != nullptr) {
    RECT window = {};
    GetWindowRect(&window);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&window), 2);
    HDC parentDc = ::GetDC(parent);
    if (m_backDc.CreateCompatibleDC(parentDc) && m_backBitmap.CreateCompatibleBitmap(parentDc, cx, cy)) {
      m_backOld = ::SelectObject(m_backDc, m_backBitmap);
      ::BitBlt(m_backDc, 0, 0, cx, cy, parentDc, window.left, window.top, SRCCOPY);
    }
    ::ReleaseDC(parent, parentDc);
  }
  if (m_backDc.Get() != nullptr) ::BitBlt(dc, rc.left, rc.top, cx, cy, m_backDc, 0, 0, SRCCOPY);
}

void CImageButton::Paint(const DRAWITEMSTRUCT& dis) {
  HDC dc = dis.hDC;
  CSelectObject font(dc, m_font);
  const bool selected = (dis.itemState & ODS_SELECTED) != 0;
  // A check box looks down while clicked or checked, a push button while clicked or while its
  // drop-down menu is open.
  m_pressed = m_isCheckBox ? (selected || m_checked) : (selected || (HasMenu() && m_menuOpen));
  m_focused = (dis.itemState & ODS_FOCUS) != 0;
  m_disabled = (dis.itemState & ODS_DISABLED) != 0;
  ::SetBkMode(dc, TRANSPARENT);
  RECT item = dis.rcItem;
  if (m_transparent)
    PaintParentBackground(dc, item);
  else
    DrawBackground(dc, &item);
  DrawBorder(dc, &item);
  char text[512] = {};
  ::GetWindowTextA(m_hWnd, text, sizeof(text));
  // An empty window text means no caption, so images are centred and DrawCaption is skipped.
  const bool hasCaption = text[0] != '\0';
  RECT caption = item;
  if (m_icons[0].icon != nullptr) DrawIconImage(dc, hasCaption, item, &caption, m_pressed, m_disabled);
  if (!m_bitmaps[0].bitmap.IsNull()) {
    ::SetBkColor(dc, RGB(255, 255, 255));
    DrawBitmapImage(dc, hasCaption, item, &caption, m_pressed, m_disabled);
  }
  if (hasCaption) DrawCaption(dc, hasCaption, item, &caption, m_pressed, m_disabled);
  // The focus rectangle, 3 pixels inside the item, shows on raised buttons, and on flat ones only
  // with m_focusRectFlat.
  if (m_focused && (!m_flat || m_focusRectFlat)) {
    RECT focus = dis.rcItem;
    ::InflateRect(&focus, -3, -3);
    ::DrawFocusRect(dc, &focus);
  }
}
