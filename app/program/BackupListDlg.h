// CBackupListDlg: File > Restore. Lists the dated backups of the current
// auction file, newest first, and on OK (after a question) loads the chosen
// one in place of the current content; the next save writes it to the
// current file. UI thread.
#pragma once
#include <vector>

#include "auctions/AuctionBackups.h"
#include "framework/Dialog.h"

class CBackupListDlg : public CDialog {
public:
  explicit CBackupListDlg(HWND parent);
  void FillList();
  const std::vector<CBackupEntry>& Entries() const { return m_entries; }
  // The restore result of OK (-1 until one ran).
  int GetRestoreResult() const { return m_restored; }

protected:
  bool OnInitDialog() override;
  bool OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) override;
  void OnOK() override;

private:
  int SelectedIndex() const;
  std::vector<CBackupEntry> m_entries;
  int m_restored = -1;
};
