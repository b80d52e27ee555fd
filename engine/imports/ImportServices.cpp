/*
 * Keeps one process-wide table of optional hooks and puts a wrapper in front of each, so import
 * code calls the wrapper and never the hook directly. Each wrapper calls its hook when one is set
 * and otherwise falls back to a plain answer: it runs the work at once, writes the text to a
 * window or the run log, ticks every row, or adds through the auction list. A census registration
 * at the end lists every hook with the kind of link it has.
 */
#include "engine/imports/ImportServices.h"

#include "base/HookCensus.h"
#include <string>

#include "auctions/AuctionList.h"
#include "base/ObjectList.h"
#include "engine/pages/PageTextTools.h"
#include "settings/ImportTask.h"

namespace {
// The printf-style text as the dialog's formatter would show it.
std::string Unformatted(const char* text) {
  // A null text counts as empty, and "%%" turns back into "%", so "100%%" is set as "100%".
  std::string shown = text ? text : "";
  return ReplaceAll(shown, "%%", "%");
}
}  // namespace

ImportServices& GetImportServices() {
  // Built on first use and shared by every caller.
  static ImportServices services;
  return services;
}

int RunImportProgress(ImportWorkFunction work, CImportTask& job, int show) {
  if (GetImportServices().RunProgress) return GetImportServices().RunProgress(work, job, show);
  // Without the hook the work runs on the calling thread, and its own result, -1 on cancel, comes
  // back unchanged.
  return work(job);
}

void ShowImportText(CImportTask& job, const char* text) {
  if (GetImportServices().ShowProgressText) {
    GetImportServices().ShowProgressText(job, text);
  } else if (job.ProgressText) {
    ::SetWindowTextA(job.ProgressText, Unformatted(text).c_str());
  } else if (job.Log) {
    *job.Log += Unformatted(text);
    *job.Log += "\r\n";
  }
}

void ShowAndLogImportText(CImportTask& job, const char* text) {
  // With neither a hook nor a window, ShowImportText would only write into job.Log, so it is
  // skipped and the text is logged once through AppendLog.
  if (job.ProgressText || GetImportServices().ShowProgressText) ShowImportText(job, text);
  job.AppendLog(text);
}

void ShowImportMessage(CImportTask& job, const char* text) {
  if (GetImportServices().ShowMessage)
    GetImportServices().ShowMessage(job, text);
  else
    ShowImportText(job, text);
}

int RunImportSelectDialog(CImportTask& job) {
  if (GetImportServices().RunSelectDialog) return GetImportServices().RunSelectDialog(job);
  // Without the dialog every collected row counts as chosen.
  return 1;
}

AuctionAddResult AddImportedAuctions(uint32_t source, HWND window, const CObjectList& entries,
                                     const char* user) {
  if (GetImportServices().AddAuctionEntries)
    return GetImportServices().AddAuctionEntries(source, window, entries, user);
  CObjectList added;
  // The list of added entries is local and is dropped; only the result comes back.
  return GetAuctionList().AddAuctionEntries(source, window, entries, added, user, 0);
}

void SaveImportSettingsAndAuctions() {
  if (GetImportServices().SaveSettingsAndAuctions) GetImportServices().SaveSettingsAndAuctions();
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("ImportServices", [](CHookCensus& census) {
  // A note shared by the two hooks linked through their owner; the root hooks get none.
  static constexpr char kCoreImport[] =
      "the core at its start, for the core's life (adds go through that core)";
  const ImportServices& imports = GetImportServices();
  TW_HOOK_ROW(census, "ImportServices", imports, RunProgress, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "ImportServices", imports, ShowProgressText, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "ImportServices", imports, ShowMessage, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "ImportServices", imports, RunSelectDialog, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "ImportServices", imports, AddAuctionEntries, LinkSource::kOwner, kCoreImport);
  TW_HOOK_ROW(census, "ImportServices", imports, SaveSettingsAndAuctions, LinkSource::kOwner, kCoreImport);
});
}  // namespace
