// The main window's pictures: the two shared 16x16 image lists, the image
// buttons beside the item box, the search box and the pane bar, the version
// comparison picture with its hand cursor, and the marks of the drop-down
// menus that the image buttons open.
#include "app/program/MainDlg.h"

#include "base/StartupTrace.h"
#include "controls/lists/ListUtils.h"
#include "controls/pictures/Picture.h"
#include "framework/GdiObjects.h"

namespace {
struct ImageButtonDef {
  int Id;
  int Icon;
  int SecondIcon;
  UINT Menu;
  int Align;            // of the image: 0 left of the caption, 2 right of it
  const char* Caption;  // null keeps the template's
  const char* Tooltip;
};

// In the order of CMainDlg::m_imageButtons.
const ImageButtonDef kImageButtons[] = {
    {IDC_MAIN_PICTURES, IDI_PICTURE_VIEW, 0, 0, 0, "", "Show grid images"},
    {IDC_MAIN_CLEAR_FIND, IDI_CLEAR_FIND, 0, 0, 0, "", "Clear find"},
    {IDC_MAIN_FIND_OPTIONS, IDI_DROP_MARK, IDI_DROP_MARK_GREY, IDM_FIND, 2, "", nullptr},
    {IDC_MAIN_ADD_MENU, IDI_DROP_MARK, IDI_DROP_MARK_GREY, IDM_ADD, 2, "", "More add menu"},
    {IDC_MAIN_ADD, 0, 0, 0, 0, "Add", "Add eBay auction"},
    {IDC_MAIN_FIND, IDI_FIND, 0, 0, 0, "", "Find"},
    {IDC_MAIN_MORE, IDI_DROP_MARK, IDI_DROP_MARK_GREY, IDM_MORE, 2, "More", nullptr},
};
static_assert(sizeof(kImageButtons) / sizeof(kImageButtons[0]) == 7, "one definition per image button");

// The picture as a bitmap of its own size (null when it cannot be drawn).
HBITMAP RenderPicture(const CPicture& picture) {
  const int width = picture.GetWidth(), height = picture.GetHeight();
  if (width <= 0 || height <= 0) return nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  HDC dc = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  const bool drawn = picture.Draw(dc, 0, 0, width, height);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  if (!drawn) {
    ::DeleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}
}  // namespace

void CMainDlg::LoadSharedImageLists() {
  // Made once for the process: the log categories and the group and state
  // images; the list owner frees them at exit.
  const struct {
    int which;
    UINT bitmap;
  } lists[] = {{0, IDB_LOG_CATEGORIES}, {1, IDB_GROUP_STATES}};
  for (const auto& list : lists) {
    HIMAGELIST& images = SharedImageList(list.which);
    if (images == nullptr)
      images = ::ImageList_LoadImageA(GetResourceInstance(), MAKEINTRESOURCEA(list.bitmap), 16, 0,
                                      RGB(0, 128, 128), IMAGE_BITMAP, LR_CREATEDIBSECTION);
  }
}

void CMainDlg::PrepareMenuStates(HMENU menu, UINT menuId) {
  if (CMainDlg* main = GetMainDlg(); main != nullptr) main->UpdateMenuItemStates(menu, menuId);
}

void CMainDlg::CreateImageButtons() {
  CImageButton::SetMenuStateHook(&CMainDlg::PrepareMenuStates);
  for (size_t i = 0; i < sizeof(kImageButtons) / sizeof(kImageButtons[0]); ++i) {
    const ImageButtonDef& def = kImageButtons[i];
    CImageButton& button = m_imageButtons[i];
    if (button.m_hWnd != nullptr || !button.SubclassDlgItem(m_hWnd, def.Id)) continue;
    if (def.Caption != nullptr) ::SetWindowTextA(button.m_hWnd, def.Caption);
    if (def.Icon != 0) button.SetIcon(def.Icon, def.SecondIcon);
    if (def.Menu != 0) button.SetMenu(def.Menu, m_hWnd, FALSE);
    if (def.Align != 0) button.SetAlign(def.Align, FALSE);
    if (def.Tooltip != nullptr) button.SetTooltipText(def.Tooltip, TRUE);
  }

  StartupMark("main window: image buttons made");
  // The comparison picture: shown only when its picture loads.
  HWND compare = GetDlgItem(IDC_MAIN_COMPARE);
  CPicture picture;
  if (compare == nullptr || !picture.LoadFromResource(IDR_COMPARE_PICTURE, "JPG")) return;
  HBITMAP bitmap = RenderPicture(picture);
  if (bitmap == nullptr) return;
  if (m_compare.m_hWnd == nullptr) m_compare.SubclassWindow(compare);
  ::SendMessageA(compare, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  // The static does not free what it was given; the window does, when it goes.
  if (m_compareBitmap != nullptr) ::DeleteObject(m_compareBitmap);
  m_compareBitmap = bitmap;
  ::ShowWindow(compare, SW_SHOW);
  if (m_toolTip.m_hWnd != nullptr) {
    TOOLINFOA tool = {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(compare);
    tool.lpszText = const_cast<char*>("Compare Tarnwick versions on our website");
    m_toolTip.AddTool(tool);
  }
}
