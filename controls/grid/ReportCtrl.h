// CReportCtrl: the program's self-drawn report grid (window class
// "IGridCtrl"): rows under a column header, optionally grouped under an
// "Arranged By:" bar, with an in-place cell editor and cell tooltips. The
// owner either stores rows in the grid or, with grid style 0x0800, only sets
// the row count and answers GN_GETCELLINFO for every cell shown (kept in a
// 128-row cache).
//
// Threads: the operations of the WM_GRID_CALL table (the wrappers marked
// "any thread") are sent to the grid's window, so a worker that calls one
// waits while the UI thread runs it. Every other operation is for the
// window's thread only; called from another thread it changes nothing and
// answers 0 (-1 where it returns an index). BeginUpdate/EndUpdate may be
// called from any thread. To stay free of deadlocks, never call a wrapper
// while holding a lock that the owner's cell callback (GN_GETCELLINFO) takes
// (lock #1 for the auction list): the UI thread would wait for that lock
// while the caller waits for the UI thread.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>
#include "controls/grid/GridItemInfo.h"
#include "controls/grid/GridRow.h"
#include "controls/header/HeaderGridLink.h"
#include "controls/grid/RelativeDate.h"
#include "framework/GdiObjects.h"
#include "framework/Wnd.h"

// Grid style bits (the low word of the window style).
enum : DWORD {
  GS_SINGLESEL = 0x0001,
  GS_SHOWSELALWAYS = 0x0002,
  GS_KEEPTEXTCOLOR = 0x0004,
  GS_HGRIDLINES = 0x0010,
  GS_VGRIDLINES = 0x0020,
  GS_NOHEADER = 0x0040,
  GS_NOSORT = 0x0080,
  GS_DRAGHIDE = 0x0100,
  GS_NEWITEMROW = 0x0200,
  GS_FULLGRID = 0x0400,
  GS_ONDEMAND = 0x0800,
  GS_CELLFOCUS = 0x1000,
  GS_CELLTIPS = 0x2000,
  GS_GROUPED = 0x8000,
};

// Column format bits beyond the header item format.
enum : UINT {
  GCF_HEADERIMAGE = 0x0800,
  GCF_CAPTION = 0x4000,
  GCF_FITINDENT = 0x10000,
  GCF_NOAUTOWIDTH = 0x40000,
  GCF_SORTTIP = 0x080000,
  GCF_DATE = 0x400000,
  GCF_IMAGEROOM = 0x1000000,
  GCF_IMAGE2ROOM = 0x2000000,
  GCF_NOFOCUS = 0x4000000,
};

// A column as the owner defines it (DefineColumn).
struct GridColumnDesc {
  UINT format = HDF_LEFT | GCF_CAPTION;
  int width = -1;  // < 0: the default 200
  int minWidth = 0;
  int maxWidth = 0;  // 0: none
  int image = -1;    // taken with GCF_HEADERIMAGE
  const char* caption = "";
  int hint = 0;
};

// Hit flags of HitTest.
enum : UINT {
  GHT_NOWHERE = 0x0001,
  GHT_ONIMAGE = 0x0002,
  GHT_ONIMAGE2 = 0x0004,
  GHT_ONTEXT = 0x0008,
  GHT_ONSECONDLINE = 0x0010,
  GHT_ONEXPAND = 0x0020,
  GHT_ONHEADER = 0x0040,
  GHT_ABOVE = 0x0100,
  GHT_BELOW = 0x0200,
  GHT_TORIGHT = 0x0400,
  GHT_TOLEFT = 0x0800,
  GHT_ONGROUPBUTTON = 0x1000,
  GHT_ONGROUPROW = 0x2000,
};

struct GridHitTest {
  POINT pt = {};
  UINT flags = 0;
  LPARAM group = 0;
  int row = -2;  // visible position
  int headerItem = -1;
  int item = -2;  // stored row
  int column = -1;
  RECT rect = {};  // the cell
};

class CReportHeaderCtrl;
class CCategoryHdr;
class CPicture;
class CToolTipCtrlEx;

class CReportCtrl : public CWnd, public IHeaderGrid {
public:
  static constexpr int kDefaultColumnWidth = 200;
  static constexpr int kCacheSize = 128;
  static constexpr COLORREF kGridBackground = 0xFCF2F2;

  CReportCtrl();
  ~CReportCtrl() override;

  // Creates the grid window (style: window style with the grid style in its
  // low word) and its header; false on failure.
  bool Create(DWORD style, const RECT& rc, HWND parent, UINT id);
  // Takes over a window made from a dialog template ("IGridCtrl").
  bool SubclassDlgItem(HWND dialog, int id);
  static bool RegisterWindowClass();

  // --- Any thread: the WM_GRID_CALL wrappers ---------------------------
  void RedrawAll() const;                                                                // 4
  int GetFirstSelectedItem() const;                                                      // 5
  void SetSelectedItem(int item, bool notify) const;                                     // 6
  bool IsItemSelected(int item) const;                                                   // 7
  void RedrawRow(int row, int secondRow = -2) const;                                     // 8
  int GetSelectedItems(std::vector<UINT>* items) const;                                  // 9
  void SetGridFont(HFONT font, int rowDrawing, bool redraw) const;                       // 10
  void RedrawColumn(int column) const;                                                   // 11
  int GetItemCount() const;                                                              // 12
  void SetPictureView(bool on, bool redraw) const;                                       // 13
  int SetImageLists(HIMAGELIST first, HIMAGELIST second) const;                          // 14
  void SetItemCount(int count, bool scrollToTop) const;                                  // 16
  void ClearSelection() const;                                                           // 17
  void SelectItem(int item, bool keepOthers, bool notify) const;                         // 18
  int ShowColumn(int column, int position, int hint, bool redraw, int width = 0) const;  // 19
  int HideColumn(int column, bool keepSort) const;                                       // 20
  int HideAllColumns() const;                                                            // 21
  bool ModifyGridStyle(DWORD remove, DWORD add, UINT swpFlags = 0) const;                // 22
  int DefineColumn(int index, const GridColumnDesc& desc) const;                         // 23
  bool EnsureVisible(int item, bool fully = true) const;                                 // 24

  // Any thread: hold painting while the owner changes its model.
  DWORD BeginUpdate();
  DWORD EndUpdate();
  int GetUpdateCount() const { return m_updateCount.load(); }

  // --- The window's thread only -----------------------------------------
  // Stored rows: adds a row (grouped mode: under the node of parentItem,
  // the root for < 0); the new item's index, -1 on failure.
  int InsertItem(LPARAM itemData, int parentItem = -1);
  bool DeleteAllItems();
  bool GetItem(CGridItemInfo* info);
  bool SetItem(const CGridItemInfo& info);
  bool SetItemText(int item, int column, const char* text);
  int SortItems(int column, bool ascending);
  // Re-sorts by the header's sort column and direction.
  int Resort();
  void SetArrangedBy(int column, int direction) override;
  int GetArrangedBy(int* direction) override;
  bool SetGroupExpanded(int item, int how);
  void GetSortOrderCaption(char* buffer, int size) override;
  int BeginEdit(int row, int column, int startKey);
  void EndEdit(bool save, const NMGRIDEDIT* record);
  void SelectRange(int first, int last, bool select, bool keepOthers, bool toggle, bool notify);
  int HitTest(POINT pt, GridHitTest* out);
  void RecalcLayout() override;
  void EnableToolTips(bool on);
  void SetNotifyMask(DWORD mask) { m_notifyMask = mask; }

  DWORD GetGridStyle() override;
  int GetRowHeight() const { return m_rowHeight; }
  void SetRowHeight(int height);
  bool GetPictureView() const { return m_pictureView; }
  int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
  int GetColumnCount() override { return static_cast<int>(m_columns.size()); }

  // What the header and the "Arranged By:" bar use of the grid.
  LRESULT NotifyOwner(int code, int row, int column) override { return SendNotify(code, row, column, 0, 0); }
  int GetCategoryInfo(CategoryInfo* info) override;
  bool GetHeaderDescription(int column, HeaderDescription* out) override;
  void SortRows() override { Resort(); }
  bool IsColumnShown(int column) override { return ColumnToPosition(column) >= 0; }
  CFlatHeaderCtrl* GetReportHeader() override;
  CCategoryHdr* GetCategoryBar() override { return m_bar; }
  void MarkLayoutChanged() override;
  void ApplyHorizontalScroll() override { SetScrollX(m_scrollX); }
  const char* GetColumnCaption(int column) const;
  int GetColumnWidth(int column) const;
  bool SetColumnWidth(int column, int width);
  int ColumnToPosition(int column) const;
  int PositionToColumn(int position) const;
  int GetShownCount() const { return static_cast<int>(m_shown.size()); }
  int GetTotalShownWidth() const { return m_totalWidth; }
  int GetFocusRow() const { return m_focusRow; }
  int GetFocusColumn() const { return m_focusColumn; }
  int GetAnchorRow() const { return m_anchorRow; }
  HWND GetHeaderWnd() const { return m_hHeader; }
  HWND GetEditorWnd() const { return m_editor; }
  HWND GetToolTipWnd() const { return m_toolTip; }
  int GetTopLine() const { return m_topLine; }
  // Client y of the first row (under the bar, the header and the new-item row).
  int GetRowsTop() const { return m_rowsTop; }
  int GetScrollX() const { return m_scrollX; }
  int GetLineCount() const;
  // Visible positions (the sorted order; the focus row, the anchor and
  // SelectRange count in them) against visible lines (what is drawn: the
  // positions less the members of collapsed groups) and stored rows.
  int PosToItem(int position) const;
  int LineToPos(int line) const;
  int PosToLine(int position) const;
  int LineToItem(int line) const { return PosToItem(LineToPos(line)); }
  int ItemToLine(int item) { return PosToLine(PositionOf(item)); }
  int GetWheelStep() const { return m_wheelStep; }
  static int ReadWheelScrollLines();

protected:
  // Virtual operations; owners override the hooks.
  virtual bool CreateChildren();
  void OnColumnOrderChanged() override {}
  virtual void DrawCell(HDC dc, RECT rc, CGridItemInfo* cell, const GridRow* row);
  virtual void DrawBackground(HDC dc, const RECT& rc);
  virtual int CompareItems(int item1, int column1, int item2, int column2, bool sameGroup);
  virtual LRESULT NotifyOwner(NMHDR* record);
  using IHeaderGrid::NotifyOwner;
  virtual int GetCategoryInfo(int column, int* image, char* caption, int size);
  virtual int GetItemTip(const GridHitTest& hit, CGridItemInfo* cell) {
    (void)hit;
    (void)cell;
    return 0;
  }
  virtual int GetItemSecondLine(int item, char* text) {
    (void)item;
    (void)text;
    return 0;
  }
  virtual LRESULT OnSortColumn(int column, int direction, int fromHeader, int reserved) {
    (void)column;
    (void)direction;
    (void)fromHeader;
    (void)reserved;
    return 0;
  }
  virtual LRESULT OnHeaderMenu(int column, POINT pt) {
    (void)column;
    (void)pt;
    return 0;
  }
  virtual void InitColors();
  virtual int GetWheelScrollLines() { return ReadWheelScrollLines(); }
  virtual GridRow* FindCachedRow(int item);
  virtual GridRow* AllocCachedRow(int item);
  virtual void InvalidateCachedRow(int item);
  virtual GridRow* GetRow(int item, int column1, int column2, UINT mask);
  virtual void SetRow(int item, const GridRow& row);
  virtual void RequestCellInfo(GridRow* row, int item, int column, UINT mask);

  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  LRESULT OnGridCall(WPARAM op, LPARAM lp);
  LRESULT SendNotify(int code, int row, int column, LPARAM value1, LPARAM value2, NMGRID* out = nullptr);
  LRESULT SendRecord(NMHDR* record, int code);
  bool OnOwnThread() const;
  bool IsOnDemand() const { return (m_style & GS_ONDEMAND) != 0; }
  bool IsGrouped() const { return (m_style & GS_GROUPED) != 0 && !IsOnDemand(); }
  int StoredCount() const { return static_cast<int>(m_rows.size()); }
  int RowCount() const;  // rows the grid shows (on demand: the set count)
  bool ValidItem(int item) const { return item >= -1 && item < RowCount(); }

  // Core (ReportCtrl.cpp).
  void OnDestroyRows();
  void DeleteRows();
  void SetFocusRow(int position);
  void SetRowState(int item, UINT state);
  UINT GetRowState(int item);
  void AddToSelection(int item);
  void RemoveFromSelection(int item);
  void DoClearSelection();
  void DoSetItemCount(int count, bool scrollToTop);
  void DoRedrawRow(int row, int secondRow);
  void DoRedrawAll();
  void DoRedrawColumn(int column);
  bool DoEnsureVisible(int item, bool fully);
  bool DoModifyGridStyle(DWORD remove, DWORD add, UINT swpFlags);
  void ApplyFont(HFONT font, bool redraw);
  int DoSetImageLists(HIMAGELIST first, HIMAGELIST second);
  void DoSetPictureView(bool on, bool redraw);
  void InvalidateItem(int item);

  // Columns (ReportCtrlColumns.cpp).
  int DoDefineColumn(int index, const GridColumnDesc& desc);
  int ActivateColumn(int column, int position, int hint, bool redraw, int width);
  int DeactivateColumn(int column, bool keepSort);
  int DoHideAllColumns();
  void RebuildColumnOrder(bool notify);
  int HeaderItemColumn(int headerItem) const;
  void ExpandAllGroups();

  // The header (ReportCtrlHeader.cpp): the only code that knows its class.
  bool CreateHeader();
  void DestroyHeader();
  int HeaderSortColumn(int* direction) const;  // the sort column's index, -1 none
  int HeaderSortItem() const;                  // the header item carrying the mark
  void SetHeaderSort(int column, int direction, bool notify);
  void SetHeaderItemRecord(int headerItem, UINT flags, int minWidth, int maxWidth, const char* tip);
  LRESULT OnHeaderItemChanging(NMHDR* nm);
  int HeaderHeight();
  void CreateCategoryHeader();
  void RefreshCategoryBar(bool directionOnly);
  int CategoryBarHeight() const;
  void MoveCategoryBar(int x, int y, int cx, int cy, bool show);

  // Sorting and grouping (ReportCtrlSort.cpp).
  void SortRange(int column, int first, int last, bool ascending);
  void QuickSortRange(int column, int first, int last, bool ascending);
  void SortGroupTree(int column, GridGroupNode* node, bool ascending, bool recurse);
  void InsertGroupNode(GridGroupNode** list, GridGroupNode* node, int where, GridGroupNode* after, int column,
                       bool ascending);
  void RebuildVisibleRows();
  void MarkGroupStarts();
  void DeleteGroupTree(GridGroupNode* node, bool announce);
  int CompareNodes(GridGroupNode* a, GridGroupNode* b, int column);
  int PositionOf(int item);
  void MarkOrderDirty() { m_orderDirty = true; }

  // Painting (ReportCtrlPaint.cpp).
  void OnPaint();
  void DrawRows(HDC dc, const RECT& clip);
  void DrawRow(HDC dc, const RECT& rc, int position, int item, bool odd);
  void DrawGroupRow(HDC dc, const RECT& rc, int item, const GridRow* row, int cellsRight);
  void DrawExpandButton(HDC dc, const RECT& rc, bool collapsed);
  void DrawCheckBox(HDC dc, const RECT& rc, int value);
  int LineHeight(const GridRow* row) const;

  // Input (ReportCtrlInput.cpp).
  LRESULT OnLButtonDown(WPARAM wp, LPARAM lp);
  LRESULT OnRButtonDown(WPARAM wp, LPARAM lp);
  LRESULT OnLButtonDblClk(WPARAM wp, LPARAM lp);
  LRESULT OnKeyDown(WPARAM wp, LPARAM lp);
  LRESULT OnChar(WPARAM wp, LPARAM lp);
  LRESULT OnMouseWheel(WPARAM wp, LPARAM lp);
  LRESULT OnMouseMove(WPARAM wp, LPARAM lp);
  void OnScroll(int bar, int code);
  void SetScrollX(int x);
  void SetScrollBar(int bar, const SCROLLINFO& si);
  void SetTopLine(int line);
  void UpdateScrollBars();
  LRESULT OnHeaderNotify(NMHDR* nm);
  LRESULT OnToolTipText(NMHDR* nm, bool wide);
  void MoveFocusTo(int target, bool ctrl, bool shift, bool homeEnd);
  int FullyVisibleLines() const;
  int ColumnLeft(int column) const;
  bool CellRect(int line, int column, RECT* rc);
  void RelayToTip(UINT msg, WPARAM wp, LPARAM lp);
  HWND CreateToolTip();
  int HeaderDropKind() const;

  friend class CCellEditWnd;

  // Style, columns, rows.
  DWORD m_style = 0;
  struct Column {
    UINT format = 0;
    int width = kDefaultColumnWidth;
    int minWidth = 0, maxWidth = 0;
    int image = -1;
    int hint = 0;
    std::string caption;
  };
  std::vector<Column> m_columns;
  std::vector<int> m_shown;         // display position -> column
  std::vector<int> m_itemToColumn;  // header item -> column
  int m_totalWidth = 0;
  std::vector<std::unique_ptr<GridRow>> m_rows;
  GridRow m_newRow;
  bool m_newRowValid = false;
  std::vector<int> m_order;  // visible position -> stored row
  std::vector<int> m_lines;  // visible line -> position, when groups are collapsed
  bool m_linesActive = false;
  // Position lookup: hashed by (row >> 4) mod table size, rebuilt lazily.
  struct PosNode {
    int item;
    int position;
    int next;
  };
  std::vector<int> m_posBuckets;
  std::vector<PosNode> m_posNodes;
  bool m_orderDirty = true;
  int m_onDemandCount = 0;

  // Row cache.
  struct CacheEntry {
    int key = -2;
    GridRow row;
  };
  std::vector<CacheEntry> m_cache;
  bool m_cacheOn = true;

  // Selection and focus.
  std::vector<int> m_selList;
  std::vector<UINT> m_selArray;
  std::unordered_set<int> m_selSet;
  int m_focusRow = -2;
  int m_focusColumn = -1;
  int m_anchorRow = -2;
  bool m_hasFocus = false;
  bool m_typeToEdit = false;

  // Sorting and grouping.
  int m_arrangedBy = -1;
  int m_arrangedDir = 0;
  int m_arrangedPos = -1;
  DATE m_sortTime = 0;
  bool m_datesBefore = false, m_datesAfter = false;
  bool m_sorting = false;
  GridGroupNode m_root;
  int m_maxDepth = 0;

  // Layout, fonts, images.
  CFont m_font, m_boldFont;
  HIMAGELIST m_images = nullptr, m_images2 = nullptr;
  int m_imageCx = 8, m_imageCy = 8, m_image2Cx = 8, m_image2Cy = 8;
  int m_checkCx = 8, m_checkCy = 8;
  int m_rowHeight = 16;
  int m_textHeight = 13, m_maxCharWidth = 0;  // of the grid font
  int m_normalRowHeight = 0;
  bool m_pictureView = false;
  int m_rowDrawing = 0;
  int m_headerHeight = 0;
  int m_rowsTop = 0;
  int m_newRowTop = 0;
  int m_topLine = 0;
  int m_scrollX = 0;
  int m_scrollDepth = 0;
  SCROLLINFO m_lastHScroll = {}, m_lastVScroll = {};
  RECT m_headerPlace = {};
  bool m_scrollDirty = false;
  RECT m_clip = {0, 0, 0x7FFF, 0x7FFF};  // the area being drawn
  bool m_layoutDirty = true;
  bool m_columnsChanged = false;
  bool m_autoRepaint = true;
  bool m_doubleBuffer = true;

  // Notifications and threads.
  DWORD m_notifyMask = 0xFFFFFFFF;
  std::atomic<int> m_updateCount{0};
  std::atomic<bool> m_paintHeld{false};
  HANDLE m_updateMutex = nullptr;
  int m_wheelStep = 3;

  // Children.
  HWND m_hHeader = nullptr;
  CReportHeaderCtrl* m_header = nullptr;
  CCategoryHdr* m_bar = nullptr;
  HWND m_hBar = nullptr;
  HWND m_editor = nullptr;
  int m_editRow = -2, m_editColumn = -1;
  CToolTipCtrlEx* m_toolTipCtrl = nullptr;
  HWND m_toolTip = nullptr;
  bool m_tipsOn = false;
  char m_tipText[kGridTextSize] = {};
  wchar_t m_tipTextW[kGridTextSize] = {};
  POINT m_lastMouse = {-1, -1};

  // Colours and drawing objects.
  COLORREF m_clrBack = kGridBackground, m_clrSelBack = 0, m_clrSelBackNoFocus = 0, m_clrText = 0;
  COLORREF m_clrSelText = 0, m_clrSelTextNoFocus = 0, m_clrFace = 0, m_clrDisabled = 0;
  COLORREF m_clrLight = 0, m_clrShadow = 0, m_clrHilight = 0, m_clrDarkShadow = 0;
  CBrush m_greyBrush, m_blackBrush;
  std::vector<std::unique_ptr<CPicture>> m_pictures;
  int m_pictureNext = 0;
  std::unique_ptr<CGridItemInfo> m_drawInfo;  // reused by every cell drawn
  bool m_skipEnter = false;
  CPicture* GetCachedPicture(const char* path);
};
