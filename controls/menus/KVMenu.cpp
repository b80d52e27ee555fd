/*
 * Builds and draws owner-drawn menus whose commands show 16 x 16 images. LoadMenu finds a menu
 * resource, and LoadMenuTemplate walks it, creating a child KVMenu for each popup and appending
 * every entry through AppendODMenu. AppendODMenu stores a KVMenuItem and passes its address to
 * Windows as item data, which MeasureItem and DrawItem cast back to draw flat or, on palette
 * displays, classic. Process-wide state in Shared holds the image list with a parallel id vector,
 * every menu handle made or attached here for IsOwnMenu, and the cached version and theme answers.
 * AddToolbarImage adds each image followed by three derived forms, which DrawImage picks by
 * offset.
 */
#include "controls/menus/KVMenu.h"
#include <algorithm>
#include <cstring>
#include "framework/GdiObjects.h"
#include "framework/Wnd.h"

namespace {
constexpr int kImage = 16;
constexpr int kPad = 7;                     // extra room round the image in the column
// 23 pixels; DrawFlat centres the image in it at an offset of (23 - 16) / 2 = 3.
constexpr int kColumn = kImage + kPad;      // the shaded image column
constexpr int kTextGap = 8;                 // from the column to the text
constexpr WORD kToolbarResourceType = 241;  // the class library's toolbar resource

// Reached only through State(), a function-local static, so it is built on first use.
struct Shared {
  CImageList images;
  std::vector<UINT_PTR> ids;  // parallel to the images
  std::vector<HMENU> menus;   // every menu and submenu made here
  // -1 means not yet computed; each is filled once and kept for the life of the process, so a
  // later theme change is not seen.
  int version = -1;
  int classic = -1;
};
Shared& State() {
  static Shared s;
  return s;
}

// Maps the reported platform and version to a small code. Non-NT platforms give 0 below major 4, 3
// for 4.10, 4 for 4.90 and 2 otherwise. NT gives 5 for major 4, 6 for 5.0, 7 for 5.1 and 1 for
// everything else, later majors included.
int ComputeVersion() {
  OSVERSIONINFOA vi = {};
  vi.dwOSVersionInfoSize = sizeof(vi);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ::GetVersionExA(&vi);
#pragma GCC diagnostic pop
  if (vi.dwPlatformId != VER_PLATFORM_WIN32_NT) {
    if (vi.dwMajorVersion < 4) return 0;
    if (vi.dwMajorVersion == 4 && vi.dwMinorVersion == 10) return 3;
    if (vi.dwMajorVersion == 4 && vi.dwMinorVersion == 90) return 4;
    return 2;
  }
  if (vi.dwMajorVersion == 4) return 5;
  if (vi.dwMajorVersion == 5 && vi.dwMinorVersion == 0) return 6;
  if (vi.dwMajorVersion == 5 && vi.dwMinorVersion == 1) return 7;
  return 1;
}

// A 32-bit top-down DIB section of the given size, its bits in *bits.
HBITMAP MakeDib(HDC dc, int cx, int cy, DWORD** bits) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = cx;
  // A negative height makes the DIB top-down, so bits[y * cx + x] is row y counted from the top;
  // AddToolbarImage relies on that to sample pixel (1, 1).
  bi.bmiHeader.biHeight = -cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* p = nullptr;
  HBITMAP bmp = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  *bits = static_cast<DWORD*>(p);
  return bmp;
}

// DIB pixels are 0x00RRGGBB; COLORREF is 0x00BBGGRR.
COLORREF ToColorRef(DWORD px) {
  // For example, pixel 0x00112233 (red 0x11, green 0x22, blue 0x33) becomes COLORREF 0x00332211.
  return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}
DWORD ToPixel(COLORREF c) {
  return (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) | GetBValue(c);
}

std::wstring Widen(const char* text) {
  if (text == nullptr) return std::wstring();
  int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text, -1, w.data(), n);
  // n includes the terminating null, so the buffer is trimmed at the first null to leave only the
  // characters.
  w.resize(std::wcslen(w.c_str()));
  return w;
}

int TextWidth(HDC dc, const std::wstring& text) {
  SIZE sz = {};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &sz);
  return sz.cx;
}

// A screen DC with the menu font selected, for one measurement.
class MenuFontDC {
public:
  // When the menu font cannot be read or created, the screen DC keeps its default font and m_old
  // stays null.
  MenuFontDC() : m_dc(::GetDC(nullptr)) {
    LOGFONTW lf = {};
    if (KVMenu::GetMenuFont(&lf) && m_font.Attach(::CreateFontIndirectW(&lf)))
      m_old = ::SelectObject(m_dc, m_font);
  }
  ~MenuFontDC() {
    // The previous font goes back in the destructor body, so the created font is no longer
    // selected in the DC when m_font is destroyed.
    if (m_old) ::SelectObject(m_dc, m_old);
    ::ReleaseDC(nullptr, m_dc);
  }
  HDC dc() const { return m_dc; }

private:
  HDC m_dc;
  CFont m_font;
  HGDIOBJ m_old = nullptr;
};
}  // namespace

KVMenu::KVMenu() {
  CPINFO info;
  ::GetCPInfo(CP_ACP, &info);
}

KVMenu::~KVMenu() {
  DestroyMenu();
}

bool KVMenu::CreatePopupMenu() {
  // Any menu this object already holds, with its items and child menus, is destroyed first; the
  // new handle is registered so IsOwnMenu recognises it.
  DestroyMenu();
  m_menu = ::CreatePopupMenu();
  if (m_menu != nullptr) State().menus.push_back(m_menu);
  return m_menu != nullptr;
}

int KVMenu::GetVersionCode() {
  if (State().version < 0) State().version = ComputeVersion();
  return State().version;
}

bool KVMenu::IsClassicThemeActive() {
  Shared& s = State();
  // Classic only when the default value of the key, a theme file path, ends with the classic
  // theme's file name, compared without case; a missing key leaves 0.
  if (s.classic < 0) {
    s.classic = 0;
    char value[MAX_PATH] = {};
    LONG size = sizeof(value);
    if (::RegQueryValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\Plus!\\Themes\\Current", value, &size) ==
        ERROR_SUCCESS) {
      const char* tail = "Windows Classic.theme";
      size_t n = std::strlen(value), t = std::strlen(tail);
      if (n >= t && lstrcmpiA(value + n - t, tail) == 0) s.classic = 1;
    }
  }
  return s.classic != 0;
}

bool KVMenu::IsOwnMenu(HMENU menu) {
  const auto& m = State().menus;
  // Linear search of every registered handle; DestroyMenu removes a menu's handles, so destroyed
  // menus stop matching.
  return menu != nullptr && std::find(m.begin(), m.end(), menu) != m.end();
}

HIMAGELIST KVMenu::SharedImages() {
  Shared& s = State();
  // Created on first use with masked 24-bit images, growing 8 at a time.
  if (s.images.Get() == nullptr) s.images.Create(kImage, kImage, ILC_COLOR24 | ILC_MASK, 8, 8);
  return s.images.Get();
}

int KVMenu::FindImage(UINT_PTR id) {
  const auto& ids = State().ids;
  // The first match is the plain image, since its derived forms are added after it under the same
  // id.
  auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

bool KVMenu::HasDerivedImages(int index) {
  const auto& ids = State().ids;
  // True when the two slots after index carry the same id, as AddToolbarImage leaves them; -1 or
  // an index near the end gives false.
  return index >= 0 && static_cast<size_t>(index) + 2 < ids.size() && ids[index + 1] == ids[index] &&
         ids[index + 2] == ids[index];
}

// Moves each channel toward 255 by fraction f: channel 100 with f 0.3 becomes 100 + 155 * 0.3 =
// 146 after truncation. An f of 0, 1 or outside that range returns c unchanged.
COLORREF KVMenu::Lighten(COLORREF c, double f) {
  if (!(f > 0.0 && f < 1.0)) return c;
  auto ch = [f](int v) { return static_cast<int>(v + (255 - v) * f); };
  return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

// Scales each channel by 1 - f: 255 with f 0.02 gives 249 (249.9 truncated); the same range rule
// as Lighten applies.
COLORREF KVMenu::Darken(COLORREF c, double f) {
  if (!(f > 0.0 && f < 1.0)) return c;
  auto ch = [f](int v) { return static_cast<int>(v - v * f); };
  return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

bool KVMenu::GetMenuFont(LOGFONTW* lf) {
  NONCLIENTMETRICSW ncm = {};
  ncm.cbSize = sizeof(ncm);
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) return false;
  *lf = ncm.lfMenuFont;
  return true;
}

int KVMenu::AddToolbarImage(UINT toolbarId, UINT_PTR id, COLORREF background) {
  (void)background;
  HINSTANCE inst = GetResourceInstance();
  HRSRC res = ::FindResourceA(inst, MAKEINTRESOURCEA(toolbarId), MAKEINTRESOURCEA(kToolbarResourceType));
  if (res == nullptr) return -1;
  DWORD size = ::SizeofResource(inst, res);
  const WORD* words = static_cast<const WORD*>(::LockResource(::LoadResource(inst, res)));
  if (words == nullptr || size < 8) return -1;
  // version, width, height, count, then the button ids (0 = separator).
  int width = words[1], height = words[2], count = words[3];
  // Each id takes one WORD after the 8-byte header, so count ids need 8 + 2 * count bytes.
  if (size < static_cast<DWORD>(8 + 2 * count) || width <= 0 || height <= 0) return -1;
  int image = -1;
  // The image index counts only non-separator buttons: ids {100, 0, 101} put 101 at image 1, since
  // a separator has no image in the strip.
  for (int i = 0, n = 0; i < count; ++i) {
    if (words[4 + i] == 0) continue;
    if (words[4 + i] == id) {
      image = n;
      break;
    }
    ++n;
  }
  if (image < 0) return -1;
  CBitmap strip;
  // LR_LOADMAP3DCOLORS maps the bitmap's grey shades to the current 3D colours;
  // LR_CREATEDIBSECTION keeps it a DIB section.
  if (!strip.Attach(static_cast<HBITMAP>(::LoadImageA(inst, MAKEINTRESOURCEA(toolbarId), IMAGE_BITMAP, 0, 0,
                                                      LR_LOADMAP3DCOLORS | LR_CREATEDIBSECTION))))
    return -1;
  HDC screen = ::GetDC(nullptr);
  CMemoryDC src, dst;
  src.CreateCompatibleDC(screen);
  dst.CreateCompatibleDC(screen);
  DWORD* bits = nullptr;
  CBitmap one;
  one.Attach(MakeDib(screen, kImage, kImage, &bits));
  ::ReleaseDC(nullptr, screen);
  if (one.IsNull() || bits == nullptr) return -1;
  {
    CSelectObject s1(src, strip), s2(dst, one);
    // The button's cell starts at x = image * width in the strip; only its top-left 16 x 16 part
    // is copied onto a face-filled DIB, so a smaller button leaves face colour around it.
    RECT all = {0, 0, kImage, kImage};
    COLORREF face = ::GetSysColor(COLOR_3DFACE);
    HBRUSH faceBrush = ::GetSysColorBrush(COLOR_3DFACE);
    ::FillRect(dst, &all, faceBrush);
    ::BitBlt(dst, 0, 0, std::min(width, kImage), std::min(height, kImage), src, image * width, 0, SRCCOPY);
    (void)face;
  }
  ::GdiFlush();
  Shared& s = State();
  HIMAGELIST list = SharedImages();
  // The pixel at (1, 1) is taken as the button's background. Every pixel of that colour becomes
  // the face colour, which ImageList_AddMasked then treats as transparent.
  const DWORD bg = bits[1 * kImage + 1] & 0xFFFFFF;
  const COLORREF face = ::GetSysColor(COLOR_3DFACE);
  const DWORD facePx = ToPixel(face);
  // Each form is derived from this copy, not from the DIB, because addPixels overwrites the DIB on
  // every call.
  std::vector<DWORD> original(bits, bits + kImage * kImage);
  for (DWORD& px : original) px = ((px & 0xFFFFFF) == bg) ? facePx : (px & 0xFFFFFF);
  auto addPixels = [&](const std::vector<DWORD>& px) {
    std::memcpy(bits, px.data(), px.size() * sizeof(DWORD));
    ::GdiFlush();
    int at = ::ImageList_AddMasked(list, one, face);
    if (at >= 0) {
      // ids grows to the returned index, filling any gap with 0, so it stays parallel to the
      // images.
      if (s.ids.size() <= static_cast<size_t>(at)) s.ids.resize(static_cast<size_t>(at) + 1, 0);
      s.ids[static_cast<size_t>(at)] = id;
    }
    return at;
  };
  int index = addPixels(original);
  if (index < 0) return -1;
  // The derived images: washed out, shadow and grey, under the same id.
  auto derive = [&](auto fn) {
    // Face pixels are kept so they stay transparent; a derived colour that happens to equal the
    // face colour becomes transparent too.
    std::vector<DWORD> px = original;
    for (DWORD& p : px)
      if (p != facePx) p = ToPixel(fn(ToColorRef(p)));
    addPixels(px);
  };
  const COLORREF shadow = ::GetSysColor(COLOR_3DSHADOW);
  derive([](COLORREF c) { return Lighten(c, 0.3); });
  // The shadow form paints every non-background pixel in the 3D shadow colour, lightened by 0.49
  // unless IsXpThemeActive.
  derive([&](COLORREF) { return IsXpThemeActive() ? shadow : Lighten(shadow, 0.49); });
  derive([&](COLORREF c) {
    // grey is the pixel's mean brightness from 0 to 1. Pure red (255, 0, 0) gives 1/3, moving the
    // shadow colour a third of the way to white. Pure black or white gives 0 or 1, for which
    // Lighten returns the shadow colour itself.
    double grey = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3.0 / 255.0;
    return Lighten(shadow, grey);
  });
  // The plain image's index; its washed-out, shadow and grey forms follow at index + 1, + 2 and +
  // 3 when every addition succeeds.
  return index;
}

BOOL KVMenu::AppendODMenu(const wchar_t* text, UINT flags, UINT_PTR idOrPopup, int image) {
  // Appending to an empty object first makes it a popup menu.
  if (m_menu == nullptr && !CreatePopupMenu()) return FALSE;
  auto item = std::make_unique<KVMenuItem>();
  item->text = text ? text : L"";
  if (idOrPopup != 0) {
    flags |= MF_OWNERDRAW;
  } else {
    // An id of 0 makes a separator: the caller's flags are dropped except MF_MENUBARBREAK.
    flags = MF_OWNERDRAW | MF_SEPARATOR | (flags & MF_MENUBARBREAK);
  }
  // A handle may be registered more than once; DestroyMenu's erase-remove drops every copy.
  if (flags & MF_POPUP) State().menus.push_back(reinterpret_cast<HMENU>(idOrPopup));
  item->flags = flags;
  // Popups never look up an image, and a toolbar id is ignored for separators.
  item->id = idOrPopup;
  if (image == -1)
    item->globalImage = (flags & MF_POPUP) ? -1 : FindImage(idOrPopup);
  else if (idOrPopup != 0)
    item->globalImage = AddToolbarImage(static_cast<UINT>(image), idOrPopup, m_background);
  // Windows keeps this address as owner-draw item data and hands it back in MEASUREITEMSTRUCT and
  // DRAWITEMSTRUCT. The unique_ptr keeps the address fixed while m_items grows, so the item lives
  // as long as this menu's entries.
  KVMenuItem* raw = item.get();
  m_items.push_back(std::move(item));
  BOOL ok = ::AppendMenuW(m_menu, flags, idOrPopup, reinterpret_cast<LPCWSTR>(raw));
  // After a template load this is a menu bar, so each append redoes the top level as plain
  // strings.
  if (m_loaded) MakeTopLevelPlain();
  return ok;
}

BOOL KVMenu::AppendODMenu(const wchar_t* text, UINT flags, UINT_PTR idOrPopup, HIMAGELIST list, int index) {
  if (m_menu == nullptr && !CreatePopupMenu()) return FALSE;
  auto item = std::make_unique<KVMenuItem>();
  item->text = text ? text : L"";
  // Unlike the overload above, neither flags nor separators are rewritten; MF_OWNERDRAW is only
  // added.
  item->flags = flags | MF_OWNERDRAW;
  item->id = idOrPopup;
  if (list != nullptr && index >= 0) {
    // The image is copied out as an icon into a one-image list the item owns.
    HICON icon = ::ImageList_GetIcon(list, index, ILD_NORMAL);
    if (icon != nullptr) {
      item->images = std::make_unique<CImageList>();
      item->images->Create(kImage, kImage, ILC_COLOR24 | ILC_MASK, 1, 1);
      ::ImageList_ReplaceIcon(item->images->Get(), -1, icon);
      ::DestroyIcon(icon);
      item->ownImage = 0;
      item->ownOffset = 0;
    }
  }
  KVMenuItem* raw = item.get();
  UINT f = item->flags;
  m_items.push_back(std::move(item));
  BOOL ok = ::AppendMenuW(m_menu, f, idOrPopup, reinterpret_cast<LPCWSTR>(raw));
  if (m_loaded) MakeTopLevelPlain();
  return ok;
}

BOOL KVMenu::AppendItemA(const char* text, UINT flags, UINT_PTR idOrPopup, int image) {
  return AppendODMenu(Widen(text).c_str(), flags, idOrPopup, image);
}

BOOL KVMenu::AppendImageItemA(const char* text, UINT flags, UINT_PTR idOrPopup, HIMAGELIST list, int index) {
  return AppendODMenu(Widen(text).c_str(), flags, idOrPopup, list, index);
}

// Rewrites each entry, by position, as a string item with its text, keeping only popup and break
// flags. Position i matches m_items[i] because entries are only appended. Child menus stay
// owner-drawn.
void KVMenu::MakeTopLevelPlain() {
  for (size_t i = 0; i < m_items.size(); ++i) {
    const KVMenuItem& it = *m_items[i];
    UINT f = MF_BYPOSITION | MF_STRING | (it.flags & (MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK));
    ::ModifyMenuW(m_menu, static_cast<UINT>(i), f, it.id, it.text.c_str());
  }
}

// Pads the part before each tab with spaces until it is at least as wide as the widest label plus
// one space, in the menu font. MeasureItem, which turns tabs into spaces, then gives every entry
// room for a gap before its accelerator. Separators are left out of the widest label.
void KVMenu::AlignAccelerators() {
  MenuFontDC dc;
  int widest = 0;
  for (const auto& it : m_items) {
    if (it->flags & MF_SEPARATOR) continue;
    size_t tab = it->text.find(L'\t');
    widest = std::max(widest, TextWidth(dc.dc(), it->text.substr(0, tab) + L" "));
  }
  for (auto& it : m_items) {
    size_t tab = it->text.find(L'\t');
    if (tab == std::wstring::npos) continue;
    std::wstring head = it->text.substr(0, tab), rest = it->text.substr(tab);
    while (TextWidth(dc.dc(), head) < widest) head += L' ';
    it->text = head + rest;
  }
}

BOOL KVMenu::LoadMenu(UINT resourceId) {
  return LoadMenu(MAKEINTRESOURCEA(resourceId));
}

BOOL KVMenu::LoadMenu(const char* resourceName) {
  HINSTANCE inst = GetResourceInstance();
  HRSRC res = ::FindResourceA(inst, resourceName, MAKEINTRESOURCEA(4) /* RT_MENU */);
  // Falls back to the executable when the resource module lacks the menu.
  if (res == nullptr) {
    inst = ::GetModuleHandleA(nullptr);
    res = ::FindResourceA(inst, resourceName, MAKEINTRESOURCEA(4));
  }
  if (res == nullptr) return FALSE;
  HGLOBAL g = ::LoadResource(inst, res);
  const void* data = g ? ::LockResource(g) : nullptr;
  if (data == nullptr) return FALSE;
  return LoadMenuTemplate(data, ::SizeofResource(inst, res));
}

BOOL KVMenu::LoadMenuTemplate(const void* data, size_t size) {
  DestroyMenu();
  m_menu = ::CreateMenu();
  if (m_menu == nullptr) return FALSE;
  State().menus.push_back(m_menu);
  const BYTE* p = static_cast<const BYTE*>(data);
  const BYTE* end = p + size;
  if (size < 4) return FALSE;
  // The header is a version WORD and an offset WORD; items start 4 + offset bytes in.
  WORD offset = reinterpret_cast<const WORD*>(p)[1];
  p += 4 + offset;
  // Each level being filled, with whether its parent level ends with it.
  std::vector<std::pair<KVMenu*, bool>> stack{{this, false}};
  auto readWord = [&](WORD* w) {
    if (p + 2 > end) return false;
    std::memcpy(w, p, 2);
    p += 2;
    return true;
  };
  bool complete = false;
  while (!stack.empty()) {
    WORD flags = 0, id = 0;
    if (!readWord(&flags)) break;
    // Popup entries carry no id; other entries have flags, id, then null-terminated UTF-16 text.
    if (!(flags & MF_POPUP) && !readWord(&id)) break;
    std::wstring text;
    WORD ch = 0;
    bool ended = false;
    while (readWord(&ch)) {
      if (ch == 0) {
        ended = true;
        break;
      }
      text += static_cast<wchar_t>(ch);
    }
    // Text running off the end stops the walk, leaving complete false.
    if (!ended) break;
    // MF_END marks the last entry of its level and is cleared before the flags reach AppendMenuW.
    bool last = (flags & MF_END) != 0;
    flags &= ~MF_END;
    KVMenu* top = stack.back().first;
    if (flags & MF_POPUP) {
      auto sub = std::make_unique<KVMenu>();
      if (!sub->CreatePopupMenu()) break;
      KVMenu* raw = sub.get();
      // The child's handle goes in as the popup id; the child is owned by the level it hangs from
      // and becomes the level filled next.
      top->AppendODMenu(text.c_str(), flags, reinterpret_cast<UINT_PTR>(raw->m_menu), -1);
      top->m_subMenus.push_back(std::move(sub));
      stack.push_back({raw, last});
      continue;
    }
    top->AppendODMenu(text.c_str(), flags, id, -1);
    // A last entry closes its level, and the parent too while each closed popup was its parent's
    // last entry. Example: File (MF_END) on top holds Open, then Exit (MF_END). After Exit, File
    // is aligned and popped; parentEnds is true, so the top level pops and the template is
    // complete.
    while (last && !stack.empty()) {
      auto [done, parentEnds] = stack.back();
      // The top level is not aligned because MakeTopLevelPlain shows it as plain strings.
      if (done != this) done->AlignAccelerators();
      stack.pop_back();
      last = parentEnds;
    }
    if (stack.empty()) complete = true;
  }
  // Runs even for a partial template, so what was read stays usable as a menu bar.
  MakeTopLevelPlain();
  m_loaded = 1;
  return complete ? TRUE : FALSE;
}

BOOL KVMenu::DestroyMenu() {
  auto& menus = State().menus;
  // Children are destroyed and unregistered first, then handles of popups appended by handle are
  // unregistered too, whether or not this object made them.
  for (auto& sub : m_subMenus) {
    sub->DestroyMenu();
    menus.erase(std::remove(menus.begin(), menus.end(), sub->m_menu), menus.end());
  }
  for (const auto& it : m_items)
    if (it->flags & MF_POPUP)
      menus.erase(std::remove(menus.begin(), menus.end(), reinterpret_cast<HMENU>(it->id)), menus.end());
  m_subMenus.clear();
  m_items.clear();
  // Without a handle the items are still cleared, but FALSE is returned and m_loaded is left as it
  // was.
  if (m_menu == nullptr) return FALSE;
  menus.erase(std::remove(menus.begin(), menus.end(), m_menu), menus.end());
  ::DestroyMenu(m_menu);
  m_menu = nullptr;
  m_loaded = 0;
  return TRUE;
}

void KVMenu::MeasureItem(MEASUREITEMSTRUCT* mis) {
  const auto* item = reinterpret_cast<const KVMenuItem*>(mis->itemData);
  if (item == nullptr) return;
  HDC screen = ::GetDC(nullptr);
  // A palette-based screen picks the classic layout, the same test DrawItem makes on its DC.
  bool classic = (::GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
  ::ReleaseDC(nullptr, screen);
  if (item->flags & MF_SEPARATOR) {
    mis->itemWidth = 0;
    // Classic separators are at least (16 + 7) / 2 = 11 pixels high, or half a menu row when that
    // is more; flat ones are 3.
    mis->itemHeight = classic ? std::max((kImage + kPad) / 2, ::GetSystemMetrics(SM_CYMENU) / 2) : 3;
    return;
  }
  MenuFontDC dc;
  std::wstring text = item->text;
  // Tabs count as spaces, so the padded label and the accelerator are measured as one string.
  std::replace(text.begin(), text.end(), L'\t', L' ');
  int w = TextWidth(dc.dc(), text);
  // Classic reserves 2 * 16 + 1 = 33 pixels, matching DrawClassic's text start; flat reserves the
  // 23-pixel column plus the 8-pixel gap, 31 pixels.
  mis->itemWidth = static_cast<UINT>(classic ? w + 2 * kImage + 1 : w + kImage + kPad + kTextGap);
  mis->itemHeight = static_cast<UINT>(::GetSystemMetrics(SM_CYMENU));
}

void KVMenu::DrawImage(HDC dc, const KVMenuItem& item, int x, int y, UINT state, bool raised) {
  HIMAGELIST shared = SharedImages();
  int index = item.globalImage;
  bool derived = HasDerivedImages(index);
  // A private image wins over the shared list.
  if (item.images && item.ownImage >= 0) {
    ::ImageList_Draw(item.images->Get(), item.ownImage, dc, x, y, ILD_TRANSPARENT);
    return;
  }
  if (index < 0) return;
  // With derived forms, a disabled entry shows the grey one at index + 3; otherwise the plain
  // image is blended 50% with the shadow colour.
  if (state & ODS_DISABLED) {
    if (derived) {
      ::ImageList_Draw(shared, index + 3, dc, x, y, ILD_TRANSPARENT);
    } else {
      ::ImageList_DrawEx(shared, index, dc, x, y, 0, 0, CLR_NONE, ::GetSysColor(COLOR_3DSHADOW),
                         ILD_TRANSPARENT | ILD_BLEND50);
    }
    return;
  }
  // The shadow form goes one pixel down-right and the plain image one pixel up-left over it, so
  // the image looks lifted.
  if (raised && derived) {
    ::ImageList_Draw(shared, index + 2, dc, x + 1, y + 1, ILD_TRANSPARENT);
    ::ImageList_Draw(shared, index, dc, x - 1, y - 1, ILD_TRANSPARENT);
    return;
  }
  // Unselected entries show the washed-out form at index + 1; selected ones show the plain image.
  if (!(state & ODS_SELECTED) && derived) {
    ::ImageList_Draw(shared, index + 1, dc, x, y, ILD_TRANSPARENT);
    return;
  }
  ::ImageList_Draw(shared, index, dc, x, y, ILD_TRANSPARENT);
}

void KVMenu::DrawItem(DRAWITEMSTRUCT* dis) {
  const auto* item = reinterpret_cast<const KVMenuItem*>(dis->itemData);
  // Entries without item data and non-menu controls are ignored.
  if (item == nullptr || dis->CtlType != ODT_MENU) return;
  if (::GetDeviceCaps(dis->hDC, RASTERCAPS) & RC_PALETTE)
    DrawClassic(dis, *item);
  else
    DrawFlat(dis, *item);
}

void KVMenu::DrawFlat(DRAWITEMSTRUCT* dis, const KVMenuItem& item) {
  HDC dc = dis->hDC;
  const bool xp = IsXpThemeActive();
  const RECT rc = dis->rcItem;
  COLORREF column = ::GetSysColor(COLOR_3DFACE);
  // Without the theme, the column is the face colour lightened by a quarter.
  if (!xp) column = Lighten(column, 0.25);
  const COLORREF back = Darken(::GetSysColor(COLOR_WINDOW), 0.02);
  const COLORREF hi = ::GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF sel = Lighten(hi, xp ? 0.7 : 0.6);
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  const bool checked = (dis->itemState & ODS_CHECKED) != 0;
  const bool disabled = (dis->itemState & (ODS_DISABLED | ODS_GRAYED)) != 0;
  RECT col = {rc.left, rc.top, rc.left + kColumn, rc.bottom};
  CBrush colBrush, backBrush;
  colBrush.CreateSolidBrush(column);
  if (item.flags & MF_SEPARATOR) {
    ::FillRect(dc, &rc, colBrush);
    RECT line = {col.right, (rc.top + rc.bottom) / 2, rc.right, rc.bottom};
    ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  // A selected, enabled entry is filled across the column and framed in the highlight colour;
  // otherwise column and text area are painted separately.
  if (selected && !disabled) {
    CBrush selBrush, frame;
    selBrush.CreateSolidBrush(sel);
    frame.CreateSolidBrush(hi);
    ::FillRect(dc, &rc, selBrush);
    ::FrameRect(dc, &rc, frame);
  } else {
    RECT rest = {col.right, rc.top, rc.right, rc.bottom};
    backBrush.CreateSolidBrush(back);
    ::FillRect(dc, &col, colBrush);
    ::FillRect(dc, &rest, backBrush);
  }
  // Centres the image: x is column left + 3, and y centres 16 pixels in the row height.
  const int ix = col.left + (kColumn - kImage) / 2, iy = rc.top + ((rc.bottom - rc.top) - kImage) / 2;
  if (checked) {
    CBrush boxBrush, frame;
    boxBrush.CreateSolidBrush(Lighten(hi, selected ? 0.55 : 0.85));
    frame.CreateSolidBrush(hi);
    RECT box = {col.left + 1, rc.top + 1, col.right - 1, rc.bottom - 1};
    ::FillRect(dc, &box, boxBrush);
    ::FrameRect(dc, &box, frame);
    // Without any image, a checked entry gets the system check mark or, for MFT_RADIOCHECK, a
    // bullet.
    bool hasImage = item.globalImage >= 0 || (item.images && item.ownImage >= 0);
    if (!hasImage) {
      RECT mark = {ix, iy, ix + kImage, iy + kImage};
      ::DrawFrameControl(dc, &mark, DFC_MENU,
                         (item.flags & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
    } else {
      DrawImage(dc, item, ix, iy, dis->itemState, selected);
    }
  } else {
    DrawImage(dc, item, ix, iy, dis->itemState, selected && !disabled);
  }
  COLORREF textColor = ::GetSysColor(COLOR_MENUTEXT);
  if (disabled) {
    textColor = ::GetSysColor(COLOR_GRAYTEXT);
    // Without the theme, disabled text on an unselected row is lightened further.
    if (!xp && !selected) textColor = Lighten(textColor, 0.4);
  }
  LOGFONTW lf = {};
  CFont font;
  HGDIOBJ oldFont = nullptr;
  if (GetMenuFont(&lf) && font.Attach(::CreateFontIndirectW(&lf))) oldFont = ::SelectObject(dc, font);
  int oldMode = ::SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = ::SetTextColor(dc, textColor);
  // Text runs from 8 pixels past the column to 16 short of the right edge. The label is drawn
  // left; the text after the last tab is drawn right-aligned, which skips AlignAccelerators'
  // padding.
  RECT textRc = {col.right + kTextGap, rc.top, rc.right - kImage, rc.bottom};
  const UINT fmt = DT_SINGLELINE | DT_VCENTER;
  size_t tab = item.text.find(L'\t');
  std::wstring head = item.text.substr(0, tab);
  ::DrawTextW(dc, head.c_str(), static_cast<int>(head.size()), &textRc, fmt | DT_LEFT);
  if (tab != std::wstring::npos) {
    std::wstring accel = item.text.substr(item.text.rfind(L'\t') + 1);
    ::DrawTextW(dc, accel.c_str(), static_cast<int>(accel.size()), &textRc, fmt | DT_RIGHT);
  }
  ::SetTextColor(dc, oldColor);
  ::SetBkMode(dc, oldMode);
  if (oldFont) ::SelectObject(dc, oldFont);
}

void KVMenu::DrawClassic(DRAWITEMSTRUCT* dis, const KVMenuItem& item) {
  HDC dc = dis->hDC;
  RECT rc = dis->rcItem;
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  const bool disabled = (dis->itemState & (ODS_DISABLED | ODS_GRAYED)) != 0;
  if (item.flags & MF_SEPARATOR) {
    ::FillRect(dc, &rc, ::GetSysColorBrush(IsXpThemeActive() ? COLOR_3DFACE : COLOR_MENU));
    RECT line = {rc.left, (rc.top + rc.bottom) / 2, rc.right, rc.bottom};
    ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  ::FillRect(
      dc, &rc,
      ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : (IsXpThemeActive() ? COLOR_3DFACE : COLOR_MENU)));
  // The image box is 20 pixels wide, 2 in from the left and top; text starts at left + 33, as
  // MeasureItem reserved.
  RECT box = {rc.left + 2, rc.top + 2, rc.left + 2 + kImage + 2, rc.bottom - 2};
  // The box is sunken when checked and raised otherwise; entries without an image get no box and
  // no check mark.
  if (item.globalImage >= 0 || item.images) {
    bool checked = (dis->itemState & ODS_CHECKED) != 0;
    ::DrawEdge(dc, &box, checked ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    DrawImage(dc, item, box.left + 1, box.top + ((box.bottom - box.top) - kImage) / 2, dis->itemState, false);
  }
  int oldMode = ::SetBkMode(dc, TRANSPARENT);
  RECT textRc = {rc.left + 2 * kImage + 1, rc.top, rc.right - kImage, rc.bottom};
  size_t tab = item.text.find(L'\t');
  std::wstring head = item.text.substr(0, tab);
  std::wstring accel = tab == std::wstring::npos ? L"" : item.text.substr(item.text.rfind(L'\t') + 1);
  auto draw = [&](RECT r, COLORREF c) {
    ::SetTextColor(dc, c);
    ::DrawTextW(dc, head.c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    ::DrawTextW(dc, accel.c_str(), -1, &r, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
  };
  // Disabled, unselected text is embossed: a highlight copy one pixel down-right, then the grey
  // text over it.
  if (disabled && !selected) {
    RECT shifted = textRc;
    ::OffsetRect(&shifted, 1, 1);
    draw(shifted, ::GetSysColor(COLOR_3DHILIGHT));
    draw(textRc, ::GetSysColor(COLOR_GRAYTEXT));
  } else {
    draw(textRc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  }
  ::SetBkMode(dc, oldMode);
}
