/*
 * Sets the main dialog's big and small title-bar icons from one icon resource as the dialog opens.
 */
#include "app/MainDlg.h"

bool CMainDlg::OnInitDialog() {
  HICON icon = ::LoadIconA(GetResourceInstance(), MAKEINTRESOURCEA(IDI_MAIN));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  return true;
}
