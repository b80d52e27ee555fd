#include "features/options/SettingProxyPage.h"

#include "base/RequestCodes.h"
#include "base/SafeText.h"
#include "engine/executor/EbayWorker.h"
#include "engine/executor/OtherOperations.h"
#include "engine/http/HttpStream.h"
#include "features/options/OptionsServices.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ConnectionOptions.h"
#include "site/EbayHosts.h"
#include "system/StringResource.h"

namespace {
struct ProxyKind {
  const char* Text;
  int Value;  // libcurl's proxy type
};
constexpr ProxyKind kProxyKinds[] = {{"HTTP", 0}, {"SOCKS 5", 5}, {"SOCKS 4", 4}};
constexpr int kSocks4 = 4;
// Posted by the connection test's thread when it has ended.
constexpr UINT kConnectionTestDone = WM_APP + 71;
// The fields' ranges: a larger number is held at the end, never wrapped;
// a day's time-out still leaves the sign-in wait room to add its extra.
constexpr int kMaxPort = 65535;
constexpr int kMaxTimeoutSeconds = 86400;
// Fills the connection fields once lock #5 is free.
constexpr UINT_PTR kConnectionRetryTimer = 71;
constexpr UINT kConnectionRetryMs = 250;
}  // namespace

CDlgSettingProxyPage::CDlgSettingProxyPage() : CSettingPage(IDD_OPT_PROXY) {}

bool CDlgSettingProxyPage::OnInitDialog() {
  CAppSettings& s = *m_settings;
  AttachFilterEdits({IDC_OPT_PROXY_NAME, IDC_OPT_PROXY_PORT, IDC_OPT_HTTP_TIMEOUT});
  HWND kinds = GetDlgItem(IDC_OPT_PROXY_TYPE);
  for (const ProxyKind& kind : kProxyKinds) {
    LRESULT at = ::SendMessageA(kinds, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind.Text));
    ::SendMessageA(kinds, CB_SETITEMDATA, static_cast<WPARAM>(at), kind.Value);
  }
  ::SendMessageA(GetDlgItem(IDC_OPT_PROXY_NAME), EM_LIMITTEXT, sizeof(AppOptions::ProxyName) - 1, 0);
  // The workers read these too: one copy, taken whole under their lock.
  // While another thread holds it the fields wait, greyed, and are filled
  // once it is free; the page never waits for it here.
  ShowConnectionOptions();
  SetCheck(IDC_OPT_NEW_PAGE, s.OpenInNewPage ? BST_CHECKED : BST_UNCHECKED);
  SetCheck(IDC_OPT_INT_BROWSER, s.UseIntBrowser ? BST_CHECKED : BST_UNCHECKED);
  std::string home = s.HomePage;
  s.GetSiteHomeHost(home);
  ::SendMessageA(GetDlgItem(IDC_OPT_HOME_PAGE), EM_LIMITTEXT, sizeof(s.HomePage) - 1, 0);
  SetText(IDC_OPT_HOME_PAGE, home.c_str());
  SetCheck(IDC_OPT_IE_LOGIN, s.IEAutoLogin ? BST_CHECKED : BST_UNCHECKED);
  AddTip(IDC_OPT_IE_LOGIN, "Signs in default user in browser automatically");
  return true;
}

bool CDlgSettingProxyPage::ShowConnectionOptions() {
  ConnectionOptions connection;
  m_connectionShown = TryCopyConnectionOptions(*m_settings, &connection);
  for (int id : {IDC_OPT_USE_PROXY, IDC_OPT_HTTP_TIMEOUT, IDC_OPT_IE_PROXY}) Enable(id, m_connectionShown);
  if (!m_connectionShown) {
    for (int id : {IDC_OPT_PROXY_NAME, IDC_OPT_PROXY_PORT, IDC_OPT_PROXY_TYPE}) Enable(id, FALSE);
    ::SetTimer(m_hWnd, kConnectionRetryTimer, kConnectionRetryMs, nullptr);
    return false;
  }
  ::KillTimer(m_hWnd, kConnectionRetryTimer);
  SetInt(IDC_OPT_PROXY_PORT, connection.ProxyPort);
  SetText(IDC_OPT_PROXY_NAME, connection.ProxyName.c_str());
  SetCheck(IDC_OPT_USE_PROXY, connection.UseProxy == 1 ? BST_CHECKED : BST_UNCHECKED);
  if (connection.ProxyType == -1)
    ::SendMessageA(GetDlgItem(IDC_OPT_PROXY_TYPE), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  else
    SelectComboData(IDC_OPT_PROXY_TYPE, connection.ProxyType);
  EnableProxyFields();
  if (connection.HTTPTimeOut != 0) SetInt(IDC_OPT_HTTP_TIMEOUT, connection.HTTPTimeOut);
  return true;
}

void CDlgSettingProxyPage::EnableProxyFields() {
  BOOL on = GetCheck(IDC_OPT_USE_PROXY) == BST_CHECKED;
  Enable(IDC_OPT_PROXY_NAME, on);
  Enable(IDC_OPT_PROXY_PORT, on);
  Enable(IDC_OPT_PROXY_TYPE, on);
}

int CDlgSettingProxyPage::TakeSystemProxy() {
  std::string name;
  int port = 0, type = 0;
  if (!m_settings->GetIeProxy(name, port, type)) return 0;
  SetInt(IDC_OPT_PROXY_PORT, port);
  SetText(IDC_OPT_PROXY_NAME, name.c_str());
  SetCheck(IDC_OPT_USE_PROXY, BST_CHECKED);
  SelectComboData(IDC_OPT_PROXY_TYPE, type == kSocks4 ? kSocks4 : 0);
  EnableProxyFields();
  return 1;
}

// What the test's thread reads and writes; shared with the page, which may
// be closed before the test ends.
struct CDlgSettingProxyPage::ConnectionTest {
  CProxyTestInfo info;
  int result = 0;
};

bool CDlgSettingProxyPage::TestConnection() {
  if (IsTestingConnection()) return false;
  // The values on the page, not the saved ones.
  auto test = std::make_shared<ConnectionTest>();
  test->info.Url = EbayHostAddress(kHostMain, "/");
  test->info.UseProxy = GetCheck(IDC_OPT_USE_PROXY) == BST_CHECKED ? 1 : 0;
  test->info.ProxyHost = GetText(IDC_OPT_PROXY_NAME);
  test->info.Port = GetInt(IDC_OPT_PROXY_PORT, 0, kMaxPort);
  test->info.ProxyType = static_cast<int>(GetComboData(IDC_OPT_PROXY_TYPE, 0));
  // The settings object outlives every page (the program's own, or the
  // one the options sheet was opened on).
  CAppSettings* settings = m_settings;
  const bool started = m_test.Start(m_hWnd, kConnectionTestDone, 0, 0, [test, settings] {
    CEbayWorker worker(-1, nullptr, settings);
    test->result = worker.ExecuteRequest(nullptr, kRequestTestConnection, &test->info, 0, 0, 0);
  });
  if (!started) return false;
  m_running = test;
  m_testPending = true;
  m_testButtonText = GetText(IDC_OPT_TEST_CONNECTION);
  SetText(IDC_OPT_TEST_CONNECTION, "Testing...");
  Enable(IDC_OPT_TEST_CONNECTION, FALSE);
  return true;
}

void CDlgSettingProxyPage::ShowTestResult() {
  if (m_running == nullptr) return;
  const int result = m_running->result;
  m_running.reset();
  m_testPending = false;
  m_lastTestResult = result;
  SetText(IDC_OPT_TEST_CONNECTION, m_testButtonText.c_str());
  Enable(IDC_OPT_TEST_CONNECTION, TRUE);
  if (result == 0) {
    OptionsMessage(m_hWnd, LoadStringResource(IDS_TEST_CONNECTION_OK), MB_OK | MB_ICONINFORMATION);
  } else {
    char text[512] = "";
    FormatCommError(result, text, sizeof(text));
    if (!text[0]) SafeFormat(text, sizeof(text), "Connection test failed (%d)", result);
    OptionsMessage(m_hWnd, text, MB_OK | MB_ICONERROR);
  }
}

bool CDlgSettingProxyPage::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == kConnectionTestDone) {
    ShowTestResult();
    *result = 0;
    return true;
  }
  return CSettingPage::OnMessage(msg, wp, lp, result);
}

bool CDlgSettingProxyPage::OnTimer(UINT_PTR id) {
  if (id != kConnectionRetryTimer) return CSettingPage::OnTimer(id);
  ShowConnectionOptions();
  return true;
}

bool CDlgSettingProxyPage::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (code != BN_CLICKED) return CSettingPage::OnCommand(id, code, ctrl);
  switch (id) {
    case IDC_OPT_USE_PROXY:
      EnableProxyFields();
      SetModified();
      return true;
    case IDC_OPT_IE_PROXY: TakeSystemProxy(); return true;
    case IDC_OPT_TEST_CONNECTION: TestConnection(); return true;
    case IDC_OPT_HOME_DEFAULT: {
      std::string home;
      m_settings->GetSiteHomeHost(home);
      SetText(IDC_OPT_HOME_PAGE, home.c_str());
      return true;
    }
    case IDC_OPT_HOME_BLANK: SetText(IDC_OPT_HOME_PAGE, "about:blank"); return true;
    default: return CSettingPage::OnCommand(id, code, ctrl);
  }
}

BOOL CDlgSettingProxyPage::SaveToSettings() {
  CAppSettings& s = *m_settings;
  // The workers copy these at every request: they change whole, under the
  // settings' lock.
  ConnectionOptions connection;
  connection.ProxyPort = GetInt(IDC_OPT_PROXY_PORT, 0, kMaxPort);
  connection.ProxyName = GetText(IDC_OPT_PROXY_NAME);
  connection.UseProxy = GetCheck(IDC_OPT_USE_PROXY) == BST_CHECKED ? 1 : 0;
  connection.HTTPTimeOut = GetInt(IDC_OPT_HTTP_TIMEOUT, 0, kMaxTimeoutSeconds);
  connection.ProxyType = static_cast<int>(GetComboData(IDC_OPT_PROXY_TYPE, -1));
  if (connection.UseProxy && connection.ProxyType == -1) connection.ProxyType = 0;
  // Fields that were never filled (the options were in use all the time the
  // page was open) change nothing. A set that cannot have the lock within
  // its bound changes nothing of this page, which says so and keeps the
  // dialog open for another OK.
  if (m_connectionShown && !SetConnectionOptions(s, connection)) {
    OptionsMessage(m_hWnd,
                   "The connection settings are in use by another task just now: nothing on the Internet "
                   "page was changed. Please press OK again.",
                   MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  s.OpenInNewPage = GetCheck(IDC_OPT_NEW_PAGE) == BST_CHECKED ? 1 : 0;
  s.UseIntBrowser = GetCheck(IDC_OPT_INT_BROWSER) == BST_CHECKED ? 1 : 0;
  std::string home = GetText(IDC_OPT_HOME_PAGE);
  s.GetSiteHomeHost(home);
  SafeFormat(s.HomePage, sizeof(s.HomePage), "%s", home.c_str());
  s.IEAutoLogin = GetCheck(IDC_OPT_IE_LOGIN) == BST_CHECKED ? 1 : 0;
  return TRUE;
}
