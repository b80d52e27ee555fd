// What the column header and the "Arranged By:" bar need of the grid that
// owns them, as one small interface the grid implements (tests implement it
// in a test window). Also the grid call message and the operation codes the
// header sends its parent. User-interface thread only.
#pragma once
#include "framework/Win.h"

// The one message that carries every call to the grid: wParam = operation,
// lParam = its argument (a packed pair or the address of a block of
// pointer-sized words).
constexpr UINT WM_GRID_CALL = WM_USER + 1451;
enum : int {
  // lParam = low word: the header item's data word, high word: the direction;
  // receivers read both halves as signed 16-bit values (0xFFFF is -1).
  kGridCallSortColumn = 1,
  // lParam = address of {address of the click point in header coordinates,
  // the item's data word}.
  kGridCallHeaderMenu = 2,
};
// Grid notification: the right button went down on the column header
// (column = data word of the item under the point, -1 over none).
constexpr int kGridNotifyHeaderRightButton = -2066;
// Grid style: rows are grouped (column 0 holds the group rows).
constexpr DWORD kGridStyleGrouped = 0x8000;

// A column as the "Arranged By:" bar describes it.
struct CategoryInfo {
  int column = -1;
  int flags = 0;  // 0x01 the column can group rows, 0x02 it shows a header image
  int image = -1;
  char caption[80] = {};
};
enum : int { kCategoryGroupable = 0x01, kCategoryHasImage = 0x02 };

// A column's header description: what its header item shows.
struct HeaderDescription {
  int format = HDF_STRING | HDF_LEFT;
  int image = -1;
  char caption[80] = {};
};

class CFlatHeaderCtrl;
class CCategoryHdr;

class IHeaderGrid {
public:
  virtual ~IHeaderGrid() = default;

  // The grid's notification path to its owner; the owner's answer.
  virtual LRESULT NotifyOwner(int code, int row, int column) = 0;
  // The column the rows are arranged (grouped) by, -1 for none, and its
  // direction.
  virtual int GetArrangedBy(int* direction) = 0;
  virtual void SetArrangedBy(int column, int direction) = 0;
  // Fills info for info->column (-1: "None"); the info's flags, -1 when the
  // column is neither arranged by nor shown.
  virtual int GetCategoryInfo(CategoryInfo* info) = 0;
  virtual void GetSortOrderCaption(char* buffer, int size) = 0;
  virtual bool GetHeaderDescription(int column, HeaderDescription* out) = 0;
  // Sorts the rows again by the header's sort column.
  virtual void SortRows() = 0;
  virtual void RecalcLayout() = 0;
  virtual void OnColumnOrderChanged() = 0;
  virtual int GetColumnCount() = 0;
  virtual bool IsColumnShown(int column) = 0;
  virtual CFlatHeaderCtrl* GetReportHeader() = 0;
  virtual CCategoryHdr* GetCategoryBar() = 0;
  virtual DWORD GetGridStyle() = 0;
  // Marks the layout changed and repaints the grid.
  virtual void MarkLayoutChanged() = 0;
  // Applies the horizontal scroll position again after a layout change.
  virtual void ApplyHorizontalScroll() = 0;
};
