// CImageButton: the program's owner-drawn push button. It shows an icon or a
// bitmap beside, above or behind its caption, can be flat with a hover look,
// works as a check box when its template says so, has its own colours,
// cursor and tooltip, and can drop a menu down from itself instead of
// sending a click. User-interface thread only.
#pragma once
#include <string>

#include "controls/menus/TWMenu.h"
#include "framework/GdiObjects.h"
#include "framework/ToolTipCtrl.h"
#include "framework/Wnd.h"

class CImageButton : public CWnd {
public:
  // Second image ids: none, a grey and a dark variant of the first.
  static constexpr int kNoImage = 0;
  static constexpr int kGreyImage = -2;
  static constexpr int kDarkImage = -3;

  // Lets the main window set the enabled and checked marks of a drop-down
  // menu (its first submenu) by the menu's resource id before it shows.
  using MenuStateHook = void (*)(HMENU menu, UINT menuId);
  static void SetMenuStateHook(MenuStateHook hook);

  CImageButton();
  ~CImageButton() override;

  // Takes over a button: check-box types become check boxes, a default push
  // button remembers it, and the button becomes owner-drawn.
  bool Subclass(HWND hwnd);
  bool SubclassDlgItem(HWND dialog, int id) { return Subclass(::GetDlgItem(dialog, id)); }
  bool Create(const char* caption, DWORD style, const RECT& rc, HWND parent, int id);

  // 0 on success; 1 when an image cannot be read (every image is freed).
  int SetIcon(int iconId, int secondId = kNoImage);
  int SetIcon(int iconId, int cx, int cy, int secondId, int cx2, int cy2);
  // Icons from the owner's image list: index -1 gives none; second index
  // -1 a grey variant, 0 none.
  void SetImageList(HIMAGELIST list) { m_imageList = list; }
  int SetImageListIcons(int index, int secondIndex);
  // 0 on success; 1 when a bitmap cannot be read, 2 when its mask cannot be
  // made (every image is freed).
  int SetBitmaps(int bitmapId, COLORREF transparent, int secondId = kNoImage, COLORREF transparent2 = 0);

  // 0 image left of the caption, 1 above, 2 right, 3 behind; 4 for others.
  int SetAlign(int align, BOOL repaint = TRUE);
  // 0 press offset (1, 1), 1 (0, 2); 6 for others.
  int SetPressedStyle(int style, BOOL repaint = TRUE);
  int SetCheck(int checked, BOOL repaint = TRUE);
  int GetCheck() const { return m_checked; }
  int SetDefaultColors(BOOL repaint = TRUE);
  int SetBackColor(COLORREF colour, BOOL repaint = TRUE);
  // 1 when the cursor resource cannot be loaded; 0 removes the cursor.
  int SetBtnCursor(int cursorId, BOOL repaint = FALSE);
  int SetDrawBorder(BOOL on, BOOL repaint = TRUE);
  int SetFlat(BOOL on, BOOL repaint = TRUE);
  int SetTooltipText(const char* text, BOOL activate = TRUE);
  // Replaces the drop-down menu (0 = none); commands go to commandWindow.
  CTWMenu* SetMenu(UINT menuId, HWND commandWindow, BOOL repaint = TRUE);
  void SetBtnFont(HFONT font) { m_font = font; }
  int GetIconWidth() const { return m_icons[0].cx; }

  bool IsCheckBox() const { return m_isCheckBox != 0; }
  bool IsDefault() const { return m_isDefault != 0; }
  bool IsHovered() const { return m_hover != 0; }
  bool HasMenu() const { return m_menu.GetSafeHmenu() != nullptr; }
  // The tip window, made now when the button has a tip text but no window
  // for it yet (it is otherwise made when the mouse first comes over).
  HWND GetToolTipWindow() const;
  POINT GetPressOffset() const { return m_pressOffset; }

protected:
  bool EnsureTooltip();
  void ApplyTooltip();
  TOOLINFOA ToolInfo();

  struct IconSlot {
    HICON icon = nullptr;
    int cx = 0, cy = 0;
  };
  struct BitmapSlot {
    CBitmap bitmap;
    int cx = 0, cy = 0;
    CBitmap mask;
    COLORREF transparent = 0;
  };

  virtual void DrawBackground(HDC dc, RECT* rc);
  virtual void DrawBorder(HDC dc, RECT* rc);
  virtual void DrawIconImage(HDC dc, bool hasCaption, const RECT& item, RECT* caption, bool pressed,
                             bool disabled);
  virtual void DrawBitmapImage(HDC dc, bool hasCaption, const RECT& item, RECT* caption, bool pressed,
                               bool disabled);
  virtual void DrawCaption(HDC dc, bool hasCaption, const RECT& item, RECT* caption, bool pressed,
                           bool disabled);

  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

  int m_flat = 1;
  int m_hover = 0;
  int m_hoverInactive = 1;
  POINT m_pressOffset = {1, 1};
  int m_transparent = 0;
  CMemoryDC m_backDc;
  CBitmap m_backBitmap;
  HGDIOBJ m_backOld = nullptr;
  int m_pressed = 0, m_focused = 0, m_disabled = 0;
  int m_isDefault = 0, m_isCheckBox = 0, m_checked = 0, m_buttonType = 0;
  int m_marginX = 3, m_marginY = 3;
  int m_align = 0;
  int m_drawBorder = 1;
  int m_focusRectFlat = 0;
  enum { kHoverColours = 0, kNormalColours = 1, kFocusColours = 2 };
  COLORREF m_back[3];
  COLORREF m_text[3];
  IconSlot m_icons[3];
  BitmapSlot m_bitmaps[3];
  HCURSOR m_cursor = nullptr;
  CTWMenu m_menu;
  UINT m_menuId = 0;
  HWND m_menuWindow = nullptr;
  int m_menuOpen = 0;
  HFONT m_font = nullptr;
  CToolTipCtrl m_tip;
  DWORD m_tipStyle = 0;
  std::string m_tipText;
  BOOL m_tipActive = FALSE;
  int m_hasTip = 0;
  HIMAGELIST m_imageList = nullptr;
  struct {
    const char* name = nullptr;
    HMODULE module = nullptr;
    DWORD flags = 0;
  } m_hoverSound;

private:
  void FreeImages();
  void FreeBackground();
  void Paint(const DRAWITEMSTRUCT& dis);
  void PaintParentBackground(HDC dc, const RECT& rc);
  int ImageSlot(bool hasSecond) const;
  RECT PlaceImage(const RECT& item, bool hasCaption, int w, int h, RECT* caption, bool pressed) const;
  void OnMouseMove(WPARAM wp);
  void LeaveHover();
  bool OnLButtonDown();
  int LoadIconSlots(HICON first, int secondId, HICON second);
  void Repaint(BOOL repaint) {
    if (repaint && m_hWnd != nullptr) Invalidate(TRUE);
  }

  bool m_focusBeforeDisable = false;
};
