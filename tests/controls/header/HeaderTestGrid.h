// A test window standing in for the grid: it hosts a column header (and the
// "Arranged By:" bar), implements what they need of the grid and records
// what they tell it.
#pragma once
#include <string>
#include <vector>

#include "controls/header/CategoryHdr.h"
#include "controls/header/ReportHeaderCtrl.h"

class CHeaderTestGrid : public CWnd, public IHeaderGrid {
public:
  struct GridCall {
    WPARAM op;
    LPARAM lp;
    int data;  // op 2: the data word of the block
    POINT pt;  // op 2: the click point
  };
  struct Column {
    std::string caption;
    bool shown = true;
    bool groupable = true;
  };

  CReportHeaderCtrl header{this};
  CCategoryHdr bar{this};
  std::vector<GridCall> calls;
  std::vector<int> notifyCodes;         // WM_NOTIFY codes from the header
  std::vector<int> dropKindsAtEndDrag;  // GetDropKind while answering HDN_ENDDRAG
  LRESULT beginDragAnswer = 0, endDragAnswer = 0, rightButtonAnswer = 0;
  std::vector<int> ownerNotices;  // columns of NotifyOwner(-2066)
  std::vector<Column> columns;
  int arrangedBy = -1, arrangedDirection = 0;
  int sortRowsCalls = 0, layoutCalls = 0, orderChangedCalls = 0, layoutMarks = 0, scrollCalls = 0;
  DWORD gridStyle = 0;

  // A visible top-level window of the given client size with the header
  // (items with captions "A", "B" ... and data words 100, 101 ...) along its top.
  bool Make(int cx, int cy, const std::vector<int>& widths, DWORD headerStyle = HDS_BUTTONS | HDS_DRAGDROP);
  // The bar above the header, with its three items.
  bool MakeBar();
  void Pump();

  // Sends a mouse message to a header as the system would: WM_NCHITTEST
  // (and WM_SETCURSOR) first unless the header holds the capture; the real
  // cursor is put on the point as well.
  static LRESULT Mouse(CWnd& target, UINT msg, int x, int y, WPARAM keys = 0);

  // IHeaderGrid
  LRESULT NotifyOwner(int code, int row, int column) override;
  int GetArrangedBy(int* direction) override;
  void SetArrangedBy(int column, int direction) override;
  int GetCategoryInfo(CategoryInfo* info) override;
  void GetSortOrderCaption(char* buffer, int size) override;
  bool GetHeaderDescription(int column, HeaderDescription* out) override;
  void SortRows() override { ++sortRowsCalls; }
  void RecalcLayout() override { ++layoutCalls; }
  void OnColumnOrderChanged() override { ++orderChangedCalls; }
  int GetColumnCount() override { return static_cast<int>(columns.size()); }
  bool IsColumnShown(int column) override;
  CFlatHeaderCtrl* GetReportHeader() override { return &header; }
  CCategoryHdr* GetCategoryBar() override { return bar.IsWindow() ? &bar : nullptr; }
  DWORD GetGridStyle() override { return gridStyle; }
  void MarkLayoutChanged() override { ++layoutMarks; }
  void ApplyHorizontalScroll() override { ++scrollCalls; }

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

// Rectangle of a header item (client coordinates).
RECT ItemRect(const CHeaderCtrl& header, int item);
