// CMainDlg: the program's only top-level window, a resizable dialog that the
// application object runs modally for the whole life of the program. It
// starts and stops the core, runs the one-second status timer, takes the
// notices of the other threads (0xA000 events and WM_APP+1 messages), the
// hand-over of a second start, the commands of its menus and bars, and the
// clock, wake-up and power handling. UI thread only; other threads reach it
// by messages.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/program/AboutDlg.h"
#include "app/program/DeferredWork.h"
#include "app/grid/AuctionGridCtrl.h"
#include "app/itemdialogs/AuctionPanelDlg.h"
#include "app/groups/GroupTreeBar.h"
#include "app/log/LogPaneDlg.h"
#include "app/program/MainBars.h"
#include "app/program/PaneSplitter.h"
#include "app/program/SearchEdit.h"
#include "app/grid/ViewTable.h"
#include "app/grid/ViewsPaneDlg.h"
#include "app/program/MainSeams.h"
#include "auctions/AuctionFileResult.h"
#include "base/AppEvent.h"
#include "base/BackgroundTask.h"
#include "controls/dialogs/BaseDialog.h"
#include "controls/edits/CueEdit.h"
#include "controls/buttons/DropDownButton.h"
#include "controls/edits/HelperControls.h"
#include "controls/buttons/ImageButton.h"
#include "controls/labels/HtmlStatic.h"
#include "controls/tray/SystemTray.h"
#include "engine/wakeup/WakeUp.h"
#include "features/browser/BrowserPage.h"
#include "features/update/UpdateService.h"
#include "resources/resource.h"
#include "system/WakeTimersRun.h"

class CAuctionSelection;
class CWebSyncDlg;
struct InstanceMessage;

// The main window's own messages and codes.
constexpr UINT WM_TRAY_NOTIFY = WM_APP + 10;

enum MainUiCode : int {
  kMainViewChanged = 1,
  kMainSelectionChanged = 2,
  kMainNoSnipeLeft = 11,
  kMainGroupTreeRefresh = 23,
  kMainShowBrowser = 33,
  kMainGroupsReloaded = 43,
  kMainViewCounts = 44,
  kMainAddFromInstance = 46,
  kMainShowOptions = 47,
  kMainCheckWakeUp = 59,
  kMainViewsReset = 72,
  kMainRunDeferred = kUiRunDeferred,
};

enum MainEventCode : int {
  kEventNotInView = 18,
  kEventCollectionChanged = 44,
  kEventEngineStarted = 701,
  kEventEngineStopped = 702,
  kEventStartup = 703,
  kEventEndProgram = 704,
  kEventIsShown = 709,
  kEventBalloon = 710,
  kEventMessageBox = 711,
  kEventBalloonOrBox = 712,
  kEventBalloonAnchor = 713,
  kEventUpdateCheck = 714,
  kEventWebSnipeButton = 715,
  kEventWebSyncRead = 716,          // the web snipes are read (MainDlgWebSync.cpp)
  kEventSettingsFileRefused = 717,  // the INI store refused a damaged file
  // A click on an auction's tray balloon (the main window's own code; the
  // data is the balloon's serial number).
  kEventBalloonClicked = 0x7A10,
};

// Grid codes (WM_GRID_COMMAND) the main window sends.
enum MainGridCode : int {
  kGridSelectAuction = 18,
  kGridRedrawTimes = 63,
  kGridPictureView = 64,
  kGridViewMode = 65,
  kGridGetSelection = 66,
  kGridBugReport = 68,
  kGridReload = 69,
  kGridUndelete = 70,
  kGridSecondPane = 71,
  kGridBid = 74,
  kGridCancelBid = 75,
  kGridNote = 76,
  kGridRefreshAll = 79,
  kGridDelete = 61,
  kGridTestBidDone = 60,
};

// How the main window answers a command id: carried out here, answered
// with nothing on purpose, a favourite, passed to the auction grid, or not
// handled at all.
enum class MainCommandUse { kNotHandled, kRunHere, kEmpty, kFavorite, kGrid };

// How the main window takes a WM_APP+1 code: acted on, dropped on purpose,
// or not one it knows.
enum class MainUiCodeUse { kUnknown, kHandled, kIgnored };

// One view of the view table, as the Edit menu lists it.
struct MenuViewEntry {
  int Id;
  const char* Name;
};
// The views in tree order (the index of a view is its position).
const std::vector<MenuViewEntry>& GetMenuViewTable();
// Select Only (32868 + index) and Refresh Only (32968 + index) from the view
// table; removes the placeholder items first.
constexpr UINT kSelectOnlyBase = 32868;
constexpr UINT kRefreshOnlyBase = 32968;
void FillSelectOnlyMenu(HMENU selectOnly, HMENU refreshOnly, const std::vector<MenuViewEntry>& views);

// Wake-up planning: the lead before a bid d seconds away (local time): 540
// for 540 s or more, d - 4 above 10 s, -1 (skip the bid) for 10 s or less.
int WakeLeadSeconds(long long secondsToBid);

class CMainDlg : public CBaseDialog {
public:
  CMainDlg();
  ~CMainDlg() override;

  void SetMinimizeAtStart(int on) { m_minimizeAtStart = on; }
  void SetStartupRecord(const COPYDATASTRUCT* record) { m_startupRecord = record; }
  // The window the auction commands go to: the auction grid, which the
  // window makes itself unless a test puts a recording window here first.
  void SetGridWindow(HWND grid) { m_grid = grid; }
  CAuctionGridCtrl& Grid() { return m_gridCtrl; }
  CLogPaneDlg& LogPane() { return m_logPane; }
  CPaneSplitter& Splitter() { return m_splitter; }
  CSystemTray& Tray() { return m_tray; }
  HWND GetGridWindow() const { return m_grid; }

  bool PreTranslateMessage(MSG* msg) override;

  // Start-up, panes, timer and ending.
  void RunStartupSequence();
  int ShowSecondPane(int paneId, int force);
  HWND GetPaneWindow(int paneId, int fallback);
  int GetSecondSel() const { return m_secondSel; }
  void UpdateViewCounts(const void* record, int groupTree);
  int IsMainWindowShown();
  int ConfirmExit();
  void CloseProgram();
  void ExitWithConfirmation();
  // File > Save and the save before exit: saves the settings and the
  // auction file; when the file was not written the user is told and may
  // save the auctions in another place (at exit also end without them, or
  // stay). False when the program is to stay.
  bool SaveAuctionsOrAsk(int exiting);
  bool IsClosing() const { return m_closing != 0; }
  UINT_PTR GetTimerId() const { return m_timerId; }
  unsigned GetTickCount() const { return m_ticks; }

  // Messages.
  LRESULT OnAppEvent(int code, LPARAM lp);
  int AddFromInstanceMessage(InstanceMessage* record);
  // Imports (MainDlgImports.cpp): the import sheet and favourites commands,
  // a handed-over list address, and a new bid group asked for by code 23.
  void RunImportCommand(UINT id);
  int ImportListAddress(InstanceMessage* record);
  int AskNewBidGroup();
  void OnViewChanged(const void* data);
  // The list was loaded or restored anew (codes 43 and 72): the groups are
  // recounted, the group button redrawn and every view shows all auctions
  // again, read from the list (a not-in-view popup's click then finds its
  // auction).
  void ResetViewsAfterReload();
  // The core could not start: tells the user what failed.
  void ReportFailedStart(int error);
  void OnSelectionChanged(CAuctionSelection* selection);
  int GetCurrentGroup() const { return m_currentGroup; }
  int IsDeletedView() const { return m_deletedView; }

  // Commands and menus.
  bool RunCommand(UINT id);
  // The command table (MainCommandTable.cpp), which RunCommand consults
  // first; asking runs nothing.
  static MainCommandUse CommandUseOf(UINT id);
  // The WM_APP+1 table OnAppCommand consults first; why: the reason a code
  // is dropped on purpose.
  static MainUiCodeUse UiCodeUseOf(int code, const char** why);
  void UpdateMenuItemStates(HMENU menu, UINT menuId);
  void ShowOptions(int startPage);
  // The grid takes the font and colours of the settings as they are now
  // (after the options or a settings import).
  void ApplyGridLooks();
  // The drop-down of a menu resource at a screen point (the menu bar and the
  // image buttons call it).
  UINT TrackMenu(UINT menuId, int x, int y);
  // Whether a command has what it needs in this build.
  bool IsCommandAvailable(UINT id) const;
  // The grid's selected auctions (code 66); their number.
  int GetGridSelection(CObjectList& selected) const;
  // Commands on the selection carried out here (MainDlgSelectionCommands.cpp).
  void MoveSelectionToFile();
  void MarkFirstSelectedForTest();
  int PlaceTestBids();

  // File > Export and the bug report commands (MainDlgReports.cpp).
  void RunExportCommand(UINT id);
  void RunBugReportCommand(UINT id);

  // Clock, wake-up and power.
  void OnSyncClock(int source);
  int RequestClockSet();
  long CheckWakeUp(int source);
  // The same without waiting for lock #1: busy when another thread holds
  // it (nothing was changed).
  enum class WakeCheck { kDone, kBusy };
  [[nodiscard]] WakeCheck CheckWakeUpIfFree();
  // The wake-up check and the view counts that other threads' notices ask
  // for read the auctions: each is done once the locks it takes are free
  // now, by the notice itself or by a later tick of the status timer, so
  // that the idle window never waits for another thread's hold.
  void RunDueSteps();
  void OnWakeTimerEvent(int code, const CTime* time);
  // The waiter's notice as it comes (sent from its thread): inside a wait of
  // this thread it is done after the command, with the wake time it names.
  void TakeWakeTimerEvent(int code, const CTime* time);
  LRESULT OnPowerBroadcast(WPARAM wp, LPARAM lp, bool* denied);
  void SuspendComputer();
  const char* GetNextBidItem() const { return m_nextBidItem; }
  bool IsWakeTimerArmed() const { return m_wakeUp.IsArmed(); }

  MainWindowSeams Seams;

  // Import from files (MainDlgFileImport.cpp): the file import dialog for a
  // file kind with the current bid group.
  void ImportFromFile(int kind);

  // The texts shown (status line and clock text), for tests and the tray.
  std::string GetStatusText() const;
  const CMainBars& Bars() const { return m_bars; }
  CSearchEdit& SearchBox() { return m_searchEdit; }
  // The status line (an HTML label whose "APP:" link selects the noticed
  // auction in the grid), the item box with its cue, and the two drop-down
  // buttons with the panes they open.
  CHtmlStatic& StatusLabel() { return m_statusLabel; }
  CCueEdit& ItemBox() { return m_itemBox; }
  CDropDownButton& ViewsButton() { return m_viewsButton; }
  CDropDownButton& GroupButton() { return m_groupButton; }
  CViewsPaneDlg& ViewsPane() { return m_viewsPane; }
  CGroupTreeBar& GroupTree() { return m_groupTree; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnTimer(UINT_PTR id) override;
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy() override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  // WM_APP+1 reaches the window through its receiver slot; OnAppCommand acts
  // on it.
  LRESULT OnUiMessage(int code, void* data, CUiMessage* message) override {
    return OnAppCommand(code, data, message);
  }
  LRESULT OnAppCommand(int code, void* data, CUiMessage* message);
  INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;
  // A message of the window's own commands (a command, a close, the tray's
  // click) that was sent while the thread waits: posted again to run from
  // the window's own loop after the command that waits; false when it may
  // run now.
  bool RepostAfterWait(UINT msg, WPARAM wp, LPARAM lp);
  // A 0xA000 event or WM_APP+1 code that may not run now (inside a wait of
  // the thread, one that opens a window for a sender on another thread, a
  // hand-over's add while a box or dialog of a command disables the window)
  // is posted to run from the window's own loop (DeferredWork.h): true when
  // it was left so (the sender gets 0).
  bool LeavesEventForOwnLoop(int code);
  bool LeavesCommandForOwnLoop(int code, void* data);
  LRESULT HandleAppEvent(int code, LPARAM lp);

private:
  int Ask(const char* text, const char* caption, UINT type);
  // The end of the modal loop, for every road out: the window first stops
  // being the running copy that later starts hand their record to.
  void EndModalLoop();
  // True when the window was the running copy (its property withdrawn):
  // ReturnToLaterStarts gives it back, for an exit the user called off.
  bool WithdrawFromLaterStarts();
  void ReturnToLaterStarts(bool wasRunningCopy);
  // What the window took on for others and has not done yet (a hand-over's
  // add that its sender was told is taken, work left for the window's loop),
  // before the program ends: the adds are made, so that the exit's save
  // keeps them, and the rest is left or dropped (logged) as finish says.
  void FinishAcceptedWork(DeferredFinish finish);
  // Keeps what a file command did not do (it told the user) in the event
  // log, which outlives the message box.
  void LogNotDone(const AuctionFileResult& result);
  bool OnSysCommand(WPARAM wp, LPARAM lp);
  void OnStatusTimer();
  void StartStatusTimer();
  void LayoutSplitArea();
  RECT GetSplitRect() const;
  void ShowEventText(int code, const AppEventText* text);
  // What the INI store refused to change and has not yet said (a balloon,
  // or a message while the window is shown).
  void TellRefusedSettingsFiles();
  void RememberBalloonAnchor();
  void AddTypedAuction();
  void AddFromAddDialog();
  void MinimiseToTray();
  void RestoreFromTray();
  void SendGrid(int code, LPARAM value) const;
  void ApplyBrowserAvailability();
  void ShowBars();
  void OnCopyData(const COPYDATASTRUCT* data);
  void OnDropFiles(HANDLE drop);
  // The end of the Windows session (MainDlgSessionEnd.cpp): ending, the
  // process goes without this window's own end, so it saves first. A web
  // snipe exchange under way is finished first, in the time each of the
  // two messages leaves (MainWindowSeams::SessionEndExchangeWaitMs).
  void OnQueryEndSession();
  void OnEndSession(bool ending);
  // At start: a balloon when the last run ended without its final save.
  void ReportLastRunNotSaved();
  void OpenAddress(const std::string& address);
  void SetKeepAwake(int on);
  // The wake-up check's reads under one hold of lock #1 (the lock's wait,
  // or only when it is free now; false when not had) and what it does with
  // them after letting the lock go.
  struct BidsAhead;
  bool ReadBidsAhead(bool onlyIfFree, const CTime& localNow, BidsAhead* out);
  long ApplyWakeUp(int source, const BidsAhead& ahead, const CTime& now);
  void RunBackupCenter();
  void CreateBars();
  void CreatePanes();
  void CreateDropDownButtons();
  void CreateStatusAndBoxes();
  // A drop-down button that opens its pane itself (its click is no command).
  bool IsPaneButton(WORD id) const;
  void LayoutBars();
  void LogTrace(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

  // Pictures and image buttons (MainDlgPictures.cpp).
  static void LoadSharedImageLists();
  static void PrepareMenuStates(HMENU menu, UINT menuId);
  void CreateImageButtons();
  CImageButton m_imageButtons[7];
  CHandStatic m_compare;
  HBITMAP m_compareBitmap = nullptr;

  // Tray balloons of an auction (MainDlgBalloons.cpp): a click selects the
  // auction by its item number, kept when the balloon was shown.
public:
  CSystemTray::ClickAction MakeBalloonAction(const AppEventText* text);
  void OnBalloonClicked(DWORD serial);
  // Selects the auction of an item number kept for a while, or shows the
  // not-in-view popup for it; answers the look-up (AuctionKey.h): a number
  // that names no auction any more selects nothing and is logged.
  int ShowItemNearGrid(const char* itemNumber);
  DWORD GetBalloonSerial() const { return m_balloonSerial; }
  // The item details pane (MainDlgDetailPane.cpp), second pane 1352.
  CAuctionPanelDlg* DetailPane() { return m_detailPane.get(); }

private:
  std::string m_balloonItem;
  DWORD m_balloonSerial = 0;
  void CreateDetailPane();
  HWND DetailPaneWindow() const;
  int DetailPaneHeight() const;
  void ShowSelectionInDetailPane(const CObjectList& selection);
  std::unique_ptr<CAuctionPanelDlg> m_detailPane;

  HICON m_icon = nullptr;
  HFONT m_appFont = nullptr;
  HCURSOR m_handCursor = nullptr;
  CWakeUp m_wakeUp;
  // The powercfg commands that allow wake timers, run beside the start:
  // nothing waits for them.
  CWakeTimersRun m_wakeTimers;
  CAuctionGridCtrl m_gridCtrl;
  CLogPaneDlg m_logPane;
  CPaneSplitter m_splitter;
  CViewsPaneDlg m_viewsPane;
  CGroupTreeBar m_groupTree;
  // Each pane draws the face of the button that opens it.
  CDropDownButton m_viewsButton;
  CDropDownButton m_groupButton;
  CHtmlStatic m_statusLabel;
  std::string m_noticedNumber;  // the status link's auction
  CCueEdit m_itemBox;
  CSearchEdit m_searchEdit;
  CSystemTray m_tray;
  int m_trayCreated = 0;
  int m_forwardingView = 0;
  CCallbackDropTarget m_dropTarget;
  HWND m_grid = nullptr;
  CMainBars m_bars;

  int m_initialised = 0;
  int m_coreStarted = 0;  // the core's Start succeeded: Shutdown is due at the end
  int m_closing = 0;
  // The window's modal loop has been told to end (by any road out).
  bool m_loopEnding = false;
  // The Windows session ends: nothing may be asked or shown any more.
  bool m_sessionEnding = false;
  UINT_PTR m_timerId = 0;
  unsigned m_ticks = 0;
  // The status line's clock text as last read: kept while the clock is busy.
  char m_clockText[256] = {};
  bool m_wakeCheckDue = false;
  bool m_viewCountsDue = false;
  int m_currentGroup = 0;
  const COPYDATASTRUCT* m_startupRecord = nullptr;
  int m_deletedView = 0;
  int m_lastCountGroup = 0;
  int m_browserState = -1;
  int m_minimizeAtStart = 0;
  int m_secondSel = 1351;
  int m_keepAwake = 0;
  CTime m_startTime;
  POINT m_balloonAnchor = {0, 0};
  char m_nextBidItem[32] = {};

  // Program update: the checks, the download and the news label
  // (MainDlgUpdate.cpp).
public:
  int CheckForUpdates(int interactive, int reserved);
  int DownloadUpdate(const UpdateManifest& manifest, int flag);
  CUpdateChecker& UpdateChecker() { return m_updateChecker; }
  const std::string& GetNewsText() const { return m_newsText; }
  const std::string& GetNewsTip() const { return m_newsTip; }

  // An interactive check or the download runs (off the window's thread).
  bool IsUpdateWorkRunning() const;

private:
  struct UpdateRead;
  LRESULT OnUpdateEvent(LPARAM lp);
  void ShowUpdateNews(const UpdateManifest& manifest);
  void FinishUpdateCheck();
  void FinishDownload();
  CHtmlStatic m_newsLabel;
  std::string m_newsText;
  std::string m_newsTip;
  CUpdateChecker m_updateChecker;
  CBackgroundTask m_updateTask;
  std::shared_ptr<UpdateRead> m_updateRead;
  std::unique_ptr<CUpdateDownload> m_download;

  // Web snipe synchronisation (MainDlgWebSync.cpp): the server's snipes are
  // read off the window's thread (event 716 when they are in).
public:
  void RunWebSync();
  bool IsWebSyncReading() const { return m_webSyncRead != nullptr; }
  // Whether a network call of this window runs: the cursor says so.
  bool IsBackgroundCallRunning() const { return IsUpdateWorkRunning() || IsWebSyncReading(); }

private:
  struct WebSyncRead;
  void ShowWebSyncDialog();
  CBackgroundTask m_webSyncTask;
  std::shared_ptr<WebSyncRead> m_webSyncRead;
  // The synchronise dialog while it is open (it is modal: the end of the
  // session comes to this window through its loop).
  CWebSyncDlg* m_webSyncDialog = nullptr;

  // The integrated browser pane (MainDlgBrowser.cpp): null until it is
  // first asked for, and for good when the platform cannot show pages.
public:
  CBrowserPage* GetBrowserPage() const { return m_browserPage.get(); }
  // The pane, made now when it is not there yet; null when it cannot be.
  CBrowserPage* EnsureBrowserPane();
  // Whether the pane exists or has not yet failed to be made.
  bool IsBrowserAvailable() const;

private:
  void InstallBrowserHook();
  std::unique_ptr<CBrowserPage> m_browserPage;
  int m_browserUnavailable = 0;
};

// The file kind of a File > Import command (1-6), 0 for another command.
int FileImportKindOf(UINT command);

// The main window and the auction grid of the program, published during the
// main window's initialisation (null before and after).
CMainDlg* GetMainDlg();
HWND GetAuctionGridWindow();
