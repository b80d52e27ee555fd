// The per-state counts of a bid group's auctions and the summary text that
// the grid's tooltips and the group dialogs show for a group. Run under the
// caller's lock #1 or on the UI thread.
#pragma once
#include <cstddef>

class CBidGroup;
class CObjectList;

struct GroupSummary {
  char Name[512];
  int WinLimit;
  int Auctions;
  int Open;
  int Outbid;
  int HighBidder;
  int Pending;  // open auctions with a snipe
  int Closed;
  int Won;
  int Lost;
  int Spare;
  int WebPending;  // auctions whose bid waits on the web snipe server
};

// Zeroes the summary (the caller's or a local one); for an existing group
// copies its name and win limit and collects the collection's auctions of
// the group (appending each once to list when given). When a text or a
// summary is asked the auctions are counted, and with a text
// FormatGroupSummary appends to it. Returns the group, null when there is
// none with that id.
const CBidGroup* CountGroupStates(int groupId, char* text, size_t size, int heading, CObjectList* list,
                                  GroupSummary* summary);

// Appends the summary to text, bounded by size. The heading form writes a
// rule, "Group: <name> (<limit>)" and one line per non-zero count; the
// tabular form writes every line, with an empty number for a zero count.
void FormatGroupSummary(char* text, size_t size, int heading, const GroupSummary& summary);
