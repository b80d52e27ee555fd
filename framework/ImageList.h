// CImageList: an image list handle; owning when created here (destroyed with
// the object), borrowed when attached with own = false.
#pragma once
#include "framework/Win.h"

class CImageList {
public:
  CImageList() = default;
  ~CImageList() { DeleteImageList(); }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // Whatever was held goes first; the new list is owned even when creation fails and leaves it
  // null.
  bool Create(int cx, int cy, UINT flags, int initial, int grow) {
    DeleteImageList();
    m_list = ::ImageList_Create(cx, cy, flags, initial, grow);
    m_owned = true;
    return m_list != nullptr;
  }
  // With own = false, the handle is only forgotten later and never destroyed here.
  void Attach(HIMAGELIST list, bool own) {
    DeleteImageList();
    m_list = list;
    m_owned = own;
  }
  void DeleteImageList() {
    if (m_list != nullptr && m_owned) ::ImageList_Destroy(m_list);
    m_list = nullptr;
    m_owned = false;
  }
  HIMAGELIST Get() const { return m_list; }
  operator HIMAGELIST() const { return m_list; }

  // Queries on an empty holder answer 0 or false instead of calling the API with a null list.
  int GetImageCount() const { return m_list ? ::ImageList_GetImageCount(m_list) : 0; }
  bool GetImageInfo(int i, IMAGEINFO* info) const {
    return m_list != nullptr && ::ImageList_GetImageInfo(m_list, i, info) != 0;
  }
  bool GetIconSize(int* cx, int* cy) const {
    return m_list != nullptr && ::ImageList_GetIconSize(m_list, cx, cy);
  }
  // Returns the index of the first image added, or -1 on failure.
  int Add(HBITMAP image, HBITMAP mask) const { return ::ImageList_Add(m_list, image, mask); }
  int AddMasked(HBITMAP image, COLORREF mask) const { return ::ImageList_AddMasked(m_list, image, mask); }
  bool Draw(int i, HDC dc, int x, int y, UINT style) const {
    return m_list != nullptr && ::ImageList_Draw(m_list, i, dc, x, y, style);
  }

private:
  HIMAGELIST m_list = nullptr;
  // Decides whether DeleteImageList and the destructor destroy m_list.
  bool m_owned = false;
};
