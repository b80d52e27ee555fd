// The end of an import run: the user's choice, the chosen auctions into the
// auction list and imported saved searches into the favourites.
#include <algorithm>
#include <string>

#include "engine/imports/ImportRun.h"
#include "engine/imports/ImportRunContext.h"
#include "engine/imports/ImportServices.h"
#include "engine/pages/ListPageParser.h"
#include "engine/pages/PageTextTools.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionList.h"
#include "auctions/BusyReasons.h"
#include "base/LockCapabilities.h"
#include "base/SyncObjects.h"
#include "settings/AppSettings.h"
#include "settings/ImportSource.h"
#include "settings/ImportTask.h"
#include "settings/ProfileStore.h"
#include "settings/TextCodecs.h"

namespace {
const char kFavoritesSection[] = "Favorites";
const char kFromEbayFolder[] = "From eBay";
constexpr int kFavoriteTypeSearch = 4;

bool IsSavedSearchRow(const CImportItem& row) {
  return row.Kind == kImportKindSavedSearch;
}

// A file switch (or reload) while the run read its pages or the user chose
// from them: what the run counted as loaded and chose to add belonged to
// the list that was replaced, so nothing of it is merged, and the user is
// told so instead of a count of another list.
bool EndedBySwitch(CImportTask& job) {
  if (!job.ListClears || GetAuctionList().ClearCount() == *job.ListClears) return false;
  const char* text = "File switched during the import: no auction added";
  job.AppendLog(text);
  if (job.Message)
    ShowImportMessage(job, text);
  else
    ShowImportText(job, text);
  return true;
}

// Tells text, followed by what the run could not check (the auction list
// was busy), in one message; nothing when both are empty.
void TellWithUncheckedRows(CImportTask& job, std::string text) {
  const std::string unchecked = UncheckedRowsText(job);
  if (!unchecked.empty()) text += (text.empty() ? "" : "\r\n") + unchecked;
  if (text.empty()) return;
  if (job.Message)
    ShowImportMessage(job, text.c_str());
  else
    ShowAndLogImportText(job, text.c_str());
}
}  // namespace

int AddSavedSearchFavorites(CObjectList& favourites, CObjectList& rows) {
  if (rows.IsEmpty()) return 0;
  // The favourites are read and changed under lock #5 (the options pages and
  // the scheduler read them on other threads); the new count is written to
  // the settings file after the lock is let go.
  if (!AcquireLock(kLockSettings)) return rows.GetSize();
  CImportSource* folder = nullptr;
  for (int i = rows.GetSize() - 1; i >= 0; --i) {
    const auto* row = static_cast<const CImportItem*>(rows.GetAt(i));
    std::string address = row->ExtraText;
    CleanUrl(address);
    bool known = false;
    for (CObject* object : favourites) {
      auto* favourite = static_cast<CImportSource*>(object);
      if (!folder && favourite->Folder == 1 && favourite->Name == kFromEbayFolder) folder = favourite;
      if (EqualsNoCase(favourite->Name, row->Text) && favourite->Url == address) known = true;
    }
    if (known) rows.DetachAt(i);
  }
  if (!folder)
    for (CObject* object : favourites) {
      auto* favourite = static_cast<CImportSource*>(object);
      if (favourite->Folder == 1 && favourite->Name == kFromEbayFolder) {
        folder = favourite;
        break;
      }
    }
  if (rows.IsEmpty()) {
    ReleaseLock(kLockSettings);
    return 0;
  }
  // The ids go on from the highest in use: the stored counter is written
  // after the lock, so another adder may not have stored its own yet.
  int count = GetProfileCountEx(kFavoritesSection, "Count", kProfileCounterLimit);
  for (CObject* object : favourites) count = std::max(count, static_cast<CImportSource*>(object)->ID);
  if (!folder) {
    folder = new CImportSource;
    folder->Name = kFromEbayFolder;
    folder->ID = ++count;
    folder->Type = kFavoriteTypeSearch;
    folder->Folder = 1;
    folder->Parent = 0;
    favourites.Add(folder);
  }
  int added = 0;
  for (CObject* object : rows) {
    const auto* row = static_cast<const CImportItem*>(object);
    auto* favourite = new CImportSource;
    favourite->Name = row->Text;
    favourite->Url = row->ExtraText;
    CleanUrl(favourite->Url);
    favourite->ID = ++count;
    favourite->Type = kFavoriteTypeSearch;
    favourite->Folder = 0;
    favourite->Parent = folder->ID;
    favourites.Add(favourite);
    ++added;
  }
  ReleaseLock(kLockSettings);
  WriteProfileIntEx(kFavoritesSection, "Count", count);
  return added;
}

int MergeImportedAuctions(CImportTask& job) {
  if (EndedBySwitch(job)) return 1;
  if (job.Items.IsEmpty()) {
    std::string text;
    if (job.LoadedAuctions != 0 && job.Message)
      text = FormatImportText("(%ld) Auctions are already loaded (%d deleted) ",
                              static_cast<long>(job.LoadedAuctions), job.DeletedAuctions);
    TellWithUncheckedRows(job, text);
    return 1;
  }
  if (job.Message && RunImportSelectDialog(job) != 1) return 1;
  // The save and the adds are one unit in the auction file's gate: they go
  // into the file open when the merge came in, and no switch comes between.
  CAuctionFilePass pass(job.Sheduled ? "a scheduled import" : "an import");
  if (!pass.Held()) {
    ShowAndLogImportText(job, ("No auction was added: " + DescribeGateBusy(pass.BusyWith())).c_str());
    return 1;
  }
  // The choice took its time: the file may have been switched meanwhile.
  if (EndedBySwitch(job)) return 1;
  SaveImportSettingsAndAuctions();

  CObjectList toAdd(false), savedSearches(false);
  {
    // A look-up that finds lock #1 busy answers "not new": had here first,
    // so that a busy list is told as such, not as nothing left to add.
    const CDataLockHold hold;
    if (!hold.Held()) {
      job.AddedAuctions = 0;
      ShowAndLogImportText(job, (std::string("No auction was added: ") + kDataBusyReason).c_str());
      return 1;
    }
    for (CObject* object : job.Items) {
      auto* row = static_cast<CImportItem*>(object);
      if (!row->Selected) continue;
      if (IsSavedSearchRow(*row)) {
        savedSearches.Add(row);
      } else if (IsNewImportItem(row->ItemNumber, nullptr) == ImportRowCheck::kNew) {
        // The job's "no group" (-1) is the auction's "no group" (0).
        row->GroupId = job.GroupID > 0 ? job.GroupID : 0;
        toAdd.Add(row);
      }
    }
  }
  if (!toAdd.IsEmpty()) {
    unsigned source = job.Sheduled ? kImportSourceScheduled : kImportSourceInteractive;
    const AuctionAddResult added = AddImportedAuctions(source, job.TargetWindow, toAdd, job.User);
    if (!added.Done()) {
      job.AddedAuctions = 0;
      ShowAndLogImportText(job, ("No auction was added: " + added.Reason()).c_str());
      return 1;
    }
    job.AddedAuctions = added.Added();
  }
  std::string result;
  if (!savedSearches.IsEmpty()) {
    int added = AddSavedSearchFavorites(GetAppSettings().Favorites, savedSearches);
    if (added > 0) result = FormatImportText("/Saved searches %d", added);
  }
  const std::string done = FormatImportText("Loaded auctions %d OK %s", job.AddedAuctions, result.c_str());
  if (job.UncheckedAuctions.empty())
    ShowImportText(job, done.c_str());
  else
    TellWithUncheckedRows(job, done);
  return 1;
}
