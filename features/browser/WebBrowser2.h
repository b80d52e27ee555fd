// CWebBrowser2: the system's WebBrowser ActiveX control
// ({8856F961-340A-11D0-A96B-00C04FD705A2}) hosted in a small window of its
// own (control id 1411), driven through its dispatch interface, with its
// events 250, 259 and 105 passed on. Creation fails, and the object stays
// unusable, when the control or the HTML engine it shows pages with is not
// installed (Wine without its Gecko package). UI thread only.
#pragma once
#include "features/browser/BrowserControl.h"

class CWebBrowser2 : public IBrowserControl {
public:
  CWebBrowser2();
  ~CWebBrowser2() override;

  bool Create(HWND parent, const RECT& rect, int id, IBrowserEvents* events) override;
  HWND Window() const override { return m_window; }
  void GoBack() override;
  void GoForward() override;
  void Navigate(const std::string& url) override;
  void Refresh() override;
  void Stop() override;
  std::string GetLocationUrl() override;
  void Move(const RECT& rect) override;
  void Focus() override;
  void Destroy() override;

  // Whether the platform can show pages: the HTML engine can be made.
  static bool IsHtmlEngineAvailable();

private:
  struct Host;
  void Invoke(long dispatchId, WORD flags, void* arguments, void* result);

  HWND m_window = nullptr;
  Host* m_host = nullptr;
};
