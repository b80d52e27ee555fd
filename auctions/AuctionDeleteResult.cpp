/*
 * Gives a delete result's reason for the user: the shared data-busy text, or empty.
 */
#include "auctions/AuctionDeleteResult.h"

#include "auctions/BusyReasons.h"

std::string AuctionDeleteResult::Reason() const {
  // Only a DataBusy result sets m_busy, so a delete that ran always gives empty.
  return m_busy ? kDataBusyReason : std::string();
}
