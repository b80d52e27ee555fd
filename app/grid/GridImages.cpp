#include "app/grid/GridImages.h"

#include "framework/Wnd.h"
#include "resources/grid_ids.h"

namespace {
// Frees the list when the program's statics go, after every window that
// borrowed it is gone.
struct GridImagesHolder {
  HIMAGELIST images = nullptr;
  ~GridImagesHolder() {
    if (images != nullptr) ::ImageList_Destroy(images);
  }
};
}  // namespace

HIMAGELIST GetGridImages() {
  static GridImagesHolder holder;
  if (holder.images == nullptr)
    holder.images = ::ImageList_LoadImageA(GetResourceInstance(), MAKEINTRESOURCEA(IDB_GRID_IMAGES), 16, 0,
                                           RGB(255, 0, 255), IMAGE_BITMAP, LR_CREATEDIBSECTION);
  return holder.images;
}
