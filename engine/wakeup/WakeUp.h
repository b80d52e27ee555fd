// CWakeUp: wakes the computer before the next bid. It arms a waitable timer
// that resumes the computer from sleep, waits for it on a thread of its own,
// and when it fires turns the monitor on, repairs the network and tells the
// owner window. The main window owns the one object and calls it on the
// user-interface thread; the waiter only waits, repairs and sends one message.
//
// The owner receives kWakeUpMessage with a code in wParam and a pointer to the
// wake time concerned in lParam (valid for the length of the call):
// kWakeFired, kWakeWaitFailed, kWakeArmed, kWakeCancelled. Each arming ends in
// exactly one of fired, wait failed or cancelled.
//
// Cancel and SetTime wait for the waiter only kJoinWaitMs: a waiter that is
// still running the network repair then finishes on its own. It shares
// only a block of its own (the armed state and its duplicated handles) with
// this object, so it never reads the object after that.
#pragma once
#include <memory>
#include <mutex>

#include "framework/Time.h"
#include "framework/Win.h"

constexpr UINT kWakeUpMessage = WM_USER + 333;
enum WakeUpCode : int {
  kWakeFired = 4503,
  kWakeWaitFailed = 4504,
  kWakeArmed = 4508,
  kWakeCancelled = 4509,
};

class CWakeUp {
public:
  CWakeUp();
  // Cancels without telling the owner and closes the timer.
  ~CWakeUp();
  CWakeUp(const CWakeUp&) = delete;
  CWakeUp& operator=(const CWakeUp&) = delete;

  // Cancels any earlier arming (the owner hears kWakeCancelled for it), then
  // arms the timer for the local moment `time` and starts the waiter. 1 when
  // armed; 0 when time is the time already armed, is not set or has passed,
  // or the timer cannot be set.
  int SetTime(HWND owner, CTime time);
  // Disarms. With tellOwner the owner hears kWakeCancelled when something
  // was armed; final 0 marks the cancel as the owner's own. Returns the
  // timer's cancel result (0 when nothing was armed).
  int Cancel(int tellOwner, int final);
  // Keeps the computer (and away mode) awake while on; 1 when the state
  // changed, 0 when it already was so.
  int SetKeepAwake(int on);

  bool IsArmed() const;
  // The armed wake time; "not set" (0) when idle.
  CTime GetArmedTime() const;

  // How long Cancel and SetTime wait for a waiter that is still busy.
  static constexpr DWORD kJoinWaitMs = 3000;

private:
  struct Shared;
  struct WaiterArgs;
  static DWORD WINAPI WaiterProc(void* args);
  static void Wait(const WaiterArgs& args);
  static void Tell(HWND owner, int code, CTime time);
  void JoinWaiter();

  HANDLE m_timer = nullptr;
  HANDLE m_thread = nullptr;
  HANDLE m_stopEvent = nullptr;  // set by Cancel: the waiter ends without a word
  HWND m_owner = nullptr;
  int m_ownerCancelled = 0;
  int m_cancelling = 0;
  int m_keepAwake = 0;
  // The armed state, shared with the waiter (which may outlive a join).
  std::shared_ptr<Shared> m_shared;
};

// Converts a local calendar time to the absolute UTC file time of the
// timer, by the rule of the zone (the computer's when null) that holds on
// that date, so a wake-up across a daylight-saving change is on time.
bool LocalWakeTimeToUtc(const SYSTEMTIME& local, const TIME_ZONE_INFORMATION* zone, FILETIME* utc);

// Runs a program hidden and off screen, without a shell; waits at most
// kRunHiddenWaitMs for it when asked. Always answers 1, as the repair does not
// care whether a tool ran.
constexpr DWORD kRunHiddenWaitMs = 30000;
int RunHidden(const char* application, const char* commandLine, int wait);

// Asks every top-level window to turn the monitor on (posted).
void TurnMonitorOn();

// Turns the monitor on and runs the network repair tools, one after the
// other: "ipconfig /renew", "arp -d *", "nbtstat -R", "nbtstat -RR",
// "ipconfig /flushdns", "ipconfig /registerdns". Each runs by full path from
// the system folder; failures are ignored.
void RepairNetwork();

// Settings of the module. Set on the user-interface thread before arming.
struct WakeUpOptions {
  // Diagnostics: show the repair tools' console windows.
  bool ShowToolWindows = false;
  // Runs one repair tool (program file name in the system folder, command
  // line); tests replace it. Null: RunHidden on the tool's full path.
  void (*RunTool)(const char* program, const char* commandLine) = nullptr;
  // Turns the monitor on; tests replace it. Null: TurnMonitorOn.
  void (*MonitorOn)() = nullptr;
};
WakeUpOptions& GetWakeUpOptions();
