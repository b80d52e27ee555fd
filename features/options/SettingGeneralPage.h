// CSettingGeneralPage: the options' "General" page: the preferred eBay
// site, the snipe lead time, the refresh period, update checks, clock
// synchronisation, the eBay time zone and daylight handling, the date and
// time format with its example, the display currency and the buyer's
// shipping country and postal code. Its "Currency" button opens the currency
// symbols dialog. Never refuses a value.
#pragma once
#include "features/options/SettingPage.h"

// The nine date formats offered, with their example texts.
struct DateFormatChoice {
  const char* Format;
  const char* Example;
};
const DateFormatChoice* GetDateFormatChoices(int* count);
// "(GMT)" for 0, else "(GMT -8)", "(GMT +5)".
void FormatGmtOffset(int hours, char* buffer, size_t size);

class CSettingGeneralPage : public CSettingPage {
public:
  CSettingGeneralPage();
  BOOL SaveToSettings() override;

  // The date format on the page: the selected entry, or the typed text.
  std::string GetDateFormatText() const;

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;

private:
  void FillTimeZones();
  void FillCurrencies();
  void ApplyUpdateDaysRule();
  void UpdateExample();
  void OnSiteChosen();
  int HourModeOnPage() const;

  int m_dateTyped = 0;  // the date format's text was typed since the last choice
};
