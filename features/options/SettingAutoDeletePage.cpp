/*
 * Loads the auto-delete settings into the page and keeps the days field and the three type radios
 * enabled only while the automatic box is checked. SaveToSettings writes everything back without
 * refusing any value. "Delete All" sends a UI message asking the auction grid, found through the
 * options services, to clear its deleted-items history.
 */
#include "features/options/SettingAutoDeletePage.h"

#include "base/UiMessage.h"
#include "features/options/OptionsServices.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"

namespace {
// The radio ids are in stored-type order, so index 0, 1 and 2 match the values of AutoDeleteType.
// CheckRadioButton treats the first and last ids as a range.
constexpr int kTypeRadios[] = {IDC_OPT_DELETE_ALL_CLOSED, IDC_OPT_DELETE_NO_BIDS, IDC_OPT_DELETE_LOST};
}  // namespace

CDlgSettingAutoDelete::CDlgSettingAutoDelete() : CSettingPage(IDD_OPT_AUTODELETE) {}

bool CDlgSettingAutoDelete::OnInitDialog() {
  CAppSettings& s = *m_settings;
  AttachFilterEdits({IDC_OPT_AUTO_DELETE_DAYS, IDC_OPT_HISTORY_DAYS});
  SetInt(IDC_OPT_HISTORY_DAYS, s.DeletedItemsDays);
  SetCheck(IDC_OPT_AUTO_DELETE, s.AutoDelete ? BST_CHECKED : BST_UNCHECKED);
  SetInt(IDC_OPT_AUTO_DELETE_DAYS, s.AutoDeleteDays);
  // A stored type outside 0 to 2 shows as the first radio.
  int type = s.AutoDeleteType >= 0 && s.AutoDeleteType <= 2 ? s.AutoDeleteType : 0;
  ::CheckRadioButton(m_hWnd, IDC_OPT_DELETE_ALL_CLOSED, IDC_OPT_DELETE_LOST, kTypeRadios[type]);
  EnableByAutomaticBox();
  return true;
}

void CDlgSettingAutoDelete::EnableByAutomaticBox() {
  BOOL on = GetCheck(IDC_OPT_AUTO_DELETE) == BST_CHECKED;
  Enable(IDC_OPT_AUTO_DELETE_DAYS, on);
  for (int id : kTypeRadios) Enable(id, on);
}

bool CDlgSettingAutoDelete::OnCommand(WORD id, WORD code, HWND ctrl) {
  // Only clicks are handled here; other notifications go to the base page.
  if (code != BN_CLICKED) return CSettingPage::OnCommand(id, code, ctrl);
  switch (id) {
    case IDC_OPT_AUTO_DELETE: EnableByAutomaticBox(); return true;
    case IDC_OPT_DELETE_HISTORY_ALL: {
      // Nothing is sent when no grid window is available.
      HWND grid = GetOptionsServices().AuctionGridWindow ? GetOptionsServices().AuctionGridWindow() : nullptr;
      if (grid != nullptr) {
        CUiMessage message;
        SendUiMessage(&message, grid, kUiCodeClearDeletedHistory, nullptr, 0);
      }
      return true;
    }
    // "Delete" has no action of its own.
    case IDC_OPT_DELETE_CLOSED_NOW: return true;
    default: return CSettingPage::OnCommand(id, code, ctrl);
  }
}

BOOL CDlgSettingAutoDelete::SaveToSettings() {
  CAppSettings& s = *m_settings;
  s.AutoDelete = GetCheck(IDC_OPT_AUTO_DELETE) == BST_CHECKED ? 1 : 0;
  s.AutoDeleteDays = GetInt(IDC_OPT_AUTO_DELETE_DAYS);
  s.DeletedItemsDays = GetInt(IDC_OPT_HISTORY_DAYS);
  // When no radio is checked, the type also falls through to 2.
  if (GetCheck(IDC_OPT_DELETE_ALL_CLOSED) == BST_CHECKED)
    s.AutoDeleteType = 0;
  else if (GetCheck(IDC_OPT_DELETE_NO_BIDS) == BST_CHECKED)
    s.AutoDeleteType = 1;
  else
    s.AutoDeleteType = 2;
  return TRUE;
}
