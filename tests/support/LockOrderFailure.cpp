/*
 * Turns lock order breaches into test failures. g_reported holds the texts already failed in the
 * running test and g_recorded the texts collected while a LockOrderRecorder is installed; one
 * mutex guards both.
 */
#include "tests/support/LockOrderFailure.h"

#include <set>

#include "base/LockOrder.h"

namespace {
std::mutex g_mutex;
std::set<std::string> g_reported;
std::vector<std::string> g_recorded;

void Record(const char* text) {
  std::lock_guard<std::mutex> hold(g_mutex);
  g_recorded.emplace_back(text != nullptr ? text : "");
}

class LockOrderListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    std::lock_guard<std::mutex> hold(g_mutex);
    g_reported.clear();
  }
};
}  // namespace

void FailTestOnLockOrderBreach(const char* text) {
  {
    std::lock_guard<std::mutex> hold(g_mutex);
    // insert returns false for a text seen before, so each distinct breach fails a test once; the
    // failure is added after the mutex is released.
    if (!g_reported.insert(text != nullptr ? text : "").second) return;
  }
  ADD_FAILURE() << "Lock order: " << (text != nullptr ? text : "");
}

testing::TestEventListener* MakeLockOrderListener() {
  return new LockOrderListener;
}

// The previous handler and file-writes flag are saved before Record is installed, and earlier
// recordings are cleared.
LockOrderRecorder::LockOrderRecorder(bool fileWrites)
    : m_previous(GetLockOrderHandler()), m_previousFileWrites(GetLockOrderFileWrites()) {
  {
    std::lock_guard<std::mutex> hold(g_mutex);
    g_recorded.clear();
  }
  SetLockOrderHandler(&Record, fileWrites);
}

LockOrderRecorder::~LockOrderRecorder() {
  SetLockOrderHandler(m_previous, m_previousFileWrites);
}

std::vector<std::string> LockOrderRecorder::Breaches() const {
  std::lock_guard<std::mutex> hold(g_mutex);
  return g_recorded;
}
