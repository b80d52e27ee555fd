// The two page fetches of the import runs: a plain fetch with the account's
// cookies, and the first page of a list, which signs the account in when
// the page asks for it.
#include "engine/executor/ImportFetch.h"

#include "engine/executor/EbayWorker.h"
#include "engine/pages/SignInPages.h"
#include "settings/EbayAccount.h"

namespace {
// A fetch without a record to fill: nothing to do.
constexpr int kNoFetchRecord = 201;
}  // namespace

int CEbayWorker::FetchImportPage(CImportFetchRecord* record) {
  if (!record || !record->Page) return kNoFetchRecord;
  const char* user = record->Account ? record->Account->UserName : "";
  PrepareStream(nullptr, user, kCookieSaveWhenQuiet);
  m_stream.useTempFile = 1;
  // The Cancel of this import's run (and no other's) reaches a page that is
  // still loading.
  m_stream.cancel = record->Cancel;
  m_stream.url = record->Url;
  int result = PerformStream();
  *record->Page = m_stream.response;
  return result;
}

int CEbayWorker::GetImportData(CImportFetchRecord* record, unsigned source) {
  (void)source;
  int result = FetchImportPage(record);
  if (result != 0) return result;
  int signedIn = 0, code = 0;
  std::string formUrl, formBody;
  result = DetectSignInPage(*record->Page, &signedIn, &code, formUrl, formBody);
  if (result != 0) AddStageLine("GetImportData", result);
  if (result == kSignInFormToPost) {
    const char* user = record->Account ? record->Account->UserName : "";
    PrepareStream(nullptr, user, kCookieSaveAlways);
    m_stream.url = formUrl;
    m_stream.postBody = formBody;
    int transfer = PerformStream();
    if (transfer != 0) return transfer;
    *record->Page = m_stream.response;
    result = DetectSignInPage(*record->Page, &signedIn, &code, formUrl, formBody);
    AddStageLine("ProcessSignIN_Confirm", result);
    return result;
  }
  // The list asks for a sign-in: only an account of the run may be signed
  // in (a page import has none, and its run then fails with the code).
  if (result == kSignInRefused && record->Account && record->Account->UserName[0]) {
    int signIn = IntSignIn(nullptr, record->Account);
    AddStageLine("GetImportData-IntSignIn", signIn);
    if (signIn != 0) return signIn;
    result = FetchImportPage(record);
    if (result != 0) return result;
    result = DetectSignInPage(*record->Page, &signedIn, &code, formUrl, formBody);
    if (result != 0) AddStageLine("GetImportData", result);
  }
  return result;
}
