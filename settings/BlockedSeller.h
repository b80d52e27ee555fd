// CBlockedSeller: a seller whose auctions imports leave out. The settings
// object owns the list (saved in "BlockedSellers"); the import pages change
// it on the user-interface thread under lock #5.
#pragma once
#include <string>

#include "framework/Object.h"

class CBlockedSeller : public CObject {
public:
  explicit CBlockedSeller(const char* name = "") : Name(name ? name : "") {}

  std::string Name;
  // Spare numbers of the record; 0 when loaded and not stored.
  int Value1 = 0;
  int Value2 = 0;
  int Value3 = 0;
};
