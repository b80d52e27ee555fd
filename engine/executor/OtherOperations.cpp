/*
 * Carries out four worker requests that stand outside bidding: an HTTPS-only file download, a
 * connection test through given proxy settings, a currency-rate fetch parsed under the settings
 * lock, and adding an auction to the watch list with an optional note. Each one prepares the
 * worker's single stream, sets its address and body, runs PerformStream and reads
 * Stream().response. Each exchange must therefore finish with the stream before the next
 * PrepareStream. Page answers pass through Classify, so a sign-in form counts as 261 rather than
 * success.
 */
#include "engine/executor/OtherOperations.h"

#include <cstdio>
#include <cstring>

#include "auctions/ResultCodes.h"
#include "auctions/AuctionItem.h"
#include "base/LockSwitch.h"
#include "base/SyncObjects.h"
#include "engine/executor/EbayWorker.h"
#include "engine/http/HttpStream.h"
#include "engine/pages/AccountPages.h"
#include "engine/pages/HtmlText.h"
#include "engine/pages/ParsedItemTransfer.h"
#include "engine/pages/SignInPages.h"
#include "settings/AppSettings.h"
#include "settings/TextCodecs.h"
#include "site/EbayHosts.h"

namespace {

constexpr int kFileCannotBeCreated = 209;
constexpr int kSizeMismatch = 221;
constexpr int kSignInNeeded = 261;
// What a refused address answers: as libcurl's unsupported protocol.
constexpr int kAddressRefused = kCommErrorBase + 1;
constexpr int kDownloadKind = 1;

bool IsHttps(const std::string& url) {
  return url.size() > 8 && _strnicmp(url.c_str(), "https://", 8) == 0;
}

// A page answer that asks for a sign-in is 261.
int Classify(CEbayWorker& worker, int result) {
  // Only a successful transfer is checked; a transfer's error code passes through unchanged.
  if (result == 0 && IsSignInFormPage(worker.Stream().response)) return kSignInNeeded;
  return result;
}

}  // namespace

int DownloadFile(CEbayWorker& worker, CDownloadRecord* record) {
  if (!record || record->FilePath.empty()) return kFileCannotBeCreated;
  // Downloaded files may be run: they come only from a verified peer.
  if (!IsHttps(record->Url)) return kAddressRefused;
  worker.PrepareStream(nullptr, "", kCookieSaveWhenQuiet);
  CStreamRequest& stream = worker.Stream();
  stream.kind = kDownloadKind;
  stream.browserHeaders = 0;
  stream.progressWindow = record->ProgressWindow;
  stream.byteCount = 0;
  stream.url = record->Url;
  // The file is opened only after the address check, so a refused address creates no file.
  FILE* file = std::fopen(record->FilePath.c_str(), "wb");
  if (!file) return kFileCannotBeCreated;
  stream.downloadFile = file;
  int result = worker.PerformStream();
  stream.downloadFile = nullptr;
  // A failed close matters only when the transfer succeeded; a transfer error keeps its own code.
  if (std::fclose(file) != 0 && result == 0) result = kFileCannotBeCreated;
  // Example: ExpectedSize 5000 with 4990 bytes counted gives 221 and the file is deleted;
  // ExpectedSize 0 skips the check.
  if (result == 0 && record->ExpectedSize != 0 && stream.byteCount != record->ExpectedSize)
    result = kSizeMismatch;
  if (result != 0) ::DeleteFileA(record->FilePath.c_str());
  return result;
}

int TestConnection(CEbayWorker& worker, CProxyTestInfo* info) {
  if (!info) return kAddressRefused;
  worker.PrepareStream(nullptr, "", kCookieSaveWhenQuiet);
  worker.Stream().url = info->Url;
  worker.SetProxy(info->UseProxy, info->ProxyHost.c_str(), info->Port, info->ProxyType);
  int result = worker.PerformStream();
  // The worker goes on with the program's own proxy settings.
  worker.ApplyConnectionSettings();
  return result;
}

int FetchCurrencyRates(CEbayWorker& worker, unsigned source) {
  (void)source;
  worker.PrepareStream(nullptr, "", kCookieSaveWhenQuiet);
  worker.Stream().url = EbayHostAddress(kHostRateService, "/table/?from=USD");
  int result = worker.PerformStream();
  if (result != 0) return result;
  const std::string& page = worker.Stream().response;
  // A page without the table changes no rate.
  if (page.find("from=USD&amp;to=") == std::string::npos) return kHtmlNotFound;
  // A lock that is not had is reported like a missing table, and no rate changes.
  if (!worker.Settings().Lock(kLockSettings)) return kHtmlNotFound;
  result = ParseCurrencyRates(page);
  worker.Settings().Unlock(kLockSettings);
  return result;
}

int AddToWatchList(CEbayWorker& worker, CAuctionItem* auction) {
  if (!auction) return kHtmlNotFound;
  std::string user;
  // Only the user name is needed, to pick the cookie set for both posts.
  if (!worker.GetCredentials(auction, nullptr, &user, nullptr)) return kResultSignInFailed;
  std::string itemNumber, note;
  {
    CLockSwitch guard(auction, 1);
    if (!guard.Held()) return kResultRecordUnavailable;
    itemNumber = auction->ItemNumber;
    note = auction->Notes;
  }
  char path[160];
  // path holds the fixed text plus the item number; snprintf truncates a longer number instead of
  // writing past the buffer.
  std::snprintf(path, sizeof(path), "/ws/eBayISAPI.dll?MakeTrack&item=%s&fromMakeTrack=true",
                itemNumber.c_str());
  auto fetch = [&] {
    worker.PrepareStream(nullptr, user.c_str(), kCookieSaveAlways);
    worker.Stream().url = EbayHostAddress(kHostMain, path);
    int code = Classify(worker, worker.PerformStream());
    worker.AddStageLine("SendToEbay", code);
    return code;
  };
  int track = fetch();
  bool signedIn = false;
  // At most one sign-in: signedIn is set before the attempt, so a second sign-in page ends the
  // loop with 261. The sign-in's own result is only logged.
  while (track == kSignInNeeded && !signedIn) {
    signedIn = true;
    std::string page = worker.Stream().response;
    worker.AddStageLine("IntSignIn", worker.SignIn(page, auction, nullptr));
    track = fetch();
  }
  // With no note, the track result is the answer.
  if (note.empty()) return track;

  worker.PrepareStream(nullptr, user.c_str(), kCookieSaveAlways);
  worker.Stream().url = EbayHostAddress(
      kHostMyEbay, "/ws/eBayISAPI.dll?MyEbayBeta&SubmitAction.AddNote=x&isBulkNotesSaveMode=true");
  std::string encoded = note;
  UrlEncode(encoded);
  // The note belongs to the auction's line of the watch list.
  worker.Stream().postBody = "SubmitAction.AddNote=Save&Note=" + encoded + "&LineID=" + itemNumber;
  int noted = Classify(worker, worker.PerformStream());
  worker.AddStageLine("SendToEbay.AddNote", noted);
  // A saved note must not hide that the auction was not added.
  return track != 0 ? track : noted;
}
