// RequestQueuePort: the request queue as the auction model sees it. The
// model queues refreshes, pre-bids, bids and deletes, but the queue lives in
// the engine, which builds on the model; so the engine installs these
// functions at start-up (LinkAuctionsWithRequestQueue in
// engine/AuctionQueueLink.h), before any thread but the UI thread runs, and
// test programs do the same. Until they are installed nothing is queued:
// AddRequest answers null and no follow-up is made.
//
// The model never looks inside a CRequest; it only hands the pointers back.
// AddRequest, IsBidAlreadyQueued, CountBidRequests, DropRequestsOf and
// CollectHeldItems take lock #2 themselves.
// GetNext and AppendFollowUp do not: they read or change a request that is
// in the queue, so their caller must hold lock #2 (a queued request may be
// taken and finished by a worker as soon as the lock is let go).
// MakeFollowUp and DeleteFollowUp touch only a request that is not queued
// and need no lock. Any thread.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/Object.h"
#include "framework/Win.h"
#include "base/SyncObjects.h"

class CObjectList;
class CRequest;

struct RequestQueuePort {
  // CRequestQueue::AddRequest of the global queue: the queue takes next in
  // every case (it follows the new request or is deleted). With owed the
  // workers' wake-ups are added there for the caller to release once it
  // lets lock #2 go (PortWakeForQueued); without, the queue wakes them.
  CRequest* (*AddRequest)(uint32_t source, int type, CObject* item, HWND window, int priority, int id,
                          CRequest* next, int message, uint32_t param, uint32_t tag, int lock, uint32_t extra,
                          QueueWakeups* owed) = nullptr;
  // A free-standing request to chain behind another (any worker).
  CRequest* (*MakeFollowUp)(int type, CObject* item, HWND window, int priority, int message) = nullptr;
  // Deletes a follow-up that was never handed to AddRequest.
  void (*DeleteFollowUp)(CRequest* request) = nullptr;
  // The request's follow-up, or null. Lock #2 held by the caller.
  CRequest* (*GetNext)(const CRequest* request) = nullptr;
  // Puts next at the end of request's chain of follow-ups (lock #2 held).
  void (*AppendFollowUp)(CRequest* request, CRequest* next) = nullptr;
  // 1 queued, 0 not, negative when the queue could not be read (lock #2
  // not had): the bid pass then queues no bid on that pass.
  int (*IsBidAlreadyQueued)(CObject* item, int type) = nullptr;
  // The count, or negative when the queue could not be read: the group
  // limit is then unknown and no bid of the group goes in on that pass.
  int (*CountBidRequests)(int groupId, const CObject* excludeItem) = nullptr;
  // Drops the queued requests (and the follow-ups of running ones) that name
  // any of items; the number dropped, negative without lock #2.
  int (*DropRequestsOf)(const CObjectList& items) = nullptr;
  // Appends to out the subject of every request the queue holds: pending,
  // held back, running, and the follow-ups of each. The number appended,
  // negative without lock #2 (then nothing can be known to be free).
  int (*CollectHeldItems)(std::vector<const CObject*>& out) = nullptr;
};

RequestQueuePort& GetRequestQueuePort();

// The port's functions with their "not installed" answers: null, 0, no
// follow-up.
CRequest* PortAddRequest(uint32_t source, int type, CObject* item, HWND window, int priority, int id,
                         CRequest* next, int message, uint32_t param, uint32_t tag, int lock,
                         uint32_t extra = 0, QueueWakeups* owed = nullptr);
// Wakes the workers for the requests queued with owed, and empties it: right
// after lock #2 is let go, and before anything that may wait, so that no
// worker sleeps while the requests it was owed are pending.
void PortWakeForQueued(QueueWakeups* owed);
CRequest* PortMakeFollowUp(int type, CObject* item, HWND window, int priority, int message);
void PortDeleteFollowUp(CRequest* request);
CRequest* PortGetNext(const CRequest* request);
void PortAppendFollowUp(CRequest* request, CRequest* next);
int PortIsBidAlreadyQueued(CObject* item, int type);
int PortCountBidRequests(int groupId, const CObject* excludeItem);
int PortDropRequestsOf(const CObjectList& items);
int PortCollectHeldItems(std::vector<const CObject*>& out);
