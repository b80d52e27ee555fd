// The main window's own controls beside the grid, as real windows driven by
// messages: the status line's HTML link, the item box's cue, the two
// drop-down buttons with the faces their panes paint, the view counts that
// follow an auction's state or a group chosen in the detail panel, and the
// search box's clear button. Looks are checked by rendering a control and
// reading chosen pixels.
#include <cstring>
#include <string>
#include <vector>

#include "app/grid/GridColumns.h"
#include "app/grid/ViewTable.h"
#include "app/itemdialogs/AuctionPanelDlg.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionSelection.h"
#include "auctions/BidGroup.h"
#include "auctions/BidGroupList.h"
#include "base/UiMessage.h"
#include "base/SyncObjects.h"
#include "base/UiMessageCodes.h"
#include "resources/itemdetail_ids.h"
#include "core/SettingsTransfer.h"
#include "core/SettingsTransferDlg.h"
#include "engine/workers/RequestThreadPool.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/WindowCapture.h"
#include "tests/support/AuctionListAccess.h"

namespace {
// Pixels dark enough to be text (glyph edges may be smoothed, their cores
// are not).
int DarkPixels(const CWindowCapture& capture, const RECT& rc) {
  int count = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) {
      const COLORREF c = capture.Pixel(x, y);
      if (c != CLR_INVALID && GetRValue(c) < 0x50 && GetGValue(c) < 0x50 && GetBValue(c) < 0x50) ++count;
    }
  return count;
}

RECT Whole(const CWindowCapture& capture) {
  return {0, 0, capture.Width(), capture.Height()};
}

int ViewCount(int viewId) {
  const CViewNode* node = FindViewNode(GetViewList(), viewId);
  return node != nullptr ? node->AuctionCount : -1;
}
}  // namespace

TEST_F(MainWindowTest, StatusNoticeIsAnHtmlLinkThatSelectsTheAuctionInTheGrid) {
  Open();
  CAuctionItem* auction = AddAuction("110000000211", kStateOpen);
  auction->NoticeCode = 5;
  auction->ResultText = "Outbid";
  CAuctionSelection selection;
  selection.Add(auction);
  CUiMessage message;
  SendUiMessageTo(&message, dlg->m_hWnd, kMainSelectionChanged, &selection, 0);

  CHtmlStatic& label = dlg->StatusLabel();
  ASSERT_EQ(label.m_hWnd, ::GetDlgItem(dlg->m_hWnd, IDC_MAIN_STATUS));
  EXPECT_EQ(label.GetHtmlText(), "<a href=\"app:MSG_GRID_SELECT_ITEM\"><b>Outbid</b></a>");
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(label.m_hWnd));
  ASSERT_EQ(label.LinkRects().size(), 1u) << "the notice is one link";
  EXPECT_EQ(label.LinkTargets()[0], "app:MSG_GRID_SELECT_ITEM");
  const RECT link = label.LinkRects()[0];
  EXPECT_GT(DarkPixels(capture, link), 0) << "the notice is drawn in its link";
  const RECT beyond = {link.right + 2, 0, capture.Width(), capture.Height()};
  EXPECT_EQ(DarkPixels(capture, beyond), 0) << "no markup is drawn as text";

  // A click on the link asks the grid to select the auction.
  gridMessages.clear();
  POINT at = {(link.left + link.right) / 2, (link.top + link.bottom) / 2};
  ::ClientToScreen(label.m_hWnd, &at);
  real_input::MoveMouseTo(at);
  POINT client = {(link.left + link.right) / 2, (link.top + link.bottom) / 2};
  label.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
  label.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  Pump();
  bool selected = false;
  for (const RecordedMessage& m : gridMessages)
    if (m.message == WM_GRID_COMMAND && m.wParam == kGridSelectAuction && m.lParam != 0 &&
        std::strcmp(reinterpret_cast<const char*>(m.lParam), "110000000211") == 0)
      selected = true;
  EXPECT_TRUE(selected);

  // A progress text written into the line from outside is what it shows.
  ::SetWindowTextA(label.m_hWnd, "Importing page 2");
  EXPECT_EQ(label.GetHtmlText(), "Importing page 2");
  ASSERT_TRUE(capture.Render(label.m_hWnd));
  EXPECT_TRUE(label.LinkRects().empty());
  EXPECT_GT(DarkPixels(capture, Whole(capture)), 0);
}

TEST_F(MainWindowTest, ItemBoxShowsItsCueWhileEmptyAndUnfocused) {
  Open();
  HWND box = ::GetDlgItem(dlg->m_hWnd, IDC_MAIN_ITEM_BOX);
  ASSERT_EQ(dlg->ItemBox().m_hWnd, box);
  ::SetFocus(::GetDlgItem(dlg->m_hWnd, IDC_MAIN_SEARCH));
  ::SetWindowTextA(box, "");
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(box));
  EXPECT_GT(capture.CountColor(Whole(capture), CCueEdit::kCueColour), 0) << "the grey cue";
  EXPECT_EQ(DarkPixels(capture, Whole(capture)), 0);

  ::SetWindowTextA(box, "110000000212");
  ASSERT_TRUE(capture.Render(box));
  EXPECT_EQ(capture.CountColor(Whole(capture), CCueEdit::kCueColour), 0);
  EXPECT_GT(DarkPixels(capture, Whole(capture)), 0) << "the typed text in black";

  // Focused, the empty box shows no cue.
  ::SetWindowTextA(box, "");
  ::SetFocus(box);
  EXPECT_TRUE(dlg->ItemBox().HasFocusMark());
  ASSERT_TRUE(capture.Render(box));
  EXPECT_EQ(capture.CountColor(Whole(capture), CCueEdit::kCueColour), 0);
}

TEST_F(MainWindowTest, ViewAndGroupButtonsAreDropDownsThatShowTheirPanes) {
  Open();
  HWND views = ::GetDlgItem(dlg->m_hWnd, IDC_MAIN_VIEWS_BUTTON);
  HWND groups = ::GetDlgItem(dlg->m_hWnd, IDC_MAIN_GROUP_BUTTON);
  ASSERT_EQ(dlg->ViewsButton().m_hWnd, views);
  ASSERT_EQ(dlg->GroupButton().m_hWnd, groups);
  for (HWND button : {views, groups})
    EXPECT_EQ(::GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  // The views pane works for the main window; the button hosts it.
  EXPECT_EQ(dlg->ViewsPane().GetOwnerWindow(), dlg->m_hWnd);
  EXPECT_EQ(dlg->ViewsPane().GetHostButton(), views);

  // Each face is painted by its pane: the view's caption after its image,
  // "Bid groups" after the group marks.
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(views));
  EXPECT_FALSE(dlg->ViewsPane().GetCaptionText().empty());
  const RECT viewText = {22, 2, capture.Width() - CDropDownButton::kSeparatorOffset, capture.Height() - 2};
  EXPECT_GT(DarkPixels(capture, viewText), 0) << dlg->ViewsPane().GetCaptionText();
  ASSERT_TRUE(capture.Render(groups));
  EXPECT_EQ(dlg->GroupTree().FaceText(), "Bid groups");
  const RECT groupText = {26, 2, capture.Width() - CDropDownButton::kSeparatorOffset, capture.Height() - 2};
  EXPECT_GT(DarkPixels(capture, groupText), 0);

  // A chosen group with a colour fills the face with it.
  const COLORREF colour = RGB(200, 30, 60);
  auto* group = new CBidGroup(7, "seven", -1);
  group->ColumnColor = static_cast<int>(colour);
  GetBidGroupList().Add(group);
  dlg->GroupTree().SelectGroup(7, 0);
  ASSERT_TRUE(capture.Render(groups));
  EXPECT_GT(capture.CountColor(Whole(capture), colour), 20);
  EXPECT_EQ(dlg->GroupTree().FaceText(), "seven (0)");
  dlg->GroupTree().SelectGroup(0, 0);
  GetBidGroupList().RemoveAll();

  // A press on the views button drops its pane down below it; the next
  // press closes it.
  ASSERT_TRUE(capture.Render(views));
  const COLORREF raisedCorner = capture.Pixel(0, 0);
  ::SendMessageA(views, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 5));
  ::SendMessageA(views, WM_LBUTTONUP, 0, MAKELPARAM(40, 5));
  Pump();
  ASSERT_TRUE(::IsWindowVisible(dlg->ViewsPane().m_hWnd));
  RECT button = {}, pane = {};
  ::GetWindowRect(views, &button);
  ::GetWindowRect(dlg->ViewsPane().m_hWnd, &pane);
  EXPECT_EQ(pane.left, button.left);
  EXPECT_EQ(pane.top, button.bottom);
  ASSERT_TRUE(capture.Render(views));
  EXPECT_EQ(capture.Pixel(0, 0), RGB(0, 0, 0)) << "sunken while the pane is open";
  EXPECT_NE(raisedCorner, RGB(0, 0, 0));
  ::SendMessageA(views, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 5));
  ::SendMessageA(views, WM_LBUTTONUP, 0, MAKELPARAM(40, 5));
  Pump();
  EXPECT_FALSE(::IsWindowVisible(dlg->ViewsPane().m_hWnd));
}

namespace {
struct StateNoticeCase {
  int code;
  const char* name;
};
const StateNoticeCase kStateNotices[] = {
    {kUiRequestDone, "request done"},
    {kUiRefreshed, "refreshed"},
    {kUiBatchRefreshed, "refreshed in a batch"},
};
}  // namespace

TEST_F(MainWindowTest, ViewCountsFollowAnAuctionsStateChange) {
  realGrid = true;
  Open();
  HWND gridWindow = dlg->Grid().m_hWnd;
  ASSERT_NE(gridWindow, nullptr);
  for (const StateNoticeCase& c : kStateNotices) {
    SCOPED_TRACE(c.name);
    CAuctionItem* auction = AddAuction("110000000221", kStateOpen);
    // The list's notice of the add.
    ::SendMessageA(dlg->m_hWnd, WM_APP_EVENT, kAppCollectionChanged, 0);
    ASSERT_EQ(ViewCount(kViewOpen), 1);
    ASSERT_EQ(ViewCount(kViewWon), 0);
    // The refresh finds it won and tells the grid.
    auction->SetState(kStateWon, 1, 0);
    RequestOutcome outcome;
    outcome.Auction = auction;
    CUiMessage message;
    SendUiMessageTo(&message, gridWindow, c.code, &outcome, 0);
    EXPECT_TRUE(PumpUntil([] { return ViewCount(kViewWon) == 1; }, 3000));
    EXPECT_EQ(ViewCount(kViewOpen), 0);
    EXPECT_EQ(ViewCount(kViewClosed), 1);
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    ::SendMessageA(dlg->m_hWnd, WM_APP_EVENT, kAppCollectionChanged, 0);
    Pump();
  }
}

TEST_F(MainWindowTest, SearchClearButtonShowsOnlyWhileThereIsASearchText) {
  realGrid = true;
  Open();
  HWND clear = ::GetDlgItem(dlg->m_hWnd, IDC_MAIN_CLEAR_FIND);
  HWND search = ::GetDlgItem(dlg->m_hWnd, IDC_MAIN_SEARCH);
  ASSERT_EQ(dlg->SearchBox().m_hWnd, search);
  EXPECT_FALSE(::IsWindowVisible(clear)) << "nothing to clear at start";
  ::SetFocus(search);
  ::SetWindowTextA(search, "lamp");
  EXPECT_TRUE(::IsWindowVisible(clear));
  ::SetWindowTextA(search, "");
  EXPECT_FALSE(::IsWindowVisible(clear)) << "emptied by hand";
  ::SetWindowTextA(search, "lamp");
  ASSERT_TRUE(::IsWindowVisible(clear));
  ::SendMessageA(clear, BM_CLICK, 0, 0);
  Pump();
  EXPECT_FALSE(::IsWindowVisible(clear)) << "cleared by its button";
  EXPECT_EQ(dlg->SearchBox().GetText(), "");
}

namespace {
// The group the grid shows (0 for every group) and the one the group
// button names, which must be the same at every moment.
int GridGroup(CMainDlg& dlg) {
  const ViewRecord& view = dlg.Grid().CurrentView();
  return view.GroupId > 0 ? view.GroupId : 0;
}
}  // namespace

TEST_F(MainWindowTest, TheGroupButtonNamesTheGroupTheGridShowsAndItsCount) {
  realGrid = true;
  // The last run chose group five, and ended.
  Open();
  GetBidGroupList().Add(new CBidGroup(5, "five", -1));
  for (int i = 0; i < 3; ++i)
    AddAuction(("11000000050" + std::to_string(i)).c_str(), 1)->GroupId = i < 2 ? 5 : 0;
  dlg->GroupTree().SelectGroup(5, 1);
  Pump();
  ASSERT_EQ(GridGroup(*dlg), 5);
  dlg->CloseProgram();
  Pump();
  ASSERT_TRUE(IsGone());
  dlg.reset();
  ClearProgramExit();

  // The next start shows that group in the grid too.
  Open();
  ASSERT_NE(GetBidGroupList().FindGroup(5), nullptr) << "the file kept the group";
  EXPECT_EQ(dlg->GroupTree().GetSelectedGroup(), 5);
  EXPECT_EQ(GridGroup(*dlg), 5) << "the grid shows the group the button names";
  EXPECT_EQ(dlg->GetCurrentGroup(), 5);
  EXPECT_EQ(dlg->GroupTree().FaceText(), "five (2)");
  // An added auction of the group counts at once.
  AddAuction("110000000509", 1)->GroupId = 5;
  ::SendMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventCollectionChanged, 0);
  EXPECT_EQ(dlg->GroupTree().FaceText(), "five (3)");

  // A not-in-view click shows every group: the button says so.
  CUiMessage message;
  SendUiMessageTo(&message, dlg->m_hWnd, kMainViewsReset, nullptr, 0);
  Pump();
  EXPECT_EQ(GridGroup(*dlg), 0);
  EXPECT_EQ(dlg->GetCurrentGroup(), 0);
  EXPECT_EQ(dlg->GroupTree().GetSelectedGroup(), 0);
  EXPECT_EQ(dlg->GroupTree().FaceText(), "Bid groups");
  GetBidGroupList().RemoveAll();
}

// A bid group chosen in the detail panel counts the views and the group
// pane again, as the grid's own group change does: the auction that left
// the shown group leaves its counts.
TEST_F(MainWindowTest, AGroupChosenInTheDetailPanelRecountsTheViewsAndTheGroupPane) {
  realGrid = true;
  Open();
  GetBidGroupList().Add(new CBidGroup(5, "five", -1));
  GetBidGroupList().Add(new CBidGroup(6, "six", -1));
  CAuctionItem* moved = AddAuction("110000000601", kStateOpen);
  moved->GroupId = 5;
  AddAuction("110000000602", kStateOpen)->GroupId = 5;
  dlg->GroupTree().SelectGroup(5, 1);
  Pump();
  ::SendMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventCollectionChanged, 0);
  ASSERT_EQ(dlg->GroupTree().FaceText(), "five (2)");
  ASSERT_EQ(ViewCount(kViewOpen), 2);

  CAuctionPanelDlg* panel = dlg->DetailPane();
  ASSERT_NE(panel, nullptr);
  ::ShowWindow(panel->m_hWnd, SW_SHOWNA);
  ASSERT_EQ(panel->SetSelection({moved}), 1);
  HWND combo = panel->GetDlgItem(IDC_INFO_GROUP);
  const int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (::SendMessageA(combo, CB_GETITEMDATA, i, 0) == 6) ::SendMessageA(combo, CB_SETCURSEL, i, 0);
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_GROUP, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  ASSERT_EQ(moved->GroupId, 6);

  EXPECT_TRUE(PumpUntil([&] { return dlg->GroupTree().FaceText() == "five (1)"; }, 3000))
      << dlg->GroupTree().FaceText();
  EXPECT_EQ(ViewCount(kViewOpen), 1);
  // Every group again, as the next start should show.
  dlg->GroupTree().SelectGroup(0, 1);
  Pump();
  GetBidGroupList().RemoveAll();
}

namespace {
// Presses OK in the settings import dialog once it is up.
void CALLBACK ConfirmSettingsImport(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = ::FindWindowA(nullptr, "Tarnwick 3 - Import");
  if (dialog != nullptr && ::IsWindowVisible(dialog)) ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

std::string g_importFile;
bool ChooseImportFile(HWND, bool, std::string& path) {
  path = g_importFile;
  return true;
}
}  // namespace

TEST_F(MainWindowTest, ANewGridColourShowsAtOnceAfterTheOptionsOrASettingsImport) {
  realGrid = true;
  Open();
  CAppSettings& settings = GetAppSettings();
  const COLORREF before = settings.GridBgColor;
  HWND gridWindow = dlg->GetGridWindow();
  auto background = [&] {
    CWindowCapture capture;
    EXPECT_TRUE(capture.Render(gridWindow));
    // Below the header, where no row is.
    return capture.Pixel(capture.Width() / 2, capture.Height() - 5);
  };
  ASSERT_EQ(background(), before);

  // The options change it.
  const COLORREF fromOptions = RGB(200, 30, 60);
  dlg->Seams.RunOptions = [&](HWND, int) {
    GetAppSettings().GridBgColor = fromOptions;
    return 0;
  };
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_OPTIONS, 0);
  EXPECT_EQ(background(), fromOptions);

  // A settings file brings another.
  const COLORREF fromFile = RGB(30, 160, 90);
  settings.GridBgColor = fromFile;
  g_importFile = UseTestDataRoot() + "\\colours.txt";
  ASSERT_EQ(ExportSettings(settings, GroupBit(kGroupColors), g_importFile.c_str()), kTransferOk);
  settings.GridBgColor = fromOptions;
  const SettingsTransferDialogHooks savedHooks = GetSettingsTransferDialogHooks();
  GetSettingsTransferDialogHooks().ChooseFile = &ChooseImportFile;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &ConfirmSettingsImport);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_IMPORT_SETTINGS, 0);
  ::KillTimer(nullptr, timer);
  GetSettingsTransferDialogHooks() = savedHooks;
  EXPECT_EQ(settings.GridBgColor, fromFile);
  EXPECT_EQ(background(), fromFile);
  settings.GridBgColor = before;
}

TEST_F(MainWindowTest, TheDefaultWindowShowsTheColumnsUpToTimeToBid) {
  // The first start has no saved placement: the template's size. The
  // grid's default columns from "Item #" to "Time to Bid" (the rest lie
  // beyond a scroll) fit in it, even once the list is long enough for a
  // vertical scroll bar. The column set is read as on a first start.
  CGridColumnSet& set = GetGridColumnSet();
  const GridColumnStore saved = set.Store;
  set.Store.ReadProfile = [](const char*, const char*, int value) { return value; };
  set.Store.ReadIni = [](const char*, const char*, int value) { return value; };
  set.Store.WriteProfile = [](const char*, const char*, int) { return true; };
  set.BuildDefaults();
  realGrid = true;
  Open();
  CAuctionGridCtrl& gridCtrl = dlg->Grid();
  const int position = gridCtrl.ColumnToPosition(kColTimeToBid);
  ASSERT_GE(position, 0);
  int right = 0;
  for (int i = 0; i <= position; ++i) right += gridCtrl.GetColumnWidth(gridCtrl.PositionToColumn(i));
  RECT client = {};
  ::GetClientRect(gridCtrl.m_hWnd, &client);
  int room = client.right;
  if (!(::GetWindowLongA(gridCtrl.m_hWnd, GWL_STYLE) & WS_VSCROLL)) room -= ::GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_LE(right, room) << "\"Time to Bid\" is cut off";
  dlg->CloseProgram();
  Pump();
  set.Store = saved;
}

TEST_F(MainWindowTest, MaximisingKeepsTheRightHandButtonsAtTheRightEdge) {
  Open();
  // The buttons at the right end of the views row: the picture button, the
  // pane bar and the compare picture.
  const int ids[] = {IDC_MAIN_PICTURES, IDC_MAIN_PANE_BAR_TOP, IDC_MAIN_COMPARE, IDC_MAIN_ITEM_BOX};
  auto rightGaps = [&] {
    RECT client = {};
    ::GetClientRect(dlg->m_hWnd, &client);
    std::vector<int> gaps;
    for (int id : ids) {
      RECT rc = {};
      ::GetWindowRect(::GetDlgItem(dlg->m_hWnd, id), &rc);
      ::MapWindowPoints(nullptr, dlg->m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
      gaps.push_back(client.right - rc.right);
    }
    return gaps;
  };
  const std::vector<int> normal = rightGaps();
  auto buttonGap = [&] {
    HWND pane = dlg->Bars().ButtonWindow(kBarPaneTop, ID_CMD_PANE_LOG);
    RECT button = {}, client = {};
    ::GetWindowRect(pane, &button);
    ::MapWindowPoints(nullptr, dlg->m_hWnd, reinterpret_cast<POINT*>(&button), 2);
    ::GetClientRect(dlg->m_hWnd, &client);
    return pane != nullptr ? client.right - button.right : -1;
  };
  const int normalButtonGap = buttonGap();
  ASSERT_GE(normalButtonGap, 0);
  RECT before = {};
  ::GetWindowRect(dlg->m_hWnd, &before);
  ::ShowWindow(dlg->m_hWnd, SW_MAXIMIZE);
  Pump();
  RECT after = {};
  ::GetWindowRect(dlg->m_hWnd, &after);
  ASSERT_GT(after.right - after.left, before.right - before.left + 100) << "the window did not grow";
  EXPECT_EQ(rightGaps(), normal);
  // The pane bar's buttons went with their placeholder.
  EXPECT_EQ(buttonGap(), normalButtonGap) << "the pane buttons stayed in mid-window";
  ::ShowWindow(dlg->m_hWnd, SW_RESTORE);
  Pump();
}
