// CFlagDlg: "Flag": sets the user flag of a selection of auctions, chosen
// from the list of flags with their hot keys, or given at once by a flag hot
// key (then no window is shown). Modal, UI thread. It keeps the auctions'
// item numbers: OK finds them again and writes under the data lock, or,
// when one is gone, says so and writes nothing; when the data lock is busy
// it says so and stays open on the chosen row.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "framework/Dialog.h"

class CAuctionItem;

class CFlagDlg : public CDialog {
public:
  // flagId -1 shows the list; any other id is applied by DoModal at once.
  CFlagDlg(std::vector<CAuctionItem*> auctions, int flagId, HWND parent);
  ~CFlagDlg() override;

  INT_PTR DoModal() override;
  // The list alone, for a choice that belongs to no auction (an import
  // row's flag): current is preselected and OK only keeps the choice.
  void ChooseOnly(int current) {
    m_chooseOnly = true;
    m_currentFlag = current;
  }
  // The flag OK chose.
  int ChosenFlag() const { return m_chosen; }
  // The hot-key text of a list row: "Ctrl  + %d" for the first ten rows,
  // "Shift + %d" (the id less 9) for the others.
  static void FormatHotKey(int row, int flagId, char* text, size_t size);
  // Sets the flag on every auction of the numbers under the data lock:
  // kAuctionFound. When one is gone (kAuctionGone) or the lock was not had
  // (kAuctionLockFailed) nothing is written and the user is told on owner.
  [[nodiscard]] static int ApplyFlag(const std::vector<std::string>& numbers, int flagId, HWND owner);

protected:
  bool OnInitDialog() override;
  bool OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) override;
  void OnOK() override;

private:
  std::vector<std::string> m_numbers;
  int m_flagId;
  int m_currentFlag = -1;  // the single auction's flag when opened
  bool m_chooseOnly = false;
  int m_chosen = 0;
};
