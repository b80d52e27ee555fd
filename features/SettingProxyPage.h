// CDlgSettingProxyPage: the options' "Internet" page: the proxy server of
// every request (with a copy of the system's proxy setting and a connection
// test of the values on the page), the request time-out and the program's
// browser options. Never refuses a value.
#pragma once
#include "features/SettingPage.h"

class CDlgSettingProxyPage : public CSettingPage {
public:
  CDlgSettingProxyPage();
  BOOL SaveToSettings() override;

  // The connection test with the page's values: 0 or the request's result
  // code; the user is told the outcome.
  int TestConnection();
  // Copies the system proxy onto the page; 0 when none is configured.
  int TakeSystemProxy();

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;

private:
  void EnableProxyFields();
};
