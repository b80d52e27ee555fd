/*
 * Converts between CGridItemInfo descriptors and the stored cells: Assign takes every field, Merge
 * takes only the fields its mask marks, CopyTo writes the fields back, and SameLook compares two
 * cells. A row creates a cell the first time one of its columns is written.
 */
#include "controls/grid/GridRow.h"

#include <cstring>

namespace {
// Cuts at 511 characters, the same limit SetText uses.
std::string Cut(const char* text) {
  return std::string(text, ::strnlen(text, kGridTextSize - 1));
}
}  // namespace

void GridCell::Assign(const CGridItemInfo& info) {
  mask = info.mask;
  textColor = info.textColor;
  image = info.image;
  image2 = info.image2;
  overlay = info.overlay;
  bkColor = info.bkColor;
  state = info.state;
  noData = info.noData;
  bold = info.bold;
  spare = info.spare;
  textFormat = info.textFormat;
  text = Cut(info.text);
  text2 = Cut(info.text2);
  text3 = Cut(info.text3);
}

bool GridCell::SameLook(const GridCell& o) const {
  return mask == o.mask && textColor == o.textColor && image == o.image && image2 == o.image2 &&
         overlay == o.overlay && bkColor == o.bkColor && state == o.state && noData == o.noData &&
         bold == o.bold && spare == o.spare && textFormat == o.textFormat && text == o.text &&
         text2 == o.text2 && text3 == o.text3;
}

void GridCell::Merge(const CGridItemInfo& info) {
  if (info.mask & GIF_TEXT) text = Cut(info.text);
  if (info.mask & GIF_TEXTCOLOR) textColor = info.textColor;
  if (info.mask & GIF_IMAGE) image = info.image;
  if (info.mask & GIF_IMAGE2) image2 = info.image2;
  if (info.mask & GIF_BKCOLOR) bkColor = info.bkColor;
  if (info.mask & GIF_OVERLAY) overlay = info.overlay;
  // For example, a stored state of 0x22 merged with a descriptor state of 0x11 gives 0x22 | 0x10 =
  // 0x32.
  if (info.mask & GIF_STATE) state = (state & kKeptStateBits) | (info.state & ~kKeptStateBits);
  // GIF_PARAM, GIF_INDENT and GIF_SECONDLINE describe the row, so they are never kept in a cell's
  // mask.
  mask |= info.mask & ~(GIF_PARAM | GIF_INDENT | GIF_SECONDLINE);
  bold = info.bold;
  textFormat = info.textFormat;
  // An empty second or third text leaves the stored one in place.
  if (info.text2[0] != '\0') text2 = Cut(info.text2);
  if (info.text3[0] != '\0') text3 = Cut(info.text3);
  // A merged cell counts as present again, even if it was marked noData before.
  noData = 0;
}

void GridCell::CopyTo(CGridItemInfo* info) const {
  info->mask = mask;
  info->textColor = textColor;
  info->image = image;
  info->image2 = image2;
  info->overlay = overlay;
  info->bkColor = bkColor;
  info->state = state;
  info->noData = noData;
  info->bold = bold;
  info->spare = spare;
  info->textFormat = textFormat;
  std::memcpy(info->text, text.c_str(), text.size() + 1);
  std::memcpy(info->text2, text2.c_str(), text2.size() + 1);
  std::memcpy(info->text3, text3.c_str(), text3.size() + 1);
}

GridCell* GridRow::MutableCell(int column) {
  if (column < 0) return nullptr;
  // Growing the vector fills the columns in between with null pointers, which stay absent.
  if (column >= static_cast<int>(cells.size())) cells.resize(column + 1);
  if (!cells[column]) cells[column] = std::make_unique<GridCell>();
  return cells[column].get();
}

void GridRow::Clear() {
  cells.clear();
  rowColor = CLR_NONE;
  secondLineHeight = 0;
  indent = -1;
  state = 0;
  itemData = 0;
  node = nullptr;
  // Clearing fetched makes the row's own fields be asked for again in on-demand mode.
  fetched = false;
}
