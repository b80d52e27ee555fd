// The event log as tests read it back: how many of its entries hold a text.
#pragma once
#include <cstring>
#include <string>

#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/SyncObjects.h"

// The entries whose text holds text (and also, when given, that too); -1
// when the log's lock is not had.
inline int LogLinesWith(const char* text, const char* also = nullptr) {
  CEventLog& log = GetEventLog();
  if (!log.Lock(kLockEventLog)) return -1;
  int found = 0;
  for (int i = 0; i < log.GetSize(); ++i) {
    const char* entry = static_cast<const CLogEntry*>(log.GetAt(i))->Text;
    if (std::strstr(entry, text) != nullptr && (also == nullptr || std::strstr(entry, also) != nullptr))
      ++found;
  }
  log.Unlock(kLockEventLog);
  return found;
}

// The texts of those entries, one per line (for failure messages).
inline std::string LogTextsWith(const char* text) {
  CEventLog& log = GetEventLog();
  if (!log.Lock(kLockEventLog)) return "(the event log's lock was not had)";
  std::string found;
  for (int i = 0; i < log.GetSize(); ++i) {
    const char* entry = static_cast<const CLogEntry*>(log.GetAt(i))->Text;
    if (std::strstr(entry, text) != nullptr) found += std::string(entry) + "\n";
  }
  log.Unlock(kLockEventLog);
  return found;
}
