/*
 * Fills two tables of plain function pointers at start-up. The first holds the readers the request
 * queue applies to a request's subject: each one casts the CObject to CAuctionItem and, for bid
 * time and group, takes the record's data lock. The second is the port through which the auction
 * model reaches the one global queue. Most port entries forward unchanged to the CRequestQueue
 * member of the same name; the follow-up helpers build, delete, walk and chain CRequest objects
 * directly.
 */
#include "engine/requests/AuctionQueueLink.h"

#include "engine/requests/Request.h"
#include "engine/requests/RequestQueue.h"
#include "auctions/AuctionItem.h"
#include "base/LockSwitch.h"
#include "base/PlaceholderTimes.h"
#include "auctions/RequestQueuePort.h"

namespace {

// There is no type check: every subject handed here must really be a CAuctionItem.
CAuctionItem* AsAuction(const CObject* object) {
  return static_cast<CAuctionItem*>(const_cast<CObject*>(object));
}

const char* AuctionItemNumber(const CObject* auction) {
  return AsAuction(auction)->ItemNumber;
}

CTime AuctionBidTime(const CObject* auction) {
  CAuctionItem* item = AsAuction(auction);
  CLockSwitch guard(item, 1);
  // If the data lock is not held, the reader returns the not-set time instead of reading the
  // record unlocked.
  return guard.Held() ? item->GetBidTime() : TimeNotSet.Get();
}

int AuctionGroupId(const CObject* auction) {
  CAuctionItem* item = AsAuction(auction);
  CLockSwitch guard(item, 1);
  return guard.Held() ? item->GroupId : 0;
}

void AuctionSetActivity(CObject* auction, int activity) {
  AsAuction(auction)->SetActivity(activity, 1);
}

CRequest* QueueAdd(uint32_t source, int type, CObject* item, HWND window, int priority, int id,
                   CRequest* next, int message, uint32_t param, uint32_t tag, int lock, uint32_t extra,
                   QueueWakeups* owed) {
  return GetRequestQueue().AddRequest(source, type, item, window, priority, id, next, message, param, tag,
                                      lock, extra, owed);
}

CRequest* MakeFollowUp(int type, CObject* item, HWND window, int priority, int message) {
  // The request built here is not queued. It is meant to go to AddRequest as next, which takes it
  // over and deletes it when the lock fails or the work is a duplicate.
  return new CRequest(type, item, window, priority, message);
}

void DeleteFollowUp(CRequest* request) {
  // Deleting a request also deletes the whole Next chain behind it.
  delete request;
}

CRequest* NextOf(const CRequest* request) {
  return request->Next;
}

void AppendFollowUp(CRequest* request, CRequest* next) {
  while (request->Next != nullptr) request = request->Next;
  request->Next = next;
}

int BidAlreadyQueued(CObject* item, int type) {
  return GetRequestQueue().IsBidAlreadyQueued(item, type);
}

int CountBids(int groupId, const CObject* excludeItem) {
  return GetRequestQueue().CountBidRequests(groupId, excludeItem);
}

int DropRequests(const CObjectList& items) {
  return GetRequestQueue().DropRequestsOf(items);
}

int CollectHeld(std::vector<const CObject*>& out) {
  return GetRequestQueue().CollectHeldItems(out);
}

}  // namespace

// Each call overwrites both tables with the same functions.
void LinkAuctionsWithRequestQueue() {
  CQueuedAuctionAccess access;
  access.ItemNumber = AuctionItemNumber;
  access.BidTime = AuctionBidTime;
  access.GroupId = AuctionGroupId;
  access.SetActivity = AuctionSetActivity;
  // No sign-in record the program queues names an auction (the account
  // sign-ins and the browser sign-in carry an account name only): the
  // sign-in reader stays empty and a sign-in request has no item number.
  GetRequestQueue().SetAuctionAccess(access);

  RequestQueuePort& port = GetRequestQueuePort();
  port.AddRequest = QueueAdd;
  port.MakeFollowUp = MakeFollowUp;
  port.DeleteFollowUp = DeleteFollowUp;
  port.GetNext = NextOf;
  port.AppendFollowUp = AppendFollowUp;
  port.IsBidAlreadyQueued = BidAlreadyQueued;
  port.CountBidRequests = CountBids;
  port.DropRequestsOf = DropRequests;
  port.CollectHeldItems = CollectHeld;
}
