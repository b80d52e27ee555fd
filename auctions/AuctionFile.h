// CAuctionFile: the auction document: the current file name, the loading of
// the auction file into the auction lists and the bid group list, saving
// them back (atomically: a failed save leaves the previous file whole), the
// dated backups and their thinning, restoring a backup, and moving auctions
// into another auction file. The line format is AuctionLine.h; the backups
// are AuctionBackups.h.
//
// One program-wide instance (GetAuctionFile). Load, new, open, restore and
// move run on the UI thread (or at start-up); the auctions they replace leave
// through the store's ClearAll, which for the program's store retires them
// (freed minutes later) and takes back their queued requests, so a bid pass
// or request that still names one finds it whole. SaveFile may run on any
// thread.
// Every method that reads or writes the file name, loads, saves or moves
// runs inside the auction file's gate (AuctionFileGate.h: it passes through
// it, re-entering when its caller already holds it, or says REQUIRES it), so
// that a save never meets a switch half way; the name's members are
// GUARDED_BY the gate, so clang checks this. A method whose own pass is not
// had (on the UI thread: not within the window's bounded wait; elsewhere:
// the program ended while another thread held the gate) touches none of
// them: it answers kAuctionFileBusy (a refused save, the name left as it
// was). The name is also kept in a copy that needs no gate (GetFileName,
// IsSaveRefused), so that a look at it never waits.
// Save copies the lists under lock #1 (so that no worker changes an auction
// while it is copied) and writes the copy after letting it go: the
// addresses of the records in one short hold, then their lines a chunk of
// records per hold, so that no thread waits for lock #1 the length of the
// whole copy. The gate keeps every add and file switch out meanwhile; a
// record that leaves for good between two holds is left out. The copy of a
// backup holds lock #1; SetModified takes lock #1.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/Time.h"
#include "system/AtomicFileWriter.h"
#include "auctions/AuctionBackups.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionFileResult.h"
#include "auctions/AuctionMoveResult.h"
#include "auctions/AuctionFileStore.h"
#include "base/LockableList.h"

class CAuctionItem;

// Load's result when the file was read but some lines could not be: they
// are kept as they stand and written back by the next save.
constexpr int kAuctionFileLinesKept = 1;
// Load's result for a file that is no auction file: it starts with a UTF-16
// or UTF-32 byte-order mark or holds 0 bytes. Nothing was loaded, the file
// is protected from being saved over, and GetLoadMessage names it.
constexpr int kAuctionFileNotText = 3;
// Load's result for a text file in which no line was recognised (no header,
// auction, group marker or group): treated as kAuctionFileNotText is.
constexpr int kAuctionFileNotRecognised = 4;
// Save's result when the file is the one a load could not take: the lists do
// not hold its content, so it is left alone (209, as a file that cannot be
// written).
constexpr int kAuctionFileProtected = kAuctionFileError;

// BackupAuctionFile's result when the copy could not be written (the
// backup folder missing or read-only, the disk full).
constexpr int kAuctionFileBackupFailed = 6;

class CAuctionFile : public CLockableList {
public:
  static constexpr int kCurrentVersion = 2000;

  // The program's file: "<data root>\Tarnwick.tw3", backups in the
  // settings' BackUp folder, the auction collection as its store.
  CAuctionFile();
  // A file of its own (tests, tools): the data root, the backup folder and
  // the lists to use.
  CAuctionFile(const std::string& dataRoot, const std::string& backupFolder, const AuctionFileStore& store);
  ~CAuctionFile() override = default;

  // Reads "LastFileName" and "LastFileCount" ("Options\General"); without a
  // last name the file is "<data root>\Tarnwick.twf".
  int Init(CWinApp* app, HWND owner) override;

  // Stores the name and its folder and shows the path in the main window's
  // title. It cannot fail: on the UI thread it waits until the gate is free.
  void SetFileName(const char* path);
  // A copy: the name may change as soon as the gate is left. Read from a
  // copy the gate's holder keeps, so that it never waits for the gate.
  std::string GetFileName() const;
  // The part before the last backslash, the part after it, and that title
  // without its last extension; each empty when there is no backslash (no
  // dot for the base name). Answers live in PathBuffer until the next call,
  // which another holder of the gate may make as soon as the caller leaves
  // it: so the caller holds the gate while it uses the answer.
  const char* GetFolder() REQUIRES(g_auctionFileGate);
  const char* GetFileTitle() REQUIRES(g_auctionFileGate);
  const char* GetBaseName() REQUIRES(g_auctionFileGate);

  void SetModified();
  // Empties the auction lists and the groups; nothing is modified then. 0,
  // or kAuctionFileNotCleared when lock #1 was not had (nothing changed).
  AuctionFileResult ClearAuctions();

  // A new empty file of that name; kAuctionFileNotCleared (the current
  // file, name and auctions kept) when the lists could not be emptied.
  AuctionFileResult NewFile(const char* path);
  // Optionally backs the current file up, then replaces the lists with the
  // file's content. Returns Load's result, or kAuctionFileNotCleared when
  // the lists could not be emptied: then nothing was read. A backup that
  // was not made is told in GetLoadMessage.
  AuctionFileResult LoadFile(int backupFirst, int tellWindow);
  // LoadFile of the file the program was using, at its start. When the
  // lists could not be emptied nothing was read and the lists hold nothing
  // of the file: no save goes over it until it is loaded (File Open).
  AuctionFileResult LoadAtStart();
  // LoadFile of path; a load that found the lists busy (kAuctionFileNotCleared
  // or kAuctionFileBusy from the gate) keeps the current name.
  AuctionFileResult OpenFile(const char* path);
  // 0, 209 when the file cannot be opened, kAuctionFileLinesKept,
  // kAuctionFileBusy, kAuctionFileNotText or kAuctionFileNotRecognised. The
  // three line ends (LF, CR LF, CR alone) and a UTF-8 mark are read.
  AuctionFileResult Load();
  // What the last load has to tell the user (the file named): that it took
  // nothing, or that lines of it could not be read; empty after a load that
  // read the whole file or found no file.
  const std::string& GetLoadMessage() const { return LoadMessage; }

  // Who logs a save that did not write: the save, or its caller (the
  // autosave, which logs a spell of failed tries once).
  enum class FailureLog { kSaveLogs, kCallerLogs };
  // Saves when modified (or always with force); 1 when there was nothing to
  // save, else Save's result. A first-generation ".twf" name becomes ".tw3".
  // SavedTime moves only when the file was written (or there was nothing
  // to write): a save that did not write is tried again by the autosave.
  // A save that wrote the file but could not record its name as the last
  // file (Options.ini not written) is Saved() with a Message() that says so
  // (logged once per name).
  AuctionFileResult SaveFile(int force, FailureLog log = FailureLog::kSaveLogs);
  // Writes the file under lock #1: 0; 209 when it cannot be written (the old
  // file stays whole); kAuctionFileBusy, writing nothing, when the lock is
  // not had (a save that did not run is no save). After a load that found
  // the file but could not take its content (209 for a file that exists,
  // kAuctionFileBusy, kAuctionFileNotText, kAuctionFileNotRecognised), the
  // lists are empty: Save then answers 209 and leaves that file alone until
  // a load succeeds or another file is chosen, so that no save (the
  // autosave is forced) wipes the user's file. Every save that did not
  // write is logged, by the save unless log says its caller does.
  AuctionFileResult Save(FailureLog log = FailureLog::kSaveLogs);
  AuctionFileResult SaveFileAs(const char* path);
  // Whether Save leaves the current file alone because its content was not
  // loaded (see Save). Read from the holder's copy, without waiting.
  bool IsSaveRefused() const;
  // The file dialog; 1 with the chosen path, 0 on Cancel.
  int AskFileName(std::string& result, int open, HWND owner);

  // The whole file content Save writes (lines of both lists, then the
  // groups); the caller holds lock #1.
  void FormatFile(std::string& out) const;
  // Adds the content of a file's text to the (emptied) lists. Returns 0,
  // kAuctionFileLinesKept or kAuctionFileBusy.
  AuctionFileResult ReadContent(const std::string& content);

  // Copies the current file to a new dated backup and thins the backups.
  // 0 when the backup was made, or when there is no file yet to copy;
  // kAuctionFileBusy without the gate, kAuctionFileBackupFailed
  // when the copy failed. What was not done is logged, and the answer's
  // message names the file and the reason.
  AuctionFileResult BackupAuctionFile();
  // The backups of this file (all: every backup in the folder), newest
  // first: their count, or kBackupsNotListed when the backup folder could
  // not be read (error gets the Windows error). The file's name is read
  // from the holder's copy: no wait.
  [[nodiscard]] int ListBackups(std::vector<CBackupEntry>& list, int all, DWORD* error = nullptr);
  const std::string& GetBackupFolder() const { return BackupFolder; }
  // Loads the backup in place of the current content while keeping the
  // current file name, so that the next save writes it to the current
  // file; the name never changes meanwhile. Returns Load's result. The
  // program pauses the housekeeping thread around it
  // (CAppCore::RestoreAuctionBackup). kAuctionFileNotCleared when the
  // lists could not be emptied: nothing changed.
  AuctionFileResult RestoreBackup(const CBackupEntry& entry);

  // Asks for the target and moves the auctions of the item numbers there
  // (messages shown on owner). The file dialog lets the UI thread's messages
  // run, so the auctions are found by number only when the lines are written
  // (under lock #1, in the file's lists); one that is gone by then is left
  // out and logged. MoveAuctionsToPath is the same without the dialogs.
  // Only kMoveDone means the auctions found are in the target: callers
  // delete them from this file on that answer alone.
  AuctionMoveResult MoveAuctionsToFile(const std::vector<std::string>& numbers, HWND owner);
  AuctionMoveResult MoveAuctionsToPath(const char* target, const std::vector<std::string>& numbers);

  // The lines Load could not read (auction section, then group section).
  int GetUnreadLineCount() const {
    return static_cast<int>(UnreadAuctionLines.size() + UnreadGroupLines.size());
  }
  // Tests hand in a writer that fails part way.
  void SetChunkWriter(const FileChunkWriter& writer) { ChunkWriter = writer; }
  // Called by Save between two holds of lock #1 (not held then), with the
  // number of records copied so far; tests meet the gap with it.
  void SetBetweenSaveHolds(std::function<void(int copied)> seam) { BetweenSaveHolds = std::move(seam); }
  // Called by a load between two chunks of lines, with the number of lines
  // read so far, before the windows are let run; tests meet the gap with
  // it.
  void SetBetweenLoadChunks(std::function<void(int read)> seam) { BetweenLoadChunks = std::move(seam); }
  const std::function<void(int)>& GetBetweenLoadChunks() const { return BetweenLoadChunks; }
  // Stands in for the file dialog of AskFileName (tests choose the file and
  // meet the moment after it with it); empty: the real dialog.
  void SetFileDialog(std::function<int(std::string& result, int open)> seam) { FileDialog = std::move(seam); }
  const std::function<int(std::string&, int)>& GetFileDialog() const { return FileDialog; }
  const std::function<void(int)>& GetBetweenSaveHolds() const { return BetweenSaveHolds; }
  // For the census of links.
  const FileChunkWriter& GetChunkWriter() const { return ChunkWriter; }
  const AuctionFileStore& GetStore() const { return Store; }

  // How many saves wrote the file. A load and File New stamp SavedTime as
  // well, writing nothing: whoever must know that the auctions reached the
  // disk (the autosave's spell of failed tries) looks at this. Any thread.
  uint64_t WrittenSaves() const { return SavesWritten.load(); }

  CTime SavedTime;
  CTime BackupTime;
  int LastFileCount = 1;
  int FileCounter = 1;
  int Modified = 0;
  int Version = 0;

private:
  // How many of the gate's waits a switch of the file (here: Move to
  // another file) waits before it gives up.
  static constexpr int kGateAttempts = 3;

  // Only inside the gate.
  std::string FileName GUARDED_BY(g_auctionFileGate);
  std::string Folder GUARDED_BY(g_auctionFileGate);
  char PathBuffer[MAX_PATH] GUARDED_BY(g_auctionFileGate) = {};

  // Save's copy of what it writes: false, copying nothing, when lock #1
  // was not had for one of its holds.
  bool CopyForSave(std::string& content, std::string& target) REQUIRES(g_auctionFileGate);
  // The pieces of the file's content in their order: the header, one
  // auction's line, the lines of auctions that could not be read, and the
  // group section (lock #1 held for the groups).
  static void AppendHeader(std::string& out);
  static void AppendRecordLine(std::string& out, const CAuctionItem& auction);
  void AppendUnreadAuctionLines(std::string& out) const;
  void AppendGroupSection(std::string& out) const;

  // Load from a file that need not be the current one (a backup); the
  // current file is the one protected when the content cannot be taken.
  AuctionFileResult LoadFrom(const std::string& path) REQUIRES(g_auctionFileGate);
  // Save's refusal as the holder of the gate sees it.
  bool SaveRefusedInGate() const REQUIRES(g_auctionFileGate);
  // Sets the file whose content was not loaded and puts the copies that
  // GetFileName and IsSaveRefused read in step.
  void SetUnloaded(const std::string& path) REQUIRES(g_auctionFileGate);
  void PublishName() REQUIRES(g_auctionFileGate);
  // Writes "LastFileCount" and "LastFileName" when they changed: empty when
  // they are on disk, else the end of the user's message that they are not.
  std::string RecordLastFile() REQUIRES(g_auctionFileGate);
  // Sets and logs the load message: format with the path (and with count
  // before it when count is not negative).
  void TellLoad(const char* format, const std::string& path, int count = -1);
  // A backup not made: logged, and answered with code and the text.
  static AuctionFileResult NoBackup(int code, const std::string& file, const char* reason);

  std::string DataRoot;
  std::string BackupFolder;
  AuctionFileStore Store;
  FileChunkWriter ChunkWriter;
  std::function<void(int)> BetweenSaveHolds;
  std::function<void(int)> BetweenLoadChunks;
  std::function<int(std::string&, int)> FileDialog;
  // Held by Save from its copy to the end of its write. Recursive: the copy
  // lets the window thread's messages run, and the save at the session's
  // end may come in there.
  std::recursive_mutex SaveMutex;
  std::atomic<uint64_t> SavesWritten{0};
  std::vector<std::string> UnreadAuctionLines;
  std::vector<std::string> UnreadGroupLines;
  // The file whose content the last load could not take; empty when none.
  // Read with the name, so only inside the gate as well.
  std::string UnloadedFile GUARDED_BY(g_auctionFileGate);
  // Copies of FileName and of whether its save is refused, written by the
  // gate's holder, read by anyone under NameMutex.
  mutable std::mutex NameMutex;
  std::string NameCopy;
  bool RefusedCopy = false;
  // Lines the last ReadContent recognised (header, auctions, group marker,
  // groups).
  int RecognisedLines = 0;
  std::string LoadMessage;
  // The name whose recording as the last file failed and was logged.
  std::string UnrecordedName GUARDED_BY(g_auctionFileGate);
};

CAuctionFile& GetAuctionFile();
