/*
 * Implements the Alerts settings page, which edits a CAlertSettings record in place: the global
 * record on the options page, or a record handed in through the template constructor. The check
 * list shows one row per alert kind. Selecting a row first folds the checks into the record's
 * masks (TakeChecks); ShowSelectedKind then loads that row's bits, sound file, address, minutes
 * and threshold into the controls. m_filling is set while the code itself changes controls, so the
 * notifications those changes raise are ignored. SaveToSettings writes only the mute box, since
 * every other edit has already gone into the record.
 */
#include "features/alerts/DlgSettingAlert.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>

#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "features/alerts/AlertKinds.h"
#include "features/alerts/AlertManager.h"
#include "features/alerts/AlertServices.h"
#include "features/alerts/EmailSetupDlg.h"
#include "features/options/OptionsDlg.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/MailOptions.h"

namespace {
const UINT kConditionIds[] = {IDC_ALERT_CONDITION_LABEL, IDC_ALERT_CONDITION, IDC_ALERT_VALUE_LABEL,
                              IDC_ALERT_VALUE, 0};
const UINT kMinutesIds[] = {IDC_ALERT_MINUTES_LABEL, IDC_ALERT_MINUTES, 0};

// Walks a zero-terminated id list. A hidden control is also disabled, so enable counts only when
// show is true.
void ShowAndEnable(HWND page, const UINT* ids, bool show, bool enable) {
  for (const UINT* id = ids; *id != 0; ++id) {
    HWND control = ::GetDlgItem(page, static_cast<int>(*id));
    ::ShowWindow(control, show ? SW_SHOW : SW_HIDE);
    ::EnableWindow(control, show && enable);
  }
}

// The file-name part of a path.
const char* FileNamePart(const char* path) {
  // Takes whichever separator comes last, so "a/b\\c.wav" and "a\\b/c.wav" both give "c.wav". A
  // path with no separator is returned whole.
  const char* slash = std::strrchr(path, '\\');
  const char* other = std::strrchr(path, '/');
  if (other != nullptr && (slash == nullptr || other > slash)) slash = other;
  return slash != nullptr ? slash + 1 : path;
}
}  // namespace

// Reads a decimal amount as cents and returns -1 for text it rejects. " 12,5 " gives 1250; "3.456"
// gives 345, because digits past the second are read but dropped. ".5" gives 50, while "" and "."
// give -1.
long long ParseAmountCents(const char* text) {
  if (text == nullptr) return -1;
  while (*text == ' ') ++text;
  long long whole = 0;
  int digits = 0;
  const char* p = text;
  for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
    // The check before each multiply stops whole at nine digits, so whole * 100 cannot overflow.
    if (whole > 99999999) return -1;
    whole = whole * 10 + (*p - '0');
  }
  long long cents = 0;
  if (*p == '.' || *p == ',') {
    ++p;
    int decimals = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++decimals, ++digits)
      if (decimals < 2) cents = cents * 10 + (*p - '0');
    if (decimals == 1) cents *= 10;
  }
  while (*p == ' ') ++p;
  // Blanks are allowed before and after the number; anything else left over rejects the text.
  if (digits == 0 || *p != '\0') return -1;
  return whole * 100 + cents;
}

// The default page edits the global record directly and passes global 1, which is what lets the
// minutes fields appear.
CDlgSettingAlert::CDlgSettingAlert() : CDlgSettingAlert(IDD_SETTING_ALERT, &GetGlobalAlertSettings(), 1) {}

CDlgSettingAlert::CDlgSettingAlert(UINT templateId, CAlertSettings* record, int global)
    : CSettingPage(templateId), m_record(record), m_global(global) {}

void RegisterAlertOptionsPage() {
  // The options dialog is given a factory, so each opening builds a fresh page.
  RegisterOptionsPage([]() -> CSettingPage* { return new CDlgSettingAlert(); });
}

bool CDlgSettingAlert::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_MEASUREITEM && wp == IDC_ALERT_KINDS) {
    // Measuring is forwarded even before the list is attached, because WM_MEASUREITEM can arrive
    // while the dialog is being created. Drawing waits for the attach.
    CCheckListBox::MeasureItem(m_hWnd, reinterpret_cast<MEASUREITEMSTRUCT*>(lp));
    *result = TRUE;
    return true;
  }
  if (msg == WM_DRAWITEM && wp == IDC_ALERT_KINDS && m_kinds.m_hWnd != nullptr) {
    m_kinds.DrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    *result = TRUE;
    return true;
  }
  return CSettingPage::OnMessage(msg, wp, lp, result);
}

bool CDlgSettingAlert::OnInitDialog() {
  CSettingPage::OnInitDialog();
  // The list must be attached before FillKinds and GetSelectedRow use m_kinds.
  m_kinds.Attach(m_hWnd, IDC_ALERT_KINDS);
  HWND condition = GetDlgItem(IDC_ALERT_CONDITION);
  ::SendMessageA(condition, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Less than"));
  ::SendMessageA(condition, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("More than"));
  ::SendDlgItemMessageA(m_hWnd, IDC_ALERT_MINUTES, EM_LIMITTEXT, 5, 0);
  FillKinds();
  CheckDlgButton(IDC_ALERT_MUTE, GetAppSettings().AlertMute ? BST_CHECKED : BST_UNCHECKED);
  // A freshly filled list has no selection, so row 0 is selected to give the detail controls a
  // kind to show.
  if (GetSelectedRow() < 0) SelectRow(0);
  ShowSelectedKind();
  return true;
}

void CDlgSettingAlert::FillKinds() {
  // ResetContent and AddString can raise list notifications, and m_filling makes OnCommand ignore
  // them.
  m_filling = true;
  m_kinds.ResetContent();
  const AlertKind* kinds = GetAlertKinds();
  for (int i = 0; i < kAlertKindRows; ++i) {
    // The list keeps its checks in the item data: a line's index is its row.
    m_kinds.AddString(kinds[i].Name, m_record->Masks[kinds[i].Id] != 0);
  }
  m_filling = false;
}

int CDlgSettingAlert::GetSelectedRow() const {
  if (m_kinds.m_hWnd == nullptr) return -1;
  const LRESULT row = m_kinds.SendMessage(LB_GETCURSEL);
  // LB_ERR (-1) and any row past the kinds table both give -1.
  return row >= 0 && row < kAlertKindRows ? static_cast<int>(row) : -1;
}

void CDlgSettingAlert::SelectRow(int row) {
  m_kinds.SendMessage(LB_SETCURSEL, row);
  ShowSelectedKind();
}

void CDlgSettingAlert::ShowSelectedKind() {
  if (m_hWnd == nullptr) return;
  m_filling = true;
  const int row = GetSelectedRow();
  const AlertKind* kind = row >= 0 ? &GetAlertKinds()[row] : nullptr;
  // No selected row is treated like a kind that is off: mask 0 disables and clears all four boxes.
  const int mask = kind != nullptr ? m_record->Masks[kind->Id] : 0;
  const struct {
    int id;
    int bit;
  } boxes[] = {
      {IDC_ALERT_SOUND, 0x02}, {IDC_ALERT_EMAIL, 0x04}, {IDC_ALERT_MESSAGE, 0x10}, {IDC_ALERT_TRAY, 0x20}};
  for (const auto& box : boxes) {
    ::EnableWindow(GetDlgItem(box.id), mask != 0);
    CheckDlgButton(box.id, (mask & box.bit) != 0 ? BST_CHECKED : BST_UNCHECKED);
  }
  // The sound file's box and its browse and test buttons follow the sound bit.
  const bool sound = (mask & 0x02) != 0;
  ::EnableWindow(GetDlgItem(IDC_ALERT_TEST), sound);
  ::EnableWindow(GetDlgItem(IDC_ALERT_BROWSE), sound);
  ::EnableWindow(GetDlgItem(IDC_ALERT_SOUND_FILE), sound);
  SetDlgItemText(IDC_ALERT_SOUND_FILE, kind != nullptr ? FileNamePart(kind->SoundFile) : "");
  const bool mail = (mask & 0x04) != 0;
  SetDlgItemText(IDC_ALERT_ADDRESS, mail ? MailSendToOnUiThread(GetAppSettings()).c_str() : "");
  ::EnableWindow(GetDlgItem(IDC_ALERT_ADDRESS), mail);

  // Minutes appear only on the global page, and only for ending-soon kinds.
  const bool minutes = m_global != 0 && kind != nullptr && IsEndingSoonKind(kind->Id);
  ShowAndEnable(m_hWnd, kMinutesIds, minutes, mask != 0);
  if (minutes) SetDlgItemInt(IDC_ALERT_MINUTES, kind->MinutesBeforeEnd, false);

  const bool condition = kind != nullptr && kind->HasCondition != 0;
  ShowAndEnable(m_hWnd, kConditionIds, condition, mask != 0);
  if (condition) {
    char text[32];
    HWND value = GetDlgItem(IDC_ALERT_VALUE);
    // Kind 9's threshold is a count of at most five digits. The other condition kinds show a price
    // in cents, so 1250 shows as "12.50".
    if (kind->Id == 9) {
      ::SendMessageA(value, EM_LIMITTEXT, 5, 0);
      SafeFormat(text, sizeof(text), "%d", static_cast<int>(m_record->QuantityThreshold));
      ::SendDlgItemMessageA(m_hWnd, IDC_ALERT_CONDITION, CB_SETCURSEL, m_record->QuantityDirection, 0);
    } else {
      ::SendMessageA(value, EM_LIMITTEXT, 13, 0);
      SafeFormat(text, sizeof(text), "%.2f", m_record->PriceThreshold / 100.0);
      ::SendDlgItemMessageA(m_hWnd, IDC_ALERT_CONDITION, CB_SETCURSEL, m_record->PriceDirection, 0);
    }
    SetDlgItemText(IDC_ALERT_VALUE, text);
  }
  m_filling = false;
}

void CDlgSettingAlert::TakeChecks() {
  const AlertKind* kinds = GetAlertKinds();
  bool changed = false;
  for (int row = 0; row < m_kinds.GetCount() && row < kAlertKindRows; ++row) {
    uint8_t& mask = m_record->Masks[kinds[row].Id];
    const bool checked = m_kinds.GetCheck(row);
    // Only rows whose check disagrees with the mask change, so unchanged rows keep their other
    // bits.
    if (checked == (mask != 0)) continue;
    // Turning a kind on gives it its sound at once.
    mask = checked ? 0x03 : 0;
    changed = true;
  }
  if (changed) SetModified(TRUE);
}

void CDlgSettingAlert::SetBit(int bit, bool on) {
  const int row = GetSelectedRow();
  if (row < 0) return;
  uint8_t& mask = m_record->Masks[GetAlertKinds()[row].Id];
  // Sets or clears one bit of the selected kind's mask and leaves the other bits untouched.
  mask = static_cast<uint8_t>(on ? (mask | bit) : (mask & ~bit));
  SetModified(TRUE);
}

void CDlgSettingAlert::StoreValue() {
  const int row = GetSelectedRow();
  if (row < 0) return;
  char text[32] = {};
  ::GetDlgItemTextA(m_hWnd, IDC_ALERT_VALUE, text, sizeof(text));
  const int id = GetAlertKinds()[row].Id;
  if (id == 9) {
    const long long cents = ParseAmountCents(text);
    // Kind 9 goes through the same amount reader, so "12" and "12.5" both become 12 after the
    // division by 100.
    if (cents >= 0) m_record->QuantityThreshold = static_cast<uint32_t>(cents / 100);
  } else if (id == 10) {
    const long long cents = ParseAmountCents(text);
    // Text that does not parse leaves the threshold as it was, but the page is still marked
    // modified.
    if (cents >= 0) m_record->PriceThreshold = static_cast<uint32_t>(cents);
  }
  SetModified(TRUE);
}

void CDlgSettingAlert::StoreMinutes() {
  const int row = GetSelectedRow();
  if (row < 0 || !m_global || !IsEndingSoonKind(GetAlertKinds()[row].Id)) return;
  BOOL ok = FALSE;
  // Unparsable minutes are ignored; SetAlertMinutes gets only a value that GetDlgItemInt read
  // without a sign.
  const int minutes = static_cast<int>(GetDlgItemInt(IDC_ALERT_MINUTES, &ok, false));
  if (ok) SetAlertMinutes(GetAlertKinds()[row], minutes);
  SetModified(TRUE);
}

void CDlgSettingAlert::ChooseSoundFile() {
  const int row = GetSelectedRow();
  if (row < 0) return;
  AlertKind& kind = GetAlertKinds()[row];
  char folder[MAX_PATH] = {};
  SafeFormat(folder, sizeof(folder), "%s", kind.SoundFile);
  // Cutting at the file name turns "C:\\snd\\Won.wav" into the folder "C:\\snd\\". The file dialog
  // then starts there with the pattern "C:\\snd\\*.wav".
  char* name = const_cast<char*>(FileNamePart(folder));
  *name = '\0';
  char file[MAX_PATH] = {};
  SafeFormat(file, sizeof(file), "%s*.wav", folder);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = "Wav Files (*.wav)\0*.wav\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof(file);
  ofn.lpstrInitialDir = folder[0] != '\0' ? folder : nullptr;
  ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  // Cancel leaves the kind's sound file as it was.
  if (!::GetOpenFileNameA(&ofn)) return;
  // The alert thread copies the path into its tasks under the queue's lock.
  if (LockAlertQueue()) {
    SafeFormat(kind.SoundFile, sizeof(kind.SoundFile), "%s", file);
    UnlockAlertQueue();
  }
  SetModified(TRUE);
  // Redisplays the kind so the file name box shows the newly chosen file.
  ShowSelectedKind();
}

bool CDlgSettingAlert::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_ALERT_KINDS:
      if (code == LBN_SELCHANGE && !m_filling) {
        // The checks are folded into the record before the new row is shown, so a check toggled in
        // the list is kept.
        TakeChecks();
        ShowSelectedKind();
      }
      return true;
    case IDC_ALERT_SOUND:
    case IDC_ALERT_EMAIL:
    case IDC_ALERT_MESSAGE:
    case IDC_ALERT_TRAY:
      if (code == BN_CLICKED && !m_filling) {
        // Each box maps to the same bit that ShowSelectedKind reads back.
        const int bit = id == IDC_ALERT_SOUND     ? 0x02
                        : id == IDC_ALERT_EMAIL   ? 0x04
                        : id == IDC_ALERT_MESSAGE ? 0x10
                                                  : 0x20;
        SetBit(bit, IsDlgButtonChecked(id) == BST_CHECKED);
        ShowSelectedKind();
      }
      return true;
    case IDC_ALERT_CONDITION:
      if (code == CBN_SELCHANGE && !m_filling) {
        const int row = GetSelectedRow();
        const int index = static_cast<int>(::SendMessageA(ctrl, CB_GETCURSEL, 0, 0));
        if (row >= 0 && index >= 0) {
          // The combo index is stored as the direction: 0 is "Less than" and 1 is "More than", in
          // the order OnInitDialog added them.
          if (GetAlertKinds()[row].Id == 9) m_record->QuantityDirection = static_cast<uint8_t>(index);
          if (GetAlertKinds()[row].Id == 10) m_record->PriceDirection = static_cast<uint8_t>(index);
          SetModified(TRUE);
        }
      }
      return true;
    case IDC_ALERT_VALUE:
      // Value and minutes are read when their edit box loses focus, not on every keystroke.
      if (code == EN_KILLFOCUS && !m_filling) StoreValue();
      return true;
    case IDC_ALERT_MINUTES:
      if (code == EN_KILLFOCUS && !m_filling) StoreMinutes();
      return true;
    case IDC_ALERT_BROWSE:
      if (code == BN_CLICKED) ChooseSoundFile();
      return true;
    case IDC_ALERT_TEST:
      if (code == BN_CLICKED) {
        const int row = GetSelectedRow();
        if (row >= 0 && GetAlertKinds()[row].SoundFile[0] != '\0') {
          // PlayAlertSound returns only when the sound has played to its end, so the wait cursor
          // covers the whole sound.
          HCURSOR old = ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
          PlayAlertSound(GetAlertKinds()[row].SoundFile);
          ::SetCursor(old);
        }
      }
      return true;
    case IDC_ALERT_EMAIL_SETUP:
      if (code == BN_CLICKED) {
        CEmailSetupDlg dialog(m_hWnd);
        dialog.DoModal();
        // The e-mail dialog may change the address, and it is shown again for a kind that has the
        // e-mail bit.
        ShowSelectedKind();
      }
      return true;
    default: break;
  }
  return CSettingPage::OnCommand(id, code, ctrl);
}

// Masks, thresholds and sound files were written as they were edited. Only the mute box is left to
// save, and only while the page window exists.
BOOL CDlgSettingAlert::SaveToSettings() {
  if (m_hWnd != nullptr)
    GetAppSettings().AlertMute = IsDlgButtonChecked(IDC_ALERT_MUTE) == BST_CHECKED ? 1 : 0;
  return TRUE;
}
