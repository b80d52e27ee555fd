// CAuctionGridCtrl: the main window's auction list. A report grid in
// on-demand mode that shows one row per auction of the current view (and
// search), with the columns of the current view mode of the global column
// set; it supplies every cell's text, colours, images and tooltip, sorts its
// rows, turns keys and clicks into auction commands, tells the main window
// of every selection change (CUiMessage code 2) and takes two message
// streams: WM_UI_MESSAGE (worker results and other windows' requests) and
// WM_GRID_COMMAND (the sub-codes 3..79 other windows send).
//
// It is the collection's notice window: on WM_AUCTIONS_LEFT it drops its
// rows of auctions that are no longer listed, has every open detail window
// let go of them, counts the views again and acknowledges the leaving, after
// which the records may be freed. Its rows are the one place besides the
// detail windows that keeps auction pointers between messages.
//
// The main window creates it (Create or SubclassDlgItem), then calls
// InitAuctionGrid once; the commands whose windows live elsewhere (item and
// bid dialogs, notes, flag, cost, delete and restore, context menu, bug
// report, alert window) go through GetAuctionGridHooks(). User-interface
// thread only; workers reach it by SendUiMessage.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/grid/GridColumns.h"
#include "app/grid/ViewTable.h"
#include "auctions/GoneListing.h"
#include "base/UiMessageCodes.h"
#include "base/UiReceiver.h"
#include "controls/grid/ReportCtrlEx.h"

class CAlertMessagesDlg;
class CAuctionItem;
class CAuctionList;
class CAuctionGridCtrl;
class CItemDlg;
class CBugReportDlg;
class CMessagePopupDlg;
class CLogEntry;

// The grid's command message: wParam a sub-code 3..79, lParam its data.
constexpr UINT WM_GRID_COMMAND = WM_APP + 4;

// Commands the grid hands to the windows of other parts (the menu ids of
// the grid's context menu where there is one).
enum GridCommand : int {
  kGridCmdDelete = 1125,
  kGridCmdOpenPage = 1524,
  kGridCmdBidHistory = 1525,
  kGridCmdNotes = 1526,
  kGridCmdSellerItems = 1529,
  kGridCmdFlag = 1334,
  kGridCmdCustomShipping = 1342,
  kGridCmdBugReport = 1388,
  kGridCmdBid = 1522,
  kGridCmdBidMinimum = 2502,
  kGridCmdItemCost = 0x10001,
  kGridCmdGroupProperties = 0x10002,
  kGridCmdContextMenu = 0x10003,  // point in LastMenuPoint (screen)
  kGridCmdRestore = 0x10004,
  kGridCmdDeleteAllDeleted = 0x10005,
  kGridCmdColumnDialog = 0x10006,  // answers 1 when the dialog ended with OK
};

struct AuctionGridHooks {
  // Runs a command on the grid's selection (auction: the one it is for, or
  // null); the answer of the command. Null: the command does nothing.
  int (*RunCommand)(CAuctionGridCtrl& grid, int command, CAuctionItem* auction) = nullptr;
  // The alert engine's check of an auction after its request.
  void (*RaisePendingAlert)(CAuctionItem* auction) = nullptr;
  // The alert messages window (WM_UI_MESSAGE code 3 with a log entry).
  HWND (*GetAlertWindow)() = nullptr;
  // Opens one of an auction's pages (OpenAuctionPage when null).
  int (*OpenPage)(const CAuctionItem* auction, int kind, int newWindow) = nullptr;
  // Hands one seller of the selection to the seller blocking (null: the
  // blocked-seller list's BlockSellers).
  void (*BlockSeller)(const char* seller) = nullptr;
};
AuctionGridHooks& GetAuctionGridHooks();

// What the grid does with a code of one of its two message streams.
enum class GridCodeUse { kUnknown, kHandled, kIgnored };

class CAuctionGridCtrl : public CReportCtrlEx, public CUiReceiver {
public:
  CAuctionGridCtrl();
  ~CAuctionGridCtrl() override;

  // The tables the two dispatches consult first (asking runs nothing): a
  // WM_UI_MESSAGE code and a WM_GRID_COMMAND sub-code. why: the reason a code
  // that other parts send is dropped on purpose.
  static GridCodeUse UiCodeUseOf(int code, const char** why);
  static GridCodeUse CommandCodeUseOf(int code, const char** why);

  // Once, after the window exists. notify: the main window; detail: the
  // detail panel (or null); source: every auction (the search runs over it
  // when "FindCurrentView" is off): the collection, walked through its own
  // calls under lock #1, or a list of the caller's own that no other thread
  // changes; columns: the column set (the global one when null).
  void InitAuctionGrid(HWND notify, HWND detail, const CAuctionList* source,
                       CGridColumnSet* columns = nullptr);
  void InitAuctionGrid(HWND notify, HWND detail, const CObjectList* source,
                       CGridColumnSet* columns = nullptr);
  void SaveGridSettings();
  void ApplyGridColours();

  int GetSelectedAuctions(CObjectList& out) const;
  CAuctionItem* GetRowAuction(int row) const;
  int SelectAuctionByNumber(const char* itemNumber);
  int SelectAuction(CAuctionItem* auction);
  void RedrawAuctionRow(CAuctionItem* auction);
  void UpdateAuctionRows(const CObjectList& auctions);

  void ApplyView(const ViewRecord& view);
  void RefreshView() { ApplyView(m_view); }
  int SearchAuctions(const char* text);
  void ClearSearch();
  // Sorts list (the shown rows when null) by the column; whether the
  // windows ran meanwhile (a sort of many rows lets them answer what other
  // threads send): the caller's list may then hold an auction that left,
  // or lack one that came.
  bool SortRows(int columnId, int ascending, int redraw, CObjectList* list = nullptr);
  void ResortRows(CObjectList* list, int redraw);
  int RefreshAuctions(int manual, int allRows, int priority);

  // Columns (the grid's side of the column set).
  void SetupAuctionColumns(int picture);
  void SetViewMode(int mode, int keepLayout);
  void SetPictureMode(int on);
  // Takes the header's current order and widths over into the column set.
  void TakeHeaderLayout();
  // The header menu's commands (400..427, 777, 779) for the stored column.
  void OnHeaderMenuCommand(int command);
  // Builds the header menu for a column (the caller destroys it).
  HMENU BuildHeaderMenu(int columnId);

  // Keys; true when the key went no further.
  bool OnGridKeyDown(UINT key);

  // WM_AUCTIONS_LEFT: see the top of this header.
  void OnAuctionsLeft(uint64_t serial);

  // Rows (read by tests and the commands of other parts).
  const CObjectList& ShownRows() const { return m_shown; }
  const CObjectList& ViewRows() const { return m_viewRows; }
  const ViewRecord& CurrentView() const { return m_view; }
  int GetSortColumn() const { return m_sortColumn; }
  int IsAscending() const { return m_ascending; }
  const std::string& GetSearchText() const { return m_searchText; }
  CGridColumnSet* GetColumnSet() const { return m_columns; }
  HWND GetNotifyWindow() const { return m_notify; }
  // The item dialog, made by InitAuctionGrid with the grid as its parent.
  CItemDlg* GetItemDialog() const { return m_itemDialog.get(); }
  int GetTimeColumn(int which) const { return m_timeColumns[which & 1]; }

  // The bug report (AuctionGridBugReport.cpp): started at once (code 68) or
  // for the selection once its refresh is done (1388).
  void StartBugReport(int showCommand);
  void BugReportForSelection();
  void OnBugReportRefreshed(CAuctionItem* auction);
  // The wait is over (each auction refreshed or gone): the popup goes and
  // the report starts.
  void FinishBugReportWait();
  const CObjectList& BugReportWaiting() const { return m_bugWaiting; }
  CBugReportDlg* GetBugReportDialog() const { return m_bugReport; }

  POINT LastMenuPoint = {};
  int HeaderMenuColumn = -1;

  // ---- Auction commands (AuctionGridCommands.cpp) ----
  // A command of the context menu, a key or a cell on the selection (or on
  // the given auction); what the command answers.
  int RunGridCommand(int command, CAuctionItem* auction);
  // The context menu's and the main window's menu ids the grid carries out;
  // false for other ids.
  bool OnGridMenuCommand(int id);
  static bool IsGridMenuCommand(int id);
  // Menu 132's first submenu, marked for the selection; the caller destroys
  // *resource.
  HMENU LoadContextMenu(HMENU* resource);
  // MarkAuctionMenu for the grid's own selection.
  void MarkGridAuctionMenu(HMENU menu);
  // row >= 0: that row's auction; useViewRows: every shown row; else the
  // selection. The question is asked over their item numbers, and what is
  // still listed when it is answered is deleted. Returns the number deleted.
  int DeleteSelectedAuctions(int row, int useViewRows);
  // Deletes the auction of that item number (asking first, as for the
  // selection); the number deleted.
  int DeleteAuctionByNumber(const char* itemNumber);
  int DeleteAllDeletedAuctions();
  int RestoreSelectedAuctions();
  // kind 1 auction page, 2 bid history, 3 seller's other items, 4 ask the
  // seller. Returns the number of pages opened.
  int OpenAuctionPages(int kind);
  void SetSelectionStatus(int state);
  void SetSelectionGroup(int groupId);
  // Another window (a detail window's group choice) set the group of these
  // auctions: their rows are drawn again and the views and the group pane
  // counted again, as after SetSelectionGroup.
  void AuctionsRegrouped(const CObjectList& auctions);
  int BidOnAuctions(CAuctionItem* auction);
  int BidMinimum();
  int SelectViewAuctions(int viewId, int refresh);
  int BlockSelectedSellers();

  // ---- Alerts (AuctionGridAlerts.cpp) ----
  CAlertMessagesDlg* AlertMessages() const { return m_alertMessages; }
  HWND GetAlertWindow() const;
  void RaiseAlert(CAuctionItem* auction);
  // An answer found the listing of the user's snipe or Buy It Now gone
  // from the site (GoneListing.h says which line): that it stays set and
  // is tried at its time, or that its bid was sent and how it ended cannot
  // be read (each a line of the alert messages and the log), or that it was
  // not placed (a lost alert, or a log line when lost alerts are off). The
  // UI thread, lock #1 not held.
  void TellGoneListing(CAuctionItem* auction, GoneLine line);
  // The main window's "View Messages": the alert window, topmost.
  void ShowAlertMessages();

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  LRESULT OnUiMessage(int code, void* data, CUiMessage* message) override;
  LRESULT OnAuctionNotify(int code, LPARAM data);

  int OnGetCellInfo(CGridItemInfo* info) override;
  int OnSelectionChanged(NMGRID* record) override;
  int OnItemActivate(NMGRID* record) override;
  int OnItemClick(NMGRID* record) override;
  int GetItemTip(const GridHitTest& hit, CGridItemInfo* cell) override;
  int GetItemSecondLine(int item, char* text) override;
  LRESULT OnSortColumn(int column, int direction, int fromHeader, int reserved) override;
  LRESULT OnHeaderMenu(int column, POINT pt) override;
  void OnColumnOrderChanged() override;

  // Whether a key is held (tests drive it without a keyboard).
  virtual bool KeyHeld(int vk) const { return (::GetKeyState(vk) & 0x8000) != 0; }
  int RunHook(int command, CAuctionItem* auction);

private:
  // The delete itself (question, conditional bids, model, rows) for items.
  int DeleteAuctionItems(CObjectList& items);
  void SetRows(const CObjectList& rows, CObjectList& into);
  void SetRowCount(bool scrollToTop);
  void RemoveFromRows(const CObjectList& auctions);
  // Takes the rows out and sets the row count, keeping the selection of the
  // auctions that stay: the detail windows go on showing them. One
  // selection report at the end.
  void DropRows(const CObjectList& auctions, bool scrollToTop);
  // Drops the rows (and the bug report's waiting auctions) whose records
  // are no longer in the list their view draws from; false without lock #1.
  bool DropLeftRows();
  void TellDetailWindows(const CObjectList& auctions);
  void ShowResultNotice(CAuctionItem* auction);
  void SendAlertText(CAuctionItem* auction, const char* text);
  // The same for an auction that has left: the line names it by number.
  void SendAlertText(const std::string& itemNumber, const char* text);
  void SendAlertEntry(CLogEntry& entry);
  void HandleRefreshed(int code, CAuctionItem* auction, int result);
  // The add's and the wake-up's refreshes (codes 21 and 77): an auction
  // whose seller is blocked leaves the list for good with its requests, as
  // does one the site no longer has that holds nothing of the user's (no
  // outcome, no place in the Deleted view, no bid sent or on its way; the
  // rules of TakeGoneListingAnswer); the user is told once of a snipe or
  // Buy It Now on a gone listing, in the words of what then happens to it.
  // True when it left. The UI thread, lock #1 not held.
  bool LeaveWhenGone(CAuctionItem* auction, int result);
  // Every other answer (refresh code 5, the pre-bid's and the bid's own
  // pages) takes nothing away: an auction the site no longer has stays,
  // marked, and the user is told once of a snipe or Buy It Now on it. The
  // UI thread, lock #1 not held.
  void TellWhenGone(CAuctionItem* auction, int result, GoneAnswerPath path);
  // UI codes 27, 29 and grid command 58 (an AuctionNotice, taken and freed
  // here): redraws the named auction's row; answers kAuctionFound, or
  // kAuctionGone when the number names no record.
  LRESULT RedrawNoticedAuction(void* data);
  // An auction's state may have changed (a result, a refresh, a status set
  // by hand): the notify window recounts its views once the burst is over.
  void RecountViewsSoon();
  void OnRecountTimer();
  CAuctionItem* MoveSelection(int next);
  void SetFlagOnSelection(int flag);
  void CopyItemNumbers();
  void SelectAllRows();
  void ShowColumns();

  int m_initialised = 0;
  // Set while DropRows puts the selection back: no report until it is done.
  int m_keepingSelection = 0;
  int m_sortColumn = kColShipping;
  int m_lastSorted = -1;
  int m_ascending = 1;
  // Set while the shown rows are being sorted.
  int m_sortingShown = 0;
  HWND m_notify = nullptr;
  HWND m_detail = nullptr;
  ViewRecord m_view;
  CObjectList m_shown{false};
  CObjectList m_viewRows{false};
  const CObjectList* m_source = nullptr;
  const CAuctionList* m_collection = nullptr;
  // Every auction of the source, copied (under lock #1 from the collection);
  // false when the grid has no source.
  bool CopySourceRows(CObjectList& out) const;
  int m_timeColumns[2] = {-1, -1};
  CGridColumnSet* m_columns = nullptr;
  std::string m_searchText;
  // Set while the grid itself shows and hides columns: the control's layout
  // and sort calls that come back then are not the user's.
  int m_changingColumns = 0;
  std::unique_ptr<CItemDlg> m_itemDialog;
  // Made by InitAuctionGrid (AuctionGridAlerts.cpp); lives with the grid.
  CAlertMessagesDlg* m_alertMessages = nullptr;
  void CreateAlertWindow();
  void DestroyAlertWindow();
  std::vector<CAuctionItem*> SelectedVector();
  // The bug report's waiting list, popup and dialog (owned).
  void DestroyBugReport();
  CObjectList m_bugWaiting{false};
  CMessagePopupDlg* m_bugPopup = nullptr;
  CBugReportDlg* m_bugReport = nullptr;
};

// The marks of the auction menu (menu 132's first submenu) for a selection:
// the commands that need an open, bid-on or refreshable auction, and the
// bid groups of "Add to bid group". The main window calls it for its own
// "Auction" menu.
void MarkAuctionMenu(HMENU menu, const CObjectList& selection);

// The program's auction grid window (set by the main window), or null.
CAuctionGridCtrl* GetAuctionGrid();
void SetAuctionGrid(CAuctionGridCtrl* grid);
