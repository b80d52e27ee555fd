// What the main window does with the notices of other threads and windows:
// the 0xA000 events, the WM_APP+1 messages, the hand-over of a second start,
// dropped files and the registered message.
#include "framework/Win.h"

#include <shellapi.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "app/program/DeferredWork.h"
#include "app/program/HandOver.h"
#include "app/program/MainApp.h"
#include "app/program/MainDlg.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionSelection.h"
#include "auctions/BidGroup.h"
#include "auctions/BidGroupList.h"
#include "auctions/InstanceMessage.h"
#include "core/AppCore.h"
#include "app/program/ShutdownDlg.h"
#include "app/program/TestStartSeams.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "base/LockSwitch.h"
#include "base/EventLog.h"
#include "base/MarkupText.h"
#include "base/SafeText.h"
#include "framework/UiWaitGuard.h"

namespace {
constexpr int kStatusNew = 1;
}  // namespace

bool CMainDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == GetExternalMessage() && msg != 0) {
    if (wp == kExternalClose && !RepostAfterWait(msg, wp, lp)) CloseProgram();
    *result = 0;
    return true;
  }
  if (msg == GetHoldDataLockMessage() && msg != 0) {
    *result = HoldDataLockForTest(wp);
    return true;
  }
  if (msg == GetHoldAuctionFileMessage() && msg != 0) {
    *result = HoldAuctionFileForTest(wp);
    return true;
  }
  if (msg == GetHoldEndMessage() && msg != 0) {
    *result = SetEndHoldForTest(wp);
    return true;
  }
  switch (msg) {
    case WM_APP_EVENT: *result = OnAppEvent(static_cast<int>(wp), lp); return true;
    case WM_COPYDATA:
      // An ending copy takes nothing more: 0 tells the later start to wait
      // for the copy that comes after it.
      if (m_closing) {
        *result = 0;
        return true;
      }
      if (lp != 0) OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lp));
      *result = 1;
      return true;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HANDLE>(wp)); return true;
    case WM_QUERYENDSESSION:
      OnQueryEndSession();
      *result = TRUE;
      return true;
    case WM_ENDSESSION:
      OnEndSession(wp != 0);
      *result = 0;
      return true;
    case WM_SETCURSOR:
      // Still usable while a network call of its own runs, and saying so.
      if (!IsBackgroundCallRunning()) return false;
      ::SetCursor(::LoadCursorA(nullptr, IDC_APPSTARTING));
      *result = TRUE;
      return true;
    case WM_SYSCOMMAND:
      if (OnSysCommand(wp, lp)) {
        *result = 0;
        return true;
      }
      return false;
    case WM_SIZE:
      CBaseDialog::OnMessage(msg, wp, lp, result);
      // A minimised window has no client area: laying the panes out in it
      // would squeeze the second pane to nothing and keep it so after the
      // restore.
      if (wp != SIZE_MINIMIZED) {
        LayoutBars();
        LayoutSplitArea();
      }
      return true;
    case WM_PAINT:
      if (::IsIconic(m_hWnd)) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        ::SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        RECT client = {};
        ::GetClientRect(m_hWnd, &client);
        const int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
        ::DrawIcon(dc, (client.right - cx + 1) / 2, (client.bottom - cy + 1) / 2, m_icon);
        ::EndPaint(m_hWnd, &ps);
        *result = 0;
        return true;
      }
      break;
    case WM_QUERYDRAGICON: *result = reinterpret_cast<LRESULT>(m_icon); return true;
    case WM_TRAY_NOTIFY:
      // The tray's menu and the restore of the window wait for the command
      // that waits now.
      if (RepostAfterWait(msg, wp, lp)) {
        *result = 0;
        return true;
      }
      *result = m_trayCreated ? m_tray.OnTrayNotification(wp, lp) : 0;
      return true;
    case kWakeUpMessage:
      TakeWakeTimerEvent(static_cast<int>(wp), reinterpret_cast<const CTime*>(lp));
      *result = 0;
      return true;
    default: break;
  }
  return CBaseDialog::OnMessage(msg, wp, lp, result);
}

bool CMainDlg::RepostAfterWait(UINT msg, WPARAM wp, LPARAM lp) {
  if (!IsInsideUiWait()) return false;
  // Posted messages wait for the window's own loop.
  PostMessage(msg, wp, lp);
  return true;
}

void CMainDlg::OnCopyData(const COPYDATASTRUCT* data) {
  ReceiveHandOver(m_hWnd, *data);
}

void CMainDlg::OnDropFiles(HANDLE handle) {
  auto drop = static_cast<HDROP>(handle);
  const UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    char name[256] = {};
    ::DragQueryFileA(drop, i, name, sizeof(name));
  }
  ::DragFinish(drop);
}

namespace {
// When the main window may act on a 0xA000 event: at once wherever it comes
// (a question, a balloon, a button), or only from its own loop, not inside
// a wait of its thread (the work is posted to run after the command that
// waits); and one that opens a window not for a sender on another thread
// either, which would stay blocked while the user reads it.
enum class EventRun { kAtOnce, kOwnLoop, kOwnLoopNotSent };
struct EventRunEntry {
  int Code;
  EventRun Run;
};
constexpr EventRunEntry kEventRuns[] = {
    {kEventCollectionChanged, EventRun::kOwnLoop},  // reads the list under lock #1
    {kEventStartup, EventRun::kOwnLoopNotSent},
    {kEventEndProgram, EventRun::kOwnLoop},
    {kEventMessageBox, EventRun::kOwnLoopNotSent},
    {kEventBalloonOrBox, EventRun::kOwnLoopNotSent},  // only when it would be a box
    {kEventNotInView, EventRun::kOwnLoopNotSent},
    {kEventBalloonClicked, EventRun::kOwnLoopNotSent},
    {kEventUpdateCheck, EventRun::kOwnLoopNotSent},
    {kEventWebSyncRead, EventRun::kOwnLoopNotSent},
};

EventRun EventRunOf(int code) {
  for (const EventRunEntry& entry : kEventRuns)
    if (entry.Code == code) return entry.Run;
  return EventRun::kAtOnce;
}

// The codes whose lParam is an AppEventText (the others carry a number).
bool CarriesText(int code) {
  return code == kEventBalloon || code == kEventMessageBox || code == kEventBalloonOrBox ||
         code == kEventNotInView;
}

// A 0xA000 event kept for later: its text and the item number it names
// are the sender's, so they are copied.
struct EventCopy {
  int Code = 0;
  LPARAM Value = 0;
  bool HasText = false;
  int A = 0;
  INT_PTR B = 0;
  std::string Text;
  std::string Item;
  bool NamesItem = false;

  EventCopy(int code, LPARAM lp) : Code(code), Value(lp) {
    const auto* text = reinterpret_cast<const AppEventText*>(lp);
    if (!CarriesText(code) || text == nullptr) return;
    HasText = true;
    A = text->a;
    B = text->b;
    if (text->text != nullptr) Text = text->text;
    NamesItem = text->a == kEventNotInView && text->b != 0;
    if (NamesItem) Item = reinterpret_cast<const char*>(text->b);
  }
  AppEventText Rebuilt() const {
    return AppEventText{A, NamesItem ? reinterpret_cast<INT_PTR>(Item.c_str()) : B, Text.c_str()};
  }
};
}  // namespace

bool CMainDlg::LeavesEventForOwnLoop(int code) {
  const EventRun run = EventRunOf(code);
  if (run == EventRun::kAtOnce) return false;
  // Shown as a balloon it opens no window.
  if (code == kEventBalloonOrBox && !IsMainWindowShown()) return false;
  if (IsInsideUiWait()) return true;
  return run == EventRun::kOwnLoopNotSent && ::InSendMessage();
}

LRESULT CMainDlg::OnAppEvent(int code, LPARAM lp) {
  if (!LeavesEventForOwnLoop(code)) return HandleAppEvent(code, lp);
  auto copy = std::make_shared<const EventCopy>(code, lp);
  char what[64];
  SafeFormat(what, sizeof(what), "The main window's notice %d", code);
  PostDeferredWork(m_hWnd, what, [this, copy] {
    if (!copy->HasText) {
      HandleAppEvent(copy->Code, copy->Value);
      return;
    }
    const AppEventText text = copy->Rebuilt();
    HandleAppEvent(copy->Code, reinterpret_cast<LPARAM>(&text));
  });
  return 0;
}

LRESULT CMainDlg::HandleAppEvent(int code, LPARAM lp) {
  const auto* text = reinterpret_cast<const AppEventText*>(lp);
  switch (code) {
    case kEventCollectionChanged:
      m_viewCountsDue = true;
      RunDueSteps();
      return 0;
    case kEventEngineStarted:
    case kEventEngineStopped: return 0;
    case kEventStartup: RunStartupSequence(); return 0;
    case kEventEndProgram: EndModalLoop(); return 0;
    case kEventIsShown: return IsMainWindowShown();
    case kEventBalloon:
    case kEventMessageBox:
    case kEventBalloonOrBox: ShowEventText(code, text); return 0;
    case kEventBalloonAnchor: RememberBalloonAnchor(); return 0;
    case kEventNotInView:
      if (text != nullptr && text->text != nullptr) ShowItemNearGrid(text->text);
      return 0;
    case kEventBalloonClicked: OnBalloonClicked(static_cast<DWORD>(lp)); return 0;
    case kEventUpdateCheck: return OnUpdateEvent(lp);
    case kEventWebSyncRead: ShowWebSyncDialog(); return 0;
    case kEventSettingsFileRefused: TellRefusedSettingsFiles(); return 0;
    case kEventWebSnipeButton:
      m_bars.ShowButton(kBarMain, 2519, lp != 0);
      m_bars.Enable(kBarMain, 2519, lp != 0);
      m_bars.ShowButton(kBarMain, 2511, lp == 0);
      m_bars.Enable(kBarMain, 2511, lp == 0);
      m_bars.Layout(kBarMain);
      return 0;
    default: return 0;
  }
}

void CMainDlg::ShowEventText(int code, const AppEventText* text) {
  const char* message = text != nullptr && text->text != nullptr ? text->text : "";
  const bool balloon = code == kEventBalloon || (code == kEventBalloonOrBox && !IsMainWindowShown());
  if (balloon) {
    const CSystemTray::ClickAction action = MakeBalloonAction(text);
    if (Seams.ShowBalloon) {
      Seams.ShowBalloon(message, "Tarnwick");
    } else if (m_trayCreated) {
      m_tray.ShowBalloon(message, "Tarnwick", 1, &action, 10);
    }
    return;
  }
  HWND previous = ::GetForegroundWindow();
  if (previous != m_hWnd) ::SetForegroundWindow(m_hWnd);
  Ask(message, "Tarnwick", MB_OK);
  if (previous != nullptr && previous != m_hWnd) ::SetForegroundWindow(previous);
}

void CMainDlg::TellRefusedSettingsFiles() {
  // The store names each file once, however many writes it refused.
  const std::string notice = TakeRefusedProfileFilesNotice();
  if (notice.empty()) return;
  const AppEventText text{0, 0, notice.c_str()};
  ShowEventText(kEventBalloonOrBox, &text);
}

namespace {
// Every WM_APP+1 code that other windows and threads send this window, and
// whether it acts on it or drops it on purpose (with the reason).
struct MainUiCodeEntry {
  int Code;
  MainUiCodeUse Use;
  const char* Why;
};
constexpr MainUiCodeEntry kMainUiCodes[] = {
    {kMainViewChanged, MainUiCodeUse::kHandled, nullptr},
    {kMainSelectionChanged, MainUiCodeUse::kHandled, nullptr},
    {kUiAuctionsAdded, MainUiCodeUse::kHandled, nullptr},
    {kMainNoSnipeLeft, MainUiCodeUse::kHandled, nullptr},
    {kMainGroupTreeRefresh, MainUiCodeUse::kHandled, nullptr},
    {kMainShowBrowser, MainUiCodeUse::kHandled, nullptr},
    {kMainGroupsReloaded, MainUiCodeUse::kHandled, nullptr},
    {kMainViewCounts, MainUiCodeUse::kHandled, nullptr},
    {kMainAddFromInstance, MainUiCodeUse::kHandled, nullptr},
    {kMainShowOptions, MainUiCodeUse::kHandled, nullptr},
    {kMainCheckWakeUp, MainUiCodeUse::kHandled, nullptr},
    {kMainViewsReset, MainUiCodeUse::kHandled, nullptr},
    {kMainRunDeferred, MainUiCodeUse::kHandled, nullptr},
};
}  // namespace

MainUiCodeUse CMainDlg::UiCodeUseOf(int code, const char** why) {
  for (const MainUiCodeEntry& entry : kMainUiCodes) {
    if (entry.Code != code) continue;
    if (why != nullptr) *why = entry.Why;
    return entry.Use;
  }
  return MainUiCodeUse::kUnknown;
}

LRESULT CMainDlg::OnAppCommand(int code, void* data, CUiMessage* message) {
  // Only the codes of the table are acted on; the message is given back by
  // the caller in every case.
  if (UiCodeUseOf(code, nullptr) != MainUiCodeUse::kHandled) return 0;
  if (LeavesCommandForOwnLoop(code, data)) return 0;
  switch (code) {
    case kMainViewChanged:
      OnViewChanged(data);
      // The filter goes on the rows of the new view once the grid has it:
      // not for the notice this window forwards to the grid, which answers
      // with its own.
      if (data != nullptr && !m_forwardingView && m_searchEdit.m_hWnd != nullptr) m_searchEdit.FilterAgain();
      break;
    case kMainGroupTreeRefresh: return AskNewBidGroup();
    case kMainSelectionChanged: {
      // The grid sends its selected auctions as a plain list; the selection
      // counts them here.
      if (data == nullptr) break;
      CAuctionSelection selection;
      for (CObject* object : *static_cast<const CObjectList*>(data)) selection.Add(object);
      OnSelectionChanged(&selection);
      break;
    }
    case kMainNoSnipeLeft: {
      CShutdownDlg countdown(m_hWnd);
      const INT_PTR result = countdown.DoModal();
      GetAppSettings().ShutdownWhenDone = 0;
      if (result == IDOK) CloseProgram();
      break;
    }
    case kMainShowBrowser:
      if (m_secondSel == 1351) break;
      ShowSecondPane(1351, 0);
      // The page handed over is where the user goes next.
      if (m_browserPage != nullptr && m_browserPage->Browser() != nullptr) m_browserPage->Browser()->Focus();
      break;
    case kMainGroupsReloaded:
    case kMainViewsReset: ResetViewsAfterReload(); break;
    case kMainViewCounts: UpdateViewCounts(data, 0); break;
    case kMainAddFromInstance: AddFromInstanceMessage(static_cast<InstanceMessage*>(data)); break;
    case kMainShowOptions: ShowOptions(static_cast<int>(reinterpret_cast<INT_PTR>(data))); break;
    case kMainCheckWakeUp:
      m_wakeCheckDue = true;
      RunDueSteps();
      break;
    case kMainRunDeferred: RunDeferredWork(m_hWnd, data); break;
    case kUiAuctionsAdded:
      // The core addresses the auctions it added to this window; the grid
      // shows them.
      if (m_grid != nullptr && message != nullptr) {
        CUiMessage forward;
        SendUiMessageTo(&forward, m_grid, code, data, 0);
      }
      break;
    default: break;
  }
  return 0;
}

bool CMainDlg::LeavesCommandForOwnLoop(int code, void* data) {
  const bool opensWindow =
      code == kMainNoSnipeLeft || code == kMainShowOptions || code == kMainGroupTreeRefresh;
  if (code == kMainAddFromInstance) {
    // A hand-over is added from the window's own loop only: not inside a
    // wait, nor in the loop of a box or dialog that a command has open
    // (its add could wait for the auction file there, and its own box
    // open a loop inside that loop).
    if (IsWindowLoopFree(m_hWnd)) return false;
  } else if (!opensWindow || (!IsInsideUiWait() && !::InSendMessage())) {
    return false;
  }
  switch (code) {
    case kMainNoSnipeLeft:
      PostDeferredWork(m_hWnd, "The shut-down countdown",
                       [this] { OnAppCommand(kMainNoSnipeLeft, nullptr, nullptr); });
      break;
    case kMainShowOptions: {
      const int page = static_cast<int>(reinterpret_cast<INT_PTR>(data));
      PostDeferredWork(m_hWnd, "The options", [this, page] { ShowOptions(page); });
      break;
    }
    case kMainAddFromInstance: {
      // The record is the handler's own (the hand-over posts a copy). Its
      // sender was told it is taken: should the program end first, it is
      // added before the last save.
      auto* record = static_cast<InstanceMessage*>(data);
      if (record == nullptr) break;
      const InstanceMessage copy = *record;
      delete record;
      const std::string what = "A hand-over's add (" + DescribeHandOver(copy) + ")";
      PostDeferredWork(
          m_hWnd, what.c_str(), [this, copy] { AddFromInstanceMessage(new InstanceMessage(copy)); },
          DeferredAtEnd::kRun);
      break;
    }
    default:
      // A question whose answer the asker needs now, so it is not left for
      // later: no new bid group is made (the asker takes 0 as none).
      LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
               "A new bid group was not asked for: the main window could not open its dialog now (a command "
               "waits, or another thread waits for the answer)");
      break;
  }
  return true;
}

int CMainDlg::AddFromInstanceMessage(InstanceMessage* record) {
  if (record == nullptr) return 0;
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  char text[InstanceMessage::kAddressSize] = {};
  std::memcpy(text, record->Address, sizeof(text) - 1);
  for (char* p = text; *p != '\0'; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  int result = 0;
  // A text that names no item may be a list page's address; a busy add of
  // an item has told the user why. At the session's end nothing is asked
  // or shown, and a list page, whose import would run after the last save,
  // is not taken (logged).
  if (text[0] != '\0' &&
      !GetAppCore().AddAuctionByNumber(text, m_currentGroup, 1, m_sessionEnding).NotItemNumber())
    result = 1;
  else if (text[0] != '\0' && m_sessionEnding)
    LogEvent(kLogErrors, 0, nullptr, -1, 27, 0,
             "Hand-over from another start not done, the Windows session was ending: %s",
             DescribeHandOver(*record).c_str());
  else if (text[0] != '\0')
    result = ImportListAddress(record);
  ::SetCursor(previous);
  delete record;
  return result;
}

void CMainDlg::FinishAcceptedWork(DeferredFinish finish) {
  FinishDeferredWork(m_hWnd, finish, [this](int code, void* data, bool run) {
    if (code != kMainAddFromInstance) return false;
    auto* record = static_cast<InstanceMessage*>(data);
    if (record == nullptr) return true;
    if (run) {
      AddFromInstanceMessage(record);
      return true;
    }
    LogEvent(kLogErrors, 0, nullptr, -1, 27, 0,
             "Hand-over from another start not done, the program was ending: %s",
             DescribeHandOver(*record).c_str());
    delete record;
    return true;
  });
}

void CMainDlg::OnViewChanged(const void* data) {
  if (data == nullptr) return;
  const auto* view = static_cast<const ViewRecord*>(data);
  // The views pane's choice goes on to the grid, which applies it and tells
  // this window again (that second notice is not forwarded).
  if (!m_forwardingView && m_gridCtrl.m_hWnd != nullptr && m_grid == m_gridCtrl.m_hWnd) {
    m_forwardingView = 1;
    ViewRecord copy = *view;
    CUiMessage forward;
    SendUiMessageTo(&forward, m_grid, kMainViewChanged, &copy, 0);
    m_forwardingView = 0;
    return;
  }
  // The group a view names becomes the group of auctions added from here.
  if ((view->Mask & ViewRecord::kGroupValid) != 0) {
    m_currentGroup = view->GroupId > 0 ? view->GroupId : 0;
    // The group button names the group the grid now shows.
    if (m_groupTree.m_hWnd != nullptr && m_groupTree.GetSelectedGroup() != m_currentGroup)
      m_groupTree.SelectGroup(m_currentGroup, 0);
  }
  if (view->Mask & 1) {
    m_deletedView = view->ViewId == kViewDeleted ? 1 : 0;
    m_bars.ShowBar(kBarMain, m_deletedView == 0);
    m_bars.ShowBar(kBarDeleted, m_deletedView != 0);
  }
}

void CMainDlg::ResetViewsAfterReload() {
  // The grid's rows may name records the reload retired: it must read its
  // rows from the list again before the sweep frees them.
  UpdateBidGroupCounts();
  const CUiBidGroups groups = ReadBidGroupsOnUiThread();
  if (HWND button = GetDlgItem(IDC_MAIN_GROUP_BUTTON); button != nullptr)
    ::InvalidateRect(button, nullptr, TRUE);
  if (m_groupTree.m_hWnd != nullptr && groups.FindGroup(m_groupTree.GetSelectedGroup()) == nullptr)
    m_groupTree.SelectGroup(0, 0);
  const CViewNode* all = FindViewNode(GetViewList(), kViewAll);
  if (m_viewsPane.m_hWnd != nullptr && all != nullptr && all->TreeItem != nullptr) {
    m_viewsPane.SelectView(kViewAll, 1, 1);
    return;
  }
  // Without the views pane the grid is told the view itself.
  if (m_grid == nullptr) return;
  ViewRecord view;
  view.Mask = ViewRecord::kViewValid | ViewRecord::kGroupValid | ViewRecord::kListingValid;
  view.ViewId = kViewAll;
  view.GroupId = -1;
  CUiMessage forward;
  SendUiMessageTo(&forward, m_grid, kMainViewChanged, &view, 0);
}

void CMainDlg::OnSelectionChanged(CAuctionSelection* selection) {
  if (selection == nullptr) return;
  selection->CountStates();
  ShowSelectionInDetailPane(*selection);
  const bool allDeleted = selection->Selected > 0 && selection->Deleted == selection->Selected;
  if (m_deletedView) {
    m_bars.Enable(kBarDeleted, 2509, allDeleted);
    m_bars.Enable(kBarDeleted, 1125, allDeleted);
  }
  m_bars.Enable(kBarMain, 1006, !allDeleted);
  m_bars.Enable(kBarMain, 1528, selection->AnyWithBid != 0 && !allDeleted);
  if (selection->SeveralOpen)
    m_bars.Replace(kBarMain, 1522, 1520);
  else
    m_bars.Replace(kBarMain, 1520, 1522);
  const bool biddable = selection->AnyOpen != 0 && !allDeleted;
  m_bars.Enable(kBarMain, 1520, biddable);
  m_bars.Enable(kBarMain, 1522, biddable);
  m_bars.Enable(kBarMenu, 132, selection->Selected > 0);

  std::string status;
  // The link's parameter is the noticed auction's item number, kept by
  // the window: the grid looks it up among its rows, so a click after the
  // auction was deleted selects nothing.
  LPARAM noticed = 0;
  if (selection->GetSize() == 1) {
    auto* auction = static_cast<CAuctionItem*>(selection->GetAt(0));
    CLockSwitch guard(auction, 1);
    if (guard.Held() && auction->NoticeCode != 0) {
      std::string notice = auction->ResultText;
      if (notice.empty()) notice = auction->GetResultMessage(nullptr, 0);
      auction->NoticeCode = 0;
      auction->NoticeFlags = 0;
      status = "<a href=\"app:MSG_GRID_SELECT_ITEM\"><b>" + EscapeMarkup(notice.c_str()) + "</b></a>";
      m_noticedNumber = auction->ItemNumber;
      noticed = reinterpret_cast<LPARAM>(m_noticedNumber.c_str());
    }
  }
  if (m_statusLabel.m_hWnd != nullptr)
    m_statusLabel.SetHtmlText(status.c_str(), noticed);
  else
    SetDlgItemText(IDC_MAIN_STATUS, status.c_str());
  for (CObject* object : *selection) {
    auto* auction = static_cast<CAuctionItem*>(object);
    CLockSwitch guard(auction, 1);
    if (guard.Held() && (auction->StatusFlags & kStatusNew) != 0) auction->StatusFlags &= ~kStatusNew;
  }
}
