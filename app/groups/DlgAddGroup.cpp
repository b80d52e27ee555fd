/*
 * Runs the dialog that adds a bid group or edits one: an embedded property sheet holds the main
 * page and, when a factory is registered, an alert page that the dialog owns and deletes.
 * OnInitDialog creates the sheet, fits the dialog around it, loads the group into the main page
 * and copies the group's name and alert settings in. OnOK has the page read its controls, then,
 * under the data lock, finds or adds the group and writes every field into it. The factory pointer
 * is process-wide and read in the constructor, so it must be set before a dialog is built for that
 * dialog to get an alert page.
 */
#include "app/groups/DlgAddGroup.h"

#include "base/HookCensus.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/BidGroupList.h"
#include "resources/groups_ids.h"
#include "system/WindowText.h"
#include "base/EventLog.h"
#include "base/LockCapabilities.h"

namespace {
// Null until SetAlertPageFactory is called; while null, dialogs are built without an alert page.
CDlgAddGroup::AlertPageFactory g_alertPageFactory = nullptr;
}  // namespace

void CDlgAddGroup::SetAlertPageFactory(AlertPageFactory factory) {
  g_alertPageFactory = factory;
}

CDlgAddGroup::CDlgAddGroup(int groupId, HWND parent)
    : CReceiverDialog(IDD_ADD_GROUP, parent), m_groupId(groupId) {
  // Each dialog gets its own page from the factory and frees it in the destructor.
  if (g_alertPageFactory != nullptr) m_alerts = g_alertPageFactory();
}

CDlgAddGroup::~CDlgAddGroup() {
  // Deleting null does nothing, so a dialog without an alert page needs no check here.
  delete m_alerts;
}

// Sizes the sheet to end 4 pixels below the lower of its tab control and active page, moves OK and
// Cancel 8 pixels below the sheet, and grows the dialog so 8 pixels remain under them. For
// example, with the sheet top at screen y 100 and the page bottom at 320, the sheet becomes 224
// high and the buttons go to the client point for y 332.
void CDlgAddGroup::FitSheet() {
  // The dialog's own OK and Cancel end it: the embedded sheet shows only its
  // tabs and pages, and the dialog's buttons go just below it.
  for (int id : {IDOK, IDCANCEL, IDHELP, 12321})
    if (HWND button = ::GetDlgItem(m_sheet.m_hWnd, id)) ::ShowWindow(button, SW_HIDE);
  RECT bottom = {};
  ::GetWindowRect(m_sheet.GetTabControl(), &bottom);
  if (HWND page = m_sheet.GetActivePageWnd()) {
    RECT rc = {};
    ::GetWindowRect(page, &rc);
    // The active page can reach below the tab control, so the lower bottom wins.
    if (rc.bottom > bottom.bottom) bottom.bottom = rc.bottom;
  }
  RECT sheet = {};
  m_sheet.GetWindowRect(&sheet);
  const int sheetHeight = bottom.bottom - sheet.top + 4;
  m_sheet.ResizeKeepingLayout(sheet.right - sheet.left, sheetHeight);
  POINT below = {0, sheet.top + sheetHeight};
  ::ScreenToClient(m_hWnd, &below);
  int buttonsBottom = below.y;
  for (int id : {IDOK, IDCANCEL}) {
    HWND button = GetDlgItem(id);
    RECT rc = {};
    ::GetWindowRect(button, &rc);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    ::SetWindowPos(button, nullptr, rc.left, below.y + 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Only the last button's value is kept, so this ends as Cancel's bottom edge.
    buttonsBottom = below.y + 8 + (rc.bottom - rc.top);
  }
  RECT client = {}, window = {};
  GetClientRect(&client);
  GetWindowRect(&window);
  // grow can be negative, which shrinks the dialog; with the buttons ending at 350 and the client
  // bottom at 340 it is 18.
  const int grow = buttonsBottom + 8 - client.bottom;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top + grow,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CDlgAddGroup::OnInitDialog() {
  CReceiverDialog::OnInitDialog();
  // Pages must be added before the sheet window is created; PSH_NOAPPLYNOW leaves out the Apply
  // button.
  m_sheet.AddPage(&m_main);
  if (m_alerts != nullptr) m_sheet.AddPage(m_alerts->Page());
  m_sheet.AddFlags(PSH_NOAPPLYNOW);
  if (m_sheet.CreateAtPlaceholder(IDC_GROUP_SHEET_PLACE, m_hWnd, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                  WS_EX_CONTROLPARENT))
    FitSheet();
  // LoadGroup always fills the page's fields; it fills the controls only when the page window
  // already exists, otherwise the page's own OnInitDialog shows those fields.
  m_main.LoadGroup(m_groupId);
  // A new group keeps the title that the dialog resource gives it.
  if (m_groupId != 0) SetWindowText("Group properties");
  if (const CBidGroup* group = ReadBidGroupsOnUiThread().FindGroup(m_groupId); group != nullptr) {
    SetDlgItemText(IDC_GROUP_NAME, group->Name.c_str());
    // The alert page edits its own copy; OnOK writes that copy back into the group.
    if (m_alerts != nullptr) m_alerts->Settings() = group->AlertSettings;
  }
  // Taken after LoadGroup, which raises periods of 1 to 59 seconds to 60, so OnOK compares against
  // the value the page showed.
  m_loadedRefresh = m_main.m_refreshSeconds;
  return true;
}

void CDlgAddGroup::OnOK() {
  // Reads the controls before the lock is taken, so the time spent holding it covers only the
  // writes below.
  m_main.SaveGroup();
  char name[512] = "";
  ::GetDlgItemTextA(m_hWnd, IDC_GROUP_NAME, name, sizeof(name));
  {
    // Written under lock #1: the bid pass and the workers read the group
    // (its limit, period and alerts) under it. Without the lock the dialog
    // stays open and nothing is stored.
    CDataLockHold lock;
    if (!lock.Held()) {
      LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "%s",
               "The bid groups are busy: the group was not stored, please try again");
      AskAuctionListUser(m_hWnd,
                         "The bid groups are in use by another task just now: nothing was changed. Please "
                         "press OK again.",
                         m_groupId != 0 ? "Group properties" : "Add Bid Group", MB_OK | MB_ICONWARNING);
      return;
    }
    // The group may have gone while the dialog was open.
    m_group = GetBidGroupList().FindGroup(m_groupId);
    // Reached for a new group and for one deleted while the dialog was open.
    if (m_group == nullptr) m_group = GetBidGroupList().AddGroup();
    // Without an alert page, the group keeps the alert settings it already has.
    if (m_alerts != nullptr) m_group->SetAlertSettings(m_alerts->Settings());
    m_group->Name = name;
    m_group->WinLimit = m_main.m_winLimit;
    m_group->RefreshSeconds = m_main.m_refreshSeconds;
    m_group->ColumnColor = m_main.m_colourToStore;
  }
  // Runs after the lock is released, and only when the period differs from the one loaded.
  if (m_main.m_refreshSeconds != m_loadedRefresh) GetAuctionList().RescheduleRefresh(m_group);
  EndDialog(IDOK);
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CDlgAddGroup", [](CHookCensus& census) {
  // Registers the factory pointer with the hook census as a root.
  TW_HOOK_VAR(census, "CDlgAddGroup", g_alertPageFactory, LinkSource::kRoot, nullptr);
});
}  // namespace
