// The main window's browser pane: not made at start (no HTML engine is
// loaded for a pane nobody shows); made with a browser control that works
// when it is first asked for, by its pane command or by OpenInBrowser's
// code 32, which also brings it forward; when the control cannot be made
// there is no pane, command 1351 is disabled in both pane bars from then on
// and OpenInBrowser hands every page to the system browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "features/browser/BrowserPage.h"
#include "features/browser/WebBrowser2.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "system/Browser.h"
#include "system/ServiceOptions.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/app/program/StandInBrowser.h"

namespace {

std::vector<std::string> g_systemBrowser;

int RecordSystemBrowser(const char* address) {
  g_systemBrowser.push_back(address);
  return 33;
}

class BrowserPaneTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    g_systemBrowser.clear();
    GetStandInBrowserState() = {};
    saved = GetServiceOptions();
    GetServiceOptions().OpenInSystemBrowser = &RecordSystemBrowser;
    GetAppSettings().UseIntBrowser = 1;
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    SetBrowserControlFactory(nullptr);
    GetServiceOptions() = saved;
  }
  static std::vector<std::string>& Navigated() { return GetStandInBrowserState().navigated; }
  // The window, with pages for the program's own browser (the start loads
  // the option from the settings an earlier test may have saved).
  void OpenWithOwnBrowser() {
    Open();
    GetAppSettings().UseIntBrowser = 1;
  }
  ServiceOptions saved;
};

}  // namespace

// Even with the browser as the saved second pane (the default): no pane
// and no control at start, and no second pane shown.
TEST_F(BrowserPaneTest, NoPaneIsMadeAtStart) {
  UseStandInBrowser();
  WriteProfileIntEx("Views\\MainViewFree", "SecondSel", 1351);
  OpenWithOwnBrowser();
  EXPECT_EQ(GetStandInBrowserState().creations, 0);
  EXPECT_EQ(dlg->GetBrowserPage(), nullptr);
  EXPECT_EQ(dlg->GetPaneWindow(1351, 0), nullptr);
  EXPECT_EQ(dlg->GetSecondSel(), 0);
  // Not known to fail: the command is offered.
  EXPECT_TRUE(dlg->Bars().IsEnabled(kBarPaneTop, 1351));
  EXPECT_TRUE(dlg->Bars().IsEnabled(kBarPaneBottom, 1351));
  EXPECT_TRUE(dlg->IsCommandAvailable(1351));
}

TEST_F(BrowserPaneTest, WorkingControlGivesAPaneThatCodeThirtyTwoBringsForward) {
  UseStandInBrowser();
  OpenWithOwnBrowser();
  ASSERT_EQ(dlg->GetBrowserPage(), nullptr);
  EXPECT_EQ(OpenInBrowser("https://www.ebay.com/itm/220000000777", SW_SHOW, 1, 0, 1), 0);
  ASSERT_NE(dlg->GetBrowserPage(), nullptr);
  EXPECT_NE(dlg->GetPaneWindow(1351, 0), nullptr);
  EXPECT_EQ(GetStandInBrowserState().creations, 1);
  EXPECT_TRUE(dlg->Bars().IsEnabled(kBarPaneTop, 1351));
  EXPECT_TRUE(dlg->Bars().IsEnabled(kBarPaneBottom, 1351));
  ASSERT_EQ(Navigated().size(), 1u);
  EXPECT_EQ(Navigated()[0], "https://www.ebay.com/itm/220000000777");
  EXPECT_TRUE(g_systemBrowser.empty());
  Pump();
  EXPECT_EQ(dlg->GetSecondSel(), 1351);
  EXPECT_TRUE(::IsWindowVisible(dlg->GetPaneWindow(1351, 0)));
  // The next page goes to the same pane.
  EXPECT_EQ(OpenInBrowser("https://www.ebay.com/itm/220000000778", SW_SHOW, 1, 0, 1), 0);
  EXPECT_EQ(GetStandInBrowserState().creations, 1);
  EXPECT_EQ(Navigated().size(), 2u);

  // With the option off the system browser takes it.
  GetAppSettings().UseIntBrowser = 0;
  OpenInBrowser("https://www.ebay.com/itm/2", SW_SHOW, 1, 0, 1);
  EXPECT_EQ(Navigated().size(), 2u);
  ASSERT_EQ(g_systemBrowser.size(), 1u);
}

TEST_F(BrowserPaneTest, ThePaneCommandMakesThePaneAndTogglesIt) {
  UseStandInBrowser();
  OpenWithOwnBrowser();
  ASSERT_EQ(dlg->GetBrowserPage(), nullptr);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, 1351, 0);
  ASSERT_NE(dlg->GetBrowserPage(), nullptr);
  EXPECT_EQ(dlg->GetSecondSel(), 1351);
  EXPECT_TRUE(::IsWindowVisible(dlg->GetPaneWindow(1351, 0)));
  EXPECT_TRUE(dlg->Bars().IsChecked(kBarPaneTop, 1351));
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, 1351, 0);
  EXPECT_EQ(dlg->GetSecondSel(), 0);
  EXPECT_FALSE(::IsWindowVisible(dlg->GetPaneWindow(1351, 0)));
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, 1351, 0);
  EXPECT_EQ(dlg->GetSecondSel(), 1351);
  EXPECT_EQ(GetStandInBrowserState().creations, 1);
}

TEST_F(BrowserPaneTest, WithoutAControlThereIsNoPaneAndPagesGoToTheSystemBrowser) {
  GetStandInBrowserState().canCreate = false;
  UseStandInBrowser();
  OpenWithOwnBrowser();
  EXPECT_EQ(dlg->GetBrowserPage(), nullptr);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, 1351, 0);
  EXPECT_EQ(GetStandInBrowserState().creations, 1);
  EXPECT_NE(dlg->GetSecondSel(), 1351);
  EXPECT_EQ(dlg->GetBrowserPage(), nullptr);
  EXPECT_EQ(dlg->GetPaneWindow(1351, 0), nullptr);
  EXPECT_FALSE(dlg->Bars().IsEnabled(kBarPaneTop, 1351));
  EXPECT_FALSE(dlg->Bars().IsEnabled(kBarPaneBottom, 1351));
  EXPECT_FALSE(dlg->IsCommandAvailable(1351));
  OpenInBrowser("https://www.ebay.com/itm/220000000778", SW_SHOW, 1, 0, 1);
  ASSERT_EQ(g_systemBrowser.size(), 1u);
  EXPECT_EQ(g_systemBrowser[0], "https://www.ebay.com/itm/220000000778");
  EXPECT_TRUE(Navigated().empty());
  // Known to fail: not tried again.
  EXPECT_EQ(GetStandInBrowserState().creations, 1);
}

TEST_F(BrowserPaneTest, TheSystemsControlWithoutItsHtmlEngineMakesNoPane) {
  if (CWebBrowser2::IsHtmlEngineAvailable()) GTEST_SKIP() << "this platform shows pages";
  OpenWithOwnBrowser();
  EXPECT_EQ(dlg->GetBrowserPage(), nullptr);
  OpenInBrowser("https://www.ebay.com/itm/3", SW_SHOW, 1, 0, 1);
  EXPECT_EQ(dlg->GetBrowserPage(), nullptr);
  EXPECT_FALSE(dlg->Bars().IsEnabled(kBarPaneTop, 1351));
  EXPECT_EQ(g_systemBrowser.size(), 1u);
}

// Code 33 (a page was handed to the pane) brings the pane forward and puts
// the keyboard in its browser control; once the pane is shown it does
// nothing more.
TEST_F(BrowserPaneTest, CodeThirtyThreeShowsThePaneAndFocusesItsBrowser) {
  UseStandInBrowser();
  OpenWithOwnBrowser();
  ASSERT_NE(dlg->EnsureBrowserPane(), nullptr);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, 1350, 0);
  ASSERT_NE(dlg->GetSecondSel(), 1351);
  ::SetFocus(dlg->GetGridWindow());
  GetStandInBrowserState().focused = 0;
  CUiMessage message;
  SendUiMessageTo(&message, dlg->m_hWnd, kBrowserShown, nullptr, 0);
  EXPECT_EQ(dlg->GetSecondSel(), 1351);
  EXPECT_EQ(GetStandInBrowserState().focused, 1);
  EXPECT_EQ(::GetFocus(), dlg->GetBrowserPage()->Browser()->Window());
  // Already the second pane: nothing.
  ::SetFocus(dlg->GetGridWindow());
  SendUiMessageTo(&message, dlg->m_hWnd, kBrowserShown, nullptr, 0);
  EXPECT_EQ(GetStandInBrowserState().focused, 1);
  EXPECT_EQ(::GetFocus(), dlg->GetGridWindow());
}

namespace {
std::vector<WPARAM> g_pageCodes;
WNDPROC g_pageProc = nullptr;

LRESULT CALLBACK RecordPageCodes(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_UI_MESSAGE) g_pageCodes.push_back(wp);
  return ::CallWindowProcA(g_pageProc, window, msg, wp, lp);
}
}  // namespace

// The mouse's back and forward buttons and Alt+Left/Right page the browser
// pane while it is shown, and only then.
TEST_F(BrowserPaneTest, MouseBackAndForwardButtonsPageTheBrowserPane) {
  UseStandInBrowser();
  OpenWithOwnBrowser();
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, 1351, 0);
  ASSERT_NE(dlg->GetBrowserPage(), nullptr);
  HWND page = dlg->GetBrowserPage()->m_hWnd;
  g_pageCodes.clear();
  g_pageProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordPageCodes)));
  const struct {
    UINT message;
    WPARAM wParam;
    WPARAM code;
  } cases[] = {{WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), kBrowserBack},
               {WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON2), kBrowserForward},
               {WM_SYSKEYDOWN, VK_LEFT, kBrowserBack},
               {WM_SYSKEYDOWN, VK_RIGHT, kBrowserForward}};
  // Not while another pane is shown.
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, 1350, 0);
  ASSERT_NE(dlg->GetSecondSel(), 1351);
  for (const auto& c : cases) {
    MSG msg = {dlg->m_hWnd, c.message, c.wParam, 0, 0, {0, 0}};
    dlg->PreTranslateMessage(&msg);
  }
  Pump();
  EXPECT_TRUE(g_pageCodes.empty());
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, 1351, 0);
  ASSERT_EQ(dlg->GetSecondSel(), 1351);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    g_pageCodes.clear();
    MSG msg = {dlg->m_hWnd, c.message, c.wParam, 0, 0, {0, 0}};
    EXPECT_TRUE(dlg->PreTranslateMessage(&msg));
    Pump();
    EXPECT_EQ(g_pageCodes, std::vector<WPARAM>{c.code});
  }
  ::SetWindowLongPtrA(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_pageProc));
}
