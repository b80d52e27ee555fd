/*
 * Forwards each name to the settings' AddBlockedSeller and counts the names that produced a new
 * record.
 */
#include "features/imports/BlockSellers.h"

#include "settings/AppSettings.h"

CBlockedSeller* AddBlockedSellerRecord(const char* name) {
  return GetAppSettings().AddBlockedSeller(name);
}

int BlockSellers(const std::vector<std::string>& names) {
  int added = 0;
  for (const std::string& name : names) added += AddBlockedSellerRecord(name.c_str()) ? 1 : 0;
  return added;
}
