/*
 * Runs the modal add-or-edit dialog for one bid group: a property sheet with the main page and,
 * when a factory was registered, an alert page that the dialog owns and deletes. OnInitDialog
 * fills both pages from the group found by id, and OnOK writes them back after finding the group
 * again or adding one.
 */
#include "app/DlgAddGroup.h"

#include "auctions/AuctionList.h"
#include "auctions/BidGroupList.h"
#include "resources/groups_ids.h"
#include "system/WindowText.h"

namespace {
// Null until SetAlertPageFactory runs; dialogs made before then get no alert page.
CDlgAddGroup::AlertPageFactory g_alertPageFactory = nullptr;
}  // namespace

void CDlgAddGroup::SetAlertPageFactory(AlertPageFactory factory) {
  g_alertPageFactory = factory;
}

CDlgAddGroup::CDlgAddGroup(int groupId, HWND parent)
    : CReceiverDialog(IDD_ADD_GROUP, parent), m_groupId(groupId) {
  if (g_alertPageFactory != nullptr) m_alerts = g_alertPageFactory();
}

CDlgAddGroup::~CDlgAddGroup() {
  delete m_alerts;
}

bool CDlgAddGroup::OnInitDialog() {
  CReceiverDialog::OnInitDialog();
  m_sheet.AddPage(&m_main);
  if (m_alerts != nullptr) m_sheet.AddPage(m_alerts->Page());
  m_sheet.CreateAtPlaceholder(IDC_GROUP_SHEET_PLACE, m_hWnd, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                              WS_EX_CONTROLPARENT);
  m_main.LoadGroup(m_groupId);
  if (m_groupId != 0) SetWindowText("Group properties");
  m_group = GetBidGroupList().FindGroup(m_groupId);
  if (m_group != nullptr) {
    SetDlgItemText(IDC_GROUP_NAME, m_group->Name.c_str());
    if (m_alerts != nullptr) m_alerts->Settings() = m_group->AlertSettings;
  }
  // Baseline for OnOK: only a changed refresh interval reschedules the group's refresh.
  m_loadedRefresh = m_main.m_refreshSeconds;
  return true;
}

void CDlgAddGroup::OnOK() {
  m_main.SaveGroup();
  char name[512] = "";
  ::GetDlgItemTextA(m_hWnd, IDC_GROUP_NAME, name, sizeof(name));
  // The group may have gone while the dialog was open.
  m_group = GetBidGroupList().FindGroup(m_groupId);
  // When the lookup fails a new group is added, so OK always ends with a group holding the
  // dialog's values.
  if (m_group == nullptr) m_group = GetBidGroupList().AddGroup();
  if (m_alerts != nullptr) m_group->SetAlertSettings(m_alerts->Settings());
  m_group->Name = name;
  m_group->WinLimit = m_main.m_winLimit;
  m_group->RefreshSeconds = m_main.m_refreshSeconds;
  m_group->ColumnColor = m_main.m_colourToStore;
  if (m_main.m_refreshSeconds != m_loadedRefresh) GetAuctionList().RescheduleRefresh(m_group);
  EndDialog(IDOK);
}
