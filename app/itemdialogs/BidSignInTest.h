// TestSignIn: before a bid is stored, checks that the account the user typed
// can sign in to eBay, unless it is already known (the auction's own stored
// account, or a configured account with that same password). A failed test
// asks whether to bid anyway. UI thread.
#pragma once
#include "framework/Win.h"

class CAuctionItem;
class CEbayAccount;

// The answer that stops the bid.
constexpr int kSignInTestStop = 261;

// 0 to go on, kSignInTestStop to stop.
int TestSignIn(HWND dialog, CAuctionItem* auction, const char* userId, const char* password);

// How the sign-in itself is made (non-zero: signed in); null brings back the
// real one (TestEbayLogin on a temporary worker). Tests replace it.
using SignInTester = int (*)(HWND window, CEbayAccount* account);
void SetSignInTester(SignInTester tester);
