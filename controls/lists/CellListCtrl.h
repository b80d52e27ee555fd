// CCellListCtrl: a report list view that draws every cell itself from a
// CCellInfo record that derived lists fill on demand (text, font style,
// colours, image, button or check box, tooltip). The lists hold their own
// data and only answer GetCellInfo.
#pragma once
#include <string>
#include "controls/lists/BaseTreeCtrl.h"
#include "framework/GdiObjects.h"
#include "framework/ToolTipCtrl.h"

// The colour value that means "the system default" in a CCellInfo.
constexpr COLORREF kDefaultCellColor = 0x010101;
// Sent to the notify window on a right click on the header: wParam the list,
// lParam a CHeaderClick.
constexpr UINT WM_CELL_HEADER_RCLICK = 0x0BBE;
struct CHeaderClick {
  int column;
  int x, y;  // screen
};

struct CCellInfo {
  std::string text;
  std::string toolTip;
  BYTE noSelectionLook = 0;
  BYTE bold = 0, italic = 0, underline = 0;
  UINT format = DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;
  int image = -1;
  HIMAGELIST imageList = nullptr;
  BYTE imageBackAsSelected = 1;
  BYTE centreImage = 0;
  UINT imageBlend = ILD_BLEND50;
  UINT buttonState = 0;
  BYTE hasButton = 0, centreButton = 0, buttonBackAsSelected = 1;
  COLORREF textColor = kDefaultCellColor, backColor = kDefaultCellColor, hotTextColor = kDefaultCellColor,
           selTextColor = kDefaultCellColor, selBackFocusColor = kDefaultCellColor,
           selBackNoFocusColor = kDefaultCellColor;
  int row = -1, column = -1;
  BYTE selected = 0, highlighted = 0;

  void Reset() { *this = CCellInfo(); }
};

struct CCellHit {
  int row = -1, column = -1;
  BYTE onImage = 0, onButton = 0;
};

class CCellListCtrl : public CBaseListCtrl {
public:
  CCellListCtrl();

  virtual void OnCellClick(const CCellHit& hit) { (void)hit; }
  virtual CCellInfo& FillCellInfo(int row, int column, void* context);
  virtual CCellInfo& GetCellInfo(CCellInfo& info, int row, int column, void* context) {
    (void)row;
    (void)column;
    (void)context;
    return info;
  }

  bool IsCellSelected(int row, int column) const;
  BOOL GetCellRect(int row, int column, int area, RECT* rc) const;
  bool HitTestCell(POINT pt, CCellHit* hit);
  void SelectRow(int row);
  void RedrawCell(int row, int column);
  void SetBackColor(COLORREF color);
  COLORREF GetBackColor() const { return m_back; }
  void RedrawNow();
  void EnableCellTips(BOOL on);
  void SetNotifyWnd(HWND hwnd) { m_notify = hwnd; }
  HWND GetNotifyWnd() const { return m_notify ? m_notify : ::GetParent(m_hWnd); }
  UINT GetColumnTextAlign(int column) const;
  int GetSelectedRow() const { return GetNextItem(-1, LVNI_SELECTED); }
  CToolTipCtrl& ToolTip() { return m_toolTip; }
  // The tip text of the cell under a client point (empty when none).
  std::string TipTextAt(POINT pt);
  bool PreTranslateMessage(MSG* msg) override;

  // Colours after the defaults are applied, as DrawCell uses them.
  COLORREF CellTextColor(const CCellInfo& c) const;
  COLORREF CellBackColor(const CCellInfo& c) const;

protected:
  bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void DrawCell(HDC dc, int row, int column);

private:
  bool HasFocus() const { return ::GetFocus() == m_hWnd; }
  bool FullRowSelect() const { return (GetExtendedStyle() & LVS_EX_FULLROWSELECT) != 0; }
  RECT ButtonRect(const RECT& cell, const CCellInfo& c) const;

  COLORREF m_back;
  CBrush m_backBrush;
  HWND m_notify = nullptr;
  BOOL m_tipsOn = FALSE;
  CToolTipCtrl m_toolTip;
  CCellInfo m_info;
  std::wstring m_wideTip;
  std::string m_tip;
};
