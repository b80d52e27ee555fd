// TestEbayLogin: signs one eBay account in on a temporary worker, on the
// calling (user-interface) thread, and tells the user how it went. The
// options' user dialog runs it before it accepts a password, the Users page
// and the item dialog to check an account.
//
// The result window ("Test eBay account", with its optional "Save Anyway")
// belongs to the main window's dialogs, which sit above this folder: the
// program hands it in with SetTestAccountDialog at start-up. Without one the
// result is shown in a plain message box, which offers no "Save Anyway".
#pragma once
#include <string>

#include "framework/Win.h"

class CAppSettings;
class CEbayAccount;

// The answer of the result window when the user chose "Save Anyway".
constexpr INT_PTR kSaveAnywayResult = 1462;

// Shows the message; returns IDOK or kSaveAnywayResult.
using TestAccountDialogFn = INT_PTR (*)(HWND parent, const char* message, int allowSaveAnyway);
void SetTestAccountDialog(TestAccountDialogFn show);
TestAccountDialogFn GetTestAccountDialog();

// The message for a sign-in result: result is the operation's code, signedIn
// its success flag, detail its detail code (260: eBay asked for a security
// measure).
std::string FormatLoginTestMessage(int result, int signedIn, int detail);

// Non-zero when the account signed in (or the user chose "Save Anyway",
// offered only with allowSaveAnyway and a failed test); 0 otherwise, also for
// a null account. settings null: the program's settings object. The last
// message is kept for the caller in *message when given.
int TestEbayLogin(HWND window, CEbayAccount* account, int allowSaveAnyway, int showResult,
                  CAppSettings* settings = nullptr, std::string* message = nullptr);
