// CCategoryMenu: the owner-drawn popup of the "Arranged By:" bar. It paints
// each entry's background and gutter and lets the bar draw the entry.
// Lives only while the popup is tracked. User-interface thread only.
#pragma once
#include "controls/menus/TWMenu.h"
#include "framework/GdiObjects.h"

class CCategoryHdr;

class CCategoryMenu : public CTWMenu {
public:
  CCategoryMenu(CCategoryHdr* bar, int gutterWidth);
  virtual void DrawItem(DRAWITEMSTRUCT* dis);
  virtual void MeasureItem(MEASUREITEMSTRUCT* mis);
  COLORREF GetGutterColor() const { return m_gutterColor; }
  COLORREF GetMenuColor() const { return m_menuColor; }

private:
  CCategoryHdr* m_bar;
  CRgn m_drawn;  // union of the entries drawn so far
  COLORREF m_menuColor;
  COLORREF m_gutterColor;
  int m_gutterWidth;
};
