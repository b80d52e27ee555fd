// CBrowserPage: the integrated web browser pane of the main window: an
// address box with its history, back, forward, refresh, stop, home and
// search buttons, a busy animation, and two buttons that hand the shown page
// to the owner: "Add Item(s)" (the page's address as a hand-over record by
// WM_COPYDATA) and "Add" (the owner's command 1375). Other windows show a
// page with WM_APP+1 code 32. The browser control comes from
// MakeBrowserControl; when it cannot be made the page is not made either.
// UI thread only.
#pragma once
#include <memory>
#include <string>

#include "base/ReceiverDialog.h"
#include "features/browser/BrowserControl.h"

// WM_APP+1 codes of the page.
constexpr int kBrowserShowAddress = 32;  // data: the address (char*)
constexpr int kBrowserShown = 33;        // sent to the owner after code 32
constexpr int kBrowserBack = 37;
constexpr int kBrowserForward = 38;

class CBrowserPage : public CReceiverDialog, public IBrowserEvents {
public:
  explicit CBrowserPage(HWND owner);
  ~CBrowserPage() override;

  // Creates the page as a hidden child of parent with its browser control;
  // false, with no window left, when the control cannot be made.
  bool CreatePage(HWND parent);

  void Navigate(const std::string& address);
  std::string GetLocationUrl();
  // The address the page shows: the browser's LocationURL, else the text
  // of the address box.
  std::string ShownAddress();
  IBrowserControl* Browser() const { return m_browser.get(); }
  int GetNavigationCount() const { return m_navigations; }
  // The "HomePage" option; the search page of the current site.
  static std::string HomeAddress();
  static std::string SearchAddress();

  // IBrowserEvents
  void OnBeforeNavigate2() override;
  void OnDocumentComplete() override;
  void OnCommandStateChange(long command, bool enable) override;

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  LRESULT OnUiMessage(int code, void* data, CUiMessage* message) override;
  void OnDestroy() override;
  void OnOK() override;
  void OnCancel() override {}

private:
  void AddToHistory(const std::string& address);
  void ShowBusy(bool on);
  void SendAddItems();
  RECT BrowserRect() const;

  HWND m_owner;
  std::unique_ptr<IBrowserControl> m_browser;
  int m_navigations = 0;
};

// A web address a page may be asked to show: http or https only.
bool IsBrowsableAddress(const char* address);
