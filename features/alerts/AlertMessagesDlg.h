// CAlertMessagesDlg: "Tarnwick Alert Messages", the window that collects one
// markup line per alert that carries the alert-window delivery, and lets the
// user bid on a line's auction. Made once (modeless) with the auction grid
// and hidden and shown, never destroyed, so it collects lines while hidden.
// UI thread; other threads reach it by posted CUiMessage code 3.
#pragma once
#include <map>
#include <string>

#include "controls/dialogs/BaseDialog.h"
#include "controls/messages/MessageListCtrl.h"

class CAuctionItem;

// The list of the alert window: a message list that tells its dialog of a
// double click and hands out its lines' texts.
class CAlertListCtrl : public CMessageListCtrl {
public:
  std::string GetItemText(int id) const;
  // The id of the item at a position in the list's order (0 first), or -1.
  int GetItemIdAt(int index) const;

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

class CAlertMessagesDlg : public CBaseDialog {
public:
  static constexpr int kListId = 44441;
  static constexpr DWORD kListStyle = 0x50A10000;
  static constexpr UINT kDoubleClickNotice = WM_APP + 0x51;
  // Posted to itself by "Bid": the grid is asked to bid on the line's item.
  static constexpr UINT kBidNotice = WM_APP + 0x52;

  explicit CAlertMessagesDlg(HWND owner = nullptr);
  ~CAlertMessagesDlg() override;

  // Creates the window hidden.
  bool CreateHidden(HWND owner);
  void ShowTopMost();
  void SetFocusWindow(HWND window) { m_focusWindow = window; }
  // Where "Bid" sends its request (the auction grid).
  void SetGridWindow(HWND grid) { m_gridWindow = grid; }

  CAlertListCtrl& List() { return m_list; }
  // A line keeps its auction's item number, never the record: the record
  // may be deleted, or the file switched, while the line stays. The line's
  // auction found again by that number under lock #1 (null when it is gone
  // or the lock was not had), and the answer of that look-up (AuctionKey.h).
  CAuctionItem* GetItemAuction(int id) const;
  int LookUpItem(int id) const;
  std::string GetItemNumber(int id) const;
  // The kind of a line, 0 when it has none.
  int GetItemKind(int id) const;
  void ClearList();
  // The line texts, "%m %d,%y" of a time.
  static std::string FormatAlertDate(const SYSTEMTIME& local);

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  // Code 3 (a log entry) answers the look-up of the entry's auction by its
  // item number: kAuctionGone leaves a line that only names the number.
  LRESULT OnUiMessage(int code, void* data, CUiMessage* message) override;
  void OnOK() override { Close(); }
  void OnCancel() override { Close(); }

private:
  struct LineData {
    std::string itemNumber;
    int kind = 0;
  };
  void Close();
  void AddLine(const std::string& text, int image, const std::string& itemNumber, int kind);
  void Bid();
  void SendPendingBid();

  CAlertListCtrl m_list;
  std::map<int, LineData> m_lines;
  HWND m_focusWindow = nullptr;
  HWND m_gridWindow = nullptr;
  std::string m_pendingBid;  // the item number "Bid" asks the grid for
  // The list's own images: the log categories' strip (bitmap 217).
  HIMAGELIST m_images = nullptr;
};
