/*
 * Gathers what a bug report packs and writes it as one zip archive. DefaultBugReportSources binds
 * the program's folders, lists and a save step; ListFailedPageDumps and SortDumpsNewestFirst
 * supply the dumps; IsSecretOption and BlankSecretOptions strip stored secrets from a copy of
 * Options.ini; FormatAuctionFileWithoutCredentials renders the auction lists under LockData;
 * GatherBugReportFacts and FormatBugReportHeader make the header text. BuildErrorArchive calls
 * these in a fixed order and reads the shared cancel flag between steps, so a cancel stops the
 * packing early but the archive is still closed.
 */
#include "features/bugreport/BugReportArchive.h"

#include <algorithm>
#include <cstring>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/AuctionList.h"
#include "auctions/BidGroup.h"
#include "auctions/BidGroupList.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/ObjectList.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "engine/http/ZipWriter.h"
#include "settings/AppSettings.h"
#include "settings/Statistics.h"
#include "system/AtomicFileWriter.h"
#include "system/FileVersionInfo.h"
#include "system/OsVersionInfo.h"

namespace {

bool EqualNoCase(const std::string& a, const char* b) {
  return lstrcmpiA(a.c_str(), b) == 0;
}

// Compares only the first strlen(prefix) characters, without case, in the invariant locale. The
// size check keeps that count within text, so "User" against the prefix "UserPass" is false.
bool StartsNoCase(const std::string& text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return text.size() >= n && ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text.c_str(),
                                              static_cast<int>(n), prefix, static_cast<int>(n)) == CSTR_EQUAL;
}

// Trims spaces and tabs only, not CR or LF. A line of nothing but blanks gives an empty string.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Appends each matching file but no folder, with a full path built from the folder and the found
// name. A missing folder or no match adds nothing.
void AddDumps(std::vector<CTempFileEntry>& out, const std::string& pattern, const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    CTempFileEntry entry;
    SafeFormat(entry.Path, sizeof(entry.Path), "%s\\%s", folder.c_str(), found.cFileName);
    entry.LastWrite = found.ftLastWriteTime;
    out.push_back(entry);
  } while (::FindNextFileA(find, &found));
  ::FindClose(find);
}

// Returns the text after the last backslash, so "C:\Data\Temp\p1.zip" gives "p1.zip". A path
// without a backslash is returned whole.
std::string FileNameOf(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash != nullptr ? slash + 1 : path;
}

}  // namespace

// Only binds the addresses: the archive reads the lists under lock #1.
BugReportSources DefaultBugReportSources() NO_THREAD_SAFETY_ANALYSIS {
  // Only the collection and the group list are bound. Auctions, DeletedAuctions and HeaderText
  // stay empty, so unless the caller sets HeaderText the header entry is written empty.
  CAppSettings& settings = GetAppSettings();
  BugReportSources sources;
  sources.DataRoot = settings.GetDataRoot();
  sources.SettingsFolder = settings.GetSettingsFolder();
  sources.TempFolder = settings.GetTempFolder();
  sources.LogPath = GetEventLog().GetLogPath();
  sources.SysLogPath = GetEventLog().GetSysLogPath();
  sources.Collection = &GetAuctionList();
  sources.Groups = &GetBidGroupList();
  // Runs on the archive's thread before anything is read, so the settings, statistics and logs
  // that get packed match the program's state.
  sources.SaveCurrent = [] {
    // A save not made (logged) leaves the report the settings as last saved.
    if (!GetAppSettings().SaveSettings(1, 1).Saved())
      LogEventText(kLogSystem, 0, nullptr, -1, 0, 0,
                   "The bug report holds the settings as they were last saved.");
    GetStatistics().Save();
    GetEventLog().FlushFiles();
  };
  return sources;
}

std::vector<CTempFileEntry> ListFailedPageDumps(const std::string& dataRoot) {
  std::vector<CTempFileEntry> dumps;
  const std::string folder = dataRoot + "\\Temp";
  // Every .zip dump is listed before every .html one. The stable sort keeps that order among dumps
  // with equal write times.
  AddDumps(dumps, folder + "\\*.zip", folder);
  AddDumps(dumps, folder + "\\*.html", folder);
  return dumps;
}

void SortDumpsNewestFirst(std::vector<CTempFileEntry>& dumps) {
  // CompareFileTime above 0 puts the later write first. stable_sort leaves ties in listing order.
  std::stable_sort(dumps.begin(), dumps.end(), [](const CTempFileEntry& a, const CTempFileEntry& b) {
    return ::CompareFileTime(&a.LastWrite, &b.LastWrite) > 0;
  });
}

bool IsSecretOption(const std::string& section, const std::string& key) {
  // The suffix is stripped only from keys longer than five characters, so a key named just "_Size"
  // stays as it is. "UserPass2_Size" in "Options\Users" becomes "UserPass2" and counts as secret.
  std::string name = key;
  // A long value's companion tells the secret's length: it goes too.
  if (name.size() > 5 && EqualNoCase(name.substr(name.size() - 5), "_Size")) name.resize(name.size() - 5);
  // Sections and names are compared without case. A section not listed here holds no secret.
  if (EqualNoCase(section, "Options\\Users")) return StartsNoCase(name, "UserPass");
  if (EqualNoCase(section, "Options\\Alerts")) return EqualNoCase(name, "eMailPass");
  if (EqualNoCase(section, "Options")) return EqualNoCase(name, "StoredTextKey");
  if (EqualNoCase(section, "Options\\WebSnipe"))
    return EqualNoCase(name, "User") || EqualNoCase(name, "Pass") || EqualNoCase(name, "HttpUser") ||
           EqualNoCase(name, "HttpPass") || EqualNoCase(name, "Key");
  return false;
}

// Walks the text line by line, keeping each line's own ending and tracking the current section. A
// secret's line keeps everything up to and including its first '=', plus its line ending, and
// loses the value. For example, under [Options\Alerts] the line "eMailPass = abc\r\n" becomes
// "eMailPass =\r\n".
std::string BlankSecretOptions(const std::string& iniText) {
  std::string out;
  out.reserve(iniText.size());
  std::string section;
  size_t at = 0;
  while (at < iniText.size()) {
    size_t end = iniText.find('\n', at);
    // The last line may have no '\n'; it is then taken up to the end of the text.
    end = end == std::string::npos ? iniText.size() : end + 1;
    std::string line = iniText.substr(at, end - at);
    at = end;
    std::string body = line;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    const std::string trimmed = Trim(body);
    // A section header line is never treated as a key line, even if it holds '='. A header without
    // ']' takes the rest of the line as its name. Before the first header the section is empty, so
    // nothing there is blanked.
    if (!trimmed.empty() && trimmed.front() == '[') {
      const size_t close = trimmed.find(']');
      section = Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    } else if (const size_t equals = body.find('='); equals != std::string::npos) {
      // body.size() marks where the stripped CR and LF start, so the tail taken from line is just
      // the line ending.
      if (IsSecretOption(section, Trim(body.substr(0, equals))))
        line = body.substr(0, equals + 1) + line.substr(body.size());
    }
    out += line;
  }
  return out;
}

// Writes the header line, then each auction the collection visits (listed and deleted), then those
// of the two lists, a group marker and each bid group, closing every line with kAuctionLineEnd.
// Null lists are skipped. When LockData fails it returns false with out empty; otherwise it
// unlocks before returning true.
bool FormatAuctionFileWithoutCredentials(const CObjectList* auctions, const CObjectList* deleted,
                                         const CBidGroupList* groups, std::string& out,
                                         const CAuctionList* collection) {
  out.clear();
  // The data lock is held for the whole build, so all lines come from one consistent state of the
  // lists.
  if (!LockData()) return false;
  out += kAuctionFileHeader;
  out += kAuctionLineEnd;
  if (collection != nullptr)
    collection->VisitAuctions(
        [&out](CAuctionItem* auction) {
          AppendAuctionLine(out, *auction, 0);
          out += kAuctionLineEnd;
        },
        CAuctionList::kVisitListed | CAuctionList::kVisitDeleted);
  for (const CObjectList* list : {auctions, deleted}) {
    if (list == nullptr) continue;
    for (CObject* object : *list) {
      AppendAuctionLine(out, *static_cast<const CAuctionItem*>(object), 0);
      out += kAuctionLineEnd;
    }
  }
  AppendGroupMarker(out, 1);
  out += kAuctionLineEnd;
  if (groups != nullptr) {
    for (CObject* object : *groups) {
      AppendGroupLine(out, *static_cast<const CBidGroup*>(object));
      out += kAuctionLineEnd;
    }
  }
  UnlockData();
  return true;
}

// Prints each figure as "name=value" followed by CRLF. The "Pref" line ends with a tab and no line
// end, and each of the six timing lines starts with CRLF, for example "\r\nBidTime\t" followed by
// its timing text. The last counters line also ends with a tab and no CRLF.
std::string FormatBugReportHeader(const BugReportFacts& f) {
  char buffer[1024];
  std::string out;
  SafeFormat(buffer, sizeof(buffer), "version=%s\r\n", f.Version.c_str());
  out += buffer;
  SafeFormat(buffer, sizeof(buffer), "Win=%ld,%ld,%ld,%ld,%s\r\n", f.WinMajor, f.WinMinor, f.WinBuild,
             f.WinPlatform, f.ServicePack.c_str());
  out += buffer;
  SafeFormat(buffer, sizeof(buffer), "UID=%ld\r\n", f.Uid);
  out += buffer;
  SafeFormat(buffer, sizeof(buffer), "Counts=%ld\tOpen=%d\r\n", f.Auctions, f.Open);
  out += buffer;
  SafeFormat(buffer, sizeof(buffer), "Deleted=%ld\r\n", f.Deleted);
  out += buffer;
  SafeFormat(buffer, sizeof(buffer), "ArrFileSize=%ld\r\n", f.Dumps);
  out += buffer;
  SafeFormat(buffer, sizeof(buffer), "Threads=%ld\r\n", f.Threads);
  out += buffer;
  SafeFormat(buffer, sizeof(buffer), "Pref=%ld\tGMT=%d\tGMTOffset=%d\tDayLight=%d\tEndInLocalTime=%d\t",
             f.PreferredSite, f.GmtOffset, f.CustomGmtOffset, f.DayLight, f.EndInLocalTime);
  out += buffer;
  // The order must match kTypes in GatherBugReportFacts: index i here names the timing text
  // gathered there for the same i.
  static const char* const kTimingNames[6] = {"RefreshTime",     "SigninTime",  "BidTime",
                                              "SynhronizeClock", "EVENT_CYCLE", "EVENT_CYCLE_AUCTIONS"};
  for (int i = 0; i < 6; ++i) {
    out += "\r\n";
    out += kTimingNames[i];
    out += "\t";
    out += f.Timings[i];
  }
  SafeFormat(buffer, sizeof(buffer), "\r\nRefresh\t%d\tSignIn\t%d\tBid\t%d\tSynhronizeClock\t%d\t",
             f.Counters[0], f.Counters[1], f.Counters[2], f.Counters[3]);
  out += buffer;
  return out;
}

BugReportFacts GatherBugReportFacts(int dumpCount, long uid) {
  BugReportFacts f;
  GetProgramVersion("FILEVERSION", f.Version);
  COsVersionInfo os;
  const OSVERSIONINFOEXA& v = os.GetVersionRecord();
  f.WinMajor = static_cast<long>(v.dwMajorVersion);
  f.WinMinor = static_cast<long>(v.dwMinorVersion);
  f.WinBuild = static_cast<long>(v.dwBuildNumber);
  f.WinPlatform = static_cast<long>(v.dwPlatformId);
  f.ServicePack = v.szCSDVersion;
  f.Uid = uid;
  const CAppSettings& settings = GetAppSettings();
  const CAuctionList& list = GetAuctionList();
  // Each visited auction counts once, and Open counts those in an open state, so Open never
  // exceeds Auctions.
  list.VisitAuctions([&f](CAuctionItem* auction) {
    ++f.Auctions;
    if (IsOpenState(auction->State)) ++f.Open;
  });
  f.Deleted = list.GetDeletedCount();
  f.Dumps = dumpCount;
  f.Threads = settings.WorkingThreads;
  f.PreferredSite = settings.PreferredSite;
  f.GmtOffset = settings.GMTOffset;
  f.CustomGmtOffset = settings.CustomGMTOffset;
  f.DayLight = settings.DayLight;
  f.EndInLocalTime = settings.DisplayEndDateInLocalTime;
  static const int kTypes[6] = {kRequestRefresh,   kRequestSignIn,  kRequestBid,
                                kRequestClockSync, kStatEventCycle, kStatEventCycleAuctions};
  for (int i = 0; i < 6; ++i) {
    // The buffer starts zeroed, so a type that writes no text gives an empty timing.
    char text[256] = {};
    FormatStatistics(kTypes[i], text, sizeof(text));
    f.Timings[i] = text;
  }
  const CStatistics& statistics = GetStatistics();
  f.Counters[0] = statistics.GetRequestCount(kRequestRefresh);
  f.Counters[1] = statistics.GetRequestCount(kRequestSignIn);
  f.Counters[2] = statistics.GetRequestCount(kRequestBid);
  f.Counters[3] = statistics.GetRequestCount(kRequestClockSync);
  return f;
}

// Steps in order: cancel check, save, sort, blanked settings copy, archive open, files, and then,
// unless cancelled, the auction file and the dumps. It returns kBugArchiveNotCreated only when the
// archive cannot be opened. A file that cannot be added is simply missing from both the archive
// and names.
int BuildErrorArchive(const BugReportSources& sources, std::vector<CTempFileEntry> dumps,
                      const std::atomic<int>& cancel, std::vector<std::string>* names) {
  // A cancel before the start saves nothing and writes nothing.
  if (cancel) return kBugArchiveCancelled;
  if (sources.SaveCurrent) sources.SaveCurrent();
  SortDumpsNewestFirst(dumps);

  // The settings copy is made in Temp and never kept.
  const std::string optionsCopy = sources.TempFolder + "\\OptionsTemp.ini";
  std::string options;
  const bool haveOptions = ReadFileWhole(sources.SettingsFolder + "\\Options.ini", options);
  // The blanked copy is written only when the original could be read. Without it, no Options.ini
  // entry is added.
  if (haveOptions) WriteFileReplacing(optionsCopy, BlankSecretOptions(options));

  // Any earlier archive is deleted before opening; the delete's result is not checked.
  const std::string archivePath = sources.DataRoot + "\\errors.zip";
  ::DeleteFileA(archivePath.c_str());
  CZipWriter zip;
  // On failure the blanked copy is removed as well, so it does not stay in Temp.
  if (!zip.Open(archivePath)) {
    ::DeleteFileA(optionsCopy.c_str());
    return kBugArchiveNotCreated;
  }
  // An entry name is recorded only when the add returns 0.
  auto add = [&](const std::string& name, const std::string& path) {
    if (zip.AddFile(name, path) == 0 && names != nullptr) names->push_back(name);
  };
  auto addText = [&](const std::string& name, const std::string& text) {
    if (zip.AddText(name, text) == 0 && names != nullptr) names->push_back(name);
  };
  // The copy is deleted right after its entry is added.
  if (haveOptions) add("Options.ini", optionsCopy);
  ::DeleteFileA(optionsCopy.c_str());
  add("Statistics.ini", sources.SettingsFolder + "\\Statistics.ini");
  add("Views.ini", sources.SettingsFolder + "\\Views.ini");
  // The dump count passed to the header is every dump found, not only those that will be packed.
  addText("Header.txt", sources.HeaderText ? sources.HeaderText(static_cast<int>(dumps.size())) : "");
  add("log.txt", sources.LogPath);
  // The rotated ".old" logs are added only when they exist.
  if (Exists(sources.LogPath + ".old")) add("log.txt.old", sources.LogPath + ".old");
  add("syslog.txt", sources.SysLogPath);
  if (Exists(sources.SysLogPath + ".old")) add("syslog.txt.old", sources.SysLogPath + ".old");

  // A cancel seen here skips the auction file and the dumps. Entries already added stay, and the
  // archive is still closed.
  if (!cancel) {
    std::string auctionFile;
    if (FormatAuctionFileWithoutCredentials(sources.Auctions, sources.DeletedAuctions, sources.Groups,
                                            auctionFile, sources.Collection))
      addText("Tarnwick.dat", auctionFile);
    for (const CTempFileEntry& dump : dumps) {
      // The size is checked before each dump, so the last dump can carry the archive past the
      // limit. At 2,900,000 bytes a 500,000-byte dump is still added, and the next check stops at
      // 3,400,000.
      if (cancel || zip.GetSize() >= kBugArchiveDumpLimit) break;
      // A dump that cannot be read or has gone is skipped.
      add(FileNameOf(dump.Path), dump.Path);
    }
  }
  // The archive is closed on every path after a successful open, including a cancel. The result
  // comes from the flag as it stands at the end.
  zip.Close();
  return cancel ? kBugArchiveCancelled : kBugArchiveDone;
}
