/*
 * Holds an import job's counters, run links and up to five texts. A process-wide atomic count of
 * schedule stamps lets a window tell that the stamps changed since it last looked.
 */
#include "settings/ImportTask.h"

#include <atomic>

void CImportTask::ResetCounters() {
  AllAuctions = LoadedAuctions = DeletedAuctions = DublicateAuctions = FixedAuctions = AddedAuctions = 0;
  UncheckedAuctions.clear();
}

void CImportTask::AppendLog(const char* text) {
  if (!Log) return;
  Log->append(text ? text : "");
  Log->append("\r\n");
}

int CImportTask::AddText(const char* text) {
  if (static_cast<int>(Texts.size()) >= kMaxTexts) return 0;
  Texts.emplace_back(text ? text : "");
  return 1;
}

// With all set to 0, only the run's links and word are cleared. The totals and found items stay
// for the caller to read.
void CImportTask::ResetRun(int all) {
  Log = nullptr;
  PageRequest = nullptr;
  RunWord = 0;
  if (!all) return;
  ItemTotal = 0;
  PageTotal = 0;
  Items.RemoveAll();
}

namespace {
std::atomic<unsigned long> g_scheduledStamps{0};
}  // namespace

unsigned long ScheduledStampCount() {
  return g_scheduledStamps.load();
}

void NoteScheduledStamp() {
  ++g_scheduledStamps;
}
