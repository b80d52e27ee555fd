/*
 * Fills the About box with the program name and file version from resources, and shows the web
 * address as an HTML link, or as plain text when the link control cannot be attached. Closes the
 * box as cancelled on WM_ABOUT_CLOSE. CHandStatic keeps a hand cursor over its window, using the
 * resource cursor or the system one.
 */
#include "app/program/AboutDlg.h"

#include "system/FileVersionInfo.h"
#include "base/SafeText.h"
#include "resources/resource.h"

std::string FormatAboutVersion(const char* appName, const char* version) {
  char text[256];
  // Null arguments become empty strings; a name "N" with no version gives "N version ".
  SafeFormat(text, sizeof(text), "%s version %s", appName != nullptr ? appName : "",
             version != nullptr ? version : "");
  return text;
}

std::string FormatAboutLink(const char* address) {
  char text[1024];
  SafeFormat(text, sizeof(text), "<a href='%s'><b>%s</b></a>", address, address);
  return text;
}

CAboutDlg::CAboutDlg(HWND parent) : CDialog(IDD_ABOUT, parent) {}

bool CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  std::string version;
  GetProgramVersion("FILEVERSION", version);
  // Zeroed so that a failed LoadStringA leaves an empty name rather than garbage.
  char name[128] = {};
  ::LoadStringA(GetResourceInstance(), IDS_APP_NAME, name, sizeof(name));
  SetDlgItemText(IDC_ABOUT_VERSION, FormatAboutVersion(name, version.c_str()).c_str());
  char address[512] = {};
  ::LoadStringA(GetResourceInstance(), IDS_WEBSITE_URL, address, sizeof(address));
  m_linkTop.SubclassDlgItem(m_hWnd, IDC_ABOUT_LINK_TOP);
  m_linkBottom.SubclassDlgItem(m_hWnd, IDC_ABOUT_LINK_BOTTOM);
  // If the label cannot be subclassed, the plain address is still shown.
  if (m_website.SubclassDlgItem(m_hWnd, IDC_ABOUT_WEBSITE))
    m_website.SetHtmlText(FormatAboutLink(address).c_str());
  else
    SetDlgItemText(IDC_ABOUT_WEBSITE, address);
  return true;
}

bool CAboutDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_ABOUT_CLOSE) {
    OnCancel();
    *result = 0;
    return true;
  }
  return CDialog::OnMessage(msg, wp, lp, result);
}

CHandStatic::CHandStatic() {
  m_cursor = ::LoadCursorA(GetResourceInstance(), MAKEINTRESOURCEA(IDC_HAND_CURSOR));
  if (m_cursor == nullptr) {
    m_cursor = ::LoadCursorA(nullptr, IDC_HAND);
    // The system cursor is shared, so the destructor must not destroy it; only the resource cursor
    // is destroyed.
    m_shared = true;
  }
}

CHandStatic::~CHandStatic() {
  if (m_cursor != nullptr && !m_shared) ::DestroyCursor(m_cursor);
}

LRESULT CHandStatic::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MOUSEMOVE) {
    // Default handling runs first, and the cursor is set afterwards so that it is the one left
    // showing.
    const LRESULT result = CWnd::WindowProc(msg, wp, lp);
    ::SetCursor(m_cursor);
    return result;
  }
  if (msg == WM_SETCURSOR) {
    ::SetCursor(m_cursor);
    // Returning TRUE stops Windows from setting the class cursor afterwards.
    return TRUE;
  }
  return CWnd::WindowProc(msg, wp, lp);
}
