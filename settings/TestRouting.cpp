#include "settings/TestRouting.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<bool> g_allowed{false};
}

void AllowTestRouting(bool allowed) {
  g_allowed = allowed;
}

bool TestRoutingAllowed() {
  return g_allowed.load();
}

bool TestRoutingAskedFor(const char* dataRootVariable) {
  const char* root = std::getenv(dataRootVariable);
  const char* on = std::getenv(kTestRoutingVariable);
  return root != nullptr && root[0] != '\0' && on != nullptr && std::strcmp(on, "1") == 0;
}
