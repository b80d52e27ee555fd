// CColourPopup: the borderless window of 40 named colours and a "More..."
// box that a CColourPicker opens under itself. It holds the mouse capture
// while open, reports every selection to its picker and deletes itself when
// its window is destroyed.
#pragma once
#include <string>
#include "framework/GdiObjects.h"
#include "framework/ToolTipCtrl.h"
#include "framework/Wnd.h"

class CColourPicker;

class CColourPopup : public CWnd {
public:
  static constexpr int kColours = 40;
  static constexpr int kColumns = 8;
  static constexpr int kMoreBox = -2;  // the row and column of the "More..." box
  static constexpr int kNone = -1;

  // Opens the popup at a screen point; it deletes itself when it closes.
  static CColourPopup* Open(int x, int y, COLORREF initial, CColourPicker* picker, const char* customText);

  int Rows() const { return (kColours + kColumns - 1) / kColumns; }
  int CurrentRow() const { return m_row; }
  int CurrentColumn() const { return m_column; }
  int InitialRow() const { return m_initialRow; }
  int InitialColumn() const { return m_initialColumn; }
  COLORREF GetChosenColour() const { return m_chosen; }
  // A cell's rectangle (client coordinates); the "More..." box for kMoreBox.
  RECT CellRect(int row, int column) const;
  HWND GetToolTipWindow() const { return m_tip.m_hWnd; }

  static COLORREF TableColour(int index);
  static const char* TableName(int index);

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void PostNcDestroy() override;

private:
  CColourPopup(COLORREF initial, CColourPicker* picker, const char* customText);
  bool Make(int x, int y);
  void Place(int x, int y);
  void OnKey(WPARAM vk);
  void Select(int row, int column);
  void End(UINT msg);
  void Paint(HDC dc);
  void DrawCell(HDC dc, int row, int column);
  bool HitCell(POINT pt, int* row, int* column) const;
  int Index(int row, int column) const { return row * kColumns + column; }

  int m_boxSize = 18;
  int m_margin = 2;
  int m_row = kNone, m_column = kNone;
  int m_initialRow = kNone, m_initialColumn = kNone;
  bool m_hasCustomText = false;
  std::string m_customText;
  RECT m_moreRect = {};
  RECT m_windowRect = {};
  int m_gridTop = 0;
  COLORREF m_initial;
  COLORREF m_chosen;
  CFont m_font;
  CGdiHandle<HPALETTE> m_palette;
  CToolTipCtrl m_tip;
  CColourPicker* m_picker;
  HWND m_pickerWnd;
  bool m_ended = false;
  friend class CColourPicker;
};
