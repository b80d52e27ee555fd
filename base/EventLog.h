// CEventLog: the program's event log. Every thread reports through LogEvent;
// the log keeps each entry in memory for the log pane (it owns them; none is
// removed while the program runs), appends one line per entry to "log.txt"
// and the system categories' lines also to "syslog.txt", rotates each file
// to ".old" when it grows past the configured size, and posts WM_LOG_ENTRY to
// the log pane. One global instance (GetEventLog); its lock is lock #4, which
// guards the list, the entries' result fields, the files and the line count.
// Any thread may log; the pane is only ever posted to, so logging never waits
// for the UI thread.
//
// What the log needs from the rest of the program is handed to it by whoever
// starts the core, before Init and before any worker thread runs:
//   SetLogFolder       the data folder that takes log.txt and syslog.txt
//   SetMaxFileSizeKb   the option "LogMaxFileSize" (kilobytes)
//   SetEbayTimeSource  eBay's time at the user's site (the eBay clock); the
//                      log calls it before it takes its own lock
//   SetItemNumberReader  the item number of an auction record
// Until set, entries carry no eBay time (written as "[]") and no item number
// from their auction, and no file is written.
//
// Secrets: the log writes only the texts its callers pass and an auction's
// item number; it reads no other field of any record. Callers must never
// format a password, cookie or other secret into a log text.
#pragma once
#include <cstdio>
#include <string>
#include "framework/Time.h"
#include "framework/Win.h"
#include "base/LockableList.h"
#include "base/LogEntry.h"

class CEventLog : public CLockableList {
public:
  using EbayTimeSource = CTime (*)();
  using ItemNumberReader = const char* (*)(const CAuctionItem* auction);

  static constexpr int kDefaultMaxFileSizeKb = 1024;

  CEventLog();
  ~CEventLog() override;

  void SetLogFolder(const char* folder);
  // Files are rotated once past kb x 1024 bytes; 0 or less turns rotation off.
  void SetMaxFileSizeKb(int kb);
  static void SetEbayTimeSource(EbayTimeSource source);
  static void SetItemNumberReader(ItemNumberReader reader);
  // The filter switches of the log pane (category bits shown).
  void SetShownCategories(int mask);
  int GetShownCategories() const;

  // Opens both files for appending in the log folder, keeps owner (the log
  // pane) and logs the start line. Runs once during start-up.
  int Init(CWinApp* app, HWND owner) override;
  int OpenLogFiles(CWinApp* app, HWND owner) { return Init(app, owner); }
  int Close() override;

  // Stores a copy of entry and writes its line; returns the stored copy, or
  // null when lock #4 was not obtained (then nothing is written).
  CLogEntry* WriteLogEntry(const CLogEntry& entry, int filtered);
  // Attaches a result to a stored entry: ResultText is the formatted text
  // (at most 127 characters) followed by " TID<thread>", cut to 63
  // characters. Tells the pane unless the entry is silent. 1 when done, 0
  // when lock #4 was not obtained.
  int AppendLogResult(CLogEntry* entry, int result, const char* format, ...)
      __attribute__((format(gnu_printf, 4, 5)));
  // Flushes both files, under lock #4.
  void FlushFiles();

  const std::string& GetLogPath() const { return m_log.path; }
  const std::string& GetSysLogPath() const { return m_sysLog.path; }

  // The auction's item number through the reader, cut to size; empty
  // without a reader.
  static void CopyItemNumber(const CAuctionItem* auction, char* out, size_t size);

private:
  struct LogFile {
    FILE* file = nullptr;
    std::string path;
  };
  void CloseFiles();
  void RotateIfLarge(LogFile& log);

  LogFile m_log;
  LogFile m_sysLog;
  std::string m_folder;
  unsigned long m_linesWritten = 0;
  int m_maxFileSizeKb = kDefaultMaxFileSizeKb;
  volatile LONG m_shownCategories;
};

CEventLog& GetEventLog();

// Formats the message and logs it; returns the stored entry (null when the
// log's lock was not obtained). category: one LogCategory bit; thread: the
// writer's worker index or -1.
CLogEntry* LogEvent(int category, int kind, CAuctionItem* auction, int thread, int icon, int source,
                    const char* format, ...) __attribute__((format(gnu_printf, 7, 8)));
// The same with a ready text, written as it stands.
CLogEntry* LogEventText(int category, int kind, CAuctionItem* auction, int thread, int icon, int source,
                        const char* text);
// WriteLogEntry on the global log.
CLogEntry* AddLogEntry(const CLogEntry& entry, int filtered);
