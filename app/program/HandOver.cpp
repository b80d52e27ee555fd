/*
 * Handles, in the running copy, a WM_COPYDATA record sent by a second start. ReceiveHandOver first
 * runs it through CheckHandOver, and a refused record is logged and freed. A clock record goes to
 * TakeClockHandOver, either now or deferred to the window's loop. That function reads the clock's
 * offset under the data lock, asks RefuseClockHandOver for a verdict, and applies the record with
 * ApplyClockHandOver. An add record is posted to the window, and the message's handler frees it.
 */
#include "app/program/HandOver.h"

#include <cstring>

#include "app/program/DeferredWork.h"
#include "auctions/InstanceMessage.h"
#include "site/EbayClock.h"
#include "base/EventLog.h"
#include "base/LockSwitch.h"
#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "framework/UiWaitGuard.h"

namespace {
constexpr int kHandOverMessageFlags = 0x08000000;

int64_t Distance(int64_t a, int64_t b) {
  return a > b ? a - b : b - a;
}

// 0 when no clock-setting start is awaited. UI thread only.
uint64_t g_clockSetStartedTick = 0;
// Set by NoteClockSetStarted and cleared only after a successful apply, so one clock-setting start
// is taken once; a refused record leaves it set until the wait runs out.
bool g_clockSetAwaited = false;
}  // namespace

void NoteClockSetStarted(uint64_t nowTickMs) {
  g_clockSetStartedTick = nowTickMs;
  g_clockSetAwaited = true;
}

const char* RefuseClockHandOver(const InstanceMessage& record, bool synchronised, int64_t currentOffset,
                                uint64_t nowTickMs) {
  // The first comparison keeps the unsigned subtraction from wrapping. Started at 10000 ms, a
  // record at 130001 ms is 120001 ms late and is refused.
  if (!g_clockSetAwaited || nowTickMs < g_clockSetStartedTick ||
      nowTickMs - g_clockSetStartedTick > kClockHandOverWaitMs)
    return "no clock setting of this program awaited";
  if (!synchronised) return "the clock was never synchronised";
  // With a running offset of 3600, a record offset of 5100 differs by 1500 and is taken; 5500
  // differs by 1900 and is refused.
  if (Distance(static_cast<int64_t>(record.LocalTime), currentOffset) > kClockHandOverMaxChange)
    return "the clock would move by more than 30 minutes";
  return nullptr;
}

bool IsPlausibleClockRecord(const InstanceMessage& record, int64_t nowSeconds) {
  if (record.LocalTime < -kHandOverClockWindow || record.LocalTime > kHandOverClockWindow) return false;
  return Distance(static_cast<int64_t>(record.EbayTime), nowSeconds) <= kHandOverClockWindow;
}

HandOverUse CheckHandOver(const COPYDATASTRUCT& data, int64_t nowSeconds, InstanceMessage* out,
                          const char** why) {
  const char* reason = nullptr;
  InstanceMessage record;
  // The first failing check gives the reason, and a record that fails TakeReceived is not
  // range-checked at all.
  if (!InstanceMessage::TakeReceived(data, &record))
    reason = "not a hand-over record (size, kind or text)";
  else if (record.Count < 0)
    reason = "negative count";
  else if (record.Kind == InstanceMessage::KindSetClock && !IsPlausibleClockRecord(record, nowSeconds))
    reason = "clock values out of range";
  if (why != nullptr) *why = reason;
  if (reason != nullptr) return HandOverUse::Ignored;
  record.Group = 0;
  if (out != nullptr) *out = record;
  return record.Kind == InstanceMessage::KindSetClock ? HandOverUse::SetClock : HandOverUse::AddAuctions;
}

std::string DescribeHandOver(const InstanceMessage& record) {
  char text[400];
  if (record.Kind == InstanceMessage::KindSetClock) {
    SafeFormat(text, sizeof(text), "the clock setting (local clock %+ld s from eBay time)",
               static_cast<long>(record.LocalTime));
    return text;
  }
  // The address ends inside its buffer in a checked record; it is cut here
  // all the same, so that the log line stays a line.
  constexpr size_t kShown = 200;
  // strnlen keeps the scan inside the buffer even without a terminator.
  const size_t length = strnlen(record.Address, sizeof(record.Address));
  if (record.Kind == InstanceMessage::KindNone || length == 0) return "nothing to add";
  std::string address(record.Address, length < kShown ? length : kShown);
  if (length > kShown) address += "...";
  if (record.Count > 0)
    SafeFormat(text, sizeof(text), "add at most %ld auctions from %s", static_cast<long>(record.Count),
               address.c_str());
  else
    SafeFormat(text, sizeof(text), "add the auction %s", address.c_str());
  return text;
}

int ApplyClockHandOver(const InstanceMessage& record) {
  // Returning 0 here leaves g_clockSetAwaited set, so a later record from the same start can still
  // be taken within the wait.
  if (record.EbayTime == 0) return 0;
  CEbayClock& clock = GetEbayClock();
  CLockSwitch guard(&clock, kLockData);
  if (!guard.Held()) return 0;
  clock.SyncEbayTime = CTime(static_cast<int64_t>(record.EbayTime));
  // Local time is eBay time plus the offset. An eBay time of 1000000 with LocalTime -3600 gives
  // 996400, so TakeClockHandOver later reads the offset back as -3600.
  clock.SyncLocalTime = CTime(static_cast<int64_t>(record.EbayTime) + record.LocalTime);
  return 1;
}

void TakeClockHandOver(const InstanceMessage& record, uint64_t receivedTickMs) {
  CEbayClock& clock = GetEbayClock();
  bool synchronised = false;
  int64_t offset = 0;
  {
    CLockSwitch guard(&clock, kLockData);
    // When the lock is not obtained, the record is refused as never synchronised.
    if (guard.Held() && clock.IsSynchronised()) {
      synchronised = true;
      offset = (clock.SyncLocalTime - clock.SyncEbayTime).GetTotalSeconds();
    }
  }
  const char* refused = RefuseClockHandOver(record, synchronised, offset, receivedTickMs);
  if (refused != nullptr) {
    LogEvent(kLogSystem, 0, nullptr, -1, 27, 0, "Clock hand-over from another start ignored: %s", refused);
  } else if (ApplyClockHandOver(record)) {
    g_clockSetAwaited = false;
    LogEvent(kLogSystem, 0, nullptr, -1, 27, 0,
             "Clock synchronisation taken from the clock-setting start: %s",
             DescribeHandOver(record).c_str());
  }
}

HandOverUse ReceiveHandOver(HWND window, const COPYDATASTRUCT& data) {
  const char* why = nullptr;
  // This is a heap record, because an add record's ownership passes with the posted message; every
  // other path deletes it here.
  auto* record = new InstanceMessage;
  const HandOverUse use = CheckHandOver(data, GetEbayClock().Now().GetTime(), record, &why);
  switch (use) {
    case HandOverUse::Ignored:
      LogEvent(kLogSystem, 0, nullptr, -1, 27, 0, "Hand-over from another start ignored: %s",
               why != nullptr ? why : "");
      delete record;
      break;
    case HandOverUse::SetClock: {
      // It takes lock #1: inside a wait of the window thread it waits for
      // the window's own loop, as the adds do.
      const uint64_t received = ::GetTickCount64();
      if (IsInsideUiWait()) {
        // The lambda gets its own copy because the record is deleted just below.
        const InstanceMessage copy = *record;
        PostDeferredWork(window, "The clock hand-over",
                         [copy, received] { TakeClockHandOver(copy, received); });
      } else {
        TakeClockHandOver(*record, received);
      }
      delete record;
      break;
    }
    case HandOverUse::AddAuctions:
      LogEvent(kLogSystem, 0, nullptr, -1, 27, 0, "Hand-over from another start: %s",
               DescribeHandOver(*record).c_str());
      // The record is freed here only when the post fails.
      if (!PostUiMessageTo(window, 46, record, kHandOverMessageFlags)) delete record;
      break;
  }
  return use;
}
