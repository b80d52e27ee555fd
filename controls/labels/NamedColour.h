// CNamedColour: a colour read from the text of an HTML-like colour value:
// "r,g,b" decimal parts, "#RRGGBB", or one of the 140 colour names. Text
// that cannot be read gives black.
#pragma once
#include "framework/Win.h"

class CNamedColour {
public:
  CNamedColour() = default;
  explicit CNamedColour(const char* text) { Parse(text); }

  // Reads the text; returns the colour (black when unreadable).
  COLORREF Parse(const char* text);
  COLORREF Get() const { return m_colour; }
  operator COLORREF() const { return m_colour; }

  // The colour of a name (any letter case); false when the name is unknown.
  static bool FromName(const char* name, COLORREF* colour);
  static int NameCount();

private:
  COLORREF m_colour = 0;
};
