// CRequest: one unit of work for the worker threads: what to do (Type), on
// what (Item), for whom (Window gets the completion Message), how urgently
// (Priority, lower first) and what to queue when it is done (Next). Created
// and owned by the request queue (CRequestQueue) from the moment it is
// queued: pending and running requests are reached only under lock #2; the
// worker that took a request uses it alone until it hands it back with
// RequestDone. A request owns its Next (and so the whole chain behind it).
// The begin and end times of its execution come from CTimeRange.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/Time.h"
#include "framework/Win.h"
#include "base/TimeRange.h"

class CRequest : public CTimeRange {
public:
  static constexpr size_t kItemNumberSize = 32;
  // Set in Source when a worker takes the request.
  static constexpr uint32_t kSourceTaken = 0x80000000u;

  // A free-standing request (a follow-up to hand to AddRequest as next):
  // GetIt is the not-set time, Message the plain completion code, ID and
  // worker none.
  CRequest();
  CRequest(int type, CObject* item, HWND window, int priority, int message = 5);
  ~CRequest() override;
  CRequest(const CRequest&) = delete;
  CRequest& operator=(const CRequest&) = delete;

  // A copy of every field but Next (which stays with this request).
  CRequest* CopyWithoutNext() const;
  // Detaches the follow-up and hands it to the caller.
  CRequest* TakeNext();

  // Appends "CRequest" with the request's codes and its begin/end line as the
  // stream's header.
  int Describe(CDumpStream* stream) override;

  int32_t Priority = 0;
  int32_t Type = 0;
  HWND Window = nullptr;     // gets WM_UI_MESSAGE with Message when done; may be null
  CObject* Item = nullptr;   // the auction, the eBay clock or the sign-in record ...
  CRequest* Next = nullptr;  // queued when this one is done
  int32_t ID = -1;           // the worker that must run it; -1 any
  int32_t Message = 5;
  uint32_t Source = 0;  // the caller's code; kSourceTaken once a worker has it
  uint32_t Param = 0;   // the operation's argument
  int32_t Worker = -1;  // the worker that took it
  uint32_t Tag = 0;
  uint32_t Extra = 0;  // the operation's last argument
  CTime GetIt;         // in a recent-bid record: the auction's bid time
  CTime Created;       // when it was queued
  // The same moment on the performance counter, in microseconds, for
  // measuring how long a request waited for its thread.
  int64_t QueuedUs = 0;
  // The subject auction's item number when queued (empty for other
  // subjects), kept so that traces never read a record that may be gone.
  char ItemNumber[kItemNumberSize] = {};
};
