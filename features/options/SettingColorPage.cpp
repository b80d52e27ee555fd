/*
 * Edits the grid colours on working copies. OnInitDialog copies the per-state colours, grid
 * background, grid lines and font from the settings, and the sample list is given m_work, so
 * repainted cells show edits at once. Selecting a sample row loads its colours into the text and
 * background pickers. A picker's choice updates the selected row, every row or the grid
 * background, while a theme overwrites all rows. SaveToSettings alone copies the working values
 * back.
 */
#include "features/options/SettingColorPage.h"

#include <commdlg.h>

#include "base/SafeText.h"
#include "features/options/OptionsServices.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"

namespace {
// Each theme holds a grid background plus per-state text and background colours, indexed like
// m_work.
constexpr ColorTheme kThemes[] = {
    {"Default",
     0x454545,
     {0x000000, 0x000000, 0x000000, 0x000000, 0x444444, 0x454545, 0x454545, 0x000000, 0x000000, 0x000000},
     {0xfcf2f2, 0x043cfb, 0x1ee145, 0x00ffff, 0xcacaca, 0x8cfda3, 0x688afd, 0xffffcc, 0xcacaa1, 0xcaeef8}},
    {"White",
     0xfcf2f2,
     {0x000000, 0x0000ff, 0x00ff00, 0x00ffff, 0xb2b2b2, 0x00e000, 0x0000e0, 0x000000, 0x000000, 0x000000},
     {0xfcf2f2, 0xfcf2f2, 0xfcf2f2, 0xfcf2f2, 0xfcf2f2, 0xfcf2f2, 0xfcf2f2, 0xffffcc, 0xcacaa1, 0xcaeef8}},
    {"Black",
     0x000000,
     {0xfcf2f2, 0x0000ff, 0x00ff00, 0x00ffff, 0xb2b2b2, 0x00e000, 0x0000e0, 0xffffcc, 0xcacaa1, 0xcaeef8},
     {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000}},
    {"Light",
     0x666666,
     {0x000000, 0x000000, 0x000000, 0x000000, 0x666666, 0x444444, 0x444444, 0x000000, 0x000000, 0x000000},
     {0xfcf2f2, 0xb9b9ff, 0xb9ffb9, 0x00ffff, 0xcacaca, 0xb9ffb9, 0xb9b9ff, 0xffffcc, 0xcacaa1, 0xcaeef8}},
};
constexpr int kThemeCount = static_cast<int>(sizeof(kThemes) / sizeof(kThemes[0]));
// Shown in both row pickers while no sample row is selected.
constexpr COLORREF kNoRowColour = 0xb2b2b2;

// Used when the options services supply no font chooser; CF_INITTOLOGFONTSTRUCT opens the dialog
// on the given font.
bool ChooseFontDefault(HWND owner, LOGFONTA* font) {
  CHOOSEFONTA cf = {};
  cf.lStructSize = sizeof(cf);
  cf.hwndOwner = owner;
  cf.lpLogFont = font;
  cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
  return ::ChooseFontA(&cf) != FALSE;
}
}  // namespace

const ColorTheme* GetColorThemes(int* count) {
  if (count) *count = kThemeCount;
  return kThemes;
}

CDlgSettingColorPage::CDlgSettingColorPage() : CSettingPage(IDD_OPT_COLORS) {}

bool CDlgSettingColorPage::OnInitDialog() {
  CAppSettings& s = *m_settings;
  // The page works on copies; the grid keeps the active colours until OK.
  for (int i = 0; i < kGridStateCount; ++i) m_work[i] = s.GridColors[i];
  m_gridLines = s.GridLines;
  m_gridBack = s.GridBgColor;
  m_sample.Attach(m_hWnd, IDC_OPT_COLOR_SAMPLE, m_work);
  m_sample.SetBackColor(m_gridBack);
  m_textPicker.Subclass(GetDlgItem(IDC_OPT_COLOR_TEXT));
  m_backPicker.Subclass(GetDlgItem(IDC_OPT_COLOR_BACK));
  m_gridPicker.Subclass(GetDlgItem(IDC_OPT_COLOR_GRID));
  HWND themes = GetDlgItem(IDC_OPT_COLOR_THEME);
  for (int i = 0; i < kThemeCount; ++i) {
    // Each entry keeps its theme's table index as item data, so ChooseTheme gets the right index
    // even if the combo sorts its entries.
    LRESULT at = ::SendMessageA(themes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kThemes[i].Name));
    ::SendMessageA(themes, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
  }
  m_font = s.UserGridFont;
  ShowFontName();
  m_sample.SetSampleFont(m_font);
  SetCheck(IDC_OPT_GRID_LINES, m_gridLines ? BST_CHECKED : BST_UNCHECKED);
  m_sample.ShowGridLines(m_gridLines);
  // The page starts with no row selected, so the row pickers are disabled and show the no-row
  // colour.
  OnSampleSelection(nullptr);
  return true;
}

void CDlgSettingColorPage::ShowFontName() {
  // An empty face name means the default font.
  SetText(IDC_OPT_FONT_NAME, m_font.lfFaceName[0] ? m_font.lfFaceName : "Default");
}

// Any id other than text or background, the grid picker included, gives the grid background.
COLORREF CDlgSettingColorPage::GetPickerColour(int pickerId) const {
  switch (pickerId) {
    case IDC_OPT_COLOR_TEXT: return m_textColour;
    case IDC_OPT_COLOR_BACK: return m_backColour;
    default: return m_gridBack;
  }
}

void CDlgSettingColorPage::ShowPickerColours() {
  m_textPicker.SetColour(m_textColour);
  m_backPicker.SetColour(m_backColour);
  m_gridPicker.SetColour(m_gridBack);
}

void CDlgSettingColorPage::OnSampleSelection(const GridStateColor* row) {
  // A null row disables the two row pickers and clears the state name.
  BOOL on = row != nullptr;
  Enable(IDC_OPT_COLOR_TEXT, on);
  Enable(IDC_OPT_COLOR_BACK, on);
  SetText(IDC_OPT_COLOR_NAME, row ? row->Name : "");
  m_textColour = row ? row->Text : kNoRowColour;
  m_backColour = row ? row->Background : kNoRowColour;
  ShowPickerColours();
}

// A text colour changes only the selected row, or no row when none is selected (-1), though the
// picker keeps the colour. A background colour with "all" checked sets every row and the grid
// background; otherwise it sets only the selected row. A grid colour always sets the grid
// background, and sets every row's background too when "all" is checked.
void CDlgSettingColorPage::OnColourChosen(int pickerId, COLORREF colour) {
  int row = m_sample.GetSelectedRow();
  bool all = GetCheck(IDC_OPT_COLOR_ALL) == BST_CHECKED;
  switch (pickerId) {
    case IDC_OPT_COLOR_TEXT:
      m_textColour = colour;
      if (row >= 0) {
        m_work[row].Text = colour;
        // Only cells 0 and 1 of that row are repainted, not the whole list.
        m_sample.RedrawCell(row, 0);
        m_sample.RedrawCell(row, 1);
      }
      break;
    case IDC_OPT_COLOR_BACK:
      m_backColour = colour;
      if (all) {
        for (GridStateColor& r : m_work) r.Background = colour;
        m_gridBack = colour;
        m_sample.SetBackColor(colour);
        m_sample.Invalidate();
      } else if (row >= 0) {
        m_work[row].Background = colour;
        m_sample.RedrawCell(row, 0);
        m_sample.RedrawCell(row, 1);
      }
      break;
    case IDC_OPT_COLOR_GRID:
      if (all) {
        for (GridStateColor& r : m_work) r.Background = colour;
        m_sample.Invalidate();
      }
      m_gridBack = colour;
      m_sample.SetBackColor(colour);
      break;
    // An unknown picker id returns before the page is marked modified.
    default: return;
  }
  ShowPickerColours();
  SetModified();
}

void CDlgSettingColorPage::ChooseTheme(int index) {
  // An index out of range, such as -1 when the combo has no selection, is ignored.
  if (index < 0 || index >= kThemeCount) return;
  const ColorTheme& theme = kThemes[index];
  for (int i = 0; i < kGridStateCount; ++i) {
    m_work[i].Text = theme.Text[i];
    m_work[i].Background = theme.Background[i];
  }
  m_gridBack = theme.GridBackground;
  m_sample.SetBackColor(m_gridBack);
  m_sample.Invalidate();
  int row = m_sample.GetSelectedRow();
  // Re-reads the selected row so the pickers show that row's colours under the new theme.
  OnSampleSelection(row >= 0 ? &m_work[row] : nullptr);
  SetModified();
}

bool CDlgSettingColorPage::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_OPT_COLOR_THEME:
      if (code == CBN_SELCHANGE) ChooseTheme(static_cast<int>(GetComboData(IDC_OPT_COLOR_THEME, -1)));
      return true;
    case IDC_OPT_GRID_LINES:
      if (code == BN_CLICKED) {
        m_gridLines = GetCheck(IDC_OPT_GRID_LINES) == BST_CHECKED ? 1 : 0;
        m_sample.ShowGridLines(m_gridLines);
      }
      return true;
    case IDC_OPT_FONT_BROWSE:
      if (code == BN_CLICKED) {
        // With the default font (empty face name), the sample's current font is read in, so the
        // chooser opens on what is shown.
        if (!m_font.lfFaceName[0]) {
          HFONT shown = reinterpret_cast<HFONT>(m_sample.SendMessage(WM_GETFONT));
          if (shown) ::GetObjectA(shown, sizeof(m_font), &m_font);
        }
        // Works on a copy, so a cancelled chooser leaves m_font unchanged.
        LOGFONTA chosen = m_font;
        auto choose = GetOptionsServices().ChooseFont ? GetOptionsServices().ChooseFont : &ChooseFontDefault;
        if (choose(m_hWnd, &chosen)) {
          m_font = chosen;
          ShowFontName();
          m_sample.SetSampleFont(m_font);
          SetModified();
        }
      }
      return true;
    case IDC_OPT_FONT_DEFAULT:
      if (code == BN_CLICKED) {
        // A zeroed LOGFONT means the default font, and ShowFontName then shows "Default".
        m_font = LOGFONTA{};
        ShowFontName();
        m_sample.SetSampleFont(m_font);
        SetModified();
      }
      return true;
    default: return CSettingPage::OnCommand(id, code, ctrl);
  }
}

bool CDlgSettingColorPage::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_COLOR_SAMPLE:
      // lParam carries the selected row, or null when none is selected.
      if (wp == kColorSampleSelection) OnSampleSelection(reinterpret_cast<const GridStateColor*>(lp));
      *result = 0;
      return true;
    case WM_COLOUR_CHOSEN:
      // wParam carries the colour and lParam the picker's control id.
      OnColourChosen(static_cast<int>(lp), static_cast<COLORREF>(wp));
      *result = 0;
      return true;
    default: return CSettingPage::OnMessage(msg, wp, lp, result);
  }
}

BOOL CDlgSettingColorPage::SaveToSettings() {
  CAppSettings& s = *m_settings;
  for (int i = 0; i < kGridStateCount; ++i) {
    s.GridColors[i].Text = m_work[i].Text;
    s.GridColors[i].Background = m_work[i].Background;
  }
  s.GridBgColor = m_gridBack;
  // Grid lines are read from the box here, not from m_gridLines.
  s.GridLines = GetCheck(IDC_OPT_GRID_LINES) == BST_CHECKED ? 1 : 0;
  s.UserGridFont = m_font;
  return TRUE;
}
