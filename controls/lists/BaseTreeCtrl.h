// CBaseListCtrl and CBaseTreeCtrl: the bases of the program's own lists and
// trees. Both take CUiMessage records like a dialog; the tree adds moving an
// item onto another item by dragging, decided by three overridable checks.
#pragma once
#include "base/UiReceiver.h"
#include "framework/ImageList.h"
#include "framework/ListCtrl.h"

class CBaseListCtrl : public CListCtrl, public CUiReceiver {
protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

class CBaseTreeCtrl : public CTreeCtrl, public CUiReceiver {
public:
  void EnableDrag(BOOL on) { m_dragEnabled = on; }
  bool IsDragging() const { return m_dragging != 0; }

  // 0 for a null item or one without children, else 1.
  int DeleteChildren(HTREEITEM item) const;
  void ExpandAll(HTREEITEM item) const;
  // The first item in tree order (depth first) whose data equals data.
  HTREEITEM FindItemByData(LPARAM data) const;
  HTREEITEM SelectItemByData(LPARAM data) const;
  LPARAM GetSelectedData() const { return GetSelectedItemData(nullptr); }
  LPARAM GetSelectedItemData(HTREEITEM* item) const;

  virtual BOOL CanDrag(HTREEITEM item) {
    (void)item;
    return TRUE;
  }
  virtual BOOL CanDropOn(HTREEITEM item) {
    (void)item;
    return TRUE;
  }
  virtual BOOL OnDrop(HTREEITEM dragged, HTREEITEM target) {
    (void)dragged;
    (void)target;
    return TRUE;
  }

protected:
  bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  HTREEITEM FindIn(HTREEITEM item, LPARAM data) const;
  void BeginDrag(HTREEITEM item);
  void EndDrag();

  CImageList m_dragImage;
  int m_dragging = 0;
  HTREEITEM m_dragItem = nullptr;
  HTREEITEM m_dropTarget = nullptr;
  BOOL m_dragEnabled = FALSE;
};
