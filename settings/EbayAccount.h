// CEbayAccount: one of the user's eBay accounts, with the site and shipping
// settings it may carry of its own. The settings object owns the list; it is
// loaded at start-up and changed only by the options dialog, under lock #5,
// and the other threads take copies of its accounts under that lock (see
// CAppSettings).
#pragma once
#include <cstddef>

#include "framework/Object.h"

class CEbayAccount : public CObject {
public:
  static constexpr int kTextSize = 512;
  static constexpr int kPostalCodeSize = 10;

  // Copies at most kTextSize - 1 characters.
  void SetUserName(const char* name);
  void SetPassword(const char* password);
  // Keeps at most 9 characters.
  void SetPostalCode(const char* code);

  char UserName[kTextSize] = "";  // eBay user id, lower-cased when loaded
  char Password[kTextSize] = "";
  int OwnSettings = 0;                    // "UsersShipping": own site and shipping settings
  int PreferredSite = -1;                 // site index, -1 none
  int Country = -1;                       // "UsersCountry", -1 none
  char PostalCode[kPostalCodeSize] = "";  // "UsersZip"
  int IsDefault = 0;                      // 1 for the default account

  // Tests only: every account deleted from now on is overwritten with
  // kPoisonByte first, so that a holder still reading a deleted account
  // reads garbage instead of the old values.
  static constexpr unsigned char kPoisonByte = 0xDD;
  static void SetPoisonFreedAccounts(bool on);
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);
};
