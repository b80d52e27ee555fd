// When the bid thread looks at its connections to the bid's server ahead of
// the bid. A pre-bid that made a confirmation ready notes the auction (by
// its item number), the address the confirmation will go to and the
// moment: a few seconds before the bid time, before the bid pass queues the
// bid. The bid thread waits for work no longer than until the next such
// moment, then puts aside its own kept connections to that server which the
// server closed since the pre-bid (CHttpStream::PutAsideClosedConnections),
// and has the server's address looked up again on the look-ahead's own
// thread (CHttpStream::ResolveAhead, which returns at once): a confirmation
// goes out on a new connection, which then need not wait for the look-up.
// Nothing is sent ahead, and the bid itself is queued and sent exactly when
// it would be otherwise.
// Process-wide, under its own mutex; any thread may note, the bid thread
// takes.
#pragma once
#include <string>
#include <vector>

#include "framework/Win.h"

namespace BidConnectionCheck {
// How long before the bid time the connections are looked at: the bid is
// queued from one second before it.
constexpr long long kAheadMs = 2000;

struct Entry {
  std::string itemNumber;
  std::string url;
  DWORD dueTick = 0;  // GetTickCount moment
};

// Notes the auction's bid msUntilBid from now (replacing an earlier note of
// the same auction); a bid too close for a look ahead is not noted.
void Note(const std::string& itemNumber, const std::string& url, long long msUntilBid);
// Milliseconds until the next noted moment, at most limitMs (limitMs when
// nothing is noted).
DWORD WaitLimit(DWORD limitMs);
// Takes the entries whose moment has come.
std::vector<Entry> TakeDue();
// Drops every note (tests, and at stop).
void Clear();
}  // namespace BidConnectionCheck
