// Snipe timing under load: the whole core with 1,000 auctions (all on the
// fake site, refreshed at start-up) and 50 snipes whose bids fall two
// seconds apart. Reports the timing error of each bid (its arrival at the
// fake minus its bid time, both by the fake's clock, which runs three
// minutes and a fraction ahead of the computer's), the bids missed or taken
// twice, the set-up each bid's confirmation paid before its request went
// out (libcurl's pre-transfer time, and the TLS part of it; a confirmation
// always goes out on a new connection that resumes the TLS session, and the
// site's own part in those connections is shown too), and where the
// time from queueing each bid until its request could go out was spent
// (waiting for the bid thread, the thread's and the operation's own steps,
// the handle and cookies, libcurl's look-up, connect and TLS, and the waits
// for the shared caches' locks that other threads' transfers held).
//
// The clock sync reads the site's time page in whole seconds, so the
// program's view of the site's clock lags it by where in the second the
// sync happened to read, and the error against the site's clock moves by up
// to a second between runs. Each bid's error is therefore also given against
// the program's own view of the site's clock (its arrival by the site's
// true clock less the bid time as the program's synced clock placed it),
// which shows what the program itself controls.
//
// Options: --idle-drop=N makes the site close connections idle for N
// seconds; --load starts one busy thread per processor for the whole run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/Win.h"
#include "settings/AppSettings.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "bench/BenchHarness.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"
#include "engine/http/HttpStream.h"
#include "engine/http/TransferShare.h"
#include "site/EbayClock.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/HeadlessCore.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/AuctionListAccess.h"

namespace {

constexpr int kAuctions = 1000;
constexpr int kSnipes = 50;
constexpr int kLead = 5;
constexpr long long kFirst = 660000100000LL;

void AddAuction(long long number, int snipe) {
  auto* auction = new CAuctionItem(0);
  CopyItemText(auction->ItemNumber, std::to_string(number).c_str());
  auction->State = kStateOpen;
  auction->ListingKind = kListingAuction;
  auction->CurrentPrice = 1000;
  auction->EndTime = TimeFarFuture;
  if (snipe) {
    auction->SnipeKind = kSnipeAtBidTime;
    auction->LeadSeconds = kLead;
    auction->MaxBid = 5000;
    auction->BidQuantity = 1;
  }
  ListedOf(GetAuctionList()).Add(auction);
}

bool IsConfirm(const FakeRequest& r) {
  return r.query.rfind("MfcISAPICommand=MakeBid", 0) == 0 && r.QueryValue("fp") != "2";
}

// The set-up of each bid confirmation's transfer, by item number (the first
// one of an item wins, as its arrival does).
struct SetUp {
  double beforeSendMs = 0;
  double tlsMs = 0;
  double readyMs = 0;
  CTransferTiming timing;
};
std::mutex g_setUpMutex;
std::map<std::string, SetUp> g_setUps;

std::string FormField(const std::string& body, const std::string& name) {
  const std::string key = name + "=";
  for (size_t at = 0; at < body.size();) {
    size_t end = body.find('&', at);
    if (end == std::string::npos) end = body.size();
    if (body.compare(at, key.size(), key) == 0) return body.substr(at + key.size(), end - at - key.size());
    at = end + 1;
  }
  return std::string();
}

void RecordSetUp(const CTransferTiming& timing) {
  const size_t query = timing.url.find('?');
  if (query == std::string::npos) return;
  const std::string q = timing.url.substr(query + 1);
  if (q.rfind("MfcISAPICommand=MakeBid", 0) != 0 || q.find("fp=2") != std::string::npos) return;
  const std::string item = FormField(timing.postBody, "item");
  std::lock_guard<std::mutex> lock(g_setUpMutex);
  if (g_setUps.count(item)) return;
  g_setUps[item] = {timing.beforeSendUs / 1000.0, timing.appConnectUs / 1000.0, timing.readyUs / 1000.0,
                    timing};
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

// Where the time between queueing each bid and its request going out went:
// waiting for the bid thread, the thread's own steps before the operation,
// the operation's steps before the transfer, the handle and cookies, and
// libcurl until the request could be sent.
void PrintBreakdown() {
  struct Step {
    const char* name;
    std::vector<double> ms;
  };
  Step steps[] = {{"queued -> taken by the bid thread", {}},
                  {"taken -> operation begins", {}},
                  {"operation -> transfer begins", {}},
                  {"transfer -> libcurl started (handle, cookies)", {}},
                  {"libcurl started -> request could go out", {}},
                  {"queued -> request could go out", {}},
                  {"  of which waiting for shared-cache locks", {}}};
  int restarted = 0, fresh = 0, counted = 0;
  std::vector<std::pair<double, std::string>> worst;
  {
    std::lock_guard<std::mutex> lock(g_setUpMutex);
    for (const auto& entry : g_setUps) {
      const CTransferTiming& t = entry.second.timing;
      if (t.queuedAt == 0 || t.readyAt == 0) continue;
      ++counted;
      const long long at[] = {t.queuedAt, t.takenAt, t.executeAt, t.performAt, t.curlAt, t.readyAt};
      for (int i = 0; i < 5; ++i) steps[i].ms.push_back(static_cast<double>(at[i + 1] - at[i]) / 1000.0);
      const double total = static_cast<double>(t.readyAt - t.queuedAt) / 1000.0;
      steps[5].ms.push_back(total);
      steps[6].ms.push_back(static_cast<double>(t.shareWaitUs) / 1000.0);
      restarted += t.restarted ? 1 : 0;
      fresh += t.newConnections > 0 ? 1 : 0;
      char line[256];
      std::snprintf(line, sizeof(line),
                    "%s: %.1f = %.1f + %.1f + %.1f + %.1f + %.1f ms (look-up %.1f, connect %.1f, TLS %.1f, "
                    "pre-transfer %.1f, lock waits %.1f)%s%s",
                    entry.first.c_str(), total, steps[0].ms.back(), steps[1].ms.back(), steps[2].ms.back(),
                    steps[3].ms.back(), steps[4].ms.back(), t.nameLookupUs / 1000.0, t.connectUs / 1000.0,
                    t.appConnectUs / 1000.0, t.preTransferUs / 1000.0, t.shareWaitUs / 1000.0,
                    t.newConnections > 0 ? ", new connection" : "",
                    t.restarted ? ", a kept one refused first" : "");
      worst.emplace_back(total, line);
    }
  }
  if (counted == 0) return;
  std::printf("from queueing each bid until its request could go out (ms; median, p90, max):\n");
  for (const Step& step : steps)
    std::printf("  %-48s %7.1f %7.1f %7.1f\n", step.name, Percentile(step.ms, 0.5), Percentile(step.ms, 0.9),
                Percentile(step.ms, 1));
  std::printf("  %d of %d bids opened a connection; %d met a kept one the server had closed\n", fresh,
              counted, restarted);
  std::sort(worst.begin(), worst.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::printf("slowest bids (total = steps as above):\n");
  for (size_t i = 0; i < worst.size() && i < 5; ++i) std::printf("  %s\n", worst[i].second.c_str());
}

// The site's own part in the new connections the bids went out on: from
// its accepting the connection until its thread for it ran, and from there
// until its TLS handshake was done (which waits for the program's side).
void PrintSiteSide(const FakeAuctionSite& site, const std::vector<FakeRequest>& record) {
  std::vector<double> start, handshake;
  std::map<std::string, bool> seen;
  for (const FakeRequest& r : record) {
    if (!IsConfirm(r) || seen[r.FormValue("item")]) continue;
    seen[r.FormValue("item")] = true;
    FakeAuctionSite::ConnectionMoments m;
    if (r.onConnection != 0 || !site.MomentsOf(r.connection, &m)) continue;
    start.push_back(std::chrono::duration<double, std::milli>(m.serving - m.accepted).count());
    handshake.push_back(std::chrono::duration<double, std::milli>(m.secured - m.serving).count());
  }
  if (start.empty()) return;
  std::printf("the site's side of the %d bids' new connections (ms; median, p90, max):\n",
              static_cast<int>(start.size()));
  std::printf("  %-48s %7.1f %7.1f %7.1f\n", "accepted -> its thread runs", Percentile(start, 0.5),
              Percentile(start, 0.9), Percentile(start, 1));
  std::printf("  %-48s %7.1f %7.1f %7.1f\n", "its thread runs -> TLS handshake done",
              Percentile(handshake, 0.5), Percentile(handshake, 0.9), Percentile(handshake, 1));
}

// Every thread's waits for the shared caches' locks over the whole run.
void PrintLockWaits() {
  const struct {
    int data;
    const char* name;
  } kinds[] = {{1, "share"}, {3, "DNS"}, {4, "TLS sessions"}};
  std::printf("waits for the shared caches' locks, all threads (count, total ms, max ms):");
  for (const auto& kind : kinds) {
    const TransferShare::LockWaits w = TransferShare::Waits(kind.data);
    std::printf(" %s %lld/%.1f/%.1f;", kind.name, w.count, w.totalUs / 1000.0, w.maxUs / 1000.0);
  }
  std::printf("\n");
}

// The program's clock offset (its eBay time less the computer's), sampled
// through the run: each sync moves it.
struct OffsetSample {
  long long localMs;
  long long offsetMs;
};
std::mutex g_offsetMutex;
std::vector<OffsetSample> g_offsets;

void SampleProgramOffset() {
  CEbayClock& clock = GetEbayClock();
  if (!clock.Lock()) return;
  const bool synced = clock.IsSynchronised();
  const long long offset = (clock.SyncEbayTime.GetTime() * 1000 + clock.SyncEbayMs) -
                           (clock.SyncLocalTime.GetTime() * 1000 + clock.SyncLocalMs);
  clock.Unlock();
  if (!synced) return;
  std::lock_guard<std::mutex> lock(g_offsetMutex);
  if (g_offsets.empty() || g_offsets.back().offsetMs != offset)
    g_offsets.push_back({CTime::GetCurrentTimeMs(), offset});
}

// The offset the program's clock had at that moment (computer ms); false
// before its first sync.
bool ProgramOffsetAt(long long localMs, long long* offsetMs) {
  std::lock_guard<std::mutex> lock(g_offsetMutex);
  bool found = false;
  for (const OffsetSample& sample : g_offsets) {
    if (sample.localMs > localMs && found) break;
    *offsetMs = sample.offsetMs;
    found = true;
  }
  return found;
}

struct ErrorSummary {
  double min = 0, median = 0, max = 0;
  int inside = 0;
};
ErrorSummary Summarise(std::vector<double> errors) {
  ErrorSummary summary;
  if (errors.empty()) return summary;
  std::sort(errors.begin(), errors.end());
  summary.min = errors.front();
  summary.median = errors[errors.size() / 2];
  summary.max = errors.back();
  for (double e : errors) summary.inside += e >= -1.5 && e <= 1.0 ? 1 : 0;
  return summary;
}

}  // namespace

int main(int argc, char** argv) {
  int idleDrop = 0;
  bool load = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--idle-drop=", 12) == 0) idleDrop = std::atoi(argv[i] + 12);
    if (std::strcmp(argv[i], "--load") == 0) load = true;
  }
  // One busy thread per processor, at normal priority, for the whole run.
  std::atomic<bool> busy{load};
  std::vector<std::thread> burners;
  if (load)
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
      burners.emplace_back([&busy] {
        volatile unsigned long spin = 0;
        while (busy.load(std::memory_order_relaxed)) spin = spin + 1;
      });
  SetTransferTimingObserver(&RecordSetUp);
  UseTestDataRoot();
  FakeAuctionSite site;
  if (!site.Start()) return 1;
  site.SetIdleDropSeconds(idleDrop);
  RegisterAllFlowsWithBids(site);
  std::vector<long long> bidMs(kSnipes);
  site.WithState([&](FakeSiteState& s) {
    s.clockOffsetSeconds = 180;
    s.clockOffsetMilliseconds = 400;
    s.AddAccount("sniper", "hunter2");
    const std::time_t now = s.Now();
    for (int i = 0; i < kAuctions; ++i) {
      const std::time_t end = i < kSnipes ? now + 62 + 2 * i : now + 86400 * 3 + i;
      s.AddItem(std::to_string(kFirst + i), "lot", 1000, end).seller = "oldsalt";
      if (i < kSnipes) bidMs[static_cast<size_t>(i)] = (static_cast<long long>(end) - kLead) * 1000;
    }
    return 0;
  });
  HeadlessCore core(site);
  HeadlessOptions options;
  core.Prepare(options, [] {
    for (int i = 0; i < kAuctions; ++i) AddAuction(kFirst + i, i < kSnipes);
  });
  if (!core.Start()) return 1;
  std::atomic<bool> sampling{true};
  std::thread sampler([&sampling] {
    while (sampling.load()) {
      SampleProgramOffset();
      ::Sleep(50);
    }
  });
  const DWORD start = ::GetTickCount();
  for (;;) {
    int confirms = 0;
    for (const FakeRequest& r : site.Requests()) confirms += IsConfirm(r) ? 1 : 0;
    if (confirms >= kSnipes || ::GetTickCount() - start > 260000) break;
    ::Sleep(500);
  }
  ::Sleep(2000);
  sampling = false;
  sampler.join();
  core.Shutdown();

  std::vector<double> errors, programErrors, syncErrors;
  int missed = 0, twice = 0, accepted = 0;
  const long long trueOffsetMs = site.WithState(
      [](FakeSiteState& s) { return s.clockOffsetSeconds * 1000 + s.clockOffsetMilliseconds; });
  const std::vector<FakeRequest> record = site.Requests();
  for (int i = 0; i < kSnipes; ++i) {
    const std::string number = std::to_string(kFirst + i);
    int seen = 0;
    for (const FakeRequest& r : record) {
      if (!IsConfirm(r) || r.FormValue("item") != number) continue;
      if (++seen == 1) {
        const long long at = site.WithState([&](FakeSiteState& s) { return SiteArrivalMs(r, s); });
        errors.push_back(static_cast<double>(at - bidMs[static_cast<size_t>(i)]) / 1000.0);
        // Against the program's view: its clock put the bid time (by the
        // site's clock) off by its sync error.
        long long programOffset = 0;
        const long long arrivalLocalMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(r.arrival.time_since_epoch()).count();
        if (ProgramOffsetAt(arrivalLocalMs, &programOffset)) {
          // The program keeps eBay's (Pacific) time, the site its own
          // clock's: whole hours apart, which are not an error.
          long long syncError = programOffset - trueOffsetMs;
          syncError -= (syncError + (syncError < 0 ? -1800000 : 1800000)) / 3600000 * 3600000;
          syncErrors.push_back(static_cast<double>(syncError) / 1000.0);
          programErrors.push_back(static_cast<double>(at - bidMs[static_cast<size_t>(i)] + syncError) /
                                  1000.0);
        }
      }
    }
    const int taken = site.WithState(
        [&](FakeSiteState& s) { return std::atoi(s.items[number].fields["acceptedBids"].c_str()); });
    accepted += taken > 0 ? 1 : 0;
    if (seen == 0) ++missed;
    if (taken > 1) ++twice;
  }
  // Where in the site's second each clock sync read the time page: the page
  // shows whole seconds, so the program's eBay clock lags the site's by this
  // much (less half the round trip).
  std::string syncs;
  for (const FakeRequest& r : record)
    if (r.query.find("EbayTime") != std::string::npos) {
      const long long at = site.WithState([&](FakeSiteState& s) { return SiteArrivalMs(r, s); });
      syncs += " +" + std::to_string(at % 1000) + " ms";
    }
  // Bids whose pre-bid ran again just before the confirmation.
  int rerun = 0;
  for (size_t i = 0; i + 1 < record.size(); ++i)
    if (IsConfirm(record[i + 1]) && record[i].query.rfind("MfcISAPICommand=MakeBid", 0) == 0 &&
        record[i].QueryValue("fp") == "2" && record[i].QueryValue("item") == record[i + 1].FormValue("item"))
      ++rerun;
  std::sort(errors.begin(), errors.end());
  std::vector<double> magnitudes;
  for (double e : errors) magnitudes.push_back(e < 0 ? -e : e);
  std::sort(magnitudes.begin(), magnitudes.end());
  const auto median = [](const std::vector<double>& v) { return v.empty() ? 0.0 : v[v.size() / 2]; };
  int inside = 0;
  for (double e : errors) inside += e >= -1.5 && e <= 1.0 ? 1 : 0;
  std::printf(
      "SnipeTimingBench: %d auctions, %d snipes 2 s apart, %d bids arrived, %d taken, %d missed, %d taken "
      "twice\n",
      kAuctions, kSnipes, static_cast<int>(errors.size()), accepted, missed, twice);
  if (!errors.empty())
    std::printf(
        "timing error (arrival - bid time, s): min %.3f, median %.3f, max %.3f, median |error| %.3f; "
        "%d of %d inside [-1.5, +1.0]\n",
        errors.front(), median(errors), errors.back(), median(magnitudes), inside,
        static_cast<int>(errors.size()));
  std::printf(
      "clock syncs read the time page at:%s into the site's second; %d bids ran their pre-bid again\n",
      syncs.c_str(), rerun);
  if (!errors.empty()) std::printf("spread (max - min error): %.3f s\n", errors.back() - errors.front());
  if (!programErrors.empty()) {
    const ErrorSummary p = Summarise(programErrors);
    const ErrorSummary sync = Summarise(syncErrors);
    std::printf(
        "timing error against the program's synced clock (s): min %.3f, median %.3f, max %.3f, spread %.3f; "
        "%d of %d inside [-1.5, +1.0]; the program's clock was off the site's by %.3f s (median; %.3f to "
        "%.3f)\n",
        p.min, p.median, p.max, p.max - p.min, p.inside, static_cast<int>(programErrors.size()), sync.median,
        sync.min, sync.max);
  }
  std::vector<double> setUps, tls, ready;
  int quick = 0, quickReady = 0;
  {
    std::lock_guard<std::mutex> lock(g_setUpMutex);
    for (const auto& entry : g_setUps) {
      setUps.push_back(entry.second.beforeSendMs);
      tls.push_back(entry.second.tlsMs);
      ready.push_back(entry.second.readyMs);
      quick += entry.second.beforeSendMs <= 20.0 ? 1 : 0;
      quickReady += entry.second.readyMs <= 20.0 ? 1 : 0;
    }
  }
  std::printf("run: idle connections dropped after %s, %s; site connections %d, full TLS handshakes %d\n",
              idleDrop > 0 ? (std::to_string(idleDrop) + " s").c_str() : "15 s (default)",
              load ? "one busy thread per processor" : "no extra load", site.ConnectionCount(),
              site.FullHandshakes());
  if (!setUps.empty())
    std::printf(
        "set-up before each bid's request (ms): min %.1f, median %.1f, p90 %.1f, max %.1f; TLS part median "
        "%.1f, max %.1f; %d of %d at most 20 ms\n",
        Percentile(setUps, 0), Percentile(setUps, 0.5), Percentile(setUps, 0.9), Percentile(setUps, 1),
        Percentile(tls, 0.5), Percentile(tls, 1), quick, static_cast<int>(setUps.size()));
  if (!ready.empty())
    std::printf(
        "until each bid's request could go out on an open connection (ms): min %.1f, median %.1f, p90 %.1f, "
        "max %.1f; %d of %d at most 20 ms\n",
        Percentile(ready, 0), Percentile(ready, 0.5), Percentile(ready, 0.9), Percentile(ready, 1),
        quickReady, static_cast<int>(ready.size()));
  PrintBreakdown();
  PrintSiteSide(site, record);
  PrintLockWaits();
  std::fflush(stdout);
  busy = false;
  for (std::thread& t : burners) t.join();
  site.Stop();
  RequireDone(GetAuctionList().ClearAll(1), "the emptying of the lists");
  GetSyncObjects().CloseSyncObjects();
  return 0;
}
