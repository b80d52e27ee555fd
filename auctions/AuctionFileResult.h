// AuctionFileResult: the answer of everything that empties, loads, saves,
// switches, backs up or restores the auction file, or that waits for its
// gate. Such a call can answer that it was not done (the gate or lock #1
// busy, a file that could not be written), so the answer may not be
// dropped, cast away, stored and never read, or read as a number: it is
// [[nodiscard]] and warn_unused (the build's warnings are errors), and it
// converts to nothing. Callers ask it by name (Done, Saved, Busy ...); Code
// is for the log and for the file's rarer codes (Is). A command's answer may
// carry the one text the user is to be told, also when it was done (a save
// that wrote the file but could not record its name for the next start).
#pragma once
#include <string>
#include <utility>

// SaveFile found nothing to save: the file on disk holds the lists.
constexpr int kAuctionFileNothingToSave = 1;
// Not done because the gate or lock #1 was not had: nothing was loaded or
// written.
constexpr int kAuctionFileBusy = 2;
// The lists could not be emptied (lock #1 not had) for a load, restore or
// new file: nothing was read; the file, its name and its auctions are as
// they were.
constexpr int kAuctionFileNotCleared = 5;
// The file could not be opened, created or written (or a save left a file
// alone whose content was not loaded).
constexpr int kAuctionFileError = 209;

class [[nodiscard]] [[gnu::warn_unused]] AuctionFileResult {
public:
  AuctionFileResult(int code = 0) : m_code(code) {}  // NOLINT: made from the codes
  AuctionFileResult(int code, std::string message) : m_code(code), m_message(std::move(message)) {}
  // A truth is no code.
  AuctionFileResult(bool) = delete;

  // Done in full (a load that kept unreadable lines answers LinesKept).
  bool Done() const { return m_code == 0; }
  // A save after which the file on disk holds the lists: written, or nothing
  // to write.
  bool Saved() const { return m_code == 0 || m_code == kAuctionFileNothingToSave; }
  bool NothingToSave() const { return m_code == kAuctionFileNothingToSave; }
  bool Busy() const { return m_code == kAuctionFileBusy; }
  bool NotCleared() const { return m_code == kAuctionFileNotCleared; }
  bool FileError() const { return m_code == kAuctionFileError; }
  // One of the file's other codes (AuctionFile.h).
  bool Is(int code) const { return m_code == code; }
  // For the log and for answers that pass the code on.
  int Code() const { return m_code; }
  // What the user is to be told about it; empty when nothing.
  const std::string& Message() const { return m_message; }

private:
  int m_code;
  std::string m_message;
};
