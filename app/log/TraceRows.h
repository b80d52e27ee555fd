// The rows of the trace dialog's state list: the eBay clock, the worker
// threads, the queue and list sizes, the cycle statistics and one row per
// queued and running request. Read on the UI thread while the workers run:
// only the request rows are read under the queue's lock #2.
#pragma once
#include <string>
#include <vector>

struct TraceRow {
  std::string Type;
  std::string Count;
  std::string Msg;
};

std::vector<TraceRow> CollectTraceRows();
