// The test programs' handler of a breach of the lock order
// (base/LockOrder.h): the running test fails, once for each distinct breach,
// with the text naming the locks. TestMain installs it for every test, file
// writes included; a test of the checker itself installs a recorder of its
// own for a while (LockOrderRecorder), which puts the handler it found back.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/LockOrder.h"

void FailTestOnLockOrderBreach(const char* text);
// A listener that forgets the breaches already reported, at each test start.
testing::TestEventListener* MakeLockOrderListener();

// Records the breaches while it lives; with fileWrites, a file written under
// a numbered lock counts too. Puts the handler it found back at its end.
class LockOrderRecorder {
public:
  explicit LockOrderRecorder(bool fileWrites = false);
  ~LockOrderRecorder();
  LockOrderRecorder(const LockOrderRecorder&) = delete;
  LockOrderRecorder& operator=(const LockOrderRecorder&) = delete;

  std::vector<std::string> Breaches() const;

private:
  LockOrderHandler m_previous;
  bool m_previousFileWrites;
};
