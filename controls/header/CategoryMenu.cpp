/*
 * Paints the popup's owner-drawn entries: each entry gets a menu-coloured background and a gutter
 * strip, and then the bar draws caption and image on top. m_drawn collects every entry rectangle
 * drawn so far, so the part of their bounding box that no entry covers can be filled with the
 * gutter colour.
 */
#include "controls/header/CategoryMenu.h"

#include "controls/header/CategoryHdr.h"

// The gutter colour falls back to the button face colour when the system has no menu highlight
// brush.
CCategoryMenu::CCategoryMenu(CCategoryHdr* bar, int gutterWidth)
    : m_bar(bar),
      m_menuColor(::GetSysColor(COLOR_MENU)),
      m_gutterColor(::GetSysColorBrush(COLOR_MENUHILIGHT) != nullptr ? ::GetSysColor(COLOR_MENUHILIGHT)
                                                                     : ::GetSysColor(COLOR_BTNFACE)),
      m_gutterWidth(gutterWidth) {
  // Starts empty, so the first entry's rectangle becomes the whole union.
  m_drawn.CreateRectRgn(0, 0, 0, 0);
}

void CCategoryMenu::MeasureItem(MEASUREITEMSTRUCT* mis) {
  m_bar->MeasureMenuItem(mis);
}

void CCategoryMenu::DrawItem(DRAWITEMSTRUCT* dis) {
  HDC dc = dis->hDC;
  CBrush menu, gutter;
  menu.CreateSolidBrush(m_menuColor);
  gutter.CreateSolidBrush(m_gutterColor);
  ::FillRect(dc, &dis->rcItem, menu);
  RECT strip = dis->rcItem;
  // The strip is filled only when its right edge, at m_gutterWidth + 1, lies right of the entry's
  // left edge.
  strip.right = m_gutterWidth + 1;
  if (strip.right > strip.left) ::FillRect(dc, &strip, gutter);
  m_bar->DrawMenuItem(dis);
  CRgn entry;
  if (entry.CreateRectRgn(dis->rcItem.left, dis->rcItem.top, dis->rcItem.right, dis->rcItem.bottom))
    m_drawn.CombineRgn(m_drawn, entry, RGN_OR);
  // What the entries leave of their bounding box (below the last one, for
  // a menu taller than its entries) gets the gutter colour.
  RECT box = {};
  // Nothing drawn yet means there is no remainder to fill.
  if (::GetRgnBox(m_drawn, &box) == NULLREGION) return;
  CRgn rest;
  if (rest.CreateRectRgn(box.left, box.top, box.right, box.bottom) &&
      rest.CombineRgn(rest, m_drawn, RGN_DIFF) != NULLREGION)
    ::FillRgn(dc, rest, gutter);
}
