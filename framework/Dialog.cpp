#include "framework/Dialog.h"

#include <string>

#include "framework/GreyedCaption.h"
#include "framework/UiWaitGuard.h"

INT_PTR CDialog::DoModal() {
  const CModalOpening opening(("the dialog " + std::to_string(m_templateId)).c_str());
  m_modal = true;
  INT_PTR r = m_templatePtr != nullptr
                  ? ::DialogBoxIndirectParamA(GetResourceInstance(), m_templatePtr, m_parent,
                                              &CDialog::StaticDialogProc, reinterpret_cast<LPARAM>(this))
                  : ::DialogBoxParamA(GetResourceInstance(), MAKEINTRESOURCEA(m_templateId), m_parent,
                                      &CDialog::StaticDialogProc, reinterpret_cast<LPARAM>(this));
  m_modal = false;
  return r;
}

bool CDialog::Create(UINT templateId, HWND parent) {
  if (templateId != 0) m_templateId = templateId;
  if (parent != nullptr) m_parent = parent;
  m_modal = false;
  if (m_templatePtr != nullptr)
    return ::CreateDialogIndirectParamA(GetResourceInstance(), m_templatePtr, m_parent,
                                        &CDialog::StaticDialogProc,
                                        reinterpret_cast<LPARAM>(this)) != nullptr;
  return ::CreateDialogParamA(GetResourceInstance(), MAKEINTRESOURCEA(m_templateId), m_parent,
                              &CDialog::StaticDialogProc, reinterpret_cast<LPARAM>(this)) != nullptr;
}

bool CDialog::PreTranslateMessage(MSG* msg) {
  // IsDialogMessage runs the message-filter hook, which walks back here:
  // the inner call must leave the message to the dialog manager.
  static thread_local bool inside = false;
  if (m_modal || inside || m_hWnd == nullptr || msg == nullptr) return false;
  // A child dialog (a pane, a sheet's page) leaves its keys to the window it sits in.
  if (::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD) return false;
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return false;
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return false;
  inside = true;
  const bool handled = ::IsDialogMessageA(m_hWnd, msg) != FALSE;
  inside = false;
  return handled;
}

void CDialog::EndDialog(INT_PTR result) {
  if (m_hWnd == nullptr) return;
  if (m_modal)
    ::EndDialog(m_hWnd, result);
  else
    ::DestroyWindow(m_hWnd);
}

bool CDialog::OnCommand(WORD id, WORD code, HWND ctrl) {
  (void)code;
  (void)ctrl;
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

INT_PTR CDialog::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (ReflectChildMessage(msg, wp, lp, &result)) {
    // A colour message answers with the brush itself; the rest through the
    // dialog's message result.
    if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) return static_cast<INT_PTR>(result);
    ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
  }
  switch (msg) {
    case WM_INITDIALOG:
      // Before the dialog's own set-up, which may subclass buttons itself.
      KeepGreyedCaptionsWhole(m_hWnd);
      return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND: return OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)) ? TRUE : FALSE;
    case WM_NOTIFY:
      if (OnNotify(wp, reinterpret_cast<NMHDR*>(lp), &result)) {
        ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
      }
      return FALSE;
    case WM_TIMER: return OnTimer(wp) ? TRUE : FALSE;
    case WM_CLOSE: OnClose(); return TRUE;
    case WM_DESTROY: OnDestroy(); return FALSE;
    default:
      if (OnMessage(msg, wp, lp, &result)) {
        // A dialog answers a colour message with the brush itself: Windows
        // does not look at the message result for these.
        if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) return static_cast<INT_PTR>(result);
        ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
      }
      return FALSE;
  }
}

INT_PTR CALLBACK CDialog::StaticDialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  CDialog* self = static_cast<CDialog*>(FromHandle(hwnd));
  if (self == nullptr) {
    if (msg != WM_INITDIALOG) return FALSE;
    self = reinterpret_cast<CDialog*>(lp);
    self->Bind(hwnd);
  }
  INT_PTR r = self->DialogProc(msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    self->Unbind();
    self->PostNcDestroy();
  }
  return r;
}
