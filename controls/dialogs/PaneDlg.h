// CPaneDlg: the base of the main window's side panes, dialogs opened from a
// drop-down button. Closing a pane hides it and tells its owner.
#pragma once
#include "base/ReceiverDialog.h"

// Sent by a pane that closes: wParam kPaneClosedCode, lParam the pane's window.
constexpr UINT WM_PANE_NOTICE = WM_APP + 22;
constexpr WPARAM kPaneClosedCode = 8;

class CPaneDlg : public CReceiverDialog {
public:
  explicit CPaneDlg(UINT templateId = 0, HWND parent = nullptr) : CReceiverDialog(templateId, parent) {}

  virtual void ShowPane(int show) { (void)show; }
  // The screen rectangle of the button that opens the pane.
  virtual void ShowPaneAt(int left, int top, int right, int bottom) {
    (void)left;
    (void)top;
    (void)right;
    (void)bottom;
  }
  // Keeps the flags and the owner; derived panes then create their window.
  virtual bool CreatePane(CWnd* owner, DWORD flags) {
    m_paneFlags = flags;
    m_owner = owner != nullptr ? owner->m_hWnd : nullptr;
    return true;
  }
  // Lets the pane paint the face of the button that opens it.
  virtual void DrawButtonFace(const RECT& face, const RECT& item, DRAWITEMSTRUCT* dis) {
    (void)face;
    (void)item;
    (void)dis;
  }
  virtual void ClosePane() {
    ShowWindow(SW_HIDE);
    HWND to = ::GetWindow(m_hWnd, GW_OWNER);
    if (to == nullptr) to = m_owner;
    if (to == nullptr) to = ::GetParent(m_hWnd);
    if (to != nullptr) ::SendMessageA(to, WM_PANE_NOTICE, kPaneClosedCode, reinterpret_cast<LPARAM>(m_hWnd));
  }
  DWORD GetPaneFlags() const { return m_paneFlags; }
  HWND GetOwnerWindow() const { return m_owner; }

protected:
  DWORD m_paneFlags = 0;
  HWND m_owner = nullptr;
};
