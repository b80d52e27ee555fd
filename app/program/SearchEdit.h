// CSearchEdit: the main window's search box. It filters the auction grid
// once the user has stopped typing for 600 ms (checked on timer 451, so the
// filter comes 600 to 1200 ms after the last key), restores the whole list
// at once when the text is emptied, and shows the grey cue "Search" while it
// is empty and unfocused. Built on a plain edit control (the main window
// makes it, or subclasses one of its template). UI thread only.
#pragma once
#include <functional>
#include <string>

#include "framework/Wnd.h"

class CAuctionGridCtrl;

class CSearchEdit : public CWnd {
public:
  static constexpr UINT_PTR kTimerId = 451;
  static constexpr DWORD kQuietMs = 600;

  // The grid it filters (Filter and ClearFilter go to it unless replaced).
  void SetGrid(CAuctionGridCtrl* grid);
  // Takes over an edit control.
  bool Attach(HWND edit);

  // The grid's text filter: the number of rows found.
  std::function<int(const char* text)> Filter;
  std::function<void()> ClearFilter;
  // Shows or hides the main window's clear button.
  std::function<void(bool show)> ShowClearButton;
  // The clock of the debounce (GetTickCount unless replaced).
  std::function<DWORD()> Ticks = [] { return ::GetTickCount(); };

  // One timer tick: applies a change that has been quiet for over 600 ms.
  void OnTick();
  // The find the user asks for: searches the text now, pending or not.
  void FindNow();
  // Empties the box and the grid's filter.
  void Clear();
  // Filters by the box's text again at once (the search options changed).
  void FilterAgain();
  bool IsFilterActive() const { return m_filterActive != 0; }
  bool HasPendingChange() const { return m_lastChange != 0; }
  std::string GetText() const;

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  void OnTextChanged();
  void Paint();

  CAuctionGridCtrl* m_grid = nullptr;
  DWORD m_lastChange = 0;
  int m_filterActive = 0;
  int m_hasFocus = 0;
  char m_cue[32] = "Search";
};
