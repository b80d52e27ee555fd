/*
 * Counts a bid group's auctions by state and writes the counts as text, either as a heading block
 * or as tab-separated lines. CountGroupStates finds the group in the UI thread's group list,
 * gathers its members through the model hook, counts each with CountAuction, then formats with
 * FormatGroupSummary. kLines ties each count field to its two line formats through member
 * pointers, so formatting is one walk over that table.
 */
#include "auctions/GroupSummary.h"

#include <cstring>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionModelHooks.h"
#include "auctions/BidGroupList.h"
#include "base/ObjectList.h"
#include "base/SafeText.h"

namespace {

struct SummaryLine {
  int GroupSummary::*count;
  const char* heading;  // heading form, written only for a non-zero count
  const char* tabular;  // tabular form, always written
};

constexpr SummaryLine kLines[] = {
    {&GroupSummary::Auctions, "\n%-3s Auctions in group", "%-3s\t Auctions in group\n"},
    {&GroupSummary::Open, "\n%-3s Open items", "%-3s\t Open items\n"},
    {&GroupSummary::Outbid, "\n    %-3s Outbid", "%-3s\t      Outbid\n"},
    {&GroupSummary::HighBidder, "\n    %-3s High Bidder", "%-3s\t      High Bidder\n"},
    {&GroupSummary::Pending, "\n    %-3s Pending bids", "%-3s\t      Pending bids\n"},
    {&GroupSummary::Closed, "\n%-3s Closed items", "%-3s\t Closed items\n"},
    {&GroupSummary::Won, "\n    %-3s Won auctions", "%-3s\t      Won auctions\n"},
    {&GroupSummary::Lost, "\n    %-3s Lost auctions", "%-3s\t      Lost auctions\n"},
};

// Formats one line into a local buffer, then appends it to whatever text already holds.
void AppendFormatted(char* text, size_t size, const char* format, const char* value) {
  char line[640];
  SafeFormat(line, sizeof(line), format, value);
  SafeConcat(text, line, size);
}

// One auction can raise several counts, for example Auctions, Open and Pending together;
// WebPending is counted whatever the state.
void CountAuction(const CAuctionItem* auction, GroupSummary& summary) {
  if (auction->ItemFlags & kItemWebSnipePending) ++summary.WebPending;
  ++summary.Auctions;
  if (IsOpenState(auction->State)) {
    ++summary.Open;
    if (auction->SnipeKind == kSnipeAtBidTime) ++summary.Pending;
  }
  if (IsClosedState(auction->State)) ++summary.Closed;
  switch (PlainState(auction->State)) {
    case kStateOutbid: ++summary.Outbid; break;
    case kStateHighBidder: ++summary.HighBidder; break;
    case kStateWon: ++summary.Won; break;
    case kStateLost: ++summary.Lost; break;
    default: break;
  }
}

}  // namespace

void FormatGroupSummary(char* text, size_t size, int heading, const GroupSummary& summary) {
  if (heading) {
    SafeConcat(text, "\n____________________________", size);
    char line[600];
    SafeFormat(line, sizeof(line), "\nGroup: %s (%ld)", summary.Name, static_cast<long>(summary.WinLimit));
    SafeConcat(text, line, size);
  }
  for (const SummaryLine& row : kLines) {
    const int count = summary.*row.count;
    char number[16] = "";
    // Heading form drops zero lines entirely; tabular form prints every line but leaves a zero
    // count blank, except Auctions, which shows 0.
    if (count != 0 || (!heading && row.count == &GroupSummary::Auctions))
      SafeFormat(number, sizeof(number), "%d", count);
    if (heading) {
      if (count != 0) AppendFormatted(text, size, row.heading, number);
    } else {
      AppendFormatted(text, size, row.tabular, number);
    }
  }
}

const CBidGroup* CountGroupStates(int groupId, char* text, size_t size, int heading, CObjectList* list,
                                  GroupSummary* summary) {
  GroupSummary local;
  GroupSummary& counts = summary != nullptr ? *summary : local;
  // Zeroed even when the caller's summary is used, so counts never add up across calls.
  memset(&counts, 0, sizeof(counts));

  const CBidGroup* group = ReadBidGroupsOnUiThread().FindGroup(groupId);
  CObjectList members(false);
  if (group != nullptr) {
    CopyItemText(counts.Name, group->Name.c_str());
    counts.WinLimit = group->WinLimit;
    const AuctionModelHooks& hooks = GetAuctionModelHooks();
    const int id = group->GroupId;
    if (hooks.VisitAuctions != nullptr)
      hooks.VisitAuctions([&members, id](CAuctionItem* auction) {
        if (auction->GroupId == id) members.Add(auction);
      });
    if (list != nullptr)
      for (CObject* object : members) list->Add(object);
  }
  // With neither text nor summary wanted, the caller needs only the group and the optional member
  // list, so counting is skipped.
  if (text == nullptr && summary == nullptr) return group;

  for (CObject* object : members) CountAuction(static_cast<CAuctionItem*>(object), counts);
  // An unknown group still writes its zero counts, under the zeroed name.
  if (text != nullptr) FormatGroupSummary(text, size, heading, counts);
  return group;
}
