/*
 * Keeps a mark file in the data folder for the length of a run. Begin reports a mark left by an
 * earlier run, naming the auction file and when it was last written, then writes a fresh mark that
 * holds the process id. Clear deletes the mark, and it does nothing until Begin has set the path.
 */
#include "core/LastRunMark.h"

#include "framework/Win.h"

#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/SafeText.h"
#include "system/AtomicFileWriter.h"

namespace {
constexpr char kMarkName[] = "Running.mark";

// "2024.03.05 07:09" of a file's last write, local time; empty when it has
// none.
std::string LastWriteText(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  // A missing file or a failed lookup gives the empty text, which Begin shows as "not on disk".
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::string();
  FILETIME local = {};
  SYSTEMTIME time = {};
  if (!::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !::FileTimeToSystemTime(&local, &time))
    return std::string();
  char text[32];
  // The four-digit year and two-digit fields make a 16-character text, well within 32.
  SafeFormat(text, sizeof(text), "%04u.%02u.%02u %02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
             time.wMinute);
  return text;
}
}  // namespace

std::string LastRunMarkPath(const std::string& dataRoot) {
  return dataRoot + "\\" + kMarkName;
}

bool LastRunMarkLeft(const std::string& dataRoot) {
  return ::GetFileAttributesA(LastRunMarkPath(dataRoot).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string CLastRunMark::Begin(const std::string& dataRoot, const std::string& auctionFile) {
  m_path = LastRunMarkPath(dataRoot);
  std::string report;
  // The old mark is looked for before this run's mark is written, since that write would otherwise
  // hide it.
  if (LastRunMarkLeft(dataRoot)) {
    const std::string saved = LastWriteText(auctionFile);
    report =
        "The auctions and settings of the last run were not saved when it ended. The last good "
        "auction file is " +
        auctionFile + (saved.empty() ? " (not on disk)." : " (saved " + saved + ").");
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "The last run ended without saving its auctions and settings; the changes after their last "
             "save are lost. The last good auction file is %s%s%s.",
             auctionFile.c_str(), saved.empty() ? " (not on disk)" : ", saved ", saved.c_str());
  }
  char content[64];
  SafeFormat(content, sizeof(content), "%lu\r\n", static_cast<unsigned long>(::GetCurrentProcessId()));
  // A non-zero result means the mark was not written; the run goes on and only logs it.
  if (WriteFileReplacing(m_path, content) != 0)
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "The mark %s could not be written: a failed save at the end of this run would not be told at "
             "the next start.",
             m_path.c_str());
  return report;
}

void CLastRunMark::Clear() {
  if (!m_path.empty()) ::DeleteFileA(m_path.c_str());
}
