// Moving auctions into another auction file, and the file dialog.
#include "framework/Win.h"
#include <commdlg.h>

#include <map>
#include <set>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/AuctionListServices.h"
#include "auctions/BusyReasons.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"

namespace {
// Returns the text before the first tab, or the whole line when it has no tab, so an empty line
// gives an empty string.
std::string FirstField(std::string_view line) {
  size_t tab = line.find('\t');
  return std::string(line.substr(0, tab));
}
}  // namespace

// Answers 1 with the chosen path in result, or 0 when the dialog is closed without a choice; open
// picks the open dialog, otherwise the save dialog. A set FileDialog answers instead of the common
// dialog, and owner is not passed to it.
int CAuctionFile::AskFileName(std::string& result, int open, HWND owner) {
  if (FileDialog) return FileDialog(result, open);
  char path[MAX_PATH] = {};
  // From the copy of the name, which needs no wait for the gate: the
  // dialog starts at once however long another thread holds the file.
  const std::string name = GetFileName();
  // The folder is everything before the last backslash; a name without one gives an empty folder.
  const size_t slash = name.rfind('\\');
  const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
  // The open dialog starts in the current file's folder with the pattern as its name, while the
  // save dialog offers the current file's full name.
  if (open)
    CopyItemText(path, "*.tw3");
  else
    CopyItemText(path, name.c_str());
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = "Tarnwick 3 Files (*.tw3)\0*.tw3\0Tarnwick Files (*.twf)\0*.twf\0\0";
  dialog.lpstrFile = path;
  // The size is in characters: at most MAX_PATH - 1 of them plus the terminator.
  dialog.nMaxFile = sizeof(path);
  dialog.lpstrDefExt = "*.tw3";
  if (open) {
    dialog.lpstrInitialDir = folder.c_str();
    dialog.Flags = OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&dialog)) return 0;
  } else {
    dialog.Flags = OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameA(&dialog)) return 0;
  }
  result = path;
  return 1;
}

// Asks for the target with the open dialog and then moves. Cancel returns kMoveCancelled without
// touching any file. The user sees a warning only for the same file, a file error, an older target
// or a busy answer.
AuctionMoveResult CAuctionFile::MoveAuctionsToFile(const std::vector<std::string>& numbers, HWND owner) {
  std::string target;
  if (!AskFileName(target, 1, owner)) return kMoveCancelled;
  AuctionMoveResult result = MoveAuctionsToPath(target.c_str(), numbers);
  // A file error and an older layout show the same text. A busy answer shows the message that
  // MoveBusy built, which names the target and the reason.
  if (result.Is(kMoveSameFile))
    AskAuctionListUser(owner, "Cannot move auctions in the same file", "Tarnwick", MB_OK | MB_ICONWARNING);
  else if (result.Is(kMoveFileError) || result.Is(kMoveTargetOlder))
    AskAuctionListUser(owner, "Error open file", "Tarnwick", MB_OK | MB_ICONWARNING);
  else if (result.Busy())
    AskAuctionListUser(owner, result.Message().c_str(), "Tarnwick", MB_OK | MB_ICONWARNING);
  return result;
}

namespace {
// Builds the busy answer from the target path and the reason that held the move up, and asks the
// user to try again later.
AuctionMoveResult MoveBusy(const char* target, const std::string& why) {
  return AuctionMoveResult(kMoveBusy, "The auctions were not moved to " + std::string(target) + ": " + why +
                                          ". Try again once it is done.");
}
}  // namespace

AuctionMoveResult CAuctionFile::MoveAuctionsToPath(const char* target,
                                                   const std::vector<std::string>& numbers) {
  // The gate is held until the function returns, so no other switch, load or save of the auction
  // file runs during the read and write below.
  CAuctionFileSwitch gate("Move to another file", kGateAttempts);
  if (!gate.Held()) return MoveBusy(target, DescribeGateBusy(gate.BusyWith()));
  if (lstrcmpiA(target, FileName.c_str()) == 0) return kMoveSameFile;
  std::string existing;
  if (!ReadFileWhole(target, existing)) return kMoveFileError;

  // The numbers already in the target, taken from the first field of each of its lines. Such
  // auctions are skipped below, so a move never writes a number twice into the target.
  std::set<std::string> present;
  size_t at = 0;
  while (at < existing.size()) {
    size_t end = existing.find('\n', at);
    if (end == std::string::npos) end = existing.size();
    present.insert(FirstField(std::string_view(existing).substr(at, end - at)));
    at = end + 1;
  }
  size_t firstEnd = existing.find('\n');
  // The start of the target's lines after its header, or its end when it has no line break. An
  // empty target gives 0.
  size_t restAt = firstEnd == std::string::npos ? existing.size() : firstEnd + 1;
  // Only the header line is replaced: a file without it has the older layout,
  // and putting current lines before its lines would make it unreadable.
  if (!existing.empty() && existing.compare(0, sizeof(kAuctionFileHeader) - 1, kAuctionFileHeader) != 0)
    return kMoveTargetOlder;

  // The new content begins with the current header, then the moved lines, then the target's old
  // lines without their header.
  std::string content(kAuctionFileHeader);
  content.append(kAuctionLineEnd);
  int moving = 0;
  std::vector<std::string> gone;
  // Lock #1 guards both auction lists while they are read and formatted. It is let go before
  // logging and writing, so the disk write does not hold other threads off the data.
  if (!AcquireLock(kLockData)) return MoveBusy(target, kDataBusyReason);
  // The file's auctions by number, as they are now.
  std::map<std::string, const CAuctionItem*> listed;
  // Both the main and the deleted list are searched. emplace keeps the first record for a number,
  // so the main list wins over the deleted one.
  for (const CObjectList* list : {Store.Auctions, Store.DeletedAuctions})
    if (list != nullptr)
      for (const CObject* object : *list) {
        const auto* auction = static_cast<const CAuctionItem*>(object);
        listed.emplace(auction->ItemNumber, auction);
      }
  for (const std::string& number : numbers) {
    if (present.count(number) != 0) continue;
    const auto found = listed.find(number);
    const CAuctionItem* auction = found != listed.end() ? found->second : nullptr;
    // A number that is in neither list is collected and logged after the lock is let go.
    if (auction == nullptr) {
      gone.push_back(number);
      continue;
    }
    AppendAuctionLine(content, *auction, 1);
    content.append(kAuctionLineEnd);
    ++moving;
  }
  ReleaseLock(kLockData);
  for (const std::string& number : gone)
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Auction %s is no longer in the list: it was not moved",
             number.c_str());
  // Nothing new to write is still an answer of done, and the target is left as it was.
  if (moving == 0) return kMoveDone;
  content.append(existing, restAt, std::string::npos);
  // Any non-zero answer of WriteFileReplacing is reported as a file error.
  return WriteFileReplacing(target, content, &ChunkWriter) == 0 ? kMoveDone : kMoveFileError;
}
