// The event log as tests read it back: how many of its entries hold a text.
#pragma once
#include <cstring>

#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/SyncObjects.h"

// The entries whose text holds text; -1 when the log's lock is not had.
inline int LogLinesWith(const char* text) {
  CEventLog& log = GetEventLog();
  if (!log.Lock(kLockEventLog)) return -1;
  int found = 0;
  for (int i = 0; i < log.GetSize(); ++i)
    if (std::strstr(static_cast<const CLogEntry*>(log.GetAt(i))->Text, text) != nullptr) ++found;
  log.Unlock(kLockEventLog);
  return found;
}
