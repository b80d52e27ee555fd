/*
 * Page helpers that enable or show groups of controls. Apply and OK call the sheet's hook only
 * when this page is the sheet's active page, so inactive pages never trigger it.
 */
#include "controls/dialogs/ResizablePage.h"
#include "controls/dialogs/ResizableSheet.h"
#include "controls/dialogs/WindowHelpers.h"

void CBasePropertyPage::EnableControls(BOOL enable) {
  EnableChildControls(m_hWnd, enable);
}

void CBasePropertyPage::EnableControl(HWND control, BOOL enable) {
  ::EnableControl(control, enable);
}

void CBasePropertyPage::ShowControls(const UINT* ids, BOOL show) {
  // A null list does nothing, a zero id ends the list, and ids with no control are skipped.
  for (; ids != nullptr && *ids != 0; ++ids) {
    HWND c = GetDlgItem(static_cast<int>(*ids));
    if (c == nullptr) continue;
    ::ShowWindow(c, show ? SW_SHOW : SW_HIDE);
    ::EnableWindow(c, show);
  }
}

BOOL CBasePropertyPage::OnApply() {
  auto* sheet = dynamic_cast<CBasePropertySheet*>(GetSheet());
  if (sheet != nullptr && sheet->GetActivePage() == this) sheet->OnApplyHook();
  return TRUE;
}

void CBasePropertyPage::OnOK() {
  auto* sheet = dynamic_cast<CBasePropertySheet*>(GetSheet());
  if (sheet != nullptr && sheet->GetActivePage() == this) sheet->OnApplyHook();
  CResizablePage::OnOK();
}
