// AuctionFileResult: the answer of everything that empties, loads, saves,
// switches or restores the auction file, or that waits for its gate. Such a
// call can answer that it was not done (the gate or lock #1 busy, a file
// that could not be written), so the answer may not be dropped: the type is
// [[nodiscard]], and the build's warnings are errors. It reads as the int
// code the file's results have always been (0 done; 1 nothing to save;
// kAuctionFileBusy, 209 ... not done), and a command's answer may carry the
// one text the user is to be told.
#pragma once
#include <string>
#include <utility>

// Not done because the gate or lock #1 was not had: nothing was loaded or
// written.
constexpr int kAuctionFileBusy = 2;
// The lists could not be emptied (lock #1 not had) for a load, restore or
// new file: nothing was read; the file, its name and its auctions are as
// they were.
constexpr int kAuctionFileNotCleared = 5;

class [[nodiscard]] AuctionFileResult {
public:
  AuctionFileResult(int code = 0) : m_code(code) {}  // NOLINT: reads as the code
  AuctionFileResult(int code, std::string message) : m_code(code), m_message(std::move(message)) {}

  operator int() const { return m_code; }  // NOLINT: compared with the codes
  int Code() const { return m_code; }
  // What the user is to be told about it; empty when nothing.
  const std::string& Message() const { return m_message; }

private:
  int m_code;
  std::string m_message;
};
