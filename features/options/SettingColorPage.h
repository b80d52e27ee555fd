// CDlgSettingColorPage: the options' "Colors" page: the text and background
// colour of each auction state in the grid, the grid's background, its grid
// lines and its font, with four colour themes. Changes are made to working
// copies shown in the sample list; only OK gives them to the grid (Cancel
// leaves the grid's colours as they were). UI thread only.
#pragma once
#include "controls/colour/ColourPicker.h"
#include "features/options/ColorSampleListCtrl.h"
#include "features/options/SettingPage.h"
#include "settings/GridColors.h"

// The colour pickers' "colour chosen" message: wParam the colour, lParam
// the picker's control id.
constexpr UINT WM_COLOUR_CHOSEN = WM_CPN_SELCHANGE;

struct ColorTheme {
  const char* Name;
  COLORREF GridBackground;
  COLORREF Text[kGridStateCount];
  COLORREF Background[kGridStateCount];
};
// The four themes: "Default", "White", "Black", "Light".
const ColorTheme* GetColorThemes(int* count);

class CDlgSettingColorPage : public CSettingPage {
public:
  CDlgSettingColorPage();
  BOOL SaveToSettings() override;

  void ChooseTheme(int index);
  void OnColourChosen(int pickerId, COLORREF colour);
  const GridStateColor& WorkingRow(int row) const { return m_work[row]; }
  COLORREF GetGridBackground() const { return m_gridBack; }
  COLORREF GetPickerColour(int pickerId) const;
  CColorSampleListCtrl& GetSample() { return m_sample; }
  const LOGFONTA& GetPageFont() const { return m_font; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  void OnSampleSelection(const GridStateColor* row);
  void ShowFontName();
  void ShowPickerColours();

  CColorSampleListCtrl m_sample;
  CColourPicker m_textPicker, m_backPicker, m_gridPicker;
  GridStateColor m_work[kGridStateCount] = {};
  COLORREF m_textColour = 0xb2b2b2;
  COLORREF m_backColour = 0xb2b2b2;
  COLORREF m_gridBack = kDefaultGridBgColor;
  int m_gridLines = 0;
  LOGFONTA m_font = {};
};
