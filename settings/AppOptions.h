// AppOptions: the option values of the settings object, as plain fields that
// the user-interface thread reads without locking (changes run under lock
// #5, see CAppSettings). Each stored option has one row in the option table
// (OptionTable.h) with its section, key, default and limits.
//
// The options that other threads read while Options OK may change them are
// GUARDED_BY lock #5, so clang's check refuses any other way to them: the
// proxy and the HTTP time-out (copied whole by ConnectionOptions), the mail
// options (copied whole by MailOptions) and the
// auto-refresh period (other threads read CAppSettings::LiveAutoRefresh, a
// copy made again at every change, since they hold lock #1 when they ask).
#pragma once
#include "base/LockCapabilities.h"
#include "framework/Win.h"

struct AppOptions {
  static constexpr int kMailTextSize = 256;

  // "Options\General"
  int Time24Fmt;  // hour mode of time texts: -1 as the computer
  int SunhronizeFromWeb;
  int SpineTime;                               // default lead seconds of a snipe
  int AutoRefresh GUARDED_BY(g_settingsLock);  // automatic refresh period in seconds...
  int AutoRefreshMinutes;                      // ...held split as minutes
  int AutoRefreshSeconds;                      // ...and seconds; these two are written back
  int SynhronizeeBayClockHours;
  int SynchronizeClock;
  int PreferredSite;  // current site index
  int ShipCountry;
  char ShipZipCode[32];
  int GMTOffset;
  int CustomGMTOffset;  // 1: keep GMTOffset; 0: take the site's
  int DayLight;
  int DisplayEndDateInLocalTime;
  int HideLocalCurrency;
  int DisplayCurrency;  // currency id to show amounts in, 0 none
  int ShowInCurrency;
  char DateFormat[64];  // the user's date format ("MMM DD,YYYY")
  int RefreshItemsOnStart;
  int AutoUpdateDays;
  int AutoUpdateOnStart;

  // "Options\Internet"
  char HomePage[260];
  int UseIntBrowser;
  int OpenInNewPage;
  int HTTPTimeOut GUARDED_BY(g_settingsLock);  // read only
  int UseProxy GUARDED_BY(g_settingsLock);     // 1 use, 0 not, -1 not yet chosen
  int IEAutoLogin;
  int ProxyPort GUARDED_BY(g_settingsLock);
  char ProxyName[260] GUARDED_BY(g_settingsLock);
  int ProxyType GUARDED_BY(g_settingsLock);  // libcurl's code: 0 HTTP, 4 SOCKS4, 5 SOCKS5
  // Routing, read only. A PEM file of CA certificates trusted besides the
  // system's store, and libcurl connect-to entries ("host:port:address:port",
  // separated by ';') that send site hosts elsewhere while the names stay in
  // every request: a test and diagnosis aid. Both empty by default.
  char CaFile[260];
  char ConnectTo[1024];

  // "Options\Advanced"
  int ConfirmBid;
  int CleaAlertClearOnClose;
  int ShowIconWithNotes;
  int AlertMute;
  int ResortAfterAdd;
  int RefreshFixedLess;
  int ResortAfterImport;
  int ImportPicture;
  int RecentAuctionDays;
  int RefreshBidHistory;
  int WorkingThreads;  // at most 6
  int KeepMinimizedOnImport;
  int OnImportAlert;
  int SelectAuctionAfterAdd;
  int MinimizeOnClose;
  int OnUnknownStatus;
  int HideMainIcon;
  int RefreshBeforeBid;  // 15 to 60
  int RandomizeRefreshTime;
  int AutoWebSync;
  int FindCurrentView;
  int BidCheckUser;

  // "Options\EventLog"
  int LogMaxFileSize;  // kilobytes
  int LogMaxRows;
  int EventLogShown;  // category bits shown ("EventLogUse#0" to "#5")

  // "Options\AutoDelete"
  int AutoDelete;
  int AutoDeleteDays;
  int AutoDeleteType;
  int DeletedItemsDays;

  // "Views\Messages"
  int ShowAlertWindow;
  int AlertOnExit;

  // "Options\Alerts": read here, written by the alert options (SaveMailSettings)
  // (the alert thread copies them whole, settings/MailOptions.h)
  char eMailSendTo[kMailTextSize] GUARDED_BY(g_settingsLock);
  char eMailSendFrom[kMailTextSize] GUARDED_BY(g_settingsLock);
  char eMailServer[kMailTextSize] GUARDED_BY(g_settingsLock);
  char eMailUser[kMailTextSize] GUARDED_BY(g_settingsLock);
  char eMailPass[kMailTextSize] GUARDED_BY(g_settingsLock);  // stored enciphered
  int eMailServerPort GUARDED_BY(g_settingsLock);
  int eMailUseSSL GUARDED_BY(g_settingsLock);
  int eMailUseAuth GUARDED_BY(g_settingsLock);
  int eMailPlainText GUARDED_BY(g_settingsLock);

  // "Views\Grid"
  int GridLines;

  // "Scheduled"
  int ImportMute;
};
