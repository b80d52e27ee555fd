#include "engine/requests/PendingRequestIndex.h"

#include <cstdint>
#include <functional>

#include "engine/requests/RequestTypes.h"

size_t CPendingRequestIndex::KeyHash::operator()(const Key& key) const {
  // The item's address carries most of the spread; type and worker ID set
  // apart the few requests one auction may have at once.
  const size_t item = std::hash<const void*>()(key.item);
  const size_t codes = (static_cast<size_t>(static_cast<uint32_t>(key.type)) << 8) ^
                       static_cast<size_t>(static_cast<uint32_t>(key.id));
  return item ^ (codes + 0x9e3779b97f4a7c15ull + (item << 6) + (item >> 2));
}

CRequest* CPendingRequestIndex::FindPending(int type, const CObject* item, int id) const {
  const auto found = m_pending.find(Key{type, item, id});
  return found != m_pending.end() ? found->second : nullptr;
}

void CPendingRequestIndex::Pending(CRequest* request) {
  m_pending[KeyOf(*request)] = request;
  if (IsBidClassRequest(request->Type)) ++m_pendingBidClass;
  if (IsCountedBidRequest(request->Type)) m_countedBids.insert(request);
}

void CPendingRequestIndex::Unindex(const CRequest* request) {
  const auto found = m_pending.find(KeyOf(*request));
  // Only the entry of this very request: a request that was never indexed
  // leaves another's alone.
  if (found == m_pending.end() || found->second != request) return;
  m_pending.erase(found);
  if (IsBidClassRequest(request->Type)) --m_pendingBidClass;
}

void CPendingRequestIndex::Taken(const CRequest* request) {
  // Still counted against its group while it runs.
  Unindex(request);
}

void CPendingRequestIndex::DroppedPending(const CRequest* request) {
  Unindex(request);
  m_countedBids.erase(request);
}

void CPendingRequestIndex::Done(const CRequest* request) {
  m_countedBids.erase(request);
}

void CPendingRequestIndex::Clear() {
  m_pending.clear();
  m_pendingBidClass = 0;
  m_countedBids.clear();
}
