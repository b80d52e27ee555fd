/*
 * Holds two process-wide flags: whether test routing is allowed, set by AllowTestRouting, and
 * whether the settings' load left routing values out, set by NoteTestRoutingIgnored.
 * LogIgnoredTestRouting reads both to decide which log lines to write.
 */
#include "settings/TestRouting.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "settings/ProfileStore.h"

namespace {
std::atomic<bool> g_allowed{false};
std::atomic<bool> g_ignored{false};
}  // namespace

void AllowTestRouting(bool allowed) {
  g_allowed = allowed;
}

bool TestRoutingAllowed() {
  return g_allowed.load();
}

void NoteTestRoutingIgnored(bool ignored) {
  g_ignored = ignored;
}

void LogIgnoredTestRouting() {
  if (g_ignored.load())
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "Options\\Internet ConnectTo and CaFile and Options\\Hosts are for tests only: ignored");
  // This line depends only on test routing being off and the entry not being empty; the ignored
  // flag plays no part in it.
  if (!g_allowed.load() && !GetProfileStringEx(kUpdateManifestSection, kUpdateManifestEntry, "").empty())
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "Options\\Update ManifestUrl is for tests only: ignored, updates come from the maker's address");
}

bool TestRoutingAskedFor(const char* dataRootVariable) {
  const char* root = std::getenv(dataRootVariable);
  const char* on = std::getenv(kTestRoutingVariable);
  // Both variables must be present, and the switch must be exactly "1", so "true" or " 1" does not
  // turn it on.
  return root != nullptr && root[0] != '\0' && on != nullptr && std::strcmp(on, "1") == 0;
}
