#include "features/options/RichTextViewDlg.h"

#include "features/options/OptionsServices.h"
#include "features/options/RtfDocument.h"
#include "resources/resource.h"

CRichTextViewDlg::CRichTextViewDlg(HWND parent) : CDialog(IDD_RICHTEXT_VIEW, parent) {
  LoadRichEditLibrary();
}

bool CRichTextViewDlg::OnInitDialog() {
  m_text.SubclassWindow(GetDlgItem(IDC_RICHTEXT));
  StreamRtfResource(m_text.m_hWnd, IDR_TXT_LICENSE);
  // The document opens at its start with nothing selected: the focus goes to
  // OK, not to the text, which the dialog manager would select whole.
  m_text.SendMessage(EM_SETSEL, 0, 0);
  m_text.SendMessage(EM_SCROLLCARET);
  m_text.SendMessage(WM_VSCROLL, SB_TOP);
  ::SetFocus(GetDlgItem(IDOK));
  return false;
}

bool CRichTextViewDlg::Print() {
  if (!HasDefaultPrinter()) {
    OptionsMessage(m_hWnd, "No printer is installed.", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  char caption[128] = "";
  ::GetWindowTextA(m_hWnd, caption, sizeof(caption));
  return m_text.Print(caption, TRUE);
}

bool CRichTextViewDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (id == IDC_RICHTEXT_PRINT && code == BN_CLICKED) {
    Print();
    return true;
  }
  return CDialog::OnCommand(id, code, ctrl);
}
