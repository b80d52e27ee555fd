/*
 * Ties the one global collection to the record hooks, walks and counts its lists under lock #1,
 * and adds auctions to it. The finders, counters and visits take lock #1 through ListLock and give
 * nothing, false or 0 when it is not had within its wait. The add paths keep a strict order: the
 * file gate first, then the account copy (lock #5), then lock #1 for one walk that builds a set of
 * known numbers and adds the new records. Only after lock #1 is let go do they queue the first
 * refreshes (lock #2) and post the collection-changed notice, so lock #1 is never held across a
 * wait for lock #2. Notices reach the grid window or the owner by window messages.
 */
#include "auctions/AuctionList.h"

#include "auctions/AuctionFileGate.h"

#include <cstring>

#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionModelHooks.h"
#include "auctions/AuctionNotifyCodes.h"
#include "settings/EbayAccount.h"
#include "auctions/ItemEntry.h"
#include "base/ItemNumber.h"
#include "base/PlaceholderTimes.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"

namespace {

// The collection the record's hooks look into.
CAuctionList* g_hooked = nullptr;

// With no collection installed this answers false, as a visit that could not run, not as an empty
// walk.
bool HookedVisitAuctions(const std::function<void(CAuctionItem*)>& visit) {
  return g_hooked != nullptr && g_hooked->VisitAuctions(visit);
}

// With no collection installed, the settings' live auto-refresh period is used through
// UsedRefreshPeriod, so no group period applies.
int HookedRefreshInterval(const CAuctionItem* auction) {
  return g_hooked != nullptr ? g_hooked->GetRefreshInterval(auction)
                             : UsedRefreshPeriod(GetAppSettings().LiveAutoRefresh());
}

bool HookedIsConditionTarget(const CAuctionItem* auction) {
  return g_hooked != nullptr && g_hooked->HasConditionalDependents(auction) != 0;
}

void HookedCheckGroupWinLimit(int groupId, int source) {
  if (g_hooked != nullptr) g_hooked->EnforceGroupLimit(groupId, static_cast<uint32_t>(source));
}

// The one auction is put in a list of its own because TriggerConditionalBids takes a list; it is
// called with stopAtOpen 0.
void HookedTriggerConditionalBids(CAuctionItem* auction, int source) {
  if (g_hooked == nullptr) return;
  CObjectList one(auction, false);
  g_hooked->TriggerConditionalBids(one, 0, static_cast<uint32_t>(source));
}

}  // namespace

// The three clean-up stamps start as TimeNotSet, not as any real time.
CAuctionList::CAuctionList() {
  LastAutoDelete = TimeNotSet;
  LastPurge = TimeNotSet;
  LastRemovedSweep = TimeNotSet;
}

// Only the installed collection clears the hooks, so a second collection (a test's) going away
// leaves the global one hooked.
CAuctionList::~CAuctionList() {
  if (g_hooked == this) {
    AuctionModelHooks& hooks = GetAuctionModelHooks();
    hooks.VisitAuctions = nullptr;
    hooks.GetRefreshInterval = nullptr;
    hooks.IsConditionTarget = nullptr;
    hooks.CheckGroupWinLimit = nullptr;
    hooks.TriggerConditionalBids = nullptr;
    g_hooked = nullptr;
  }
  // The deleted auctions are in no owning list; they go with the collection.
  for (CObject* object : DeletedItems)
    if (m_items.IndexOf(object) < 0 && RemovedItems.IndexOf(object) < 0) delete object;
  // Emptied after the deletes so that the non-owning list keeps no pointer to a freed record.
  DeletedItems.RemoveAll();
}

// The base is set up before the hooks point at this collection; the answer is always 0.
int CAuctionList::Init(CWinApp* app, HWND owner) {
  CLockableList::Init(app, owner);
  InstallModelHooks();
  return 0;
}

void CAuctionList::InstallModelHooks() {
  g_hooked = this;
  AuctionModelHooks& hooks = GetAuctionModelHooks();
  hooks.VisitAuctions = HookedVisitAuctions;
  hooks.GetRefreshInterval = HookedRefreshInterval;
  hooks.IsConditionTarget = HookedIsConditionTarget;
  hooks.CheckGroupWinLimit = HookedCheckGroupWinLimit;
  hooks.TriggerConditionalBids = HookedTriggerConditionalBids;
}

// The const_cast is there because Lock is not const while the finders are. Nonzero means lock #1
// was had.
int CAuctionList::LockList() const NO_THREAD_SAFETY_ANALYSIS {
  return const_cast<CAuctionList*>(this)->Lock(kLockData);
}

void CAuctionList::UnlockList() const NO_THREAD_SAFETY_ANALYSIS {
  const_cast<CAuctionList*>(this)->Unlock(kLockData);
}

// m_held records whether the lock was had; the destructor lets it go only then, so a failed take
// is never unlocked.
CAuctionList::ListLock::ListLock(const CAuctionList& list) NO_THREAD_SAFETY_ANALYSIS
    : m_list(list),
      m_held(list.LockList() != 0) {}

CAuctionList::ListLock::~ListLock() NO_THREAD_SAFETY_ANALYSIS {
  if (m_held) m_list.UnlockList();
}

// Virtual so that a test's collection can stamp records with a clock of its own.
CTime CAuctionList::Now() const {
  return CurrentTime();
}

// A null list means the collection. Numbers are compared byte for byte with strcmp and the first
// match wins; a null number finds nothing.
CAuctionItem* CAuctionList::FindLocked(const char* itemNumber, const CObjectList* list) const {
  if (itemNumber == nullptr) return nullptr;
  for (CObject* object : list != nullptr ? *list : m_items) {
    auto* auction = static_cast<CAuctionItem*>(object);
    if (strcmp(auction->ItemNumber, itemNumber) == 0) return auction;
  }
  return nullptr;
}

CAuctionItem* CAuctionList::FindAuction(const char* itemNumber, const CObjectList* list) const {
  // A list of the caller's own needs no lock of the collection's.
  if (list != nullptr) {
    AssumeDataLockHeld();
    return FindLocked(itemNumber, list);
  }
  // The collection itself is walked only under ListLock; without the lock the answer is null, as
  // if the number were unknown.
  ListLock lock(*this);
  return lock.Held() ? FindLocked(itemNumber, nullptr) : nullptr;
}

CAuctionItem* CAuctionList::FindDeletedAuction(const char* itemNumber) const {
  ListLock lock(*this);
  return lock.Held() ? FindLocked(itemNumber, &DeletedItems) : nullptr;
}

CAuctionItem* CAuctionList::LookupAuction(const char* itemNumber) const {
  if (itemNumber == nullptr) return nullptr;
  ListLock lock(*this);
  if (!lock.Held()) return nullptr;
  for (CObject* object : m_items) {
    auto* auction = static_cast<CAuctionItem*>(object);
    if (::lstrcmpA(auction->ItemNumber, itemNumber) == 0) return auction;
  }
  return nullptr;
}

// For example, a number listed in array gives 0 and leaves the counter alone. A number only in
// DeletedItems gives 0 and raises the counter by one, but only with checkDeleted. Any other number
// gives 1.
int CAuctionList::IsNewLocked(const char* itemNumber, const CObjectList* array, int checkDeleted,
                              int* deletedCounter) const {
  if (FindLocked(itemNumber, array) != nullptr) return 0;
  if (checkDeleted && FindLocked(itemNumber, &DeletedItems) != nullptr) {
    if (deletedCounter != nullptr) ++*deletedCounter;
    return 0;
  }
  return 1;
}

int CAuctionList::IsNewItem(const char* itemNumber, const CObjectList* array, int checkDeleted,
                            int* deletedCounter) const {
  ListLock lock(*this);
  // Without the lock the number counts as known: nothing is added twice.
  if (!lock.Held()) return 0;
  return IsNewLocked(itemNumber, array, checkDeleted, deletedCounter);
}

int CAuctionList::GetCount() const {
  ListLock lock(*this);
  return lock.Held() ? m_items.GetSize() : 0;
}

int CAuctionList::GetDeletedCount() const {
  ListLock lock(*this);
  return lock.Held() ? DeletedItems.GetSize() : 0;
}

int CAuctionList::GetRemovedCount() const {
  ListLock lock(*this);
  return lock.Held() ? RemovedItems.GetSize() : 0;
}

bool CAuctionList::ContainsAuction(const CObject* auction, bool withDeleted) const {
  ListLock lock(*this);
  // A null record is never contained, even when the lock was had.
  if (!lock.Held() || auction == nullptr) return false;
  return m_items.IndexOf(auction) >= 0 || (withDeleted && DeletedItems.IndexOf(auction) >= 0);
}

bool CAuctionList::VisitAuctions(const std::function<void(CAuctionItem*)>& visit, int which) const {
  ListLock lock(*this);
  if (!lock.Held()) return false;
  // The two lists are visited in this order; which = 3 visits both under the one hold.
  if (which & kVisitListed)
    for (CObject* object : m_items) visit(static_cast<CAuctionItem*>(object));
  if (which & kVisitDeleted)
    for (CObject* object : DeletedItems) visit(static_cast<CAuctionItem*>(object));
  return true;
}

CAuctionItem* CAuctionList::AddAuctionRecord(CItemEntry* entry, const CEbayAccount* account) {
  ListLock lock(*this);
  return lock.Held() ? AddRecordLocked(entry, account, nullptr) : nullptr;
}

void CAuctionList::KnownNumbersLocked(std::unordered_set<std::string_view>& out) const {
  // The views point into each record's ItemNumber, so they stay valid only while those records
  // stay listed under the held lock.
  out.reserve(static_cast<size_t>(m_items.GetSize()) * 2);
  for (CObject* object : m_items) out.insert(static_cast<CAuctionItem*>(object)->ItemNumber);
}

CAuctionItem* CAuctionList::AddRecordLocked(CItemEntry* entry, const CEbayAccount* account,
                                            std::unordered_set<std::string_view>* known) {
  // With a set, a number is new when it is not in the set. Without one, only the collection is
  // checked (checkDeleted 0). Either way, a number that sits only in DeletedItems is added again
  // as a fresh record.
  const bool isNew = known != nullptr ? known->count(entry->ItemNumber) == 0
                                      : IsNewLocked(entry->ItemNumber, nullptr, 0, nullptr) != 0;
  if (!isNew) {
    entry->AlreadyLoaded = 1;
    return nullptr;
  }
  auto* auction = new CAuctionItem(1);
  CopyItemText(auction->ItemNumber, entry->ItemNumber);
  auction->GroupId = entry->GroupId;
  auction->FlagId = entry->FlagId;
  auction->LastRefreshTime = Now();
  // The next refresh is scheduled from the current time, since now is null.
  GetRandomJitter(auction, nullptr);
  if (account != nullptr) {
    auction->SetBidUserId(account->UserName, 0);
    CopyItemText(auction->BidPassword, account->Password);
  }
  m_items.Add(auction);
  // The set gets the record's own ItemNumber, not the entry's, so the view stays valid once the
  // entries are freed.
  if (known != nullptr) known->insert(auction->ItemNumber);
  entry->Auction = auction;
  return auction;
}

AuctionAddResult CAuctionList::AddAuctionEntries(uint32_t source, HWND window, const CObjectList& entries,
                                                 CObjectList& out, const char* userName, int checkBlocked) {
  // Adds go into the file open when they came through the gate, and only it.
  CAuctionFilePass pass("an add of auctions");
  // out is emptied first so that a busy answer leaves it empty.
  out.RemoveAll();
  if (!pass.Held()) return AuctionAddResult(AuctionAddBusy::kFile, pass.BusyWith());
  // A copy, taken under the account list's lock before the data lock. An
  // account that could not be read is no reason to add the auctions
  // without it: they would bid with no account.
  CEbayAccount copy;
  const CEbayAccount* account = nullptr;
  // lock #5 is taken for the account copy before lock #1, as the lock order requires. A name that
  // no account has adds the auctions without one; only a failed lock stops the add.
  if (userName != nullptr && userName[0] != '\0') {
    const CAppSettings::AccountLookup lookup = GetAppSettings().CopyAccount(userName, &copy);
    if (lookup == CAppSettings::kAccountLockFailed) return AuctionAddResult(AuctionAddBusy::kAccounts, {});
    if (lookup == CAppSettings::kAccountFound) account = &copy;
  }
  if (!LockList()) return AuctionAddResult(AuctionAddBusy::kData, {});
  std::unordered_set<std::string_view> known;
  KnownNumbersLocked(known);
  int alreadyLoaded = 0;
  // Because each added number goes into known, a number that appears twice in entries is added
  // once; the second entry is marked AlreadyLoaded and counted.
  for (CObject* object : entries) {
    CAuctionItem* auction = AddRecordLocked(static_cast<CItemEntry*>(object), account, &known);
    if (auction == nullptr) {
      ++alreadyLoaded;
      continue;
    }
    auction->CheckBlocked = checkBlocked;
    out.Add(auction);
  }
  // Let go before queueing, since QueueItemRequests takes lock #2.
  UnlockList();
  if (!out.IsEmpty()) {
    QueueItemRequests(source, window, out, 0, 1, 1, 0, 60);
    NotifyCollectionChanged();
  }
  return AuctionAddResult(out.GetSize(), alreadyLoaded);
}

AuctionAddResult CAuctionList::AddAuctionByText(const char* text) {
  if (text == nullptr || !IsItemNumber(text)) return AuctionAddResult::NoItemNumber();
  // entries owns the one CItemEntry it holds, while added only points at the new record.
  CObjectList entries(true), added(false);
  auto* entry = new CItemEntry();
  CopyItemText(entry->ItemNumber, text);
  entry->Text = text;
  entries.Add(0, entry);
  CEbayAccount account;
  const CAppSettings::AccountLookup lookup = GetAppSettings().CopyDefaultAccount(1, &account);
  if (lookup == CAppSettings::kAccountLockFailed) return AuctionAddResult(AuctionAddBusy::kAccounts, {});
  const bool found = lookup == CAppSettings::kAccountFound;
  return AddAuctionEntries(128, nullptr, entries, added, found ? account.UserName : nullptr, 0);
}

AuctionAddResult CAuctionList::AddAuctions(uint32_t source, HWND window, const CObjectList& items,
                                           CObjectList* out, int flags) {
  CObjectList added(false);
  CObjectList& result = out != nullptr ? *out : added;
  CObjectList collected(false);
  int count = 0;
  CAuctionFilePass pass("an add of auctions");
  if (!pass.Held()) return AuctionAddResult(AuctionAddBusy::kFile, pass.BusyWith());
  if (!LockList()) return AuctionAddResult(AuctionAddBusy::kData, {});
  std::unordered_set<std::string_view> known;
  KnownNumbersLocked(known);
  for (CObject* object : items) {
    auto* auction = static_cast<CAuctionItem*>(object);
    // A number already listed, or already taken earlier in this batch, is skipped and stays the
    // caller's. For example, 3 items with 1 known give (2, 1).
    if (known.count(auction->ItemNumber) != 0) continue;
    m_items.Add(auction);
    known.insert(auction->ItemNumber);
    result.Add(auction);
    ++count;
    // flags 2048 keeps every record out of the queue; flags 64 keeps closed ones out. The records
    // are still added either way.
    if ((flags & 2048) == 0 && auction->IsRefreshable() &&
        ((flags & 64) == 0 || !IsClosedState(auction->State)))
      collected.Add(auction);
  }
  UnlockList();
  if (count > 0) {
    QueueItemRequests(source, window, collected, 0, 1, 1, 0, 60);
    if ((flags & 4096) == 0) NotifyCollectionChanged();
  }
  // The second figure counts every item that was skipped.
  return AuctionAddResult(count, items.GetSize() - count);
}

void CAuctionList::SendToGrid(int code, const CObjectList& items) const {
  if (NoticeWindow == nullptr || items.IsEmpty()) return;
  // The bid pass queues from its own thread: it never waits for a busy
  // window (the next bid may be due), so it asks for a redraw of every row.
  if (code == kNotifyResortRows &&
      ::GetWindowThreadProcessId(NoticeWindow, nullptr) != ::GetCurrentThreadId()) {
    ::PostMessageA(NoticeWindow, WM_AUCTION_NOTIFY, kNotifyRedrawRows, 0);
    return;
  }
  ::SendMessageA(NoticeWindow, WM_AUCTION_NOTIFY, static_cast<WPARAM>(code),
                 reinterpret_cast<LPARAM>(&items));
}

void CAuctionList::NotifyCollectionChanged() {
  // Posted, so the caller never waits for the main window.
  if (m_owner != nullptr) ::PostMessageA(m_owner, WM_APP_EVENT, kAppCollectionChanged, 0);
}

void CAuctionList::NotifyViewsReload() {
  if (m_owner == nullptr) return;
  int record[6] = {1, 65535, 0, 0, 0, 0};
  CUiMessage message;
  SendUiMessageTo(&message, m_owner, kUiReloadAll, record, 0);
}

// A function-local static, built on the first call and destroyed at exit; its destructor then
// clears the hooks.
CAuctionList& GetAuctionList() {
  static CAuctionList list;
  return list;
}
