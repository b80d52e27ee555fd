// The main window's integrated browser pane: made the first time it is
// asked for (its pane command, or a page handed to it), so that a start
// that never shows it does not load the HTML engine; and the program-wide
// hook through which OpenInBrowser hands addresses to it (WM_APP+1 code 32)
// while the option "UseIntBrowser" is on. When the platform cannot show
// pages every page opens in the system browser and the browser commands
// are disabled from then on.
#include "app/program/MainDlg.h"
#include "base/UiMessage.h"
#include "settings/AppSettings.h"
#include "system/ServiceOptions.h"

namespace {

bool ShowInBrowserPane(const char* address) {
  CMainDlg* main = GetMainDlg();
  if (main == nullptr || !GetAppSettings().UseIntBrowser || !IsBrowsableAddress(address)) return false;
  CBrowserPage* page = main->EnsureBrowserPane();
  if (page == nullptr || page->m_hWnd == nullptr) return false;
  CUiMessage message;
  return SendUiMessageTo(&message, page->m_hWnd, kBrowserShowAddress, const_cast<char*>(address), 0) != 0;
}

}  // namespace

void CMainDlg::InstallBrowserHook() {
  GetServiceOptions().ShowInOwnBrowser = &ShowInBrowserPane;
}

CBrowserPage* CMainDlg::EnsureBrowserPane() {
  if (m_browserPage != nullptr) return m_browserPage.get();
  if (m_browserUnavailable || m_hWnd == nullptr) return nullptr;
  auto page = std::make_unique<CBrowserPage>(m_hWnd);
  if (page->CreatePage(m_hWnd)) {
    m_browserPage = std::move(page);
  } else {
    // Tried once: without a control that shows pages the commands go grey.
    m_browserUnavailable = 1;
    ApplyBrowserAvailability();
  }
  return m_browserPage.get();
}

bool CMainDlg::IsBrowserAvailable() const {
  return m_browserPage != nullptr || !m_browserUnavailable;
}
