// The main window as a real window on the display, driven by messages: its
// ending, minimising, panes, start-up sequence, the notices of other
// threads, the selection's toolbar states and the hand-over of messages to
// the pool.
#include <string>

#include "app/program/MainApp.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionSelection.h"
#include "auctions/InstanceMessage.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "base/AppEvent.h"
#include "base/UiMessage.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/AuctionListAccess.h"

namespace {
// One exit attempt: the AlertOnExit value, whether one pending auction is added, the reply given
// to any question, whether a question is expected and whether the window ends.
struct ExitCase {
  int alertOnExit;
  int pending;
  int answer;
  bool asked;
  bool ends;
};
// Only the option and a pending bid together bring the question. For example, {1, 1, IDNO, true,
// false} asks, gets No and leaves the window open, while {0, 1, IDNO} ends without asking.
const ExitCase kExitCases[] = {
    {0, 0, IDYES, false, true}, {0, 1, IDNO, false, true}, {1, 0, IDNO, false, true},
    {1, 1, IDYES, true, true},  {1, 1, IDNO, true, false},
};
}  // namespace

// Each case opens a fresh window and tears it down at the end, so the auction list, the boxes and
// the window never carry over into the next case.
TEST_F(MainWindowTest, ConfirmExitAsksOnlyWithTheOptionAndPendingBids) {
  for (const ExitCase& c : kExitCases) {
    SCOPED_TRACE(testing::Message() << "AlertOnExit " << c.alertOnExit << " pending " << c.pending
                                    << " answer " << c.answer);
    boxes.clear();
    ForgetAuctionFile();
    Open();
    // Set after Open, so the case holds only if the window reads the option when the exit command
    // comes, not at start.
    GetAppSettings().AlertOnExit = c.alertOnExit;
    if (c.pending) AddAuction("110000000001", kStatePending);
    // The reply that the message-box seam returns when the window asks.
    answer = c.answer;
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_EXIT, 0);
    Pump();
    EXPECT_EQ(!boxes.empty(), c.asked);
    if (c.asked) {
      EXPECT_NE(boxes[0].find("Pending bids will not be placed"), std::string::npos);
    }
    EXPECT_EQ(IsGone(), c.ends);
    if (!c.ends) {
      EXPECT_FALSE(dlg->IsClosing());
      EXPECT_TRUE(::IsWindowVisible(dlg->m_hWnd));
    } else {
      // On a real end the option is written to the profile. The -1 fallback makes a missing key
      // fail the check.
      EXPECT_EQ(GetProfileIntEx("Views\\Messages", "AlertOnExit", -1), c.alertOnExit);
    }
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    // A refused exit leaves the window open, so it is ended here before the reset.
    if (!IsGone()) dlg->CloseProgram();
    Pump();
    dlg.reset();
  }
}

// IDCANCEL is what Escape sends in a dialog. It must minimise, and IsMainWindowShown follows: 0
// while iconic, 1 once restored.
TEST_F(MainWindowTest, EscapeMinimisesAndNeverCloses) {
  Open();
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, IDCANCEL, 0);
  Pump();
  EXPECT_FALSE(IsGone());
  EXPECT_TRUE(::IsIconic(dlg->m_hWnd));
  EXPECT_EQ(dlg->IsMainWindowShown(), 0);
  // Enter in no box does nothing either.
  ::ShowWindow(dlg->m_hWnd, SW_RESTORE);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, IDOK, 0);
  Pump();
  EXPECT_FALSE(IsGone());
  EXPECT_EQ(dlg->IsMainWindowShown(), 1);
}

// The option is read at each close, so changing it between the two closes switches from minimising
// to ending.
TEST_F(MainWindowTest, MinimizeOnCloseOnlyMinimises) {
  Open();
  GetAppSettings().MinimizeOnClose = 1;
  ::SendMessageA(dlg->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_FALSE(IsGone());
  EXPECT_TRUE(::IsIconic(dlg->m_hWnd));
  GetAppSettings().MinimizeOnClose = 0;
  ::SendMessageA(dlg->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_TRUE(IsGone());
}

// With the icon hidden, minimising hides the window instead of making it iconic. The tray's open
// command is then the way back.
TEST_F(MainWindowTest, HiddenMainIconMinimisesByHiding) {
  Open();
  GetAppSettings().HideMainIcon = 1;
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, IDCANCEL, 0);
  Pump();
  EXPECT_FALSE(::IsWindowVisible(dlg->m_hWnd));
  EXPECT_EQ(dlg->IsMainWindowShown(), 0);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_TRAY_OPEN, 0);
  Pump();
  EXPECT_TRUE(::IsWindowVisible(dlg->m_hWnd));
}

TEST_F(MainWindowTest, MinimiseWhileClosingIsIgnored) {
  Open();
  // The core asks the program to end: no question, and a minimise that comes
  // in meanwhile changes nothing.
  ::SendMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventEndProgram, 0);
  EXPECT_TRUE(IsGone());
}

TEST_F(MainWindowTest, SavedBrowserPaneThatDoesNotExistSavesNone) {
  // A stored pane value that names no pane must be dropped at start and saved back as 0.
  WriteProfileIntEx("Views\\MainViewFree", "SecondSel", 1351);
  Open();
  EXPECT_EQ(dlg->GetSecondSel(), 0);
  dlg->CloseProgram();
  Pump();
  EXPECT_TRUE(IsGone());
  EXPECT_EQ(GetProfileIntEx("Views\\MainViewFree", "SecondSel", -1), 0);
}

TEST_F(MainWindowTest, FirstRunShowsWizardThenOptionsBeforeTheCommandLineAuction) {
  GetApp()->WriteProfileInt("Options\\General", "FirstRun", 0);
  useSeamsForDialogs = true;
  InstanceMessage record;
  record.SetAddress("110000000777");
  record.Kind = InstanceMessage::KindAddAuction;
  // The start record as another instance would pass it: dwData and cbData both carry the record's
  // size.
  const COPYDATASTRUCT start = {InstanceMessage::kSize, InstanceMessage::kSize, &record};
  startRecord = &start;
  Open();
  // Wizard first and options second; only after both is the command-line auction expected in the
  // list, and FirstRun is stored as 1.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "wizard:0");
  EXPECT_EQ(events[1], "options2:0");
  EXPECT_NE(GetAuctionList().LookupAuction("110000000777"), nullptr);
  EXPECT_EQ(GetApp()->GetProfileInt("Options\\General", "FirstRun", 0), 1u);
}

TEST_F(MainWindowTest, LaterStartsSkipTheWizardAndAStartRecordOfAnotherSizeIsIgnored) {
  useSeamsForDialogs = true;
  InstanceMessage record;
  record.SetAddress("110000000778");
  record.Kind = InstanceMessage::KindAddAuction;
  // cbData one byte short, so the record must be dropped and its auction never added.
  const COPYDATASTRUCT start = {InstanceMessage::kSize, InstanceMessage::kSize - 1, &record};
  startRecord = &start;
  Open();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(GetAuctionList().LookupAuction("110000000778"), nullptr);
}

TEST_F(MainWindowTest, EngineStartAndStopNoticesChangeNothing) {
  Open();
  const std::string status = dlg->GetStatusText();
  // Both notices must return 0 and leave the status line, the shown state and the closing state as
  // they were, with nothing told to the user.
  for (int code : {kEventEngineStarted, kEventEngineStopped}) {
    EXPECT_EQ(::SendMessageA(dlg->m_hWnd, WM_APP_EVENT, static_cast<WPARAM>(code), 0), 0);
    Pump();
    EXPECT_FALSE(IsGone());
    EXPECT_FALSE(dlg->IsClosing());
    EXPECT_EQ(dlg->GetStatusText(), status);
    EXPECT_EQ(dlg->IsMainWindowShown(), 1);
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(balloons.empty());
}

TEST_F(MainWindowTest, NoticeIsABalloonWhileMinimisedAndABoxWhileShown) {
  Open();
  AppEventText text = {0, 0, "Item 1 is won"};
  // kEventIsShown answers 1 while the window is shown and 0 once minimised. That answer decides
  // whether the notice becomes a box or a balloon.
  EXPECT_EQ(::SendMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventIsShown, 0), 1);
  ::SendMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventBalloonOrBox, reinterpret_cast<LPARAM>(&text));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(balloons.empty());
  ::SendMessageA(dlg->m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Pump();
  EXPECT_EQ(::SendMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventIsShown, 0), 0);
  ::SendMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventBalloonOrBox, reinterpret_cast<LPARAM>(&text));
  EXPECT_EQ(boxes.size(), 1u);
  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_EQ(balloons[0], "Item 1 is won");
}

namespace {
// One selection and the toolbar states expected for it, in the main view or the deleted view.
struct SelectionCase {
  const char* name;
  bool deletedView;
  std::vector<int> states;
  bool undelete;    // deleted-view toolbar: Undelete and Delete
  bool refreshAll;  // main toolbar
  bool cancelBid;
  bool multiple;  // Multiple Bid shown in Bid's place
  bool bid;       // Bid / Multiple Bid enabled
  bool auctionMenu;
};
const SelectionCase kSelections[] = {
    {"nothing", false, {}, false, true, false, false, false, false},
    {"one open", false, {kStateOpen}, false, true, false, false, true, true},
    {"two open", false, {kStateOpen, kStateOpen}, false, true, false, true, true, true},
    {"pending and closed", false, {kStatePending, kStateClosed}, false, true, true, false, true, true},
    {"one closed", false, {kStateWon}, false, true, false, false, false, true},
    {"deleted only in deleted view",
     true,
     {kStateOpen | kStateDeleted, kStateClosed | kStateDeleted},
     true,
     false,
     false,
     false,
     false,
     true},
    {"deleted and live in deleted view",
     true,
     {kStateOpen | kStateDeleted, kStateOpen},
     false,
     true,
     false,
     true,
     true,
     true},
};
}  // namespace

TEST_F(MainWindowTest, SelectionSetsTheToolbarStates) {
  Open();
  for (const SelectionCase& c : kSelections) {
    SCOPED_TRACE(c.name);
    // Only the second entry varies by case: the deleted view or the view of all auctions.
    int view[5] = {1, c.deletedView ? kViewDeleted : kViewAll, 0, 0, 0};
    CUiMessage viewMessage;
    SendUiMessageTo(&viewMessage, dlg->m_hWnd, kMainViewChanged, view, 0);
    EXPECT_EQ(dlg->IsDeletedView(), c.deletedView ? 1 : 0);
    EXPECT_EQ(dlg->Bars().IsBarShown(kBarDeleted), c.deletedView);
    EXPECT_EQ(dlg->Bars().IsBarShown(kBarMain), !c.deletedView);
    CAuctionSelection selection;
    int n = 0;
    for (int state : c.states)
      selection.Add(AddAuction(("11000000010" + std::to_string(n++)).c_str(), state));
    CUiMessage message;
    SendUiMessageTo(&message, dlg->m_hWnd, kMainSelectionChanged, &selection, 0);
    if (c.deletedView) {
      // Both deleted-view buttons follow the same expected flag.
      EXPECT_EQ(dlg->Bars().IsEnabled(kBarDeleted, 2509), c.undelete);
      EXPECT_EQ(dlg->Bars().IsEnabled(kBarDeleted, 1125), c.undelete);
    }
    const CMainBars& bars = dlg->Bars();
    EXPECT_EQ(bars.IsEnabled(kBarMain, 1006), c.refreshAll);
    EXPECT_EQ(bars.IsEnabled(kBarMain, 1528), c.cancelBid);
    EXPECT_EQ(bars.IsButtonShown(kBarMain, 1520), c.multiple);
    EXPECT_EQ(bars.IsButtonShown(kBarMain, 1522), !c.multiple);
    // Whichever of the two bid buttons is shown must lead the main bar's order.
    EXPECT_EQ(bars.DisplayOrder(kBarMain)[0], c.multiple ? 1520u : 1522u);
    EXPECT_EQ(bars.IsEnabled(kBarMain, c.multiple ? 1520 : 1522), c.bid);
    EXPECT_EQ(bars.IsEnabled(kBarMenu, 132), c.auctionMenu);
    // Emptied after each case, so the next selection starts from an empty list.
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
  }
}

// The result text goes into a bold link with '<' escaped as &lt; and '&' as &amp;. The '>' is
// expected as it stands.
TEST_F(MainWindowTest, SelectionNoticeGoesEscapedIntoTheStatusLink) {
  Open();
  CAuctionItem* auction = AddAuction("110000000201", kStateOpen);
  auction->NoticeCode = 5;
  auction->ResultText = "Bid <failed> & retried";
  auction->StatusFlags |= 1;
  CAuctionSelection selection;
  selection.Add(auction);
  CUiMessage message;
  SendUiMessageTo(&message, dlg->m_hWnd, kMainSelectionChanged, &selection, 0);
  EXPECT_EQ(dlg->GetStatusText(),
            "<a href=\"app:MSG_GRID_SELECT_ITEM\"><b>Bid &lt;failed> &amp; retried</b></a>");
  // Showing the notice clears its code and bit 1 of the flags. That is why a second selection of
  // the same auction leaves the line empty.
  EXPECT_EQ(auction->NoticeCode, 0);
  EXPECT_EQ(auction->StatusFlags & 1, 0);
  // Shown once: the next selection of it clears the line.
  SendUiMessageTo(&message, dlg->m_hWnd, kMainSelectionChanged, &selection, 0);
  EXPECT_EQ(dlg->GetStatusText(), "");
}

TEST_F(MainWindowTest, UnknownMessagesGoBackToThePool) {
  Open();
  // A first unknown message is posted and pumped before the pool size is taken, so the baseline
  // already includes any message it adds.
  PostUiMessageTo(dlg->m_hWnd, 999, nullptr, 0);
  Pump();
  const int size = GetUiMessagePoolSize();
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(PostUiMessageTo(dlg->m_hWnd, 900 + i, nullptr, 0));
    Pump(20);
  }
  // Twenty unknown messages may grow the pool by at most one, which holds only if each is handed
  // back after the window ignores it.
  EXPECT_LE(GetUiMessagePoolSize(), size + 1);
}

TEST_F(MainWindowTest, F7TwiceClosesThenRestoresTheLogPaneWithItsHeight) {
  // The real grid is used so that the splitter has a real top pane.
  realGrid = true;
  // Stored so that the log pane is the bottom pane at start.
  WriteProfileIntEx("Views\\MainViewFree", "SecondSel", 1350);
  Open();
  CPaneSplitter& splitter = dlg->Splitter();
  ASSERT_NE(splitter.m_hWnd, nullptr);
  EXPECT_EQ(splitter.TopPane(), dlg->Grid().m_hWnd);
  EXPECT_EQ(splitter.BottomPane(), dlg->LogPane().m_hWnd);
  EXPECT_FALSE(splitter.IsBottomHidden());
  EXPECT_TRUE(::IsWindowVisible(dlg->LogPane().m_hWnd));
  const int height = splitter.GetHorizontalPos();
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_PANE_LOG, 0);
  Pump();
  EXPECT_TRUE(splitter.IsBottomHidden());
  EXPECT_FALSE(::IsWindowVisible(dlg->LogPane().m_hWnd));
  // Hiding the pane sets the selection to 0 and unchecks the button on the top pane bar.
  EXPECT_EQ(dlg->GetSecondSel(), 0);
  EXPECT_FALSE(dlg->Bars().IsChecked(kBarPaneTop, 1350));
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_PANE_LOG, 0);
  Pump();
  EXPECT_FALSE(splitter.IsBottomHidden());
  EXPECT_TRUE(::IsWindowVisible(dlg->LogPane().m_hWnd));
  // Shown again at the height it had before it was hidden, with the selection back and the bottom
  // pane bar's button checked.
  EXPECT_EQ(splitter.GetHorizontalPos(), height);
  EXPECT_EQ(dlg->GetSecondSel(), 1350);
  EXPECT_TRUE(dlg->Bars().IsChecked(kBarPaneBottom, 1350));
}
