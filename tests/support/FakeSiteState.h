// The per-scenario state of the fake auction site: accounts with their
// passwords and session cookies, the auctions on offer, the site clock
// (the real clock or a test's own, plus a settable offset) and free named values that page
// handlers keep between requests. Owned by FakeAuctionSite; reached only
// under its lock (page handlers are called holding it, tests use WithState).
#pragma once
#include <ctime>
#include <functional>
#include <map>
#include <string>

struct FakeAccount {
  std::string user;
  std::string password;
  std::string session;  // session cookie value while signed in, else empty
};

struct FakeItem {
  std::string number;
  std::string title;
  std::string seller;
  std::string highBidder;
  std::string currency = "USD";
  long long priceCents = 0;
  int bidCount = 0;
  std::time_t endTime = 0;                    // UTC seconds; see "endsAfterFirstLook" (item page)
  std::map<std::string, std::string> fields;  // anything a page needs beyond these
};

class FakeSiteState {
public:
  std::string sessionCookieName = "tw_session";
  std::map<std::string, FakeAccount> accounts;  // by user
  std::map<std::string, FakeItem> items;        // by item number
  std::map<std::string, std::string> values;
  long long clockOffsetSeconds = 0;
  long long clockOffsetMilliseconds = 0;  // added to the seconds
  // A test's own clock (milliseconds since 1970, UTC), in place of the real
  // one: a test on a simulated clock sees the site stamp what it does (an
  // item bought, its end) by that clock, however slowly the machine runs.
  // The offsets are added to it too. Empty: the real clock.
  std::function<long long()> testClockMs;

  // The site's time now (UTC seconds, cut to whole seconds): the real clock,
  // or the test's, plus the offsets.
  std::time_t Now() const;

  FakeAccount& AddAccount(const std::string& user, const std::string& password);
  FakeItem& AddItem(const std::string& number, const std::string& title, long long priceCents,
                    std::time_t endTime);
  // Checks the password and gives the account a fresh session value; empty
  // when the user or password is wrong.
  std::string SignIn(const std::string& user, const std::string& password);
  // The account whose session value this is; null when none.
  FakeAccount* AccountForSession(const std::string& session);

  // Forgets everything: a new scenario.
  void Clear();

private:
  unsigned m_sessionCounter = 0;
};
