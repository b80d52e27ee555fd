// CDialog: a dialog made from a resource template, modal (DoModal) or
// modeless (Create). Messages arrive at DialogProc, which hands the common
// ones to the virtual On... handlers; a handler returns whether it handled
// the message.
#pragma once
#include "framework/Wnd.h"

class CDialog : public CWnd {
public:
  explicit CDialog(UINT templateId = 0, HWND parent = nullptr) : m_templateId(templateId), m_parent(parent) {}

  // Runs the dialog's own modal loop; returns the code passed to EndDialog,
  // or -1 when the dialog could not be created.
  virtual INT_PTR DoModal();
  // Creates the dialog modeless; true on success.
  bool Create(UINT templateId = 0, HWND parent = nullptr);
  void EndDialog(INT_PTR result);
  bool IsModal() const { return m_modal; }
  UINT GetTemplateId() const { return m_templateId; }
  // A template in memory used instead of the resource (kept by the caller).
  void SetTemplate(const DLGTEMPLATE* tmpl) { m_templatePtr = tmpl; }

  void SetDlgItemText(int id, const char* text) const { ::SetDlgItemTextA(m_hWnd, id, text); }
  void SetDlgItemInt(int id, int value, bool isSigned = true) const {
    ::SetDlgItemInt(m_hWnd, id, value, isSigned);
  }
  int GetDlgItemInt(int id, BOOL* ok = nullptr, bool isSigned = true) const {
    return static_cast<int>(::GetDlgItemInt(m_hWnd, id, ok, isSigned));
  }
  UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
  void CheckDlgButton(int id, UINT state) const { ::CheckDlgButton(m_hWnd, id, state); }

  // A modeless dialog's keys (Tab, Enter, Escape, mnemonics) go through the
  // dialog manager here: the loop that runs it, the application's or another
  // dialog's modal loop, does that only for its own dialog.
  bool PreTranslateMessage(MSG* msg) override;

protected:
  // Return true to let the system set the focus.
  virtual bool OnInitDialog() { return true; }
  virtual bool OnCommand(WORD id, WORD code, HWND ctrl);
  virtual bool OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) {
    (void)id;
    (void)hdr;
    (void)result;
    return false;
  }
  virtual bool OnTimer(UINT_PTR id) {
    (void)id;
    return false;
  }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  virtual void OnClose() { OnCancel(); }
  virtual void OnDestroy() {}
  // Any other message; set *result and return true when handled.
  virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    (void)msg;
    (void)wp;
    (void)lp;
    (void)result;
    return false;
  }

  virtual INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp);

  UINT m_templateId;
  HWND m_parent;
  const DLGTEMPLATE* m_templatePtr = nullptr;

  static INT_PTR CALLBACK StaticDialogProc(HWND, UINT, WPARAM, LPARAM);

private:
  bool m_modal = false;
};
