// CCellEditWnd: the grid's in-place cell editor, a single-line edit over the
// cell with an optional "..." button. Tab, Enter and Esc end the edit; the
// edit ends exactly once, when the editor loses the focus (GN_ENDEDIT to the
// grid), and the object deletes itself when its window is gone.
// User-interface thread only.
#pragma once
#include "controls/grid/GridItemInfo.h"
#include "framework/Wnd.h"

class CCellEditWnd : public CWnd {
public:
  CCellEditWnd(int row, int column, bool button) : m_row(row), m_column(column), m_button(button) {}

  // Creates the edit (and its button) as a child of grid over rc.
  bool Create(HWND grid, const RECT& rc, HFONT font, const char* text);
  // Applies the key that started the edit.
  void ApplyStartKey(int key);
  // Ends the edit with the given end key (13 stores, 27 does not), once.
  void Finish(int endKey);
  int GetEndKey() const { return m_endKey; }
  bool IsFinished() const { return m_finished; }
  HWND GetButton() const { return m_buttonWnd; }

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void PostNcDestroy() override { delete this; }

private:
  void FillRecord(NMGRIDEDIT* rec);

  bool m_finished = false;
  int m_row;
  int m_column;
  bool m_button;
  int m_endKey = 13;
  HWND m_grid = nullptr;
  HWND m_buttonWnd = nullptr;
};
