// AuctionAddResult: the answer of an add of auctions (the collection's
// AddAuctions, AddAuctionEntries and AddAuctionByText, the core's adds, the
// import runs' add): how many auctions were added and how many were in the
// list already, or why nothing was added: the auction file's gate, the
// auction data (lock #1) or the accounts (lock #5) were busy, or the text
// named no item. A busy add adds nothing at all, so the caller keeps what
// the user chose and says why. [[nodiscard]] and warn_unused, and it converts
// to nothing: the caller asks it by name.
#pragma once
#include <string>
#include <utility>

// What a busy add could not have in its wait.
enum class AuctionAddBusy {
  kFile,      // the auction file's gate (a switch, a save or an import inside it)
  kData,      // lock #1, the auction data
  kAccounts,  // lock #5: the account the auctions are added for could not be copied
};

class [[nodiscard]] [[gnu::warn_unused]] AuctionAddResult {
public:
  // The add ran: added new auctions; known were in the list already.
  AuctionAddResult(int added, int known) : m_added(added), m_known(known) {}
  // Nothing was added: part was busy (holder: who held the gate, when known).
  AuctionAddResult(AuctionAddBusy part, std::string holder)
      : m_busy(true), m_part(part), m_holder(std::move(holder)) {}
  // Nothing was added: the text names no item.
  static AuctionAddResult NoItemNumber() {
    AuctionAddResult result(0, 0);
    result.m_notItem = true;
    return result;
  }

  // The add ran: every item asked for is in the list now.
  bool Done() const { return !m_busy && !m_notItem; }
  // Done, nothing new: every item asked for was in the list already.
  bool AlreadyLoaded() const { return Done() && m_added == 0 && m_known > 0; }
  bool Busy() const { return m_busy; }
  bool NotItemNumber() const { return m_notItem; }
  int Added() const { return m_added; }
  int Known() const { return m_known; }
  // Why it was not done, for the user ("the auction file is in use by ...");
  // empty when it was done.
  std::string Reason() const;
  // "<what> was not added: <Reason>. ..." for a busy add.
  std::string NotAddedText(const std::string& what) const;

private:
  int m_added = 0;
  int m_known = 0;
  bool m_busy = false;
  bool m_notItem = false;
  AuctionAddBusy m_part = AuctionAddBusy::kFile;
  std::string m_holder;
};
