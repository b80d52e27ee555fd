// The main window's browser pane: made with a browser control that works,
// shown by OpenInBrowser's code 32; when the control cannot be made there
// is no pane, command 1351 is disabled in both pane bars and OpenInBrowser
// hands every page to the system browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/BrowserControl.h"
#include "features/WebBrowser2.h"
#include "settings/AppSettings.h"
#include "system/Browser.h"
#include "system/ServiceOptions.h"
#include "tests/app/MainWindowFixture.h"

namespace {

std::vector<std::string> g_navigated;
std::vector<std::string> g_systemBrowser;
// Read in Create: false makes the control fail to be made, as when no browser control exists.
bool g_canCreate = true;

// A browser control with no page engine: a plain STATIC child with the given rectangle and id, so
// that the pane has a real window, while Navigate only records the URL.
class StandInBrowser : public IBrowserControl {
public:
  ~StandInBrowser() override { Destroy(); }
  bool Create(HWND parent, const RECT& rect, int id, IBrowserEvents*) override {
    if (!g_canCreate) return false;
    m_window = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    return m_window != nullptr;
  }
  HWND Window() const override { return m_window; }
  void GoBack() override {}
  void GoForward() override {}
  void Navigate(const std::string& url) override { g_navigated.push_back(url); }
  void Refresh() override {}
  void Stop() override {}
  std::string GetLocationUrl() override { return std::string(); }
  void Move(const RECT&) override {}
  void Focus() override {}
  void Destroy() override {
    if (m_window != nullptr) ::DestroyWindow(m_window);
    m_window = nullptr;
  }

private:
  HWND m_window = nullptr;
};

// Stands in for the system browser through ServiceOptions, recording the address instead of
// starting anything.
int RecordSystemBrowser(const char* address) {
  g_systemBrowser.push_back(address);
  return 33;
}

class BrowserPaneTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    g_navigated.clear();
    g_systemBrowser.clear();
    g_canCreate = true;
    // The options are copied whole, so that TearDown can put back the real system-browser hook.
    saved = GetServiceOptions();
    GetServiceOptions().OpenInSystemBrowser = &RecordSystemBrowser;
    // Turned on, so that OpenInBrowser tries the pane first.
    GetAppSettings().UseIntBrowser = 1;
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    // Back to the default factory, so that a later test that does not call UseStandIn gets the
    // system's control.
    SetBrowserControlFactory(nullptr);
    GetServiceOptions() = saved;
  }
  // Has effect only when called before Open, since the pane is made as the window opens.
  static void UseStandIn() {
    SetBrowserControlFactory([] { return std::make_unique<StandInBrowser>(); });
  }
  ServiceOptions saved;
};

}  // namespace

TEST_F(BrowserPaneTest, WorkingControlGivesAPaneThatCodeThirtyTwoBringsForward) {
  UseStandIn();
  Open();
  ASSERT_NE(dlg->GetBrowserPage(), nullptr);
  EXPECT_NE(dlg->GetPaneWindow(1351, 0), nullptr);
  EXPECT_TRUE(dlg->Bars().IsEnabled(kBarPaneTop, 1351));
  EXPECT_TRUE(dlg->Bars().IsEnabled(kBarPaneBottom, 1351));
  EXPECT_NE(dlg->GetSecondSel(), 1351);
  EXPECT_EQ(OpenInBrowser("https://www.ebay.com/itm/220000000777", SW_SHOW, 1, 0, 1), 0);
  ASSERT_EQ(g_navigated.size(), 1u);
  EXPECT_EQ(g_navigated[0], "https://www.ebay.com/itm/220000000777");
  EXPECT_TRUE(g_systemBrowser.empty());
  Pump();
  EXPECT_EQ(dlg->GetSecondSel(), 1351);
  EXPECT_TRUE(::IsWindowVisible(dlg->GetPaneWindow(1351, 0)));

  // With the option off the system browser takes it.
  GetAppSettings().UseIntBrowser = 0;
  OpenInBrowser("https://www.ebay.com/itm/2", SW_SHOW, 1, 0, 1);
  EXPECT_EQ(g_navigated.size(), 1u);
  ASSERT_EQ(g_systemBrowser.size(), 1u);
}

TEST_F(BrowserPaneTest, WithoutAControlThereIsNoPaneAndPagesGoToTheSystemBrowser) {
  g_canCreate = false;
  UseStandIn();
  Open();
  EXPECT_EQ(dlg->GetBrowserPage(), nullptr);
  EXPECT_EQ(dlg->GetPaneWindow(1351, 0), nullptr);
  EXPECT_FALSE(dlg->Bars().IsEnabled(kBarPaneTop, 1351));
  EXPECT_FALSE(dlg->Bars().IsEnabled(kBarPaneBottom, 1351));
  EXPECT_FALSE(dlg->IsCommandAvailable(1351));
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, 1351, 0);
  EXPECT_NE(dlg->GetSecondSel(), 1351);
  OpenInBrowser("https://www.ebay.com/itm/220000000778", SW_SHOW, 1, 0, 1);
  ASSERT_EQ(g_systemBrowser.size(), 1u);
  EXPECT_EQ(g_systemBrowser[0], "https://www.ebay.com/itm/220000000778");
  EXPECT_TRUE(g_navigated.empty());
}

TEST_F(BrowserPaneTest, TheSystemsControlWithoutItsHtmlEngineMakesNoPane) {
  // Without UseStandIn the default factory makes the system's control; where its engine exists the
  // pane would be made, so the test only holds elsewhere.
  if (CWebBrowser2::IsHtmlEngineAvailable()) GTEST_SKIP() << "this platform shows pages";
  Open();
  EXPECT_EQ(dlg->GetBrowserPage(), nullptr);
  EXPECT_FALSE(dlg->Bars().IsEnabled(kBarPaneTop, 1351));
  OpenInBrowser("https://www.ebay.com/itm/3", SW_SHOW, 1, 0, 1);
  EXPECT_EQ(g_systemBrowser.size(), 1u);
}
