/*
 * A property page base that restores its limit edit from "Options\Advanced" under its own key (100
 * when absent) on creation, writes it back on destroy, and fills the group combo. Its OnCommand
 * turns account, password and seller edits into UpdateButtons calls, which subclasses override.
 * DoImport runs the request that FillDefinition writes, so a page that leaves FillDefinition at 0
 * never imports. Calls into the sheet are skipped until SetSheet has given one.
 */
#include "features/imports/BaseImportPage.h"

#include "auctions/BidGroupCombo.h"
#include "controls/lists/ListUtils.h"
#include "engine/imports/ImportRun.h"
#include "features/imports/ImportSheetDlg.h"
#include "features/imports/ImportWindowServices.h"
#include "resources/resource.h"
#include "settings/AccountCombo.h"
#include "settings/EbayAccount.h"
#include "settings/ImportTask.h"
#include "settings/ProfileStore.h"

namespace {
const char kAdvancedSection[] = "Options\\Advanced";
constexpr int kDefaultLimit = 100;
}  // namespace

CBaseImportPage::CBaseImportPage(UINT templateId, const char* limitKey)
    : CBasePropertyPage(templateId, 0), m_limitKey(limitKey ? limitKey : "") {}

bool CBaseImportPage::OnInitDialog() {
  CBasePropertyPage::OnInitDialog();
  // Each common control is subclassed only when the page's template has it.
  if (HWND password = GetDlgItem(IDC_IMP_PASSWORD)) m_password.SubclassWindow(password);
  if (HWND limit = GetDlgItem(IDC_IMP_LIMIT)) {
    m_limit.SubclassWindow(limit);
    if (!m_limitKey.empty())
      m_limit.SetInt(GetProfileIntEx(kAdvancedSection, m_limitKey.c_str(), kDefaultLimit));
  }
  if (HWND group = GetDlgItem(IDC_IMP_GROUP)) {
    HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    // m_groupId is whatever SetSheet left, 0 if it was never called.
    FillBidGroupCombo(group, m_groupId, 0);
    ::SetCursor(previous);
  }
  return true;
}

BOOL CBaseImportPage::OnSetActive() {
  UpdateButtons();
  return CBasePropertyPage::OnSetActive();
}

void CBaseImportPage::EnableImportButtons(BOOL enable) {
  if (m_sheet) m_sheet->EnableImportButtons(enable);
}

void CBaseImportPage::MarkChanged() {
  if (m_sheet) m_sheet->SetDefinitionsChanged();
}

int CBaseImportPage::SelectedGroup() const {
  return static_cast<int>(GetComboSelData(GetDlgItem(IDC_IMP_GROUP)));
}

int CBaseImportPage::DoImport() {
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  CImportTask task;
  int done = 0;
  // Only a page whose FillDefinition returns nonzero runs an import; the wait cursor covers both
  // filling and the run.
  if (FillDefinition(task)) {
    task.Message = 1;
    RunImport(task);
    done = 1;
  }
  ::SetCursor(previous);
  return done;
}

bool CBaseImportPage::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (id == IDC_IMP_USER && code == CBN_SELCHANGE) {
    ShowSelectedAccount(GetDlgItem(IDC_IMP_USER), GetDlgItem(IDC_IMP_PASSWORD), nullptr);
    UpdateButtons();
    return true;
  }
  // A seller picked from the list becomes the typed text at once, so the
  // buttons see it before the combo box commits it.
  if (id == IDC_IMP_SELLER && code == CBN_SELCHANGE) {
    // CB_GETLBTEXT copies into a 256-byte buffer; index -1, no selection, leaves the typed text as
    // it is.
    int index = static_cast<int>(::SendDlgItemMessageA(m_hWnd, IDC_IMP_SELLER, CB_GETCURSEL, 0, 0));
    if (index >= 0) {
      char name[256] = "";
      ::SendDlgItemMessageA(m_hWnd, IDC_IMP_SELLER, CB_GETLBTEXT, static_cast<WPARAM>(index),
                            reinterpret_cast<LPARAM>(name));
      SetDlgItemText(IDC_IMP_SELLER, name);
    }
    UpdateButtons();
    return true;
  }
  if ((id == IDC_IMP_USER && code == CBN_EDITCHANGE) || (id == IDC_IMP_PASSWORD && code == EN_CHANGE) ||
      (id == IDC_IMP_SELLER && code == CBN_EDITCHANGE)) {
    UpdateButtons();
    return true;
  }
  if (id == IDC_IMP_ADD_GROUP && code == BN_CLICKED) {
    ImportAddBidGroup(m_hWnd, GetDlgItem(IDC_IMP_GROUP));
    return true;
  }
  return CBasePropertyPage::OnCommand(id, code, ctrl);
}

void CBaseImportPage::OnDestroy() {
  // Saved only when the limit edit was subclassed and a key was given, before the base class tears
  // the page down.
  if (m_limit.m_hWnd && !m_limitKey.empty())
    WriteProfileIntEx(kAdvancedSection, m_limitKey.c_str(), m_limit.GetInt());
  CBasePropertyPage::OnDestroy();
}
