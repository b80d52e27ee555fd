// The tray icon against Wine's notification area and through the shell
// seam: the records it hands the shell, a failed add, re-adding after the
// taskbar comes back, the balloon's click action, the tray menu and the
// main window going to and from the tray.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/tray/SystemTray.h"
#include "settings/AppSettings.h"
#include "tests/controls/resources/controls_test_ids.h"
#include "tests/support/RealInput.h"

namespace {
// The callback message the icon's record carries (checked in the records test); WM_APP plus an
// offset keeps it clear of system messages.
const UINT kCallback = WM_APP + 10;

// A shell that records every call and answers as told.
struct Recorded {
  DWORD message;
  NOTIFYICONDATAA data;
};
std::vector<Recorded> g_calls;
// Every recorded call answers this; FALSE makes the shell refuse.
BOOL g_answer = TRUE;
// The version the recording shell reports; the older-shell test lowers it and SetUp puts it back.
DWORD g_version = 0x1DB10106;  // NT 6.1
BOOL RecordNotify(DWORD message, NOTIFYICONDATAA* data) {
  g_calls.push_back({message, *data});
  return g_answer;
}
DWORD RecordVersion() {
  return g_version;
}
// The seam's two functions: notify and version. SetShell installs it; the first two tests run
// without it and reach the real notification area.
const CSystemTray::Shell kRecordingShell = {&RecordNotify, &RecordVersion};

UINT TaskbarCreated() {
  // Registering the same string returns the same message id in the process, so a test can send the
  // message the taskbar would broadcast.
  return ::RegisterWindowMessageA("TaskbarCreated");
}

HICON AppIcon() {
  return ::LoadIcon(nullptr, IDI_APPLICATION);
}

// What the tray menu showed, read while it was open.
struct MenuSeen {
  bool seen = false;
  int items = 0;
  UINT defaultId = 0;
  bool firstIsDefault = false;
};
MenuSeen g_menu;
// A timer callback that runs inside the popup menu's modal loop; once the menu window is up it
// stops itself, records the item count, the default id and the first item's default state, then
// ends the menu so the right-click call can return.
void CALLBACK ReadTrayMenu(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  HWND menuWnd = ::FindWindowA("#32768", nullptr);
  // The menu may not be open yet; the callback returns and waits for the next tick.
  if (menuWnd == nullptr || !::IsWindowVisible(menuWnd)) return;
  ::KillTimer(hwnd, id);
  HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(menuWnd, MN_GETHMENU, 0, 0));
  g_menu.seen = true;
  g_menu.items = ::GetMenuItemCount(menu);
  g_menu.defaultId = ::GetMenuDefaultItem(menu, FALSE, 0);
  MENUITEMINFOA mi = {};
  mi.cbSize = sizeof(mi);
  mi.fMask = MIIM_STATE;
  ::GetMenuItemInfoA(menu, 0, TRUE, &mi);
  g_menu.firstIsDefault = (mi.fState & MFS_DEFAULT) != 0;
  ::EndMenu();
}

class CustomTray : public CSystemTray {
public:
  int customized = 0;

protected:
  // Counts the calls and appends one item with id 9999, so the right-click test sees the hook ran
  // once on the menu that was shown.
  void CustomizeMenu(HMENU menu) override {
    ++customized;
    ::AppendMenuA(menu, MF_STRING, 9999, "Added");
  }
};

class SystemTrayTest : public ::testing::Test {
protected:
  CWnd host;
  void SetUp() override {
    // Every global and the HideMainIcon setting is reset, because tests change them and they would
    // carry over to the next test.
    g_calls.clear();
    g_answer = TRUE;
    g_version = 0x1DB10106;
    g_menu = MenuSeen();
    GetAppSettings().HideMainIcon = 0;
    CWnd::CreateArgs a;
    a.title = "Tray host";
    a.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    a.x = a.y = 50;
    a.cx = 300;
    a.cy = 200;
    ASSERT_TRUE(host.Create(a));
  }
  void TearDown() override {
    // Clears the seam so a test that does not install the recording shell is not served by it.
    CSystemTray::SetShell(nullptr);
    GetAppSettings().HideMainIcon = 0;
    host.DestroyWindow();
  }
  void UseRecordingShell() { CSystemTray::SetShell(&kRecordingShell); }
  // Whether the shell knows the icon (a change to it is answered TRUE).
  static bool ShellHasIcon(HWND hwnd, UINT id) {
    NOTIFYICONDATAA nid = {};
    nid.cbSize = sizeof(nid);
    nid.hWnd = hwnd;
    nid.uID = id;
    nid.uFlags = NIF_TIP;
    std::strcpy(nid.szTip, "probe");
    // NIM_MODIFY succeeds only for an icon the shell knows, so a changed tip doubles as a presence
    // check; it does overwrite the tip with "probe".
    return ::Shell_NotifyIconA(NIM_MODIFY, &nid) != FALSE;
  }
  static bool ShellDelete(HWND hwnd, UINT id) {
    NOTIFYICONDATAA nid = {};
    nid.cbSize = sizeof(nid);
    nid.hWnd = hwnd;
    nid.uID = id;
    // Deletes the icon behind the tray's back, so the shell no longer has it while the tray still
    // thinks it is shown.
    return ::Shell_NotifyIconA(NIM_DELETE, &nid) != FALSE;
  }
  static MSG* FindPosted(HWND hwnd, UINT msg, MSG* out) {
    // Removes the first matching message from the host's queue; null when none was posted.
    return ::PeekMessageA(out, hwnd, msg, msg, PM_REMOVE) ? out : nullptr;
  }
};

TEST_F(SystemTrayTest, AddHideModifyAndDeleteInWinesNotificationArea) {
  // This test talks to the real notification area and needs its taskbar window.
  ASSERT_NE(::FindWindowA("Shell_TrayWnd", nullptr), nullptr) << "the session has no notification area";
  CSystemTray tray;
  ASSERT_TRUE(tray.Create(host, kCallback, "Tarnwick", AppIcon(), IDR_TEST_TRAY_MENU));
  EXPECT_FALSE(tray.IsHidden());
  EXPECT_FALSE(tray.IsRemoved());
  EXPECT_EQ(tray.Record().hWnd, host.m_hWnd);
  // The icon's id is the last Create argument; here it is also the menu resource.
  EXPECT_TRUE(ShellHasIcon(host, IDR_TEST_TRAY_MENU));
  EXPECT_TRUE(tray.SetIcon(::LoadIcon(nullptr, IDI_INFORMATION)));
  CSystemTray::ClickAction action;
  action.code = 7;
  EXPECT_TRUE(tray.ShowBalloon("Auction won", "Tarnwick", NIIF_INFO, &action, 5));
  EXPECT_TRUE(tray.HideIcon());
  EXPECT_TRUE(tray.IsHidden());
  EXPECT_TRUE(tray.RemoveIcon());
  EXPECT_TRUE(tray.IsRemoved());
  EXPECT_FALSE(ShellHasIcon(host, IDR_TEST_TRAY_MENU));
}

TEST_F(SystemTrayTest, ARecreatedTaskbarOrWorkAreaGetsTheShownIconBack) {
  CSystemTray tray;
  ASSERT_TRUE(tray.Create(host, kCallback, "Tarnwick", AppIcon(), IDR_TEST_TRAY_MENU));
  // The taskbar went away with the icon, then says it is back.
  ASSERT_TRUE(ShellDelete(host, IDR_TEST_TRAY_MENU));
  tray.SendMessage(TaskbarCreated());
  EXPECT_TRUE(ShellHasIcon(host, IDR_TEST_TRAY_MENU));
  EXPECT_FALSE(tray.IsHidden());

  ASSERT_TRUE(ShellDelete(host, IDR_TEST_TRAY_MENU));
  // A work-area change re-adds the icon just like a recreated taskbar.
  tray.SendMessage(WM_SETTINGCHANGE, SPI_SETWORKAREA);
  EXPECT_TRUE(ShellHasIcon(host, IDR_TEST_TRAY_MENU));

  // A hidden icon is not brought back.
  ASSERT_TRUE(tray.HideIcon());
  ASSERT_TRUE(ShellDelete(host, IDR_TEST_TRAY_MENU));
  tray.SendMessage(TaskbarCreated());
  tray.SendMessage(WM_SETTINGCHANGE, SPI_SETWORKAREA);
  EXPECT_FALSE(ShellHasIcon(host, IDR_TEST_TRAY_MENU));
}

TEST_F(SystemTrayTest, TheRecordsCarryTheIconTipAndBalloonCutToTheirFields) {
  UseRecordingShell();
  CSystemTray tray;
  // Worked lengths: the 300-character tip is cut to 127, the 400-character text to 255 and the
  // 100-character title to 63, leaving room for each field's terminator; 7 seconds become 7000
  // milliseconds.
  const std::string tip(300, 't'), text(400, 'b'), title(100, 'h');
  ASSERT_TRUE(tray.Create(host, kCallback, tip.c_str(), AppIcon(), 42, FALSE, text.c_str(), title.c_str(),
                          NIIF_WARNING, 7));
  ASSERT_EQ(g_calls.size(), 1u);
  const NOTIFYICONDATAA& add = g_calls[0].data;
  EXPECT_EQ(g_calls[0].message, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(add.cbSize, sizeof(NOTIFYICONDATAA));
  EXPECT_EQ(add.hWnd, host.m_hWnd);
  EXPECT_EQ(add.uID, 42u);
  EXPECT_EQ(add.uCallbackMessage, kCallback);
  EXPECT_EQ(add.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO));
  EXPECT_EQ(std::string(add.szTip), std::string(127, 't'));
  EXPECT_EQ(std::string(add.szInfo), std::string(255, 'b'));
  EXPECT_EQ(std::string(add.szInfoTitle), std::string(63, 'h'));
  EXPECT_EQ(add.uTimeout, 7000u);
  EXPECT_EQ(add.dwInfoFlags, static_cast<DWORD>(NIIF_WARNING));

  // The balloon of the creation is not shown again by later changes.
  ASSERT_TRUE(tray.SetIcon(AppIcon()));
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].message, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_EQ(g_calls[1].data.uFlags, static_cast<UINT>(NIF_ICON));
  // Only the icon flag is sent and the balloon text is empty, so the creation's balloon is not
  // shown again.
  EXPECT_STREQ(g_calls[1].data.szInfo, "");

  CSystemTray::ClickAction action;
  action.code = 3;
  action.data = 99;
  ASSERT_TRUE(tray.ShowBalloon(text.c_str(), title.c_str(), NIIF_ERROR, &action, 4));
  const NOTIFYICONDATAA& balloon = g_calls.back().data;
  EXPECT_EQ(balloon.uFlags, static_cast<UINT>(NIF_INFO));
  EXPECT_EQ(std::string(balloon.szInfo), std::string(255, 'b'));
  EXPECT_EQ(std::string(balloon.szInfoTitle), std::string(63, 'h'));
  // The balloon call sends only NIF_INFO; 4 seconds become 4000 milliseconds.
  EXPECT_EQ(balloon.uTimeout, 4000u);
  EXPECT_EQ(tray.GetClickAction().code, 3u);
  // After the balloon is sent, the tray's kept record has its balloon text cleared again.
  EXPECT_STREQ(tray.Record().szInfo, "");

  ASSERT_TRUE(tray.RemoveIcon());
  EXPECT_EQ(g_calls.back().message, static_cast<DWORD>(NIM_DELETE));
  EXPECT_EQ(g_calls.back().data.uFlags, 0u);
  const size_t calls = g_calls.size();
  // A second removal answers TRUE without calling the shell.
  EXPECT_TRUE(tray.RemoveIcon());  // already removed: the shell is not asked again
  EXPECT_EQ(g_calls.size(), calls);
}

TEST_F(SystemTrayTest, AFailedAddLeavesItHiddenAndRemovedAndNothingAddsItAgain) {
  UseRecordingShell();
  g_answer = FALSE;
  CSystemTray tray;
  // After a refused add the tray counts as hidden and removed; neither a recreated taskbar, a
  // work-area change nor HideIcon calls the shell afterwards.
  EXPECT_FALSE(tray.Create(host, kCallback, "Tarnwick", AppIcon(), 42));
  EXPECT_TRUE(tray.IsHidden());
  EXPECT_TRUE(tray.IsRemoved());
  g_answer = TRUE;
  g_calls.clear();
  tray.SendMessage(TaskbarCreated());
  tray.SendMessage(WM_SETTINGCHANGE, SPI_SETWORKAREA);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(tray.HideIcon());
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(SystemTrayTest, AnIconCreatedHiddenIsAddedWholeWithTheHiddenState) {
  UseRecordingShell();
  CSystemTray tray;
  ASSERT_TRUE(tray.Create(host, kCallback, "Tarnwick", AppIcon(), 42, TRUE));
  ASSERT_EQ(g_calls.size(), 1u);
  const NOTIFYICONDATAA& add = g_calls[0].data;
  // The hidden icon is still added in one call, with NIS_HIDDEN in both the state and its mask.
  EXPECT_EQ(add.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_STATE));
  EXPECT_EQ(add.dwState, static_cast<DWORD>(NIS_HIDDEN));
  EXPECT_EQ(add.dwStateMask, static_cast<DWORD>(NIS_HIDDEN));
}

TEST_F(SystemTrayTest, OlderShells) {
  UseRecordingShell();
  {
    g_version = 3;  // before notification icons
    CSystemTray tray;
    EXPECT_FALSE(tray.Create(host, kCallback, "Tarnwick", AppIcon(), 42));
    EXPECT_FALSE(tray.ShowBalloon("text", "title", 0, nullptr, 5));
    EXPECT_FALSE(tray.IsEnabled());
    EXPECT_TRUE(g_calls.empty());
  }
  {
    // With version 4 a hidden icon is not added at all and balloons are refused; g_version stays 4
    // for the third block too.
    g_version = 4;  // icons but no balloons or hidden state
    CSystemTray tray;
    EXPECT_TRUE(tray.Create(host, kCallback, "Tarnwick", AppIcon(), 42, TRUE, "balloon"));
    EXPECT_TRUE(g_calls.empty());  // hidden: nothing added
    EXPECT_FALSE(tray.ShowBalloon("text", "title", 0, nullptr, 5));
    EXPECT_TRUE(g_calls.empty());
  }
  {
    CSystemTray tray;
    ASSERT_TRUE(tray.Create(host, kCallback, "Tarnwick", AppIcon(), 42, FALSE, "balloon"));
    ASSERT_EQ(g_calls.size(), 1u);
    // The balloon text given to Create is dropped, so no NIF_INFO is sent.
    EXPECT_EQ(g_calls[0].data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    // Without a hidden state, hiding deletes the icon and marks it removed.
    EXPECT_TRUE(tray.HideIcon());  // hiding removes the icon
    EXPECT_EQ(g_calls.back().message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_TRUE(tray.IsRemoved());
  }
}

TEST_F(SystemTrayTest, ABalloonClickWithAnActionRestoresTheTargetAndPostsIt) {
  UseRecordingShell();
  CSystemTray tray;
  ASSERT_TRUE(tray.Create(host, kCallback, "Tarnwick", AppIcon(), 42));
  MSG msg;
  // Without an action the click only answers 1.
  tray.MinimiseToTray(host);
  ASSERT_TRUE(::IsIconic(host));
  ASSERT_TRUE(tray.ShowBalloon("text", "title", 0, nullptr, 5));
  // A balloon click without an action is handled but leaves the window minimised and posts
  // nothing.
  EXPECT_EQ(tray.OnTrayNotification(42, NIN_BALLOONUSERCLICK), 1);
  EXPECT_TRUE(::IsIconic(host));
  EXPECT_EQ(FindPosted(host, CSystemTray::kClickMessage, &msg), nullptr);

  CSystemTray::ClickAction action;
  action.code = 713;
  action.data = 0x1234;
  ASSERT_TRUE(tray.ShowBalloon("text", "title", 0, &action, 5));
  // With an action, the click restores the target window and posts kClickMessage with the action's
  // code as wParam and its data as lParam.
  EXPECT_EQ(tray.OnTrayNotification(42, NIN_BALLOONUSERCLICK), 1);
  EXPECT_FALSE(::IsIconic(host));
  EXPECT_TRUE(tray.IsMainWindowVisible());
  ASSERT_NE(FindPosted(host, CSystemTray::kClickMessage, &msg), nullptr);
  EXPECT_EQ(msg.wParam, 713u);
  EXPECT_EQ(msg.lParam, 0x1234);
  // Another icon's notification is not ours.
  EXPECT_EQ(tray.OnTrayNotification(41, NIN_BALLOONUSERCLICK), 0);
}

TEST_F(SystemTrayTest, ARightClickOpensTheMenuWithTheDefaultItemBold) {
  UseRecordingShell();
  CustomTray tray;
  ASSERT_TRUE(tray.Create(host, kCallback, "Tarnwick", AppIcon(), IDR_TEST_TRAY_MENU));
  real_input::FocusWindow(host);
  ::SetTimer(host, 1, 50, &ReadTrayMenu);
  EXPECT_EQ(tray.OnTrayNotification(IDR_TEST_TRAY_MENU, WM_RBUTTONUP), 1);
  ::KillTimer(host, 1);
  ASSERT_TRUE(g_menu.seen);
  EXPECT_EQ(g_menu.items, 3);  // the resource's two and the one CustomizeMenu added
  // The default item is ID_TEST_RESTORE, the first of the menu, and it carries the default (bold)
  // state.
  EXPECT_EQ(g_menu.defaultId, static_cast<UINT>(ID_TEST_RESTORE));
  EXPECT_TRUE(g_menu.firstIsDefault);
  EXPECT_EQ(tray.customized, 1);
  MSG msg;
  // A WM_NULL is expected in the host's queue once the menu has closed.
  EXPECT_NE(FindPosted(host, WM_NULL, &msg), nullptr);
}

TEST_F(SystemTrayTest, ALeftClickPostsTheDefaultCommandAndAMissingMenuDoesNothing) {
  UseRecordingShell();
  CSystemTray tray;
  ASSERT_TRUE(tray.Create(host, kCallback, "Tarnwick", AppIcon(), IDR_TEST_TRAY_MENU));
  MSG msg;
  // Makes the second item (by position) the default, so a left click posts ID_TEST_QUIT.
  tray.SetMenuDefaultItem(1, TRUE);
  EXPECT_EQ(tray.OnTrayNotification(IDR_TEST_TRAY_MENU, WM_LBUTTONUP), 1);
  ASSERT_NE(FindPosted(host, WM_COMMAND, &msg), nullptr);
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(ID_TEST_QUIT));

  CSystemTray noMenu;
  // No menu resource exists for this icon's id, so both clicks answer 0 and post nothing.
  ASSERT_TRUE(noMenu.Create(host, kCallback, "Tarnwick", AppIcon(), 4711));
  EXPECT_EQ(noMenu.OnTrayNotification(4711, WM_RBUTTONUP), 0);
  EXPECT_EQ(noMenu.OnTrayNotification(4711, WM_LBUTTONUP), 0);
  EXPECT_EQ(FindPosted(host, WM_COMMAND, &msg), nullptr);
}

TEST_F(SystemTrayTest, WithoutAParentTheTrayWindowTakesTheCallback) {
  UseRecordingShell();
  CSystemTray tray;
  // With no parent the tray creates its own hidden window, which receives the callback;
  // SetTargetWnd then routes the commands to the host.
  ASSERT_TRUE(tray.Create(nullptr, kCallback, "Tarnwick", AppIcon(), IDR_TEST_TRAY_MENU));
  EXPECT_EQ(tray.Record().hWnd, tray.m_hWnd);
  EXPECT_FALSE(::IsWindowVisible(tray));
  tray.SetTargetWnd(host);
  MSG msg;
  // The callback's wParam is the icon id and its lParam the mouse event, as the shell would send
  // them.
  EXPECT_EQ(tray.SendMessage(kCallback, IDR_TEST_TRAY_MENU, WM_LBUTTONUP), 1);
  ASSERT_NE(FindPosted(host, WM_COMMAND, &msg), nullptr);
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(ID_TEST_RESTORE));
}

TEST_F(SystemTrayTest, MinimiseAndRestoreFollowTheHideMainIconOption) {
  UseRecordingShell();
  CSystemTray tray;
  ASSERT_TRUE(tray.Create(host, kCallback, "Tarnwick", AppIcon(), 42));
  tray.MinimiseToTray(host);
  EXPECT_TRUE(::IsIconic(host));
  EXPECT_FALSE(tray.IsMainWindowVisible());
  tray.MaximiseFromTray(host);
  EXPECT_FALSE(::IsIconic(host));
  EXPECT_TRUE(::IsWindowVisible(host));
  EXPECT_TRUE(tray.IsMainWindowVisible());

  // With HideMainIcon set, minimising hides the window instead of making it iconic, and restoring
  // shows it again.
  GetAppSettings().HideMainIcon = 1;
  tray.MinimiseToTray(host);
  EXPECT_FALSE(::IsWindowVisible(host));
  EXPECT_FALSE(::IsIconic(host));
  tray.MaximiseFromTray(host);
  EXPECT_TRUE(::IsWindowVisible(host));
}

TEST_F(SystemTrayTest, TheTrayRemovesItsIconWhenItGoes) {
  UseRecordingShell();
  {
    CSystemTray tray;
    ASSERT_TRUE(tray.Create(host, kCallback, "Tarnwick", AppIcon(), 42));
  }
  // The add and then the delete, which the tray issues when it is destroyed at the end of its
  // scope.
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].message, static_cast<DWORD>(NIM_DELETE));
}
}  // namespace
