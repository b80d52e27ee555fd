// CImportFileReader: reads the auctions named in an import file (a CSV, a
// tab-delimited or any text file holding item numbers, the program's own
// auction files, Lotkeeper's data file) into a list of candidate auction
// records, each checked for import (status flag 0x20). Numbers the auction
// list already holds are counted and dropped while reading, as are repeats
// within the file. The file import dialog shows the candidates; the export
// tests read their files back with it.
//
// UI thread (or a test thread). The auction list's numbers are copied under
// lock #1 when a read starts, so the reading itself holds no lock.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "base/ObjectList.h"

class CAuctionItem;

// The file kinds, as the main window's file-import commands give them.
enum ImportFileKind : int {
  kImportFileCsv = 1,
  kImportFileTab = 2,
  kImportFileText = 3,
  kImportFileTwf = 4,
  kImportFileLotkeeper = 5,
  kImportFileTw3 = 6,
};

// Lines are read with a buffer of this size: a longer line is read as
// several lines, and a number cut at the end of one piece is read whole at
// the start of the next.
constexpr int kImportLineBufferSize = 4128;
// The longest digit run that is taken as an item number (the record's field
// holds 31 characters; a longer run would be cut into another number).
constexpr int kImportMaxItemDigits = 31;

// ReadFile's answer when the file cannot be opened.
constexpr int kImportFileOpenError = -1;

// The line ends a read met, counted: a file whose lines end in a way the
// readers do not split at (CR alone) reads as one line, and the user is told
// which ends the file has.
struct ImportLineEnds {
  int CrLf = 0;
  int Lf = 0;
  int Cr = 0;  // a CR not followed by LF
};
// "CR LF (2), CR alone (1)", or "none" for a file of one line.
std::string DescribeLineEnds(const ImportLineEnds& ends);

class CImportFileReader {
public:
  CImportFileReader();
  ~CImportFileReader();
  CImportFileReader(const CImportFileReader&) = delete;
  CImportFileReader& operator=(const CImportFileReader&) = delete;

  // Opens path for binary reading and runs the kind's reader (separator:
  // the CSV kind's list separator). Returns the number of candidates, or
  // kImportFileOpenError.
  int ReadFile(int kind, const char* path, const char* separator);

  // Delimited mode: per line, the first field (split at any character of
  // separator, quotes removed) that is an item number. Text mode: per line,
  // the first run of digits that is one.
  int ReadDelimitedItemFile(FILE* file, const char* separator, int textMode);
  // The program's own auction files, with or without the header line; reading
  // stops at the group marker and at the first line that is not an auction.
  int ReadAuctionTextFile(FILE* file);
  // Lotkeeper's fixed-column lines.
  int ReadLotkeeperFile(FILE* file);

  // The common sink: keeps the record as a candidate (1) or deletes it (0):
  // not an item number, already loaded (counted), or already a candidate.
  int AddImportedItem(CAuctionItem* record);

  // The characters [start, end) of line, blanks trimmed at both ends, into
  // out (at most outSize - 1 characters). Never reads past the line's end: a
  // column that starts beyond it is empty.
  static void CutColumn(int start, int end, const char* line, char* out, size_t outSize);
  // At least six decimal digits, at most kImportMaxItemDigits, nothing else.
  static bool IsImportItemNumber(const char* text);

  // The line ends the last ReadFile met.
  const ImportLineEnds& LineEnds() const { return m_lineEnds; }

  // Forgets the candidates and the counter.
  void Clear();
  // Candidates whose check mark (status flag 0x20) is set.
  int CheckedCount() const;
  int GetCount() const { return Candidates.GetSize(); }

  // The candidates (owned) and the count of numbers dropped because the
  // auction list (or its deleted list) holds them.
  CObjectList Candidates{true};
  int AlreadyImported = 0;

private:
  // Copies the auction list's numbers (and those of its deleted list).
  void TakeKnownNumbers();
  bool IsKnown(const char* number, bool withDeleted) const;
  bool IsCandidate(const char* number) const { return m_candidates.count(number) != 0; }
  void Append(CAuctionItem* record);
  void ApplyLotkeeperLine(const char* line, CAuctionItem& record);

  std::unordered_set<std::string> m_listed;
  std::unordered_set<std::string> m_deleted;
  std::unordered_set<std::string> m_candidates;
  ImportLineEnds m_lineEnds;
};

// The CSV separator from the locale's list separator text: at most six
// characters of it, "," when it is empty.
std::string CsvSeparatorFromLocale(const char* localeText);
// The user locale's list separator as above.
std::string GetCsvSeparator();
