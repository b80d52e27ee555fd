// CFlatHeaderCtrl: the program's column header, a system header whose items
// it paints itself in a flat, etched style, with an extra record per item
// (size limits, behaviour flags, tooltip text), a sort mark, column fitting,
// its own tooltip, divider tracking with linked and fixed resizing and column
// reordering by drag and drop (drag image and drop marker). The base of the
// grid's header (CReportHeaderCtrl) and of the "Arranged By:" bar.
// User-interface thread only: the resize guard of OnItemChanging and the
// Escape hook during a drag are one per process and assume the one UI thread.
#pragma once
#include <string>
#include <vector>
#include "framework/GdiObjects.h"
#include "framework/HeaderCtrl.h"
#include "framework/ToolTipCtrl.h"

class CDragWnd;
class CDropWnd;

// Flags of a header item's record.
enum : DWORD {
  kHeaderBestWidth = 0x01,     // the width follows the content (SetItemEx)
  kHeaderSortMarkRoom = 0x02,  // the content width includes the sort mark
  kHeaderFixedWidth = 0x04,    // fixed: its divider resizes its left neighbour
  kHeaderNoDragOut = 0x10,     // may not be dragged out of the header
  kHeaderNoDivider = 0x20,     // no divider drawn, none to drag
};

struct HeaderItemRecord {
  DWORD flags = 0;
  int minWidth = 0;
  int maxWidth = 0;  // 0 or less: none (16384 in sums)
  std::string text;  // the item's tooltip
};

// Drop kinds of a dragged column.
enum : int { kDropOnHeader = 0, kDropOnTarget = 1, kDropNotAllowed = 2, kDropOutside = -1 };

class CFlatHeaderCtrl : public CHeaderCtrl {
public:
  static constexpr int kMaxWidth = 16384;
  static constexpr UINT_PTR kToolId = 0xFF37ED5D;
  static constexpr COLORREF kBackColor = 0xFCF2F2;

  CFlatHeaderCtrl();
  ~CFlatHeaderCtrl() override;

  // Creates the system header as a child and the header's own tooltip.
  bool Create(DWORD style, const RECT& rc, HWND parent, UINT id);

  // 1 margin, 2 sort mark size (low word width, high word height), 3 wide
  // layout, 4 drag-out cursor id, 5 drop target window, 6 tooltips on/off,
  // 7 auto fit. 1, or 0 for any other option.
  int SetOption(int option, LONG_PTR value);
  int GetItemEx(int item, HeaderItemRecord* out) const;
  int SetItemEx(int item, const HeaderItemRecord& record);
  int GetRecordCount() const { return static_cast<int>(m_records.size()); }
  int CalcBestWidth(const HDITEMA& item, bool withSortMark) const;
  int FindResizableColumn(int item) const;
  LPARAM GetItemDataAt(int item) const;
  int FindItemByData(LPARAM data) const;
  void SetSortColumn(int item, int direction, bool notify);
  void SetSortIndicator(LPARAM data, int direction, bool notify);
  LPARAM GetSortIndicator(int* direction) const;
  int GetSortColumn() const { return m_sortColumn; }
  int GetDropKind() const { return m_dropKind; }
  bool IsAutoFit() const { return m_autoFit != 0; }
  int GetHeight() const;
  void SetFixedHeight(int height) { m_fixedHeight = height; }
  int GetTotalWidth() const;
  void FitColumns(int item, int width);
  void FitToHeader(const CFlatHeaderCtrl& other, int position);
  int GetMargin() const { return m_margin; }
  HFONT GetFont() const;

  // For HDN_ITEMCHANGING of this header (the owner calls it); non-zero
  // refuses the change.
  LRESULT OnItemChanging(const NMHEADERA* nm);

  // State of the mouse side, for the owner (and tests).
  int GetHotColumn() const { return m_hotColumn; }
  bool IsTracking() const { return m_tracking != 0; }
  bool IsDragging() const { return m_dragging != 0; }
  int GetDropPosition() const { return m_dropPos; }
  HWND GetDragImageWindow() const;
  HWND GetDropMarkerWindow() const;
  void CancelDrag();

  // Draws one item's content inside the (margin-deflated) rectangle. The
  // item needs HDI_FORMAT, HDI_TEXT, HDI_BITMAP and HDI_IMAGE filled.
  virtual int DrawItemContent(HDC dc, int left, int top, int right, int bottom, const HDITEMA& item,
                              bool isSortColumn, int direction);

protected:
  // Owner-drawn items are handed here; the flat header draws none itself.
  virtual void DrawItem(DRAWITEMSTRUCT* dis) { (void)dis; }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

  void Paint(HDC dc);
  void PaintInto(HDC dc);
  void DrawSortMark(HDC dc, int x, int top, int bottom, int direction) const;
  void ReadColors();
  // Item attributes with the caption, as painting reads them.
  bool ReadItem(int item, HDITEMA* hdi, char* text, int size) const;
  int OrderOf(int item) const;
  int MaxOf(const HeaderItemRecord& r) const { return r.maxWidth > 0 ? r.maxWidth : kMaxWidth; }

  // The mouse side.
  LRESULT OnNcHitTest(WPARAM wp, LPARAM lp);
  LRESULT OnSetCursor(WPARAM wp, LPARAM lp);
  LRESULT OnLButtonDown(WPARAM wp, LPARAM lp);
  LRESULT OnMouseMove(WPARAM wp, LPARAM lp);
  LRESULT OnLButtonUp(WPARAM wp, LPARAM lp);
  LRESULT ShowDropMarker(WPARAM wp, LPARAM lp);
  void BeginDrag();
  void EndDrag();
  LRESULT NotifyParentDrag(int code, int button);
  void UpdateToolRect();

  // Fields, defaults as constructed.
  int m_doubleBuffer = 1;
  int m_margin = 6;
  int m_imageWidth = 0, m_imageHeight = 0;
  int m_sortMarkWidth = 8, m_sortMarkHeight = 8;
  int m_wideLayout = 0;
  int m_dragOutCursor = 0;
  HWND m_dropTarget = nullptr;
  RECT m_dropTargetRect = {};
  int m_dropKind = 0;
  int m_hotColumn = -1;
  int m_hotPosition = 0;
  int m_resizeAllowed = 0;
  POINT m_hitPoint = {};
  UINT m_hitFlags = 0;
  int m_hitItem = -1;
  HDITEMA m_pressedItem = {};
  char m_pressedText[81] = {};
  HeaderItemRecord m_pressedRecord;
  int m_autoFit = 0;
  int m_applyingWidths = 0;
  int m_tracking = 0, m_linked = 0, m_inButtonUp = 0;
  POINT m_mousePt = {}, m_prevPt = {};
  int m_dropPos = -1;
  COLORREF m_dropColor = RGB(255, 0, 0);
  CDropWnd* m_dropWnd = nullptr;
  CDragWnd* m_dragWnd = nullptr;
  int m_pressed = 0, m_dragging = 0;
  int m_buttonDown = 0;  // a left button down with a hot column started this press
  UINT m_pressHitFlags = 0;
  WPARAM m_downKeys = 0;
  POINT m_downPt = {};
  int m_sortDirection = 0;
  int m_sortColumn = -1;
  std::vector<HeaderItemRecord> m_records;
  COLORREF m_clrHilight = 0, m_clrShadow = 0, m_clrFace = 0, m_clrText = 0;
  COLORREF m_clrMenu = 0, m_clrMenuText = 0, m_clrMenuHilight = 0;
  CFont m_font;
  int m_fixedHeight = -1;
  CToolTipCtrl m_toolTip;
  int m_toolTipsOn = 1;
  int m_toolColumn = -1;
};
