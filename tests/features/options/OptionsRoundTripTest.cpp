// Every page of the options dialog through the INI files: values set on the
// pages by messages, OK, a fresh settings object loaded from disk, the
// stored values compared, and the dialog reopened on them.
#include <gtest/gtest.h>

#include "controls/edits/NumericEdit.h"
#include "settings/EbayAccount.h"
#include "site/EbaySite.h"
#include "system/Autostart.h"
#include "tests/features/options/OptionsFixture.h"

using namespace options_test;

namespace {
// Reads the string value named kRunValueName under the given HKCU key into a 512-byte buffer. A
// missing key, a missing value, a non-string type or a value too long for the buffer all fail the
// call, and each comes back as the same "<absent>" marker.
std::string RunValue(const std::string& key) {
  char text[512] = "";
  DWORD size = sizeof(text);
  if (::RegGetValueA(HKEY_CURRENT_USER, key.c_str(), kRunValueName, RRF_RT_REG_SZ, nullptr, text, &size) !=
      ERROR_SUCCESS)
    return "<absent>";
  return text;
}

// Puts the text into the date-format combo and then sends the page the CBN_EDITCHANGE notification
// by hand, so the page handles it the way it handles a typed edit.
void TypeDateFormat(HWND page, const char* text) {
  HWND combo = ::GetDlgItem(page, IDC_OPT_DATE_FORMAT);
  ::SetWindowTextA(combo, text);
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_OPT_DATE_FORMAT, CBN_EDITCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}
}  // namespace

// Adds nothing to the fixture. Open, ShowPage, PressOk, SnapshotIni, LoadFresh and the other
// helpers all come from OptionsFixture.
class OptionsRoundTripTest : public OptionsFixture {};

TEST_F(OptionsRoundTripTest, EveryPageThroughTheIniFiles) {
  // Stores 905 as the raw period and reloads, so the page starts from it. The page shows 15 (905 /
  // 60 = 15, remainder 5). After 20 is typed, the file expects 20 * 60 + 5 = 1205, so the
  // remainder survives the edit.
  WriteProfileIntEx("Options\\General", "AutoRefresh", 905);
  settings->LoadSettings(nullptr, nullptr);
  // Gives the currency a nonzero value so that clearing the selection later is seen to store 0.
  settings->SetDisplayCurrency(3);
  // The Run value must be absent before the flag is checked; its presence at the end is what the
  // autostart checks rely on.
  ASSERT_EQ(RunValue(m_keys.RunKey), "<absent>");

  auto dialog = Open(kOptionsGeneral);
  HWND general = ShowPage(*dialog, kOptionsGeneral);
  ASSERT_NE(general, nullptr);
  EXPECT_EQ(Text(general, IDC_OPT_AUTO_REFRESH), "15");
  // Time-zone entries run from -12 to +12, so index = offset + 12; index 17 is +5 and is later
  // stored as GMTOffset 5.
  EXPECT_EQ(ComboEntry(general, IDC_OPT_TIME_ZONE, 0), "(GMT -12)");
  EXPECT_EQ(ComboEntry(general, IDC_OPT_TIME_ZONE, 4), "(GMT -8)");
  EXPECT_EQ(ComboEntry(general, IDC_OPT_TIME_ZONE, 12), "(GMT)");
  EXPECT_EQ(ComboEntry(general, IDC_OPT_TIME_ZONE, 17), "(GMT +5)");
  EXPECT_EQ(ComboEntry(general, IDC_OPT_TIME_ZONE, 24), "(GMT +12)");
  // The first currency entry is empty text.
  EXPECT_EQ(ComboEntry(general, IDC_OPT_SHOW_IN, 0), "");
  // The 24-hour box loads in its third state, which is stored as -1 and comes back the same.
  EXPECT_EQ(::IsDlgButtonChecked(general, IDC_OPT_24HR), static_cast<UINT>(BST_INDETERMINATE));
  SetText(general, IDC_OPT_AUTO_REFRESH, "20");
  SetText(general, IDC_OPT_SNIPE_TIME, "25");
  // Unchecking the box empties and disables the update-days field, so AutoUpdateDays is stored as
  // 0.
  SetCheckAndClick(general, IDC_OPT_UPDATE_EVERY, BST_UNCHECKED);
  EXPECT_EQ(Text(general, IDC_OPT_UPDATE_DAYS), "");
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(general, IDC_OPT_UPDATE_DAYS)));
  SetCheckAndClick(general, IDC_OPT_CUSTOM_GMT, BST_CHECKED);
  ChooseCombo(general, IDC_OPT_TIME_ZONE, 17);
  // Index -1 clears the selection, and the currency set to 3 above is stored as 0.
  ChooseCombo(general, IDC_OPT_SHOW_IN, -1);
  TypeDateFormat(general, "YYYY-MM-DD");
  // An empty sync-hours field is stored as 0 and shows empty again on reopening.
  SetText(general, IDC_OPT_SYNC_HOURS, "");
  // The trailing blanks are trimmed before the zip code is stored.
  SetText(general, IDC_OPT_ZIP, "AB1 2CD   ");
  // Germany is looked up by its text, so the test does not depend on list order; the fresh load
  // expects ShipCountry 77.
  ChooseCombo(general, IDC_OPT_SHIP_COUNTRY, ComboIndexOf(general, IDC_OPT_SHIP_COUNTRY, "Germany"));

  HWND internet = ShowPage(*dialog, kOptionsInternet);
  SetCheckAndClick(internet, IDC_OPT_USE_PROXY, BST_CHECKED);
  // With the proxy on but no type selected, ProxyType is stored as 0; on reopening, that selection
  // reads "HTTP".
  ChooseCombo(internet, IDC_OPT_PROXY_TYPE, -1);
  SetText(internet, IDC_OPT_PROXY_NAME, "proxy.local");
  SetText(internet, IDC_OPT_PROXY_PORT, "8080");
  // An empty home page is not stored as empty; the rows below expect the site's default address
  // instead.
  SetText(internet, IDC_OPT_HOME_PAGE, "");
  SetCheckAndClick(internet, IDC_OPT_IE_LOGIN, BST_CHECKED);

  HWND colors = ShowPage(*dialog, kOptionsColors);
  ChooseCombo(colors, IDC_OPT_COLOR_THEME, ComboIndexOf(colors, IDC_OPT_COLOR_THEME, "Black"));
  SetCheckAndClick(colors, IDC_OPT_GRID_LINES, BST_CHECKED);
  // The default-font button shows "Default" and leaves the stored face name empty, as the fresh
  // load checks.
  Click(colors, IDC_OPT_FONT_DEFAULT);
  EXPECT_EQ(Text(colors, IDC_OPT_FONT_NAME), "Default");

  HWND advanced = ShowPage(*dialog, kOptionsAdvanced);
  SetText(advanced, IDC_OPT_THREADS, "6");
  SetText(advanced, IDC_OPT_REFRESH_BEFORE, "15");
  // The numeric edit takes its value by its own message.
  ::SendDlgItemMessageA(advanced, IDC_OPT_RECENT_DAYS, WM_NUMEDIT_TEXT, 0, reinterpret_cast<LPARAM>("45"));
  // The third combo entry (index 1) is stored as OnUnknownStatus 1.
  SetCheckAndClick(advanced, IDC_OPT_RESORT_IMPORT, BST_CHECKED);
  ChooseCombo(advanced, IDC_OPT_UNKNOWN_STATUS, 1);
  CCheckListBox& flags = dialog->m_advanced.GetFlagList();
  // Checking the count and the text of flag 6 makes the test fail at once if the flag list is
  // reordered.
  ASSERT_EQ(flags.GetCount(), CDlgSettingAdvanced::kFlagCount);
  ASSERT_STREQ(CDlgSettingAdvanced::FlagText(6), "Start program at Windows start");
  // SetCheck sends no notification, so the LBN_SELCHANGE below is sent by hand. The page then
  // applies the flag to settings->Autostart before OK is pressed.
  flags.SetCheck(6, true);
  ::SendMessageA(advanced, WM_COMMAND, MAKEWPARAM(IDC_OPT_FLAGS, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(flags.m_hWnd));
  EXPECT_EQ(settings->Autostart, 1);  // at once

  HWND eventLog = ShowPage(*dialog, kOptionsEventLog);
  SetText(eventLog, IDC_OPT_LOG_SIZE, "900");
  SetText(eventLog, IDC_OPT_LOG_ROWS, "800");

  HWND autoDelete = ShowPage(*dialog, kOptionsAutoDelete);
  SetCheckAndClick(autoDelete, IDC_OPT_AUTO_DELETE, BST_CHECKED);
  // Checking auto-delete enables the delete-type radio buttons.
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(autoDelete, IDC_OPT_DELETE_LOST)));
  SetText(autoDelete, IDC_OPT_AUTO_DELETE_DAYS, "10");
  ::CheckRadioButton(autoDelete, IDC_OPT_DELETE_ALL_CLOSED, IDC_OPT_DELETE_LOST, IDC_OPT_DELETE_LOST);
  SetText(autoDelete, IDC_OPT_HISTORY_DAYS, "12");

  // The handle is kept because OK destroys the dialog, and IsWindow on it then shows the dialog
  // really closed.
  HWND window = dialog->m_hWnd;
  PressOk(*dialog);
  EXPECT_FALSE(::IsWindow(window));
  // No message box was raised, so no page refused its values.
  EXPECT_TRUE(Messages().empty());

  // What the files hold.
  struct Row {
    const char* page;
    const char* file;
    const char* section;
    const char* key;
    std::string stored;
  } rows[] = {
      {"General 1052 = 20 (905 loaded)", "Options.ini", "Options\\General", "AutoRefresh", "1205"},
      {"General 1061 = 25", "Options.ini", "Options\\General", "SpineTime", "25"},
      {"General 1194 cleared", "Options.ini", "Options\\General", "AutoUpdateDays", "0"},
      {"General 1415 checked", "Options.ini", "Options\\General", "CustomGMTOffset", "1"},
      {"General 1337 (GMT +5)", "Options.ini", "Options\\General", "GMTOffset", "5"},
      {"General 1207 none", "Options.ini", "Options\\General", "DisplayCurrency", "0"},
      {"General 1210 typed", "Options.ini", "Options\\General", "DateFormat", "YYYY-MM-DD"},
      {"General 1263 third state", "Options.ini", "Options\\General", "Time24Fmt", "-1"},
      {"General 1077 empty", "Options.ini", "Options\\General", "SynhronizeeBayClockHours", "0"},
      {"General 1481 trailing blanks", "Options.ini", "Options\\General", "ShipZipCode", "AB1 2CD"},
      {"Internet 1143 on, 1292 none", "Options.ini", "Options\\Internet", "ProxyType", "0"},
      {"Internet 1143", "Options.ini", "Options\\Internet", "UseProxy", "1"},
      {"Internet 1147", "Options.ini", "Options\\Internet", "ProxyName", "proxy.local"},
      {"Internet 1151", "Options.ini", "Options\\Internet", "ProxyPort", "8080"},
      {"Internet 1425 empty", "Options.ini", "Options\\Internet", "HomePage", "http://www.ebay.com"},
      {"Internet 1468", "Options.ini", "Options\\Internet", "IEAutoLogin", "1"},
      {"Advanced 1209 = 6", "Options.ini", "Options\\Advanced", "WorkingThreads", "6"},
      {"Advanced 1213 = 15", "Options.ini", "Options\\Advanced", "RefreshBeforeBid", "15"},
      {"Advanced 1261 = 45", "Options.ini", "Options\\Advanced", "RecentAuctionDays", "45"},
      {"Advanced 1260", "Options.ini", "Options\\Advanced", "ResortAfterImport", "1"},
      {"Advanced 1587 lost", "Options.ini", "Options\\Advanced", "OnUnknownStatus", "1"},
      {"Event Log 1269", "Options.ini", "Options\\EventLog", "LogMaxFileSize", "900"},
      {"Event Log 1270", "Options.ini", "Options\\EventLog", "LogMaxRows", "800"},
      {"Auto delete 1405", "Options.ini", "Options\\AutoDelete", "AutoDelete", "1"},
      {"Auto delete 1406", "Options.ini", "Options\\AutoDelete", "AutoDeleteDays", "10"},
      {"Auto delete 1341", "Options.ini", "Options\\AutoDelete", "AutoDeleteType", "2"},
      {"Auto delete 1407", "Options.ini", "Options\\AutoDelete", "DeletedItemsDays", "12"},
      {"Colors 1475", "Views.ini", "Views\\Grid", "GridLines", "1"},
  };
  // Each mismatch reports the row's label and key, so one failing row does not hide the others.
  for (const Row& row : rows)
    EXPECT_EQ(IniValue(row.file, row.section, row.key), row.stored) << row.page << ": " << row.key;

  // The other threads' copy of the period followed Options OK.
  EXPECT_EQ(settings->LiveAutoRefresh(), 1205);

  // A fresh object loaded from disk.
  auto fresh = LoadFresh();
  EXPECT_EQ(fresh->AutoRefresh, 1205);
  EXPECT_EQ(fresh->LiveAutoRefresh(), 1205);
  EXPECT_EQ(fresh->SpineTime, 25);
  EXPECT_EQ(fresh->AutoUpdateDays, 0);
  EXPECT_EQ(fresh->GMTOffset, 5);
  EXPECT_EQ(fresh->DisplayCurrency, 0);
  EXPECT_STREQ(fresh->DateFormat, "YYYY-MM-DD");
  EXPECT_EQ(fresh->Time24Fmt, -1);
  EXPECT_EQ(fresh->ShipCountry, 77);
  EXPECT_STREQ(fresh->ShipZipCode, "AB1 2CD");
  EXPECT_EQ(fresh->UseProxy, 1);
  EXPECT_EQ(fresh->ProxyType, 0);
  EXPECT_STREQ(fresh->HomePage, "http://www.ebay.com");
  EXPECT_EQ(fresh->WorkingThreads, 6);
  EXPECT_EQ(fresh->RefreshBeforeBid, 15);
  EXPECT_EQ(fresh->LogMaxFileSize, 900);
  EXPECT_EQ(fresh->AutoDeleteType, 2);
  // The Black theme sets a black grid background, light text in row 0 and red text in row 1.
  EXPECT_EQ(fresh->GridBgColor, 0x000000u);
  EXPECT_EQ(fresh->GridColors[0].Text, 0xfcf2f2u);
  EXPECT_EQ(fresh->GridColors[0].Background, 0x000000u);
  EXPECT_EQ(fresh->GridColors[1].Text, 0x0000ffu);
  EXPECT_EQ(fresh->UserGridFont.lfFaceName[0], '\0');
  EXPECT_EQ(fresh->GridLines, 1);
  EXPECT_EQ(fresh->Autostart, 1);
  // The Run value written for autostart carries the /MINIMIZE switch.
  EXPECT_NE(RunValue(m_keys.RunKey).find("/MINIMIZE"), std::string::npos);

  // Reopened on the stored values.
  auto again = Open(kOptionsGeneral, fresh.get());
  general = ShowPage(*again, kOptionsGeneral);
  // 1205 is shown as 20 again, because the remainder of 5 is dropped in the display.
  EXPECT_EQ(Text(general, IDC_OPT_AUTO_REFRESH), "20");
  EXPECT_EQ(Text(general, IDC_OPT_SNIPE_TIME), "25");
  EXPECT_EQ(::IsDlgButtonChecked(general, IDC_OPT_UPDATE_EVERY), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(ComboSelection(general, IDC_OPT_TIME_ZONE), 17);
  EXPECT_EQ(ComboSelection(general, IDC_OPT_SHOW_IN), -1);
  EXPECT_EQ(Text(general, IDC_OPT_DATE_FORMAT), "YYYY-MM-DD");
  EXPECT_EQ(Text(general, IDC_OPT_SYNC_HOURS), "");
  EXPECT_EQ(::IsDlgButtonChecked(general, IDC_OPT_24HR), static_cast<UINT>(BST_INDETERMINATE));
  internet = ShowPage(*again, kOptionsInternet);
  EXPECT_EQ(::IsDlgButtonChecked(internet, IDC_OPT_USE_PROXY), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(ComboEntry(internet, IDC_OPT_PROXY_TYPE, ComboSelection(internet, IDC_OPT_PROXY_TYPE)), "HTTP");
  EXPECT_EQ(Text(internet, IDC_OPT_HOME_PAGE), "http://www.ebay.com");
  colors = ShowPage(*again, kOptionsColors);
  EXPECT_EQ(again->m_colors.WorkingRow(0).Text, 0xfcf2f2u);
  EXPECT_EQ(again->m_colors.GetGridBackground(), 0x000000u);
  EXPECT_EQ(Text(colors, IDC_OPT_FONT_NAME), "Default");
  advanced = ShowPage(*again, kOptionsAdvanced);
  EXPECT_EQ(Text(advanced, IDC_OPT_THREADS), "6");
  EXPECT_EQ(Text(advanced, IDC_OPT_REFRESH_BEFORE), "15");
  // The numeric edit is read back through the same custom message, with the buffer size in the
  // high word of wParam, instead of relying on the window text.
  EXPECT_EQ(::SendDlgItemMessageA(advanced, IDC_OPT_RECENT_DAYS, WM_GETTEXTLENGTH, 0, 0) > 0, true);
  char digits[16] = "";
  ::SendDlgItemMessageA(advanced, IDC_OPT_RECENT_DAYS, WM_NUMEDIT_TEXT, MAKEWPARAM(1, sizeof(digits)),
                        reinterpret_cast<LPARAM>(digits));
  EXPECT_STREQ(digits, "45");
  EXPECT_TRUE(again->m_advanced.GetFlagList().GetCheck(6));
  autoDelete = ShowPage(*again, kOptionsAutoDelete);
  EXPECT_EQ(::IsDlgButtonChecked(autoDelete, IDC_OPT_DELETE_LOST), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(Text(autoDelete, IDC_OPT_HISTORY_DAYS), "12");
  PressCancel(*again);

  // Unchecking the flag removes the Run value again.
  auto third = Open(kOptionsAdvanced);
  advanced = ShowPage(*third, kOptionsAdvanced);
  third->m_advanced.GetFlagList().SetCheck(6, false);
  ::SendMessageA(advanced, WM_COMMAND, MAKEWPARAM(IDC_OPT_FLAGS, LBN_SELCHANGE), 0);
  PressOk(*third);
  // After OK with the flag cleared, the Run value is gone.
  EXPECT_EQ(RunValue(m_keys.RunKey), "<absent>");
}

// Working threads accept 0 to 6, and refresh-before-bid accepts 15 to 60 seconds. Text that is not
// a number is taken as 0 and therefore accepted.
TEST_F(OptionsRoundTripTest, AdvancedLimitsAcceptAndRefuse) {
  struct Case {
    const char* threads;
    const char* refresh;
    const char* message;  // empty: accepted
  } cases[] = {
      {"6", "15", ""},
      {"0", "60", ""},
      {"7", "30", "Maximum Working threads is a 6"},
      {"4", "14", "Auction refresh interval before bid must be between 15 and 60 seconds"},
      {"4", "61", "Auction refresh interval before bid must be between 15 and 60 seconds"},
      {"abc", "30", ""},  // garbage reads as 0
  };
  // Writes the files once, so each case's snapshot compares real file contents.
  ASSERT_TRUE(settings->SaveSettings(1, 0).Saved());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.threads) + " threads, refresh " + c.refresh);
    Messages().clear();
    auto before = SnapshotIni();
    auto dialog = Open(kOptionsGeneral);
    // The General page is also created, so its own save runs at OK alongside Advanced.
    ShowPage(*dialog, kOptionsGeneral);  // the first page is visited too
    HWND advanced = ShowPage(*dialog, kOptionsAdvanced);
    SetText(advanced, IDC_OPT_THREADS, c.threads);
    SetText(advanced, IDC_OPT_REFRESH_BEFORE, c.refresh);
    // OK is pressed while Event Log is showing, so a refusal has to bring Advanced back to the
    // front.
    ShowPage(*dialog, kOptionsEventLog);  // OK is pressed on another page
    HWND window = dialog->m_hWnd;
    PressOk(*dialog);
    if (c.message[0] == '\0') {
      EXPECT_FALSE(::IsWindow(window));
      EXPECT_TRUE(Messages().empty());
      auto fresh = LoadFresh();
      // atoi gives the same numbers the page stored, including 0 for "abc".
      EXPECT_EQ(fresh->WorkingThreads, atoi(c.threads));
      EXPECT_EQ(fresh->RefreshBeforeBid, atoi(c.refresh));
      continue;
    }
    EXPECT_TRUE(::IsWindow(window));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, c.message);
    EXPECT_EQ(dialog->GetSheet().GetActivePage(), &dialog->m_advanced);
    // A refused OK writes no file.
    EXPECT_EQ(SnapshotIni(), before);
    PressCancel(*dialog);
    EXPECT_FALSE(::IsWindow(window));
    // What a refused page wrote to memory stays there until a later save.
    settings->LoadSettings(nullptr, nullptr);
  }
}

// On load, 9 threads becomes 6 and a refresh of 5 becomes 60. The dialog shows those values, and
// OK then finds nothing to refuse.
TEST_F(OptionsRoundTripTest, OutOfRangeStoredValuesLoadAsTheSettingsRule) {
  WriteProfileIntEx("Options\\Advanced", "WorkingThreads", 9);
  WriteProfileIntEx("Options\\Advanced", "RefreshBeforeBid", 5);
  settings->LoadSettings(nullptr, nullptr);
  auto dialog = Open(kOptionsAdvanced);
  HWND advanced = ShowPage(*dialog, kOptionsAdvanced);
  EXPECT_EQ(Text(advanced, IDC_OPT_THREADS), "6");
  EXPECT_EQ(Text(advanced, IDC_OPT_REFRESH_BEFORE), "60");
  PressOk(*dialog);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(OptionsRoundTripTest, OnlyVisitedPagesSave) {
  ASSERT_TRUE(settings->SaveSettings(1, 0).Saved());
  auto before = SnapshotIni();
  // Opening on Event Log makes it the active page and creates only its window; the loop checks
  // that every other page has a null handle.
  auto dialog = Open(kOptionsEventLog);
  EXPECT_EQ(dialog->GetSheet().GetActivePage(), &dialog->m_eventLog);
  for (int i = 0; i < dialog->GetPageCount(); ++i)
    EXPECT_EQ(dialog->GetPage(i)->m_hWnd != nullptr, i == kOptionsEventLog) << i;
  HWND eventLog = dialog->m_eventLog.m_hWnd;
  SetText(eventLog, IDC_OPT_LOG_SIZE, "1234");
  SetText(eventLog, IDC_OPT_LOG_ROWS, "77");
  PressOk(*dialog);
  auto after = SnapshotIni();
  // Saving adds no file and removes none.
  ASSERT_EQ(after.size(), before.size());
  // Each file with the Event Log section's lines taken out is unchanged.
  auto withoutEventLog = [](const std::string& text) {
    std::string kept, section;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      // The last line has no newline, so npos takes the rest of the text.
      std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
      at = end == std::string::npos ? text.size() : end + 1;
      if (!line.empty() && line[0] == '[') section = line;
      if (section.rfind("[Options\\EventLog]", 0) != 0) kept += line;
    }
    return kept;
  };
  for (const auto& [name, text] : before) {
    SCOPED_TRACE(name);
    EXPECT_EQ(withoutEventLog(after[name]), withoutEventLog(text));
  }
  EXPECT_EQ(IniValue("Options.ini", "Options\\EventLog", "LogMaxFileSize"), "1234");
  EXPECT_EQ(IniValue("Options.ini", "Options\\EventLog", "LogMaxRows"), "77");
  // Options.ini did change, so the comparison above is not passing on two untouched files.
  EXPECT_NE(before["Options.ini"], after["Options.ini"]);
}

// Each case puts one General field out of range and expects that range named in the message.
// 4294967297 is 2^32 + 1, which would read as 1 if cut to 32 bits, yet it is still refused. An
// empty sync-hours field is accepted as 0, but an empty snipe time is refused.
TEST_F(OptionsRoundTripTest, GeneralNumbersOutsideTheirRangeAreRefusedWithTheRange) {
  struct Case {
    int id;
    const char* text;
    const char* message;  // empty: accepted
  } cases[] = {
      {IDC_OPT_AUTO_REFRESH, "99999999999", "Auto-refresh period must be between 1 and 10080 minutes"},
      {IDC_OPT_AUTO_REFRESH, "0", "Auto-refresh period must be between 1 and 10080 minutes"},
      {IDC_OPT_AUTO_REFRESH, "10080", ""},
      {IDC_OPT_SNIPE_TIME, "99999999999", "Default snipe time must be between 1 and 86400 seconds"},
      {IDC_OPT_SNIPE_TIME, "", "Default snipe time must be between 1 and 86400 seconds"},
      {IDC_OPT_SNIPE_TIME, "86400", ""},
      {IDC_OPT_UPDATE_DAYS, "4294967297", "Update check period must be between 1 and 365 days"},
      {IDC_OPT_UPDATE_DAYS, "365", ""},
      {IDC_OPT_SYNC_HOURS, "721", "eBay time synchronisation period must be between 0 and 720 hours"},
      {IDC_OPT_SYNC_HOURS, "", ""},
  };
  // Starts from the period 905 and saves it, so the files and memory hold a value with a remainder
  // before each case.
  WriteProfileIntEx("Options\\General", "AutoRefresh", 905);
  settings->LoadSettings(nullptr, nullptr);
  ASSERT_TRUE(settings->SaveSettings(1, 0).Saved());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " = [" + c.text + "]");
    Messages().clear();
    const auto before = SnapshotIni();
    const int refreshBefore = settings->AutoRefresh, spineBefore = settings->SpineTime;
    auto dialog = Open(kOptionsGeneral);
    HWND general = ShowPage(*dialog, kOptionsGeneral);
    // Turns update checks on with a valid 3, so only the field under test can be refused; the
    // UPDATE_DAYS cases overwrite the 3.
    SetCheckAndClick(general, IDC_OPT_UPDATE_EVERY, BST_CHECKED);
    SetText(general, IDC_OPT_UPDATE_DAYS, "3");
    SetText(general, c.id, c.text);
    ShowPage(*dialog, kOptionsEventLog);  // OK is pressed on another page
    HWND window = dialog->m_hWnd;
    PressOk(*dialog);
    if (c.message[0] == '\0') {
      EXPECT_FALSE(::IsWindow(window));
      EXPECT_TRUE(Messages().empty());
      // Reloads after an accepted save, so the next case's starting values come from the files.
      settings->LoadSettings(nullptr, nullptr);
      continue;
    }
    EXPECT_TRUE(::IsWindow(window));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, c.message);
    // The refusal switches back to General and puts the focus on the refused control.
    EXPECT_EQ(dialog->GetSheet().GetActivePage(), &dialog->m_general);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(general, c.id)) << "the refused field has the focus";
    // Nothing stored changes: neither the files nor the settings object.
    EXPECT_EQ(SnapshotIni(), before);
    EXPECT_EQ(settings->AutoRefresh, refreshBefore);
    EXPECT_EQ(settings->SpineTime, spineBefore);
    PressCancel(*dialog);
    EXPECT_FALSE(::IsWindow(window));
  }
}
