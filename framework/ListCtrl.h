// CListCtrl and CTreeCtrl: the common list view and tree view as CWnd
// objects; each member is the control message it names.
#pragma once
#include <string>
#include "framework/Wnd.h"

class CListCtrl : public CWnd {
public:
  // The window is always made a child, and rc gives its position and size within parent.
  bool Create(HWND parent, const RECT& rc, UINT id, DWORD style) {
    CreateArgs a;
    a.className = WC_LISTVIEWA;
    a.style = style | WS_CHILD;
    a.x = rc.left;
    a.y = rc.top;
    a.cx = rc.right - rc.left;
    a.cy = rc.bottom - rc.top;
    a.parent = parent;
    a.id = id;
    return CWnd::Create(a);
  }
  // Returns the new column's index, or -1; the text is only read, and the cast just fits
  // LVCOLUMNA.
  int InsertColumn(int i, const char* text, int fmt, int width) const {
    LVCOLUMNA c = {};
    c.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    c.fmt = fmt;
    c.cx = width;
    c.pszText = const_cast<char*>(text);
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&c)));
  }
  // Inserts at position i (an index past the end appends) and returns the index the item got, or
  // -1.
  int InsertItem(int i, const char* text) const {
    LVITEMA it = {};
    it.mask = LVIF_TEXT;
    it.iItem = i;
    it.pszText = const_cast<char*>(text);
    return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)));
  }
  int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
  HWND GetHeaderCtrl() const { return reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)); }
  // Columns are counted through the list's header control, and the count is 0 when there is none.
  int GetColumnCount() const {
    HWND h = GetHeaderCtrl();
    return h ? static_cast<int>(::SendMessageA(h, HDM_GETITEMCOUNT, 0, 0)) : 0;
  }
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  // A zero mask in wParam makes ex replace every extended style bit.
  void SetExtendedStyle(DWORD ex) const { SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, ex); }
  // Only the bits in mask are returned, for example LVIS_SELECTED alone for selection.
  UINT GetItemState(int i, UINT mask) const {
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, i, mask));
  }
  // An index of -1 applies the state to every item, and only the bits in mask change.
  void SetItemState(int i, UINT state, UINT mask) const {
    LVITEMA it = {};
    it.stateMask = mask;
    it.state = state;
    SendMessage(LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&it));
  }
  // A start of -1 searches from the first item; the flags travel in the low word of lParam.
  int GetNextItem(int start, UINT flags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, start, MAKELPARAM(flags, 0)));
  }
  BOOL EnsureVisible(int i, BOOL partialOk) const {
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, i, partialOk));
  }
  int GetHotItem() const { return static_cast<int>(SendMessage(LVM_GETHOTITEM)); }
  void SetHotItem(int i) const { SendMessage(LVM_SETHOTITEM, i); }
  // LVM_GETSUBITEMRECT reads the subitem index from rc->top and the area code from rc->left, then
  // overwrites rc with the rectangle.
  BOOL GetSubItemRect(int row, int col, int area, RECT* rc) const {
    rc->top = col;
    rc->left = area;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(rc)));
  }
  BOOL DeleteAllItems() const { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
  // For an owner-data list this sets the item count; otherwise it only reserves room for n items.
  void SetItemCount(int n) const { SendMessage(LVM_SETITEMCOUNT, n); }
};

class CTreeCtrl : public CWnd {
public:
  bool Create(HWND parent, const RECT& rc, UINT id, DWORD style) {
    CreateArgs a;
    a.className = WC_TREEVIEWA;
    a.style = style | WS_CHILD;
    a.x = rc.left;
    a.y = rc.top;
    a.cx = rc.right - rc.left;
    a.cy = rc.bottom - rc.top;
    a.parent = parent;
    a.id = id;
    return CWnd::Create(a);
  }
  // A null parent or TVI_ROOT puts the item at the top level, and data is stored as the item's
  // lParam for GetItemData.
  HTREEITEM InsertItem(const char* text, int image, int selImage, HTREEITEM parent,
                       HTREEITEM after = TVI_LAST, LPARAM data = 0) const {
    TVINSERTSTRUCTA ins = {};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    ins.item.pszText = const_cast<char*>(text);
    ins.item.iImage = image;
    ins.item.iSelectedImage = selImage;
    ins.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
  }
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  // These helpers pass a TVGN code to TVM_GETNEXTITEM and return null when there is no such item.
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
  BOOL DeleteItem(HTREEITEM item) const {
    return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
  }
  BOOL Expand(HTREEITEM item, UINT code) const {
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
  }
  BOOL Select(HTREEITEM item, UINT code) const {
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  BOOL EnsureVisible(HTREEITEM item) const {
    return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
  }
  // TVIF_HANDLE tells the control to read hItem; if the call fails, the zero-initialised lParam,
  // 0, is returned.
  LPARAM GetItemData(HTREEITEM item) const {
    TVITEMA it = {};
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = item;
    SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    return it.lParam;
  }
  // Text (cut at maxChars), images and data of one item.
  bool GetItem(HTREEITEM item, std::string* text, int* image, int* selImage, LPARAM* data,
               int maxChars = 256) const {
    // The extra character leaves room past cchTextMax, so maxChars 256 copies at most 255
    // characters plus the terminator.
    std::string buf(static_cast<size_t>(maxChars) + 1, '\0');
    TVITEMA it = {};
    it.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_HANDLE;
    it.hItem = item;
    it.pszText = buf.data();
    it.cchTextMax = maxChars;
    if (!SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it))) return false;
    // Assigning from c_str stops at the first terminator, so text holds only the copied caption.
    if (text) *text = buf.c_str();
    if (image) *image = it.iImage;
    if (selImage) *selImage = it.iSelectedImage;
    if (data) *data = it.lParam;
    return true;
  }
  UINT GetItemState(HTREEITEM item, UINT mask) const {
    return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
  }
  // Returns the item at pt in client coordinates, or null; the hit flags are dropped.
  HTREEITEM HitTest(POINT pt) const {
    TVHITTESTINFO hit = {};
    hit.pt = pt;
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  }
  // TVM_GETITEMRECT reads the item handle from the start of rc before writing the rectangle there;
  // textOnly TRUE bounds just the label.
  BOOL GetItemRect(HTREEITEM item, RECT* rc, BOOL textOnly) const {
    *reinterpret_cast<HTREEITEM*>(rc) = item;
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rc)));
  }
  // The caller owns the returned image list and destroys it with ImageList_Destroy.
  HIMAGELIST CreateDragImage(HTREEITEM item) const {
    return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item)));
  }
  int GetCount() const { return static_cast<int>(SendMessage(TVM_GETCOUNT)); }
};
