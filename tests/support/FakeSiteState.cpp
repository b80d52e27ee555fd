/*
 * Implements FakeSiteState's clock, account, item and session bookkeeping over its public maps.
 */
#include "tests/support/FakeSiteState.h"

#include <chrono>

std::time_t FakeSiteState::Now() const {
  const long long base = testClockMs ? testClockMs()
                                     : std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count();
  // The offsets are added in milliseconds before the cut to whole seconds: a base of 1500 ms with
  // 0 s and 700 ms of offset gives 2200 ms, so Now() returns 2.
  long long ms = base + clockOffsetSeconds * 1000 + clockOffsetMilliseconds;
  return static_cast<std::time_t>(ms / 1000);
}

FakeAccount& FakeSiteState::AddAccount(const std::string& user, const std::string& password) {
  // operator[] reuses an existing entry, so adding a user again changes the password but keeps the
  // session.
  FakeAccount& a = accounts[user];
  a.user = user;
  a.password = password;
  return a;
}

FakeItem& FakeSiteState::AddItem(const std::string& number, const std::string& title, long long priceCents,
                                 std::time_t endTime) {
  // Adding an existing number again overwrites these four fields and keeps seller, bids and
  // fields.
  FakeItem& item = items[number];
  item.number = number;
  item.title = title;
  item.priceCents = priceCents;
  item.endTime = endTime;
  return item;
}

std::string FakeSiteState::SignIn(const std::string& user, const std::string& password) {
  auto it = accounts.find(user);
  if (it == accounts.end() || it->second.password != password) return std::string();
  // Each sign-in makes a new value such as "s1-bob" and replaces the old one, so an earlier cookie
  // for that account stops matching.
  it->second.session = "s" + std::to_string(++m_sessionCounter) + "-" + user;
  return it->second.session;
}

FakeAccount* FakeSiteState::AccountForSession(const std::string& session) {
  // Empty is refused first because signed-out accounts hold an empty session.
  if (session.empty()) return nullptr;
  for (auto& entry : accounts)
    if (entry.second.session == session) return &entry.second;
  return nullptr;
}

void FakeSiteState::Clear() {
  accounts.clear();
  items.clear();
  values.clear();
  clockOffsetSeconds = 0;
  clockOffsetMilliseconds = 0;
  // The session counter and the cookie name survive Clear, so session values stay unique across
  // scenarios.
  testClockMs = nullptr;
}
