// CDlgSettingProxyPage: the options' "Internet" page: the proxy server of
// every request (with a copy of the system's proxy setting and a connection
// test of the values on the page), the request time-out and the program's
// browser options. Never refuses a value; its OK changes nothing and keeps
// the dialog open when the connection options stay in use past their wait.
#pragma once
#include <memory>
#include <string>

#include "base/BackgroundTask.h"
#include "features/options/SettingPage.h"

class CDlgSettingProxyPage : public CSettingPage {
public:
  CDlgSettingProxyPage();
  BOOL SaveToSettings() override;

  // Starts the connection test with the page's values on a thread of its
  // own: the page keeps answering, its button reads "Testing..." and stays
  // disabled, and the user is told the outcome when the test ends. False
  // (nothing started) while a test runs.
  bool TestConnection();
  bool IsTestingConnection() const { return m_test.IsRunning() || m_testPending; }
  // The last finished test's result: 0 or the request's result code; -1
  // before any ended.
  int LastTestResult() const { return m_lastTestResult; }
  // Whether the connection fields show the options (false while lock #5
  // has been busy since the page opened; they are filled once it is free).
  bool ConnectionShown() const { return m_connectionShown; }
  // Copies the system proxy onto the page; 0 when none is configured.
  int TakeSystemProxy();

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;

  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  bool OnTimer(UINT_PTR id) override;

private:
  struct ConnectionTest;
  // Fills the connection fields when lock #5 is free now; otherwise greys
  // them and tries again by a timer. True when filled.
  bool ShowConnectionOptions();
  void EnableProxyFields();
  void ShowTestResult();

  CBackgroundTask m_test;
  std::shared_ptr<ConnectionTest> m_running;
  bool m_testPending = false;  // started, result not shown yet
  bool m_connectionShown = false;
  int m_lastTestResult = -1;
  std::string m_testButtonText;
};
