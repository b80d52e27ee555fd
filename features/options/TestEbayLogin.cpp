/*
 * Signs one account in on a short-lived CEbayWorker while a wait cursor shows, turns the sign-in
 * code into one message, and shows that message. The message goes through the window installed by
 * SetTestAccountDialog or, failing that, a plain message box. The installed function pointer is
 * program-wide state: it is set at start-up and read on each test.
 */
#include "features/options/TestEbayLogin.h"

#include "base/HookCensus.h"
#include "engine/executor/EbayWorker.h"
#include "engine/http/HttpStream.h"
#include "engine/pages/SignInPages.h"

namespace {
TestAccountDialogFn g_showResult = nullptr;

constexpr int kSecurityMeasureDetail = 260;

// The fallback result window cannot offer "Save Anyway", so it always answers IDOK and a failed
// test stays failed.
INT_PTR ShowInMessageBox(HWND parent, const char* message, int allowSaveAnyway) {
  (void)allowSaveAnyway;
  ::MessageBoxA(parent, message, "Test eBay account", MB_OK | MB_ICONINFORMATION);
  return IDOK;
}

// The wait cursor for as long as the object lives.
class WaitCursor {
public:
  WaitCursor() : m_old(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { ::SetCursor(m_old); }

private:
  HCURSOR m_old;
};
}  // namespace

void SetTestAccountDialog(TestAccountDialogFn show) {
  g_showResult = show;
}

TestAccountDialogFn GetTestAccountDialog() {
  return g_showResult;
}

std::string FormatLoginTestMessage(int result, int signedIn, int detail) {
  std::string message;
  // Communication failures use codes from kCommErrorBase up and get their own error text. Any
  // other non-zero code, or a missing sign-in, is reported as a rejected name or password.
  if (result >= kCommErrorBase) {
    char error[512] = "";
    FormatCommError(result, error, sizeof(error));
    message = std::string("Unable to login. ") + error;
  } else if (result != 0 || !signedIn) {
    message = "eBay sign in attempt failed. Please check your username/password and try again.";
  } else {
    message = "eBay Login successful";
  }
  if (detail == kSecurityMeasureDetail) message += "eBay Security Measure";
  return message;
}

int TestEbayLogin(HWND window, CEbayAccount* account, int allowSaveAnyway, int showResult,
                  CAppSettings* settings, std::string* messageOut) {
  if (account == nullptr) return 0;
  int succeeded = 0;
  std::string message;
  {
    // The inner block destroys the worker and restores the cursor before the result window opens,
    // so the normal cursor is back while the user reads it.
    WaitCursor wait;
    CEbayWorker worker(-1, nullptr, settings);
    int result = worker.IntSignIn(nullptr, account);
    // The sign-in reader's own code says what eBay asked for: a security
    // measure (a verification code) is its 260.
    int signedIn = result == 0 ? 1 : 0;
    int detail = result == kSignInVerificationCode ? kSecurityMeasureDetail : 0;
    message = FormatLoginTestMessage(result, signedIn, detail);
    succeeded = signedIn;
  }
  if (showResult) {
    TestAccountDialogFn show = g_showResult ? g_showResult : &ShowInMessageBox;
    INT_PTR answer = show(window, message.c_str(), allowSaveAnyway && !succeeded ? 1 : 0);
    // "Save Anyway" counts only when it was offered: an answer of kSaveAnywayResult after a
    // successful test, or without allowSaveAnyway, changes nothing.
    if (answer == kSaveAnywayResult && allowSaveAnyway && !succeeded) succeeded = 1;
  }
  if (messageOut) *messageOut = message;
  return succeeded;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("TestEbayLogin", [](CHookCensus& census) {
  TW_HOOK_VAR(census, "TestEbayLogin", g_showResult, LinkSource::kRoot, nullptr);
});
}  // namespace
