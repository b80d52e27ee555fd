#include "auctions/AuctionFile.h"

#include "base/HookCensus.h"
#include <algorithm>
#include <cstring>

#include "settings/AppSettings.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/BidGroup.h"
#include "base/PlaceholderTimes.h"
#include "settings/ProfileStore.h"
#include "base/EventLog.h"
#include "base/SafeText.h"
#include "base/UiLockWait.h"

namespace {
constexpr char kSection[] = "Options\\General";
constexpr char kAppTitle[] = "Tarnwick";
constexpr int kCannotOpen = kAuctionFileError;
// Records whose lines a save copies under one hold of lock #1: a few
// milliseconds of formatting, however long the list.
constexpr size_t kSaveChunk = 250;
// Lines a load reads between two looks at the windows (about as long).
constexpr size_t kLoadChunk = 250;
// About the length of one auction's line, to reserve the copy at once.
constexpr size_t kSaveLineGuess = 320;

// Shows the wait cursor for the life of the object.
class CWaitCursor {
public:
  CWaitCursor() : m_previous(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}
  ~CWaitCursor() { ::SetCursor(m_previous); }

private:
  HCURSOR m_previous;
};

// The line at data[at] without its line end; at moves past it. Every line
// end is taken: LF, CR LF, CR CR LF, and a CR alone (a file whose lines end
// in CR only would otherwise be one long line).
std::string_view NextLine(const std::string& data, size_t& at) {
  size_t end = data.find_first_of("\r\n", at);
  if (end == std::string::npos) end = data.size();
  std::string_view line(data.data() + at, end - at);
  size_t next = end;
  while (next < data.size() && data[next] == '\r') ++next;
  if (next < data.size() && data[next] == '\n') ++next;
  at = next;
  return line;
}

bool StartsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

// Auction files are single-byte text. A UTF-16 or UTF-32 file (its
// byte-order mark, or the 0 bytes of its wide characters) or a binary file
// would be cut into "lines" at stray line-feed bytes, kept as unreadable
// lines and written back altered by the next save.
bool IsSingleByteText(const std::string& content) {
  static constexpr std::string_view kWideMarks[] = {std::string_view("\xFF\xFE", 2),
                                                    std::string_view("\xFE\xFF", 2),
                                                    std::string_view("\x00\x00\xFE\xFF", 4)};
  for (std::string_view mark : kWideMarks)
    if (StartsWith(content, mark)) return false;
  return content.find('\0') == std::string::npos;
}

// The UTF-8 byte-order mark some editors put before the first line.
constexpr std::string_view kUtf8Mark("\xEF\xBB\xBF", 3);

bool HasTextLine(std::string_view content) {
  return content.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

// Why a save did not write the file, for the event log: refused when the
// file is one whose content was not loaded (its code is a write failure's).
const char* SaveFailureReason(int result, bool refused) {
  if (result == kAuctionFileBusy) return "the auction data was busy";
  if (refused) return "the file's content was not loaded, so it is not saved over";
  return "the file could not be written (the disk may be full or the folder read-only)";
}
}  // namespace

CAuctionFile::CAuctionFile()
    : CAuctionFile(GetAppSettings().GetDataRoot(), GetAppSettings().GetBackupFolder(), GetCollectionStore()) {
}

CAuctionFile::CAuctionFile(const std::string& dataRoot, const std::string& backupFolder,
                           const AuctionFileStore& store)
    : DataRoot(dataRoot), BackupFolder(backupFolder), Store(store) {
  FileName = DataRoot + "\\Tarnwick.tw3";
  size_t slash = FileName.rfind('\\');
  Folder = FileName.substr(0, slash);
  NameCopy = FileName;
  SavedTime = TimeNotSet;
  BackupTime = CurrentTime();
}

int CAuctionFile::Init(CWinApp* app, HWND owner) {
  CLockableList::Init(app, owner);
  std::string last = GetProfileStringEx(kSection, "LastFileName", "");
  LastFileCount = GetProfileIntEx(kSection, "LastFileCount", 1);
  if (last.empty()) {
    SetFileName((DataRoot + "\\Tarnwick.twf").c_str());
    SavedTime = TimeNotSet;
  } else {
    SetFileName(last.c_str());
  }
  return 0;
}

void CAuctionFile::SetFileName(const char* path) {
  CAuctionFilePass pass("a change of the auction file's name", GateWait::kUntilFree);
  if (!pass.Held()) return;
  FileName = path != nullptr ? path : "";
  size_t slash = FileName.rfind('\\');
  Folder = slash == std::string::npos ? std::string() : FileName.substr(0, slash);
  PublishName();
  if (m_owner != nullptr && ::IsWindow(m_owner)) {
    char title[MAX_PATH + 64];
    SafeFormat(title, sizeof(title), "%s - %s", kAppTitle, FileName.c_str());
    ::SetWindowTextA(m_owner, title);
  }
}

std::string CAuctionFile::GetFileName() const {
  std::lock_guard<std::mutex> hold(NameMutex);
  return NameCopy;
}

bool CAuctionFile::IsSaveRefused() const {
  std::lock_guard<std::mutex> hold(NameMutex);
  return RefusedCopy;
}

bool CAuctionFile::SaveRefusedInGate() const {
  return !UnloadedFile.empty() && lstrcmpiA(UnloadedFile.c_str(), FileName.c_str()) == 0;
}

void CAuctionFile::SetUnloaded(const std::string& path) {
  UnloadedFile = path;
  PublishName();
}

void CAuctionFile::PublishName() {
  std::lock_guard<std::mutex> hold(NameMutex);
  NameCopy = FileName;
  RefusedCopy = SaveRefusedInGate();
}

const char* CAuctionFile::GetFolder() {
  size_t slash = FileName.rfind('\\');
  CopyItemText(PathBuffer, slash == std::string::npos ? "" : FileName.substr(0, slash).c_str());
  return PathBuffer;
}

const char* CAuctionFile::GetFileTitle() {
  size_t slash = FileName.rfind('\\');
  CopyItemText(PathBuffer, slash == std::string::npos ? "" : FileName.c_str() + slash + 1);
  return PathBuffer;
}

const char* CAuctionFile::GetBaseName() {
  GetFileTitle();
  char* dot = std::strrchr(PathBuffer, '.');
  if (dot == nullptr)
    PathBuffer[0] = '\0';
  else
    *dot = '\0';
  return PathBuffer;
}

void CAuctionFile::SetModified() {
  if (!AcquireLock(kLockData)) return;
  if (Modified == 0) Modified = 1;
  ReleaseLock(kLockData);
}

AuctionFileResult CAuctionFile::ClearAuctions() {
  // Lists that were not emptied are never read into: the old file's
  // auctions would mix with the new one's and be saved into it.
  if (Store.ClearAll && Store.ClearAll() != 0) {
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "The auction data were busy: the auction lists were not emptied, so no file was read into them");
    return kAuctionFileNotCleared;
  }
  UnreadAuctionLines.clear();
  UnreadGroupLines.clear();
  Modified = 0;
  return 0;
}

AuctionFileResult CAuctionFile::NewFile(const char* path) {
  CAuctionFilePass pass("File New");
  if (!pass.Held()) return kAuctionFileBusy;
  // Emptied first: when that is refused, the name stays with its auctions.
  const AuctionFileResult cleared = ClearAuctions();
  if (!cleared.Done()) return cleared;
  SetFileName(path);
  SetUnloaded(std::string());
  LoadMessage.clear();
  FileCounter = 1;
  SavedTime = CurrentTime();
  if (Store.TellWindow) Store.TellWindow();
  return 0;
}

AuctionFileResult CAuctionFile::LoadFile(int backupFirst, int tellWindow) {
  CAuctionFilePass pass("a load of the auction file");
  if (!pass.Held()) return kAuctionFileBusy;
  // A load that cannot empty the lists does nothing at all, no backup
  // either.
  const AuctionFileResult cleared = ClearAuctions();
  if (!cleared.Done()) return cleared;
  // Until the file is read the lists hold none of it: a save that the
  // windows let in meanwhile (the session's end) must not write them.
  SetUnloaded(FileName);
  // The copy is best effort: a backup that was not made costs no load. It
  // was logged, and the user is told with whatever the load has to say.
  std::string backupProblem;
  if (backupFirst) {
    const AuctionFileResult backup = BackupAuctionFile();
    if (!backup.Done()) backupProblem = backup.Message();
  }
  AuctionFileResult result = Load();
  if (!backupProblem.empty())
    LoadMessage = LoadMessage.empty() ? backupProblem : LoadMessage + "\n\n" + backupProblem;
  if (Store.AfterLoad) Store.AfterLoad();
  if (tellWindow && Store.TellWindow) Store.TellWindow();
  return result;
}

AuctionFileResult CAuctionFile::LoadAtStart() {
  CAuctionFilePass pass("the start's load of the auction file");
  if (!pass.Held()) return kAuctionFileBusy;
  const AuctionFileResult result = LoadFile(1, 1);
  if (result.NotCleared()) SetUnloaded(FileName);
  return result;
}

AuctionFileResult CAuctionFile::OpenFile(const char* path) {
  CAuctionFilePass pass("File Open");
  if (!pass.Held()) return kAuctionFileBusy;
  const std::string previous = FileName;
  SetFileName(path);
  AuctionFileResult result = LoadFile(1, 1);
  // Nothing was read and the lists still hold the previous file.
  if (result.NotCleared()) SetFileName(previous.c_str());
  return result;
}

AuctionFileResult CAuctionFile::Load() {
  CAuctionFilePass pass("a load of the auction file");
  if (!pass.Held()) return kAuctionFileBusy;
  return LoadFrom(FileName);
}

// What a load could not take is logged and kept for the user's message: the
// text names the file and says what became of it.
void CAuctionFile::TellLoad(const char* format, const std::string& path, int count) {
  char text[MAX_PATH + 256];
  if (count >= 0)
    SafeFormat(text, sizeof(text), format, count, path.c_str());
  else
    SafeFormat(text, sizeof(text), format, path.c_str());
  LoadMessage = text;
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "%s", text);
}

AuctionFileResult CAuctionFile::LoadFrom(const std::string& path) {
  CWaitCursor wait;
  FileCounter = 1;
  SavedTime = CurrentTime();
  LoadMessage.clear();
  std::string content;
  if (!ReadFileWhole(path, content)) {
    // A file that is missing is a new file; one that is there but cannot be
    // read must not be replaced by the empty lists.
    if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
      SetUnloaded(FileName);
      TellLoad("The file %s could not be read: it was not loaded and will not be saved over.", path);
    } else {
      SetUnloaded(std::string());
    }
    return kCannotOpen;
  }
  if (!IsSingleByteText(content)) {
    SetUnloaded(FileName);
    TellLoad(
        "The file %s is not an auction file (it is not plain text): it was not loaded and will not be saved "
        "over.",
        path);
    return kAuctionFileNotText;
  }
  const AuctionFileResult result = ReadContent(content);
  if (result.Busy()) {
    SetUnloaded(FileName);
    TellLoad("The auction data was busy: the file %s was not loaded and will not be saved over.", path);
    return result;
  }
  if (RecognisedLines == 0 && HasTextLine(content)) {
    // Text, but not one line of an auction file: saving the empty lists
    // over it would destroy whatever it is.
    UnreadAuctionLines.clear();
    UnreadGroupLines.clear();
    SetUnloaded(FileName);
    TellLoad(
        "The file %s is not an auction file (no line of it was recognised): it was not loaded and will not "
        "be "
        "saved over.",
        path);
    return kAuctionFileNotRecognised;
  }
  SetUnloaded(std::string());
  if (result.Is(kAuctionFileLinesKept))
    TellLoad(
        "%d line(s) of the file %s could not be read. They are kept as they stand and written back when the "
        "file is saved.",
        path, GetUnreadLineCount());
  return result;
}

AuctionFileResult CAuctionFile::ReadContent(const std::string& content) {
  Version = 0;
  RecognisedLines = 0;
  // Records and groups are read aside and joined to the lists under lock #1
  // at the end, so that the housekeeping thread's bid pass never sees the
  // lists half grown.
  CObjectList auctions(true), deleted(true), groups(true);
  bool inGroups = false;
  // A file of many thousand auctions takes a while to read: the windows
  // answer what other threads send them between chunks of lines.
  CUiLongWork windows("a load of the auction file");
  size_t lines = 0;
  size_t at = StartsWith(content, kUtf8Mark) ? kUtf8Mark.size() : 0;
  for (bool first = true; at < content.size(); first = false) {
    if (++lines % kLoadChunk == 0) {
      if (BetweenLoadChunks) BetweenLoadChunks(static_cast<int>(lines - 1));
      windows.LetWindowsRunNow();
    }
    std::string_view line = NextLine(content, at);
    if (first && StartsWith(line, kAuctionFileHeader)) {
      Version = kCurrentVersion;
      ++RecognisedLines;
      // Anything after the header on its line is read as a line of its own.
      line.remove_prefix(std::string_view(kAuctionFileHeader).size());
    }
    // Blank lines carry nothing.
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (inGroups) {
      if (ParseGroupLine(line, groups) != kLineRead)
        UnreadGroupLines.emplace_back(line);
      else
        ++RecognisedLines;
      continue;
    }
    if (ReadGroupMarker(line, &FileCounter)) {
      inGroups = true;
      ++RecognisedLines;
      continue;
    }
    CAuctionItem* auction = new CAuctionItem(0);
    int result =
        Version == kCurrentVersion ? ParseAuctionLine(line, *auction) : ParseAuctionLineV1(line, *auction);
    if (result != kLineRead) {
      // The line stays as it stands so that the next save loses nothing.
      delete auction;
      UnreadAuctionLines.emplace_back(line);
      continue;
    }
    ++RecognisedLines;
    ((auction->State & kStateDeleted) ? deleted : auctions).Add(auction);
  }

  if (!AcquireLock(kLockData)) {
    UnreadAuctionLines.clear();
    UnreadGroupLines.clear();
    return kAuctionFileBusy;
  }
  const int loaded = auctions.GetSize() + deleted.GetSize();
  auto move = [](CObjectList& from, CObjectList* to) {
    if (to == nullptr) return;
    for (CObject* object : from) to->Add(object);
    from.SetOwnsObjects(false);
    from.RemoveAll();
  };
  move(auctions, Store.Auctions);
  move(deleted, Store.DeletedAuctions);
  move(groups, Store.Groups);
  ReleaseLock(kLockData);
  Modified = loaded;
  return GetUnreadLineCount() != 0 ? kAuctionFileLinesKept : 0;
}

AuctionFileResult CAuctionFile::SaveFile(int force, FailureLog log) {
  // The name, the rename of a first-generation file and the write are one
  // step: no switch comes between them.
  CAuctionFilePass pass("a save of the auction file");
  if (!pass.Held())
    return AuctionFileResult(kAuctionFileBusy, "The auctions were not saved to " + GetFileName() + ": " +
                                                   DescribeGateBusy(pass.BusyWith()) +
                                                   ". Try again once it is done.");
  if (force) {
    Modified = 1;
  } else if (Modified == 0) {
    SavedTime = CurrentTime();
    return 1;
  }
  if (Version != kCurrentVersion && FileName.size() >= 4 &&
      lstrcmpiA(FileName.c_str() + FileName.size() - 4, ".twf") == 0) {
    std::string renamed = FileName;
    renamed.back() = '3';
    SetFileName(renamed.c_str());
  }
  const std::string unrecorded = RecordLastFile();
  Version = kCurrentVersion;
  const AuctionFileResult saved = Save(log);
  // A save that did not write says so itself; the name matters only once
  // the file holds the auctions.
  if (!saved.Saved() || unrecorded.empty()) return saved;
  return AuctionFileResult(saved.Code(), "The auctions were saved to " + FileName + ", but " + unrecorded);
}

std::string CAuctionFile::RecordLastFile() {
  // Options.ini is written only when a value it keeps for the file changed.
  bool recorded = true;
  if (GetProfileStringEx(kSection, "LastFileCount", "") != std::to_string(LastFileCount))
    recorded = WriteProfileIntEx(kSection, "LastFileCount", LastFileCount) != 0;
  if (GetProfileStringEx(kSection, "LastFileName", "") != FileName)
    recorded = WriteProfileStringEx(kSection, "LastFileName", FileName.c_str()) != 0 && recorded;
  if (recorded) {
    UnrecordedName.clear();
    return std::string();
  }
  const std::string text =
      "the settings could not record it as the file to open at the next start (the "
      "settings file could not be written): the next start may open another file.";
  // Once per name: every save tries again, the log says it once.
  if (UnrecordedName != FileName) {
    UnrecordedName = FileName;
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "The auction file %s: %s", FileName.c_str(), text.c_str());
  }
  return text;
}

void CAuctionFile::AppendHeader(std::string& out) {
  out.append(kAuctionFileHeader);
  out.append(kAuctionLineEnd);
}

void CAuctionFile::AppendRecordLine(std::string& out, const CAuctionItem& auction) {
  AppendAuctionLine(out, auction, 1);
  out.append(kAuctionLineEnd);
}

void CAuctionFile::AppendUnreadAuctionLines(std::string& out) const {
  for (const std::string& line : UnreadAuctionLines) {
    out.append(line);
    out.append(kAuctionLineEnd);
  }
}

void CAuctionFile::AppendGroupSection(std::string& out) const {
  auto end = [&out] { out.append(kAuctionLineEnd); };
  AppendGroupMarker(out, FileCounter);
  end();
  if (Store.Groups != nullptr) {
    for (CObject* object : *Store.Groups) {
      AppendGroupLine(out, *static_cast<const CBidGroup*>(object));
      end();
    }
  }
  for (const std::string& line : UnreadGroupLines) {
    out.append(line);
    end();
  }
}

void CAuctionFile::FormatFile(std::string& out) const {
  AppendHeader(out);
  for (const CObjectList* list : {Store.Auctions, Store.DeletedAuctions}) {
    if (list == nullptr) continue;
    for (CObject* object : *list) AppendRecordLine(out, *static_cast<const CAuctionItem*>(object));
  }
  AppendUnreadAuctionLines(out);
  AppendGroupSection(out);
}

bool CAuctionFile::CopyForSave(std::string& content, std::string& target) {
  // Records that leave the lists from here on stay whole until the copy is
  // made; a file switch (which empties the lists) waits at the gate.
  const std::shared_ptr<void> hold = Store.HoldRecords ? Store.HoldRecords() : nullptr;
  std::vector<const CAuctionItem*> records;
  std::string groups;
  if (!AcquireLock(kLockData)) return false;
  for (const CObjectList* list : {Store.Auctions, Store.DeletedAuctions}) {
    if (list == nullptr) continue;
    for (CObject* object : *list) records.push_back(static_cast<const CAuctionItem*>(object));
  }
  AppendGroupSection(groups);
  target = FileName;
  ReleaseLock(kLockData);

  content.reserve(records.size() * kSaveLineGuess + groups.size() + (1 << 12));
  AppendHeader(content);
  // Between two holds the windows answer what other threads send them.
  CUiLongWork windows("a save of the auction file");
  const size_t size = records.size();
  for (size_t first = 0; first < size; first += kSaveChunk) {
    if (first > 0 && BetweenSaveHolds) BetweenSaveHolds(static_cast<int>(first));
    const size_t end = std::min(size, first + kSaveChunk);
    if (!AcquireLock(kLockData)) return false;
    for (size_t i = first; i < end; ++i) {
      // Left for good since the addresses were copied: no longer the file's.
      if ((records[i]->State & kStateRemoved) != 0) continue;
      AppendRecordLine(content, *records[i]);
    }
    ReleaseLock(kLockData);
    if (end < size) {
      LetLockWaitersIn(kLockData);
      windows.LetWindowsRunNow();
    }
  }
  AppendUnreadAuctionLines(content);
  content.append(groups);
  return true;
}

AuctionFileResult CAuctionFile::Save(FailureLog log) {
  CAuctionFilePass pass("a save of the auction file");
  if (!pass.Held()) return kAuctionFileBusy;
  int result = kAuctionFileProtected;
  const bool refused = SaveRefusedInGate();
  if (!refused) {
    CWaitCursor wait;
    // One save at a time, so that an older copy is never written over a
    // newer one; the copy is made under lock #1 and written after it is let
    // go, so that no thread waits for the disk.
    std::lock_guard<std::recursive_mutex> one(SaveMutex);
    std::string content, target;
    // A save that the windows let in while this one copied (the session's
    // end, on this thread) has written a newer copy: this one copies again
    // rather than write its older one over it.
    bool copied = false;
    for (;;) {
      const uint64_t writtenBefore = SavesWritten.load();
      copied = CopyForSave(content, target);
      if (!copied || SavesWritten.load() == writtenBefore) break;
      content.clear();
    }
    result = copied ? WriteFileReplacing(target, content, &ChunkWriter) : kAuctionFileBusy;
  }
  // Stamped only once written: the autosave's interval runs from here.
  if (result == 0) {
    SavedTime = CurrentTime();
    ++SavesWritten;
  }
  if (result != 0 && log == FailureLog::kSaveLogs)
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "The auctions were not saved to %s: %s.", FileName.c_str(),
             SaveFailureReason(result, refused));
  return result;
}

AuctionFileResult CAuctionFile::SaveFileAs(const char* path) {
  CAuctionFilePass pass("Save As");
  if (!pass.Held()) return kAuctionFileBusy;
  SetFileName(path);
  return SaveFile(0);
}

AuctionFileResult CAuctionFile::BackupAuctionFile() {
  CAuctionFilePass pass("a backup of the auction file");
  if (!pass.Held())
    return NoBackup(kAuctionFileBusy, GetFileName(), DescribeGateBusy(pass.BusyWith()).c_str());
  // A file never saved has nothing to back up.
  if (::GetFileAttributesA(FileName.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  BackupTime = CurrentTime();
  const std::string base = GetBaseName();
  const std::string target = MakeBackupPath(BackupFolder, base, BackupTime);
  // Copied as it is on disk, by a new file that takes the backup's place
  // whole; no lock is held across the write (a save writes the file only
  // inside its own copy and rename), and the windows answer what other
  // threads send them between its pieces.
  std::string content;
  bool copied = ReadFileWhole(FileName, content);
  if (copied) {
    CUiLongWork windows("a backup of the auction file");
    const FileChunkWriter piece = [&windows](HANDLE file, const char* data, DWORD size) {
      DWORD written = 0;
      const bool ok = ::WriteFile(file, data, size, &written, nullptr) && written == size;
      windows.LetWindowsRunWhenDue();
      return ok;
    };
    copied = WriteFileReplacing(target, content, &piece) == 0;
  }
  const DWORD error = copied ? 0 : ::GetLastError();
  if (!copied) {
    char reason[MAX_PATH + 96];
    SafeFormat(reason, sizeof(reason), "it could not be copied into %s (Windows error %lu)",
               BackupFolder.c_str(), static_cast<unsigned long>(error));
    return NoBackup(kAuctionFileBackupFailed, FileName, reason);
  }
  // Thinning is housekeeping: a backup it could not remove is still a backup.
  const int thinned = ThinBackupFiles(BackupFolder, base, BackupTime);
  (void)thinned;
  return 0;
}

AuctionFileResult CAuctionFile::NoBackup(int code, const std::string& file, const char* reason) {
  char text[2 * MAX_PATH + 160];
  SafeFormat(text, sizeof(text), "No backup of the auction file %s was made: %s.", file.c_str(), reason);
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "%s", text);
  return AuctionFileResult(code, text);
}

int CAuctionFile::ListBackups(std::vector<CBackupEntry>& list, int all, DWORD* error) {
  // The base name from the copy of the name: the list is read from the
  // folder, and a wait for the gate here would freeze the window.
  const std::string name = GetFileName();
  const size_t slash = name.rfind('\\');
  std::string base = slash == std::string::npos ? std::string() : name.substr(slash + 1);
  const size_t dot = base.rfind('.');
  base = dot == std::string::npos ? std::string() : base.substr(0, dot);
  return ::ListBackups(BackupFolder, base.c_str(), all, list, error);
}

AuctionFileResult CAuctionFile::RestoreBackup(const CBackupEntry& entry) {
  // The file name never leaves the current file, and no writer comes in
  // between the emptying of the lists and the load.
  CAuctionFilePass pass("Restore");
  if (!pass.Held()) return kAuctionFileBusy;
  const std::string current = FileName;
  const AuctionFileResult cleared = ClearAuctions();
  if (!cleared.Done()) return cleared;
  // Not saved over until the backup is read (see LoadFile).
  SetUnloaded(current);
  const AuctionFileResult result = LoadFrom(entry.GetPath(BackupFolder));
  if (Store.AfterLoad) Store.AfterLoad();
  if (Store.TellWindow) Store.TellWindow();
  // A backup that could not be read leaves the lists empty: they no longer
  // hold the current file's content, which must not be replaced by them.
  if (result.FileError() || result.Busy() || result.Is(kAuctionFileNotText) ||
      result.Is(kAuctionFileNotRecognised))
    SetUnloaded(current);
  return result;
}

CAuctionFile& GetAuctionFile() {
  static CAuctionFile file;
  return file;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CAuctionFile", [](CHookCensus& census) {
  static constexpr char kStore[] = "the program's auction file as it is made: the auction collection's own";
  const CAuctionFile& file = GetAuctionFile();
  TW_HOOK_NAMED(census, "CAuctionFile", "ChunkWriter", file.GetChunkWriter(), LinkSource::kDefault,
                "a test seam; empty means the process's file writer");
  TW_HOOK_ROW_MIXED(census, "AuctionFileStore", file.GetStore(), ClearAll, LinkSource::kOwner, kStore);
  TW_HOOK_ROW_MIXED(census, "AuctionFileStore", file.GetStore(), AfterLoad, LinkSource::kOwner, kStore);
  TW_HOOK_ROW_MIXED(census, "AuctionFileStore", file.GetStore(), TellWindow, LinkSource::kOwner, kStore);
  TW_HOOK_ROW_MIXED(census, "AuctionFileStore", file.GetStore(), HoldRecords, LinkSource::kOwner, kStore);
  TW_HOOK_NAMED(census, "CAuctionFile", "BetweenSaveHolds", file.GetBetweenSaveHolds(), LinkSource::kDefault,
                "a test seam; empty means nothing runs between two holds of a save");
  TW_HOOK_NAMED(census, "CAuctionFile", "BetweenLoadChunks", file.GetBetweenLoadChunks(),
                LinkSource::kDefault, "a test seam; empty means nothing runs between two chunks of a load");
  TW_HOOK_NAMED(census, "CAuctionFile", "FileDialog", file.GetFileDialog(), LinkSource::kDefault,
                "a test seam; empty means the real file dialog");
});
}  // namespace
