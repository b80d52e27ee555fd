// The few option values that the site, clock, money, date and browser
// helpers read. The settings object owns the options: it copies them in here
// when it loads or changes them (under lock #5) and sets the site pointers
// when it builds its site table. Readers on any thread read the plain values
// without locking, as they read every other option.
#pragma once
#include "framework/Win.h"

class CEbaySite;
struct CurrencyRow;

struct ServiceOptions {
  // eBay clock and date texts.
  int GmtOffset = -8;                      // "GMTOffset": hours of the user's eBay time zone
  int DisplayEndDateInLocalTime = 0;       // "DisplayEndDateInLocalTime"
  int ResyncHours = 12;                    // "SynhronizeeBayClockHours"
  int Time24Fmt = -1;                      // "Time24Fmt": -1 as the computer, 0 12-hour, 1 24-hour
  char TimeFormat[64] = "%H:%M:%S";        // time-of-day pattern made by ConvertLocaleTimeFormat
  const CEbaySite* CurrentSite = nullptr;  // the site of "PreferredSite"
  const CEbaySite* UsSite = nullptr;       // site 0
  const CEbaySite* UkSite = nullptr;       // site 1

  // Money texts.
  // Amounts are converted only while a display currency is chosen; then
  // every amount when "ShowInCurrency" is on, else those a caller asks for.
  const CurrencyRow* DisplayCurrency = nullptr;  // row of "DisplayCurrency"; null for none
  int ShowInCurrency = 0;                        // "ShowInCurrency": convert every amount
  int HideLocalCurrency = 0;                     // "HideLocalCurrency": no symbol for the site's own currency

  // Browser.
  int OpenInNewPage = 1;          // "OpenInNewPage": start the browser program itself
  char BrowserProgram[260] = "";  // found by GetDefaultBrowser at start-up
  // Shows an address in the program's own browser window; false when that
  // window does not exist. Set by the main window; null means no window.
  bool (*ShowInOwnBrowser)(const char* address) = nullptr;
  // Tests only: takes the checked address instead of the shell (answers as
  // the launch would). Null: the shell.
  int (*OpenInSystemBrowser)(const char* address) = nullptr;
};

// The one process-wide instance.
ServiceOptions& GetServiceOptions();
