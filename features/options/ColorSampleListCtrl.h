// CColorSampleListCtrl: the Colors page's sample of the auction grid's
// colours: one row per auction state ("Type" and "Sample text ..."), each in
// the state's working text colour on its working background, in the font the
// page chose. A change of selection is sent to the parent as WM_APP+1 with
// wParam 2 and lParam the selected row's colours (null with none). UI
// thread only.
#pragma once
#include "controls/lists/CellListCtrl.h"
#include "framework/GdiObjects.h"
#include "settings/GridColors.h"

constexpr UINT WM_COLOR_SAMPLE = WM_APP + 1;
constexpr WPARAM kColorSampleSelection = 2;

class CColorSampleListCtrl : public CCellListCtrl {
public:
  // Subclasses the dialog's list view and makes its columns and rows over
  // the page's working colours (kGridStateCount rows).
  bool Attach(HWND dialog, int id, GridStateColor* rows);
  // The font to show; a font without a face name is the default font.
  void SetSampleFont(const LOGFONTA& font);
  void ShowGridLines(BOOL on);
  int GetSelectedRow() const { return GetNextItem(-1, LVNI_SELECTED); }

  CCellInfo& GetCellInfo(CCellInfo& info, int row, int column, void* context) override;

protected:
  bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  GridStateColor* m_rows = nullptr;
  CFont m_font;
};
