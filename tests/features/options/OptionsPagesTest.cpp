// The pages' own behaviour: Cancel semantics (what applies at once and what
// waits for OK), the restart flag, Enter in an edit, the connection test
// and the system proxy on the Internet page, the currency symbols, the date
// format preview, and the colour page's sample drawing.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <thread>

#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "features/options/CurrencyDlg.h"
#include "site/Currency.h"
#include "site/EbaySite.h"
#include "system/AtomicFileWriter.h"
#include "tests/features/options/OptionsFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/WindowCapture.h"

using namespace options_test;

class OptionsPagesTest : public OptionsFixture {};

// Flag lines and event log lines write to the settings as soon as they are clicked, so Cancel
// keeps them. Colours and the thread count live in the page's working copies until OK, so Cancel
// drops them.
TEST_F(OptionsPagesTest, CancelKeepsWhatAppliesAtOnceAndDropsTheRest) {
  settings->ConfirmBid = 1;
  settings->EventLogShown &= ~32;
  // Copies taken before the visit, to compare with after Cancel.
  GridStateColor active = settings->GridColors[0];
  COLORREF grid = settings->GridBgColor;
  int threads = settings->WorkingThreads;

  auto dialog = Open(kOptionsAdvanced);
  HWND advanced = ShowPage(*dialog, kOptionsAdvanced);
  CCheckListBox& flags = dialog->m_advanced.GetFlagList();
  ASSERT_STREQ(CDlgSettingAdvanced::FlagText(9), "Confirm pending snipe bids before placing");
  EXPECT_TRUE(flags.GetCheck(9));
  // A click on the line's box.
  RECT line;
  flags.SendMessage(LB_GETITEMRECT, 9, reinterpret_cast<LPARAM>(&line));
  flags.SendMessage(LB_SETTOPINDEX, 9);
  flags.SendMessage(LB_GETITEMRECT, 9, reinterpret_cast<LPARAM>(&line));
  // x = 5 lands on the line's check box at its left edge, and y is the line's middle; a line from
  // 32 to 48 gives y = 40.
  LPARAM at = MAKELPARAM(5, (line.top + line.bottom) / 2);
  // Sent rather than posted, so the check has toggled before the next assertion.
  flags.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  flags.SendMessage(WM_LBUTTONUP, 0, at);
  EXPECT_FALSE(flags.GetCheck(9));
  EXPECT_EQ(settings->ConfirmBid, 0);
  SetText(advanced, IDC_OPT_THREADS, "2");

  HWND eventLog = ShowPage(*dialog, kOptionsEventLog);
  (void)eventLog;
  ASSERT_EQ(dialog->m_eventLog.GetList().GetItemCount(), 6);
  EXPECT_FALSE(dialog->m_eventLog.IsLineChecked(5));
  dialog->m_eventLog.SetLineChecked(5, true);
  EXPECT_TRUE(settings->EventLogShown & 32);

  HWND colors = ShowPage(*dialog, kOptionsColors);
  // The theme is chosen first and row 1 selected. The colour message is then sent as a picker
  // sends it: wParam carries the colour and lParam the id of its button.
  ChooseCombo(colors, IDC_OPT_COLOR_THEME, ComboIndexOf(colors, IDC_OPT_COLOR_THEME, "White"));
  dialog->m_colors.GetSample().SelectRow(1);
  ::SendMessageA(colors, WM_COLOUR_CHOSEN, 0x123456, IDC_OPT_COLOR_TEXT);
  EXPECT_EQ(dialog->m_colors.WorkingRow(1).Text, 0x123456u);

  PressCancel(*dialog);
  EXPECT_EQ(settings->ConfirmBid, 0);
  EXPECT_TRUE(settings->EventLogShown & 32);
  EXPECT_EQ(settings->GridColors[0].Text, active.Text);
  EXPECT_EQ(settings->GridColors[0].Background, active.Background);
  EXPECT_EQ(settings->GridBgColor, grid);
  EXPECT_EQ(settings->WorkingThreads, threads);

  // The next visit starts again from the grid's colours.
  auto again = Open(kOptionsColors);
  ShowPage(*again, kOptionsColors);
  EXPECT_EQ(again->m_colors.WorkingRow(1).Text, settings->GridColors[1].Text);
  PressCancel(*again);
}

TEST_F(OptionsPagesTest, RestartIsNeededOnlyWhenTheThreadCountChangedInThisVisit) {
  settings->WorkingThreads = 4;
  {
    // A visit that changed the count but was refused and cancelled.
    auto dialog = Open(kOptionsAdvanced);
    HWND advanced = ShowPage(*dialog, kOptionsAdvanced);
    // 5 differs from the stored 4. The Cancel on the same dialog below needs it still open after
    // OK, which this refresh value makes happen.
    SetText(advanced, IDC_OPT_THREADS, "5");
    SetText(advanced, IDC_OPT_REFRESH_BEFORE, "14");
    PressOk(*dialog);
    // The free function reports a restart after the OK, yet the dialog's own flag is 0 once the
    // visit is cancelled.
    EXPECT_EQ(GetRestartNeeded(), 1);
    PressCancel(*dialog);
    EXPECT_EQ(dialog->GetRestartNeeded(), 0);
  }
  // Put back in case the first visit stored its count.
  settings->WorkingThreads = 4;
  {
    auto dialog = Open(kOptionsAdvanced);
    ShowPage(*dialog, kOptionsAdvanced);
    // OK with the count unchanged at 4: no restart.
    PressOk(*dialog);
    EXPECT_EQ(dialog->GetRestartNeeded(), 0);
  }
  {
    auto dialog = Open(kOptionsAdvanced);
    HWND advanced = ShowPage(*dialog, kOptionsAdvanced);
    // 3 differs from 4, so this visit asks for a restart.
    SetText(advanced, IDC_OPT_THREADS, "3");
    PressOk(*dialog);
    EXPECT_EQ(dialog->GetRestartNeeded(), 1);
  }
}

TEST_F(OptionsPagesTest, OkOnAFullDiskSaysTheSettingsWereNotSaved) {
  auto dialog = Open(kOptionsGeneral);
  HWND general = ShowPage(*dialog, kOptionsGeneral);
  SetText(general, IDC_OPT_SNIPE_TIME, "25");
  const auto before = SnapshotIni();
  // Every file write from now on stops part way, as on a full disk.
  SetProcessChunkWriter([](HANDLE file, const char* data, DWORD size) {
    DWORD written = 0;
    ::WriteFile(file, data, size / 2, &written, nullptr);
    return false;
  });
  PressOk(*dialog);
  // Restored before the assertions, because a failing ASSERT returns early and would leave the
  // failing writer in place for later tests.
  SetProcessChunkWriter(FileChunkWriter());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].text.find("The settings were not saved"), std::string::npos) << Messages()[0].text;
  EXPECT_NE(Messages()[0].text.find(settings->GetSettingsFolder()), std::string::npos) << Messages()[0].text;
  EXPECT_EQ(SnapshotIni(), before);
  // The values stay in use, and the next save writes them.
  EXPECT_EQ(settings->SpineTime, 25);
  EXPECT_TRUE(settings->SaveSettings(1, 0).Saved());
  EXPECT_EQ(IniValue("Options.ini", "Options\\General", "SpineTime"), "25");
}

TEST_F(OptionsPagesTest, EnterInAnEditDoesNotCloseTheDialog) {
  auto dialog = Open(kOptionsGeneral);
  HWND general = ShowPage(*dialog, kOptionsGeneral);
  HWND edit = ::GetDlgItem(general, IDC_OPT_SNIPE_TIME);
  ::SetFocus(edit);
  // Key down, character and key up for Enter go through IsDialogMessage as the dialog's message
  // loop would; any message it does not take is dispatched to the edit.
  for (UINT message : {WM_KEYDOWN, WM_CHAR, WM_KEYUP}) {
    MSG msg = {edit, message, VK_RETURN, 0x001C0001, 0, {0, 0}};
    if (!::IsDialogMessageA(dialog->m_hWnd, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  Pump();
  EXPECT_TRUE(::IsWindow(dialog->m_hWnd));
  // Help does nothing either.
  Click(dialog->m_hWnd, IDC_OPT_HELP);
  EXPECT_TRUE(::IsWindow(dialog->m_hWnd));
  PressCancel(*dialog);
}

TEST_F(OptionsPagesTest, DateFormatsPreviewAndSaveWhateverIsTyped) {
  // In every case saved equals typed: the format is stored exactly as typed, even with stray %
  // signs.
  struct Case {
    const char* typed;
    const char* saved;
  } cases[] = {
      {"YYYY-MM-DD", "YYYY-MM-DD"},
      {"QQQ", "QQQ"},
      {"%", "%"},
      {"DD% %Y %n %", "DD% %Y %n %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto dialog = Open(kOptionsGeneral);
    HWND general = ShowPage(*dialog, kOptionsGeneral);
    HWND combo = ::GetDlgItem(general, IDC_OPT_DATE_FORMAT);
    ::SetWindowTextA(combo, c.typed);
    ::SendMessageA(general, WM_COMMAND, MAKEWPARAM(IDC_OPT_DATE_FORMAT, CBN_EDITCHANGE),
                   reinterpret_cast<LPARAM>(combo));
    std::string example = Text(general, IDC_OPT_DATE_EXAMPLE);
    EXPECT_FALSE(example.empty());
    if (std::string(c.typed) == "%") {
      // A lone % is shown as itself, followed by a space.
      EXPECT_EQ(example.substr(0, 2), "% ");  // the literal character
    }
    PressOk(*dialog);
    EXPECT_STREQ(settings->DateFormat, c.saved);
    EXPECT_EQ(IniValue("Options.ini", "Options\\General", "DateFormat"), c.saved);
  }
  // Choosing an entry of the list previews that entry.
  auto dialog = Open(kOptionsGeneral);
  HWND general = ShowPage(*dialog, kOptionsGeneral);
  // Entry 8 is "YYYY.MM.DD", so the preview has a four-digit year with dots at indexes 4 and 7.
  ChooseCombo(general, IDC_OPT_DATE_FORMAT, 8);
  EXPECT_EQ(ComboEntry(general, IDC_OPT_DATE_FORMAT, 8), "YYYY.MM.DD");
  std::string example = Text(general, IDC_OPT_DATE_EXAMPLE);
  ASSERT_GE(example.size(), 10u);
  EXPECT_EQ(example[4], '.');
  EXPECT_EQ(example[7], '.');
  PressOk(*dialog);
  EXPECT_STREQ(settings->DateFormat, "YYYY.MM.DD");
}

TEST_F(OptionsPagesTest, Time24FormatHasThreeStates) {
  // stored is loaded, shown is the check state the box must show, set is clicked in, and saved is
  // what OK must store. -1 pairs with the indeterminate state, 1 with checked and 0 with
  // unchecked.
  struct Case {
    int stored;
    UINT shown;
    UINT set;
    int saved;
  } cases[] = {
      {-1, BST_INDETERMINATE, BST_INDETERMINATE, -1},
      {-1, BST_INDETERMINATE, BST_CHECKED, 1},
      {1, BST_CHECKED, BST_UNCHECKED, 0},
      {0, BST_UNCHECKED, BST_INDETERMINATE, -1},
  };
  for (const Case& c : cases) {
    settings->Time24Fmt = c.stored;
    auto dialog = Open(kOptionsGeneral);
    HWND general = ShowPage(*dialog, kOptionsGeneral);
    EXPECT_EQ(::IsDlgButtonChecked(general, IDC_OPT_24HR), c.shown) << c.stored;
    SetCheckAndClick(general, IDC_OPT_24HR, c.set);
    PressOk(*dialog);
    EXPECT_EQ(settings->Time24Fmt, c.saved) << c.stored;
    EXPECT_EQ(IniValue("Options.ini", "Options\\General", "Time24Fmt"), std::to_string(c.saved));
    // 1 brings the 24-hour "%H:%M:%S"; 0 brings a format that uses the 12-hour %I.
    if (c.saved == 1) {
      EXPECT_STREQ(settings->TimeFormat, "%H:%M:%S");
    }
    if (c.saved == 0) {
      EXPECT_NE(std::string(settings->TimeFormat).find("%I"), std::string::npos);
    }
  }
}

TEST_F(OptionsPagesTest, ChoosingASiteTakesItsTimeZone) {
  auto dialog = Open(kOptionsGeneral);
  HWND general = ShowPage(*dialog, kOptionsGeneral);
  // The site's index in the combo is found by its name; OK must store that same index as
  // PreferredSite.
  int uk =
      ComboIndexOf(general, IDC_OPT_SITE, static_cast<CEbaySite*>(settings->Sites.GetAt(1))->Name.c_str());
  ASSERT_GE(uk, 0);
  ChooseCombo(general, IDC_OPT_SITE, uk);
  auto* site = static_cast<CEbaySite*>(settings->Sites.GetAt(1));
  // The time zone combo starts at GmtHours -12, so GmtHours 0 selects index 12 and -5 selects
  // index 7.
  EXPECT_EQ(ComboSelection(general, IDC_OPT_TIME_ZONE), site->GmtHours + 12);
  EXPECT_EQ(::IsDlgButtonChecked(general, IDC_OPT_DAYLIGHT), site->DaylightSaving ? 1u : 0u);
  PressOk(*dialog);
  EXPECT_EQ(settings->PreferredSite, uk);
}

// Symbol edits go straight into the currency table and outlast Cancel. Row 2's symbol is saved
// first and written back at the end for the other tests.
TEST_F(OptionsPagesTest, ACurrencySymbolIsCutToFourAndStaysAfterCancel) {
  CurrencyRow* rows = GetCurrencyTable();
  char saved[6];
  SafeFormat(saved, sizeof(saved), "%s", rows[2].ShortSymbol);
  {
    CCurrencyDlg dialog(nullptr);
    ASSERT_TRUE(dialog.Create());
    HWND window = dialog.m_hWnd;
    int index = static_cast<int>(::SendDlgItemMessageA(window, IDC_CUR_LIST, CB_GETCOUNT, 0, 0));
    // The list has one entry fewer than the table: combo entry 0 shows table row 1 and entry 1
    // shows row 2, so row 0 is not listed.
    ASSERT_EQ(index, kCurrencyCount - 1);
    ChooseCombo(window, IDC_CUR_LIST, 1);  // the second row of the table
    EXPECT_EQ(Text(window, IDC_CUR_SYMBOL), rows[2].ShortSymbol);
    // Seven letters typed, and the first four, "ABCD", are stored at once.
    SetText(window, IDC_CUR_SYMBOL, "ABCDEFG");
    EXPECT_STREQ(rows[2].ShortSymbol, "ABCD");
    Click(window, IDCANCEL);
    EXPECT_FALSE(::IsWindow(window));
  }
  EXPECT_STREQ(rows[2].ShortSymbol, "ABCD");
  {
    CCurrencyDlg dialog(nullptr);
    ASSERT_TRUE(dialog.Create());
    std::string line = ComboEntry(dialog.m_hWnd, IDC_CUR_LIST, 1);
    // A changed row adds "-> (ABCD)" after its display symbol; an unchanged row shows only the
    // name and display symbol.
    EXPECT_EQ(line, std::string(rows[2].CurrencyName) + "   (" + rows[2].DisplaySymbol + ") -> (ABCD)");
    EXPECT_EQ(ComboEntry(dialog.m_hWnd, IDC_CUR_LIST, 0),
              std::string(rows[1].CurrencyName) + "   (" + rows[1].DisplaySymbol + ")");
    // Reset sets every short symbol back to its display symbol, and the line loses its arrow.
    Click(dialog.m_hWnd, IDC_CUR_RESET);
    EXPECT_STREQ(rows[2].ShortSymbol, rows[2].DisplaySymbol);
    EXPECT_EQ(ComboEntry(dialog.m_hWnd, IDC_CUR_LIST, 1),
              std::string(rows[2].CurrencyName) + "   (" + rows[2].DisplaySymbol + ")");
    ::DestroyWindow(dialog.m_hWnd);
  }
  SafeFormat(rows[2].ShortSymbol, sizeof(rows[2].ShortSymbol), "%s", saved);
}

namespace {
// Runs the page's connection test to its end, the window pumping meanwhile;
// the test's result (-2 when it did not end in time).
int RunConnectionTest(COptionsDlg& dialog) {
  // -3 when the page does not start a test, as happens while one is already running.
  if (!dialog.m_internet.TestConnection()) return -3;
  if (!PumpUntil([&] { return !dialog.m_internet.IsTestingConnection(); }, 60000)) return -2;
  return dialog.m_internet.LastTestResult();
}
}  // namespace

TEST_F(OptionsPagesTest, TheConnectionTestUsesThePageValues) {
  // Any request to "/" gets a small HTML page, so the test has a page to fetch.
  site.On("", "/",
          [](const FakeRequest&, FakeSiteState&) { return FakeResponse::Html("<html>home</html>"); });
  auto dialog = Open(kOptionsInternet);
  HWND internet = ShowPage(*dialog, kOptionsInternet);
  SetCheckAndClick(internet, IDC_OPT_USE_PROXY, BST_UNCHECKED);

  EXPECT_EQ(RunConnectionTest(*dialog), 0);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Test connection finished successfully");
  EXPECT_TRUE(Messages()[0].type & MB_ICONINFORMATION);
  std::vector<FakeRequest> seen = site.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].host, "www.ebay.com");
  EXPECT_FALSE(seen[0].viaProxy);

  site.SetFault(FakeFault::Reset);
  Messages().clear();
  // After a reset connection the result is above 7000 and the error box starts with "Comunication
  // error ".
  EXPECT_GT(RunConnectionTest(*dialog), 7000);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text.rfind("Comunication error ", 0), 0u) << Messages()[0].text;
  EXPECT_TRUE(Messages()[0].type & MB_ICONERROR);
  site.ClearFault();

  // Through a proxy typed on the page (the fake's own port serves as one);
  // nothing is saved.
  site.ClearRequests();
  Messages().clear();
  SetCheckAndClick(internet, IDC_OPT_USE_PROXY, BST_CHECKED);
  SetText(internet, IDC_OPT_PROXY_NAME, "127.0.0.1");
  SetText(internet, IDC_OPT_PROXY_PORT, std::to_string(site.HttpPort()).c_str());
  ChooseCombo(internet, IDC_OPT_PROXY_TYPE, 0);
  EXPECT_EQ(RunConnectionTest(*dialog), 0);
  seen = site.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "CONNECT");
  EXPECT_TRUE(seen[1].viaProxy);
  EXPECT_EQ(seen[1].host, "www.ebay.com");
  EXPECT_EQ(settings->UseProxy, 0);
  PressCancel(*dialog);
}

// A site that never answers: the page keeps answering messages while the
// test runs, shows that it runs, and tells the outcome once the transfer
// ends; the page closed while a test runs is left alone by it.
TEST_F(OptionsPagesTest, TheConnectionTestAgainstAHangingSiteLeavesThePageAnswering) {
  site.On("", "/",
          [](const FakeRequest&, FakeSiteState&) { return FakeResponse::Html("<html>home</html>"); });
  auto dialog = Open(kOptionsInternet);
  HWND internet = ShowPage(*dialog, kOptionsInternet);
  SetCheckAndClick(internet, IDC_OPT_USE_PROXY, BST_UNCHECKED);
  HWND button = ::GetDlgItem(internet, IDC_OPT_TEST_CONNECTION);
  site.SetFault(FakeFault::Hang);
  Messages().clear();

  ASSERT_TRUE(dialog->m_internet.TestConnection());
  // A second TestConnection returns false while the first runs.
  EXPECT_FALSE(dialog->m_internet.TestConnection()) << "a second test while one runs";
  // Waits until the hung request has reached the fake, so the page is checked while the request is
  // hung, not before it starts.
  ASSERT_TRUE(PumpUntil([&] { return !site.Requests().empty(); }, 10000));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(AnswersWhilePumping(dialog->m_hWnd));
    EXPECT_TRUE(AnswersWhilePumping(internet));
  }
  EXPECT_TRUE(dialog->m_internet.IsTestingConnection());
  EXPECT_FALSE(::IsWindowEnabled(button));
  EXPECT_EQ(Text(internet, IDC_OPT_TEST_CONNECTION), "Testing...");
  EXPECT_TRUE(Messages().empty());

  // The site lets go: the outcome is shown and the button comes back.
  site.ClearFault();
  site.ReleaseHangs();
  ASSERT_TRUE(PumpUntil([&] { return !dialog->m_internet.IsTestingConnection(); }, 60000));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(dialog->m_internet.LastTestResult(), -1);
  EXPECT_TRUE(::IsWindowEnabled(button));
  EXPECT_EQ(Text(internet, IDC_OPT_TEST_CONNECTION), "Test connection");

  // Closed while a test hangs: nothing is shown, nothing breaks.
  site.SetFault(FakeFault::Hang);
  Messages().clear();
  site.ClearRequests();
  ASSERT_TRUE(dialog->m_internet.TestConnection());
  ASSERT_TRUE(PumpUntil([&] { return !site.Requests().empty(); }, 10000));
  // The dialog is cancelled and destroyed while the request still hangs, and only then released.
  // The pump's condition is never true, so it just runs two seconds for any late outcome, and no
  // box may appear.
  PressCancel(*dialog);
  dialog.reset();
  site.ClearFault();
  site.ReleaseHangs();
  PumpUntil([] { return false; }, 2000);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(OptionsPagesTest, TheSystemProxyIsCopiedOnlyWhenItNamesOne) {
  struct Case {
    const char* server;
    bool taken;
    const char* name;
    const char* port;
    const char* type;
  } cases[] = {
      {"socks=host:1080", true, "socks://host", "1080", "SOCKS 4"},
      {"http=web:8080;socks=s:1", true, "http://web", "8080", "HTTP"},
      {"socks=", false, "", "", ""},
      {"http=:", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    SetSystemProxy(1, c.server);
    // The settings start blank, so the not-taken cases can show that nothing was filled in.
    settings->UseProxy = 0;
    settings->ProxyName[0] = '\0';
    settings->ProxyPort = 0;
    settings->ProxyType = -1;
    auto dialog = Open(kOptionsInternet);
    HWND internet = ShowPage(*dialog, kOptionsInternet);
    Click(internet, IDC_OPT_IE_PROXY);
    if (c.taken) {
      EXPECT_EQ(::IsDlgButtonChecked(internet, IDC_OPT_USE_PROXY), static_cast<UINT>(BST_CHECKED));
      EXPECT_EQ(Text(internet, IDC_OPT_PROXY_NAME), c.name);
      EXPECT_EQ(Text(internet, IDC_OPT_PROXY_PORT), c.port);
      EXPECT_EQ(ComboEntry(internet, IDC_OPT_PROXY_TYPE, ComboSelection(internet, IDC_OPT_PROXY_TYPE)),
                c.type);
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(internet, IDC_OPT_PROXY_NAME)));
    } else {
      EXPECT_EQ(::IsDlgButtonChecked(internet, IDC_OPT_USE_PROXY), static_cast<UINT>(BST_UNCHECKED));
      EXPECT_EQ(Text(internet, IDC_OPT_PROXY_NAME), "");
      EXPECT_EQ(Text(internet, IDC_OPT_PROXY_PORT), "0");
      EXPECT_EQ(ComboSelection(internet, IDC_OPT_PROXY_TYPE), -1);
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(internet, IDC_OPT_PROXY_NAME)));
    }
    PressCancel(*dialog);
  }
}

TEST_F(OptionsPagesTest, HomePageButtons) {
  auto dialog = Open(kOptionsInternet);
  HWND internet = ShowPage(*dialog, kOptionsInternet);
  Click(internet, IDC_OPT_HOME_BLANK);
  EXPECT_EQ(Text(internet, IDC_OPT_HOME_PAGE), "about:blank");
  PressOk(*dialog);
  EXPECT_EQ(IniValue("Options.ini", "Options\\Internet", "HomePage"), "about:blank");
  auto again = Open(kOptionsInternet);
  internet = ShowPage(*again, kOptionsInternet);
  Click(internet, IDC_OPT_HOME_DEFAULT);
  EXPECT_EQ(Text(internet, IDC_OPT_HOME_PAGE), "http://www.ebay.com");
  PressCancel(*again);
}

TEST_F(OptionsPagesTest, TheSampleListPaintsEachStateInItsColours) {
  auto dialog = Open(kOptionsColors);
  HWND colors = ShowPage(*dialog, kOptionsColors);
  ChooseCombo(colors, IDC_OPT_COLOR_THEME, ComboIndexOf(colors, IDC_OPT_COLOR_THEME, "Black"));
  CColorSampleListCtrl& sample = dialog->m_colors.GetSample();
  // Painted now, so the capture shows the Black theme.
  sample.RedrawNow();
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(sample.m_hWnd));
  RECT row0 = {};
  sample.GetCellRect(0, 1, LVIR_BOUNDS, &row0);
  // Black background and light text in the first row's example cell.
  EXPECT_GT(capture.CountColor(row0, 0x000000), (row0.right - row0.left) * (row0.bottom - row0.top) / 2);
  EXPECT_GT(capture.CountColor(row0, 0xfcf2f2), 0);
  RECT row1 = {};
  sample.GetCellRect(1, 1, LVIR_BOUNDS, &row1);
  EXPECT_GT(capture.CountColor(row1, 0x0000ff), 0);  // red text of "Open Item Outbid"

  // "All items text background": one colour for every row and the grid.
  sample.SelectRow(2);
  EXPECT_EQ(Text(colors, IDC_OPT_COLOR_NAME), "Open Item High Bidder");
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(colors, IDC_OPT_COLOR_TEXT)));
  // "All" is checked before the colour is chosen, so the background goes to every row and to the
  // grid's background.
  SetCheckAndClick(colors, IDC_OPT_COLOR_ALL, BST_CHECKED);
  ::SendMessageA(colors, WM_COLOUR_CHOSEN, 0x00ccff, IDC_OPT_COLOR_BACK);
  for (int i = 0; i < kGridStateCount; ++i)
    EXPECT_EQ(dialog->m_colors.WorkingRow(i).Background, 0x00ccffu) << i;
  EXPECT_EQ(dialog->m_colors.GetGridBackground(), 0x00ccffu);
  // With no row selected, the name is blank, the text picker is disabled and shows 0xb2b2b2.
  sample.SelectRow(-1);
  Pump();
  EXPECT_EQ(Text(colors, IDC_OPT_COLOR_NAME), "");
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(colors, IDC_OPT_COLOR_TEXT)));
  EXPECT_EQ(dialog->m_colors.GetPickerColour(IDC_OPT_COLOR_TEXT), 0xb2b2b2u);
  PressOk(*dialog);
  EXPECT_EQ(settings->GridBgColor, 0x00ccffu);
  // After OK, row 0 keeps the theme's text colour while every background has the chosen one.
  EXPECT_EQ(settings->GridColors[0].Text, 0xfcf2f2u);
  EXPECT_EQ(settings->GridColors[9].Background, 0x00ccffu);
}

TEST_F(OptionsPagesTest, DeleteAllAsksTheGridToEmptyItsHistory) {
  // Static because the no-capture lambda given to AuctionGridWindow and the local struct's
  // WindowProc cannot reach the test's locals.
  static HWND grid = nullptr;
  static std::vector<WPARAM> codes;
  codes.clear();
  struct GridWindow : CWnd {
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
      // Records the wParam of each WM_APP + 1 message and answers 1.
      if (msg == WM_APP + 1) {
        codes.push_back(wp);
        return 1;
      }
      return CWnd::WindowProc(msg, wp, lp);
    }
  } window;
  CWnd::CreateArgs args;
  args.style = WS_OVERLAPPED;
  ASSERT_TRUE(window.Create(args));
  grid = window.m_hWnd;
  GetOptionsServices().AuctionGridWindow = [] { return grid; };
  auto dialog = Open(kOptionsAutoDelete);
  HWND page = ShowPage(*dialog, kOptionsAutoDelete);
  // Deleting closed items now sends the grid nothing; deleting all history sends one message, with
  // code 51.
  Click(page, IDC_OPT_DELETE_CLOSED_NOW);
  EXPECT_TRUE(codes.empty());
  Click(page, IDC_OPT_DELETE_HISTORY_ALL);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0], 51u);
  PressCancel(*dialog);
  window.DestroyWindow();
}

namespace {
int g_extraSaves = 0;
BOOL g_extraAnswer = TRUE;
class ExtraPage : public CSettingPage {
public:
  // Uses the Auto delete page's template; only SaveToSettings differs.
  ExtraPage() : CSettingPage(IDD_OPT_AUTODELETE) {}
  // Counts its calls and returns g_extraAnswer; FALSE makes OK leave the dialog open.
  BOOL SaveToSettings() override {
    ++g_extraSaves;
    return g_extraAnswer;
  }
};
CSettingPage* MakeExtraPage() {
  return new ExtraPage;
}
}  // namespace

TEST_F(OptionsPagesTest, ARegisteredPageIsTheEighthAndTakesPartInOk) {
  options_test::RegisteredPagesScope pages;
  RegisterOptionsPage(&MakeExtraPage);
  // The same factory registered twice gives one extra page: seven pages plus this one makes eight.
  RegisterOptionsPage(&MakeExtraPage);  // once only
  g_extraSaves = 0;
  g_extraAnswer = FALSE;
  auto dialog = Open(kOptionsAlerts);
  ASSERT_EQ(dialog->GetPageCount(), 8);
  EXPECT_EQ(dialog->GetSheet().GetActivePage(), dialog->GetPage(kOptionsAlerts));
  ShowPage(*dialog, kOptionsGeneral);
  ShowPage(*dialog, kOptionsAlerts);
  HWND window = dialog->m_hWnd;
  // The extra page refuses, so the dialog stays open; the second OK, accepted, closes it.
  PressOk(*dialog);
  EXPECT_EQ(g_extraSaves, 1);
  EXPECT_TRUE(::IsWindow(window));  // the page refused
  g_extraAnswer = TRUE;
  PressOk(*dialog);
  EXPECT_EQ(g_extraSaves, 2);
  EXPECT_FALSE(::IsWindow(window));
  // A start page beyond the last opens the first.
  auto other = Open(12);
  EXPECT_EQ(other->GetSheet().GetActivePage(), other->GetPage(kOptionsGeneral));
  PressCancel(*other);
}

namespace {
// Types text into an edit key by key, as the keyboard does.
void TypeChars(HWND edit, const char* text) {
  for (const char* c = text; *c != '\0'; ++c)
    ::SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(*c)), 1);
}
void PasteText(HWND edit, const char* text) {
  // The clipboard needs GMEM_MOVEABLE memory, and after SetClipboardData the system owns it, so it
  // is not freed here. The copy includes the terminating NUL, strlen + 1 bytes.
  ASSERT_TRUE(::OpenClipboard(edit));
  ::EmptyClipboard();
  const size_t size = std::strlen(text) + 1;
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(::GlobalLock(memory), text, size);
  ::GlobalUnlock(memory);
  ::SetClipboardData(CF_TEXT, memory);
  ::CloseClipboard();
  ::SendMessageA(edit, WM_PASTE, 0, 0);
}
}  // namespace

TEST_F(OptionsPagesTest, NumberFieldsTakeOnlyDigitsTypedOrPasted) {
  struct Field {
    int page;
    int id;
  } fields[] = {
      {kOptionsGeneral, IDC_OPT_SNIPE_TIME},  {kOptionsGeneral, IDC_OPT_AUTO_REFRESH},
      {kOptionsGeneral, IDC_OPT_UPDATE_DAYS}, {kOptionsGeneral, IDC_OPT_SYNC_HOURS},
      {kOptionsInternet, IDC_OPT_PROXY_PORT}, {kOptionsInternet, IDC_OPT_HTTP_TIMEOUT},
      {kOptionsEventLog, IDC_OPT_LOG_SIZE},   {kOptionsEventLog, IDC_OPT_LOG_ROWS},
  };
  auto dialog = Open(kOptionsGeneral);
  SetCheckAndClick(ShowPage(*dialog, kOptionsGeneral), IDC_OPT_UPDATE_EVERY, BST_CHECKED);
  for (const Field& f : fields) {
    SCOPED_TRACE(f.id);
    HWND edit = ::GetDlgItem(ShowPage(*dialog, f.page), f.id);
    ::SetWindowTextA(edit, "");
    // Letters, minus, space and dot are dropped, leaving the digits "123".
    TypeChars(edit, "a-1b 2.x3");
    EXPECT_EQ(WindowText(edit), "123");
    ::SendMessageA(edit, EM_SETSEL, 0, -1);
    PasteText(edit, " -4,5 six7 ");
    EXPECT_EQ(WindowText(edit), "457");
  }
  PressCancel(*dialog);
}

TEST_F(OptionsPagesTest, NumberFieldsAreNeverStoredWrappedAndEmptyIsZero) {
  // 905 is written to the file and loaded, so the value comes from the file, not from the page.
  WriteProfileIntEx("Options\\General", "AutoRefresh", 905);
  settings->LoadSettings(nullptr, nullptr);
  auto dialog = Open(kOptionsGeneral);
  HWND general = ShowPage(*dialog, kOptionsGeneral);
  SetText(general, IDC_OPT_SYNC_HOURS, "");
  HWND internet = ShowPage(*dialog, kOptionsInternet);
  // 70000 is stored as 65535, and 2147483648, one past INT_MAX, as 86400. 99999999999 becomes
  // INT_MAX / 1024 = 2097151, and the two empty fields become 0.
  SetText(internet, IDC_OPT_PROXY_PORT, "70000");
  SetText(internet, IDC_OPT_HTTP_TIMEOUT, "2147483648");
  HWND log = ShowPage(*dialog, kOptionsEventLog);
  SetText(log, IDC_OPT_LOG_SIZE, "99999999999");
  SetText(log, IDC_OPT_LOG_ROWS, "");
  PressOk(*dialog);
  // The General page's numbers have ranges of their own (refused outside
  // them, OptionsRoundTripTest); the loaded ones go back as they were.
  EXPECT_EQ(settings->AutoRefresh, 905);
  EXPECT_EQ(settings->SynhronizeeBayClockHours, 0);
  EXPECT_EQ(settings->ProxyPort, 65535);
  EXPECT_EQ(settings->HTTPTimeOut, 86400);
  EXPECT_EQ(settings->LogMaxFileSize, INT_MAX / 1024);
  EXPECT_EQ(settings->LogMaxRows, 0);
  auto fresh = LoadFresh();
  EXPECT_EQ(fresh->AutoRefresh, settings->AutoRefresh);
  EXPECT_EQ(fresh->ProxyPort, 65535);
}

TEST_F(OptionsPagesTest, TheRecentAuctionsPeriodIsARightAlignedNumber) {
  // The one number box of the pages: its figure stands at its right edge.
  settings->RecentAuctionDays = 7;
  auto dialog = Open(kOptionsAdvanced);
  HWND box = ::GetDlgItem(ShowPage(*dialog, kOptionsAdvanced), IDC_OPT_RECENT_DAYS);
  ASSERT_NE(box, nullptr);
  // The figure is shown with a leading space.
  EXPECT_EQ(WindowText(box), " 7");
  EXPECT_TRUE(::GetWindowLongA(box, GWL_STYLE) & ES_RIGHT);
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(box));
  const RECT whole = {0, 0, capture.Width(), capture.Height()};
  // The figure's black ink must start past the middle: in a 60-pixel-wide box, beyond x = 30.
  const RECT ink = capture.FindColor(whole, RGB(0, 0, 0));
  ASSERT_FALSE(::IsRectEmpty(&ink)) << "the figure is drawn";
  EXPECT_GT(ink.left, capture.Width() / 2);
  PressCancel(*dialog);
}

// The workers copy the proxy and the time-out at every request under the
// settings' lock: OK changes them under that lock too, so that no worker
// ever takes one half of the old choice with the other of the new.
TEST_F(OptionsPagesTest, OkChangesTheProxyUnderTheSettingsLock) {
  settings->UseProxy = 0;
  settings->ProxyName[0] = '\0';
  settings->ProxyPort = 0;
  settings->HTTPTimeOut = 0;
  auto dialog = Open(kOptionsInternet);
  HWND internet = ShowPage(*dialog, kOptionsInternet);
  SetCheckAndClick(internet, IDC_OPT_USE_PROXY, BST_CHECKED);
  SetText(internet, IDC_OPT_PROXY_NAME, "proxy.example");
  SetText(internet, IDC_OPT_PROXY_PORT, "3128");
  SetText(internet, IDC_OPT_HTTP_TIMEOUT, "40");
  ChooseCombo(internet, IDC_OPT_PROXY_TYPE, 0);

  // A worker holds the lock while it copies them.
  HANDLE held = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::string nameWhileHeld = "?";
  int portWhileHeld = -1, timeOutWhileHeld = -1;
  std::thread worker([&] {
    if (!AcquireLock(kLockSettings)) return;
    ::SetEvent(held);
    ::Sleep(500);
    nameWhileHeld = settings->ProxyName;
    portWhileHeld = settings->ProxyPort;
    timeOutWhileHeld = settings->HTTPTimeOut;
    ReleaseLock(kLockSettings);
  });
  ASSERT_EQ(::WaitForSingleObject(held, 10000), WAIT_OBJECT_0);
  PressOk(*dialog);
  worker.join();
  ::CloseHandle(held);
  EXPECT_EQ(nameWhileHeld, "");
  EXPECT_EQ(portWhileHeld, 0);
  EXPECT_EQ(timeOutWhileHeld, 0);
  // And after it, whole, without a restart.
  EXPECT_EQ(settings->UseProxy, 1);
  EXPECT_STREQ(settings->ProxyName, "proxy.example");
  EXPECT_EQ(settings->ProxyPort, 3128);
  EXPECT_EQ(settings->HTTPTimeOut, 40);
}
