/*
 * Loads the rich edit library when the dialog is constructed and streams the licence resource into
 * the dialog's rich edit when it opens. Print prints the control's text under the window caption,
 * and the print button calls it.
 */
#include "features/RichTextViewDlg.h"

#include "features/RtfDocument.h"
#include "resources/resource.h"

CRichTextViewDlg::CRichTextViewDlg(HWND parent) : CDialog(IDD_RICHTEXT_VIEW, parent) {
  LoadRichEditLibrary();
}

bool CRichTextViewDlg::OnInitDialog() {
  StreamRtfResource(GetDlgItem(IDC_RICHTEXT), IDR_TXT_LICENSE);
  return true;
}

int CRichTextViewDlg::Print() {
  char caption[128] = "";
  ::GetWindowTextA(m_hWnd, caption, sizeof(caption));
  return PrintRichEdit(GetDlgItem(IDC_RICHTEXT), caption);
}

bool CRichTextViewDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (id == IDC_RICHTEXT_PRINT && code == BN_CLICKED) {
    Print();
    return true;
  }
  return CDialog::OnCommand(id, code, ctrl);
}
