/*
 * Runs the two web snipe exchanges on the worker's own stream. Each one copies the settings and
 * gets the login's user and digest from them. It enciphers a request text with the settings' key
 * into hex, builds the script's address, performs the transfer and parses the answer into the
 * record. Every path after the record check stores its result in record->Result through Finish and
 * returns it, with record->Text holding the message. An item that is not a CWebSnipeRecord returns
 * kHtmlNotFound and touches nothing.
 */
#include "engine/executor/WebSnipeOperations.h"

#include "engine/executor/EbayWorker.h"
#include "engine/http/HttpStream.h"
#include "engine/pages/HtmlText.h"
#include "engine/pages/ParsedItemTransfer.h"
#include "engine/requests/WebSnipeRequest.h"
#include "settings/WebSnipeSettings.h"

namespace {

constexpr size_t kUserChars = 128;
constexpr size_t kDigestChars = kUserChars;

// Filled by GetWebSnipeCredentials; both buffers hold kUserChars characters and start empty.
struct ServerLogin {
  char user[kUserChars] = "";
  char digest[kDigestChars] = "";
};

// The stream for the web snipe server: no window and no cookie user; the
// HTTP login goes with it only when one is set.
void PrepareForServer(CEbayWorker& worker, const WebSnipeSettings& settings) {
  worker.PrepareStream(nullptr, "", kCookieSaveWhenQuiet);
  if (!settings.HttpUser.empty()) worker.Stream().credentials = settings.HttpUser + ":" + settings.HttpPass;
}

// FormatCommError writes text only for codes from kCommErrorBase + 1 to kCommErrorBase + 88, so
// any other code gives an empty text.
std::string CommErrorText(int code) {
  char text[256] = "";
  FormatCommError(code, text, sizeof(text));
  return text;
}

// The one place the record's result is set, so the caller reads the same value from the record as
// from the return.
int Finish(CWebSnipeRecord* record, int result) {
  record->Result = result;
  return result;
}

// The settings are read as a copy under their lock; a lock not had ends the
// exchange before anything is sent.
int SettingsBusy(CWebSnipeRecord* record) {
  record->Text = "The web snipe settings were busy";
  return Finish(record, kResultRecordUnavailable);
}

}  // namespace

int WebSnipeGetItems(CEbayWorker& worker, CObject* item) {
  auto* record = dynamic_cast<CWebSnipeRecord*>(item);
  if (!record) return kHtmlNotFound;
  WebSnipeSettings settings;
  if (!CopyWebSnipeSettings(&settings)) return SettingsBusy(record);
  ServerLogin login;
  GetWebSnipeCredentials(settings, login.user, login.digest, sizeof(login.digest));
  std::string url;
  std::string hex = WebSnipeHex(FormatWebSnipeGetText(login.user, login.digest), settings.Key.c_str());
  int result = MakeWebSnipeUrl(settings.BaseAddress, kWebSnipeGetScript, hex, url, record->Text);
  // Nothing is sent; record->Text keeps whatever MakeWebSnipeUrl wrote into it.
  if (result != 0) return Finish(record, result);
  PrepareForServer(worker, settings);
  worker.Stream().url = url;
  result = worker.PerformStream();
  // A failed transfer's code is returned as it is, and its formatted text replaces record->Text.
  if (result != 0) {
    record->Text = CommErrorText(result);
    return Finish(record, result);
  }
  return Finish(record, ParseWebSnipeItems(worker.Stream().response, record->Text, record->Auctions));
}

int WebSnipeSendItems(CEbayWorker& worker, CObject* item) {
  auto* record = dynamic_cast<CWebSnipeRecord*>(item);
  if (!record) return kHtmlNotFound;
  // Nothing to hand over; an empty body would also turn the post into a get.
  if (record->Snipes.empty()) {
    record->Text.clear();
    return Finish(record, 0);
  }
  WebSnipeSettings settings;
  if (!CopyWebSnipeSettings(&settings)) return SettingsBusy(record);
  ServerLogin login;
  GetWebSnipeCredentials(settings, login.user, login.digest, sizeof(login.digest));
  std::string url;
  // The count of snipes goes into the enciphered request text, and the rows follow as the body,
  // built with the same key.
  std::string hex =
      WebSnipeHex(FormatWebSnipeSendText(login.user, login.digest, static_cast<int>(record->Snipes.size())),
                  settings.Key.c_str());
  int result = MakeWebSnipeUrl(settings.BaseAddress, kWebSnipeSendScript, hex, url, record->Text);
  if (result != 0) return Finish(record, result);
  PrepareForServer(worker, settings);
  worker.Stream().url = url;
  // A non-empty body makes the stream send a post.
  worker.Stream().postBody = BuildWebSnipeRowsBody(record->Snipes, settings.Key.c_str());
  result = worker.PerformStream();
  if (result != 0) {
    record->Text = CommErrorText(result);
    return Finish(record, result);
  }
  return Finish(record, ParseWebSnipeSendReply(worker.Stream().response, record->Text, record->Snipes));
}
