// The main window's clock and power handling: the manual clock
// synchronisation, the elevated start that sets the computer's clock, the
// wake timer and keep-awake before the next bid, the power broadcasts and
// the suspend command.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/program/CommandLine.h"
#include "app/program/DeferredWork.h"
#include "app/program/HandOver.h"
#include "app/program/MainApp.h"
#include "app/program/MainDlg.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "core/DocumentCommands.h"
#include "engine/executor/SystemClock.h"
#include "settings/AppSettings.h"
#include "site/EbayClock.h"
#include "base/DiagnosticFlags.h"
#include "base/EventLog.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "framework/UiWaitGuard.h"

namespace {
constexpr int kSourceCommand = 128;
constexpr long long kKeepAwakeSeconds = 600;

std::string FormatStamp(const CTime& time, const char* pattern) {
  return time.GetTime() > 0 ? time.Format(pattern) : std::string();
}

struct PowerEvent {
  WPARAM Code;
  const char* Text;
  int Number;
};
const PowerEvent kPowerEvents[] = {
    {0, nullptr, 0},
    {2, "Suspension request denied", 5},
    {4, "System is suspending operation", 9},
    {5, "System is suspending operation", 9},
    {6, "Operation resuming after critical suspension", 7},
    {7, "Operation resuming after suspension", 8},
    {9, "Battery power is low", 1},
    {10, "Power status has changed.", 4},
    {18, "Operation resuming automatically after event", 6},
    {21, "Computer is transitioning into Away Mode", 2},
    {22, "Computer is transitioning out of Away Mode", 3},
};
}  // namespace

int WakeLeadSeconds(long long secondsToBid) {
  if (secondsToBid >= 540) return 540;
  if (secondsToBid > 10) return static_cast<int>(secondsToBid - 4);
  return -1;
}

void CMainDlg::LogTrace(const char* format, ...) {
  if (!GetDiagnosticFlag(kTraceWakeUp)) return;
  char text[512];
  va_list args;
  va_start(args, format);
  SafeFormatV(text, sizeof(text), format, args);
  va_end(args);
  LogEventText(kLogSystem, 0, nullptr, -1, 27, kSourceCommand, text);
}

void CMainDlg::OnSyncClock(int source) {
  SetDlgItemText(IDC_MAIN_CLOCK, "Synchronizing clock ...");
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  ::KillTimer(m_hWnd, 0);
  int difference = 0, roundTripMs = 0;
  const int valid = QueueClockSyncRequest(m_hWnd, 0, &difference, &roundTripMs);
  char report[128];
  if (difference > -2 && difference < 2)
    SafeFormat(report, sizeof(report), "%s", "Synchronizing with eBay time ");
  else
    SafeFormat(report, sizeof(report), "Synchronizing with eBay time : %ds difference.", difference);
  if (!valid) SetDlgItemText(IDC_MAIN_CLOCK, "Unable to synchronize clock ");
  StartStatusTimer();
  if (source == kSourceCommand) {
    CLogEntry entry;
    entry.Fill(kLogSystem, 701, nullptr, -1, 27, kSourceCommand, report);
    if (CLogEntry* stored = AddLogEntry(entry, 1); stored != nullptr)
      GetEventLog().AppendLogResult(stored, valid, "res=%d (%.2f sec.)", valid, roundTripMs / 1000.0);
  }
  ::SetCursor(previous);
}

int CMainDlg::RequestClockSet() {
  if (!GetAppSettings().SynchronizeClock) return 0;
  CEbayClock& clock = GetEbayClock();
  long lastSync = 0, offset = 0;
  if (clock.Lock()) {
    lastSync = static_cast<long>(clock.SyncEbayTime.GetTime());
    offset = static_cast<long>((clock.SyncLocalTime - clock.SyncEbayTime).GetTotalSeconds());
    clock.Unlock();
  }
  const std::string parameters = FormatClockSetParameters(lastSync, offset);
  const int started = Seams.RunElevated
                          ? Seams.RunElevated(m_hWnd, GetProgramPath().c_str(), parameters.c_str())
                          : ShellExecuteRunAs(m_hWnd, GetProgramPath().c_str(), parameters.c_str(), nullptr);
  // Only the copy started here may hand a clock back, and only soon.
  if (started) NoteClockSetStarted(::GetTickCount64());
  return started;
}

void CMainDlg::SetKeepAwake(int on) {
  const int changed = Seams.SetKeepAwake ? Seams.SetKeepAwake(on) : m_wakeUp.SetKeepAwake(on);
  (void)changed;
  m_keepAwake = on;
}

// The bids ahead as one hold of lock #1 read them: the seconds to the first
// (0: none), the clock's offset (local minus eBay time) and the first few in
// bid time order, each with its item number.
struct CMainDlg::BidsAhead {
  struct Bid {
    std::string Item;
    CTime BidTime;  // eBay time
  };
  long FirstSeconds = 0;
  CTimeSpan Offset;
  std::vector<Bid> Bids;
};

namespace {
// How many bids ahead that a wake-up can be armed for a check reads: the
// first, and a few after it for when arming the first fails.
constexpr int kArmableBidsRead = 4;
}  // namespace

bool CMainDlg::ReadBidsAhead(bool onlyIfFree, const CTime& localNow, BidsAhead* out) {
  // One hold for every read (the auctions and the clock); the wake timer is
  // armed after it is let go, since arming may wait for the last waiter.
  if ((onlyIfFree ? AcquireLockWithin(kLockData, 0) : AcquireLock(kLockData)) == 0) return false;
  CAuctionList& list = GetAuctionList();
  const CEbayClock& clock = GetEbayClock();
  out->Offset = clock.SyncLocalTime - clock.SyncEbayTime;
  CObjectList exclude(false);
  CTime bidTime;
  CAuctionItem* auction = nullptr;
  out->FirstSeconds = list.FindNextBidTime(&exclude, &bidTime, &auction);
  int armable = 0;
  while (auction != nullptr && armable < kArmableBidsRead) {
    out->Bids.push_back({auction->ItemNumber, bidTime});
    if (WakeLeadSeconds((bidTime + out->Offset - localNow).GetTotalSeconds()) >= 0) ++armable;
    exclude.Add(auction);
    auction = nullptr;
    list.FindNextBidTime(&exclude, &bidTime, &auction);
  }
  ReleaseLock(kLockData);
  return true;
}

long CMainDlg::CheckWakeUp(int source) {
  const CTime now = Seams.LocalNow ? Seams.LocalNow() : CTime::GetCurrentTime();
  BidsAhead ahead;
  // A power notice can come inside a wait of this thread: it does not wait
  // there for another thread's hold of the auctions.
  const bool insideWait = IsInsideUiWait();
  if (!ReadBidsAhead(insideWait, now, &ahead)) {
    // Nothing read: the wake timer and keep-awake stay as they are, until a
    // later tick of the status timer can read them.
    LogTrace("(src=%d) CheckWakeUp: the auctions were busy", source);
    if (insideWait) m_wakeCheckDue = true;
    return 0;
  }
  return ApplyWakeUp(source, ahead, now);
}

CMainDlg::WakeCheck CMainDlg::CheckWakeUpIfFree() {
  const CTime now = Seams.LocalNow ? Seams.LocalNow() : CTime::GetCurrentTime();
  BidsAhead ahead;
  if (!ReadBidsAhead(true, now, &ahead)) return WakeCheck::kBusy;
  ApplyWakeUp(0, ahead, now);
  return WakeCheck::kDone;
}

long CMainDlg::ApplyWakeUp(int source, const BidsAhead& ahead, const CTime& now) {
  // Keep-awake follows the first bid ahead, whether or not a wake-up can be
  // armed for it: the computer must not sleep through a bid a few seconds away.
  const long firstSeconds = ahead.FirstSeconds;
  const int keepAwake = firstSeconds > 0 && firstSeconds < kKeepAwakeSeconds ? 1 : 0;
  if (keepAwake != m_keepAwake) {
    SetKeepAwake(keepAwake);
    LogTrace("%s suspend mode time to bid %d", keepAwake ? "Deny" : "Allow", static_cast<int>(firstSeconds));
  }

  int lead = -1;
  CTime wake;
  CTime bidTime;
  m_nextBidItem[0] = '\0';
  for (const BidsAhead::Bid& bid : ahead.Bids) {
    SafeFormat(m_nextBidItem, sizeof(m_nextBidItem), "%s", bid.Item.c_str());
    bidTime = bid.BidTime;
    const CTime bidLocal = bid.BidTime + ahead.Offset;
    lead = WakeLeadSeconds((bidLocal - now).GetTotalSeconds());
    if (lead < 0) continue;
    wake = bidLocal - CTimeSpan(lead);
    // Arming the moment the timer already holds answers 0 ("nothing
    // set"); taken as a failure, a second check within the same second
    // would cancel the timer of a bid still to come.
    const bool armedAlready = !Seams.ArmWakeTimer && m_wakeUp.IsArmed() && m_wakeUp.GetArmedTime() == wake;
    const int armed = armedAlready         ? 1
                      : Seams.ArmWakeTimer ? Seams.ArmWakeTimer(m_hWnd, wake)
                                           : m_wakeUp.SetTime(m_hWnd, wake);
    if (armed) break;
    lead = -1;
  }
  if (lead < 0) {
    m_nextBidItem[0] = '\0';
    wake = CTime();
    if (Seams.CancelWakeTimer)
      Seams.CancelWakeTimer();
    else
      m_wakeUp.Cancel(0, 0);
  }
  LogTrace("(Set=%d) (src=%d) %d CheckWakeUp  bid:%s / wake:%s (%s)", static_cast<int>(firstSeconds), source,
           lead, FormatStamp(bidTime, "%Y.%m.%d %H:%M:%S").c_str(),
           FormatStamp(wake, "%Y.%m.%d %H:%M:%S").c_str(), m_nextBidItem);
  return firstSeconds;
}

void CMainDlg::TakeWakeTimerEvent(int code, const CTime* time) {
  if (!IsInsideUiWait()) {
    OnWakeTimerEvent(code, time);
    return;
  }
  // Its look-up of the next bid's auction would wait for lock #1 inside the
  // command's wait: done after the command, when it was received is traced.
  const bool timed = time != nullptr;
  const CTime wake = timed ? *time : CTime();
  const CTime received = Seams.LocalNow ? Seams.LocalNow() : CTime::GetCurrentTime();
  LogTrace("WaitTimer notice %d received %s, done after the command that waits", code,
           FormatStamp(received, "%Y %m %d %H:%M:%S").c_str());
  PostDeferredWork(m_hWnd, "The wake-up timer's notice",
                   [this, code, timed, wake] { OnWakeTimerEvent(code, timed ? &wake : nullptr); });
}

void CMainDlg::OnWakeTimerEvent(int code, const CTime* time) {
  const std::string when = time != nullptr ? FormatStamp(*time, "%Y %m %d %H:%M:%S") : std::string();
  switch (code) {
    case kWakeFired:
    case kWakeWaitFailed:
      if (m_nextBidItem[0] != '\0') {
        if (CAuctionItem* auction = GetAuctionList().LookupAuction(m_nextBidItem); auction != nullptr) {
          CObjectList one(false);
          one.Add(auction);
          GetAuctionList().QueueItemRequests(0, m_grid, one, 0, 1, 1, 0, 60);
        }
      }
      LogTrace(code == kWakeFired ? "WaitTimer Signaled %s" : "WaitTimer Fail %s", when.c_str());
      break;
    case kWakeArmed: LogTrace("WaitTimer set %s", when.c_str()); break;
    default: break;
  }
}

LRESULT CMainDlg::OnPowerBroadcast(WPARAM wp, LPARAM lp, bool* denied) {
  *denied = false;
  char text[128];
  SafeFormat(text, sizeof(text), "Power w=%ld,l=%ld", static_cast<long>(wp), static_cast<long>(lp));
  int number = 0;
  for (const PowerEvent& event : kPowerEvents) {
    if (event.Code != wp) continue;
    if (event.Text != nullptr) SafeFormat(text, sizeof(text), "%s", event.Text);
    number = event.Number;
  }
  const CTime now = Seams.LocalNow ? Seams.LocalNow() : CTime::GetCurrentTime();
  const std::string clock = now.Format(" %H:%M:%S");
  SafeAppend(text, clock.c_str(), sizeof(text));
  if (wp == PBT_APMSUSPEND || wp == 5) CheckWakeUp(2);
  LogTrace("PW %s %d (%d)", text, static_cast<int>(wp), number);
  if (wp == PBT_APMQUERYSUSPEND) {
    const long seconds = CheckWakeUp(1);
    if (seconds > 0 && seconds < kKeepAwakeSeconds) {
      LogTrace("Deny suspend mode %s %d", clock.c_str(), static_cast<int>(seconds));
      *denied = true;
      return BROADCAST_QUERY_DENY;
    }
    LogTrace("Request suspend=%ld, wParam=%ld, lParam=%ld, %s", 0x218L, 0L, static_cast<long>(lp),
             clock.c_str());
  }
  return TRUE;
}

void CMainDlg::SuspendComputer() {
  if (SendMessage(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0) == BROADCAST_QUERY_DENY) return;
  if (Seams.Suspend) {
    Seams.Suspend();
    return;
  }
  HMODULE power = ::LoadLibraryA("Powrprof.dll");
  if (power == nullptr) return;
  using SuspendFunction = BOOLEAN(WINAPI*)(BOOLEAN, BOOLEAN, BOOLEAN);
  auto suspend =
      reinterpret_cast<SuspendFunction>(reinterpret_cast<void*>(::GetProcAddress(power, "SetSuspendState")));
  if (suspend != nullptr) {
    LogTrace("%s", "Force SetSuspendState");
    suspend(FALSE, FALSE, FALSE);
  }
  ::FreeLibrary(power);
}
