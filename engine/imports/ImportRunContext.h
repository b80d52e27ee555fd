// What one import run owns for its length and its job points at (the job's
// PageRequest): the fetch record of the page loops and the page dump. Used
// by the run's work thread only.
#pragma once
#include <string>

#include "engine/executor/ImportFetch.h"
#include "engine/http/PageDump.h"

class CImportTask;

struct ImportRunContext {
  CImportFetchRecord Fetch;
  CPageDump Dump;
};

// The job's run context; null outside RunImport.
ImportRunContext* RunContextOf(CImportTask& job);
// Formats with printf rules into a text.
std::string FormatImportText(const char* format, ...);
