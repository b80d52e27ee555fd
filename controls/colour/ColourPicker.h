// CColourPicker: a push button showing a colour swatch with its caption and
// a drop-down arrow; a click opens CColourPopup, a grid of 40 named colours
// with a "More..." box for the system colour dialog. The picker edits its
// background or its text colour and tells its parent about every change.
#pragma once
#include "framework/Wnd.h"

// wParam the colour, lParam the picker's control id (0 from the popup).
constexpr UINT WM_CPN_SELCHANGE = WM_USER + 1001;
constexpr UINT WM_CPN_CLOSEUP = WM_USER + 1003;
constexpr UINT WM_CPN_SELENDOK = WM_USER + 1004;
constexpr UINT WM_CPN_SELENDCANCEL = WM_USER + 1005;

class CColourPopup;

class CColourPicker : public CWnd {
public:
  CColourPicker();
  ~CColourPicker() override;

  // Takes over a dialog's button (made owner-drawn and sized).
  bool Subclass(HWND hwnd);
  bool Create(const char* caption, DWORD style, const RECT& rc, HWND parent, int id);

  void SetColour(COLORREF colour);
  COLORREF GetColour() const { return m_back; }
  void SetTextColour(COLORREF colour);
  COLORREF GetTextColour() const { return m_text; }
  // 1: the picker edits its text colour; any other value its background.
  void SetMode(int mode) { m_mode = mode; }
  int GetMode() const { return m_mode; }
  void SetTrackSelection(int on) { m_trackSelection = on; }
  RECT GetArrowRect() const { return m_arrowRect; }
  // The open popup's window, null when none is open.
  HWND GetPopupWindow() const;
  bool IsPopupOpen() const { return m_popupOpen != 0; }
  // Opens the popup as a click does.
  void OpenPopup();

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  void SizeToContent();
  void Draw(const DRAWITEMSTRUCT& dis);
  void StoreColour(COLORREF colour);
  void NotifyParent(UINT msg, COLORREF colour);

  int m_popupOpen = 0;
  int m_trackSelection = 0;
  COLORREF m_back;
  COLORREF m_text;
  int m_mode = 2;
  RECT m_arrowRect = {};
  CColourPopup* m_popup = nullptr;
  friend class CColourPopup;
};

// Moves a colour between a dialog's picker and a variable: with save the
// variable takes the picker's colour (text colour in mode 1), else the
// picker takes the variable's.
void DDX_ColourPicker(bool save, HWND dialog, int id, COLORREF& colour);
