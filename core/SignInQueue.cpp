#include "core/SignInQueue.h"

#include <vector>

#include "engine/executor/SignInRecord.h"
#include "engine/requests/RequestQueue.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "base/RequestCodes.h"
#include "base/UiMessageCodes.h"

int QueueAccountSignIns() {
  int queued = 0;
  // Copies, taken under the account list's lock; the requests are queued
  // after it is let go.
  // Not had: no sign-in is queued now; the next pass queues them.
  std::vector<CEbayAccount> accounts;
  if (GetAppSettings().CopyAccounts(&accounts) != CAppSettings::kAccountFound) return 0;
  for (const CEbayAccount& account : accounts) {
    if (account.Password[0] == '\0') continue;
    // By name: the account may be deleted before a worker takes the request.
    auto* record = new CSignInRecord(nullptr, nullptr, 1);
    record->AccountName = account.UserName;
    // A new record is never a duplicate: no answer means the queue was not
    // had, and the record is still ours.
    if (GetRequestQueue().AddRequest(1, kRequestSignIn, record, nullptr, kPrioritySignIn, -1, nullptr,
                                     kUiRequestDone, 0, 0, 1) == nullptr) {
      delete record;
      continue;
    }
    ++queued;
  }
  return queued;
}
