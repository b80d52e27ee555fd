/*
 * Turns a standard button into an owner-drawn image button with icons or bitmaps, three colour
 * sets, an optional drop-down menu, hover tracking for flat buttons, a lazily made tooltip and an
 * optional cursor. Subclass records the original button type, so the class can keep its own check
 * state and report default-button dialog codes, which an owner-drawn button does not do by itself.
 * Image slot 0 holds the main image, slot 1 a second image that is loaded or derived, and slot 2 a
 * grey copy of the main image. Each image setter frees the old images, loads the new ones and
 * repaints, and frees everything again on any failure. Drawing arrives as a reflected WM_DRAWITEM.
 * A left press on a button with a menu runs the popup modally and swallows the press.
 */
#include "controls/buttons/ImageButton.h"

#include "base/HookCensus.h"
#include <mmsystem.h>

#include "controls/buttons/ImageVariants.h"

namespace {
// Shared by all image buttons and called each time a menu opens, with the popup and its menu id.
CImageButton::MenuStateHook g_menuStateHook = nullptr;

// The size of an icon: twice its hot spot.
bool IconSize(HICON icon, int* cx, int* cy) {
  ICONINFO info = {};
  // On failure the outputs are left untouched.
  if (icon == nullptr || !::GetIconInfo(icon, &info)) return false;
  *cx = static_cast<int>(info.xHotspot) * 2;
  *cy = static_cast<int>(info.yHotspot) * 2;
  // GetIconInfo hands back copies of the icon's bitmaps, which the caller must delete; a hot spot
  // of (8, 8) gives 16 by 16.
  if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) ::DeleteObject(info.hbmMask);
  return true;
}

// The size of an icon resource's first image, from its group directory.
bool ResourceIconSize(int id, int* cx, int* cy) {
#pragma pack(push, 2)
  // Packed to 2 so the structs match the group icon directory stored in the resource, whose
  // entries end in a WORD id.
  struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
  };
  struct GroupHeader {
    WORD reserved, type, count;
  };
#pragma pack(pop)
  HINSTANCE inst = GetResourceInstance();
  HRSRC found = ::FindResourceA(inst, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  // The size check guarantees that a header and at least one entry can be read.
  if (found == nullptr || ::SizeofResource(inst, found) < sizeof(GroupHeader) + sizeof(GroupEntry))
    return false;
  HGLOBAL loaded = ::LoadResource(inst, found);
  const BYTE* data = loaded != nullptr ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
  if (data == nullptr) return false;
  const GroupHeader* header = reinterpret_cast<const GroupHeader*>(data);
  if (header->count == 0) return false;
  const GroupEntry* entry = reinterpret_cast<const GroupEntry*>(data + sizeof(GroupHeader));
  *cx = entry->width != 0 ? entry->width : 256;
  *cy = entry->height != 0 ? entry->height : 256;
  return true;
}

HICON LoadIconResource(int id, int cx, int cy) {
  if (id <= 0) return nullptr;
  // Size 0 means the resource's own size.
  int ownCx = 0, ownCy = 0;
  // The resource is looked up only when a dimension is 0: a request for 0 by 24 against a 32 by 32
  // resource loads 32 by 24. If the lookup fails, 0 goes on to LoadImageA, which then uses the
  // resource's actual size.
  if ((cx == 0 || cy == 0) && ResourceIconSize(id, &ownCx, &ownCy)) {
    if (cx == 0) cx = ownCx;
    if (cy == 0) cy = ownCy;
  }
  return AdoptIcon(static_cast<HICON>(
      ::LoadImageA(GetResourceInstance(), MAKEINTRESOURCEA(id), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR)));
}
}  // namespace

void CImageButton::SetMenuStateHook(MenuStateHook hook) {
  g_menuStateHook = hook;
}

CImageButton::CImageButton() {
  // All three colour sets start at the system face and text colours.
  m_back[kHoverColours] = m_back[kNormalColours] = m_back[kFocusColours] = ::GetSysColor(COLOR_BTNFACE);
  m_text[kHoverColours] = m_text[kNormalColours] = m_text[kFocusColours] = ::GetSysColor(COLOR_BTNTEXT);
}

CImageButton::~CImageButton() {
  FreeImages();
  if (m_cursor != nullptr) ::DestroyCursor(m_cursor);
  m_cursor = nullptr;
  m_menu.DestroyMenu();
  FreeBackground();
}

bool CImageButton::Subclass(HWND hwnd) {
  if (!SubclassWindow(hwnd)) return false;
  LONG style = ::GetWindowLongA(hwnd, GWL_STYLE);
  // The original type is recorded before the style is replaced, so check and default behaviour can
  // be emulated.
  m_buttonType = style & BS_TYPEMASK;
  if (m_buttonType & BS_CHECKBOX) m_isCheckBox = 1;
  // A default push button is kept as a flag and treated as a plain push button; WM_GETDLGCODE
  // reports the flag.
  if (m_buttonType == BS_DEFPUSHBUTTON) {
    m_isDefault = 1;
    m_buttonType = BS_PUSHBUTTON;
  }
  ::SetWindowLongA(hwnd, GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
  ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  return true;
}

bool CImageButton::Create(const char* caption, DWORD style, const RECT& rc, HWND parent, int id) {
  HWND hwnd = ::CreateWindowExA(0, "BUTTON", caption, style, rc.left, rc.top, rc.right - rc.left,
                                rc.bottom - rc.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetResourceInstance(), nullptr);
  return hwnd != nullptr && Subclass(hwnd);
}

void CImageButton::FreeImages() {
  for (IconSlot& slot : m_icons) {
    DestroyOwnedIcon(slot.icon);
    slot = IconSlot();
  }
  for (BitmapSlot& slot : m_bitmaps) {
    slot.bitmap.DeleteObject();
    slot.mask.DeleteObject();
    slot.cx = slot.cy = 0;
    slot.transparent = 0;
  }
}

void CImageButton::FreeBackground() {
  // The old bitmap is selected back before the DC goes, because a bitmap still selected into a DC
  // cannot be deleted.
  if (m_backOld != nullptr && m_backDc.Get() != nullptr) ::SelectObject(m_backDc, m_backOld);
  m_backOld = nullptr;
  m_backDc.DeleteDC();
  m_backBitmap.DeleteObject();
}

// Returns 1 with every image freed on failure, and 0 on success. A second icon that was passed in
// keeps its own size; derived images share the first icon's size.
int CImageButton::LoadIconSlots(HICON first, int secondId, HICON second) {
  int cx = 0, cy = 0;
  if (!IconSize(first, &cx, &cy)) {
    // Neither icon is in a slot yet, so both must be destroyed here; FreeImages would not reach
    // them.
    DestroyOwnedIcon(first);
    DestroyOwnedIcon(second);
    FreeImages();
    return 1;
  }
  m_icons[0] = {first, cx, cy};
  HICON grey = MakeIconVariant(first, ImageVariant::kGrey);
  if (grey != nullptr) m_icons[2] = {grey, cx, cy};
  if (second != nullptr) {
    int cx2 = 0, cy2 = 0;
    if (!IconSize(second, &cx2, &cy2)) {
      DestroyOwnedIcon(second);
      // By now the first and grey icons are in slots, so FreeImages releases them.
      FreeImages();
      return 1;
    }
    m_icons[1] = {second, cx2, cy2};
  } else if (secondId == kGreyImage || secondId == kDarkImage) {
    HICON variant =
        MakeIconVariant(first, secondId == kGreyImage ? ImageVariant::kGrey : ImageVariant::kDark);
    if (variant != nullptr) m_icons[1] = {variant, cx, cy};
  }
  return 0;
}

int CImageButton::SetIcon(int iconId, int secondId) {
  return SetIcon(iconId, 0, 0, secondId, 0, 0);
}

int CImageButton::SetIcon(int iconId, int cx, int cy, int secondId, int cx2, int cy2) {
  FreeImages();
  HICON first = LoadIconResource(iconId, cx, cy);
  // Only a positive secondId is loaded as a resource; other values go to LoadIconSlots, which
  // derives a variant for kGreyImage or kDarkImage.
  HICON second = secondId > 0 ? LoadIconResource(secondId, cx2, cy2) : nullptr;
  if (secondId > 0 && second == nullptr) {
    // A failed second load also undoes the first one.
    DestroyOwnedIcon(first);
    FreeImages();
    return 1;
  }
  int result = LoadIconSlots(first, secondId, second);
  Repaint(TRUE);
  return result;
}

int CImageButton::SetImageListIcons(int index, int secondIndex) {
  FreeImages();
  // Index -1 or a missing image list clears the images and still counts as success.
  if (index == -1 || m_imageList == nullptr) {
    Repaint(TRUE);
    return 0;
  }
  HICON first = AdoptIcon(::ImageList_GetIcon(m_imageList, index, ILD_NORMAL));
  HICON second = nullptr;
  int secondId = kNoImage;
  // secondIndex -1 derives a grey copy and 0 means no second image, so list image 0 can never
  // serve as the second image.
  if (secondIndex == -1)
    secondId = kGreyImage;
  else if (secondIndex != 0)
    second = AdoptIcon(::ImageList_GetIcon(m_imageList, secondIndex, ILD_NORMAL));
  int result = LoadIconSlots(first, secondId, second);
  Repaint(TRUE);
  return result;
}

int CImageButton::SetBitmaps(int bitmapId, COLORREF transparent, int secondId, COLORREF transparent2) {
  FreeImages();
  auto load = [](int id, BitmapSlot* slot) {
    HBITMAP bitmap = static_cast<HBITMAP>(
        ::LoadImageA(GetResourceInstance(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    // The handle is attached even when it is null, which keeps the slot consistent for FreeImages.
    slot->bitmap.Attach(bitmap);
    BITMAP info = {};
    if (bitmap == nullptr || ::GetObjectA(bitmap, sizeof(info), &info) == 0) return false;
    slot->cx = info.bmWidth;
    slot->cy = info.bmHeight;
    return true;
  };
  if (!load(bitmapId, &m_bitmaps[0])) {
    FreeImages();
    return 1;
  }
  BitmapSlot& first = m_bitmaps[0];
  first.transparent = transparent;
  // Derived images are made from the untouched pixels, before the masks
  // blacken the transparent ones.
  BitmapSlot& disabled = m_bitmaps[2];
  if (MakeBitmapVariant(first.bitmap, first.cx, first.cy, transparent, ImageVariant::kGrey,
                        &disabled.bitmap)) {
    disabled.cx = first.cx;
    disabled.cy = first.cy;
    disabled.transparent = transparent;
  }
  BitmapSlot& second = m_bitmaps[1];
  if (secondId > 0) {
    if (!load(secondId, &second)) {
      FreeImages();
      return 1;
    }
    second.transparent = transparent2;
  } else if (secondId == kGreyImage || secondId == kDarkImage) {
    if (MakeBitmapVariant(first.bitmap, first.cx, first.cy, transparent,
                          secondId == kGreyImage ? ImageVariant::kGrey : ImageVariant::kDark,
                          &second.bitmap)) {
      second.cx = first.cx;
      second.cy = first.cy;
      second.transparent = transparent;
    }
  }
  for (BitmapSlot& slot : m_bitmaps) {
    if (slot.bitmap.IsNull()) continue;
    if (!MakeTransparencyMask(slot.bitmap, slot.cx, slot.cy, slot.transparent, &slot.mask)) {
      FreeImages();
      // Every loaded slot gets a mask from its own transparent colour; if any mask fails,
      // everything is freed and 2 is returned.
      return 2;
    }
  }
  Repaint(TRUE);
  return 0;
}

int CImageButton::SetAlign(int align, BOOL repaint) {
  // Values outside 0 to 3 are rejected with 4 and leave the alignment unchanged.
  if (align < 0 || align > 3) return 4;
  m_align = align;
  Repaint(repaint);
  return 0;
}

int CImageButton::SetPressedStyle(int style, BOOL repaint) {
  switch (style) {
    case 0: m_pressOffset = {1, 1}; break;
    case 1: m_pressOffset = {0, 2}; break;
    default: return 6;
  }
  Repaint(repaint);
  return 0;
}

int CImageButton::SetCheck(int checked, BOOL repaint) {
  // A button that is not a check box ignores the call but still reports success.
  if (!m_isCheckBox) return 0;
  m_checked = checked != 0;
  Repaint(repaint);
  return 0;
}

int CImageButton::SetDefaultColors(BOOL repaint) {
  for (int i = 0; i < 3; ++i) {
    m_back[i] = ::GetSysColor(COLOR_BTNFACE);
    m_text[i] = ::GetSysColor(COLOR_BTNTEXT);
  }
  Repaint(repaint);
  return 0;
}

int CImageButton::SetBackColor(COLORREF colour, BOOL repaint) {
  // Only the backgrounds change; the text colours stay as they are.
  m_back[kHoverColours] = m_back[kNormalColours] = m_back[kFocusColours] = colour;
  Repaint(repaint);
  return 0;
}

int CImageButton::SetBtnCursor(int cursorId, BOOL repaint) {
  if (m_cursor != nullptr) ::DestroyCursor(m_cursor);
  m_cursor = nullptr;
  if (cursorId != 0) {
    m_cursor = static_cast<HCURSOR>(
        ::LoadImageA(GetResourceInstance(), MAKEINTRESOURCEA(cursorId), IMAGE_CURSOR, 0, 0, 0));
    // If the load fails, the button is left with no cursor, 1 is returned and nothing is
    // repainted.
    if (m_cursor == nullptr) return 1;
  }
  Repaint(repaint);
  return 0;
}

int CImageButton::SetDrawBorder(BOOL on, BOOL repaint) {
  m_drawBorder = on ? 1 : 0;
  Repaint(repaint);
  return 0;
}

int CImageButton::SetFlat(BOOL on, BOOL repaint) {
  m_flat = on ? 1 : 0;
  Repaint(repaint);
  return 0;
}

int CImageButton::SetTooltipText(const char* text, BOOL activate) {
  // Ignored calls also return 0.
  if (text == nullptr || m_hWnd == nullptr) return 0;
  m_tipText = text;
  m_tipActive = activate;
  m_hasTip = 1;
  // The tip window itself is made when the mouse first comes over the
  // button (or someone asks for it): a window full of buttons then does not
  // pay for a popup window per button before it is shown.
  if (m_tip.IsWindow()) ApplyTooltip();
  return 0;
}

bool CImageButton::EnsureTooltip() {
  if (m_tip.IsWindow()) return true;
  if (!m_hasTip || m_hWnd == nullptr) return false;
  if (!m_tip.Create(m_hWnd, m_tipStyle)) return false;
  // The tip starts inactive; ApplyTooltip then sets the text and the requested activation.
  m_tip.Activate(FALSE);
  m_tip.SetMaxTipWidth(400);
  TOOLINFOA ti = ToolInfo();
  // The tool rectangle is the client area at the moment the tip is made.
  GetClientRect(&ti.rect);
  m_tip.AddTool(ti);
  ApplyTooltip();
  return true;
}

// The button's one tool, with the current tip text.
TOOLINFOA CImageButton::ToolInfo() {
  TOOLINFOA ti = {};
  ti.cbSize = sizeof(ti);
  ti.uFlags = TTF_SUBCLASS;
  ti.hwnd = m_hWnd;
  ti.uId = 1;
  ti.lpszText = const_cast<char*>(m_tipText.c_str());
  return ti;
}

void CImageButton::ApplyTooltip() {
  TOOLINFOA ti = ToolInfo();
  m_tip.SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
  m_tip.Activate(m_tipActive);
}

HWND CImageButton::GetToolTipWindow() const {
  // Asking for the window creates it lazily, hence the const_cast; the result is null when no tip
  // text has been set.
  const_cast<CImageButton*>(this)->EnsureTooltip();
  return m_tip.m_hWnd;
}

CTWMenu* CImageButton::SetMenu(UINT menuId, HWND commandWindow, BOOL repaint) {
  // The old menu is always dropped, and m_menuId stays 0 unless the new load succeeds. The
  // returned pointer is the member menu even when it is empty.
  m_menu.DestroyMenu();
  m_menuId = 0;
  m_menuWindow = commandWindow;
  if (menuId != 0) {
    HMENU menu = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(menuId));
    if (menu != nullptr) {
      m_menu.Attach(menu);
      m_menuId = menuId;
    }
  }
  Repaint(repaint);
  return &m_menu;
}

void CImageButton::LeaveHover() {
  // Repaints only on an actual change out of hover.
  if (!m_hover) return;
  m_hover = 0;
  Invalidate(TRUE);
}

void CImageButton::OnMouseMove(WPARAM wp) {
  if (!m_flat) return;
  // While the left button is held, no new hover starts, but an existing one is still tracked.
  if ((wp & MK_LBUTTON) && !m_hover) return;
  POINT pt = {};
  ::GetCursorPos(&pt);
  HWND under = ::WindowFromPoint(pt);
  HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
  // Hover requires the button's top-level window to be active unless m_hoverInactive is set.
  const bool active = m_hoverInactive || ::GetActiveWindow() == top;
  if (under == m_hWnd && active) {
    if (!m_hover) {
      m_hover = 1;
      Invalidate(TRUE);
      if (m_hoverSound.name != nullptr)
        ::PlaySoundA(m_hoverSound.name, m_hoverSound.module, m_hoverSound.flags);
      // TME_LEAVE asks for one WM_MOUSELEAVE and is cancelled once it is delivered, so it is
      // requested again each time hover begins.
      TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, 0};
      ::TrackMouseEvent(&tme);
    }
  } else {
    LeaveHover();
  }
}

bool CImageButton::OnLButtonDown() {
  if (m_menu.GetSafeHmenu() == nullptr) return false;
  m_menuOpen = 1;
  Invalidate(TRUE);
  ::UpdateWindow(m_hWnd);
  HMENU popup = ::GetSubMenu(m_menu.GetSafeHmenu(), 0);
  if (popup != nullptr) {
    // The hook sees the popup each time it opens, so item states are set fresh for every use.
    if (g_menuStateHook != nullptr) g_menuStateHook(popup, m_menuId);
    RECT rc = {};
    GetWindowRect(&rc);
    HWND owner = m_menuWindow != nullptr ? m_menuWindow : ::GetParent(m_hWnd);
    ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, rc.left, rc.bottom, 0, owner, nullptr);
  }
  m_menuOpen = 0;
  Invalidate(TRUE);
  // Returning true swallows the press, so a button with a menu gets no pushed state and no
  // BN_CLICKED.
  return true;
}

bool CImageButton::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_DRAWITEM:
      Paint(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      *result = TRUE;
      return true;
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED) {
        ::SetFocus(m_hWnd);
        if (m_isCheckBox) {
          // An owner-drawn button keeps no check state of its own, so a check box toggles here.
          m_checked = !m_checked;
          Invalidate(TRUE);
        }
      }
      return false;  // the click still reaches the parent
    // A null brush keeps the control from painting a background of its own.
    case WM_CTLCOLORBTN: *result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH)); return true;
    default: return false;
  }
}

LRESULT CImageButton::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEMOVE: {
      // The tip is created on the first mouse move, and only when tip text has been set.
      if (m_hasTip && !m_tip.IsWindow() && EnsureTooltip()) {
        // The tip subclasses the button from now on; this first move is
        // handed to it here.
        MSG first = {m_hWnd, msg, wp, lp, static_cast<DWORD>(::GetMessageTime()), {}};
        ::GetCursorPos(&first.pt);
        m_tip.RelayEvent(&first);
      }
      LRESULT r = CWnd::WindowProc(msg, wp, lp);
      OnMouseMove(wp);
      return r;
    }
    case WM_MOUSELEAVE: LeaveHover(); return 0;
    // Unlike WM_MOUSELEAVE, these messages still reach the base handler after the hover ends.
    case WM_KILLFOCUS: LeaveHover(); break;
    case WM_CANCELMODE:
      // When a window is being disabled, WM_CANCELMODE comes before WM_ENABLE, so the focus is
      // recorded here as the disable begins.
      m_focusBeforeDisable = ::GetFocus() == m_hWnd;
      LeaveHover();
      break;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) LeaveHover();
      break;
    case WM_ENABLE:
      if (!wp && (m_focusBeforeDisable || ::GetFocus() == m_hWnd)) {
        // A disabled button cannot keep the focus: it goes to the next tab
        // stop (or to the parent when there is none).
        LeaveHover();
        HWND parent = ::GetParent(m_hWnd);
        HWND next = parent != nullptr ? ::GetNextDlgTabItem(parent, m_hWnd, FALSE) : nullptr;
        if (next != nullptr && next != m_hWnd)
          ::SetFocus(next);
        else if (parent != nullptr)
          ::SetFocus(parent);
      }
      // Cleared after every WM_ENABLE, so a stale record cannot affect a later disable.
      m_focusBeforeDisable = false;
      break;
    case WM_SETCURSOR:
      if (m_cursor != nullptr) {
        ::SetCursor(m_cursor);
        return TRUE;
      }
      break;
    case WM_GETDLGCODE:
      return CWnd::WindowProc(msg, wp, lp) | (m_isDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_SETSTYLE: {
      const WPARAM type = wp & BS_TYPEMASK;
      // BS_PUSHBUTTON and BS_DEFPUSHBUTTON are 0 and 1, so the type value itself serves as the
      // default flag.
      if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) m_isDefault = static_cast<int>(type);
      // The owner-draw style is kept whatever style is requested.
      return CWnd::WindowProc(msg, (wp & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_OWNERDRAW, lp);
    }
    case BM_SETCHECK:
      // Indeterminate counts as checked.
      m_checked = wp == BST_CHECKED || wp == BST_INDETERMINATE;
      Invalidate(TRUE);
      return 0;
    case BM_GETCHECK: return m_checked;
    case WM_SYSCOLORCHANGE:
      // The cached background is dropped, and all colours, including any set by SetBackColor, are
      // reset to the new system colours.
      FreeBackground();
      SetDefaultColors(TRUE);
      break;
    case WM_LBUTTONDBLCLK:
      if (OnLButtonDown()) return 0;
      // Without a menu, a double click is handled as a press, so a quick second click still pushes
      // the button.
      return CWnd::WindowProc(WM_LBUTTONDOWN, wp, lp);
    case WM_LBUTTONDOWN:
      if (OnLButtonDown()) return 0;
      break;
    default: break;
  }
  return CWnd::WindowProc(msg, wp, lp);
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CImageButton", [](CHookCensus& census) {
  TW_HOOK_VAR(census, "CImageButton", g_menuStateHook, LinkSource::kOwner,
              "the main window as it makes its image buttons (its menu states)");
});
}  // namespace
