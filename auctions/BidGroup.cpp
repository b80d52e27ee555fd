/*
 * Builds and resets bid groups, names them for display, and sets their creation time under the
 * group's own lock. The constructor runs Reset first, so every field has its default before the
 * id, the name (null gives empty) and Reserved are set.
 */
#include "auctions/BidGroup.h"

#include "base/LockSwitch.h"
#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"

CBidGroup::CBidGroup(int id, const char* name, int reserved) {
  Reset();
  GroupId = id;
  Name = name != nullptr ? name : "";
  Reserved = reserved;
}

void CBidGroup::Reset() {
  Name.clear();
  GroupId = 0;
  WinLimit = 0;
  RefreshSeconds = -1;
  AuctionCount = 0;
  Reserved = -1;
  CreatedTime = CurrentTime();
  ColumnColor = -1;
  Spare = 0;
  AlertSettings.Reset();
}

std::string& CBidGroup::GetDisplayName(std::string& result) const {
  if (AuctionCount == 0) {
    result = Name;
    return result;
  }
  // For example, "Books" with 3 auctions gives "Books (3)".
  result = Name + " (" + std::to_string(AuctionCount) + ")";
  return result;
}

void CBidGroup::SetCreatedTime(const CTime& time, int lock) {
  CLockSwitch guard(this, lock);
  if (guard.Held()) CreatedTime = time;
}
