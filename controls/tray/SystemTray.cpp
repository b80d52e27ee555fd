/*
 * Keeps the program's notification-area icon in step with the shell through one record, m_nid,
 * which every call sends through the replaceable g_shell seam. Create reads the shell version,
 * makes a hidden popup window, fills the whole record and adds the icon. Later calls set uFlags to
 * just the fields they change before each NIM_MODIFY or NIM_DELETE. The m_hidden, m_removed and
 * m_showIconPending flags follow each result. WindowProc adds the icon again after a taskbar
 * restart or a work-area change, and passes the callback message to OnTrayNotification for balloon
 * clicks, the menu and the default command.
 */
#include "controls/tray/SystemTray.h"

#include <cstring>

#include "settings/AppSettings.h"

namespace {
BOOL SystemNotifyIcon(DWORD message, NOTIFYICONDATAA* data) {
  return ::Shell_NotifyIconA(message, data);
}
DWORD SystemVersion() {
  return ::GetVersion();
}
const CSystemTray::Shell kSystemShell = {&SystemNotifyIcon, &SystemVersion};
const CSystemTray::Shell* g_shell = &kSystemShell;

UINT TaskbarCreatedMessage() {
  // Registered on the first call only; later calls return the cached id, which WindowProc compares
  // against.
  static const UINT message = ::RegisterWindowMessageA("TaskbarCreated");
  return message;
}

// Copies at most the field's size less one, always terminated.
template <size_t N>
void CopyCut(char (&field)[N], const char* text) {
  // A null text gives an empty field; for N of 64 and a 100-character text, 63 characters are
  // copied and field[63] ends the string.
  size_t n = text ? std::strlen(text) : 0;
  if (n > N - 1) n = N - 1;
  if (n != 0) std::memcpy(field, text, n);
  field[n] = '\0';
}
}  // namespace

void CSystemTray::SetShell(const Shell* shell) {
  g_shell = shell ? shell : &kSystemShell;
}

// The icon is deleted while the window whose handle names it still exists.
CSystemTray::~CSystemTray() {
  RemoveIcon();
  DestroyWindow();
}

BOOL CSystemTray::Notify(DWORD message) {
  return g_shell->notifyIcon(message, &m_nid);
}

bool CSystemTray::HideMainIcon() const {
  return GetAppSettings().HideMainIcon != 0;
}

BOOL CSystemTray::Create(HWND parent, UINT callbackMessage, const char* tip, HICON icon, UINT iconId,
                         BOOL hidden, const char* balloonText, const char* balloonTitle,
                         DWORD balloonIconFlags, UINT balloonSeconds) {
  const DWORD version = g_shell->version();
  // GetVersion keeps the major version in the low byte of its low word; for 0x0206 that byte is 6,
  // so the tray is enabled.
  m_enabled = LOBYTE(LOWORD(version)) >= 4;
  if (!m_enabled) return FALSE;
  // The balloon and hidden-state fields are used only when the high bit is clear and the major
  // version is at least 5.
  m_newerShell = (version & 0x80000000) == 0 && LOBYTE(LOWORD(version)) >= 5;
  TaskbarCreatedMessage();

  // A second Create reuses the window made by the first.
  if (m_hWnd == nullptr) {
    CreateArgs a;
    a.title = "TarnwickTray";
    a.style = WS_POPUP;
    a.x = a.y = a.cx = a.cy = 0;
    if (!CWnd::Create(a)) return FALSE;
  }
  m_parent = parent;

  m_nid = {};
  m_nid.cbSize = sizeof(m_nid);
  // Notifications go to a live parent, which must pass them on; otherwise to this window, whose
  // WindowProc handles them.
  m_nid.hWnd = (parent != nullptr && ::IsWindow(parent)) ? parent : m_hWnd;
  m_nid.uID = iconId;
  m_nid.uCallbackMessage = callbackMessage;
  m_nid.hIcon = icon;
  m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  CopyCut(m_nid.szTip, tip);
  if (m_newerShell && balloonText != nullptr && *balloonText != '\0') {
    m_nid.uFlags |= NIF_INFO;
    CopyCut(m_nid.szInfo, balloonText);
    CopyCut(m_nid.szInfoTitle, balloonTitle);
    // The shell takes milliseconds: the default 10 seconds becomes 10000.
    m_nid.uTimeout = balloonSeconds * 1000;
    m_nid.dwInfoFlags = balloonIconFlags;
  }
  m_hidden = hidden;
  if (m_newerShell && m_hidden) {
    // Added hidden, but whole: icon, message and tip stay in the record so
    // that the icon works once it is shown.
    m_nid.uFlags |= NIF_STATE;
    m_nid.dwState = NIS_HIDDEN;
    m_nid.dwStateMask = NIS_HIDDEN;
  }
  // Kept so that AddAgainWhenPending can rebuild the same add.
  m_createFlags = m_nid.uFlags;

  BOOL result = TRUE;
  if (m_newerShell || !m_hidden) {
    result = Notify(NIM_ADD);
    // One result sets the three flags together: success clears them and failure sets them.
    m_hidden = m_removed = m_showIconPending = !result;
  }
  if (m_newerShell) {
    // The start balloon is shown once; the kept record carries no balloon text or NIF_INFO.
    m_nid.szInfo[0] = '\0';
    m_nid.szInfoTitle[0] = '\0';
    m_nid.uFlags &= ~NIF_INFO;
  }
  return result;
}

BOOL CSystemTray::RemoveIcon() {
  // Cleared first, so a taskbar restart does not bring a removed icon back.
  m_showIconPending = FALSE;
  if (!m_enabled || m_removed) return TRUE;
  // NIM_DELETE needs only the window and id already in the record.
  m_nid.uFlags = 0;
  if (Notify(NIM_DELETE)) m_hidden = m_removed = TRUE;
  return m_removed;
}

BOOL CSystemTray::HideIcon() {
  if (!m_enabled || m_removed || m_hidden) return TRUE;
  // Older shells have no hidden state, so the icon is removed in its place.
  if (!m_newerShell) return RemoveIcon();
  m_nid.uFlags = NIF_STATE;
  m_nid.dwState = NIS_HIDDEN;
  m_nid.dwStateMask = NIS_HIDDEN;
  m_hidden = Notify(NIM_MODIFY);
  return m_hidden;
}

BOOL CSystemTray::SetIcon(HICON icon) {
  if (!m_enabled) return FALSE;
  m_nid.uFlags = NIF_ICON;
  m_nid.hIcon = icon;
  // While hidden, the handle waits in the record and is used by the next add.
  if (m_hidden) return TRUE;
  return Notify(NIM_MODIFY);
}

BOOL CSystemTray::ShowBalloon(const char* text, const char* title, DWORD iconFlags, const ClickAction* action,
                              UINT seconds) {
  if (!m_enabled || !m_newerShell) return FALSE;
  m_nid.uFlags = NIF_INFO;
  CopyCut(m_nid.szInfo, text);
  CopyCut(m_nid.szInfoTitle, title);
  m_nid.dwInfoFlags = iconFlags;
  m_nid.uTimeout = seconds * 1000;
  BOOL result = Notify(NIM_MODIFY);
  // Cleared so the text is not sent again; the title stays in the record.
  m_nid.szInfo[0] = '\0';
  // Stored whatever the shell answered; a null action resets the code to 0, so a click does
  // nothing more.
  m_clickAction = action ? *action : ClickAction();
  return result;
}

void CSystemTray::AddAgainWhenPending() {
  if (!m_showIconPending || m_hidden) return;
  // NIF_INFO is masked so that a re-add shows no balloon.
  m_nid.uFlags = m_createFlags & ~NIF_INFO;
  BOOL result = Notify(NIM_ADD);
  m_hidden = m_showIconPending = !result;
  m_removed = !result;
}

HWND CSystemTray::GetTargetWnd() const {
  return m_target ? m_target : m_parent;
}

void CSystemTray::MinimiseToTray(HWND window) {
  m_mainWindowVisible = FALSE;
  ::ShowWindow(window, HideMainIcon() ? SW_HIDE : SW_MINIMIZE);
}

void CSystemTray::MaximiseFromTray(HWND window) {
  // m_restoreMaximised starts TRUE, so only the first restore rewrites the placement's show
  // command.
  if (m_restoreMaximised) {
    m_restoreMaximised = FALSE;
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof(wp);
    if (::GetWindowPlacement(window, &wp)) {
      wp.showCmd = SW_RESTORE;
      ::SetWindowPlacement(window, &wp);
    }
  }
  m_mainWindowVisible = TRUE;
  ::ShowWindow(window, HideMainIcon() ? SW_SHOW : SW_RESTORE);
}

LRESULT CSystemTray::OnTrayNotification(WPARAM wp, LPARAM lp) {
  // wp is the icon id; lp's low word names the mouse or balloon event.
  if (wp != m_nid.uID) return 0;
  HWND target = GetTargetWnd();
  if (target == nullptr) return 0;
  switch (LOWORD(lp)) {
    case NIN_BALLOONUSERCLICK:
      if (m_clickAction.code != 0) {
        MaximiseFromTray(target);
        ::SetForegroundWindow(target);
        ::PostMessageA(target, kClickMessage, m_clickAction.code, m_clickAction.data);
      }
      return 1;
    case WM_RBUTTONUP: {
      // The menu resource shares the icon's id, and its first submenu is the popup.
      HMENU menu = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(m_nid.uID));
      if (menu == nullptr) return 0;
      HMENU popup = ::GetSubMenu(menu, 0);
      if (popup == nullptr) {
        ::DestroyMenu(menu);
        return 0;
      }
      ::SetMenuDefaultItem(popup, m_defaultItem, m_defaultByPosition);
      CustomizeMenu(popup);
      ::SetForegroundWindow(target);
      POINT pt = {};
      ::GetCursorPos(&pt);
      ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, target, nullptr);
      // The menu closes properly only after the owner has seen a message.
      ::PostMessageA(target, WM_NULL, 0, 0);
      ::DestroyMenu(menu);
      return 1;
    }
    case WM_LBUTTONUP: {
      UINT command = m_defaultItem;
      if (m_defaultByPosition) {
        HMENU menu = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(m_nid.uID));
        if (menu == nullptr) return 0;
        HMENU popup = ::GetSubMenu(menu, 0);
        // With the defaults, item 0 by position, the command is the first item's id; a separator
        // or an out-of-range position gives -1, and nothing is posted.
        command = popup ? ::GetMenuItemID(popup, static_cast<int>(m_defaultItem)) : static_cast<UINT>(-1);
        ::DestroyMenu(menu);
        if (command == static_cast<UINT>(-1)) return 0;
      }
      ::SetForegroundWindow(target);
      ::PostMessageA(target, WM_COMMAND, command, 0);
      return 1;
    }
    default: return 1;
  }
}

LRESULT CSystemTray::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The msg != 0 check keeps a failed registration from matching message 0.
  if (msg == TaskbarCreatedMessage() && msg != 0) {
    m_showIconPending = TRUE;
    AddAgainWhenPending();
    return 0;
  }
  if (msg == WM_SETTINGCHANGE && wp == SPI_SETWORKAREA) {
    // Marked pending only when the icon is meant to be visible; the message then goes on to
    // default handling.
    m_showIconPending = !m_hidden;
    AddAgainWhenPending();
    return CWnd::WindowProc(msg, wp, lp);
  }
  if (m_nid.uCallbackMessage != 0 && msg == m_nid.uCallbackMessage) return OnTrayNotification(wp, lp);
  return CWnd::WindowProc(msg, wp, lp);
}
