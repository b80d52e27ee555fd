/*
 * Builds and recognises dated backup names, lists the backups of a folder from a file search, and
 * thins that list in memory before ThinBackupFiles deletes the dropped files. ThinBackups works
 * only on a newest-first list, the order ListBackups leaves it in, so index 0 is the newest backup
 * and the last index the oldest.
 */
#include "auctions/AuctionBackups.h"

#include <cctype>

#include "framework/Win.h"
#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"

namespace {
constexpr char kBackupExtension[] = ".tw3";
constexpr size_t kStampDigits = 12;

// A FILETIME counts 100 ns steps since 1601; CTime here takes seconds since 1970, so the offset is
// taken off and the result divided by 10,000,000.
CTime FromFileTime(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  constexpr unsigned long long kEpochOffset = 116444736000000000ULL;  // 1601 to 1970 in 100 ns
  // Times before 1970 become CTime(0), the zero time.
  if (value.QuadPart < kEpochOffset) return CTime(0);
  // An offset plus 10,000,000 steps gives CTime(1), one second after the epoch.
  return CTime(static_cast<int64_t>((value.QuadPart - kEpochOffset) / 10000000ULL));
}

bool EndsWithNoCase(const std::string& text, const char* tail) {
  size_t length = std::char_traits<char>::length(tail);
  return text.size() >= length && lstrcmpiA(text.c_str() + text.size() - length, tail) == 0;
}

// Day of the month of the local time: the thinning's notion of a day.
int DayOf(const CTime& time) {
  return time.GetDay();
}

// Unlike DayOf, this compares the whole date.
bool SameDate(const CTime& a, const CTime& b) {
  return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay();
}
}  // namespace

std::string CBackupEntry::GetPath(const std::string& folder) const {
  return folder + "\\" + FileName;
}

std::string MakeBackupPath(const std::string& folder, const std::string& baseName, const CTime& moment) {
  char path[MAX_PATH * 2];
  SafeFormat(path, sizeof(path), "%s\\%s_%04d%02d%02d%02d%02d.tw3", folder.c_str(), baseName.c_str(),
             moment.GetYear(), moment.GetMonth(), moment.GetDay(), moment.GetHour(), moment.GetMinute());
  return path;
}

bool IsBackupOf(const std::string& fileName, const std::string& baseName) {
  // For the base "Tarnwick" the stamp starts at index 9, and the name must be 9 + 12 + 4 = 25
  // characters long.
  const size_t stampAt = baseName.size() + 1;
  if (fileName.size() != stampAt + kStampDigits + sizeof(kBackupExtension) - 1) return false;
  // Only the first baseName.size() characters are compared, case ignored; the length check above
  // makes sure they exist.
  if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, fileName.c_str(), static_cast<int>(baseName.size()),
                     baseName.c_str(), static_cast<int>(baseName.size())) != CSTR_EQUAL)
    return false;
  if (fileName[baseName.size()] != '_') return false;
  for (size_t k = 0; k < kStampDigits; ++k)
    if (!std::isdigit(static_cast<unsigned char>(fileName[stampAt + k]))) return false;
  return EndsWithNoCase(fileName, kBackupExtension);
}

int ListBackups(const std::string& folder, const std::string& baseName, int all,
                std::vector<CBackupEntry>& list, DWORD* error) {
  list.clear();
  if (error != nullptr) *error = 0;
  // No match and no folder are an empty list; anything else is a folder
  // that could not be read, which is not the same as one without backups.
  const auto notListed = [&](DWORD code) {
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_NO_MORE_FILES)
      return false;
    list.clear();
    if (error != nullptr) *error = code;
    return true;
  };
  // With all the pattern is "<folder>\*.tw3"; otherwise the base name leads the pattern.
  std::string pattern = folder + "\\" + (all ? std::string() : baseName) + "*.tw3";
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  // A search that finds nothing returns one of the codes notListed lets pass, and the list then
  // stays empty with count 0.
  if (search == INVALID_HANDLE_VALUE && notListed(::GetLastError())) return kBackupsNotListed;
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      std::string name = found.cFileName;
      // The pattern also matches look-alikes (another base name that starts
      // with this one, short-name matches of longer extensions): check the
      // whole name.
      if (all ? !EndsWithNoCase(name, kBackupExtension) : !IsBackupOf(name, baseName)) continue;
      CBackupEntry entry;
      entry.FileName = name;
      entry.CreationTime = FromFileTime(found.ftCreationTime);
      // Only the low 32 bits of the size are kept.
      entry.Size = found.nFileSizeLow;
      list.push_back(entry);
    } while (FindNextFileA(search, &found));
    // The end of a full search leaves ERROR_NO_MORE_FILES, which is no error; any other code
    // throws away what was found.
    const DWORD ended = ::GetLastError();
    FindClose(search);
    if (notListed(ended)) return kBackupsNotListed;
  }
  // Exchange sort, newest first.
  for (size_t i = 0; i < list.size(); ++i)
    for (size_t j = i + 1; j < list.size(); ++j)
      if (list[j].CreationTime > list[i].CreationTime) std::swap(list[i], list[j]);
  return static_cast<int>(list.size());
}

int ThinBackups(std::vector<CBackupEntry>& list, const CTime& now,
                const std::function<void(const CBackupEntry&)>& remove) {
  // With six or fewer backups nothing is touched and remove is never called.
  if (static_cast<int>(list.size()) < kBackupThinningCount) return 0;
  auto drop = [&](size_t index) {
    if (remove) remove(list[index]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  };
  auto enough = [&] { return static_cast<int>(list.size()) >= kBackupThinningCount; };

  // Counts runs of equal day of the month in the newest-first list; each drop in the last loop
  // takes one off this count.
  int days = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (i == 0 || DayOf(list[i].CreationTime) != DayOf(list[i - 1].CreationTime)) ++days;

  const int today = DayOf(now);
  // Every loop here stops as soon as the list falls below kBackupThinningCount.
  for (size_t i = 0; i < list.size() && enough(); ++i) {
    const CBackupEntry a = list[i];
    const int dayA = DayOf(a.CreationTime);
    int todayRun = 0, otherRun = 0;
    for (size_t j = i + 1; j < list.size() && enough();) {
      const CBackupEntry& b = list[j];
      const int dayB = DayOf(b.CreationTime);
      bool marked = false;
      // todayRun counts today's entries in a row after a: the third is dropped and the count held
      // at 2, so a run of today's entries keeps only its first two.
      todayRun = dayB == today ? todayRun + 1 : 0;
      // otherRun counts entries in a row from neither a's day nor today: the second is dropped and
      // the count held at 1, so after two entries from day X only the first X stays; the scan from
      // that X then thins what follows it.
      otherRun = (dayB == dayA || dayB == today) ? 0 : otherRun + 1;
      if (otherRun >= 2) {
        --otherRun;
        marked = true;
      }
      if (todayRun >= 3) {
        --todayRun;
        marked = true;
      }
      // An entry is also dropped when it has a's exact size, or when it is not from today and
      // shares a's whole date.
      if (marked || b.Size == a.Size || (dayB != today && SameDate(b.CreationTime, a.CreationTime)))
        drop(j);
      else
        ++j;
    }
  }
  // Then the oldest entries go, one at a time from the end, while more than seven remain and the
  // day count is above four.
  while (static_cast<int>(list.size()) > kBackupThinningCount && days > 4) {
    drop(list.size() - 1);
    --days;
  }
  return 1;
}

int ThinBackupFiles(const std::string& folder, const std::string& baseName, const CTime& now) {
  std::vector<CBackupEntry> list;
  // Only a whole list is thinned: which backups go depends on all of them.
  if (ListBackups(folder, baseName, 0, list) == kBackupsNotListed) return 0;
  return ThinBackups(list, now, [&](const CBackupEntry& entry) {
    // A backup someone already removed is simply gone.
    DeleteFileA(entry.GetPath(folder).c_str());
  });
}

BackupRowTexts FormatBackupRow(const CBackupEntry& entry) {
  BackupRowTexts row;
  row.File = entry.FileName;
  size_t stamp = row.File.find("_20");
  if (stamp != std::string::npos) {
    size_t dot = row.File.find('.', stamp);
    row.File.erase(stamp, dot == std::string::npos ? std::string::npos : dot - stamp);
  }
  // A creation time that is not set leaves the date column empty.
  if (IsTimeSet(entry.CreationTime)) row.Date = entry.CreationTime.Format("%Y.%m.%d %H:%M");
  if (entry.Size != 0) {
    char size[32];
    // The size is truncated to whole KB: 500 bytes show as 1 KB and 2047 bytes as 1 KB.
    SafeFormat(size, sizeof(size), "%ld KB", entry.Size < 1024 ? 1L : static_cast<long>(entry.Size / 1024));
    row.Size = size;
  }
  return row;
}
