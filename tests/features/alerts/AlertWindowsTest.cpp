/*
 * Drives the alert windows through their Win32 message paths the way a user would: clicks and
 * check changes arrive as WM_COMMAND messages, alert lines arrive as UI messages carrying a log
 * entry, and results are read back from control text, window state, shared settings and the
 * screen. The tests share process-wide state: app settings, global alert settings, the auction
 * list and the bid group list. So each test that adds a stack auction to the list detaches it
 * before it goes out of scope, and each one that replaces AskUser restores the saved services. The
 * email tests talk to a local fake SMTP server and answer the result message box from a thread
 * timer, since the box's own loop holds the test until it closes. The option-page tests host a
 * page in its own property sheet, so the page gets a window without the full options dialog.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/AuctionNotifyCodes.h"
#include "auctions/BidGroup.h"
#include "auctions/BidGroupList.h"
#include "base/LogEntry.h"
#include "base/UiMessage.h"
#include "features/alerts/AlertMessagesDlg.h"
#include "features/alerts/AlertSetupDlg.h"
#include "features/alerts/DlgAlertPage.h"
#include "features/alerts/DlgSettingAlert.h"
#include "features/alerts/EmailSetupDlg.h"
#include "features/options/OptionsDlg.h"
#include "framework/CheckListBox.h"
#include "framework/MessageWindow.h"
#include "resources/resource.h"
#include "site/Currency.h"
#include "tests/features/alerts/AlertFixture.h"
#include "tests/features/options/OptionsTestHelpers.h"
#include "tests/support/FakeSmtpServer.h"
#include "tests/support/HeldLock.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowCapture.h"
#include "tests/support/AuctionListAccess.h"

namespace {

// Adds nothing to AlertFixture, so every test here starts from the fixture's setup.
class AlertWindowsTest : public AlertFixture {};

// Fills the fields that alert lines and the setup caption read. The title carries markup and an
// ampersand, so tests can see it escaped in a list line but raw in a window caption.
void FillAuction(CAuctionItem& a) {
  CopyItemText(a.ItemNumber, "220033004400");
  CopyItemText(a.Title, "Jug <b>bold</b> & co");
  a.Currency = FindCurrency(1);
  a.CurrentPrice = 500;
}

// Sends the same BN_CLICKED notification a button sends its parent, with the control's handle as
// lParam, so the dialog's handler runs synchronously without real input.
void Click(HWND dialog, int id) {
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Sets the state before sending the click, because a WM_COMMAND message alone does not toggle a
// check box; a handler reading the box then sees the new value.
void SetCheck(HWND dialog, int id, bool on) {
  ::SendDlgItemMessageA(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  Click(dialog, id);
}

// Text longer than 511 characters is cut to fit the buffer and its terminator.
std::string Text(HWND dialog, int id) {
  char text[512] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof(text));
  return text;
}

// Sends the entry with the code the alert window adds lines for. The return value is dropped here,
// and the late-entry case reads it directly.
void SendAlertLine(HWND window, CLogEntry& entry) {
  CUiMessage message;
  SendUiMessageTo(&message, window, 3, &entry, 0);
}

// Starts with the window hidden and clear-on-close off, so lines must be added without the window
// showing.
TEST_F(AlertWindowsTest, LinesAreAddedWhileHiddenAndClearOnCloseEmptiesTheList) {
  GetAppSettings().ShowAlertWindow = 0;
  GetAppSettings().CleaAlertClearOnClose = 0;
  CAlertMessagesDlg dlg;
  ASSERT_TRUE(dlg.CreateHidden(nullptr));
  ASSERT_TRUE(dlg.List().IsWindow());
  EXPECT_EQ(::GetDlgCtrlID(dlg.List().m_hWnd), 44441);
  CAuctionItem a;
  FillAuction(a);
  a.AlertValue = 3;
  CLogEntry entry;
  // The entry points at the stack auction, and its text becomes the bold head of each line built
  // from it.
  entry.Fill(1, 0, &a, -1, 47, 0, "Alert - outbid ( $5.00 )  ");
  // The line reads the title and kind of the record its entry's number
  // names in the list.
  CAuctionList& list = GetAuctionList();
  ListedOf(list).Add(&a);
  SendAlertLine(dlg.m_hWnd, entry);
  // The same entry sent twice gives two lines: duplicates are not merged.
  SendAlertLine(dlg.m_hWnd, entry);
  // ShowAlertWindow is 0, so adding lines leaves the window hidden.
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  ASSERT_EQ(dlg.List().GetItemCount(), 2);
  const int first = dlg.List().GetItemIdAt(0);
  const std::string line = dlg.List().GetItemText(first);
  // The head must start the line, bold, followed by the opening of the red font that holds the
  // date.
  EXPECT_EQ(line.find("<b>Alert - outbid ( $5.00 )  </b><br><font color=#ff0000>"), 0u);
  // The title's '<' and '&' are escaped while '>' is left as is, so markup in a title shows as
  // text instead of changing how the line is drawn.
  EXPECT_NE(line.find("(220033004400 Jug &lt;b>bold&lt;/b> &amp; co)"), std::string::npos);
  // The line keeps the auction's number and finds the record by it in the
  // list: there, that record; once gone, no auction.
  EXPECT_EQ(dlg.GetItemNumber(first), std::string(a.ItemNumber));
  EXPECT_EQ(dlg.GetItemAuction(first), &a);
  ListedOf(list).DetachAt(ListedOf(list).IndexOf(&a));
  EXPECT_EQ(dlg.GetItemAuction(first), nullptr);
  // The kind is kept from when the line was made: a.AlertValue was 3, so it still reads 3 after
  // the auction leaves the list.
  EXPECT_EQ(dlg.GetItemKind(first), 3);
  // An entry whose auction left the list (a posted entry read late) makes a
  // line that names the number only: the record is not read.
  {
    CUiMessage message;
    // The send returns kAuctionGone yet still adds a third line.
    EXPECT_EQ(SendUiMessageTo(&message, dlg.m_hWnd, 3, &entry, 0), kAuctionGone);
  }
  ASSERT_EQ(dlg.List().GetItemCount(), 3);
  const int late = dlg.List().GetItemIdAt(2);
  // Only the number and a trailing space stand in the parentheses, with no title.
  EXPECT_NE(dlg.List().GetItemText(late).find("(220033004400 )"), std::string::npos);
  EXPECT_EQ(dlg.List().GetItemText(late).find("Jug"), std::string::npos);
  EXPECT_EQ(dlg.GetItemNumber(late), std::string(a.ItemNumber));
  // Kind 0, since no record was read for this line.
  EXPECT_EQ(dlg.GetItemKind(late), 0);

  // An entry without an auction adds nothing.
  CLogEntry bare;
  // A null auction: no line is added and the count stays 3.
  bare.Fill(1, 0, nullptr, -1, 47, 0, "no auction");
  SendAlertLine(dlg.m_hWnd, bare);
  EXPECT_EQ(dlg.List().GetItemCount(), 3);

  // Closed without "Clear alerts when closed": the lines stay.
  dlg.ShowTopMost();
  EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
  EXPECT_TRUE(::GetWindowLongA(dlg.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // OK hides the window. With the option off the three lines stay, and the stored setting is not
  // touched.
  Click(dlg.m_hWnd, IDOK);
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  EXPECT_EQ(dlg.List().GetItemCount(), 3);
  EXPECT_EQ(GetAppSettings().CleaAlertClearOnClose, 0);

  // With it, closing empties the list and the option keeps the choice.
  SetCheck(dlg.m_hWnd, IDC_ALERT_CLEAR_ON_CLOSE, true);
  // Cancel closes the window just as OK does, and it follows the option now checked.
  Click(dlg.m_hWnd, IDCANCEL);
  EXPECT_EQ(dlg.List().GetItemCount(), 0);
  EXPECT_EQ(GetAppSettings().CleaAlertClearOnClose, 1);

  // "Show Messages" on: a new line shows the window.
  SetCheck(dlg.m_hWnd, IDC_ALERT_SHOW, true);
  EXPECT_EQ(GetAppSettings().ShowAlertWindow, 1);
  // The window was hidden by Cancel, and this new line makes it visible again.
  SendAlertLine(dlg.m_hWnd, entry);
  EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
  dlg.DestroyWindow();
}

TEST_F(AlertWindowsTest, ALineAddedWhileTheWindowIsOpenIsDrawnOnTheScreen) {
  // What the screen shows, not what the list would paint when asked: each
  // new line's red date must reach the screen while the window stays open.
  GetAppSettings().ShowAlertWindow = 1;
  CAlertMessagesDlg dlg;
  ASSERT_TRUE(dlg.CreateHidden(nullptr));
  CAuctionItem a;
  FillAuction(a);
  ListedOf(GetAuctionList()).Add(&a);
  dlg.ShowTopMost();
  // Gives the shown window time to finish its first paint before any line arrives.
  real_input::PumpFor(200);
  for (int line = 0; line < 3; ++line) {
    SCOPED_TRACE(line);
    CLogEntry entry;
    entry.Fill(1, 0, &a, -1, 47, 0, "Alert - outbid ( $5.00 )  ");
    SendAlertLine(dlg.m_hWnd, entry);
    real_input::PumpFor(200);
    // An empty item rectangle means the list never laid that line out.
    const RECT item = dlg.List().GetItemRect(dlg.List().GetItemIdAt(line));
    ASSERT_FALSE(::IsRectEmpty(&item)) << "the line was never painted";
    CWindowCapture screen;
    // Reads real screen pixels over the list, so a line the list holds but never redrew would
    // fail.
    ASSERT_TRUE(screen.CaptureScreen(dlg.List().m_hWnd));
    // Red is the date's font colour (#ff0000 in the line text), so at least one red pixel proves
    // the date was drawn.
    EXPECT_GT(screen.CountColor(item, RGB(255, 0, 0)), 0);
  }
  // Detached before the stack auction leaves scope, so the shared list keeps no pointer to it.
  ListedOf(GetAuctionList()).DetachAt(ListedOf(GetAuctionList()).IndexOf(&a));
  dlg.DestroyWindow();
}

TEST_F(AlertWindowsTest, BidClosesTheWindowAndAsksTheGridToBid) {
  int bids = 0;
  std::string bidNumber;
  // A plain message window takes the bid request the dialog sends to the grid, and counts it.
  CMessageWindow grid([&](UINT msg, WPARAM wp, LPARAM lp, bool* handled) -> LRESULT {
    // Only this notify code counts as a bid request. Its lParam carries the item number text, and
    // a null lParam is recorded as an empty string.
    if (msg == WM_AUCTION_NOTIFY && wp == 74) {
      ++bids;
      bidNumber = lp != 0 ? reinterpret_cast<const char*>(lp) : "";
      *handled = true;
    }
    return 0;
  });
  ASSERT_TRUE(grid.Create("grid"));
  CAlertMessagesDlg dlg;
  ASSERT_TRUE(dlg.CreateHidden(nullptr));
  // Without a grid window the dialog would have no target for the bid request.
  dlg.SetGridWindow(grid.m_hWnd);
  CAuctionItem a;
  FillAuction(a);
  // The line finds its auction by number in the list.
  CAuctionList& list = GetAuctionList();
  ListedOf(list).Add(&a);
  CLogEntry entry;
  entry.Fill(1, 0, &a, -1, 47, 0, "Alert - auction won");
  SendAlertLine(dlg.m_hWnd, entry);
  dlg.ShowTopMost();
  // Nothing selected: nothing happens.
  Click(dlg.m_hWnd, IDC_ALERT_BID);
  // Both bid buttons do nothing while no line is selected.
  Click(dlg.m_hWnd, IDC_ALERT_BID_MINIMUM);
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  EXPECT_EQ(bids, 0);
  EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
  // SetCurSel takes the item id, so the id of the first row is looked up first.
  dlg.List().SetCurSel(dlg.List().GetItemIdAt(0));
  Click(dlg.m_hWnd, IDC_ALERT_BID);
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  EXPECT_EQ(bids, 1);
  EXPECT_EQ(bidNumber, a.ItemNumber);
  // A bid closes the alert window after asking the grid.
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  ListedOf(list).DetachAt(ListedOf(list).IndexOf(&a));
  dlg.DestroyWindow();
}

int TabCount(CAlertSetupDlg& dlg) {
  // Asks the sheet's tab control directly, so the count covers every tab, shown or not.
  return static_cast<int>(::SendMessageA(dlg.Sheet().GetTabControl(), TCM_GETITEMCOUNT, 0, 0));
}

std::string TabText(CAlertSetupDlg& dlg, int index) {
  char text[128] = {};
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  // cchTextMax is the buffer's full size, so a tab title longer than 127 characters is cut.
  item.cchTextMax = sizeof(text);
  ::SendMessageA(dlg.Sheet().GetTabControl(), TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
  return text;
}

TEST_F(AlertWindowsTest, SetupDialogTabsAndOkCopiesWhileCancelDoesNot) {
  CAuctionItem a;
  FillAuction(a);
  {
    // With no group set and no parent window, the sheet has two tabs.
    CAlertSetupDlg dlg(&a, nullptr);
    ASSERT_TRUE(dlg.Create(IDD_ALERT_SETUP, nullptr));
    EXPECT_EQ(TabCount(dlg), 2);
    EXPECT_EQ(TabText(dlg, 0), "Auction Alert");
    EXPECT_EQ(TabText(dlg, 1), "Global Alert");
    char caption[256] = {};
    ::GetWindowTextA(dlg.m_hWnd, caption, sizeof(caption));
    // The caption shows the title raw, unlike the escaped list line.
    EXPECT_STREQ(caption, "Alert : 220033004400 Jug <b>bold</b> & co");
    dlg.DestroyWindow();
  }
  CBidGroupList& groups = GetBidGroupList();
  // The group list owns the new group, which is why it is removed through the list at the end.
  CBidGroup* group = groups.AddGroup();
  group->Name = "Lamps";
  group->AlertSettings.Own = 1;
  group->AlertSettings.Masks[1] = 0x05;
  // Linking the auction to a group adds a third tab, at index 1, between the auction's and the
  // global tab.
  a.GroupId = group->GroupId;
  a.AlertSettings.Own = 1;
  a.AlertSettings.Masks[3] = 0x11;
  {
    CAlertSetupDlg dlg(&a, nullptr);
    ASSERT_TRUE(dlg.Create(IDD_ALERT_SETUP, nullptr));
    ASSERT_EQ(TabCount(dlg), 3);
    EXPECT_EQ(TabText(dlg, 1), "Group : Lamps");
    // The pages start from the records' values, 0x11 and 0x05.
    EXPECT_EQ(dlg.AuctionPage().GetRecord()->Masks[3], 0x11);
    EXPECT_EQ(dlg.GroupPage().GetRecord()->Masks[1], 0x05);
    dlg.AuctionPage().GetRecord()->Masks[3] = 0x33;
    dlg.GroupPage().GetRecord()->Masks[1] = 0x07;
    // Cancel drops both page edits: the originals below still read 0x11 and 0x05.
    Click(dlg.m_hWnd, IDCANCEL);
    EXPECT_FALSE(dlg.IsWindow());
  }
  EXPECT_EQ(a.AlertSettings.Masks[3], 0x11);
  EXPECT_EQ(group->AlertSettings.Masks[1], 0x05);
  // OK finds the auction again by its number in the collection.
  CAuctionList& list = GetAuctionList();
  // OK looks the auction up by number, so it must be in the list before OK is clicked.
  ListedOf(list).Add(&a);
  {
    CAlertSetupDlg dlg(&a, nullptr);
    ASSERT_TRUE(dlg.Create(IDD_ALERT_SETUP, nullptr));
    dlg.AuctionPage().GetRecord()->Masks[3] = 0x33;
    dlg.GroupPage().GetRecord()->Masks[1] = 0x07;
    // OK writes both edits back: 0x33 to the auction and 0x07 to the group.
    Click(dlg.m_hWnd, IDC_ALERT_SETUP_OK);
    EXPECT_FALSE(dlg.IsWindow());
  }
  EXPECT_EQ(a.AlertSettings.Masks[3], 0x33);
  EXPECT_EQ(group->AlertSettings.Masks[1], 0x07);
  // An auction that left the collection while the dialog was open: OK says
  // so and stores nothing.
  static std::vector<std::string> told;
  told.clear();
  // The services are saved by value and copied back once the dialog is gone.
  const AuctionListServices savedServices = GetAuctionListServices();
  GetAuctionListServices().AskUser = [](HWND, const char* text, const char*, UINT) {
    told.push_back(text);
    return IDOK;
  };
  {
    CAlertSetupDlg dlg(&a, nullptr);
    ASSERT_TRUE(dlg.Create(IDD_ALERT_SETUP, nullptr));
    // Removed while the dialog is open, so OK can no longer find the auction by its number.
    ListedOf(list).DetachAt(ListedOf(list).IndexOf(&a));
    dlg.AuctionPage().GetRecord()->Masks[3] = 0x44;
    dlg.GroupPage().GetRecord()->Masks[1] = 0x08;
    Click(dlg.m_hWnd, IDC_ALERT_SETUP_OK);
    EXPECT_FALSE(dlg.IsWindow());
  }
  GetAuctionListServices() = savedServices;
  EXPECT_EQ(a.AlertSettings.Masks[3], 0x33);
  EXPECT_EQ(group->AlertSettings.Masks[1], 0x07);
  ASSERT_EQ(told.size(), 1u);
  // The message names the missing auction's number on the line after the explanation.
  EXPECT_NE(told[0].find("no longer in the list:\r\n220033004400"), std::string::npos) << told[0];
  EXPECT_TRUE(groups.RemoveGroup(group));  // the list owns and deletes it
}

// OK while another task holds lock #1 past its wait: neither the auction's
// nor the group's alerts change (never one without the other), the dialog
// stays open with the edits and says so; the same OK once free stores both.
TEST_F(AlertWindowsTest, SetupDialogWithTheAlertsBusyStoresNothingAndStaysOpen) {
  CAuctionItem a;
  FillAuction(a);
  CBidGroupList& groups = GetBidGroupList();
  CBidGroup* group = groups.AddGroup();
  group->Name = "Lamps";
  group->AlertSettings.Own = 1;
  group->AlertSettings.Masks[1] = 0x05;
  a.GroupId = group->GroupId;
  a.AlertSettings.Own = 1;
  a.AlertSettings.Masks[3] = 0x11;
  CAuctionList& list = GetAuctionList();
  // The auction is listed, so the only thing that can stop OK is the lock held below.
  ListedOf(list).Add(&a);
  static std::vector<std::string> told;
  told.clear();
  const AuctionListServices savedServices = GetAuctionListServices();
  GetAuctionListServices().AskUser = [](HWND, const char* text, const char*, UINT) {
    told.push_back(text);
    return IDOK;
  };
  {
    CAlertSetupDlg dlg(&a, nullptr);
    ASSERT_TRUE(dlg.Create(IDD_ALERT_SETUP, nullptr));
    dlg.AuctionPage().GetRecord()->Masks[3] = 0x33;
    dlg.GroupPage().GetRecord()->Masks[1] = 0x07;
    {
      // The lock is held only for this block, so the first OK meets it busy and the second finds
      // it free.
      HeldLock busy(kLockData);
      ASSERT_TRUE(busy.Held());
      Click(dlg.m_hWnd, IDC_ALERT_SETUP_OK);
    }
    EXPECT_TRUE(dlg.IsWindow()) << "the dialog stays open";
    EXPECT_EQ(a.AlertSettings.Masks[3], 0x11);
    EXPECT_EQ(group->AlertSettings.Masks[1], 0x05);
    ASSERT_EQ(told.size(), 1u);
    // The user is told that nothing changed, and the edits stay on the pages.
    EXPECT_NE(told[0].find("nothing was changed"), std::string::npos) << told[0];
    // The same edits, once the lock is free, are stored, and no second message is shown, so told
    // keeps one entry.
    Click(dlg.m_hWnd, IDC_ALERT_SETUP_OK);
    EXPECT_FALSE(dlg.IsWindow());
  }
  GetAuctionListServices() = savedServices;
  EXPECT_EQ(a.AlertSettings.Masks[3], 0x33);
  EXPECT_EQ(group->AlertSettings.Masks[1], 0x07);
  EXPECT_EQ(told.size(), 1u);
  // Detached before the stack auction leaves scope.
  ListedOf(list).DetachAt(ListedOf(list).IndexOf(&a));
  EXPECT_TRUE(groups.RemoveGroup(group));  // the list owns and deletes it
}

// Reads and answers the message box that the dialog under test opens.
struct MessageBoxReader {
  // Static because the enumeration and timer callbacks are plain functions with no context to
  // carry a pointer.
  static std::string text;
  static int answered;
  static BOOL CALLBACK Find(HWND window, LPARAM) {
    char cls[32] = {};
    ::GetClassNameA(window, cls, sizeof(cls));
    // Skips any window that is not a visible dialog-class window holding the control the text is
    // read from.
    if (std::string(cls) != "#32770" || !::IsWindowVisible(window) || ::GetDlgItem(window, 0xFFFF) == nullptr)
      return TRUE;
    char body[512] = {};
    ::GetDlgItemTextA(window, 0xFFFF, body, sizeof(body));
    text = body;
    ++answered;
    ::PostMessageA(window, WM_COMMAND, IDOK, 0);
    // FALSE stops the enumeration after the first box found.
    return FALSE;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    // Once a box is answered, later ticks do nothing, so each reset reads exactly one box.
    if (answered == 0) ::EnumThreadWindows(::GetCurrentThreadId(), &Find, 0);
  }
};
std::string MessageBoxReader::text;
int MessageBoxReader::answered = 0;

TEST_F(AlertWindowsTest, EmailSetupAuthenticationAndTestMail) {
  CAppSettings& settings = GetAppSettings();
  CopyItemText(settings.eMailUser, "stored-user");
  CopyItemText(settings.eMailPass, "stored-pass");
  // The values are stored first so the new dialog loads them.
  ASSERT_TRUE(settings.SaveMailSettings().Saved());
  {
    CEmailSetupDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_EMAIL_SETUP, nullptr));
    // A stored user name opens the dialog with authentication checked.
    EXPECT_EQ(::IsDlgButtonChecked(dlg.m_hWnd, IDC_MAIL_AUTH), BST_CHECKED);
    EXPECT_EQ(Text(dlg.m_hWnd, IDC_MAIL_USER), "stored-user");
    EXPECT_TRUE(::GetWindowLongA(::GetDlgItem(dlg.m_hWnd, IDC_MAIL_PASSWORD), GWL_STYLE) & ES_PASSWORD);
    // Unchecking authentication clears and disables the user and password fields.
    SetCheck(dlg.m_hWnd, IDC_MAIL_AUTH, false);
    EXPECT_EQ(Text(dlg.m_hWnd, IDC_MAIL_USER), "");
    EXPECT_EQ(Text(dlg.m_hWnd, IDC_MAIL_PASSWORD), "");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDC_MAIL_USER)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDC_MAIL_PASSWORD)));
    Click(dlg.m_hWnd, IDOK);
  }
  EXPECT_STREQ(settings.eMailUser, "");
  EXPECT_STREQ(settings.eMailPass, "");
  // The default "x" comes back only if the key is missing, so an empty result proves the key was
  // written empty.
  EXPECT_EQ(GetProfileStringEx("Options\\Alerts", "eMailUser", "x"), "");

  FakeSmtpServer server;
  ASSERT_TRUE(server.Start());
  {
    CEmailSetupDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_EMAIL_SETUP, nullptr));
    // Authentication starts unchecked because the stored user name is now empty.
    EXPECT_EQ(::IsDlgButtonChecked(dlg.m_hWnd, IDC_MAIL_AUTH), BST_UNCHECKED);
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_MAIL_SEND_TO, "to@example.test  ");
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_MAIL_SEND_FROM, "from@example.test");
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_MAIL_SERVER, "127.0.0.1");
    ::SetDlgItemInt(dlg.m_hWnd, IDC_MAIL_PORT, static_cast<UINT>(server.Port()), FALSE);
    // Checking authentication again enables the fields the next two lines fill.
    SetCheck(dlg.m_hWnd, IDC_MAIL_AUTH, true);
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_MAIL_USER, "mailuser");
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_MAIL_PASSWORD, "Pa55-in-clear?");
    MessageBoxReader::text.clear();
    MessageBoxReader::answered = 0;
    // A thread timer with no window fires in any message loop on this thread, including the
    // message box's own.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &MessageBoxReader::OnTimer);
    Click(dlg.m_hWnd, IDC_MAIL_TEST);
    // Waits up to 30 seconds for the result box to appear and be answered.
    EXPECT_TRUE(PumpUntil([] { return MessageBoxReader::answered > 0; }, 30000));
    ::KillTimer(nullptr, timer);
    // The send has finished by the time its result box is shown.
    EXPECT_FALSE(dlg.IsSendingTest());
    EXPECT_EQ(dlg.LastTestResult(), 1);
    EXPECT_EQ(MessageBoxReader::answered, 1);
    EXPECT_EQ(MessageBoxReader::text, "The mail was send successfully");
    // Cancel after the test mail: the values it stored stay.
    Click(dlg.m_hWnd, IDCANCEL);
  }
  ASSERT_EQ(server.Messages().size(), 1u);
  EXPECT_NE(server.Messages()[0].find("Subject: The Tarnwick test alert message\r\n"), std::string::npos);
  EXPECT_NE(server.Messages()[0].find("From: Tarnwick Free <from@example.test>\r\n"), std::string::npos);
  EXPECT_NE(server.Messages()[0].find("This is test message form Tarnwick.\r\nTarnwick alert testing."),
            std::string::npos);
  // The trailing spaces typed after the recipient address are trimmed before storing.
  EXPECT_STREQ(settings.eMailSendTo, "to@example.test");
  EXPECT_STREQ(settings.eMailPass, "Pa55-in-clear?");
  const std::string ini = ReadWholeFile(GetProfileFolder() + "\\Options.ini");
  EXPECT_NE(ini.find("eMailServer=127.0.0.1"), std::string::npos);
  EXPECT_NE(ini.find("eMailPass="), std::string::npos);
  // The ini holds the password key but not the typed text itself.
  EXPECT_EQ(ini.find("Pa55-in-clear?"), std::string::npos);

  // A failing server: its error text is shown.
  SmtpScript refuse;
  // The fake server answers MAIL with 550, so the send fails at that stage.
  refuse.replies["MAIL"] = "550 no\r\n";
  server.SetScript(refuse);
  {
    CEmailSetupDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_EMAIL_SETUP, nullptr));
    MessageBoxReader::text.clear();
    MessageBoxReader::answered = 0;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &MessageBoxReader::OnTimer);
    Click(dlg.m_hWnd, IDC_MAIL_TEST);
    EXPECT_TRUE(PumpUntil([] { return MessageBoxReader::answered > 0; }, 30000));
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(dlg.LastTestResult(), 0);
    // The box shows the error table's text for a refused MAIL FROM.
    EXPECT_EQ(MessageBoxReader::text, "Server returned error after sending MAIL FROM.");
    dlg.DestroyWindow();
  }
}

// A server that never answers: the dialog keeps answering while the test
// mail waits, takes no second test, and shows the failure once the server
// goes; closed while a test waits, it is left alone.
TEST_F(AlertWindowsTest, EmailSetupTestMailAgainstASilentServerLeavesTheDialogAnswering) {
  // Held by pointer so the second half can replace it with a fresh server.
  auto server = std::make_unique<FakeSmtpServer>();
  ASSERT_TRUE(server->Start());
  SmtpScript silent;
  // The server stops replying once MAIL arrives, so the send waits until its timeout or until the
  // connection drops.
  silent.silentAt = "MAIL";
  server->SetScript(silent);
  CAppSettings& settings = GetAppSettings();
  settings.eMailUseAuth = 0;
  settings.eMailUseSSL = 0;
  {
    CEmailSetupDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_EMAIL_SETUP, nullptr));
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_MAIL_SEND_TO, "to@example.test");
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_MAIL_SEND_FROM, "from@example.test");
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_MAIL_SERVER, "127.0.0.1");
    ::SetDlgItemInt(dlg.m_hWnd, IDC_MAIL_PORT, static_cast<UINT>(server->Port()), FALSE);
    SetCheck(dlg.m_hWnd, IDC_MAIL_AUTH, false);
    MessageBoxReader::text.clear();
    MessageBoxReader::answered = 0;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &MessageBoxReader::OnTimer);
    Click(dlg.m_hWnd, IDC_MAIL_TEST);
    // The click returns while the send is still under way, so the send does not run on the
    // dialog's own call path.
    ASSERT_TRUE(dlg.IsSendingTest());
    // The server has the mail's first command and says nothing more.
    ASSERT_TRUE(PumpUntil(
        [&] {
          for (const std::string& line : server->Commands())
            if (line.rfind("MAIL", 0) == 0) return true;
          return false;
        },
        20000));
    // Each check needs the dialog to answer messages while the test mail is still waiting.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(AnswersWhilePumping(dlg.m_hWnd));
    EXPECT_TRUE(dlg.IsSendingTest());
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDC_MAIL_TEST)));
    // While a test runs, the button is disabled and a direct call is refused too.
    EXPECT_FALSE(dlg.SendTestMail()) << "a second test while one runs";
    EXPECT_EQ(MessageBoxReader::answered, 0);
    // The server goes: the failure is shown and the button comes back.
    server->Stop();
    // Up to 60 seconds, since the failure may only surface after the mailer's own timeout.
    EXPECT_TRUE(PumpUntil([] { return MessageBoxReader::answered > 0; }, 60000));
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(dlg.LastTestResult(), 0);
    EXPECT_FALSE(MessageBoxReader::text.empty());
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDC_MAIL_TEST)));
    dlg.DestroyWindow();
  }
  // Closed while the test waits on a silent server.
  server = std::make_unique<FakeSmtpServer>();
  ASSERT_TRUE(server->Start());
  server->SetScript(silent);
  {
    CEmailSetupDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_EMAIL_SETUP, nullptr));
    ::SetDlgItemInt(dlg.m_hWnd, IDC_MAIL_PORT, static_cast<UINT>(server->Port()), FALSE);
    MessageBoxReader::answered = 0;
    Click(dlg.m_hWnd, IDC_MAIL_TEST);
    ASSERT_TRUE(dlg.IsSendingTest());
    // Waits until the server has received something, so the dialog is destroyed mid-conversation.
    PumpUntil([&] { return !server->Commands().empty(); }, 10000);
    dlg.DestroyWindow();
  }
  server->Stop();
  // Pumps for 1.5 seconds with a condition that never holds, giving a late result time to arrive.
  PumpUntil([] { return false; }, 1500);
  EXPECT_EQ(MessageBoxReader::answered, 0);
}

// The Alerts page in a sheet of its own.
class PageHost {
public:
  explicit PageHost(CPropertyPage* page) {
    // The page must be added before Create, so the sheet builds the page's window with its own.
    m_sheet.AddPage(page);
    m_ok = m_sheet.Create(nullptr, 0, 0);
  }
  ~PageHost() {
    // Destroys the sheet only if Create made a window.
    if (m_sheet.IsWindow()) m_sheet.DestroyWindow();
  }
  bool ok() const { return m_ok; }

private:
  CPropertySheet m_sheet{"Options"};
  // Keeps Create's result so a test can stop before touching a page that has no window.
  bool m_ok;
};

// A click on a line's box: its check flips and the list tells the page.
void ToggleKind(HWND page, int index) {
  HWND list = ::GetDlgItem(page, IDC_ALERT_KINDS);
  // The cast relies on the page having attached a CCheckListBox to the control, so FromHandle
  // returns that object.
  CCheckListBox* box = static_cast<CCheckListBox*>(CWnd::FromHandle(list));
  ASSERT_NE(box, nullptr);
  box->SetCheck(index, !box->GetCheck(index));
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_ALERT_KINDS, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
}

// The lines stand in the kinds table's order.
int IndexOfRow(HWND page, int row) {
  (void)page;
  return row;
}

TEST_F(AlertWindowsTest, AlertsPageKindsMinutesAndConditions) {
  CAlertSettings& global = GetGlobalAlertSettings();
  global.Masks[5] = 0;
  // Kind 5 starts unchecked, and kind 10 keeps its own value through the steps below.
  global.Masks[10] = 0x02;
  CDlgSettingAlert page;
  PageHost host(&page);
  ASSERT_TRUE(host.ok());
  ASSERT_TRUE(page.IsWindow());
  HWND list = page.GetDlgItem(IDC_ALERT_KINDS);
  // The list has one line per row of the kinds table.
  EXPECT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), kAlertKindRows);

  // Checking a kind (space on the selected line) gives it 0x03.
  const int watched = FindAlertKindRow(5);
  ::SendMessageA(list, LB_SETCURSEL, IndexOfRow(page.m_hWnd, watched), 0);
  ToggleKind(page.m_hWnd, IndexOfRow(page.m_hWnd, watched));
  // Checking a kind sets the two bits 0x03, and the sound box shows checked.
  EXPECT_EQ(global.Masks[5], 0x03);
  EXPECT_TRUE(::IsWindowEnabled(page.GetDlgItem(IDC_ALERT_SOUND_FILE)));
  EXPECT_EQ(::IsDlgButtonChecked(page.m_hWnd, IDC_ALERT_SOUND), BST_CHECKED);
  // The delivery boxes set their bits.
  SetCheck(page.m_hWnd, IDC_ALERT_TRAY, true);
  // Tray adds 0x20 to the mask: 0x03 | 0x20 = 0x23.
  EXPECT_EQ(global.Masks[5], 0x23);
  SetCheck(page.m_hWnd, IDC_ALERT_SOUND, false);
  // Turning sound off clears 0x02, so 0x23 becomes 0x21, and the sound file field is disabled.
  EXPECT_EQ(global.Masks[5], 0x21);
  EXPECT_FALSE(::IsWindowEnabled(page.GetDlgItem(IDC_ALERT_SOUND_FILE)));
  ToggleKind(page.m_hWnd, IndexOfRow(page.m_hWnd, watched));
  // Unchecking the kind clears its whole mask, tray bit included.
  EXPECT_EQ(global.Masks[5], 0);

  for (int row = 0; row < kAlertKindRows; ++row) {
    const int id = GetAlertKinds()[row].Id;
    page.SelectRow(row);
    // Only these kinds show the minutes field and only 9 and 10 show the value and condition;
    // every other row hides all four.
    const bool minutes = id == 6 || id == 7 || id == 8 || id == 12;
    const bool condition = id == 9 || id == 10;
    EXPECT_EQ(::IsWindowVisible(page.GetDlgItem(IDC_ALERT_MINUTES)) != 0, minutes) << id;
    EXPECT_EQ(::IsWindowVisible(page.GetDlgItem(IDC_ALERT_MINUTES_LABEL)) != 0, minutes) << id;
    EXPECT_EQ(::IsWindowVisible(page.GetDlgItem(IDC_ALERT_VALUE)) != 0, condition) << id;
    EXPECT_EQ(::IsWindowVisible(page.GetDlgItem(IDC_ALERT_CONDITION)) != 0, condition) << id;
  }

  // The price threshold is read from the decimal text exactly.
  page.SelectRow(FindAlertKindRow(10));
  const struct {
    const char* typed;
    uint32_t cents;
  } amounts[] = {{"1.13", 113}, {"12.345", 1234}, {"7", 700}, {"0.5", 50}};
  for (const auto& amount : amounts) {
    ::SetDlgItemTextA(page.m_hWnd, IDC_ALERT_VALUE, amount.typed);
    ::SendMessageA(page.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_ALERT_VALUE, EN_KILLFOCUS),
                   reinterpret_cast<LPARAM>(page.GetDlgItem(IDC_ALERT_VALUE)));
    EXPECT_EQ(global.PriceThreshold, amount.cents) << amount.typed;
  }
  ::SendDlgItemMessageA(page.m_hWnd, IDC_ALERT_CONDITION, CB_SETCURSEL, 1, 0);
  ::SendMessageA(page.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_ALERT_CONDITION, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(page.GetDlgItem(IDC_ALERT_CONDITION)));
  // The condition box's index is stored as the price direction, so index 1 gives 1.
  EXPECT_EQ(global.PriceDirection, 1);

  // Minutes of an ending-soon kind go into its row.
  page.SelectRow(FindAlertKindRow(7));
  ::SetDlgItemInt(page.m_hWnd, IDC_ALERT_MINUTES, 25, FALSE);
  ::SendMessageA(page.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_ALERT_MINUTES, EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(page.GetDlgItem(IDC_ALERT_MINUTES)));
  // The minutes go into the kinds table row for kind 7, not into the settings record.
  EXPECT_EQ(FindAlertKind(7)->MinutesBeforeEnd, 25);

  SetCheck(page.m_hWnd, IDC_ALERT_MUTE, true);
  // Mute is stored only when the page saves to the settings.
  EXPECT_TRUE(page.SaveToSettings());
  EXPECT_EQ(GetAppSettings().AlertMute, 1);
}

TEST_F(AlertWindowsTest, GroupPageNeverShowsMinutesAndKeepsItsFlags) {
  CDlgAlertPage page;
  CAlertSettings record;
  record.Own = 0;
  record.Inherit = 1;
  // The record is set before the host creates the page's window.
  page.SetRecord(record);
  PageHost host(&page);
  ASSERT_TRUE(host.ok());
  EXPECT_FALSE(page.IsGlobalPage());
  // With Own at 0 the page uses no record of its own, and the kinds list is disabled.
  EXPECT_FALSE(::IsWindowEnabled(page.GetDlgItem(IDC_ALERT_KINDS)));
  for (int row = 0; row < kAlertKindRows; ++row) {
    page.SelectRow(row);
    EXPECT_FALSE(::IsWindowVisible(page.GetDlgItem(IDC_ALERT_MINUTES))) << row;
  }
  // Checking custom sets Own on the page's copy and enables the list.
  SetCheck(page.m_hWnd, IDC_ALERT_CUSTOM, true);
  EXPECT_EQ(page.GetOwnRecord().Own, 1);
  EXPECT_TRUE(::IsWindowEnabled(page.GetDlgItem(IDC_ALERT_KINDS)));
  SetCheck(page.m_hWnd, IDC_ALERT_INHERIT, false);
  EXPECT_EQ(page.GetOwnRecord().Inherit, 0);
  // The page edits its own record, never the global one.
  GetGlobalAlertSettings().Masks[14] = 0;
  page.SelectRow(FindAlertKindRow(14));
  ToggleKind(page.m_hWnd, IndexOfRow(page.m_hWnd, FindAlertKindRow(14)));
  // Kind 14 gets 0x03 in the page's record while the global mask stays 0.
  EXPECT_EQ(page.GetOwnRecord().Masks[14], 0x03);
  EXPECT_EQ(GetGlobalAlertSettings().Masks[14], 0);
}

TEST(AlertAmountTest, DecimalTexts) {
  const struct {
    const char* text;
    long long cents;
  } rows[] = {{"1.13", 113}, {"12.345", 1234}, {"0", 0},     {"3.1", 310}, {" 2.50 ", 250},
              {"", -1},      {"abc", -1},      {"1.2x", -1}, {".75", 75},  {"1,05", 105}};
  for (const auto& row : rows) EXPECT_EQ(ParseAmountCents(row.text), row.cents) << row.text;
}

}  // namespace

namespace {

TEST_F(AlertWindowsTest, TheAlertsPageIsTheOptionsDialogsEighthPage) {
  options_test::RegisteredPagesScope pages;
  RegisterAlertOptionsPage();
  // A second registration is ignored, so the dialog still has eight pages.
  RegisterAlertOptionsPage();  // once only
  COptionsDlg dlg(nullptr, kOptionsAlerts);
  ASSERT_EQ(dlg.GetPageCount(), 8);
  auto* page = dynamic_cast<CDlgSettingAlert*>(dlg.GetPage(kOptionsAlerts));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsGlobalPage());
  // The alerts page edits the global settings record directly, not a copy.
  EXPECT_EQ(page->GetRecord(), &GetGlobalAlertSettings());
}

}  // namespace
