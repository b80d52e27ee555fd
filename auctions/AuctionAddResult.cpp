/*
 * Turns the busy part or the no-item state into the user's reason text.
 */
#include "auctions/AuctionAddResult.h"

#include "auctions/AuctionFileGate.h"
#include "auctions/BusyReasons.h"

std::string AuctionAddResult::Reason() const {
  // A text that names no item is reported before the busy check.
  if (m_notItem) return "it is no item number or item address";
  if (!m_busy) return std::string();
  switch (m_part) {
    case AuctionAddBusy::kFile: return DescribeGateBusy(m_holder);
    case AuctionAddBusy::kData: return kDataBusyReason;
    case AuctionAddBusy::kAccounts: return kAccountsBusyReason;
  }
  // Reached only for a part value outside the enum.
  return std::string();
}

std::string AuctionAddResult::NotAddedText(const std::string& what) const {
  return what + " was not added: " + Reason() + ". Try again once it is done.";
}
