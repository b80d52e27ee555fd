// CNotesDlg: edits the user's note of one auction, or one note for a
// selection (shown when they all share it). Ctrl+Enter acts as OK. Modal,
// UI thread; the records are written under the data lock.
#pragma once
#include <string>
#include <vector>

#include "controls/HtmlStatic.h"
#include "framework/Dialog.h"

class CAuctionItem;

class CNotesDlg : public CDialog {
public:
  static constexpr int kMaxNoteLength = 256;

  CNotesDlg(std::vector<CAuctionItem*> auctions, HWND parent);
  ~CNotesDlg() override;

  // The note as stored: every tab a blank (the auction file is tab-separated).
  static std::string StoredNote(const std::string& text);
  CHtmlStatic& Caption() { return m_caption; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  void OnOK() override;

private:
  static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void UpdateCounter();

  std::vector<CAuctionItem*> m_auctions;
  CHtmlStatic m_caption;
  WNDPROC m_editProc = nullptr;
};
