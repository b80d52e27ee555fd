// The clock synchronisation (request 701): eBay's official time page, once
// the public time service's page after a time-out, the eBay clock set from
// the answer and, with "SynchronizeClock" on, the computer's clock.
#include "engine/executor/EbayWorker.h"
#include "engine/executor/SystemClock.h"
#include "engine/http/TransferMarks.h"
#include "engine/pages/TimePage.h"
#include "settings/AppSettings.h"
#include "site/EbayClock.h"
#include "site/EbayHosts.h"
#include "base/LockSwitch.h"

namespace {
constexpr int kTimedOut = kCommErrorBase + 28;

// Milliseconds of the performance counter (low 32 bits; differences only).
// Not the tick count: under Wine that is a copy its server refreshes when it
// runs, and on a loaded machine it put a 200 ms sleep anywhere from 0 to
// 200 ms, which would move the half round trip added to eBay's time.
DWORD NowMs() {
  return static_cast<DWORD>(TransferMarks::NowUs() / 1000);
}

bool IsHttpsAddress(const std::string& url) {
  return url.size() > 8 && (url.compare(0, 8, "https://") == 0 || url.compare(0, 8, "HTTPS://") == 0);
}
}  // namespace

int CEbayWorker::SyncClock(CEbayClock* clock) {
  PrepareStream(nullptr, nullptr, kCookieSaveWhenQuiet);
  m_stream.url = EbayHostAddress(kHostCgi, "/ws/eBayISAPI.dll?EbayTime");
  m_stream.wantEffectiveUrl = true;
  int isEbayPage = 1;
  DWORD before = NowMs();
  int result = PerformStream();
  DWORD after = NowMs();
  if (result == kTimedOut) {
    PrepareStream(nullptr, nullptr, kCookieSaveWhenQuiet);
    m_stream.url = EbayHostAddress(kHostTimeService, "/cgi-bin/timer.pl");
    m_stream.wantEffectiveUrl = true;
    isEbayPage = 0;
    before = NowMs();
    result = PerformStream();
    after = NowMs();
  }
  if (result != 0) return result;
  // Only an answer that came over verified HTTPS (redirects included) may
  // set the computer's clock.
  const bool verified = IsHttpsAddress(m_stream.effectiveUrl);

  ClockSyncResult sync;
  // The page was made during the request's own round trip, from the moment
  // it went out to the answer's first byte; it is taken as made half-way.
  // The connection and TLS set-up before it, and the transport's file work
  // around the transfer (cookies, the answer's temporary file), say nothing
  // of when it was made: counting them would set eBay's clock ahead, by
  // half of whatever a busy disk made them cost.
  long roundTrip = static_cast<long>(after - before) - m_stream.beforeSendMs;
  // What the exchange itself took, sent to answered: the log line of a
  // manual synchronisation shows it.
  long exchangeMs = roundTrip;
  if (m_stream.firstByteMs > m_stream.beforeSendMs) {
    const DWORD sent = m_stream.transferStartMs + static_cast<DWORD>(m_stream.beforeSendMs);
    const DWORD firstByte = m_stream.transferStartMs + static_cast<DWORD>(m_stream.firstByteMs);
    exchangeMs = static_cast<long>(firstByte - sent);
    // ParseTimePage adds half of what it is given to the page's time and
    // pairs the sum with its own reading of the local clock: half the round
    // trip, and all that has passed since the first byte came in.
    roundTrip = static_cast<long>(firstByte - sent) + 2 * static_cast<long>(NowMs() - firstByte);
  }
  if (roundTrip < 0) roundTrip = 0;
  if (exchangeMs < 0) exchangeMs = 0;
  result = ParseTimePage(m_stream.response, &sync, isEbayPage, roundTrip);
  const DWORD parsedMs = NowMs();
  AddStageLine("ParseTimePage", result);
  if (result != 0 || clock == nullptr) return result;
  {
    CLockSwitch guard(clock, 1);
    if (!guard.Held()) return result;
    clock->SetSyncTimes(sync.LocalMs, sync.EbayMs);
    clock->SyncFlag = sync.PassThrough;
    clock->LastDifference = clock->TimeDifference;
    clock->TimeDifference = sync.DifferenceChange;
    clock->PacificDaylight = sync.PacificDaylight;
    clock->ClockWasSet = 0;
    clock->RoundTripMs = static_cast<int>(exchangeMs);
  }
  if (!m_settings->SynchronizeClock || !verified) return result;

  CTime target = ClockTimeToSet(sync.SyncLocalTime, sync.EbayTime, sync.PacificDaylight);
  int set = SetLocalClock(target);
  CLockSwitch guard(clock, 1);
  if (!guard.Held()) return result;
  clock->ClockWasSet = set;
  // The computer's clock jumped: the pair is taken anew at this moment, with
  // eBay's time moved on by what the steady counter says has passed.
  if (set) clock->SetSyncTimes(CTime::GetCurrentTimeMs(), sync.EbayMs + (NowMs() - parsedMs));
  return result;
}
