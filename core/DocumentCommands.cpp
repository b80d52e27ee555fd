/*
 * Holds the document commands that sit outside CAppCore. The save returns only the auction file's
 * result, and failure text is picked by checking busy, a refused save of that same file, a missing
 * folder, then the disk. The clock is read under its lock, and the import lists are copied under
 * lock #5 and written after it.
 */
#include "core/DocumentCommands.h"

#include <utility>

#include "core/ChangedFlags.h"

#include "engine/requests/RequestQueue.h"
#include "settings/AppSettings.h"
#include "settings/ProfileSectionFile.h"
#include "settings/ProfileStore.h"
#include "auctions/AuctionFile.h"
#include "site/DateText.h"
#include "site/EbayClock.h"
#include "base/LockCapabilities.h"
#include "base/PlaceholderTimes.h"
#include "base/RequestCodes.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "settings/SettingsSaveNotice.h"

AuctionFileResult SaveSettingsAndAuctions(HWND window, SettingsNoticeTell tell) {
  // The previous cursor is kept only when a window is given, and it is put back after both saves.
  HCURSOR previous = window != nullptr ? ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)) : nullptr;
  SaveSettingsTellingUser(GetAppSettings(), 1, 1, window, std::move(tell));
  // The settings save's outcome goes through tell, so only the auction file's result is returned.
  AuctionFileResult result = GetAuctionFile().SaveFile(1);
  if (window != nullptr) ::SetCursor(previous);
  return result;
}

std::string DescribeAuctionSaveFailure(const AuctionFileResult& result, const char* path) {
  const std::string target = path != nullptr ? path : "";
  // The folder is the path up to its last backslash: "D:\Data\a.dat" gives "D:\Data", while a bare
  // name gives none, and then the missing-folder test is skipped.
  const size_t slash = target.rfind('\\');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash);
  std::string reason;
  if (result.Busy()) {
    reason = "The auction data was busy, so nothing was written.";
  } else if (GetAuctionFile().IsSaveRefused() &&
             lstrcmpiA(GetAuctionFile().GetFileName().c_str(), path) == 0) {
    // This applies only when the refused file is the one named by path, compared without case.
    reason = "The file's content could not be loaded, so it is not saved over.";
  } else if (!folder.empty() && ::GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
    reason = "The folder " + folder + " does not exist.";
  } else {
    reason = "The file could not be written: the disk may be full or the folder read-only.";
  }
  return "The auctions were not saved to " + target + ".\n" + reason;
}

int QueueClockSyncRequest(HWND window, int message, int* difference, int* roundTripMs) {
  CEbayClock& clock = GetEbayClock();
  GetRequestQueue().AddRequest(0, kRequestClockSync, &clock, window, kPriorityClockSync, -1, nullptr, message,
                               0, 0, 1);
  int synced = 0;
  // When the clock's lock is not had, the outputs are left as they were and the answer is 0.
  if (clock.Lock()) {
    if (difference != nullptr) *difference = clock.LastDifference;
    if (roundTripMs != nullptr) *roundTripMs = clock.RoundTripMs;
    synced = clock.IsSynchronised() ? 1 : 0;
    clock.Unlock();
  }
  return synced;
}

ClockStatusRead FormatClockStatus(char* buffer, size_t size) {
  char when[64] = "";
  bool synced = false;
  {
    // The lock is only tried, never waited for, and its scope ends before the buffer is formatted.
    CDataLockTry clockLock;
    if (!clockLock.Held()) return ClockStatusRead::kBusy;
    const CEbayClock& clock = GetEbayClock();
    synced = clock.IsSynchronised();
    if (synced) FormatDateTime(clock.SyncLocalTime, 1, when, sizeof(when), "%m %d,%y");
  }
  SafeFormat(buffer, size, "%s%s", "", synced ? when : "Unable to synchronize clock ");
  return ClockStatusRead::kWritten;
}

int SaveImportsIfChanged() {
  // The lists are copied under lock #5, numbered there as a copy of the
  // settings, and their files written after it: an older copy never goes
  // over a newer one.
  CProfileWriteBatch batch;
  CSectionFilesLater files;
  if (!AcquireLock(kLockSettings)) return 0;
  batch.StampCopy();
  int saved = 0;
  if (IsImportsChanged()) {
    CAppSettings& settings = GetAppSettings();
    // A list that could not be written stays marked, so a later call tries
    // again.
    if (settings.SaveImportLists(0, CAppSettings::kSaveFavorites | CAppSettings::kSaveScheduled, 1)) {
      SetImportsChanged(0, 0);
      saved = 1;
    } else {
      // Marked again with lock 0, since lock #5 is already held here.
      SetImportsChanged(1, 0);
    }
  }
  ReleaseLock(kLockSettings);
  // Files are written only after the lock is let go; when that write fails, the batch is still
  // committed before a fresh copy is tried.
  if (saved && !files.Write()) {
    batch.Commit();
    // Held back: a later copy wrote values of a list's file meanwhile, and
    // a fresh copy holds them and this one's own.
    const bool again = files.HeldBack() && !files.Failed() &&
                       GetAppSettings().SaveImportLists(
                           1, CAppSettings::kSaveFavorites | CAppSettings::kSaveScheduled, 1) != 0;
    // When nothing was rewritten, the flag is set again, this time taking the lock itself, and the
    // call reports 0.
    if (!again) {
      SetImportsChanged(1, 1);
      saved = 0;
    }
  }
  return saved;
}
