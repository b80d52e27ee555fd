// CLastRunMark: tells a start that the last run did not end with its
// auctions and settings on disk. The mark is a file in the data folder,
// made when the core starts and removed only once the final save of the
// auction file and the settings has reached the disk. A close whose save
// failed (a full disk, where not even a log line can be written), a crash or
// a killed process leaves it, so nothing has to be written at such a close.
//
// Owned by the core (CAppCore); used on the UI thread at start and at the
// program's end.
#pragma once
#include <string>

// The mark's file in a data folder, and whether a run left it there.
std::string LastRunMarkPath(const std::string& dataRoot);
bool LastRunMarkLeft(const std::string& dataRoot);

class CLastRunMark {
public:
  // At start: looks for the mark the last run left in dataRoot, then makes
  // this run's. Returns what the user is told when the last run left one
  // (auctionFile is the file this start loaded: the last one that reached
  // the disk whole), else an empty text. A mark that cannot be made (a full
  // disk at start) is logged.
  std::string Begin(const std::string& dataRoot, const std::string& auctionFile);
  // After the final save reached the disk: the next start has nothing to
  // tell.
  void Clear();

private:
  std::string m_path;
};
