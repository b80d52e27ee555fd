// AuctionMoveResult: the answer of a move of auctions into another auction
// file (CAuctionFile::MoveAuctionsToFile and MoveAuctionsToPath). Only Done
// means the auctions found are in the target: the caller deletes them from
// the current file on that answer alone. [[nodiscard]] and warn_unused, and
// it converts to nothing.
#pragma once
#include <string>
#include <utility>

enum MoveAuctionsResult : int {
  kMoveDone = 0,         // moved, or nothing to move (all already there)
  kMoveSameFile = 1,     // the target is the current file
  kMoveFileError = 2,    // the target could not be read or replaced
  kMoveTargetOlder = 3,  // the target has the older layout: open and save it first
  kMoveCancelled = 4,    // the user chose no target
  kMoveBusy = 5,         // the auction file's gate was not had: nothing was moved
};

class [[nodiscard]] [[gnu::warn_unused]] AuctionMoveResult {
public:
  AuctionMoveResult(MoveAuctionsResult code) : m_code(code) {}  // NOLINT: made from the codes
  AuctionMoveResult(MoveAuctionsResult code, std::string message)
      : m_code(code), m_message(std::move(message)) {}

  bool Done() const { return m_code == kMoveDone; }
  bool Busy() const { return m_code == kMoveBusy; }
  bool Cancelled() const { return m_code == kMoveCancelled; }
  bool Is(MoveAuctionsResult code) const { return m_code == code; }
  MoveAuctionsResult Code() const { return m_code; }
  // What the user is to be told; empty when nothing.
  const std::string& Message() const { return m_message; }

private:
  MoveAuctionsResult m_code;
  std::string m_message;
};
