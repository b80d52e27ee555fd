// The web browser control as the browser page uses it: navigation calls, the
// shown address, and the three events the page follows. The program's own
// control is CWebBrowser2 (the system's WebBrowser ActiveX control); tests
// install a factory that makes a recording stand-in. UI thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/Win.h"

// What the control tells the page.
class IBrowserEvents {
public:
  virtual ~IBrowserEvents() = default;
  virtual void OnBeforeNavigate2() = 0;                              // event 250
  virtual void OnDocumentComplete() = 0;                             // event 259
  virtual void OnCommandStateChange(long command, bool enable) = 0;  // event 105
};

class IBrowserControl {
public:
  virtual ~IBrowserControl() = default;
  // Creates the control as a child window (id) of parent. False when the
  // platform cannot make it or cannot show pages with it.
  virtual bool Create(HWND parent, const RECT& rect, int id, IBrowserEvents* events) = 0;
  virtual HWND Window() const = 0;
  virtual void GoBack() = 0;                          // dispatch id 100
  virtual void GoForward() = 0;                       // 101
  virtual void Navigate(const std::string& url) = 0;  // 104
  virtual void Refresh() = 0;                         // -550
  virtual void Stop() = 0;                            // 106
  virtual std::string GetLocationUrl() = 0;           // property 211
  virtual void Move(const RECT& rect) = 0;
  virtual void Focus() = 0;
  virtual void Destroy() = 0;
};

using BrowserControlFactory = std::function<std::unique_ptr<IBrowserControl>()>;
// Replaces the control the browser page makes (null: the system's).
void SetBrowserControlFactory(BrowserControlFactory factory);
std::unique_ptr<IBrowserControl> MakeBrowserControl();
