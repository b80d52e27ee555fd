// CNotInViewPopup: the small topmost popup that says an auction another
// window asked the grid to select is not among the rows of the current view;
// a click on it has the main window change the view (CUiMessage code 72)
// and the grid select the auction (code 56). One global instance
// (GetNotInViewPopup); its window is made on the first request. User-
// interface thread only.
#pragma once
#include "framework/Dialog.h"
#include "framework/GdiObjects.h"
#include "framework/ToolTipCtrl.h"

class CNotInViewPopup : public CDialog {
public:
  CNotInViewPopup();
  ~CNotInViewPopup() override;

  // Shows (or moves) the popup at a screen point for an item number (cut to
  // 31 characters) and a value passed along with it.
  void ShowAt(HWND mainWindow, int x, int y, const char* itemNumber, int value);
  // The click: code 72 to the main window, code 56 to the grid, close.
  void RunClick();

  const char* GetItemNumber() const { return m_itemNumber; }
  int GetValue() const { return m_value; }
  POINT GetPoint() const { return {m_x, m_y}; }

protected:
  bool OnInitDialog() override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  void OnOK() override { RunClick(); }
  void OnCancel() override;

private:
  int m_x = 0, m_y = 0;
  char m_itemNumber[32] = {};
  int m_value = 0;
  HWND m_main = nullptr;
  CBrush m_white;
  CToolTipCtrl m_tip;
  HBITMAP m_close = nullptr;
};

CNotInViewPopup& GetNotInViewPopup();

// Asks the grid (GetAuctionGrid) to select the item; when it is not in the
// view and show is set, shows the popup at (x, y). The grid's answer: the
// row, or -1.
int ShowNotInViewPopup(int x, int y, const char* itemNumber, int value, int show);
// The core's form of ShowNotInViewPopup (it always shows the popup).
int ShowNotInViewPopupForCore(int x, int y, HWND mainWindow, const char* itemNumber, int source,
                              int secondForm);
