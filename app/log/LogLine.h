// CLogLine: one event log line read back from "log.txt" or "log.txt.old" by
// the log viewer, and the reading itself. The files are the event log's own
// (one tab-separated line per entry); lines of any length are read whole and
// damaged fields leave the record's defaults. Plain data; any thread.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "framework/Time.h"

struct CLogLine {
  CTime LocalTime{0};  // 0 when not set
  CTime EbayTime{0};
  char ItemNumber[32] = {};
  std::string Message;
  int Icon = 0;
  int Thread = 0;
  int Second = 0;  // the entry's second number
  int Category = 0;
};

using LogLineList = std::vector<std::unique_ptr<CLogLine>>;

// What LoadLogFile takes: a line is kept when it contains one of the item
// numbers (when there are any), else when it contains the text (an empty
// text keeps every line).
struct LogLineFilter {
  std::string text;
  std::vector<std::string> itemNumbers;
  bool Accepts(const std::string& line) const;
};

// "[YYYY.MM.DD hh:mm:ss]" of exactly 21 characters as a local time (the
// system decides daylight saving); any other text gives 0.
CTime ParseLogTime(const std::string& field);
// Cuts one line (without its line end) into a record.
void ParseLogLine(const std::string& line, CLogLine* out);
// Appends the accepted lines of the file to out; a missing file reads
// nothing. Returns the number of records appended.
int LoadLogFile(const std::string& path, const LogLineFilter& filter, LogLineList& out);
