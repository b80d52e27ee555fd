// Another thread inside the auction file's gate, as a scheduled import's
// save inside its pass, until Stop or kHoldMs (or the time given to Start):
// the busy side of the commands that wait for the gate. Stop may come from
// another thread than Start's, never from two at once.
#pragma once
#include <gtest/gtest.h>

#include <thread>

#include "auctions/AuctionFileGate.h"
#include "framework/Win.h"

class GateHolder {
public:
  // How long a holder keeps the gate at most (it lets go once the command
  // is over, so that the suite does not wait for it).
  static constexpr DWORD kHoldMs = 25000;
  static constexpr char kName[] = "a scheduled import's save";

  ~GateHolder() { Stop(); }
  void Start(DWORD holdMs = kHoldMs) {
    m_held = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = std::thread([this, holdMs] {
      if (!GetAuctionFileGate().Enter(kName, 5000)) return;
      ::SetEvent(m_held);
      ::WaitForSingleObject(m_release, holdMs);
      GetAuctionFileGate().Leave();
    });
    ASSERT_EQ(::WaitForSingleObject(m_held, 5000), WAIT_OBJECT_0);
  }
  void Stop() {
    if (!m_thread.joinable()) return;
    ::SetEvent(m_release);
    m_thread.join();
    ::CloseHandle(m_held);
    ::CloseHandle(m_release);
  }

private:
  std::thread m_thread;
  HANDLE m_held = nullptr;
  HANDLE m_release = nullptr;
};
