// CSystemTray: the program's icon in the taskbar notification area. It
// adds, hides and removes the icon, shows the shell's balloons with a click
// action, shows the tray menu, minimises the main window to the tray and
// brings it back, and puts the icon back when the taskbar is recreated.
// The main window owns one; UI thread only (other threads go through the
// main window's messages). Shell calls go through one replaceable seam.
#pragma once
#include "framework/Wnd.h"
// After the Windows headers, which it needs.
#include <shellapi.h>

class CSystemTray : public CWnd {
public:
  // The shell as the tray sees it: Shell_NotifyIcon and GetVersion.
  struct Shell {
    BOOL (*notifyIcon)(DWORD message, NOTIFYICONDATAA* data);
    DWORD (*version)();
  };
  // Replaces the shell for every tray (null restores the system's).
  static void SetShell(const Shell* shell);

  // What a click on the balloon posts to the target as 0xA000 (code 0: none).
  struct ClickAction {
    DWORD code = 0;
    DWORD data = 0;
    DWORD spare = 0;
  };
  static constexpr UINT kClickMessage = 0xA000;

  CSystemTray() = default;
  ~CSystemTray() override;

  // Makes the hidden tray window and adds the icon (unless hidden on an
  // older shell). False on a shell older than version 4, or when the icon
  // could not be added.
  BOOL Create(HWND parent, UINT callbackMessage, const char* tip, HICON icon, UINT iconId,
              BOOL hidden = FALSE, const char* balloonText = nullptr, const char* balloonTitle = nullptr,
              DWORD balloonIconFlags = 0, UINT balloonSeconds = 10);

  BOOL RemoveIcon();
  BOOL HideIcon();
  BOOL SetIcon(HICON icon);
  // The shell's balloon over the icon; a click on it restores the target
  // and posts the action (none: the click does nothing more).
  BOOL ShowBalloon(const char* text, const char* title, DWORD iconFlags, const ClickAction* action,
                   UINT seconds);

  void MinimiseToTray(HWND window);
  void MaximiseFromTray(HWND window);

  // The window that gets the menu's commands and the click message; the
  // parent given to Create when none was set.
  void SetTargetWnd(HWND target) { m_target = target; }
  HWND GetTargetWnd() const;
  void SetMenuDefaultItem(UINT item, BOOL byPosition) {
    m_defaultItem = item;
    m_defaultByPosition = byPosition;
  }

  // The callback message's handling (the main window passes its own on).
  virtual LRESULT OnTrayNotification(WPARAM wp, LPARAM lp);

  bool IsEnabled() const { return m_enabled != 0; }
  bool IsHidden() const { return m_hidden != 0; }
  bool IsRemoved() const { return m_removed != 0; }
  bool IsMainWindowVisible() const { return m_mainWindowVisible != 0; }
  const NOTIFYICONDATAA& Record() const { return m_nid; }
  const ClickAction& GetClickAction() const { return m_clickAction; }

protected:
  // Lets a derived tray change the tray menu before it is shown.
  virtual void CustomizeMenu(HMENU menu) { (void)menu; }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  BOOL Notify(DWORD message);
  void AddAgainWhenPending();
  bool HideMainIcon() const;

  NOTIFYICONDATAA m_nid = {};
  ClickAction m_clickAction;
  BOOL m_enabled = FALSE;
  BOOL m_hidden = TRUE;
  BOOL m_removed = TRUE;
  BOOL m_showIconPending = FALSE;
  BOOL m_newerShell = FALSE;
  HWND m_target = nullptr;
  HWND m_parent = nullptr;
  BOOL m_mainWindowVisible = FALSE;
  BOOL m_restoreMaximised = TRUE;
  UINT m_defaultItem = 0;
  BOOL m_defaultByPosition = TRUE;
  UINT m_createFlags = 0;
};
