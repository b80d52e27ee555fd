/*
 * Resets a cell descriptor and fills its first text.
 */
#include "controls/grid/GridItemInfo.h"

#include <cstring>

void CGridItemInfo::Reset(bool full) {
  text[0] = text2[0] = text3[0] = '\0';
  bold = 0;
  spare = 0;
  textFormat = 0;
  if (!full) return;
  mask = 0;
  item = -2;
  subitem = -1;
  textColor = CLR_NONE;
  image = image2 = -1;
  bkColor = CLR_NONE;
  secondLineHeight = 0;
  indent = -1;
  state = 0;
  itemData = 0;
  overlay = -1;
  noData = 0;
  extra = 0;
}

void CGridItemInfo::SetText(const char* value) {
  // A null value gives an empty text, and a longer one is cut at 511 characters so the terminator
  // still fits.
  size_t n = value ? ::strnlen(value, kGridTextSize - 1) : 0;
  std::memcpy(text, value ? value : "", n);
  text[n] = '\0';
}
