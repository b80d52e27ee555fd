// CNotesDlg: edits the user's note of one auction, or one note for a
// selection (shown when they all share it). Ctrl+Enter acts as OK. Modal,
// UI thread. It keeps the auctions' item numbers: OK finds them again and
// writes under the data lock, or, when one is gone, says so and writes
// nothing; when the data lock is busy it says so and stays open with the
// note.
#pragma once
#include <string>
#include <vector>

#include "controls/labels/HtmlStatic.h"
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

  std::vector<std::string> m_numbers;
  // What the dialog opened with (read in OnInitDialog only).
  std::string m_caption1, m_note;
  bool m_single = false;
  CHtmlStatic m_caption;
  WNDPROC m_editProc = nullptr;
};
