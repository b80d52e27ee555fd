// The views: the 17 filters the user picks the grid's auctions by (15 in
// the views pane's tree, two behind its check buttons), their table, the
// global view list of node records with their live counts, and the view
// record that carries a choice to the main window and the grid.
// User-interface thread only.
#pragma once
#include "framework/Time.h"
#include "framework/Win.h"
#include "auctions/BidGroup.h"
#include "base/ObjectList.h"

// The view record of CUiMessage code 1 (and of the grid's ApplyView).
struct ViewRecord {
  enum : int { kViewValid = 1, kGroupValid = 2, kListingValid = 4 };
  int Mask = 0;
  int ViewId = 0;
  int GroupId = 0;      // 0 or -1: every group
  int ListingKind = 0;  // 0 all, 1 auctions only, 2 Buy It Now only
  int ClearGroup = 0;
};

enum ViewId : int {
  kViewAll = 0xFFFF,
  kViewOpen = 0x0001,
  kViewHighBid = 0x0009,
  kViewOutbid = 0x0005,
  kViewPending = 0xF101,
  kViewConditional = 0xF104,
  kViewNoBid = 0xF102,
  kViewPlacedBid = 0x0003,
  kViewClosed = 0x1000,
  kViewWon = 0x1010,
  kViewLost = 0x1020,
  kViewRecentlyAdded = 0xF100,
  kViewRecent = 0xF180,
  kViewSelling = 0xF108,
  kViewDeleted = 0xF140,
  kViewAuctionsOnly = 0xF110,
  kViewBuyItNowOnly = 0xF120,
};

struct ViewDef {
  const char* Name;
  int Id;
  int Image;   // -1 none
  int Parent;  // view id of the parent, 0 a root, -1 not in the tree
  int Expand;  // expanded after its children are in
};
constexpr int kViewCount = 17;
const ViewDef* GetViewTable();

// A view as a node: the group record's name, id (the view id) and count,
// with its image and tree item.
class CViewNode : public CBidGroup {
public:
  CViewNode(const ViewDef& def) : CBidGroup(def.Id, def.Name, 0), Image(def.Image) {}
  int Image;
  HTREEITEM TreeItem = nullptr;
};

// The program's view list (owning, each node under its view id).
CObjectList& GetViewList();
// Empties the list and makes the 17 nodes in table order.
void BuildViewNodes(CObjectList& list);
CViewNode* FindViewNode(const CObjectList& list, int viewId);

// The counts of the 17 views in table order for a list of auctions: days
// are whole days toward zero, at most recentDays count as recent; an open
// auction without a known end counts as ended now.
struct ViewCounts {
  int Count[kViewCount] = {};
  int Of(int viewId) const;
};
void CountViews(const CObjectList& auctions, int deletedCount, const CTime& now, int recentDays,
                ViewCounts* out);
