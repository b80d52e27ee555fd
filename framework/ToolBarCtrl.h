// CToolBar: the common toolbar as a CWnd; each member is the toolbar
// message it names.
#pragma once
#include "framework/Wnd.h"

class CToolBar : public CWnd {
public:
  // A toolbar along the parent's top edge (CCS_TOP unless the style says otherwise).
  bool Create(HWND parent, UINT id, DWORD style = WS_VISIBLE | TBSTYLE_FLAT | CCS_TOP);

  void SetExtendedStyle(DWORD style) const { SendMessage(TB_SETEXTENDEDSTYLE, 0, style); }
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(TB_GETEXTENDEDSTYLE)); }
  BOOL AddButtons(int count, const TBBUTTON* buttons) const {
    return static_cast<BOOL>(SendMessage(TB_ADDBUTTONSA, count, reinterpret_cast<LPARAM>(buttons)));
  }
  // Adds count images of a bitmap resource (or a bitmap handle with inst null); the first index.
  int AddBitmap(int count, HINSTANCE inst, UINT_PTR idOrBitmap) const {
    TBADDBITMAP ab = {inst, idOrBitmap};
    return static_cast<int>(SendMessage(TB_ADDBITMAP, count, reinterpret_cast<LPARAM>(&ab)));
  }
  BOOL SetBitmapSize(int cx, int cy) const {
    return static_cast<BOOL>(SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(cx, cy)));
  }
  int GetButtonCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }
  int CommandToIndex(UINT id) const { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, id)); }
  // The button's rectangle by command id, in the toolbar's client coordinates.
  BOOL GetRect(UINT id, RECT* rc) const {
    return static_cast<BOOL>(SendMessage(TB_GETRECT, id, reinterpret_cast<LPARAM>(rc)));
  }
  BOOL GetItemRect(int index, RECT* rc) const {
    return static_cast<BOOL>(SendMessage(TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(rc)));
  }
  BOOL EnableButton(UINT id, BOOL enable) const {
    return static_cast<BOOL>(SendMessage(TB_ENABLEBUTTON, id, MAKELPARAM(enable, 0)));
  }
  BOOL CheckButton(UINT id, BOOL check) const {
    return static_cast<BOOL>(SendMessage(TB_CHECKBUTTON, id, MAKELPARAM(check, 0)));
  }
  BOOL IsButtonChecked(UINT id) const { return static_cast<BOOL>(SendMessage(TB_ISBUTTONCHECKED, id)); }
  void AutoSize() const { SendMessage(TB_AUTOSIZE); }
};
