// CPendingRequestIndex: what the request queue would otherwise find by
// walking its lists: the pending request that stands for a given work (same
// type, item and worker ID: a new request for it is a duplicate), how many
// pending requests keep the engine in its bid mode, and which pending or
// running requests count against a bid group's win limit. Owned by
// CRequestQueue and kept by it under lock #2 on every path by which a
// request enters the pending list, leaves it for the running list, or is
// deleted from either; holds pointers only, never owns a request.
#pragma once
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

#include "engine/requests/Request.h"
#include "framework/Object.h"

class CPendingRequestIndex {
public:
  // The pending request for this type, item and worker ID, or null. The
  // queue never holds two pending requests for the same work.
  CRequest* FindPending(int type, const CObject* item, int id) const;
  // Pending requests of the bid class (sign-ins, bids, pre-bids, re-bids,
  // Buy It Now).
  int PendingBidClassCount() const { return m_pendingBidClass; }
  // Bids, re-bids, pre-bids and Buy It Now requests pending or running.
  const std::unordered_set<const CRequest*>& CountedBids() const { return m_countedBids; }

  // A request was appended to the pending list.
  void Pending(CRequest* request);
  // A pending request was moved to the running list.
  void Taken(const CRequest* request);
  // A pending request was deleted.
  void DroppedPending(const CRequest* request);
  // A running request was handed back and deleted.
  void Done(const CRequest* request);
  // Forgets everything (every list emptied).
  void Clear();

private:
  struct Key {
    int type;
    const CObject* item;
    int id;
    bool operator==(const Key& other) const {
      return type == other.type && item == other.item && id == other.id;
    }
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  static Key KeyOf(const CRequest& request) { return Key{request.Type, request.Item, request.ID}; }
  void Unindex(const CRequest* request);

  std::unordered_map<Key, CRequest*, KeyHash> m_pending;
  int m_pendingBidClass = 0;
  std::unordered_set<const CRequest*> m_countedBids;
};
