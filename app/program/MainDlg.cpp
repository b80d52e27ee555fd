// The main window's life: construction, initialisation with the core's
// start, the start-up sequence, the second pane, the status timer, the
// system commands and the ending.
#include "app/program/MainDlg.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/program/CompositionRoot.h"
#include "app/grid/GridColumns.h"
#include "app/groups/GroupWindowServices.h"
#include "app/program/MainApp.h"
#include "app/program/TestStartSeams.h"
#include "auctions/AuctionFile.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionList.h"
#include "auctions/BidGroup.h"
#include "auctions/BidGroupList.h"
#include "core/AppCore.h"
#include "controls/dialogs/WindowHelpers.h"
#include "controls/dialogs/WarningDlg.h"
#include "core/DocumentCommands.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "settings/SettingsSaveNotice.h"
#include "system/SystemCommands.h"
#include "base/AppEvent.h"
#include "base/EventLog.h"
#include "base/LockCapabilities.h"
#include "base/LogEntry.h"
#include "base/SafeText.h"
#include "base/StartupTrace.h"
#include "base/SyncObjects.h"
#include "framework/UiWaitGuard.h"

namespace {
CMainDlg* g_mainDlg = nullptr;
HWND g_gridWindow = nullptr;

constexpr char kViewSection[] = "Views\\MainViewFree";
constexpr UINT kAboutCommand = 256;

DWORD AcceptText(HWND, IDataObject* data, DWORD, int, int) {
  FORMATETC format = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  return data != nullptr && data->QueryGetData(&format) == S_OK ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

// Dropped text is offered as an auction: an item number or an item page
// address is added, anything else is refused by the add service.
DWORD DropText(HWND, IDataObject* data, DWORD, int, int) {
  if (data == nullptr || g_mainDlg == nullptr) return DROPEFFECT_NONE;
  FORMATETC format = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  if (data->GetData(&format, &medium) != S_OK) return DROPEFFECT_NONE;
  std::string text;
  if (const auto* locked = static_cast<const char*>(::GlobalLock(medium.hGlobal)); locked != nullptr) {
    const SIZE_T size = ::GlobalSize(medium.hGlobal);
    text.assign(locked, strnlen(locked, size));
    ::GlobalUnlock(medium.hGlobal);
  }
  ::ReleaseStgMedium(&medium);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A busy add has told the user why; the drop then took nothing.
  const AuctionAddResult added =
      GetAppCore().AddAuctionByNumber(text.c_str(), g_mainDlg->GetCurrentGroup(), 1);
  return added.Done() ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}
}  // namespace

CMainDlg* GetMainDlg() {
  return g_mainDlg;
}

HWND GetAuctionGridWindow() {
  return g_gridWindow;
}

CMainDlg::CMainDlg() : CBaseDialog(IDD_MAIN) {
  m_icon = ::LoadIconA(GetResourceInstance(), MAKEINTRESOURCEA(IDI_MAIN));
  LoadSharedImageLists();
  m_startTime = CTime::GetCurrentTime();
}

CMainDlg::~CMainDlg() {
  if (m_appFont != nullptr) ::DeleteObject(m_appFont);
  if (m_compareBitmap != nullptr) ::DeleteObject(m_compareBitmap);
  if (g_mainDlg == this) {
    g_mainDlg = nullptr;
    g_gridWindow = nullptr;
  }
}

int CMainDlg::Ask(const char* text, const char* caption, UINT type) {
  const CModalOpening opening("the main window's message box");
  if (Seams.MessageBox) return Seams.MessageBox(m_hWnd, text, caption, type);
  return ::MessageBoxA(m_hWnd, text, caption, type);
}

void CMainDlg::LogNotDone(const AuctionFileResult& result) {
  if (!result.Message().empty()) LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "%s", result.Message().c_str());
}

void CMainDlg::SendGrid(int code, LPARAM value) const {
  if (m_grid != nullptr) ::SendMessageA(m_grid, WM_GRID_COMMAND, static_cast<WPARAM>(code), value);
}

bool CMainDlg::OnInitDialog() {
  StartupMark("main window: initialising");
  CBaseDialog::OnInitDialog();
  g_mainDlg = this;
  g_gridWindow = m_grid;
  if (Seams.StartEngineThreads) {
    // Without a notification area the program still runs: minimising then
    // keeps the window on the taskbar.
    m_trayCreated = m_tray.Create(m_hWnd, WM_TRAY_NOTIFY, "Tarnwick Free", m_icon, IDM_TRAY, FALSE, nullptr,
                                  nullptr, 0, 10)
                        ? 1
                        : 0;
    if (m_trayCreated) m_tray.SetMenuDefaultItem(ID_CMD_TRAY_OPEN, FALSE);
  }
  SetMainWindowHandle(m_hWnd);
  // Later starts look whether this copy answers while it has no property.
  if (CMainApp* app = GetMainApp()) app->PublishMainWindow(m_hWnd);
  m_handCursor = ::LoadCursorA(GetResourceInstance(), MAKEINTRESOURCEA(IDC_HAND_CURSOR));
  if (m_handCursor == nullptr) m_handCursor = ::LoadCursorA(nullptr, IDC_HAND);

  if (auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0)); font != nullptr) {
    LOGFONTA lf = {};
    if (::GetObjectA(font, sizeof(lf), &lf) != 0) {
      SafeFormat(lf.lfFaceName, sizeof(lf.lfFaceName), "%s", "Tahoma");
      m_appFont = ::CreateFontIndirectA(&lf);
    }
  }
  m_dropTarget.onEnter = &AcceptText;
  m_dropTarget.onOver = &AcceptText;
  m_dropTarget.onDrop = &DropText;
  m_dropTarget.Register(m_hWnd);
  if (Seams.StartEngineThreads) m_wakeTimers.Start();
  StartupMark("main window: font, drop target, wake timers started");

  CreatePanes();
  StartupMark("main window: panes made");
  // The grid's column set loads and saves with the settings object only once
  // it is registered there: before the core's start loads the settings.
  GetGridColumnSet();
  const int coreError = GetAppCore().Start(m_hWnd, m_logPane.m_hWnd, m_grid);
  if (coreError != 0) {
    // Without its locks and events nothing would work, and a save at the
    // end would write an empty list over the user's file: say what failed
    // and end without touching anything stored.
    ReportFailedStart(coreError);
    EndDialog(-1);
    return false;
  }
  m_coreStarted = 1;
  StartupMark("main window: core started");
  m_secondSel = GetProfileIntEx(kViewSection, "SecondSel", 1351);
  if (GetProfileIntEx("Options\\General", "AutoUpdateOnStart", 0) != 0)
    PostMessage(WM_APP_EVENT, kEventUpdateCheck, 0);

  if (HMENU system = ::GetSystemMenu(m_hWnd, FALSE); system != nullptr) {
    char about[128] = {};
    ::LoadStringA(GetResourceInstance(), IDS_ABOUT_ITEM, about, sizeof(about));
    if (about[0] != '\0') {
      ::AppendMenuA(system, MF_SEPARATOR, 0, nullptr);
      ::AppendMenuA(system, MF_STRING, kAboutCommand, about);
    }
  }
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));

  RECT window = {};
  ::GetWindowRect(m_hWnd, &window);
  const POINT minimum = {window.right - window.left, (window.bottom - window.top) / 2};
  SetMinTrackSize(&minimum);
  StartupMark("main window: system menu, icons");
  if (m_gridCtrl.m_hWnd != nullptr) {
    m_gridCtrl.InitAuctionGrid(m_hWnd, DetailPaneWindow(), &GetAuctionList());
    m_searchEdit.SetGrid(&m_gridCtrl);
    m_searchEdit.Attach(GetDlgItem(IDC_MAIN_SEARCH));
  }
  CreateDropDownButtons();
  CreateStatusAndBoxes();
  StartupMark("main window: grid initialised, drop-down panes made");

  if (m_toolTip.Create(m_hWnd, 0)) {
    m_toolTip.Activate(TRUE);
    m_toolTip.SetMaxTipWidth(400);
    TOOLINFOA tool = {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(IDC_MAIN_CLOCK));
    tool.lpszText = const_cast<char*>("eBay time | auction refresh countdown");
    m_toolTip.AddTool(tool);
  }
  StartupMark("main window: tooltip control made");
  CreateBars();
  StartupMark("main window: tooltips, image buttons and bars made");

  AddAnchor(IDC_MAIN_MORE, AnchorTopRight);
  AddAnchor(IDC_MAIN_MENU_BAR, AnchorTopLeft, AnchorTopLeft);
  AddAnchor(IDC_MAIN_TOOLBAR, AnchorTopLeft, AnchorTopLeft);
  // The picture button, the top pane bar and the compare picture stand at
  // the right end of the views row: they keep to the right edge.
  for (int id : {IDC_MAIN_PICTURES, IDC_MAIN_PANE_BAR_TOP, IDC_MAIN_COMPARE}) AddAnchor(id, AnchorTopRight);
  AddAnchor(IDC_MAIN_PANE_BAR_BOTTOM, AnchorBottomLeft);
  AddAnchor(IDC_MAIN_CLOCK, AnchorBottomRight);
  AddAnchor(IDC_MAIN_STATUS, AnchorBottomLeft, AnchorBottomRight);
  AddAnchor(IDC_MAIN_CAPTION, AnchorTopLeft, AnchorTopRight);
  for (int id : {IDC_MAIN_ITEM_BOX, IDC_MAIN_ADD_MENU, IDC_MAIN_ADD, IDC_MAIN_ADD_LABEL, IDC_MAIN_SEARCH,
                 IDC_MAIN_FIND, IDC_MAIN_FIND_OPTIONS, IDC_MAIN_CLEAR_FIND})
    AddAnchor(id, AnchorTopRight);
  AddAnchor(IDC_MAIN_GROUP_BUTTON, AnchorTopLeft);
  AddAnchor(IDC_MAIN_GROUP_LABEL, AnchorTopLeft);
  AddAnchor(IDC_MAIN_NEWS, AnchorTopLeft, AnchorTopRight);

  // The splitter: grid above, the second pane below, between the compare
  // picture and the status line.
  if (m_grid != nullptr && m_logPane.m_hWnd != nullptr) {
    const RECT area = GetSplitRect();
    m_splitter.Create(CPaneSplitter::kSplitHorizontal, WS_VISIBLE, area, m_hWnd, IDC_MAIN_SPLITTER, m_grid,
                      m_logPane.m_hWnd, 120, 40);
    const int detailHeight = DetailPaneHeight();
    m_splitter.SetBottomHeight(0, detailHeight * 2 / 3);
    m_splitter.SetBottomHeight(1, -1);
    m_splitter.SetBottomHeight(2, detailHeight);
    m_splitter.LoadBottomHeights();
    LayoutSplitArea();
  }
  StartupMark("main window: anchors and splitter");
  ::ShowWindow(GetDlgItem(IDC_MAIN_MORE), SW_HIDE);
  ::EnableWindow(GetDlgItem(IDC_MAIN_MORE), FALSE);
  m_initialised = 1;
  // The group the pane kept from the last run is the grid's group too.
  if (m_groupTree.m_hWnd != nullptr) m_currentGroup = m_groupTree.GetSelectedGroup();
  if (m_viewsPane.m_hWnd != nullptr) m_viewsPane.SendViewSelection(m_currentGroup, 0, 0);
  UpdateViewCounts(nullptr, 1);
  // The log pane starts as the splitter's bottom pane; it is shown when it is
  // the chosen one, else the chosen pane replaces it (or none is shown).
  ShowSecondPane(m_secondSel, m_secondSel == 1350 ? 1 : 0);
  ShowBars();
  StartupMark("main window: views counted, second pane shown");

  LoadPlacement(kViewSection, "Size", 0, m_minimizeAtStart ? SW_SHOWMINIMIZED : -1);
  StartupMark("main window: placement restored");
  PostMessage(WM_SYSCOMMAND, m_minimizeAtStart ? SC_MINIMIZE : SC_RESTORE, 0);
  if (Seams.StartEngineThreads) GetAppCore().StartCycleThread();
  PostMessage(WM_APP_EVENT, kEventStartup, 0);
  ::SetFocus(m_grid != nullptr ? m_grid : GetDlgItem(IDC_MAIN_ITEM_BOX));
  RememberBalloonAnchor();
  StartupMark("main window: initialised");
  return false;
}

void CMainDlg::ReportFailedStart(int error) {
  const std::string& what = GetSyncObjects().GetCreateError();
  char text[768];
  if (!what.empty())
    SafeFormat(text, sizeof(text), "Tarnwick could not start: %s. The program ends.", what.c_str());
  else
    SafeFormat(text, sizeof(text), "Tarnwick could not start (error %d). The program ends.", error);
  LogEventText(kLogSystem, 0, nullptr, -1, 0, 0, text);
  Ask(text, "Tarnwick", MB_OK | MB_ICONERROR);
}

void CMainDlg::RememberBalloonAnchor() {
  RECT box = {};
  if (::GetWindowRect(GetDlgItem(IDC_MAIN_ITEM_BOX), &box)) m_balloonAnchor = {box.left - 100, box.bottom};
}

void CMainDlg::StartStatusTimer() {
  ::KillTimer(m_hWnd, 0);
  m_timerId = ::SetTimer(m_hWnd, 0, 1000, nullptr);
}

void CMainDlg::RunStartupSequence() {
  StartupMark("start-up sequence");
  // Later starts find this copy by the property and hand their record to
  // its window: set once the window has been shown and its modal loop runs
  // (this notice is the loop's first), so that a later start's bounded
  // hand-over does not wait on a first showing that a busy machine makes
  // long, and give up on it.
  if (GetStartupAtom() != 0 && !m_closing)
    ::SetPropA(m_hWnd, MAKEINTATOM(GetStartupAtom()), reinterpret_cast<HANDLE>(static_cast<INT_PTR>(8)));
  StartStatusTimer();
  CWinApp* app = GetApp();
  if (app != nullptr && app->GetProfileInt("Options\\General", "FirstRun", 0) == 0) {
    if (Seams.RunWizard) Seams.RunWizard(m_hWnd);
    // The program was closed while the guide was up: nothing more opens.
    if (m_closing) return;
    if (CMainApp::GetRegistryProfileInt("Options", "UID", 0) != 0) {
      if (Seams.RunImportOldSettings) Seams.RunImportOldSettings(m_hWnd);
    } else if (Seams.RunOptions) {
      Seams.RunOptions(m_hWnd, 2);
      GetAuctionList().CheckRefreshSettings();
    }
    if (m_closing) return;
    const std::string last = CMainApp::GetRegistryProfileString("Options\\General", "LastFileName", "");
    if (!last.empty() && last.size() < MAX_PATH) {
      // The last file's content under the current name, and only into an
      // empty list: one switch, so that no save comes between the two
      // changes of the name and nothing is added between the count and
      // the load. Not skipped when another thread holds the file: it waits
      // until it is free, the window alive meanwhile.
      AuctionFileResult loaded = 0;
      bool countBusy = false;
      {
        CAuctionFileSwitch gate("the first run's load", 1, GateWait::kUntilFree);
        if (gate.Held()) {
          // A count that was not had is not 0: the list may hold auctions.
          bool empty = false;
          {
            const CDataLockHold hold;
            countBusy = !hold.Held();
            if (hold.Held()) empty = GetAuctionList().GetCount() == 0;
          }
          if (empty) {
            CAuctionFile& file = GetAuctionFile();
            const std::string current = file.GetFileName();
            file.SetFileName(last.c_str());
            loaded = file.LoadFile(0, 1);
            file.SetFileName(current.c_str());
          }
        }
      }
      // Told once the gate is open again: the other threads do not wait
      // for the user's OK.
      if (countBusy || loaded.NotCleared())
        Ask(("The auctions of " + last +
             " were not loaded: the auction data were busy. Open it with File Open.")
                .c_str(),
            "Tarnwick", MB_OK | MB_ICONWARNING);
    }
    ApplyBrowserAvailability();
    // The wizard sets the mark; without one in this build the first run is
    // still over once it has been offered.
    if (app->GetProfileInt("Options\\General", "FirstRun", 0) == 0)
      app->WriteProfileInt("Options\\General", "FirstRun", 1);
  }
  if (m_startupRecord != nullptr && m_startupRecord->cbData == InstanceMessage::kSize &&
      m_startupRecord->lpData != nullptr) {
    auto* record = new InstanceMessage;
    std::memcpy(record, m_startupRecord->lpData, sizeof(*record));
    AddFromInstanceMessage(record);
  }
  ReportLastRunNotSaved();
  WriteHookCensusWhenAsked(Seams);
}

void CMainDlg::ApplyBrowserAvailability() {
  const int available = IsBrowserAvailable() ? 1 : 0;
  if (available == m_browserState) return;
  m_browserState = available;
  m_bars.Enable(kBarPaneTop, ID_CMD_PANE_BROWSER, available != 0);
  m_bars.Enable(kBarPaneBottom, ID_CMD_PANE_BROWSER, available != 0);
}

HWND CMainDlg::GetPaneWindow(int paneId, int fallback) {
  switch (paneId) {
    case 1350: return m_logPane.m_hWnd;
    case 1351: return m_browserPage != nullptr ? m_browserPage->m_hWnd : nullptr;
    case 1352: return DetailPaneWindow();
    default:
      if (!fallback) return nullptr;
      m_secondSel = 1350;
      return m_logPane.m_hWnd;
  }
}

int CMainDlg::ShowSecondPane(int paneId, int force) {
  m_secondSel = paneId;
  HWND pane = GetPaneWindow(paneId, 0);
  int shown = 0;
  if (pane == nullptr || m_splitter.m_hWnd == nullptr) {
    if (m_splitter.m_hWnd != nullptr) m_splitter.HideBottomPane();
    m_secondSel = 0;
  } else {
    shown = m_splitter.SetBottomPane(pane, force ? 0 : 1, paneId - 1350);
    if (!shown) m_secondSel = 0;
  }
  for (int bar : {kBarPaneTop, kBarPaneBottom})
    for (UINT id : {1350u, 1351u, 1352u}) m_bars.Check(bar, id, m_secondSel == static_cast<int>(id));
  if (m_grid != nullptr) ::PostMessageA(m_grid, WM_GRID_COMMAND, kGridSecondPane, -1);
  return shown;
}

void CMainDlg::CreatePanes() {
  if (m_grid == nullptr) {
    RECT area = GetSplitRect();
    if (m_gridCtrl.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, area, m_hWnd, IDC_MAIN_GRID))
      m_grid = m_gridCtrl.m_hWnd;
  }
  g_gridWindow = m_grid;
  if (m_grid != nullptr && m_grid == m_gridCtrl.m_hWnd) SetAuctionGrid(&m_gridCtrl);
  GetGroupWindowServices().GridWindow = m_grid;
  StartupMark("main window: grid made");
  m_logPane.SetWindows(m_grid, m_hWnd);
  m_logPane.CreatePane(m_hWnd);
  StartupMark("main window: event log pane made");
  CreateDetailPane();
  // The browser pane itself is made when it is first shown.
  InstallBrowserHook();
}

RECT CMainDlg::GetSplitRect() const {
  RECT client = {};
  ::GetClientRect(m_hWnd, &client);
  RECT top = {}, bottom = {};
  ::GetWindowRect(GetDlgItem(IDC_MAIN_COMPARE), &top);
  ::GetWindowRect(GetDlgItem(IDC_MAIN_STATUS), &bottom);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&top), 2);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&bottom), 2);
  RECT area = {client.left + 3, top.bottom + 2, client.right - 3, bottom.top - 2};
  if (area.bottom < area.top) area.bottom = area.top;
  return area;
}

void CMainDlg::LayoutSplitArea() {
  const RECT area = GetSplitRect();
  HWND target = m_splitter.m_hWnd != nullptr ? m_splitter.m_hWnd : m_grid;
  if (target == nullptr) return;
  ::MoveWindow(target, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
  if (m_splitter.m_hWnd != nullptr) m_splitter.RecalcLayout();
}

void CMainDlg::UpdateViewCounts(const void* record, int groupTree) {
  if (!m_initialised) return;
  const int group = record != nullptr ? static_cast<const ViewRecord*>(record)->GroupId : m_currentGroup;
  CObjectList auctions(false);
  GetAuctionList().CollectAuctions(auctions, 65535, group, 0, nullptr, nullptr, nullptr);
  m_lastCountGroup = group;
  if (groupTree && group > 0 && m_groupTree.m_hWnd != nullptr && m_groupTree.GetSelectedGroup() == group) {
    // The group button's count follows the adds and deletes.
    UpdateBidGroupCounts();
    const CUiBidGroups groups = ReadBidGroupsOnUiThread();
    if (const CBidGroup* selected = groups.FindGroup(group)) m_groupTree.UpdateCount(selected->AuctionCount);
  }
  if (m_viewsPane.m_hWnd != nullptr) m_viewsPane.UpdateViewCounts(auctions);
}

int CMainDlg::IsMainWindowShown() {
  if (GetAppSettings().HideMainIcon)
    return m_trayCreated ? (m_tray.IsMainWindowVisible() ? 1 : 0) : (::IsWindowVisible(m_hWnd) ? 1 : 0);
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof(wp);
  ::GetWindowPlacement(m_hWnd, &wp);
  return (wp.showCmd != 0 && wp.showCmd != SW_MINIMIZE && wp.showCmd != SW_SHOWMINIMIZED) ? 1 : 0;
}

int CMainDlg::ConfirmExit() {
  CAppSettings& settings = GetAppSettings();
  if (settings.AlertOnExit) {
    CObjectList pending(false);
    GetAuctionList().CollectAuctions(pending, 33, -1, 0, nullptr, nullptr, nullptr);
    if (pending.GetSize() > 0) {
      char text[256] = {};
      ::LoadStringA(GetResourceInstance(), IDS_EXIT_PENDING, text, sizeof(text));
      int showAgain = settings.AlertOnExit;
      int answer;
      if (Seams.MessageBox) {
        answer = Seams.MessageBox(m_hWnd, text, "Warning", MB_YESNO | MB_ICONWARNING);
      } else {
        CWarningDlg warning(text, &showAgain, m_hWnd);
        answer = static_cast<int>(warning.DoModal());
      }
      if (answer != IDYES) return 0;
      settings.AlertOnExit = showAgain;
    }
  }
  WriteProfileIntEx("Views\\Messages", "AlertOnExit", settings.AlertOnExit);
  return 1;
}

void CMainDlg::CloseProgram() {
  WithdrawFromLaterStarts();
  // Every dialog of this thread goes first, nested ones included (a dialog
  // opened from a dialog is not owned by this window), so that every modal
  // loop above the main window's can end.
  CloseOpenDialogs(m_hWnd);
  EndModalLoop();
}

bool CMainDlg::WithdrawFromLaterStarts() {
  m_closing = 1;
  // A later start finds the running copy by the property: from here on it
  // waits for this copy to give its name back and runs as the next one,
  // instead of handing its record to a copy that is ending. That this copy
  // is ending, not hanging, it reads from the published state, which stays
  // so until the process ends (or the exit is called off).
  if (CMainApp* app = GetMainApp()) app->PublishEnding(true);
  // Nor is a retried settings save told over the exit's question.
  HoldSettingsNotices(true);
  if (GetStartupAtom() == 0 || m_hWnd == nullptr) return false;
  return ::RemovePropA(m_hWnd, MAKEINTATOM(GetStartupAtom())) != nullptr;
}

void CMainDlg::ReturnToLaterStarts(bool wasRunningCopy) {
  // Not when another road out (another program's close, the end of a
  // session) ended the loop meanwhile.
  if (m_loopEnding) return;
  m_closing = 0;
  if (CMainApp* app = GetMainApp()) app->PublishEnding(false);
  HoldSettingsNotices(false);
  // A later start that waited meanwhile finds this copy again.
  if (wasRunningCopy)
    ::SetPropA(m_hWnd, MAKEINTATOM(GetStartupAtom()), reinterpret_cast<HANDLE>(static_cast<INT_PTR>(8)));
}

void CMainDlg::EndModalLoop() {
  m_loopEnding = true;
  WithdrawFromLaterStarts();
  // The save at the end (Shutdown's) keeps what is added here.
  FinishAcceptedWork(DeferredFinish::kEnd);
  CBaseDialog::OnCancel();
}

void CMainDlg::ExitWithConfirmation() {
  // From the question on, a later start's record waits for the copy after
  // this one: a hand-over taken now could be lost with the exit.
  const bool wasClosing = m_closing != 0;
  const bool wasRunningCopy = WithdrawFromLaterStarts();
  if (ConfirmExit()) {
    // What was taken before goes into the exit's save.
    FinishAcceptedWork(DeferredFinish::kRunDue);
    if (SaveAuctionsOrAsk(1)) {
      CloseProgram();
      return;
    }
  }
  if (!wasClosing) ReturnToLaterStarts(wasRunningCopy);
}

void CMainDlg::OnOK() {
  HWND focus = ::GetFocus();
  if (focus == GetDlgItem(IDC_MAIN_ITEM_BOX))
    RunCommand(ID_CMD_ADD);
  else if (focus == GetDlgItem(IDC_MAIN_SEARCH))
    RunCommand(ID_CMD_FIND);
}

void CMainDlg::OnCancel() {
  SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void CMainDlg::MinimiseToTray() {
  if (m_trayCreated) {
    m_tray.MinimiseToTray(m_hWnd);
    return;
  }
  if (GetAppSettings().HideMainIcon)
    ::ShowWindow(m_hWnd, SW_HIDE);
  else
    ::ShowWindow(m_hWnd, SW_MINIMIZE);
}

void CMainDlg::RestoreFromTray() {
  if (IsMainWindowShown()) return;
  if (m_trayCreated) {
    m_tray.MaximiseFromTray(m_hWnd);
    return;
  }
  ::ShowWindow(m_hWnd, SW_SHOW);
  ::ShowWindow(m_hWnd, SW_RESTORE);
  ::SetForegroundWindow(m_hWnd);
}

bool CMainDlg::OnSysCommand(WPARAM wp, LPARAM lp) {
  (void)lp;
  const UINT command = static_cast<UINT>(wp & 0xFFF0);
  if (command == kAboutCommand) {
    RunCommand(ID_CMD_ABOUT);
    return true;
  }
  if (!m_initialised) return false;
  if (command == SC_MINIMIZE) {
    if (!m_closing) MinimiseToTray();
    return true;
  }
  if (command == SC_CLOSE) {
    if (GetAppSettings().MinimizeOnClose == 0)
      ExitWithConfirmation();
    else
      MinimiseToTray();
    return true;
  }
  return false;
}

void CMainDlg::OnStatusTimer() {
  ++m_ticks;
  if (m_ticks % 2 == 0) SendGrid(kGridRedrawTimes, 0);
  char text[256] = {};
  switch (FormatClockStatus(m_clockText, sizeof(m_clockText))) {
    case ClockStatusRead::kWritten: break;
    // Another thread holds the clock: the last text stays, and the next
    // tick reads the clock again.
    case ClockStatusRead::kBusy: break;
  }
  char countdown[33] = {};
  GetAuctionList().FormatCountdown(m_currentGroup, countdown, sizeof(countdown));
  SafeAppend(text, m_clockText, sizeof(text));
  SafeAppend(text, " | ", sizeof(text));
  SafeAppend(text, countdown, sizeof(text));
  SetDlgItemText(IDC_MAIN_CLOCK, text);
  RunDueSteps();
}

void CMainDlg::RunDueSteps() {
  if (m_wakeCheckDue && CheckWakeUpIfFree() == WakeCheck::kDone) m_wakeCheckDue = false;
  // The counts take lock #5 before lock #1 (the bid groups' counts).
  if (m_viewCountsDue && TryLockSettingsNow()) {
    if (TryLockDataNow()) {
      m_viewCountsDue = false;
      UpdateViewCounts(nullptr, 1);
      UnlockData();
    }
    UnlockSettings();
  }
}

bool CMainDlg::OnTimer(UINT_PTR id) {
  (void)id;
  OnStatusTimer();
  return true;
}

std::string CMainDlg::GetStatusText() const {
  char text[1024] = {};
  ::GetDlgItemTextA(m_hWnd, IDC_MAIN_STATUS, text, sizeof(text));
  return text;
}

void CMainDlg::OnDestroy() {
  WriteProfileIntEx(kViewSection, "SecondSel", m_secondSel);
  if (m_trayCreated) m_tray.RemoveIcon();
  ::KillTimer(m_hWnd, 0);
  m_timerId = 0;
  m_wakeUp.Cancel(0, 1);
  SetKeepAwake(0);
  HoldEndForTest();
  if (m_coreStarted) GetAppCore().Shutdown();
  m_coreStarted = 0;
  // Commands still running hold up the end a bounded while at most.
  m_wakeTimers.Finish(CWakeTimersRun::kExitWaitMs);
  // What the joins above left for the loop that has ended is dropped, each
  // logged.
  FinishAcceptedWork(DeferredFinish::kDropAll);
  m_dropTarget.Revoke();
  if (GetStartupAtom() != 0) ::RemovePropA(m_hWnd, MAKEINTATOM(GetStartupAtom()));
  if (CMainApp* app = GetMainApp()) app->PublishMainWindow(nullptr);
  SetMainWindowHandle(nullptr);
  if (GetGroupWindowServices().GridWindow == m_grid) GetGroupWindowServices().GridWindow = nullptr;
  CBaseDialog::OnDestroy();
  if (g_mainDlg == this) {
    g_mainDlg = nullptr;
    g_gridWindow = nullptr;
  }
}

bool CMainDlg::PreTranslateMessage(MSG* msg) {
  // The mouse's back and forward buttons, and Alt+Left/Right, page the
  // browser pane while it is the one shown.
  if (m_secondSel == 1351 && m_browserPage != nullptr && m_browserPage->m_hWnd != nullptr) {
    int code = 0;
    if (msg->message == WM_XBUTTONDOWN)
      code = GET_XBUTTON_WPARAM(msg->wParam) == XBUTTON1 ? kBrowserBack : kBrowserForward;
    else if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_LEFT)
      code = kBrowserBack;
    else if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_RIGHT)
      code = kBrowserForward;
    if (code != 0) {
      PostUiMessage(m_browserPage->m_hWnd, code, nullptr, 0);
      return true;
    }
  }
  return CBaseDialog::PreTranslateMessage(msg);
}

INT_PTR CMainDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
  // A command or close sent while the thread waits (by another program):
  // no second command starts inside the one that waits. A control's
  // notice (a command with its window) is no command of the user's.
  const bool command = (msg == WM_COMMAND && lp == 0) || msg == WM_SYSCOMMAND || msg == WM_CLOSE;
  if (command && RepostAfterWait(msg, wp, lp)) return TRUE;
  if (msg == WM_POWERBROADCAST) {
    bool denied = false;
    OnPowerBroadcast(wp, lp, &denied);
    if (denied) {
      ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, BROADCAST_QUERY_DENY);
      return TRUE;
    }
  }
  return CBaseDialog::DialogProc(msg, wp, lp);
}
