/*
 * Shows and saves the General page: site, snipe lead, refresh and update periods, date and time
 * formats, clock synchronisation, time zone, shipping country and zip, and display currency.
 * OnInitDialog fills the combos from the site list, the date-format table, the hours -12 to 12,
 * the country table and the currency table. Handlers keep dependent controls in step and refresh
 * the date example. SaveToSettings checks every number first, then sets the refresh period through
 * the settings, and only after that writes the rest.
 */
#include "features/options/SettingGeneralPage.h"

#include <cstdlib>

#include "base/SafeText.h"
#include "base/TextHelpers.h"
#include "features/options/CurrencyDlg.h"
#include "framework/Time.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "site/CountryTable.h"
#include "site/Currency.h"
#include "site/DateText.h"
#include "site/EbaySite.h"

namespace {
// The numbers' ranges: a lead of 0 would never bid; a refresh period beyond
// a week, or an update or clock period beyond these, is no setting anyone
// means (a larger one typed would wrap or turn refreshing off).
constexpr int kMinSnipeSeconds = 1, kMaxSnipeSeconds = 86400;
constexpr int kMinRefreshMinutes = 1, kMaxRefreshMinutes = 10080;
constexpr int kMinUpdateDays = 1, kMaxUpdateDays = 365;
// The sync period has no minimum beyond 0, which the save accepts.
constexpr int kMaxSyncHours = 720;

// Only the first text of each entry, the pattern, goes into the combo; GetDateFormatChoices hands
// out the whole table.
constexpr DateFormatChoice kDateFormats[] = {
    {"MMM DD,YYYY", "Aug 21,2011"},  {"DD.MM.YYYY", "21.06.2011"},   {"YY/DD/MM", "11/06/21"},
    {"DD MMMM,YY", "21 August,11"},  {"W YY/DD/MM", "Sun 11/06/21"}, {"W DD MMM,YYYY", "Sun 21 Jun,2011"},
    {"DD MMMM,YYYY", "21 Jun,2011"}, {"MM.DD.YYYY", "06.21.2011"},   {"YYYY.MM.DD", "2011.06.21"},
};
constexpr int kDateFormatCount = static_cast<int>(sizeof(kDateFormats) / sizeof(kDateFormats[0]));

// Data is attached only when the add succeeded, since CB_ADDSTRING returns a negative error code
// on failure.
void AddComboEntry(HWND combo, const char* text, LPARAM data) {
  LRESULT at = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (at >= 0) ::SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
}
}  // namespace

const DateFormatChoice* GetDateFormatChoices(int* count) {
  if (count) *count = kDateFormatCount;
  return kDateFormats;
}

// For example, -5 gives "(GMT -5)", 3 gives "(GMT +3)" and 0 gives "(GMT)".
void FormatGmtOffset(int hours, char* buffer, size_t size) {
  if (hours == 0)
    SafeFormat(buffer, size, "(GMT)");
  else
    SafeFormat(buffer, size, "(GMT %s%d)", hours < 0 ? "-" : "+", std::abs(hours));
}

CSettingGeneralPage::CSettingGeneralPage() : CSettingPage(IDD_OPT_GENERAL) {}

bool CSettingGeneralPage::OnInitDialog() {
  CAppSettings& s = *m_settings;
  AttachFilterEdits({IDC_OPT_SNIPE_TIME, IDC_OPT_AUTO_REFRESH, IDC_OPT_UPDATE_DAYS, IDC_OPT_SYNC_HOURS});
  HWND sites = GetDlgItem(IDC_OPT_SITE);
  for (int i = 0; i < s.Sites.GetSize(); ++i) {
    // Each entry's data is the site object itself, which OnSiteChosen reads back.
    auto* site = static_cast<CEbaySite*>(s.Sites.GetAt(i));
    AddComboEntry(sites, site->Name.c_str(), reinterpret_cast<LPARAM>(site));
  }
  ::SendMessageA(sites, CB_SETCURSEL, static_cast<WPARAM>(s.PreferredSite), 0);

  SetInt(IDC_OPT_SNIPE_TIME, s.SpineTime);
  SetInt(IDC_OPT_AUTO_REFRESH, s.AutoRefreshMinutes);
  SetInt(IDC_OPT_UPDATE_DAYS, s.AutoUpdateDays);
  SetCheck(IDC_OPT_UPDATE_ON_START, s.AutoUpdateOnStart ? BST_CHECKED : BST_UNCHECKED);
  // The box is checked when the stored days are non-zero; otherwise ApplyUpdateDaysRule disables
  // and empties the days field.
  SetCheck(IDC_OPT_UPDATE_EVERY, s.AutoUpdateDays != 0 ? BST_CHECKED : BST_UNCHECKED);
  ApplyUpdateDaysRule();

  HWND formats = GetDlgItem(IDC_OPT_DATE_FORMAT);
  for (const DateFormatChoice& choice : kDateFormats)
    ::SendMessageA(formats, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.Format));
  ::SendMessageA(formats, CB_LIMITTEXT, sizeof(s.DateFormat) - 1, 0);
  ::SetWindowTextA(formats, s.DateFormat);

  SetCheck(IDC_OPT_REFRESH_ON_START, s.RefreshItemsOnStart ? BST_CHECKED : BST_UNCHECKED);
  // -1 (follow the computer) is the box's third state.
  SetCheck(IDC_OPT_24HR, s.Time24Fmt < 0 ? BST_INDETERMINATE : (s.Time24Fmt ? BST_CHECKED : BST_UNCHECKED));
  SetCheck(IDC_OPT_SYNC_CLOCK, s.SynchronizeClock ? BST_CHECKED : BST_UNCHECKED);
  // A stored 0 leaves the hours field as the template has it.
  if (s.SynhronizeeBayClockHours != 0) SetInt(IDC_OPT_SYNC_HOURS, s.SynhronizeeBayClockHours);
  UpdateExample();

  FillTimeZones();
  // Selects the entry whose data equals the stored offset in hours.
  SelectComboData(IDC_OPT_TIME_ZONE, s.GMTOffset);
  SetCheck(IDC_OPT_DAYLIGHT, s.DayLight ? BST_CHECKED : BST_UNCHECKED);
  SetCheck(IDC_OPT_END_LOCAL, s.DisplayEndDateInLocalTime ? BST_CHECKED : BST_UNCHECKED);
  SetCheck(IDC_OPT_CUSTOM_GMT, s.CustomGMTOffset ? BST_CHECKED : BST_UNCHECKED);
  // The zone list can be changed only while a custom offset is set.
  Enable(IDC_OPT_TIME_ZONE, s.CustomGMTOffset != 0);

  SetCheck(IDC_OPT_HIDE_CURRENCY, s.HideLocalCurrency ? BST_CHECKED : BST_UNCHECKED);
  HWND countries = GetDlgItem(IDC_OPT_SHIP_COUNTRY);
  const CountryRow* rows = GetCountryTable();
  // The country id is the entry's data, so the selection works by id, not by position.
  for (int i = 0; i < kCountryCount; ++i) AddComboEntry(countries, rows[i].Name, rows[i].CountryId);
  SelectComboData(IDC_OPT_SHIP_COUNTRY, s.ShipCountry);
  ::SendMessageA(GetDlgItem(IDC_OPT_ZIP), EM_LIMITTEXT, sizeof(s.ShipZipCode) - 1, 0);
  SetText(IDC_OPT_ZIP, s.ShipZipCode);

  FillCurrencies();
  // A value below 1 sets no selection.
  if (s.DisplayCurrency >= 1) SelectComboData(IDC_OPT_SHOW_IN, s.DisplayCurrency);
  return true;
}

void CSettingGeneralPage::FillTimeZones() {
  HWND zones = GetDlgItem(IDC_OPT_TIME_ZONE);
  ::SendMessageA(zones, CB_RESETCONTENT, 0, 0);
  // 32 characters hold the longest text, "(GMT -12)", with room to spare.
  char text[32];
  for (int hours = -12; hours <= 12; ++hours) {
    FormatGmtOffset(hours, text, sizeof(text));
    // CB_ADDSTRING on an unsorted list appends, so the order stays.
    AddComboEntry(zones, text, hours);
  }
}

void CSettingGeneralPage::FillCurrencies() {
  HWND list = GetDlgItem(IDC_OPT_SHOW_IN);
  ::SendMessageA(list, CB_RESETCONTENT, 0, 0);
  // A blank first entry carries data 0.
  AddComboEntry(list, "", 0);
  const CurrencyRow* rows = GetCurrencyTable();
  char text[64];
  // Row 0 of the table is skipped, and the loop ends at the first row with no page symbol.
  for (int i = 1; rows[i].PageSymbol != nullptr; ++i) {
    // For example, a code "ABC" with rate 1.5 shows as "ABC  1.500".
    SafeFormat(text, sizeof(text), "%s  %.03f", rows[i].IsoCode, rows[i].RateToUsd);
    AddComboEntry(list, text, rows[i].CurrencyId);
  }
}

void CSettingGeneralPage::ApplyUpdateDaysRule() {
  bool on = GetCheck(IDC_OPT_UPDATE_EVERY) == BST_CHECKED;
  Enable(IDC_OPT_UPDATE_DAYS, on);
  // Emptying the field means an unchecked box shows no number.
  if (!on) SetText(IDC_OPT_UPDATE_DAYS, "");
}

// Maps the three-state box back to the stored -1, 1 or 0.
int CSettingGeneralPage::HourModeOnPage() const {
  UINT state = static_cast<UINT>(GetCheck(IDC_OPT_24HR));
  if (state == BST_INDETERMINATE) return -1;
  return state == BST_CHECKED ? 1 : 0;
}

std::string CSettingGeneralPage::GetDateFormatText() const {
  HWND formats = GetDlgItem(IDC_OPT_DATE_FORMAT);
  // After typing, the edit text is read instead of the selected entry.
  LRESULT sel = m_dateTyped ? CB_ERR : ::SendMessageA(formats, CB_GETCURSEL, 0, 0);
  char text[256] = "";
  if (sel != CB_ERR)
    ::SendMessageA(formats, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
  else
    ::GetWindowTextA(formats, text, sizeof(text));
  return text;
}

void CSettingGeneralPage::UpdateExample() {
  char pattern[256];
  // The example uses the current time and the page's own hour mode, not the saved one.
  BuildDateTimeFormat(GetDateFormatText().c_str(), pattern, sizeof(pattern), HourModeOnPage());
  std::string example = CTime::GetCurrentTime().Format(pattern);
  SetText(IDC_OPT_DATE_EXAMPLE, example.c_str());
}

void CSettingGeneralPage::OnSiteChosen() {
  HWND sites = GetDlgItem(IDC_OPT_SITE);
  LRESULT sel = ::SendMessageA(sites, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR) return;
  auto* site =
      reinterpret_cast<CEbaySite*>(::SendMessageA(sites, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
  if (site == nullptr) return;
  // Choosing a site takes its time zone and daylight flag, and resets the local-end-date box to
  // the saved setting.
  SelectComboData(IDC_OPT_TIME_ZONE, site->GmtHours);
  SetCheck(IDC_OPT_DAYLIGHT, site->DaylightSaving ? BST_CHECKED : BST_UNCHECKED);
  SetCheck(IDC_OPT_END_LOCAL, m_settings->DisplayEndDateInLocalTime ? BST_CHECKED : BST_UNCHECKED);
  SetModified();
}

bool CSettingGeneralPage::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_OPT_SITE:
      if (code == CBN_SELCHANGE) OnSiteChosen();
      return true;
    case IDC_OPT_UPDATE_EVERY:
      if (code == BN_CLICKED) ApplyUpdateDaysRule();
      return true;
    case IDC_OPT_CUSTOM_GMT:
      if (code == BN_CLICKED) Enable(IDC_OPT_TIME_ZONE, GetCheck(IDC_OPT_CUSTOM_GMT) == BST_CHECKED);
      return true;
    case IDC_OPT_DATE_FORMAT:
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
        // A typed text is previewed as typed, not as the entry it left.
        m_dateTyped = code == CBN_EDITCHANGE ? 1 : 0;
        UpdateExample();
        SetModified();
      }
      return true;
    case IDC_OPT_24HR:
      if (code == BN_CLICKED) {
        UpdateExample();
        SetModified();
      }
      return true;
    case IDC_OPT_CURRENCY:
      if (code == BN_CLICKED) {
        // The currency dialog runs modally, and its result is not read here.
        CCurrencyDlg dialog(m_hWnd);
        dialog.DoModal();
      }
      return true;
    default: return CSettingPage::OnCommand(id, code, ctrl);
  }
}

BOOL CSettingGeneralPage::SaveToSettings() {
  CAppSettings& s = *m_settings;
  // Every number is checked before anything is written: a refused one
  // leaves the settings as they were.
  int spineTime = 0, refreshMinutes = 0, updateDays = 0, syncHours = 0;
  // Each failed read returns FALSE at once, before any field is written.
  if (!ReadInRange(IDC_OPT_SNIPE_TIME, kMinSnipeSeconds, kMaxSnipeSeconds, "Default snipe time", "seconds",
                   &spineTime) ||
      !ReadInRange(IDC_OPT_AUTO_REFRESH, kMinRefreshMinutes, kMaxRefreshMinutes, "Auto-refresh period",
                   "minutes", &refreshMinutes))
    return FALSE;
  // An unchecked "Check for updates every" holds no number: 0 is stored.
  if (GetCheck(IDC_OPT_UPDATE_EVERY) == BST_CHECKED &&
      !ReadInRange(IDC_OPT_UPDATE_DAYS, kMinUpdateDays, kMaxUpdateDays, "Update check period", "days",
                   &updateDays))
    return FALSE;
  if (!ReadInRange(IDC_OPT_SYNC_HOURS, 0, kMaxSyncHours, "eBay time synchronisation period", "hours",
                   &syncHours))
    return FALSE;

  // The key holds seconds: the minutes and the seconds that were loaded.
  // Other threads read the period: set first, so that a settings lock that
  // stays busy past its wait leaves the whole page as it was.
  if (!s.SetAutoRefresh(refreshMinutes * 60 + s.AutoRefreshSeconds))
    return Refuse(IDC_OPT_AUTO_REFRESH,
                  "The settings are in use by another task just now: nothing on the General page was "
                  "changed. Please press OK again.");

  LRESULT site = ::SendMessageA(GetDlgItem(IDC_OPT_SITE), CB_GETCURSEL, 0, 0);
  // With no site selected, the stored index stays as it was.
  if (site != CB_ERR) s.PreferredSite = static_cast<int>(site);

  s.SpineTime = spineTime;
  s.AutoUpdateDays = updateDays;
  s.AutoUpdateOnStart = GetCheck(IDC_OPT_UPDATE_ON_START) == BST_CHECKED ? 1 : 0;

  // The date text is stored first and then converted into DatePattern.
  SafeFormat(s.DateFormat, sizeof(s.DateFormat), "%s", GetDateFormatText().c_str());
  ConvertDateFormat(s.DateFormat, s.DatePattern, sizeof(s.DatePattern));

  s.Time24Fmt = HourModeOnPage();
  // -1 takes the time format from the computer's locale.
  if (s.Time24Fmt < 0) {
    char date[256], localeTime[256];
    GetLocaleDateTimeFormats(date, sizeof(date), localeTime, sizeof(localeTime));
    int hourMode = -1;
    ConvertLocaleTimeFormat(localeTime, s.TimeFormat, sizeof(s.TimeFormat), &hourMode);
  } else {
    // An explicit mode starts from a 24-hour pattern, which ApplyHourFormat adjusts to that mode.
    std::string pattern = "%H:%M:%S";
    int hourMode = s.Time24Fmt;
    ApplyHourFormat(pattern, &hourMode);
    SafeFormat(s.TimeFormat, sizeof(s.TimeFormat), "%s", pattern.c_str());
  }

  s.RefreshItemsOnStart = GetCheck(IDC_OPT_REFRESH_ON_START) == BST_CHECKED ? 1 : 0;
  s.SynchronizeClock = GetCheck(IDC_OPT_SYNC_CLOCK) == BST_CHECKED ? 1 : 0;
  s.SynhronizeeBayClockHours = syncHours;
  // The stored offset is passed as the fallback value.
  s.GMTOffset = static_cast<int>(GetComboData(IDC_OPT_TIME_ZONE, s.GMTOffset));
  s.DayLight = GetCheck(IDC_OPT_DAYLIGHT) == BST_CHECKED ? 1 : 0;
  s.DisplayEndDateInLocalTime = GetCheck(IDC_OPT_END_LOCAL) == BST_CHECKED ? 1 : 0;
  s.CustomGMTOffset = GetCheck(IDC_OPT_CUSTOM_GMT) == BST_CHECKED ? 1 : 0;
  // Called after the time zone fields are written, so it works with the new values.
  s.ApplyCurrentSite();

  s.HideLocalCurrency = GetCheck(IDC_OPT_HIDE_CURRENCY) == BST_CHECKED ? 1 : 0;
  s.ShipCountry = static_cast<int>(GetComboData(IDC_OPT_SHIP_COUNTRY, s.ShipCountry));
  s.SetDisplayCurrency(static_cast<int>(GetComboData(IDC_OPT_SHOW_IN, 0)));
  // Copied within the buffer's size, so longer text is cut, and then trimmed on the right.
  SafeFormat(s.ShipZipCode, sizeof(s.ShipZipCode), "%s", GetText(IDC_OPT_ZIP).c_str());
  TrimRight(s.ShipZipCode);
  return TRUE;
}
