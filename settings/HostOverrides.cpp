/*
 * Loads host overrides from Options\Hosts into the host table and splits the ConnectTo text into
 * entries. The load and the check both trim a value before testing it, so a value of only blanks
 * counts as no value.
 */
#include "settings/HostOverrides.h"

#include "settings/ProfileStore.h"
#include "site/EbayHosts.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"

namespace {
const char kHostsSection[] = "Options\\Hosts";

// Strips only spaces and tabs from both ends and gives an empty string when nothing else is left.
std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}
}  // namespace

// The table is reset first, so any host whose key is absent, blank or rejected ends up with its
// default. Taken counts only the values SetEbayHost accepted.
int LoadHostOverrides() {
  ResetEbayHosts();
  int taken = 0;
  for (int id = 0; id < kEbayHostCount; ++id) {
    std::string value = Trimmed(GetProfileStringEx(kHostsSection, GetEbayHostKey(id), ""));
    if (value.empty()) continue;
    if (SetEbayHost(id, value.c_str())) {
      ++taken;
      continue;
    }
    // The value is shown only up to a sane length; it is the user's own text.
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "Options\\Hosts %s ignored: \"%.80s\" is not a plain host name", GetEbayHostKey(id),
             value.c_str());
  }
  return taken;
}

bool HasHostOverrides() {
  for (int id = 0; id < kEbayHostCount; ++id)
    if (!Trimmed(GetProfileStringEx(kHostsSection, GetEbayHostKey(id), "")).empty()) return true;
  return false;
}

// Each ';' ends an entry, and the loop runs once more at pos == size. Example: " a; ;b " gives "a"
// and "b", because the middle entry trims to empty. Null or empty text gives no entries.
std::vector<std::string> SplitConnectTo(const char* text) {
  std::vector<std::string> entries;
  std::string all = text ? text : "";
  size_t pos = 0;
  while (pos <= all.size()) {
    size_t semi = all.find(';', pos);
    if (semi == std::string::npos) semi = all.size();
    std::string entry = Trimmed(all.substr(pos, semi - pos));
    if (!entry.empty()) entries.push_back(entry);
    pos = semi + 1;
  }
  return entries;
}
