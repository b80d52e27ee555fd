// AuctionDeleteResult: the answer of CAuctionList::DeleteAuctions: how many
// of the auctions left the list (into the deleted list, or for good) and how
// many delete requests were queued, or that nothing was deleted because the
// auction data (lock #1) were busy. A caller that does more with the
// auctions (cancels their bids) does it only once they are deleted.
// [[nodiscard]] and warn_unused, and it converts to nothing.
#pragma once
#include <string>

class [[nodiscard]] [[gnu::warn_unused]] AuctionDeleteResult {
public:
  // The delete ran: deleted auctions left the list, queued requests went.
  AuctionDeleteResult(int deleted, int queued) : m_deleted(deleted), m_queued(queued) {}
  // Nothing was deleted: lock #1 was not had.
  static AuctionDeleteResult DataBusy() {
    AuctionDeleteResult result(0, 0);
    result.m_busy = true;
    return result;
  }

  // The delete ran: none of the auctions is listed any more.
  bool Done() const { return !m_busy; }
  bool Busy() const { return m_busy; }
  // Done, and none of them was listed (any more) to delete.
  bool NoneListed() const { return !m_busy && m_deleted == 0; }
  int Deleted() const { return m_deleted; }
  int Queued() const { return m_queued; }
  // Why it was not done, for the user; empty when it was done.
  std::string Reason() const;

private:
  int m_deleted = 0;
  int m_queued = 0;
  bool m_busy = false;
};
