// The dated backup copies of an auction file in the "BackUp" folder:
// "<folder>\<base name>_YYYYMMDDhhmm.tw3", one per backup moment to the
// minute. Finding them (newest first), thinning them so that a few per day
// and a few days survive, and the texts the backup list shows. The restore
// itself is CAuctionFile::RestoreBackup; the dialog that lists the backups
// belongs to the windows and uses ListBackups and FormatBackupRow.
//
// The file functions touch only the BackUp folder. The caller holds lock #1
// when it thins the backups of the current file (CAuctionFile does).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/Time.h"
#include "framework/Win.h"

// Backups start being thinned when this many exist.
constexpr int kBackupThinningCount = 7;

class CBackupEntry {
public:
  std::string FileName;  // without the folder
  CTime CreationTime;
  uint32_t Size = 0;  // bytes

  // "<folder>\<FileName>".
  std::string GetPath(const std::string& folder) const;
};

// The backup name of baseName made at moment (local time, to the minute).
std::string MakeBackupPath(const std::string& folder, const std::string& baseName, const CTime& moment);

// Whether a file name is a backup of the auction file with that base name:
// exactly the base name, "_", twelve digits and ".tw3" (case ignored), so
// that the backups of "Tarnwick2" are not taken for those of "Tarnwick".
bool IsBackupOf(const std::string& fileName, const std::string& baseName);

// Fills list with the backups of baseName in folder (with all: every
// ".tw3" file there), newest first by creation time. Returns the count (0
// also when the folder does not exist), or kBackupsNotListed when the folder
// could not be read: list is empty then, and error, when given, gets the
// Windows error.
constexpr int kBackupsNotListed = -1;
[[nodiscard]] int ListBackups(const std::string& folder, const std::string& baseName, int all,
                              std::vector<CBackupEntry>& list, DWORD* error = nullptr);

// Thins a newest-first list made at `now`: keeps a few of today's backups,
// one per earlier day in runs, drops repeats of the same size, then the
// oldest while more than 7 remain over more than 4 days. Each entry dropped
// is passed to remove and taken out of list. Returns 0 (nothing done) when
// fewer than 7 entries exist, else 1.
int ThinBackups(std::vector<CBackupEntry>& list, const CTime& now,
                const std::function<void(const CBackupEntry&)>& remove);

// Lists the backups of baseName and thins them, deleting the files dropped
// (a file already gone is no error). Returns what ThinBackups returns.
int ThinBackupFiles(const std::string& folder, const std::string& baseName, const CTime& now);

// The three columns of the backup list: the file name without its date
// stamp (from "_20" up to the next "."), "%Y.%m.%d %H:%M" of the creation
// time (empty when not set) and "%ld KB" of the size (1 below 1024 bytes,
// empty for 0).
struct BackupRowTexts {
  std::string File;
  std::string Date;
  std::string Size;
};
BackupRowTexts FormatBackupRow(const CBackupEntry& entry);
