// CHeaderCtrl: the system header control ("SysHeader32") as a CWnd; each
// member is the header message it names.
#pragma once
#include "framework/Wnd.h"

class CHeaderCtrl : public CWnd {
public:
  // Creates the control as a child and routes its messages to this object.
  bool Create(DWORD style, const RECT& rc, HWND parent, UINT id);

  int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
  // hdi->mask picks the fields to fill, and the call fails for an index outside the items.
  BOOL GetItem(int item, HDITEMA* hdi) const {
    return static_cast<BOOL>(SendMessage(HDM_GETITEMA, item, reinterpret_cast<LPARAM>(hdi)));
  }
  BOOL SetItem(int item, const HDITEMA* hdi) const {
    return static_cast<BOOL>(SendMessage(HDM_SETITEMA, item, reinterpret_cast<LPARAM>(hdi)));
  }
  // Returns the new item's index, or -1 on failure; an index past the end appends.
  int InsertItem(int item, const HDITEMA* hdi) const {
    return static_cast<int>(SendMessage(HDM_INSERTITEMA, item, reinterpret_cast<LPARAM>(hdi)));
  }
  BOOL DeleteItem(int item) const { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, item)); }
  BOOL GetItemRect(int item, RECT* rc) const {
    return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, item, reinterpret_cast<LPARAM>(rc)));
  }
  // Maps a left-to-right display position to an item index; the two differ once columns are
  // reordered.
  int OrderToIndex(int order) const { return static_cast<int>(SendMessage(HDM_ORDERTOINDEX, order)); }
  // count should match GetItemCount, and order receives item indexes in display order.
  BOOL GetOrderArray(int* order, int count) const {
    return static_cast<BOOL>(SendMessage(HDM_GETORDERARRAY, count, reinterpret_cast<LPARAM>(order)));
  }
  BOOL SetOrderArray(const int* order, int count) const {
    return static_cast<BOOL>(SendMessage(HDM_SETORDERARRAY, count, reinterpret_cast<LPARAM>(order)));
  }
  // Returns the item under info->pt, or -1, and sets info->flags to the part that was hit.
  int HitTest(HDHITTESTINFO* info) const {
    return static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
  }
  HIMAGELIST SetImageList(HIMAGELIST list) const {
    return reinterpret_cast<HIMAGELIST>(SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)));
  }
  HIMAGELIST GetImageList() const { return reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST)); }
  // Fills in the header's window position and size for the rectangle in layout->prc.
  BOOL Layout(HDLAYOUT* layout) const {
    return static_cast<BOOL>(SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(layout)));
  }
  // Width of an item; 0 when there is no such item.
  int GetItemWidth(int item) const {
    HDITEMA hdi = {};
    hdi.mask = HDI_WIDTH;
    // A result of 0 can mean a zero-width item or a failed read.
    return GetItem(item, &hdi) ? hdi.cxy : 0;
  }
  // Only the width changes, because the mask names only HDI_WIDTH.
  BOOL SetItemWidth(int item, int width) const {
    HDITEMA hdi = {};
    hdi.mask = HDI_WIDTH;
    hdi.cxy = width;
    return SetItem(item, &hdi);
  }
};
