// The refresh bookkeeping, results, alerts and notices of CAuctionItem.
#include "auctions/AuctionItem.h"
#include "settings/AppSettings.h"
#include "auctions/AuctionModelHooks.h"
#include "base/LockSwitch.h"
#include "base/Money.h"
#include "site/MoneyText.h"
#include "base/PlaceholderTimes.h"
#include "auctions/ResultCodes.h"

namespace {
// A refresh older than this makes an open auction due when the age counts.
constexpr int64_t kRefreshAgeSeconds = 60;
// Ended auctions stay refreshable this many whole days after their end.
constexpr int64_t kRefreshableDays = 87;
}  // namespace

// Mode 1 answers the pending flag alone, even for a closed record. Otherwise closed records are
// never due. With ageTest, a queued or refreshing record is not due, and a last refresh more than
// 60 seconds old is due. Example: idle for 75 seconds gives true. Failing those, the pending flag
// decides.
bool CAuctionItem::NeedsRefresh(int mode, int ageTest) const {
  const bool pending = (StatusFlags & kStatusRefreshPending) != 0;
  if (mode == 1) return pending;
  if (IsClosedState(State)) return false;
  if (ageTest) {
    if (Activity == kActivityQueued || Activity == kActivityRefreshing) return false;
    if (SecondsSince(LastRefreshTime) > kRefreshAgeSeconds) return true;
  }
  return pending;
}

bool CAuctionItem::IsRefreshable() const {
  // The deleted bit in State rules out a refresh whatever the end time.
  if (State & kStateDeleted) return false;
  if (EndTime == TimeNotSet.Get() || EndTime == TimeFarFuture.Get()) return true;
  // An ended auction stays refreshable for 86 whole days after its end; at 87 it no longer is.
  if (TotalDays(CurrentTime() - EndTime) < kRefreshableDays) return true;
  return EndTime.GetTime() == -1 || EndTime.GetYear() == 2000;
}

void CAuctionItem::SetLastRefreshTime(const CTime& time, int lock) {
  CLockSwitch guard(this, lock);
  if (guard.Held()) LastRefreshTime = time;
}

void CAuctionItem::SetNextRefreshTime(const CTime& time, int lock) {
  CLockSwitch guard(this, lock);
  if (guard.Held()) NextRefreshTime = time;
}

void CAuctionItem::InitRefreshTimes(int stampAdded, int lock) {
  CLockSwitch guard(this, lock);
  if (!guard.Held()) return;
  const AuctionModelHooks& hooks = GetAuctionModelHooks();
  const CAppSettings& settings = GetAppSettings();
  const CTime now = CurrentTime();
  // Without refresh at start, the last refresh is set 80 seconds back. That is past the 60-second
  // age, so an age test finds the record due.
  LastRefreshTime = settings.RefreshItemsOnStart ? TimeNotSet.Get() : now - CTimeSpan(80);
  // An installed hook chooses the interval per record. Otherwise the settings' live auto-refresh
  // choice gives the period.
  int interval = hooks.GetRefreshInterval != nullptr ? hooks.GetRefreshInterval(this)
                                                     : UsedRefreshPeriod(settings.LiveAutoRefresh());
  NextRefreshTime = now + CTimeSpan(interval);
  // A record read from the file is refreshed at once when the user wants
  // every auction refreshed at start.
  if (!stampAdded && settings.RefreshItemsOnStart) NextRefreshTime = TimeNotSet;
}

int CAuctionItem::GetStateBeforeRefresh(int lock) {
  CLockSwitch guard(this, lock);
  return guard.Held() ? StateBeforeRefresh : 0;
}

void CAuctionItem::SetStateBeforeRefresh(int state, int lock) {
  CLockSwitch guard(this, lock);
  if (guard.Held()) StateBeforeRefresh = state;
}

// -1 means one more refresh; any other value replaces the count.
void CAuctionItem::SetRefreshCount(int count) {
  if (count == -1)
    ++RefreshCount;
  else
    RefreshCount = count;
}

void CAuctionItem::SetManualRefresh(int on, int lock) {
  CLockSwitch guard(this, lock);
  if (guard.Held()) ManualRefresh = on;
}

void CAuctionItem::SetLastResult(int requestType, int code, int lock, int clearSticky) {
  (void)requestType;  // every request type keeps its result the same way
  CLockSwitch guard(this, lock);
  if (!guard.Held()) return;
  // Clearing comes first, so a nonzero code still becomes the sticky error in the same call. A
  // zero code without clearSticky keeps the earlier sticky error, while LastResult always takes
  // the new code.
  if (clearSticky) StickyError = 0;
  if (code != 0) StickyError = code;
  LastResult = code;
}

const char* CAuctionItem::GetResultMessage(int* severity, int sticky) {
  // sticky chooses the kept error over the latest result as the code to describe.
  return FormatResultMessage(this, severity, sticky ? StickyError : LastResult);
}

void CAuctionItem::SetPendingAlert(int kind, int lock) {
  CLockSwitch guard(this, lock);
  if (guard.Held()) PendingAlert = kind;
}

void CAuctionItem::SetAlertText(int value, const char* text, int lock) {
  CLockSwitch guard(this, lock);
  if (!guard.Held()) return;
  AlertValue = value;
  AlertText = text != nullptr ? text : "";
}

void CAuctionItem::ModifyAlertFlags(int set, int clear, int lock) {
  CLockSwitch guard(this, lock);
  // set is applied before clear, so a bit named in both ends cleared. Example: flags 0001, set
  // 0110, clear 0010 give 0101.
  if (guard.Held()) AlertFlags = (AlertFlags | set) & ~clear;
}

void CAuctionItem::SetNotice(int code, int flags, int lock) {
  CLockSwitch guard(this, lock);
  if (!guard.Held()) return;
  NoticeCode = code;
  NoticeFlags = flags;
}

int CAuctionItem::GetProfit() const {
  int state = PlainState(State);
  // Profit is price minus cost minus fees, computed in cents. Example: 5000 − 3000 − 500 = 1500.
  // It is 0 unless fees are recorded or the record is in a selling state.
  if (EbayFees != 0 || state == kStateSellingClosed || state == kStateSellingOpen)
    return SubtractCents(SubtractCents(CurrentPrice, ItemCost), EbayFees);
  return 0;
}

void CAuctionItem::GetAmounts(ItemAmounts* out) const {
  out->MaxBid = MaxBid;
  out->ShippingCost = ShippingCost;
  out->BuyItNowPrice = BuyItNowPrice;
  out->CurrentPrice = CurrentPrice;
  out->ItemCost = ItemCost;
  out->EbayFees = EbayFees;
  // Profit is worked out at this call from the same fields copied above.
  out->Profit = GetProfit();
  out->CurrencyId = GetCurrencyId();
}
