#include "tests/app/program/StandInBrowser.h"

#include <memory>

namespace {
class CStandInBrowser : public IBrowserControl {
public:
  ~CStandInBrowser() override { Destroy(); }
  // Counts each attempt before checking canCreate, so refused ones count too; the control id
  // travels as the child's HMENU.
  bool Create(HWND parent, const RECT& rect, int id, IBrowserEvents*) override {
    ++GetStandInBrowserState().creations;
    if (!GetStandInBrowserState().canCreate) return false;
    m_window = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    return m_window != nullptr;
  }
  HWND Window() const override { return m_window; }
  void GoBack() override {}
  void GoForward() override {}
  void Navigate(const std::string& url) override { GetStandInBrowserState().navigated.push_back(url); }
  void Refresh() override {}
  void Stop() override {}
  std::string GetLocationUrl() override { return GetStandInBrowserState().location; }
  void Move(const RECT&) override {}
  void Focus() override {
    ++GetStandInBrowserState().focused;
    if (m_window != nullptr) ::SetFocus(m_window);
  }
  // Nulling the handle makes the destructor's second call do nothing.
  void Destroy() override {
    if (m_window != nullptr) ::DestroyWindow(m_window);
    m_window = nullptr;
  }

private:
  HWND m_window = nullptr;
};
}  // namespace

StandInBrowserState& GetStandInBrowserState() {
  static StandInBrowserState state;
  return state;
}

void UseStandInBrowser() {
  SetBrowserControlFactory([] { return std::make_unique<CStandInBrowser>(); });
}
