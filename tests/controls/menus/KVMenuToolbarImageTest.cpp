// KVMenu from the resources: a menu with nested popups, and command images
// read from a toolbar resource and its bitmap strip:
// the button's image by the command's place among the buttons (separators
// skipped), its derived forms after it, and commands the toolbar lacks.
#include <gtest/gtest.h>

#include "controls/menus/KVMenu.h"
#include "framework/GdiObjects.h"
#include "tests/controls/resources/controls_test_ids.h"

namespace {
// The colour at the middle of a shared image drawn on white.
COLORREF ImageCentre(int index) {
  HDC screen = ::GetDC(nullptr);
  CMemoryDC dc;
  dc.CreateCompatibleDC(screen);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(screen, 16, 16);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bmp.Get());
  RECT all = {0, 0, 16, 16};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::ImageList_Draw(KVMenu::SharedImages(), index, dc, 0, 0, ILD_TRANSPARENT);
  COLORREF c = ::GetPixel(dc, 8, 7);
  ::SelectObject(dc, old);
  return c;
}
}  // namespace

TEST(KVMenuToolbarImage, TheCommandsButtonGivesItsImageAndDerivedForms) {
  struct Case {
    UINT id;
    COLORREF colour;
  };
  // Buttons: Open (red), a separator, Save (green), Print (blue).
  const Case cases[] = {
      {ID_TEST_OPEN, RGB(255, 0, 0)}, {ID_TEST_SAVE, RGB(0, 255, 0)}, {ID_TEST_PRINT, RGB(0, 0, 255)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    int index = KVMenu::AddToolbarImage(IDR_TEST_TOOLBAR, c.id, RGB(192, 192, 192));
    ASSERT_GE(index, 0);
    EXPECT_EQ(KVMenu::FindImage(c.id), index);
    EXPECT_TRUE(KVMenu::HasDerivedImages(index));
    EXPECT_EQ(ImageCentre(index), c.colour);
    // The washed-out form is the colour lightened.
    EXPECT_EQ(ImageCentre(index + 1), KVMenu::Lighten(c.colour, 0.3));
    EXPECT_NE(ImageCentre(index + 3), c.colour);  // the grey one
  }
}

TEST(KVMenuToolbarImage, CommandsOrToolbarsThatAreMissingGiveNoImage) {
  EXPECT_EQ(KVMenu::AddToolbarImage(IDR_TEST_TOOLBAR, ID_TEST_EXIT, RGB(192, 192, 192)), -1);
  EXPECT_EQ(KVMenu::AddToolbarImage(4321, ID_TEST_OPEN, RGB(192, 192, 192)), -1);
}

TEST(KVMenuToolbarImage, AnItemAppendedWithTheToolbarCarriesTheImage) {
  KVMenu menu;
  ASSERT_TRUE(menu.AppendODMenu(L"&Print", 0, ID_TEST_PRINT, IDR_TEST_TOOLBAR));
  ASSERT_TRUE(menu.AppendODMenu(L"E&xit", 0, ID_TEST_EXIT, IDR_TEST_TOOLBAR));
  ASSERT_EQ(menu.Items().size(), 2u);
  EXPECT_GE(menu.Items()[0]->globalImage, 0);
  EXPECT_EQ(ImageCentre(menu.Items()[0]->globalImage), RGB(0, 0, 255));
  EXPECT_EQ(menu.Items()[1]->globalImage, -1);
}

TEST(KVMenuToolbarImage, AMenuResourceWithNestedPopupsLoadsOwnerDrawn) {
  KVMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_TEST_MENU));
  HMENU bar = menu.GetSafeHmenu();
  ASSERT_EQ(::GetMenuItemCount(bar), 2);
  MENUITEMINFOW mi = {};
  mi.cbSize = sizeof(mi);
  mi.fMask = MIIM_FTYPE;
  ::GetMenuItemInfoW(bar, 1, TRUE, &mi);
  EXPECT_FALSE(mi.fType & MFT_OWNERDRAW);  // the plain "&Print" on the bar
  EXPECT_EQ(::GetMenuItemID(bar, 1), static_cast<UINT>(ID_TEST_PRINT));
  HMENU file = ::GetSubMenu(bar, 0);
  ASSERT_EQ(::GetMenuItemCount(file), 5);
  ::GetMenuItemInfoW(file, 0, TRUE, &mi);
  EXPECT_TRUE(mi.fType & MFT_OWNERDRAW);
  HMENU recent = ::GetSubMenu(file, 3);
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(::GetMenuItemID(recent, 1), static_cast<UINT>(ID_TEST_RECENT2));
  EXPECT_FALSE(menu.LoadMenu(4321u));
}
