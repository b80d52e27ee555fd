/*
 * Describes each stored option as one row: its section and key, its kind, the byte offset of its
 * field in AppOptions, the text size, the defaults and flags. Code can then walk the rows instead
 * of naming each field. GetOptionTable hands out the whole table, and FindOption picks one row by
 * section and key. SetDefaultOptions builds a full AppOptions from the row defaults, then sets the
 * few fields that have no row.
 */
#include "settings/OptionTable.h"

#include <climits>
#include <cstring>
#include <type_traits>

#include "base/LogCategory.h"
#include "base/SafeText.h"

// offsetof is defined only for standard-layout types. If AppOptions loses that layout, for example
// by gaining a virtual member, the build stops here rather than the offsets going wrong.
static_assert(std::is_standard_layout_v<AppOptions>, "options are addressed by offset");

namespace {
// Each row gives, in order: section, key, kind, field offset, size, integer default, text default
// and flags. Size is sizeof the field for text rows and 0 for integers. The text default is
// nullptr for integers. Some rows add two more numbers after the flags, such as 0, 1 on switches,
// 0, 65535 on both ports and -12, 14 on GMTOffset. kOptionMail marks the nine Options\Alerts rows
// that MailOptions mirrors. eMailPass has its own kind, kOptionSecret. Keys are matched letter for
// letter, so their spellings stand as written.
const OptionRow kOptions[] = {
    {"Options\\General", "Time24Fmt", kOptionInt, offsetof(AppOptions, Time24Fmt), 0, -1, nullptr, 0},
    {"Options\\General", "SunhronizeFromWeb", kOptionInt, offsetof(AppOptions, SunhronizeFromWeb), 0, 0,
     nullptr, 0},
    {"Options\\General", "SpineTime", kOptionInt, offsetof(AppOptions, SpineTime), 0, 15, nullptr, 0, 0,
     INT_MAX},
    {"Options\\General", "AutoRefresh", kOptionInt, offsetof(AppOptions, AutoRefresh), 0, 900, nullptr, 0, 0,
     INT_MAX},
    {"Options\\General", "SynhronizeeBayClockHours", kOptionInt,
     offsetof(AppOptions, SynhronizeeBayClockHours), 0, 12, nullptr, 0, 0, INT_MAX},
    {"Options\\General", "SynchronizeClock", kOptionInt, offsetof(AppOptions, SynchronizeClock), 0, 1,
     nullptr, 0, 0, 1},
    {"Options\\General", "PreferredSite", kOptionInt, offsetof(AppOptions, PreferredSite), 0, 0, nullptr, 0},
    {"Options\\General", "ShipCountry", kOptionInt, offsetof(AppOptions, ShipCountry), 0, 0, nullptr, 0},
    {"Options\\General", "ShipZipCode", kOptionText, offsetof(AppOptions, ShipZipCode),
     sizeof(AppOptions::ShipZipCode), 0, "", 0},
    {"Options\\General", "GMTOffset", kOptionInt, offsetof(AppOptions, GMTOffset), 0, -8, nullptr, 0, -12,
     14},
    {"Options\\General", "CustomGMTOffset", kOptionInt, offsetof(AppOptions, CustomGMTOffset), 0, 0, nullptr,
     0},
    {"Options\\General", "DayLight", kOptionInt, offsetof(AppOptions, DayLight), 0, 1, nullptr, 0, 0, 1},
    {"Options\\General", "DisplayEndDateInLocalTime", kOptionInt,
     offsetof(AppOptions, DisplayEndDateInLocalTime), 0, 0, nullptr, 0},
    {"Options\\General", "HideLocalCurrency", kOptionInt, offsetof(AppOptions, HideLocalCurrency), 0, 0,
     nullptr, 0},
    {"Options\\General", "DisplayCurrency", kOptionInt, offsetof(AppOptions, DisplayCurrency), 0, 0, nullptr,
     0},
    {"Options\\General", "ShowInCurrency", kOptionInt, offsetof(AppOptions, ShowInCurrency), 0, 0, nullptr,
     0},
    {"Options\\General", "DateFormat", kOptionText, offsetof(AppOptions, DateFormat),
     sizeof(AppOptions::DateFormat), 0, "MMM DD,YYYY", 0},
    {"Options\\General", "RefreshItemsOnStart", kOptionInt, offsetof(AppOptions, RefreshItemsOnStart), 0, 1,
     nullptr, 0, 0, 1},
    {"Options\\General", "AutoUpdateDays", kOptionInt, offsetof(AppOptions, AutoUpdateDays), 0, 1, nullptr, 0,
     0, INT_MAX},
    {"Options\\General", "AutoUpdateOnStart", kOptionInt, offsetof(AppOptions, AutoUpdateOnStart), 0, 1,
     nullptr, 0},
    {"Options\\Internet", "HomePage", kOptionText, offsetof(AppOptions, HomePage),
     sizeof(AppOptions::HomePage), 0, "", 0},
    {"Options\\Internet", "UseIntBrowser", kOptionInt, offsetof(AppOptions, UseIntBrowser), 0, 1, nullptr, 0},
    {"Options\\Internet", "OpenInNewPage", kOptionInt, offsetof(AppOptions, OpenInNewPage), 0, 1, nullptr, 0},
    {"Options\\Internet", "HTTPTimeOut", kOptionInt, offsetof(AppOptions, HTTPTimeOut), 0, 0, nullptr,
     kOptionReadOnly, 0, 86400},
    {"Options\\Internet", "UseProxy", kOptionInt, offsetof(AppOptions, UseProxy), 0, -1, nullptr, 0},
    {"Options\\Internet", "IEAutoLogin", kOptionInt, offsetof(AppOptions, IEAutoLogin), 0, 0, nullptr, 0},
    {"Options\\Internet", "ProxyPort", kOptionInt, offsetof(AppOptions, ProxyPort), 0, 0, nullptr, 0, 0,
     65535},
    {"Options\\Internet", "ProxyName", kOptionText, offsetof(AppOptions, ProxyName),
     sizeof(AppOptions::ProxyName), 0, "", 0},
    {"Options\\Internet", "ProxyType", kOptionInt, offsetof(AppOptions, ProxyType), 0, 0, nullptr, 0},
    {"Options\\Internet", "CaFile", kOptionText, offsetof(AppOptions, CaFile), sizeof(AppOptions::CaFile), 0,
     "", kOptionReadOnly},
    {"Options\\Internet", "ConnectTo", kOptionText, offsetof(AppOptions, ConnectTo),
     sizeof(AppOptions::ConnectTo), 0, "", kOptionReadOnly},
    {"Options\\Advanced", "ConfirmBid", kOptionInt, offsetof(AppOptions, ConfirmBid), 0, 0, nullptr, 0},
    {"Options\\Advanced", "CleaAlertClearOnClose", kOptionInt, offsetof(AppOptions, CleaAlertClearOnClose), 0,
     1, nullptr, 0},
    {"Options\\Advanced", "ShowIconWithNotes", kOptionInt, offsetof(AppOptions, ShowIconWithNotes), 0, 1,
     nullptr, 0},
    {"Options\\Advanced", "AlertMute", kOptionInt, offsetof(AppOptions, AlertMute), 0, 0, nullptr, 0},
    {"Options\\Advanced", "ResortAfterAdd", kOptionInt, offsetof(AppOptions, ResortAfterAdd), 0, 1, nullptr,
     0},
    {"Options\\Advanced", "RefreshFixedLess", kOptionInt, offsetof(AppOptions, RefreshFixedLess), 0, 1,
     nullptr, 0},
    {"Options\\Advanced", "ResortAfterImport", kOptionInt, offsetof(AppOptions, ResortAfterImport), 0, 0,
     nullptr, 0},
    {"Options\\Advanced", "ImportPicture", kOptionInt, offsetof(AppOptions, ImportPicture), 0, 1, nullptr, 0},
    {"Options\\Advanced", "RecentAuctionDays", kOptionInt, offsetof(AppOptions, RecentAuctionDays), 0, 30,
     nullptr, 0, 0, INT_MAX},
    {"Options\\Advanced", "RefreshBidHistory", kOptionInt, offsetof(AppOptions, RefreshBidHistory), 0, 0,
     nullptr, 0},
    {"Options\\Advanced", "WorkingThreads", kOptionInt, offsetof(AppOptions, WorkingThreads), 0, 4, nullptr,
     0},
    {"Options\\Advanced", "KeepMinimizedOnImport", kOptionInt, offsetof(AppOptions, KeepMinimizedOnImport), 0,
     0, nullptr, 0},
    {"Options\\Advanced", "OnImportAlert", kOptionInt, offsetof(AppOptions, OnImportAlert), 0, 1, nullptr, 0},
    {"Options\\Advanced", "SelectAuctionAfterAdd", kOptionInt, offsetof(AppOptions, SelectAuctionAfterAdd), 0,
     1, nullptr, 0},
    {"Options\\Advanced", "MinimizeOnClose", kOptionInt, offsetof(AppOptions, MinimizeOnClose), 0, 1, nullptr,
     0},
    {"Options\\Advanced", "OnUnknownStatus", kOptionInt, offsetof(AppOptions, OnUnknownStatus), 0, -1,
     nullptr, 0},
    {"Options\\Advanced", "HideMainIcon", kOptionInt, offsetof(AppOptions, HideMainIcon), 0, 0, nullptr, 0},
    {"Options\\Advanced", "RefreshBeforeBid", kOptionInt, offsetof(AppOptions, RefreshBeforeBid), 0, 60,
     nullptr, 0},
    {"Options\\Advanced", "RandomizeRefreshTime", kOptionInt, offsetof(AppOptions, RandomizeRefreshTime), 0,
     1, nullptr, 0},
    {"Options\\Advanced", "AutoWebSync", kOptionInt, offsetof(AppOptions, AutoWebSync), 0, 1, nullptr, 0},
    {"Options\\Advanced", "FindCurrentView", kOptionInt, offsetof(AppOptions, FindCurrentView), 0, 0, nullptr,
     0},
    {"Options\\Advanced", "BidCheckUser", kOptionInt, offsetof(AppOptions, BidCheckUser), 0, 1, nullptr, 0},
    {"Options\\EventLog", "LogMaxFileSize", kOptionInt, offsetof(AppOptions, LogMaxFileSize), 0, 700, nullptr,
     0, 0, INT_MAX / 1024},
    {"Options\\EventLog", "LogMaxRows", kOptionInt, offsetof(AppOptions, LogMaxRows), 0, 500, nullptr, 0, 0,
     INT_MAX},
    {"Options\\AutoDelete", "AutoDelete", kOptionInt, offsetof(AppOptions, AutoDelete), 0, 0, nullptr, 0},
    {"Options\\AutoDelete", "AutoDeleteDays", kOptionInt, offsetof(AppOptions, AutoDeleteDays), 0, 60,
     nullptr, 0, 0, INT_MAX},
    {"Options\\AutoDelete", "AutoDeleteType", kOptionInt, offsetof(AppOptions, AutoDeleteType), 0, 0, nullptr,
     0},
    {"Options\\AutoDelete", "DeletedItemsDays", kOptionInt, offsetof(AppOptions, DeletedItemsDays), 0, 30,
     nullptr, 0, 0, INT_MAX},
    {"Views\\Messages", "ShowAlertWindow", kOptionInt, offsetof(AppOptions, ShowAlertWindow), 0, 1, nullptr,
     0},
    {"Views\\Messages", "AlertOnExit", kOptionInt, offsetof(AppOptions, AlertOnExit), 0, 1, nullptr, 0},
    {"Options\\Alerts", "eMailSendTo", kOptionText, offsetof(AppOptions, eMailSendTo),
     sizeof(AppOptions::eMailSendTo), 0, "", kOptionMail},
    {"Options\\Alerts", "eMailSendFrom", kOptionText, offsetof(AppOptions, eMailSendFrom),
     sizeof(AppOptions::eMailSendFrom), 0, "", kOptionMail},
    {"Options\\Alerts", "eMailServer", kOptionText, offsetof(AppOptions, eMailServer),
     sizeof(AppOptions::eMailServer), 0, "", kOptionMail},
    {"Options\\Alerts", "eMailUser", kOptionText, offsetof(AppOptions, eMailUser),
     sizeof(AppOptions::eMailUser), 0, "", kOptionMail},
    {"Options\\Alerts", "eMailPass", kOptionSecret, offsetof(AppOptions, eMailPass),
     sizeof(AppOptions::eMailPass), 0, "", kOptionMail},
    {"Options\\Alerts", "eMailServerPort", kOptionInt, offsetof(AppOptions, eMailServerPort), 0, 25, nullptr,
     kOptionMail, 0, 65535},
    {"Options\\Alerts", "eMailUseSSL", kOptionInt, offsetof(AppOptions, eMailUseSSL), 0, 0, nullptr,
     kOptionMail},
    {"Options\\Alerts", "eMailUseAuth", kOptionInt, offsetof(AppOptions, eMailUseAuth), 0, 0, nullptr,
     kOptionMail},
    {"Options\\Alerts", "eMailPlainText", kOptionInt, offsetof(AppOptions, eMailPlainText), 0, 0, nullptr,
     kOptionMail},
    {"Views\\Grid", "GridLines", kOptionInt, offsetof(AppOptions, GridLines), 0, 0, nullptr, 0},
};
}  // namespace

// The count comes from the array's own size, so adding a row needs no other change. Count may be
// null when only the rows are wanted.
const OptionRow* GetOptionTable(int* count) {
  if (count) *count = static_cast<int>(sizeof(kOptions) / sizeof(kOptions[0]));
  return kOptions;
}

// A linear, case-sensitive search on both section and key. It returns the first matching row, or
// nullptr when the pair has no row. Example: ("Options\\Alerts", "eMailServerPort") gives the row
// whose default is 25.
const OptionRow* FindOption(const char* section, const char* key) {
  for (const OptionRow& row : kOptions)
    if (std::strcmp(row.Section, section) == 0 && std::strcmp(row.Key, key) == 0) return &row;
  return nullptr;
}

// Every byte is zeroed first, so any field without a row, and not set at the end, starts at 0.
void SetDefaultOptions(AppOptions& options, int hideMainIconDefault) {
  std::memset(&options, 0, sizeof(options));
  for (const OptionRow& row : kOptions) {
    // Any kind other than kOptionInt takes the text branch, so kOptionSecret rows are filled like
    // kOptionText. SafeFormat is bounded by the row's Size, which is sizeof the field.
    if (row.Kind == kOptionInt)
      OptionInt(options, row) = row.DefaultInt;
    else
      SafeFormat(OptionText(options, row), row.Size, "%s", row.DefaultText);
  }
  // The HideMainIcon row's default of 0 is replaced here by the caller's value.
  options.HideMainIcon = hideMainIconDefault;
  // The split of the period comes from its default, not from the field,
  // which only lock #5's holders read.
  const int refresh = FindOption("Options\\General", "AutoRefresh")->DefaultInt;
  options.AutoRefreshMinutes = refresh / 60;
  options.AutoRefreshSeconds = refresh % 60;
  // EventLogShown has no row, so its default comes from the log categories' own list.
  options.EventLogShown = DefaultShownLogCategories();
  // ImportMute has no row either, and the memset has already made it 0.
  options.ImportMute = 0;
}
