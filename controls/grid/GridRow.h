// The grid's stored form of a cell and of a row: a row record owns one cell
// per column, made when first written; absent cells cost one pointer. Cells
// keep their texts as strings so that 10,000 stored rows stay small.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "controls/grid/GridItemInfo.h"

struct GridGroupNode;

struct GridCell {
  UINT mask = 0;
  COLORREF textColor = CLR_NONE;
  int image = -1;
  int image2 = -1;
  int overlay = -1;
  COLORREF bkColor = CLR_NONE;
  UINT state = 0;
  int noData = 0;
  int bold = 0;
  int spare = 0;
  UINT textFormat = 0;
  std::string text, text2, text3;

  bool IsAbsent() const {
    return noData != 0 ||
           (mask == 0 && textColor == CLR_NONE && image == -1 && image2 == -1 && overlay == -1);
  }
  // Takes every cell field of a descriptor (cut at 511 characters).
  void Assign(const CGridItemInfo& info);
  // Merges the descriptor's valid fields; state bits 0x63 keep their values.
  void Merge(const CGridItemInfo& info);
  // Writes the cell fields into a descriptor.
  void CopyTo(CGridItemInfo* info) const;
  // Whether the two cells draw alike (every field that painting reads).
  bool SameLook(const GridCell& other) const;
};

struct GridRow {
  std::vector<std::unique_ptr<GridCell>> cells;
  COLORREF rowColor = CLR_NONE;
  int secondLineHeight = 0;
  int indent = -1;
  UINT state = 0;
  LPARAM itemData = 0;
  GridGroupNode* node = nullptr;  // grouped mode only
  bool fetched = false;           // on demand: the row's own fields were asked for

  // The cell of a column, null when absent.
  const GridCell* Cell(int column) const {
    if (column < 0 || column >= static_cast<int>(cells.size())) return nullptr;
    const GridCell* c = cells[column].get();
    return c != nullptr && !c->IsAbsent() ? c : nullptr;
  }
  GridCell* MutableCell(int column);
  // The cell's text, "" when absent.
  const char* Text(int column) const {
    const GridCell* c = Cell(column);
    return c != nullptr && (c->mask & GIF_TEXT) ? c->text.c_str() : "";
  }
  void Clear();
};

// A node of the group tree (grouped mode). The root has no row.
struct GridGroupNode {
  GridGroupNode* parent = nullptr;
  GridGroupNode* firstChild = nullptr;
  GridGroupNode* next = nullptr;
  int row = -1;
  int column = -1;  // -1: sort by the sort column
  bool expanded = true;
  int depth = 0;
};
