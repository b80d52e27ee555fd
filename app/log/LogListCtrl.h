// CLogListCtrl: the list of the event log pane. It shows, live, the entries
// the event log writes (WM_LOG_ENTRY forwarded by the pane): icon, message,
// auction number, local and eBay time and result text. The entries belong to
// the event log, which never frees one while the program runs; the list
// only points at them. Its context menu clears, copies, opens the log viewer
// or the whole log, asks for the event log settings and scrolls to the end.
// UI thread only.
#pragma once
#include <vector>
#include "base/LogEntry.h"
#include "controls/lists/CellListCtrl.h"

class CLogListCtrl : public CCellListCtrl {
public:
  static constexpr COLORREF kBackColor = 0xFCF2F2;
  static constexpr COLORREF kSelTextColor = 0x80FAF0;
  static constexpr COLORREF kSelBackFocusColor = 0x60321E;
  static constexpr COLORREF kSelBackNoFocusColor = 0x783C14;

  // The window that takes "Log settings" (WM_UI_MESSAGE code 47) and the
  // main window.
  void SetWindows(HWND notify, HWND mainWindow) {
    m_notifyWindow = notify;
    m_mainWindow = mainWindow;
  }
  // Columns, widths from the registry profile, colours and images. The
  // list is already a window (subclassed from the pane's template).
  void Setup();

  // kLogNewEntry appends and, unless the list has the keyboard focus,
  // scrolls to it; kLogResultAdded redraws the entry's row (searched from
  // the end).
  void OnLogEntry(WPARAM code, CLogEntry* entry);
  // "Clear list": no rows; later entries start again from the top.
  void ClearList();
  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
  CLogEntry* GetEntry(int row) const;
  // The entry's icon code, or its category's icon for -1.
  static int EntryIcon(const CLogEntry& entry);

  // Enables the items of the context menu's popup for the selection.
  void PrepareMenu(HMENU popup) const;
  // The context menu's commands (ids of menu 237).
  bool RunCommand(UINT id);
  // The one selected entry with an item number (null otherwise).
  CLogEntry* SingleSelectedEntryWithItem() const;

  CCellInfo& GetCellInfo(CCellInfo& info, int row, int column, void* context) override;

protected:
  bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  void ShowMenu(POINT screen);
  void OnDoubleClick(POINT client);

  std::vector<CLogEntry*> m_entries;
  HWND m_notifyWindow = nullptr;
  HWND m_mainWindow = nullptr;
  char m_text[64] = {};
};
