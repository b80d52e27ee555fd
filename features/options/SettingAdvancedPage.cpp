/*
 * Builds and reads the Advanced options page. OnInitDialog loads four check boxes, the
 * recent-days, thread and refresh-before-bid numbers and the unknown-status combo, and
 * SaveToSettings writes them back. SaveToSettings refuses more than six threads or a refresh
 * period outside 15 to 60 seconds. The fourteen flags live in an owner-drawn check list whose
 * lines pair by index with kFlagTexts and with the pointers FlagSetting builds, so those orders
 * must stay in step. TakeFlags writes the flags to the settings as soon as a line changes.
 */
#include "features/options/SettingAdvancedPage.h"

#include "features/options/OptionsServices.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "system/StringResource.h"

namespace {
// Listed in list order, which must match the pointer table in FlagSetting line for line.
constexpr const char* kFlagTexts[CDlgSettingAdvanced::kFlagCount] = {
    "Keep TW minimized when importing auctions",
    "Ask for number of auctions on import",
    "Download auction images when importing",
    "Minimize instead of close program on [X]",
    "Minimize to System Tray instead of Taskbar",
    "Randomize refresh time",
    "Start program at Windows start",
    "Alert on program exit while bids pending",
    "Refresh Fixed Price items less often (2x interval)",
    "Confirm pending snipe bids before placing",
    "Refresh bid history page",
    "Shut down when all auctions with bids end",
    "Automatically synchronize web snipes with the TW server",
    "Test eBay login when scheduling bids",
};
constexpr int kRefreshBeforeBidMin = 15;
constexpr int kRefreshBeforeBidMax = 60;
}  // namespace

CDlgSettingAdvanced::CDlgSettingAdvanced() : CSettingPage(IDD_OPT_ADVANCED) {}

// An index out of range gives an empty text rather than reading past the table.
const char* CDlgSettingAdvanced::FlagText(int index) {
  return index >= 0 && index < kFlagCount ? kFlagTexts[index] : "";
}

// Builds the table afresh on each call from the current m_settings; for example, index 3 gives
// &MinimizeOnClose. Callers pass 0 to kFlagCount - 1.
int* CDlgSettingAdvanced::FlagSetting(int index) const {
  CAppSettings& s = *m_settings;
  int* settings[kFlagCount] = {
      &s.KeepMinimizedOnImport, &s.OnImportAlert,    &s.ImportPicture, &s.MinimizeOnClose,  &s.HideMainIcon,
      &s.RandomizeRefreshTime,  &s.Autostart,        &s.AlertOnExit,   &s.RefreshFixedLess, &s.ConfirmBid,
      &s.RefreshBidHistory,     &s.ShutdownWhenDone, &s.AutoWebSync,   &s.BidCheckUser,
  };
  return settings[index];
}

bool CDlgSettingAdvanced::OnInitDialog() {
  CAppSettings& s = *m_settings;
  SetCheck(IDC_OPT_NOTES_ICON, s.ShowIconWithNotes ? BST_CHECKED : BST_UNCHECKED);
  SetCheck(IDC_OPT_RESORT_ADD, s.ResortAfterAdd ? BST_CHECKED : BST_UNCHECKED);
  SetCheck(IDC_OPT_RESORT_IMPORT, s.ResortAfterImport ? BST_CHECKED : BST_UNCHECKED);
  SetCheck(IDC_OPT_SELECT_ADDED, s.SelectAuctionAfterAdd ? BST_CHECKED : BST_UNCHECKED);
  AttachFilterEdits({IDC_OPT_THREADS, IDC_OPT_REFRESH_BEFORE});
  m_recentDays.Subclass(GetDlgItem(IDC_OPT_RECENT_DAYS));
  m_recentDays.SetFormat(3, 0, 0);
  m_recentDays.SetDoubleValue(s.RecentAuctionDays, 0);
  SetInt(IDC_OPT_THREADS, s.WorkingThreads);
  SetInt(IDC_OPT_REFRESH_BEFORE, s.RefreshBeforeBid);

  m_flags.Attach(m_hWnd, IDC_OPT_FLAGS);
  // Each line starts checked when its setting is non-zero.
  for (int i = 0; i < kFlagCount; ++i) m_flags.AddString(kFlagTexts[i], *FlagSetting(i) != 0);

  const char* unknownTip =
      "Changes logic for bid groups and conditional bids if the winning bidder is unknown.";
  AddTip(IDC_OPT_UNKNOWN_STATUS, unknownTip);
  AddTip(IDC_OPT_UNKNOWN_LABEL, unknownTip);
  AddTip(IDC_OPT_RECENT_DAYS, LoadStringResource(IDS_RECENT_DAYS_TIP));
  AddTip(IDC_OPT_RECENT_LABEL, LoadStringResource(IDS_RECENT_DAYS_TIP));

  HWND unknown = GetDlgItem(IDC_OPT_UNKNOWN_STATUS);
  ::SendMessageA(unknown, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("won status"));
  ::SendMessageA(unknown, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("lost status"));
  ::SendMessageA(unknown, CB_SETCURSEL, static_cast<WPARAM>(s.OnUnknownStatus), 0);
  return true;
}

// A check changed: every flag takes its line's state at once.
void CDlgSettingAdvanced::TakeFlags() {
  bool changed = false;
  // The loop is also bounded by GetCount, so a shorter list is never read past its end.
  for (int i = 0; i < kFlagCount && i < m_flags.GetCount(); ++i) {
    int value = m_flags.GetCheck(i) ? 1 : 0;
    int* setting = FlagSetting(i);
    // Values are compared as true or false, so a stored 2 and a checked line count as equal and
    // are left alone.
    if ((*setting != 0) != (value != 0)) {
      *setting = value;
      changed = true;
    }
  }
  // Marks the page modified only when at least one value really changed.
  if (changed) SetModified();
}

bool CDlgSettingAdvanced::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_OPT_FLAGS:
      // Only a selection change triggers TakeFlags; other notifications from the list are
      // swallowed.
      if (code == LBN_SELCHANGE) TakeFlags();
      return true;
    case IDC_OPT_GRID_COLUMNS:
      // The grid column dialog runs only when the options services provide one.
      if (code == BN_CLICKED && GetOptionsServices().RunGridColumnDialog)
        GetOptionsServices().RunGridColumnDialog(m_hWnd);
      return true;
    default: return CSettingPage::OnCommand(id, code, ctrl);
  }
}

bool CDlgSettingAdvanced::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  // The check list is owner-drawn: CCheckListBox supplies its item height and painting, and the
  // TRUE result tells the system the message was handled.
  if (msg == WM_MEASUREITEM && wp == IDC_OPT_FLAGS) {
    CCheckListBox::MeasureItem(m_hWnd, reinterpret_cast<MEASUREITEMSTRUCT*>(lp));
    *result = TRUE;
    return true;
  }
  if (msg == WM_DRAWITEM && wp == IDC_OPT_FLAGS) {
    m_flags.DrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    *result = TRUE;
    return true;
  }
  return CSettingPage::OnMessage(msg, wp, lp, result);
}

BOOL CDlgSettingAdvanced::SaveToSettings() {
  CAppSettings& s = *m_settings;
  s.ShowIconWithNotes = GetCheck(IDC_OPT_NOTES_ICON) == BST_CHECKED ? 1 : 0;
  s.ResortAfterAdd = GetCheck(IDC_OPT_RESORT_ADD) == BST_CHECKED ? 1 : 0;
  s.ResortAfterImport = GetCheck(IDC_OPT_RESORT_IMPORT) == BST_CHECKED ? 1 : 0;
  s.SelectAuctionAfterAdd = GetCheck(IDC_OPT_SELECT_ADDED) == BST_CHECKED ? 1 : 0;
  s.RecentAuctionDays = m_recentDays.GetIntValue();
  s.OnUnknownStatus =
      static_cast<int>(::SendMessageA(GetDlgItem(IDC_OPT_UNKNOWN_STATUS), CB_GETCURSEL, 0, 0));

  int threads = GetInt(IDC_OPT_THREADS);
  // A refusal returns before the thread count or refresh period is stored, but the check boxes,
  // recent days and unknown status above have already been written.
  if (threads > kMaxWorkingThreads) return Refuse(IDC_OPT_THREADS, "Maximum Working threads is a 6");
  // A changed count asks for a restart; for example, 4 stored and 6 typed.
  if (threads != s.WorkingThreads) SetRestartNeeded(1);
  s.WorkingThreads = threads;

  int refresh = GetInt(IDC_OPT_REFRESH_BEFORE);
  // Both bounds are inclusive: 15 and 60 pass, while 14 and 61 are refused.
  if (refresh < kRefreshBeforeBidMin || refresh > kRefreshBeforeBidMax)
    return Refuse(IDC_OPT_REFRESH_BEFORE,
                  "Auction refresh interval before bid must be between 15 and 60 seconds");
  s.RefreshBeforeBid = refresh;
  return TRUE;
}
