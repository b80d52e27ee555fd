// What one import run owns for its length and its job points at (the job's
// PageRequest): the fetch record of the page loops, the page dump and the
// run's own cancel signal. Used by the run's work thread only, but for the
// cancel signal, which the Cancel of the run's window sets from its thread.
#pragma once
#include <atomic>
#include <string>

#include "engine/executor/ImportFetch.h"
#include "engine/http/PageDump.h"

class CImportTask;

struct ImportRunContext {
  ImportRunContext() { Fetch.Cancel = &Cancel; }
  ImportRunContext(const ImportRunContext&) = delete;
  ImportRunContext& operator=(const ImportRunContext&) = delete;

  CImportFetchRecord Fetch;
  CPageDump Dump;
  std::atomic<int> Cancel{0};
};

// The job's run context; null outside RunImport.
ImportRunContext* RunContextOf(CImportTask& job);
// Formats with printf rules into a text.
std::string FormatImportText(const char* format, ...);
