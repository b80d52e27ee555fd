/*
 * Builds the synchronisation rows and applies the rules for their actions. BuildSyncRows runs in
 * three steps. First it makes a row for each flagged program auction, reading them under the data
 * lock. Then it merges in the server's records by item number, appending rows for items only on
 * the server. Last, it chooses each row's action and difference text from what the two sides hold.
 * The command helpers turn menu ids into actions and set them on one row or all rows.
 * RowNeedsTransfer and AnyTransferPending then read back whether anything is left to send or take.
 */
#include "features/websync/WebSyncRows.h"

#include <cstring>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "base/LockSwitch.h"
#include "base/ObjectList.h"
#include "base/SafeText.h"
#include "site/MoneyText.h"

namespace {

constexpr unsigned kCmdToWeb = 2516;
constexpr unsigned kCmdFromWeb = 2517;
constexpr unsigned kCmdNoChange = 2518;

// Gives "<amount> x<quantity>, <lead>s", e.g. quantity 2 and lead 8 give "<amount> x2, 8s".
// FormatMoney writes the amount text.
std::string Snipe(int cents, int quantity, int lead) {
  char amount[64] = {};
  FormatMoney(cents, nullptr, amount, sizeof(amount), 0);
  char text[128];
  SafeFormat(text, sizeof(text), "%s x%d, %ds", amount, quantity, lead);
  return text;
}

// Linear search on the exact item number. The first matching row wins.
SyncRow* FindRow(std::vector<SyncRow>& rows, const char* item) {
  for (SyncRow& row : rows)
    if (std::strcmp(row.ItemNumber, item) == 0) return &row;
  return nullptr;
}

}  // namespace

const char* SyncActionText(int action) {
  switch (action) {
    case kSyncToWeb: return "TW -> Web";
    case kSyncFromWeb: return "Web -> TW";
    case kSyncNoChange: return "No change";
    default: return "-";
  }
}

std::vector<SyncRow> BuildSyncRows(const CObjectList& webAuctions, CAuctionList& list) {
  std::vector<SyncRow> rows;
  // The collection is read under lock #1 for the whole comparison: the
  // housekeeping thread may take auctions out meanwhile. Without the lock
  // no row is built.
  if (!list.Lock(kLockData)) return rows;
  CObjectList all(false);
  list.CollectAuctions(all, 65535, 0, 0, nullptr, nullptr, nullptr);
  for (CObject* object : all) {
    auto* auction = dynamic_cast<CAuctionItem*>(object);
    if (auction == nullptr) continue;
    // An auction whose lock cannot be held is skipped and gets no row.
    CLockSwitch guard(auction, 1);
    if (!guard.Held()) continue;
    const int flags = auction->ItemFlags;
    if ((flags & (kItemWebSnipePending | kItemWebSyncNeeded)) == 0 || IsDeletedState(auction->State))
      continue;
    SyncRow row;
    SafeFormat(row.ItemNumber, sizeof(row.ItemNumber), "%s", auction->ItemNumber);
    row.Title = auction->Title;
    row.GroupId = auction->GroupId;
    row.InProgram = auction->SnipeKind != 0;
    row.LocalMaxBid = auction->MaxBid;
    row.LocalQuantity = auction->BidQuantity;
    row.LocalLead = auction->LeadSeconds;
    // Kept so the last pass can tell which side changed when both hold a snipe.
    row.Changed1 = (flags & kItemWebSyncNeeded) != 0 ? 1 : 0;
    // Closed auctions are marked here. The last pass keeps that action and only sets the text.
    if (IsClosedState(auction->State)) row.Action = kSyncLeftAlone;
    rows.push_back(row);
  }
  for (CObject* object : webAuctions) {
    auto* web = dynamic_cast<CAuctionItem*>(object);
    // Server records without an item number cannot be matched and are dropped.
    if (web == nullptr || web->ItemNumber[0] == '\0') continue;
    SyncRow* row = FindRow(rows, web->ItemNumber);
    // An item only on the server gets a new row at the end, so the program's rows stay first. When
    // the program's auction cannot be locked, the title stays empty and the group stays 0.
    if (row == nullptr) {
      SyncRow fresh;
      SafeFormat(fresh.ItemNumber, sizeof(fresh.ItemNumber), "%s", web->ItemNumber);
      fresh.GroupId = 0;
      rows.push_back(fresh);
      row = &rows.back();
      // An auction the program has without a web snipe keeps its title.
      if (CAuctionItem* local = list.FindAuction(web->ItemNumber); local != nullptr) {
        CLockSwitch guard(local, 1);
        if (guard.Held()) {
          row->Title = local->Title;
          row->GroupId = local->GroupId;
          if (IsClosedState(local->State)) row->Action = kSyncLeftAlone;
        }
      }
    }
    row->OnWeb = true;
    row->WebMaxBid = web->MaxBid;
    row->WebQuantity = web->BidQuantity;
    row->WebLead = web->LeadSeconds;
    row->WebUser = web->BidUserId;
  }
  // Released only after both passes, so no auction is removed between reading the two sides.
  list.Unlock(kLockData);
  // The cases are tried in order: ended, identical, missing on the web, missing in the program,
  // both differ. Example: local max 1000, web max 1200, Changed1 0 gives kSyncFromWeb with text
  // "TW ... / Web ...".
  for (SyncRow& row : rows) {
    const bool same = row.InProgram && row.OnWeb && row.LocalMaxBid == row.WebMaxBid &&
                      row.LocalQuantity == row.WebQuantity && row.LocalLead == row.WebLead;
    // Clearing both flags makes RowNeedsTransfer false for ended rows.
    if (row.Action == kSyncLeftAlone) {
      row.SecondText = "Ended";
      row.Changed1 = row.Changed2 = 0;
    } else if (same) {
      row.Action = kSyncNoChange;
      row.SecondText = "Same snipe";
      row.Changed1 = row.Changed2 = 0;
    } else if (!row.OnWeb) {
      row.Action = kSyncToWeb;
      row.Changed1 = 1;
      row.SecondText = "Not on the web: " + Snipe(row.LocalMaxBid, row.LocalQuantity, row.LocalLead);
    } else if (!row.InProgram) {
      row.Action = kSyncFromWeb;
      row.Changed2 = 1;
      row.SecondText = "Only on the web: " + Snipe(row.WebMaxBid, row.WebQuantity, row.WebLead);
    } else {
      // Both hold a snipe: the side changed since the last exchange wins.
      row.Action = row.Changed1 ? kSyncToWeb : kSyncFromWeb;
      row.Changed2 = 1;
      row.SecondText = "TW " + Snipe(row.LocalMaxBid, row.LocalQuantity, row.LocalLead) + " / Web " +
                       Snipe(row.WebMaxBid, row.WebQuantity, row.WebLead);
    }
  }
  return rows;
}

// Returns 0 for any other id, and 0 is not a SyncAction value.
int SyncActionOfCommand(unsigned id) {
  switch (id) {
    case kCmdToWeb: return kSyncToWeb;
    case kCmdFromWeb: return kSyncFromWeb;
    case kCmdNoChange: return kSyncNoChange;
    default: return 0;
  }
}

// Only Changed1 is cleared, so afterwards the row calls for a transfer only if Changed2 is set.
void SetRowAction(SyncRow& row, int action) {
  row.Action = action;
  row.Changed1 = 0;
}

// Ended rows keep kSyncLeftAlone.
void SetActionToAll(std::vector<SyncRow>& rows, int action) {
  for (SyncRow& row : rows)
    if (row.Action != kSyncLeftAlone) SetRowAction(row, action);
}

// Example: kSyncToWeb with Changed1 0 and Changed2 1 gives true. kSyncNoChange gives false
// whatever the flags.
bool RowNeedsTransfer(const SyncRow& row) {
  return row.Action != kSyncNoChange && row.Action != kSyncLeftAlone &&
         (row.Changed1 != 0 || row.Changed2 != 0);
}

bool AnyTransferPending(const std::vector<SyncRow>& rows) {
  for (const SyncRow& row : rows)
    if (RowNeedsTransfer(row)) return true;
  return false;
}
