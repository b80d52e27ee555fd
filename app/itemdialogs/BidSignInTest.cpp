/*
 * Decides whether a bid may go ahead with the given credentials, returning 0 to go ahead or
 * kSignInTestStop to stop. The checks run in order: the credentials already stored on the auction,
 * then a known account with the same password, then a live sign-in through the replaceable tester.
 * Only when the sign-in fails is the user asked.
 */
#include "app/itemdialogs/BidSignInTest.h"

#include "base/HookCensus.h"
#include <cstring>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionListServices.h"
#include "features/options/TestEbayLogin.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"

namespace {
int RealSignIn(HWND window, CEbayAccount* account) {
  return TestEbayLogin(window, account, 0, 0);
}

// Passing null to SetSignInTester restores this default.
SignInTester g_tester = &RealSignIn;
}  // namespace

void SetSignInTester(SignInTester tester) {
  g_tester = tester != nullptr ? tester : &RealSignIn;
}

int TestSignIn(HWND dialog, CAuctionItem* auction, const char* userId, const char* password) {
  // Credentials matching those stored on the auction skip the sign-in.
  if (auction != nullptr && std::strcmp(auction->BidUserId, userId) == 0 &&
      std::strcmp(auction->BidPassword, password) == 0)
    return 0;
  const CEbayAccount* known = GetAppSettings().ReadAccountsOnUiThread().FindAccount(userId, 0, nullptr);
  if (known != nullptr && std::strcmp(known->Password, password) == 0) return 0;
  CEbayAccount account;
  account.SetUserName(userId);
  account.SetPassword(password);
  // Any non-zero answer from the tester counts as a successful sign-in.
  if (g_tester(dialog, &account) != 0) return 0;
  const int answer = AskAuctionListUser(
      dialog, "eBay sign in attempt failed. Please check your username/password.\nDo you want to place bid?",
      "Place Bid", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
  // Yes goes ahead with the bid; No or Cancel stops it.
  return answer == IDYES ? 0 : kSignInTestStop;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("BidSignInTest", [](CHookCensus& census) {
  // Records g_tester and its default link with the census.
  TW_HOOK_VAR(census, "BidSignInTest", g_tester, LinkSource::kDefault,
              "a test seam; TestEbayLogin unless a test replaces it");
});
}  // namespace
