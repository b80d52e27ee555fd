/*
 * Forwards the auction model's queue calls to function pointers that the engine installs in one
 * shared RequestQueuePort. Each wrapper checks its pointer and, when it is unset, gives a neutral
 * answer: null, 0, or nothing done. Wake-ups owed by AddRequest are released separately through
 * PortWakeForQueued. A census registration reports which pointers are installed and who installs
 * them.
 */
#include "auctions/RequestQueuePort.h"

#include "base/HookCensus.h"

RequestQueuePort& GetRequestQueuePort() {
  // A function-local static: all its pointers start null, so every wrapper answers as "not
  // installed" until the engine links the queue.
  static RequestQueuePort port;
  return port;
}

CRequest* PortAddRequest(uint32_t source, int type, CObject* item, HWND window, int priority, int id,
                         CRequest* next, int message, uint32_t param, uint32_t tag, int lock, uint32_t extra,
                         QueueWakeups* owed) {
  const RequestQueuePort& port = GetRequestQueuePort();
  // Uninstalled, nothing is queued and null is returned; next is not taken or deleted here.
  if (port.AddRequest == nullptr) return nullptr;
  return port.AddRequest(source, type, item, window, priority, id, next, message, param, tag, lock, extra,
                         owed);
}

void PortWakeForQueued(QueueWakeups* owed) {
  // Goes straight to SignalQueueWakeups and needs no installed port.
  SignalQueueWakeups(owed);
}

CRequest* PortMakeFollowUp(int type, CObject* item, HWND window, int priority, int message) {
  const RequestQueuePort& port = GetRequestQueuePort();
  // Without a queue to take it, a follow-up would only leak.
  if (port.MakeFollowUp == nullptr || port.AddRequest == nullptr) return nullptr;
  return port.MakeFollowUp(type, item, window, priority, message);
}

void PortDeleteFollowUp(CRequest* request) {
  const RequestQueuePort& port = GetRequestQueuePort();
  // A null request, or no installed deleter, leaves it as it is.
  if (request != nullptr && port.DeleteFollowUp != nullptr) port.DeleteFollowUp(request);
}

CRequest* PortGetNext(const CRequest* request) {
  const RequestQueuePort& port = GetRequestQueuePort();
  // A null request or no installed GetNext reads as the end of the chain.
  return request != nullptr && port.GetNext != nullptr ? port.GetNext(request) : nullptr;
}

void PortAppendFollowUp(CRequest* request, CRequest* next) {
  const RequestQueuePort& port = GetRequestQueuePort();
  if (request != nullptr && next != nullptr && port.AppendFollowUp != nullptr)
    port.AppendFollowUp(request, next);
}

int PortIsBidAlreadyQueued(CObject* item, int type) {
  const RequestQueuePort& port = GetRequestQueuePort();
  // Uninstalled, the answer is 0, "not queued", rather than the negative "unknown".
  return port.IsBidAlreadyQueued != nullptr ? port.IsBidAlreadyQueued(item, type) : 0;
}

int PortCountBidRequests(int groupId, const CObject* excludeItem) {
  const RequestQueuePort& port = GetRequestQueuePort();
  return port.CountBidRequests != nullptr ? port.CountBidRequests(groupId, excludeItem) : 0;
}

int PortDropRequestsOf(const CObjectList& items) {
  const RequestQueuePort& port = GetRequestQueuePort();
  return port.DropRequestsOf != nullptr ? port.DropRequestsOf(items) : 0;
}

int PortCollectHeldItems(std::vector<const CObject*>& out) {
  const RequestQueuePort& port = GetRequestQueuePort();
  // Uninstalled, 0 is returned and out is left as it was.
  return port.CollectHeldItems != nullptr ? port.CollectHeldItems(out) : 0;
}
namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("RequestQueuePort", [](CHookCensus& census) {
  // Each of the nine rows reports one port pointer as set by its owner, the engine, with this
  // reason.
  static constexpr char kWhy[] =
      "the engine's LinkAuctionsWithRequestQueue, which the core's start calls before any other thread runs";
  const RequestQueuePort& port = GetRequestQueuePort();
  TW_HOOK_ROW(census, "RequestQueuePort", port, AddRequest, LinkSource::kOwner, kWhy);
  TW_HOOK_ROW(census, "RequestQueuePort", port, MakeFollowUp, LinkSource::kOwner, kWhy);
  TW_HOOK_ROW(census, "RequestQueuePort", port, DeleteFollowUp, LinkSource::kOwner, kWhy);
  TW_HOOK_ROW(census, "RequestQueuePort", port, GetNext, LinkSource::kOwner, kWhy);
  TW_HOOK_ROW(census, "RequestQueuePort", port, AppendFollowUp, LinkSource::kOwner, kWhy);
  TW_HOOK_ROW(census, "RequestQueuePort", port, IsBidAlreadyQueued, LinkSource::kOwner, kWhy);
  TW_HOOK_ROW(census, "RequestQueuePort", port, CountBidRequests, LinkSource::kOwner, kWhy);
  TW_HOOK_ROW(census, "RequestQueuePort", port, DropRequestsOf, LinkSource::kOwner, kWhy);
  TW_HOOK_ROW(census, "RequestQueuePort", port, CollectHeldItems, LinkSource::kOwner, kWhy);
});
}  // namespace
