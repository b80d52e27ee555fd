// CBidGroup: a named group of auctions with a win limit (once that many of
// its auctions are won, the other snipes of the group are cancelled), its own
// refresh period, a colour for the grid's group column and its own alert
// settings. Owned by the bid group list; guarded by lock #1 like the
// auctions, or used on the UI thread.
#pragma once
#include <string>

#include "framework/Time.h"
#include "settings/AlertSettings.h"
#include "base/Lockable.h"

class CBidGroup : public CLockable {
public:
  CBidGroup() { Reset(); }
  CBidGroup(int id, const char* name, int reserved);
  ~CBidGroup() override = default;

  // Empty name, id 0, no win limit, never refreshed on its own, no colour,
  // made now.
  void Reset() override;

  // The name, or "%s (%ld)" with the auction count when it is not 0.
  std::string& GetDisplayName(std::string& result) const;
  void SetAlertSettings(const CAlertSettings& block) { AlertSettings = block; }
  void SetCreatedTime(const CTime& time, int lock);

  std::string Name;
  int GroupId;         // 1 and up; 0 in an auction means no group
  int WinLimit;        // auctions to win; 0 no limit
  int RefreshSeconds;  // -1 never on its own, 0 the global period, else seconds
  int AuctionCount;    // kept by CBidGroupList::UpdateAuctionCounts
  int Reserved;
  // When the group was made; the refresh countdown also stamps the group's
  // last automatic refresh round here.
  CTime CreatedTime;
  int ColumnColor;  // RGB value; -1 none
  int Spare;
  CAlertSettings AlertSettings;
};
