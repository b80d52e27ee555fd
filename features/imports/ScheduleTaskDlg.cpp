/*
 * Two modal dialogs edit one CImportTask in place through the pointer they are given.
 * CScheduleTaskDlg loads the name, period and check boxes in OnInitDialog and writes them back in
 * StoreBaseValues, which refuses the whole OK when ReadSchedulePeriod rejects the two period
 * edits. CSchedulePropertyDlg runs the same code on its own template and adds the source, account,
 * bid group, login and limit controls. On OK it stores those first, then the base values, then
 * calls the optional store function before closing.
 */
#include "features/imports/ScheduleTaskDlg.h"

#include "auctions/BidGroupCombo.h"
#include "controls/lists/ListUtils.h"
#include "features/imports/ImportTexts.h"
#include "features/imports/ImportWindowServices.h"
#include "resources/resource.h"
#include "settings/AccountCombo.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "settings/ImportTask.h"

namespace {
constexpr int kMyEbayBits = 0x7F00;

// Reads at most limit characters into a buffer of limit + 1, then cuts the string to the count
// returned: with limit 31, 40 typed characters give 31, and a failed read gives an empty string.
std::string TextOf(HWND window, int id, int limit) {
  std::string text(static_cast<size_t>(limit) + 1, '\0');
  int length = ::GetDlgItemTextA(window, id, text.data(), limit + 1);
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  return text;
}

// The period in the edits, under the period rule.
bool PeriodOf(HWND window, int* hours, int* minutes) {
  return ReadSchedulePeriod(TextOf(window, IDC_IMP_HOURS, 31), TextOf(window, IDC_IMP_MINUTES, 31), hours,
                            minutes);
}

void SetNumber(HWND window, int id, int value) {
  ::SetDlgItemTextA(window, id, value == 0 ? "" : std::to_string(value).c_str());
}

UINT Check(int flag) {
  return flag ? BST_CHECKED : BST_UNCHECKED;
}
}  // namespace

// A templateId of 0 selects IDD_SCHEDULE_TASK; the property dialog passes its own template, so the
// base class fills and reads the shared controls on either one.
CScheduleTaskDlg::CScheduleTaskDlg(CImportTask* task, HWND parent, UINT templateId)
    : CBaseDialog(templateId ? templateId : IDD_SCHEDULE_TASK, parent), m_task(task) {
  SetResizable(FALSE);
}

bool CScheduleTaskDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  if (m_task->Name.empty()) m_task->Name = DefaultTaskName(*m_task);
  // For type 0x4000 these two boxes are disabled but still loaded below and still read by
  // StoreBaseValues, so their stored values pass through unchanged.
  if (m_task->Type == 0x4000) {
    ::EnableWindow(GetDlgItem(IDC_IMP_NO_FIXED), FALSE);
    ::EnableWindow(GetDlgItem(IDC_IMP_EXCLUDE_BLOCKED), FALSE);
  }
  SetDlgItemText(IDC_IMP_NAME, m_task->Name.c_str());
  SetNumber(m_hWnd, IDC_IMP_HOURS, m_task->TimeHour);
  SetNumber(m_hWnd, IDC_IMP_MINUTES, m_task->TimeMin);
  CheckDlgButton(IDC_IMP_ON_START, Check(m_task->ImportOnStart));
  CheckDlgButton(IDC_IMP_NO_FIXED, Check(m_task->NoFixedPrice));
  CheckDlgButton(IDC_IMP_ALERT_NEW, Check(m_task->AlertOnNewItems));
  CheckDlgButton(IDC_IMP_EXCLUDE_BLOCKED, Check(m_task->BlockSeller));
  // Sheduled is set to 1 as soon as either dialog opens, whether or not the user then presses OK.
  m_task->Sheduled = 1;
  return true;
}

int CScheduleTaskDlg::StoreBaseValues() {
  int hours = 0, minutes = 0;
  // The period is checked before anything is written, so a refusal leaves the task as it was and
  // the dialog open with the minutes edit focused; the text stays in m_refusal for LastRefusal.
  if (!PeriodOf(m_hWnd, &hours, &minutes)) {
    m_refusal = "Auto import time must be greater than 3 minutes.";
    ImportMessageBox(m_hWnd, m_refusal.c_str(), MB_OK | MB_ICONWARNING);
    ::SetFocus(GetDlgItem(IDC_IMP_MINUTES));
    return 0;
  }
  m_task->Name = TextOf(m_hWnd, IDC_IMP_NAME, 250);
  m_task->TimeHour = hours;
  m_task->TimeMin = minutes;
  m_task->ImportOnStart = IsDlgButtonChecked(IDC_IMP_ON_START) == BST_CHECKED;
  m_task->NoFixedPrice = IsDlgButtonChecked(IDC_IMP_NO_FIXED) == BST_CHECKED;
  m_task->AlertOnNewItems = IsDlgButtonChecked(IDC_IMP_ALERT_NEW) == BST_CHECKED;
  m_task->BlockSeller = IsDlgButtonChecked(IDC_IMP_EXCLUDE_BLOCKED) == BST_CHECKED;
  return 1;
}

void CScheduleTaskDlg::OnOK() {
  if (StoreBaseValues()) EndDialog(IDOK);
}

CSchedulePropertyDlg::CSchedulePropertyDlg(CImportTask* task, HWND parent)
    : CScheduleTaskDlg(task, parent, IDD_SCHEDULE_PROPERTY) {}

bool CSchedulePropertyDlg::OnInitDialog() {
  CScheduleTaskDlg::OnInitDialog();
  m_password.SubclassWindow(GetDlgItem(IDC_IMP_PASSWORD));
  FillBidGroupCombo(GetDlgItem(IDC_IMP_GROUP), m_task->GroupID, 0);
  CEbayAccount account;
  const bool found = GetAppSettings().CopyDefaultAccount(1, &account) == CAppSettings::kAccountFound;
  FillAccountCombo(GetDlgItem(IDC_IMP_USER), found ? &account : nullptr, 0);
  CheckDlgButton(IDC_IMP_LOGIN_FIRST, Check(m_task->Login));
  EnableLogin();
  std::string caption = "Schedule - " + ScheduleCaptionText(m_task->Type);
  SetWindowText(caption.c_str());
  int type = m_task->Type;
  if (type == 4) SetDlgItemText(IDC_IMP_SOURCE_LABEL, "URL:");
  // Comes after EnableLogin so that, for these types, the user combo ends enabled whatever the
  // login box says, while the password stays disabled and the login box, URL and its label are
  // hidden.
  if (type != 3 && type != 4 && (type & kMyEbayBits) != 0) {
    ::EnableWindow(GetDlgItem(IDC_IMP_PASSWORD), FALSE);
    ::ShowWindow(GetDlgItem(IDC_IMP_LOGIN_FIRST), SW_HIDE);
    ::EnableWindow(GetDlgItem(IDC_IMP_USER), TRUE);
    ::ShowWindow(GetDlgItem(IDC_IMP_URL), SW_HIDE);
    ::ShowWindow(GetDlgItem(IDC_IMP_SOURCE_LABEL), SW_HIDE);
    // Type 0x4000 also disables the group and limit, and again the two check boxes disabled in the
    // base OnInitDialog.
    if (type == 0x4000)
      for (int id : {IDC_IMP_GROUP, IDC_IMP_EXCLUDE_BLOCKED, IDC_IMP_NO_FIXED, IDC_IMP_LIMIT})
        ::EnableWindow(GetDlgItem(id), FALSE);
  }
  SetDlgItemText(IDC_IMP_URL, m_task->Url.c_str());
  SetDlgItemText(IDC_IMP_USER, m_task->User);
  SetDlgItemText(IDC_IMP_PASSWORD, m_task->Pass);
  SetDlgItemInt(IDC_IMP_LIMIT, m_task->Limit);
  CheckDlgButton(IDC_IMP_ON_START, Check(m_task->ImportOnStart));
  CheckDlgButton(IDC_IMP_ALERT_NEW, Check(m_task->AlertOnNewItems));
  return true;
}

void CSchedulePropertyDlg::EnableLogin() {
  BOOL login = IsDlgButtonChecked(IDC_IMP_LOGIN_FIRST) == BST_CHECKED;
  ::EnableWindow(GetDlgItem(IDC_IMP_USER), login);
  ::EnableWindow(GetDlgItem(IDC_IMP_PASSWORD), login);
}

bool CSchedulePropertyDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (id == IDC_IMP_LOGIN_FIRST && code == BN_CLICKED) {
    EnableLogin();
    return true;
  }
  if (id == IDC_IMP_USER && code == CBN_SELCHANGE) {
    ShowSelectedAccount(GetDlgItem(IDC_IMP_USER), GetDlgItem(IDC_IMP_PASSWORD), nullptr);
    return true;
  }
  if (id == IDC_IMP_ADD_GROUP && code == BN_CLICKED) {
    ImportAddBidGroup(m_hWnd, GetDlgItem(IDC_IMP_GROUP));
    return true;
  }
  return CScheduleTaskDlg::OnCommand(id, code, ctrl);
}

void CSchedulePropertyDlg::OnOK() {
  int hours = 0, minutes = 0;
  // The source, group, login, account and limit are stored only when the period is accepted;
  // otherwise StoreBaseValues below repeats the check, warns and returns with the task unchanged.
  if (PeriodOf(m_hWnd, &hours, &minutes)) {
    // Other types keep whatever Url they already had; the hidden edit is not read.
    if (m_task->Type == 3 || m_task->Type == 4) m_task->Url = TextOf(m_hWnd, IDC_IMP_URL, 2047);
    m_task->GroupID = static_cast<int>(GetComboSelData(GetDlgItem(IDC_IMP_GROUP)));
    m_task->Login = IsDlgButtonChecked(IDC_IMP_LOGIN_FIRST) == BST_CHECKED;
    m_task->SetUser(TextOf(m_hWnd, IDC_IMP_USER, 255).c_str());
    m_task->SetPass(TextOf(m_hWnd, IDC_IMP_PASSWORD, 255).c_str());
    m_task->Limit = GetDlgItemInt(IDC_IMP_LIMIT);
  }
  if (!StoreBaseValues()) return;
  // Without a store function the dialog closes at once; a store that returns false keeps it open,
  // with the values already written to the task.
  if (m_store && !m_store(m_hWnd)) return;
  EndDialog(IDOK);
}
