// The bug report's archive "errors.zip": the settings (a copy of
// "Options.ini" with every stored secret blanked), the header of version,
// system and statistics figures, the event logs, the auction file written
// afresh without passwords, and the most recent failed-page dumps while the
// archive is under 3,000,000 bytes. Nothing secret goes in: the cookie
// folder is never read. Runs on the bug report's own thread; what it reads
// of the program it reads under the program's locks.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "framework/Time.h"

class CAuctionList;
class CObjectList;
class CBidGroupList;

// A failed-page dump found in the data's Temp folder.
struct CTempFileEntry {
  char Path[260] = {};
  FILETIME LastWrite = {};
};

// Where the archive's parts come from; the program's are
// DefaultBugReportSources(), tests hand in folders of their own.
struct BugReportSources {
  std::string DataRoot;        // errors.zip; the dumps in <DataRoot>\Temp
  std::string SettingsFolder;  // Options.ini, Statistics.ini, Views.ini
  std::string TempFolder;      // where the blanked copy of Options.ini is made
  std::string LogPath;         // the event log (its ".old" beside it)
  std::string SysLogPath;
  // The auction file's lists (read under lock #1): the collection's, or
  // lists of the caller's own.
  const CAuctionList* Collection = nullptr;
  const CObjectList* Auctions = nullptr;
  const CObjectList* DeletedAuctions = nullptr;
  const CBidGroupList* Groups = nullptr;
  // Saves the settings and the statistics and flushes the event log, so
  // that the files packed are current.
  std::function<void()> SaveCurrent;
  // The header text (FormatBugReportHeader of the program's figures).
  std::function<std::string(int dumpCount)> HeaderText;
};
BugReportSources DefaultBugReportSources();

// The dumps "<DataRoot>\Temp\*.zip", then "*.html", with their last write.
std::vector<CTempFileEntry> ListFailedPageDumps(const std::string& dataRoot);
void SortDumpsNewestFirst(std::vector<CTempFileEntry>& dumps);

// Whether a key of a section of Options.ini holds a secret: every
// "UserPass*" of "Options\Users", "eMailPass", "StoredTextKey" and the web
// snipe login and key (with the "_Size" companions of long values).
bool IsSecretOption(const std::string& section, const std::string& key);
// The INI text with the value of every secret key emptied; every other byte
// stays as it was.
std::string BlankSecretOptions(const std::string& iniText);

// The auction file's content with "*" for every password.
bool FormatAuctionFileWithoutCredentials(const CObjectList* auctions, const CObjectList* deleted,
                                         const CBidGroupList* groups, std::string& out,
                                         const CAuctionList* collection = nullptr);

// The figures of the header text.
struct BugReportFacts {
  std::string Version;
  long WinMajor = 0, WinMinor = 0, WinBuild = 0, WinPlatform = 0;
  std::string ServicePack;
  long Uid = 0;
  long Auctions = 0;
  int Open = 0;
  long Deleted = 0;
  long Dumps = 0;
  long Threads = 0;
  long PreferredSite = 0;
  int GmtOffset = 0, CustomGmtOffset = 0, DayLight = 0, EndInLocalTime = 0;
  // Timing texts of refresh, sign-in, bid, clock, cycle and cycle auctions.
  std::string Timings[6];
  int Counters[4] = {};  // refresh, sign-in, bid, clock synchronisation
};
std::string FormatBugReportHeader(const BugReportFacts& facts);
// The program's figures (settings, statistics, auction lists under lock #1).
BugReportFacts GatherBugReportFacts(int dumpCount, long uid);

// Results of BuildErrorArchive.
enum BugArchiveResult : int {
  kBugArchiveDone = 0,
  kBugArchiveCancelled = 1,
  kBugArchiveNotCreated = 2,  // the archive file could not be created
};
// Builds "<DataRoot>\errors.zip" from the sources, the dumps newest first;
// cancel is read between steps. names gets the entries added, in order.
int BuildErrorArchive(const BugReportSources& sources, std::vector<CTempFileEntry> dumps,
                      const std::atomic<int>& cancel, std::vector<std::string>* names = nullptr);
constexpr unsigned long long kBugArchiveDumpLimit = 3000000;
