#include "base/HookCensus.h"

namespace {
struct Registered {
  const char* Record;
  HookRecordDescriber Describe;
};

// Made on first use: registrations run during the static initialisation of
// their files, in no known order.
std::vector<Registered>& Registry() {
  static std::vector<Registered> registry;
  return registry;
}
}  // namespace

HookRecordRegistration::HookRecordRegistration(const char* record, HookRecordDescriber describe) {
  Registry().push_back({record, describe});
}

std::vector<HookCensusRow> TakeRegisteredHookCensus() {
  CHookCensus census;
  for (const Registered& entry : Registry()) entry.Describe(census);
  return census.Rows();
}

std::vector<std::string> RegisteredHookRecords() {
  std::vector<std::string> names;
  for (const Registered& entry : Registry()) names.push_back(entry.Record);
  return names;
}
