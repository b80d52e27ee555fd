// Blocking sellers: each name is normalised (lower case, trimmed, tabs
// removed) and kept once in the settings' blocked-seller list, which is
// written at once; imports then leave their auctions out. The Blocked
// Sellers page's "Add" and the auction grid's "Block seller(s)" use it.
// UI thread.
#pragma once
#include <string>
#include <vector>

class CBlockedSeller;

// The new record, or null when the name is empty once normalised, already
// blocked, or lock #5 was not had.
CBlockedSeller* AddBlockedSellerRecord(const char* name);
// Blocks every name; the number of sellers newly blocked.
int BlockSellers(const std::vector<std::string>& names);
