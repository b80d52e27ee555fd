// The drop-down toolbar: a button's drop-down opens the first popup of its
// menu resource below the button, owned by the row's window; buttons without
// a row are left to the toolbar.
#include <gtest/gtest.h>

#include <string>

#include "controls/menus/DropDownToolBar.h"
#include "tests/controls/resources/controls_test_ids.h"
#include "tests/support/RealInput.h"

namespace {
// What the tracked menu showed, read while it was open.
struct OpenMenu {
  bool seen = false;
  // Screen rectangle of the menu window, compared with the button's corners after they are mapped
  // to the screen.
  RECT rc = {};
  int items = 0;
  std::string first;
  // Taken from the callback's window argument, which is the window SetTimer was given.
  HWND owner = nullptr;
};
// SetUp resets this, so each test starts with nothing seen.
OpenMenu g_menu;

// Timer callback that polls while a menu loop blocks the test. It returns until a visible window
// of the class named below exists, then kills its own timer so it reads only once. It records the
// menu's rectangle, item count and first item text, then ends the menu so the blocking call can
// return.
void CALLBACK ReadMenu(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  HWND menuWnd = ::FindWindowA("#32768", nullptr);
  if (menuWnd == nullptr || !::IsWindowVisible(menuWnd)) return;
  ::KillTimer(hwnd, id);
  g_menu.seen = true;
  ::GetWindowRect(menuWnd, &g_menu.rc);
  // MN_GETHMENU asks the menu window for the HMENU it is showing.
  HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(menuWnd, MN_GETHMENU, 0, 0));
  g_menu.items = ::GetMenuItemCount(menu);
  char text[64] = {};
  ::GetMenuStringA(menu, 0, text, sizeof(text), MF_BYPOSITION);
  g_menu.first = text;
  g_menu.owner = hwnd;
  ::EndMenu();
}

class DropDownToolBarTest : public ::testing::Test {
protected:
  CWnd host, owner;
  CDropDownToolBar bar;
  void SetUp() override {
    g_menu = OpenMenu();
    CWnd::CreateArgs a;
    a.title = "Toolbar host";
    a.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    a.x = a.y = 40;
    a.cx = 400;
    a.cy = 200;
    ASSERT_TRUE(host.Create(a));
    a.title = "Menu owner";
    a.style = WS_POPUP;
    a.cx = a.cy = 10;
    ASSERT_TRUE(owner.Create(a));
    // 300 is the toolbar's control id, the same id SendDropDown puts in the notification.
    ASSERT_TRUE(bar.Create(host, 300));
    bar.SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    TBBUTTON buttons[2] = {};
    buttons[0] = {0, ID_TEST_OPEN, TBSTATE_ENABLED, BTNS_DROPDOWN, {}, 0, 0};
    buttons[1] = {1, ID_TEST_SAVE, TBSTATE_ENABLED, BTNS_DROPDOWN, {}, 0, 0};
    ASSERT_TRUE(bar.AddButtons(2, buttons));
    bar.AutoSize();
    real_input::FocusWindow(host);
  }
  void TearDown() override {
    host.DestroyWindow();
    owner.DestroyWindow();
  }
  // Builds the TBN_DROPDOWN notification with the button's client rectangle and sends it to the
  // host. The host's WM_NOTIFY handling then decides what opens, and its result is returned.
  LRESULT SendDropDown(UINT id) {
    NMTOOLBARA nm = {};
    nm.hdr.hwndFrom = bar;
    nm.hdr.idFrom = 300;
    nm.hdr.code = TBN_DROPDOWN;
    nm.iItem = static_cast<int>(id);
    bar.GetRect(id, &nm.rcButton);
    return host.SendMessage(WM_NOTIFY, 300, reinterpret_cast<LPARAM>(&nm));
  }
};

TEST_F(DropDownToolBarTest, TheMenuOpensBelowTheButtonOwnedByTheRowsWindow) {
  bar.AddDropDown(ID_TEST_OPEN, IDR_TEST_MENU, owner);
  ASSERT_EQ(bar.CommandToIndex(ID_TEST_OPEN), 0);
  ::SetTimer(owner, 1, 50, &ReadMenu);
  // The send blocks while a menu is tracked; only the timer's EndMenu lets it return.
  EXPECT_EQ(SendDropDown(ID_TEST_OPEN), TBDDRET_DEFAULT);
  ::KillTimer(owner, 1);
  ASSERT_TRUE(g_menu.seen);
  EXPECT_EQ(g_menu.owner, owner.m_hWnd);
  EXPECT_EQ(g_menu.items, 5);  // the "&File" popup of the resource
  EXPECT_EQ(g_menu.first, "&Open\tCtrl+O");
  RECT button = {};
  bar.GetRect(ID_TEST_OPEN, &button);
  ::MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&button), 2);
  EXPECT_EQ(g_menu.rc.left, button.left);
  EXPECT_EQ(g_menu.rc.top, button.bottom);
}

TEST_F(DropDownToolBarTest, AButtonWithoutARowOrWithAMissingMenuOpensNothing) {
  // Only ID_TEST_SAVE gets a row, and its menu id names no resource; ID_TEST_OPEN has no row at
  // all.
  bar.AddDropDown(ID_TEST_SAVE, 12345, owner);  // no such menu
  ::SetTimer(owner, 1, 50, &ReadMenu);
  EXPECT_FALSE(bar.DropDown(ID_TEST_OPEN));
  EXPECT_FALSE(bar.DropDown(ID_TEST_SAVE));
  // With no row the notification is left to the toolbar, so no menu should open; the result is not
  // checked.
  SendDropDown(ID_TEST_OPEN);
  // 150 ms lets the 50 ms timer fire about three times if a menu had opened.
  real_input::PumpFor(150);
  ::KillTimer(owner, 1);
  EXPECT_FALSE(g_menu.seen);
}
}  // namespace
