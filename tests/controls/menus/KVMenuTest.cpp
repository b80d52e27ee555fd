// The owner-drawn menu: loading a template with nested popups, appending,
// measuring, drawing into a memory bitmap (colours and the accelerator's
// place read back as pixels) and destroying.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/menus/KVMenu.h"
#include "framework/GdiObjects.h"

namespace {
// A menu template built word by word.
struct MenuTemplate {
  // The two header words, version and offset, both zero, come before the items.
  std::vector<WORD> words{0, 0};
  // Appends one item: its flags, then the id unless the item opens a popup, then the UTF-16 text
  // and a zero word. For example, Item(0, 201, L"One") adds 1 + 1 + 3 + 1 = 6 words.
  void Item(WORD flags, WORD id, const wchar_t* text) {
    words.push_back(flags);
    if (!(flags & MF_POPUP)) words.push_back(id);
    for (const wchar_t* p = text; *p; ++p) words.push_back(static_cast<WORD>(*p));
    words.push_back(0);
  }
  size_t Bytes() const { return words.size() * sizeof(WORD); }
};

// MF_END marks the last item of its level. "Two" closes Recent, the exit item closes File, and
// "&Help" closes the bar. So the bar holds File and Help, and File holds Open, a separator, Recent
// and the exit item.
MenuTemplate SampleTemplate() {
  MenuTemplate t;
  t.Item(MF_POPUP, 0, L"&File");
  t.Item(0, 100, L"&Open\tCtrl+O");
  t.Item(MF_SEPARATOR, 0, L"");
  t.Item(MF_POPUP, 0, L"Recent");
  t.Item(0, 201, L"One");
  t.Item(MF_END, 202, L"Two");
  t.Item(MF_END, 102, L"E&xit and leave\tAlt+F4");
  t.Item(MF_END, 300, L"&Help");
  return t;
}

// Reads only the type flags by position; mi is zeroed, so a failed call yields 0.
UINT ItemType(HMENU menu, UINT pos) {
  MENUITEMINFOW mi = {};
  mi.cbSize = sizeof(mi);
  mi.fMask = MIIM_FTYPE;
  ::GetMenuItemInfoW(menu, pos, TRUE, &mi);
  return mi.fType;
}

// A 32-bit bitmap to draw an item into, read back pixel by pixel.
struct Canvas {
  int cx, cy;
  DWORD* bits = nullptr;
  CMemoryDC dc;
  CBitmap bmp;
  HGDIOBJ old = nullptr;
  // A negative height makes the DIB top-down, so bits[y * cx + x] is pixel (x, y) with row 0 at
  // the top.
  Canvas(int w, int h) : cx(w), cy(h) {
    HDC screen = ::GetDC(nullptr);
    dc.CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    BITMAPINFO bi = {};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    void* p = nullptr;
    bmp.Attach(::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0));
    bits = static_cast<DWORD*>(p);
    old = ::SelectObject(dc, bmp);
  }
  // Selects the DC's original bitmap back before the members are torn down.
  ~Canvas() { ::SelectObject(dc, old); }
  // GdiFlush makes pending drawing reach the bits before the read. The DIB keeps blue in the low
  // byte, so the channels are reordered into a COLORREF.
  COLORREF At(int x, int y) const {
    ::GdiFlush();
    DWORD px = bits[y * cx + x];
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
  }
  // The rightmost column holding the colour, -1 when none.
  int RightmostOf(COLORREF c) const {
    // Columns are scanned from the right, so the first match is the rightmost; the tests use it to
    // find where the accelerator's ink ends.
    for (int x = cx - 1; x >= 0; --x)
      for (int y = 0; y < cy; ++y)
        if (At(x, y) == c) return x;
    return -1;
  }
};

// itemData carries the KVMenuItem pointer, the way DrawItem finds its item; the item rectangle is
// the whole canvas.
void Draw(KVMenu& menu, const KVMenuItem* item, Canvas& canvas, UINT state) {
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_MENU;
  dis.itemState = state;
  dis.hDC = canvas.dc;
  dis.rcItem = {0, 0, canvas.cx, canvas.cy};
  dis.itemData = reinterpret_cast<ULONG_PTR>(item);
  menu.DrawItem(&dis);
}
}  // namespace

TEST(KVMenu, LoadsNestedPopupsWithAPlainBarAndOwnerDrawnItems) {
  MenuTemplate t = SampleTemplate();
  KVMenu menu;
  ASSERT_TRUE(menu.LoadMenuTemplate(t.words.data(), t.Bytes()));
  HMENU bar = menu.GetSafeHmenu();
  ASSERT_EQ(::GetMenuItemCount(bar), 2);
  // Items on the bar stay plain, while every item inside a popup is owner-drawn.
  EXPECT_FALSE(ItemType(bar, 0) & MFT_OWNERDRAW);
  EXPECT_FALSE(ItemType(bar, 1) & MFT_OWNERDRAW);
  wchar_t text[64] = {};
  ::GetMenuStringW(bar, 0, text, 64, MF_BYPOSITION);
  EXPECT_STREQ(text, L"&File");
  EXPECT_EQ(::GetMenuItemID(bar, 1), 300u);
  HMENU file = ::GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(::GetMenuItemCount(file), 4);
  for (UINT i = 0; i < 4; ++i) EXPECT_TRUE(ItemType(file, i) & MFT_OWNERDRAW) << i;
  EXPECT_TRUE(ItemType(file, 1) & MFT_SEPARATOR);
  HMENU recent = ::GetSubMenu(file, 2);
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(::GetMenuItemCount(recent), 2);
  EXPECT_EQ(::GetMenuItemID(recent, 1), 202u);
  EXPECT_TRUE(ItemType(recent, 0) & MFT_OWNERDRAW);
  EXPECT_TRUE(KVMenu::IsOwnMenu(bar));
  EXPECT_TRUE(KVMenu::IsOwnMenu(recent));
  EXPECT_TRUE(menu.IsLoaded());

  // Accelerators aligned: the parts before the tabs measure alike.
  ASSERT_EQ(menu.SubMenus().size(), 1u);
  const auto& items = menu.SubMenus()[0]->Items();
  std::wstring open = items[0]->text, exit = items[3]->text;
  ASSERT_NE(open.find(L'\t'), std::wstring::npos);
  EXPECT_GT(open.find(L'\t'), std::wstring(L"&Open").size());  // padded with spaces
  EXPECT_EQ(open.substr(open.find(L'\t')), L"\tCtrl+O");
  EXPECT_EQ(exit.substr(exit.find(L'\t')), L"\tAlt+F4");
}

TEST(KVMenu, ATemplateThatEndsEarlyKeepsWhatItReadAndFails) {
  MenuTemplate t = SampleTemplate();
  KVMenu menu;
  // Cut inside the nested popup's second item.
  // Words: header 2, File 7, Open 15, separator 3, Recent 8, One 6, then
  // Two's flags and id without its text.
  size_t cut = 2 + 7 + 15 + 3 + 8 + 6 + 2;
  EXPECT_FALSE(menu.LoadMenuTemplate(t.words.data(), cut * sizeof(WORD)));
  HMENU file = ::GetSubMenu(menu.GetSafeHmenu(), 0);
  ASSERT_NE(file, nullptr);
  // File keeps Open, the separator and Recent, and Recent keeps only One: the items read before
  // the cut.
  EXPECT_EQ(::GetMenuItemCount(file), 3);
  EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(file, 2)), 1);
  EXPECT_FALSE(KVMenu().LoadMenu(31999u));  // no such resource
}

TEST(KVMenu, MeasuresSeparatorsKeepsBarBreaksAndDestroysOnce) {
  KVMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendItemA("Plain", 0, 500));
  ASSERT_TRUE(menu.AppendODMenu(L"", MF_MENUBARBREAK, 0));
  const auto& items = menu.Items();
  ASSERT_EQ(items.size(), 2u);
  // The empty text made the item a separator, and the bar-break flag passed through to the menu
  // item.
  EXPECT_EQ(items[1]->flags, static_cast<UINT>(MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK));
  EXPECT_TRUE(ItemType(menu.GetSafeHmenu(), 1) & MFT_MENUBARBREAK);
  // -1 means the item has no shared image.
  EXPECT_EQ(items[0]->globalImage, -1);

  MEASUREITEMSTRUCT mis = {};
  mis.CtlType = ODT_MENU;
  mis.itemData = reinterpret_cast<ULONG_PTR>(items[1].get());
  menu.MeasureItem(&mis);
  // A separator measures 3 pixels high and 0 wide.
  EXPECT_EQ(mis.itemHeight, 3u);
  EXPECT_EQ(mis.itemWidth, 0u);
  mis.itemData = reinterpret_cast<ULONG_PTR>(items[0].get());
  menu.MeasureItem(&mis);
  EXPECT_EQ(mis.itemHeight, static_cast<UINT>(::GetSystemMetrics(SM_CYMENU)));
  EXPECT_GT(mis.itemWidth, 16u + 7u + 8u);

  HMENU handle = menu.GetSafeHmenu();
  // The first DestroyMenu destroys the handle, drops it from the menus IsOwnMenu knows and clears
  // the items. A second call finds nothing and returns false.
  EXPECT_TRUE(menu.DestroyMenu());
  EXPECT_FALSE(KVMenu::IsOwnMenu(handle));
  EXPECT_FALSE(::IsMenu(handle));
  EXPECT_FALSE(menu.DestroyMenu());
  EXPECT_TRUE(menu.Items().empty());
}

TEST(KVMenu, DrawsTheSelectionLightenedAndTheAcceleratorRightAligned) {
  KVMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendODMenu(L"Open\tCtrl+O", 0, 100));
  const KVMenuItem* item = menu.Items()[0].get();
  EXPECT_EQ(KVMenu::GetVersionCode(), 1);  // a current NT: flat without theme colours
  // The count is taken before drawing and checked at the end, so drawing must leave the net number
  // of GDI objects unchanged.
  long live = GetLiveGdiObjectCount();
  const COLORREF text = ::GetSysColor(COLOR_MENUTEXT);
  int right[2] = {};
  int widths[2] = {240, 320};
  for (int i = 0; i < 2; ++i) {
    Canvas c(widths[i], 22);
    Draw(menu, item, c, ODS_SELECTED);
    // The selected fill is the highlight colour lightened by 0.6, inside a frame of the plain
    // highlight colour.
    COLORREF sel = KVMenu::Lighten(::GetSysColor(COLOR_HIGHLIGHT), 0.6);
    EXPECT_EQ(c.At(widths[i] / 2, 2), sel);
    EXPECT_EQ(c.At(0, 0), ::GetSysColor(COLOR_HIGHLIGHT));  // the frame
    right[i] = c.RightmostOf(text);
    // The accelerator's last ink column must lie within 8 pixels left of a 16-pixel right margin.
    // At width 240 it must fall in 217..224.
    EXPECT_LE(right[i], widths[i] - 16);
    EXPECT_GT(right[i], widths[i] - 16 - 8);
  }
  // Widening the canvas by 80 pixels moves the accelerator by exactly 80, so it is placed from the
  // right edge.
  EXPECT_EQ(right[1] - right[0], widths[1] - widths[0]);

  {
    Canvas plain(240, 22);
    Draw(menu, item, plain, 0);
    // Unselected, (3, 3) shows the face colour lightened by 0.25, and the middle shows the window
    // colour darkened by 0.02.
    EXPECT_EQ(plain.At(3, 3), KVMenu::Lighten(::GetSysColor(COLOR_3DFACE), 0.25));
    EXPECT_EQ(plain.At(120, 2), KVMenu::Darken(::GetSysColor(COLOR_WINDOW), 0.02));
  }
  EXPECT_EQ(GetLiveGdiObjectCount(), live);
}

TEST(KVMenu, ColourHelpersMoveChannelsAndIgnoreOutOfRangeFactors) {
  // Lighten moves each channel toward 255 by the factor, and Darken scales toward 0. For example,
  // 0 + 255 * 0.5 truncates to 127, 100 + 155 * 0.5 truncates to 177, and 200 * 0.5 = 100.
  EXPECT_EQ(KVMenu::Lighten(RGB(0, 100, 255), 0.5), RGB(127, 177, 255));
  EXPECT_EQ(KVMenu::Darken(RGB(200, 100, 0), 0.5), RGB(100, 50, 0));
  // A factor of 1.0 to Lighten or 0.0 to Darken leaves the colour unchanged.
  EXPECT_EQ(KVMenu::Lighten(RGB(1, 2, 3), 1.0), RGB(1, 2, 3));
  EXPECT_EQ(KVMenu::Darken(RGB(1, 2, 3), 0.0), RGB(1, 2, 3));
}
