// CFlagDlg: "Flag": sets the user flag of a selection of auctions, chosen
// from the list of flags with their hot keys, or given at once by a flag hot
// key (then no window is shown). Modal, UI thread; the records are written
// under the data lock.
#pragma once
#include <cstddef>
#include <vector>

#include "framework/Dialog.h"

class CAuctionItem;

class CFlagDlg : public CDialog {
public:
  // flagId -1 shows the list; any other id is applied by DoModal at once.
  CFlagDlg(std::vector<CAuctionItem*> auctions, int flagId, HWND parent);
  ~CFlagDlg() override;

  INT_PTR DoModal() override;
  // The hot-key text of a list row: "Ctrl  + %d" for the first ten rows,
  // "Shift + %d" (the id less 9) for the others.
  static void FormatHotKey(int row, int flagId, char* text, size_t size);
  // Sets the flag on every auction under the data lock; false without it.
  static bool ApplyFlag(const std::vector<CAuctionItem*>& auctions, int flagId);

protected:
  bool OnInitDialog() override;
  bool OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) override;
  void OnOK() override;

private:
  std::vector<CAuctionItem*> m_auctions;
  int m_flagId;
};
