/*
 * Lists the auction file's backups in a three-column list view and restores the selected one on
 * OK. FillList keeps m_entries and the rows in step, so row i is m_entries[i]. OK stays disabled
 * until a row is selected, asks the user to confirm, then hands the entry to the app core's
 * restore. The dialog closes only when the restore is done or ends with kAuctionFileLinesKept.
 */
#include "app/program/BackupListDlg.h"

#include <commctrl.h>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionBackups.h"
#include "auctions/AuctionListServices.h"
#include "base/SafeText.h"
#include "core/AppCore.h"
#include "resources/resource.h"

CBackupListDlg::CBackupListDlg(HWND parent) : CDialog(IDD_BACKUP_LIST, parent) {}

bool CBackupListDlg::OnInitDialog() {
  HWND list = GetDlgItem(IDC_BACKUP_LIST);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  struct Column {
    const char* Name;
    int Width;
    int Format;
  };
  const Column columns[] = {
      {"File", 170, LVCFMT_LEFT}, {"Backup date", 110, LVCFMT_LEFT}, {"Size", 50, LVCFMT_RIGHT}};
  // The count 3 must match the columns array.
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = const_cast<char*>(columns[i].Name);
    column.cx = columns[i].Width;
    column.fmt = columns[i].Format;
    ::SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  // Columns exist before FillList inserts sub-item texts into them.
  FillList();
  ::EnableWindow(GetDlgItem(IDOK), FALSE);
  return true;
}

void CBackupListDlg::FillList() {
  HWND list = GetDlgItem(IDC_BACKUP_LIST);
  // Both are cleared together so that row indexes keep matching entry indexes.
  ListView_DeleteAllItems(list);
  m_entries.clear();
  // An empty list would say there are no backups: one that could not be
  // read says so instead.
  DWORD error = 0;
  // When the listing fails, the user sees the folder and the Windows error; whatever entries were
  // returned are still shown.
  if (GetAuctionFile().ListBackups(m_entries, 0, &error) == kBackupsNotListed) {
    char text[MAX_PATH + 128];
    SafeFormat(text, sizeof(text), "The backups in %s could not be listed (Windows error %lu).",
               GetAuctionFile().GetBackupFolder().c_str(), static_cast<unsigned long>(error));
    AskAuctionListUser(m_hWnd, text, "Tarnwick", MB_OK | MB_ICONWARNING);
  }
  int row = 0;
  for (const CBackupEntry& entry : m_entries) {
    const BackupRowTexts texts = FormatBackupRow(entry);
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    // row counts from 0 in step with m_entries; sub-items 1 and 2 set the date and size on that
    // same row.
    item.iItem = row;
    item.pszText = const_cast<char*>(texts.File.c_str());
    ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    item.pszText = const_cast<char*>(texts.Date.c_str());
    ::SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 2;
    item.pszText = const_cast<char*>(texts.Size.c_str());
    ::SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    ++row;
  }
}

int CBackupListDlg::SelectedIndex() const {
  // -1 when no row is selected.
  return static_cast<int>(ListView_GetNextItem(GetDlgItem(IDC_BACKUP_LIST), -1, LVNI_SELECTED));
}

bool CBackupListDlg::OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) {
  (void)result;
  if (id == IDC_BACKUP_LIST && hdr->code == LVN_ITEMCHANGED)
    ::EnableWindow(GetDlgItem(IDOK), SelectedIndex() >= 0 ? TRUE : FALSE);
  return false;
}

void CBackupListDlg::OnOK() {
  const int index = SelectedIndex();
  // Guards against a selection with no matching entry.
  if (index < 0 || index >= static_cast<int>(m_entries.size())) return;
  char question[256] = {};
  ::LoadStringA(GetResourceInstance(), IDS_RECOVERY_QUESTION, question, sizeof(question));
  if (AskAuctionListUser(m_hWnd, question, "Tarnwick", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  const AuctionFileResult restored = GetAppCore().RestoreAuctionBackup(m_entries[static_cast<size_t>(index)]);
  // The code is kept even for a restore that was not done, so GetRestoreResult reports the last
  // attempt.
  m_restored = restored.Code();
  // A restore that was not done (the restore told the user why: the file
  // busy, or a backup that could not be read) keeps the dialog open: the
  // user may try again or cancel.
  if (!restored.Done() && !restored.Is(kAuctionFileLinesKept)) return;
  EndDialog(IDOK);
}
