#include "core/SignInQueue.h"

#include "engine/executor/SignInRecord.h"
#include "engine/requests/RequestQueue.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "base/RequestCodes.h"
#include "base/UiMessageCodes.h"

int QueueAccountSignIns() {
  int queued = 0;
  CAppSettings& settings = GetAppSettings();
  for (CObject* object : settings.Accounts) {
    auto* account = static_cast<CEbayAccount*>(object);
    if (account == nullptr || account->Password[0] == '\0') continue;
    // By name: the account may be deleted before a worker takes the request.
    auto* record = new CSignInRecord(nullptr, nullptr, 1);
    record->AccountName = account->UserName;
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
