/*
 * Stores the start-up window per list and the first application object for the whole process.
 */
#include "base/LockableList.h"

#include <atomic>

namespace {
std::atomic<CWinApp*> g_initApp{nullptr};
}

int CLockableList::Init(CWinApp* app, HWND owner) {
  CWinApp* none = nullptr;
  g_initApp.compare_exchange_strong(none, app);
  m_owner = owner;
  return 0;
}

CWinApp* CLockableList::GetInitApp() {
  return g_initApp.load();
}
