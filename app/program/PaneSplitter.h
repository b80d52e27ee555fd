// CPaneSplitter: the window that divides the main view into panes with a
// vertical bar (left and right pane), a horizontal bar (top and bottom pane)
// or both, lets the user drag the bars, hides, shows and exchanges the bottom
// pane, and remembers a bottom height for each of 32 bottom windows. Bar
// positions live in the application's registry profile under
// "Views\MainViewFree". UI thread only; the panes become its children.
#pragma once
#include "framework/Wnd.h"

class CPaneSplitter : public CWnd {
public:
  enum StyleBits : DWORD { kSplitVertical = 1, kSplitHorizontal = 2 };
  static constexpr int kBottomSlots = 32;
  static constexpr int kBarWidth = 3;
  static constexpr const char* kProfileSection = "Views\\MainViewFree";

  // The rectangles of one layout pass (splitter client coordinates).
  struct VerticalLayout {
    RECT bar, left, right;
    int position;  // the left pane's width
  };
  struct HorizontalLayout {
    RECT bar, top, bottom;
    int position;  // the bottom pane's height
  };
  // The layouts for a bar line at x (or y) in area; no clamping.
  static VerticalLayout LayVertical(const RECT& area, int x, int barWidth = kBarWidth);
  static HorizontalLayout LayHorizontal(const RECT& area, int y, int barWidth = kBarWidth);
  // A line position kept inside area less the two minimum sizes.
  static int ClampLine(int value, int low, int high, int minLow, int minHigh);

  CPaneSplitter() = default;
  ~CPaneSplitter() override = default;

  // style: kSplitVertical makes pane1/pane2 the left and right pane,
  // otherwise kSplitHorizontal makes them the top and bottom pane. The
  // window is a child static control of parent (plus WS_CHILD | SS_NOTIFY).
  bool Create(DWORD style, DWORD windowStyle, const RECT& rc, HWND parent, UINT id, HWND pane1, HWND pane2,
              int min1, int min2);
  // Sets the horizontal split up: reads "<key><id>" as the bottom height
  // (a remembered height for the current bottom index wins) and lays out.
  void SetupHorizontalSplit(const char* key, HWND top, HWND bottom, int topMin, int bottomMin);

  void ShowBottomPane();
  void HideBottomPane();
  // Makes window the bottom pane with its remembered-height slot index.
  // keep 0 forgets the current bottom pane first (so the window is always
  // shown); keep 1 keeps it, so that the window that is already the shown
  // bottom pane is hidden instead. 1 when the window is shown, 0 when the
  // call hid the bottom pane.
  int SetBottomPane(HWND window, int keep, int index);
  // Remembered height for a bottom window index (0 none, -1 derive it);
  // an index outside 0..31 is ignored.
  void SetBottomHeight(int index, int height);
  int GetBottomHeight(int index) const;
  // Reads the 32 remembered heights, each with its current value as default.
  void LoadBottomHeights();
  // Writes the three kinds of profile values (what the window's
  // destruction writes).
  void SaveProfile();

  // Re-lays both splits out for the current client size.
  void RecalcLayout();

  HWND LeftPane() const { return m_left; }
  HWND RightPane() const { return m_right; }
  HWND TopPane() const { return m_top; }
  HWND BottomPane() const { return m_bottom; }
  int GetVerticalPos() const { return m_vertPos; }
  int GetHorizontalPos() const { return m_horizPos; }
  bool IsBottomHidden() const { return m_bottomHidden; }
  bool IsTracking() const { return m_trackV || m_trackH; }
  int GetBottomIndex() const { return m_bottomIndex; }
  int GetPreviousBottomIndex() const { return m_prevBottomIndex; }
  const RECT& VerticalBarRect() const { return m_vBar; }
  const RECT& HorizontalBarRect() const { return m_hBar; }
  const RECT& LeftRect() const { return m_leftRc; }
  const RECT& RightRect() const { return m_rightRc; }
  const RECT& TopRect() const { return m_topRc; }
  const RECT& BottomRect() const { return m_bottomRc; }
  // Where the drag bar line stands now (splitter client coordinates).
  int DragLine() const { return m_dragLine; }
  void SetLeftOnly(bool on) { m_leftOnly = on; }
  void SetRightOnly(bool on) { m_rightOnly = on; }

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  RECT Client() const;
  // The area the horizontal split divides: the right pane's column when the
  // vertical split is on too, else the whole client area.
  RECT HorizontalArea() const;
  void LayoutVerticalAt(int x);
  void LayoutHorizontalAt(int y);
  void FillWith(HWND pane, const RECT& rc);
  void MovePane(HWND pane, const RECT& rc);
  int ClampX(int x) const;
  int ClampY(int y) const;
  void Adopt(HWND pane);
  void SetupVerticalSplit();
  void KeyName(char* out, size_t size, const char* key) const;

  void OnButtonDown(POINT pt);
  void OnMouseMove(POINT pt);
  void OnButtonUp(POINT pt);
  void CancelDrag();
  void DrawDragBar();

  DWORD m_style = 0;
  HWND m_parent = nullptr;
  UINT m_id = 0;
  HWND m_left = nullptr, m_right = nullptr, m_top = nullptr, m_bottom = nullptr;
  int m_leftMin = 0, m_rightMin = 0, m_topMin = 0, m_bottomMin = 0;
  int m_vertPos = 0, m_horizPos = 0;
  RECT m_leftRc = {}, m_rightRc = {}, m_topRc = {}, m_bottomRc = {};
  RECT m_vBar = {}, m_hBar = {};
  bool m_vertOn = false, m_horizOn = false;
  bool m_leftOnly = false, m_rightOnly = false, m_bottomHidden = false;
  bool m_trackV = false, m_trackH = false;
  POINT m_dragStart = {}, m_dragLast = {};
  int m_dragLine = 0;
  bool m_dragDrawn = false;
  HWND m_focusBefore = nullptr;
  int m_heights[kBottomSlots] = {};
  int m_bottomIndex = 0, m_prevBottomIndex = 0;
  char m_horizKey[64] = "HorizSplitPos";
};
