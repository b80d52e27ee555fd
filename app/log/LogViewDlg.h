// CLogViewDlg: the "Log View" dialog. It reads the event log files back
// from disk ("log.txt.old", then "log.txt") and lists the lines of one
// auction (any line containing its number) or of several auctions,
// optionally without refresh lines. CLogViewListCtrl is its list: it owns
// the records read and shows a filtered selection of them. UI thread only.
#pragma once
#include <string>
#include <vector>
#include "app/log/LogLine.h"
#include "base/ObjectList.h"
#include "controls/dialogs/BaseDialog.h"
#include "controls/lists/CellListCtrl.h"

class CLogViewListCtrl : public CCellListCtrl {
public:
  void Setup();
  // Reads the files when nothing has been read yet; shows every record, or
  // with showRefresh 0 those whose message does not contain "Refresh".
  void LoadLog(const std::vector<std::string>& paths, const LogLineFilter& filter, int showRefresh);
  void ShowRecords(int showRefresh);
  int GetRecordCount() const { return static_cast<int>(m_records.size()); }
  int GetShownCount() const { return static_cast<int>(m_shown.size()); }
  const CLogLine* GetShown(int row) const;

  CCellInfo& GetCellInfo(CCellInfo& info, int row, int column, void* context) override;

protected:
  bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  LogLineList m_records;
  std::vector<const CLogLine*> m_shown;
  bool m_read = false;
};

class CLogViewDlg : public CBaseDialog {
public:
  // The viewer of one item number (from the log pane).
  CLogViewDlg(const char* itemNumber, HWND parent);
  // The viewer of a list of auctions (from the grid's view-log command).
  CLogViewDlg(const CObjectList& auctions, HWND parent);

  // The log file read (the event log's by default).
  void SetLogPath(const std::string& path) { m_logPath = path; }
  // Loads (with a wait cursor) the records for the filter into the list.
  void LoadLog();
  CLogViewListCtrl& List() { return m_list; }
  const LogLineFilter& Filter() const { return m_filter; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  void OnDestroy() override;

private:
  int ShowRefresh() const;

  CLogViewListCtrl m_list;
  LogLineFilter m_filter;
  std::string m_logPath;
};

// Runs the viewer modally over the auctions (the grid's "View log history").
INT_PTR RunLogViewerForAuctions(const CObjectList& auctions, HWND parent);
