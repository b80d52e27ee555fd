// CLockSwitch: the trailing lock switch of the record accessors as a scope.
// With a non-zero switch it takes the record's lock (lock #1) and releases it
// at the end of the scope; with 0 it does nothing, because the caller holds
// the lock. Held() is false only when the lock was asked for and not
// obtained within its wait; the accessor then leaves the record alone.
#pragma once
#include "base/Lockable.h"

class CLockSwitch {
public:
  CLockSwitch(CLockable* record, int lock) {
    if (lock != 0 && record != nullptr) {
      if (record->Lock() != 0)
        m_record = record;
      else
        m_held = false;
    }
  }
  ~CLockSwitch() {
    if (m_record != nullptr) m_record->Unlock();
  }
  CLockSwitch(const CLockSwitch&) = delete;
  CLockSwitch& operator=(const CLockSwitch&) = delete;

  bool Held() const { return m_held; }

private:
  CLockable* m_record = nullptr;
  bool m_held = true;
};
