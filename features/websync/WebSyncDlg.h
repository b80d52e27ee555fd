// CWebSyncDlg: "TW Web - Synchronize web snipes": the rows of the web snipe
// synchronisation in a list (item number, how the sides differ, action,
// title, group) where the user sets, row by row or for all rows, which side
// wins; "Synchronize" sends the program's snipes to the server and takes
// the server's into the program (the exchange itself off the UI thread).
// Modal; UI thread only. The "Set Group"
// dialog belongs to the main window's dialogs, above this folder: the
// caller hands it in.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/BackgroundTask.h"
#include "controls/dialogs/BaseDialog.h"
#include "controls/lists/CellListCtrl.h"
#include "features/websync/WebSyncRows.h"

class CAppSettings;
class CAuctionList;

class CSyncListCtrl : public CCellListCtrl {
public:
  void SetRows(std::vector<SyncRow>* rows) { m_rows = rows; }
  // One list row per sync row, texts set (the copy reads them).
  void Reload();
  void UpdateRow(int row);
  CCellInfo& GetCellInfo(CCellInfo& info, int row, int column, void* context) override;

private:
  std::vector<SyncRow>* m_rows = nullptr;
};

class CWebSyncDlg : public CBaseDialog {
public:
  // The "Set Group" choice: true on OK, with the group and "Apply to all
  // without group"; current is the preselected group (-1 none).
  using SetGroupFn = std::function<bool(HWND owner, int current, int* group, bool* applyToAll)>;

  CWebSyncDlg(std::vector<SyncRow> rows, HWND parent, CAuctionList* list = nullptr,
              CAppSettings* settings = nullptr);

  SetGroupFn RunSetGroup;
  // Works without appearing: requests to show the window are dropped.
  void SetHiddenMode(bool on) { m_hidden = on; }

  // The commands (public for the main window and tests).
  void ApplyToRow(int row, unsigned command);
  void ApplyToAll(unsigned command);
  void SetGroupOfRow(int row);
  // Sends and takes the snipes as the rows say. The sending runs on a
  // thread of its own (the dialog keeps answering, says that it works and
  // takes no second start); the server's snipes are taken and the rows
  // updated when it has ended. False when an exchange already runs.
  bool Synchronize();
  bool IsSynchronizing() const { return m_exchange != nullptr; }
  // The last finished exchange: 0 or a result code; -1 while none ended.
  int LastResult() const { return m_lastResult; }
  // The end of the Windows session, after which the process is ended
  // without the window's own end. FinishExchangeWithin waits up to waitMs
  // for an exchange under way and keeps its result as when it ends by
  // itself; false when it still runs. AbandonExchange gives one up that did
  // not end in time: the server's snipes the user chose are still taken,
  // and the snipes sent keep their mark to send (it is not known what the
  // server stored); the event log says so.
  [[nodiscard]] bool FinishExchangeWithin(DWORD waitMs);
  void AbandonExchange();

  const std::vector<SyncRow>& Rows() const { return m_rows; }
  CSyncListCtrl& List() { return m_list; }
  // Set when the window is destroyed: whether a row still calls for a
  // transfer.
  bool TransferPending() const { return m_transferPending; }
  std::string GetStatusText() const;

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  void OnOK() override;
  // While an exchange runs the window stays until it ends.
  void OnCancel() override;
  void OnDestroy() override;

private:
  struct Exchange;
  void FinishSynchronize();
  // The two halves of an exchange's end: the snipes the server stored are
  // no longer to send (their count); the server's snipes the rows chose are
  // placed (their count).
  int KeepWhatTheServerStored(const Exchange& exchange);
  int TakeTheWebsSnipes();
  SyncRow* FindRow(const std::string& itemNumber);
  void ApplyGroup(int group, bool applyToAll, int row);
  void SortBy(int column);
  void ShowRowMenu(int row, POINT screen);
  void SetStatus(const std::string& text);

  std::vector<SyncRow> m_rows;
  CSyncListCtrl m_list;
  CAuctionList* m_auctions;
  CAppSettings* m_settings;
  bool m_hidden = false;
  bool m_transferPending = false;
  int m_sortColumn = -1;
  bool m_sortAscending = true;
  CBackgroundTask m_task;
  std::shared_ptr<Exchange> m_exchange;
  int m_lastResult = -1;
};
