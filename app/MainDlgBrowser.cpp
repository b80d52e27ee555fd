// The main window's integrated browser pane: made with the main window when
// the platform can show pages, and the program-wide hook through which
// OpenInBrowser hands addresses to it (WM_APP+1 code 32) while the option
// "UseIntBrowser" is on. Without the pane every page opens in the system
// browser and the browser commands stay disabled.
#include "app/MainDlg.h"
#include "base/UiMessage.h"
#include "settings/AppSettings.h"
#include "system/ServiceOptions.h"

namespace {

bool ShowInBrowserPane(const char* address) {
  CMainDlg* main = GetMainDlg();
  if (main == nullptr || !GetAppSettings().UseIntBrowser || !IsBrowsableAddress(address)) return false;
  CBrowserPage* page = main->GetBrowserPage();
  if (page == nullptr || page->m_hWnd == nullptr) return false;
  CUiMessage message;
  return SendUiMessageTo(&message, page->m_hWnd, kBrowserShowAddress, const_cast<char*>(address), 0) != 0;
}

}  // namespace

void CMainDlg::CreateBrowserPane() {
  auto page = std::make_unique<CBrowserPage>(m_hWnd);
  if (page->CreatePage(m_hWnd)) m_browserPage = std::move(page);
  GetServiceOptions().ShowInOwnBrowser = &ShowInBrowserPane;
}
