/*
 * Small helpers over the Win32 list view, combo box, list box, image list and registry calls.
 * Column widths are kept in the application profile under a section, as key_Count and key_SizeN
 * values written by SaveListColumns and read back by LoadListColumns. Two process-wide image lists
 * live in a static holder that destroys them at exit, and LendImageList gives one to a list view
 * without handing over ownership.
 */
#include "controls/lists/ListUtils.h"

#include <cstdio>
#include <cstring>
#include "framework/App.h"
#include "framework/Wnd.h"

namespace {
int HeaderCount(HWND list) {
  HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
  // -1 marks a list without a header; SaveListColumns then stores -1 as the count and writes no
  // widths.
  return header ? static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : -1;
}
}  // namespace

int SaveListColumns(HWND list, const char* section, const char* key) {
  CWinApp* app = GetApp();
  if (app == nullptr) return 0;
  char name[300];
  int count = HeaderCount(list);
  // For a key "Orders", the values are named "Orders_Count", "Orders_Size0", "Orders_Size1" and so
  // on.
  std::snprintf(name, sizeof(name), "%s_Count", key);
  app->WriteProfileInt(section, name, count);
  for (int i = 0; count != -1 && i < count; ++i) {
    std::snprintf(name, sizeof(name), "%s_Size%d", key, i);
    app->WriteProfileInt(section, name, static_cast<int>(::SendMessageA(list, LVM_GETCOLUMNWIDTH, i, 0)));
  }
  return 0;
}

int LoadListColumns(HWND list, const char* section, const char* key) {
  CWinApp* app = GetApp();
  if (app == nullptr) return 0;
  char name[300];
  std::snprintf(name, sizeof(name), "%s_Count", key);
  int count = static_cast<int>(app->GetProfileInt(section, name, 0));
  int existing = HeaderCount(list);
  // Only as many widths are restored as both the stored count and the present columns allow; for
  // example, 5 stored with 3 columns restores 3. A missing count restores nothing, and a missing
  // width gives 100.
  for (int i = 0; count != -1 && i < count && i < existing; ++i) {
    std::snprintf(name, sizeof(name), "%s_Size%d", key, i);
    int width = static_cast<int>(app->GetProfileInt(section, name, 100));
    ::SendMessageA(list, LVM_SETCOLUMNWIDTH, i, MAKELPARAM(width, 0));
  }
  return 0;
}

LRESULT SelectComboByData(HWND combo, LPARAM value) {
  int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (::SendMessageA(combo, CB_GETITEMDATA, i, 0) == value)
      return ::SendMessageA(combo, CB_SETCURSEL, i, 0);
  }
  // No match clears the selection; the CB_SETCURSEL result is returned in either case.
  return ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

LPARAM GetComboSelData(HWND combo, int* index) {
  int sel = static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
  if (index) *index = sel;
  // No selection gives data 0, with the negative index stored in *index.
  return sel < 0 ? 0 : ::SendMessageA(combo, CB_GETITEMDATA, sel, 0);
}

LPARAM GetListBoxSelData(HWND listBox, int* index) {
  int sel = static_cast<int>(::SendMessageA(listBox, LB_GETCURSEL, 0, 0));
  if (index) *index = sel;
  return sel < 0 ? 0 : ::SendMessageA(listBox, LB_GETITEMDATA, sel, 0);
}

LPARAM GetListCtrlSelData(HWND list, int* index) {
  // Only the first selected row counts.
  int row = static_cast<int>(::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (index) *index = row;
  if (row < 0) return 0;
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  ::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return item.lParam;
}

void SelectListCtrlByData(HWND list, LPARAM value) {
  LVFINDINFOA find = {};
  find.flags = LVFI_PARAM;
  find.lParam = value;
  int row = static_cast<int>(
      ::SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
  if (row < 0) return;
  LVITEMA item = {};
  // The found row is selected and focused without clearing other selections; TRUE lets
  // LVM_ENSUREVISIBLE accept a partly visible row.
  item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  ::SendMessageA(list, LVM_ENSUREVISIBLE, row, TRUE);
}

void EnableAndShowIfCreated(HWND window, int flag) {
  if (window == nullptr || !::IsWindow(window)) return;
  ::EnableWindow(window, flag != 0);
  ::ShowWindow(window, flag ? SW_SHOW : SW_HIDE);
}

BOOL LoadImageListBitmap(HIMAGELIST* imageList, UINT bitmapId) {
  // The list is created on the first call with 16x16 images; later calls add to the same list, and
  // pixels of the mask colour become transparent.
  if (*imageList == nullptr) *imageList = ImageList_Create(16, 16, ILC_COLOR16 | ILC_MASK, 58, 58);
  HBITMAP bitmap = static_cast<HBITMAP>(
      ::LoadImageA(GetResourceInstance(), MAKEINTRESOURCEA(bitmapId), IMAGE_BITMAP, 0, 0, 0));
  if (bitmap == nullptr) return FALSE;
  ImageList_AddMasked(*imageList, bitmap, RGB(0, 128, 128));
  // The return value is DeleteObject's, whether or not adding the bitmap worked.
  return ::DeleteObject(bitmap);
}

LONG ReadRegistryDefaultValue(HKEY root, const char* subKey, char* buffer, int size) {
  HKEY key = nullptr;
  LONG r = ::RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key);
  if (r != ERROR_SUCCESS) return r;
  char value[MAX_PATH + 1] = {};
  // bytes is MAX_PATH for a buffer of MAX_PATH + 1, which leaves a zeroed byte after any value
  // read.
  DWORD type = 0, bytes = MAX_PATH;
  // A key without a default value gives an empty text.
  if (::RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    value[0] = '\0';
  // buffer gets at most size-1 characters and is always terminated, while a size of 0 or less
  // leaves it untouched. The return is the open result, so it is ERROR_SUCCESS even when the value
  // was missing.
  if (size > 0) {
    std::strncpy(buffer, value, size - 1);
    buffer[size - 1] = '\0';
  }
  ::RegCloseKey(key);
  return r;
}

namespace {
struct SharedImageLists {
  HIMAGELIST lists[2] = {nullptr, nullptr};
  ~SharedImageLists() {
    for (HIMAGELIST& l : lists)
      if (l) ImageList_Destroy(l);
  }
};
}  // namespace

HIMAGELIST& SharedImageList(int which) {
  static SharedImageLists shared;
  // Any value of which other than 0 selects the second list; the reference lets a caller create a
  // list straight into its slot.
  return shared.lists[which == 0 ? 0 : 1];
}

void LendImageList(HWND listView, int which, HIMAGELIST images) {
  if (listView == nullptr || images == nullptr) return;
  const LONG_PTR style = ::GetWindowLongPtrA(listView, GWL_STYLE);
  // With LVS_SHAREIMAGELISTS the list view does not destroy the lent list, so the shared holder
  // keeps ownership.
  if ((style & LVS_SHAREIMAGELISTS) == 0)
    ::SetWindowLongPtrA(listView, GWL_STYLE, style | LVS_SHAREIMAGELISTS);
  ::SendMessageA(listView, LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(images));
}
