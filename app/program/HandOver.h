// The receiving side of the command-line hand-over: what the running copy
// does with a WM_COPYDATA record sent by a second start. The record comes
// from another process, so it is checked in full before anything of it is
// used; a clock record is believed only from the program's own clock-setting
// start, and only when its values are plausible.
// UI thread.
#pragma once
#include <cstdint>
#include <string>

#include "framework/Win.h"

struct InstanceMessage;

enum class HandOverUse {
  Ignored,      // not a record of ours, or values out of range: logged and dropped
  SetClock,     // kind 3 with plausible values: ApplyClockHandOver
  AddAuctions,  // kinds 0-2: the auctions are added (kind 0 adds nothing)
};

// A clock record is plausible when the offset (local minus eBay time) is at
// most a day either way and the synchronisation time lies within a day of
// nowSeconds.
constexpr int64_t kHandOverClockWindow = 86400;
bool IsPlausibleClockRecord(const InstanceMessage& record, int64_t nowSeconds);

// Checks the descriptor and record: both sizes 2088, kind 0-3, the text
// ended inside its 2048 bytes, a count that is not negative. The accepted
// record is copied to out with Received 1 and Group 0 (the group is the
// receiver's to fill). why (when not null) gets the reason of a refusal.
HandOverUse CheckHandOver(const COPYDATASTRUCT& data, int64_t nowSeconds, InstanceMessage* out,
                          const char** why);

// A clock record is taken only from this program's own clock-setting start:
// within two minutes after the running copy started it (and once), and
// only when it moves the offset by at most the 30 minutes a clock set can
// move it (the offset itself may be hours: the time zone's).
constexpr uint64_t kClockHandOverWaitMs = 120000;
constexpr int64_t kClockHandOverMaxChange = 1800;
// Marks the moment the running copy started its clock-setting copy (UI
// thread); nowTickMs is GetTickCount64's.
void NoteClockSetStarted(uint64_t nowTickMs);
// Why a checked clock record is refused at nowTickMs against the running
// clock's offset (local minus eBay time, when synchronised); null when it
// is to be applied.
const char* RefuseClockHandOver(const InstanceMessage& record, bool synchronised, int64_t currentOffset,
                                uint64_t nowTickMs);

// Sets the eBay clock's synchronisation from a checked kind-3 record, under
// the data lock (lock 1, with its 5-second wait). 1 when the clock changed;
// 0 when the eBay time is 0 or the lock was not obtained. An offset of 0 is
// a computer clock in step with eBay's, and is taken.
int ApplyClockHandOver(const InstanceMessage& record);

// A checked kind-3 record received at receivedTickMs (GetTickCount64's):
// refused (logged) or applied (ApplyClockHandOver, logged) as
// RefuseClockHandOver says.
void TakeClockHandOver(const InstanceMessage& record, uint64_t receivedTickMs);

// What a checked record hands over, in words for the event log: the auction
// to add by its number or page address (with the most to take from a list
// page), the clock setting with its offset, or nothing to add.
std::string DescribeHandOver(const InstanceMessage& record);

// The whole receiver: checks, applies a clock record (inside a wait of the
// window thread: posts it to window to be applied after the command), and
// posts a record to add to window as WM_APP+1 code 46 (the handler frees
// it). Refused records are logged. Returns which use the record had.
HandOverUse ReceiveHandOver(HWND window, const COPYDATASTRUCT& data);
