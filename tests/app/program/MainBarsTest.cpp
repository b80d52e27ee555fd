// The main window's bars and pictures as drawn on Xvfb: the five bars are
// button bars over their placeholders (the main toolbar with a control id of
// its own), their buttons image buttons that draw their icons, a pane bar
// button that chooses the second pane and keeps its pressed look, the image
// buttons and the comparison picture, the hand cursor and the two shared
// image lists.
#include <cstdlib>
#include <string>

#include "app/program/MainDlg.h"
#include "controls/buttons/ButtonBar.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionSelection.h"
#include "base/AppEvent.h"
#include "controls/lists/ListUtils.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/WindowCapture.h"

namespace {
std::string ClassOf(HWND window) {
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof(name));
  return name;
}

// Pixels of a colour in a window's rendering (a little JPEG or blending
// slack: each channel within tolerance).
int CountNear(HWND window, COLORREF colour, int tolerance) {
  CWindowCapture capture;
  if (!capture.Render(window)) return -1;
  int count = 0;
  for (int y = 0; y < capture.Height(); ++y)
    for (int x = 0; x < capture.Width(); ++x) {
      const COLORREF p = capture.Pixel(x, y);
      if (std::abs(GetRValue(p) - GetRValue(colour)) <= tolerance &&
          std::abs(GetGValue(p) - GetGValue(colour)) <= tolerance &&
          std::abs(GetBValue(p) - GetBValue(colour)) <= tolerance)
        ++count;
    }
  return count;
}
}  // namespace

TEST_F(MainWindowTest, BarsAreButtonBarsOfImageButtonsOverTheirPlaceholders) {
  Open();
  const CMainBars& bars = dlg->Bars();
  const struct {
    int bar;
    int placeholder;
    int id;
  } cases[] = {
      {kBarMenu, IDC_MAIN_MENU_BAR, CButtonBar::kBarId},
      {kBarDeleted, IDC_MAIN_TOOLBAR, CButtonBar::kBarId},
      {kBarMain, IDC_MAIN_TOOLBAR, IDC_MAIN_TOOLBAR_BAR},
      {kBarPaneTop, IDC_MAIN_PANE_BAR_TOP, CButtonBar::kBarId},
      {kBarPaneBottom, IDC_MAIN_PANE_BAR_BOTTOM, CButtonBar::kBarId},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bar);
    HWND first = bars.ButtonWindow(c.bar, CMainBars::Definitions(c.bar)[0].Command);
    if (c.bar == kBarMain) first = bars.ButtonWindow(c.bar, 1522);
    ASSERT_NE(first, nullptr);
    HWND bar = ::GetParent(first);
    EXPECT_EQ(ClassOf(bar), "Static");
    EXPECT_EQ(::GetDlgCtrlID(bar), c.id);
    EXPECT_EQ(::GetParent(bar), dlg->m_hWnd);
    RECT placeholder = {}, rect = {};
    ::GetWindowRect(::GetDlgItem(dlg->m_hWnd, c.placeholder), &placeholder);
    ::GetWindowRect(bar, &rect);
    EXPECT_TRUE(::EqualRect(&placeholder, &rect)) << "the bar covers its placeholder";
    EXPECT_EQ(::GetWindowLongA(first, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  }
  EXPECT_EQ(::IsWindowVisible(::GetParent(bars.ButtonWindow(kBarDeleted, 2509))), FALSE);
  EXPECT_EQ(::IsWindowVisible(::GetParent(bars.ButtonWindow(kBarMain, 1522))), TRUE);

  // Each icon button draws its icon: the bid gavel's green head, the blue
  // log page of the top pane bar, the magnifier's dark ring.
  EXPECT_GT(CountNear(bars.ButtonWindow(kBarMain, 1522), RGB(0, 150, 60), 2), 10);
  EXPECT_GT(CountNear(bars.ButtonWindow(kBarPaneTop, 1350), RGB(30, 90, 200), 2), 10);
  EXPECT_GT(CountNear(::GetDlgItem(dlg->m_hWnd, IDC_MAIN_FIND), RGB(40, 40, 40), 2), 10);
  EXPECT_EQ(::GetWindowLongA(::GetDlgItem(dlg->m_hWnd, IDC_MAIN_ADD_MENU), GWL_STYLE) & BS_TYPEMASK,
            BS_OWNERDRAW);

  // The comparison picture (blue with a white and a yellow box) is shown
  // under the hand cursor; the shared image lists hold their strips.
  HWND compare = ::GetDlgItem(dlg->m_hWnd, IDC_MAIN_COMPARE);
  EXPECT_TRUE(::IsWindowVisible(compare));
  EXPECT_GT(CountNear(compare, RGB(30, 90, 200), 24), 50);
  EXPECT_NE(::LoadCursorA(GetResourceInstance(), MAKEINTRESOURCEA(IDC_HAND_CURSOR)), nullptr);
  EXPECT_EQ(::ImageList_GetImageCount(SharedImageList(1)), 72);
  EXPECT_GT(::ImageList_GetImageCount(SharedImageList(0)), 0);
}

TEST_F(MainWindowTest, PaneBarButtonChoosesTheSecondPaneAndKeepsItsPressedLook) {
  realGrid = true;
  Open();
  const CMainBars& bars = dlg->Bars();
  HWND log = bars.ButtonWindow(kBarPaneBottom, ID_CMD_PANE_LOG);
  ASSERT_NE(log, nullptr);
  ASSERT_NE(dlg->GetSecondSel(), ID_CMD_PANE_LOG);
  // A click reaches the window through the bar, which posts it on.
  ::SendMessageA(log, BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return dlg->GetSecondSel() == ID_CMD_PANE_LOG; }, 5000));
  EXPECT_TRUE(::IsWindowVisible(dlg->LogPane().m_hWnd));
  for (int bar : {kBarPaneTop, kBarPaneBottom}) {
    EXPECT_TRUE(bars.IsChecked(bar, ID_CMD_PANE_LOG));
    EXPECT_EQ(::SendMessageA(bars.ButtonWindow(bar, ID_CMD_PANE_LOG), BM_GETCHECK, 0, 0), BST_CHECKED);
  }
  ::SendMessageA(log, BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return dlg->GetSecondSel() == 0; }, 5000));
  EXPECT_EQ(::SendMessageA(bars.ButtonWindow(kBarPaneTop, ID_CMD_PANE_LOG), BM_GETCHECK, 0, 0),
            BST_UNCHECKED);
  EXPECT_EQ(::SendMessageA(log, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(MainWindowTest, AlertBalloonClickSelectsItsAuctionByNumber) {
  realGrid = true;
  Open();
  CAuctionItem* first = AddAuction("170000000301", kStateOpen);
  CAuctionItem* alerted = AddAuction("170000000302", kStateOpen);
  ::SendMessageA(dlg->GetGridWindow(), WM_GRID_COMMAND, kGridReload, 0);
  ASSERT_GE(dlg->Grid().SelectAuction(first), 0);
  const auto selected = [&] {
    CObjectList list(false);
    dlg->Grid().GetSelectedAuctions(list);
    return list.GetSize() == 1 ? static_cast<CAuctionItem*>(list.GetAt(0)) : nullptr;
  };
  ASSERT_EQ(selected(), first);

  // The alert engine's balloon (code 710, value 18, the auction).
  AppEventText balloon = {kEventNotInView, reinterpret_cast<INT_PTR>(alerted->ItemNumber),
                          "Won\n170000000302 lamp"};
  ::SendMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventBalloon, reinterpret_cast<LPARAM>(&balloon));
  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_EQ(balloons[0], "Won\n170000000302 lamp");
  const DWORD serial = dlg->GetBalloonSerial();
  ASSERT_NE(serial, 0u);

  // A click on an older balloon, or one without its number, changes nothing.
  for (DWORD stale : {serial - 1, 0ul}) {
    ::PostMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventBalloonClicked, static_cast<LPARAM>(stale));
    Pump();
    EXPECT_EQ(selected(), first);
  }
  ::PostMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventBalloonClicked, static_cast<LPARAM>(serial));
  ASSERT_TRUE(PumpUntil([&] { return selected() == alerted; }, 5000));

  // Code 18 with a text record selects that number; without one, nothing.
  ::SendMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventNotInView, 0);
  EXPECT_EQ(selected(), alerted);
  AppEventText byNumber = {0, 0, "170000000301"};
  ::SendMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventNotInView, reinterpret_cast<LPARAM>(&byNumber));
  EXPECT_EQ(selected(), first);
}

TEST_F(MainWindowTest, DetailsPaneShowsBelowTheGridWithTheGridsSelection) {
  realGrid = true;
  Open();
  CAuctionPanelDlg* pane = dlg->DetailPane();
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->m_hWnd, nullptr);
  EXPECT_FALSE(::IsWindowVisible(pane->m_hWnd));
  EXPECT_TRUE(dlg->IsCommandAvailable(ID_CMD_PANE_DETAILS));
  // F8's command: the panel becomes the splitter's bottom pane.
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_PANE_DETAILS, 0);
  Pump();
  EXPECT_EQ(dlg->GetSecondSel(), ID_CMD_PANE_DETAILS);
  EXPECT_EQ(dlg->Splitter().BottomPane(), pane->m_hWnd);
  EXPECT_TRUE(::IsWindowVisible(pane->m_hWnd));
  EXPECT_TRUE(dlg->Bars().IsChecked(kBarPaneTop, ID_CMD_PANE_DETAILS));

  CAuctionItem* auction = AddAuction("170000000401", kStateOpen);
  CAuctionSelection selection;
  selection.Add(auction);
  CUiMessage message;
  SendUiMessageTo(&message, dlg->m_hWnd, kMainSelectionChanged, &selection, 0);
  ASSERT_EQ(pane->GetSelection().size(), 1u);
  EXPECT_EQ(pane->GetSelection()[0], auction);
  EXPECT_EQ(pane->GetShownAuction(), auction);

  // Again: the pane closes and the log pane's command still works.
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_PANE_DETAILS, 0);
  Pump();
  EXPECT_EQ(dlg->GetSecondSel(), 0);
  EXPECT_FALSE(::IsWindowVisible(pane->m_hWnd));
}

// Minimise and restore (Escape minimises) keep the second pane and its
// height; one press of its View command then closes it.
TEST_F(MainWindowTest, SecondPaneSurvivesMinimiseAndRestore) {
  realGrid = true;
  Open();
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_PANE_LOG, 0);
  Pump();
  ASSERT_EQ(dlg->GetSecondSel(), ID_CMD_PANE_LOG);
  HWND log = dlg->LogPane().m_hWnd;
  RECT before = {};
  ::GetWindowRect(log, &before);
  ASSERT_GT(before.bottom - before.top, 20);

  ::ShowWindow(dlg->m_hWnd, SW_MINIMIZE);
  Pump();
  ::ShowWindow(dlg->m_hWnd, SW_RESTORE);
  Pump();
  RECT after = {};
  ::GetWindowRect(log, &after);
  EXPECT_TRUE(::IsWindowVisible(log));
  EXPECT_EQ(dlg->GetSecondSel(), ID_CMD_PANE_LOG);
  EXPECT_NEAR(after.bottom - after.top, before.bottom - before.top, 2) << "the pane keeps its height";
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_PANE_LOG, 0);
  Pump();
  EXPECT_EQ(dlg->GetSecondSel(), 0) << "one press closes the shown pane";
}
