// CEbayWorker: turns one request into HTTP exchanges with eBay and a result
// code. Each worker thread owns one; dialogs that need an answer at once run
// a request on a temporary one (RunRequestNow). ExecuteRequest dispatches by
// request type to the operations: clock sync, refresh, picture, sign-in,
// sign-in check and browser sign-in here, the bid, web snipe and other
// operations in their own files (BidOperations.h, WebSnipeOperations.h,
// OtherOperations.h), which use the worker's public tools below.
//
// Threads: a worker and its stream are used by the owning thread only; the
// stream's stop flag may be set from any thread (Cancel). Auction records
// are read and written under their lock (#1) around each parse.
#pragma once
#include <atomic>
#include <string>

#include "framework/Time.h"
#include "framework/Win.h"
#include "engine/http/HttpStream.h"
#include "engine/http/StreamRequest.h"

class CAppSettings;
class CAuctionItem;
class CEbayAccount;
class CEbayClock;
class CImportFetchRecord;
class CPageDump;
class CSignInRecord;

class CEbayWorker : public CHttpStream {
public:
  // index: the worker thread's index, -1 for a temporary worker; dump: the
  // thread's page-dump record (may be null); settings: null for the
  // program's settings object.
  explicit CEbayWorker(int index = -1, CPageDump* dump = nullptr, CAppSettings* settings = nullptr);
  ~CEbayWorker() override;

  // Resets the stream request and sets the thread index to -1.
  virtual void Reset();
  // The site rule, then the transfer; the page-dump record gets the stream.
  int Perform(CStreamRequest& request) override;

  // One request from start to end: 0 or a result code. Types outside
  // 701..743 and types without an operation give 0.
  int ExecuteRequest(HWND window, int type, CObject* item, unsigned source, unsigned param, unsigned extra);

  // Cancels the request under way from any thread: the transfer running
  // now and every later one of the same request end at once.
  void Cancel() {
    m_cancelled = 1;
    m_stream.stop = 1;
  }

  // ---- Tools of the operations ----
  CStreamRequest& Stream() { return m_stream; }
  // Prepares the worker's stream (window, cookie user, cookie-save mode).
  void PrepareStream(HWND window, const char* user, int saveMode);
  // Runs the worker's stream; 0 or the transfer's code.
  int PerformStream() { return Perform(m_stream); }
  // The credentials of an account, or of the auction (its own account, or
  // the account found for it, copied under the account list's lock). The
  // encoded copies are form-encoded; any of the outputs may be null. False
  // (logged, the outputs left empty) when the account list's lock was not
  // had: the request then ends with kResultSignInFailed instead of going
  // out under no account or the wrong one.
  [[nodiscard]] bool GetCredentials(CAuctionItem* auction, CEbayAccount* account, std::string* user,
                                    std::string* password, std::string* userEncoded = nullptr,
                                    std::string* passwordEncoded = nullptr);
  // "%s\tp=%d\r\n" into the current dump stream's header (or the dump's
  // extra text when it has no stream yet).
  void AddStageLine(const char* stage, int result);
  // The address and the body cut before its first "pass=" into the dump's
  // extra text.
  void AddPostToDump(const std::string& url, const std::string& body);
  void ApplyConnectionSettings();
  CAppSettings& Settings() const { return *m_settings; }
  CPageDump* Dump() const { return m_dump; }
  CAuctionItem* CurrentAuction() const { return m_auction; }
  void SetCurrentAuction(CAuctionItem* auction) { m_auction = auction; }
  int CurrentType() const { return m_type; }
  int ThreadIndex() const { return m_threadIndex; }
  const CTime& StartTime() const { return m_start; }
  const CTime& EndTime() const { return m_end; }
  // Milliseconds of the last request (end less start, never negative).
  long ElapsedMilliseconds() const;

  // ---- Operations of this file set ----
  int SyncClock(CEbayClock* clock);
  int RefreshItem(CAuctionItem* auction, int type, unsigned param);
  int FetchPicture(CAuctionItem* auction);
  int ExecuteSignIn(CSignInRecord* record, unsigned source);
  // Signs the auction's (or the account's) user in: GET the sign-in page,
  // then SignIn with it.
  int IntSignIn(CAuctionItem* auction, CEbayAccount* account);
  // Posts the sign-in: the page's form when it has one, else the fixed
  // SignInWelcome post. page is the page the form is read from.
  int SignIn(const std::string& page, CAuctionItem* auction, CEbayAccount* account);
  int SignInCheck(CSignInRecord* record);
  int SignInBrowser(CEbayAccount* account);
  // The import runs' fetches (ImportFetch.cpp): a page with the record's
  // account's cookies (temp file on); the first page of a list, which signs
  // the account in when the page asks for it. 0 or a transfer or sign-in code.
  int FetchImportPage(CImportFetchRecord* record);
  int GetImportData(CImportFetchRecord* record, unsigned source);
  int CheckMatureAudiences(std::string& page, CAuctionItem* auction, const std::string& itemUrl,
                           const std::string& user);

private:
  // One line: the sign-in for the account named was not made because the
  // account is gone (found kAccountGone) or its list was busy.
  void LogSignInSkipped(const std::string& name, int found, unsigned source);
  void BeginRequest(int type);
  void EndRequest(int result);
  void ApplySiteToUrl(CStreamRequest& request);
  int FetchItemPage(CAuctionItem* auction, int variant, int type, const std::string& user, std::string* url);

  CStreamRequest m_stream;
  int m_threadIndex = -1;
  CPageDump* m_dump = nullptr;
  CAuctionItem* m_auction = nullptr;
  int m_type = 0;
  CTime m_start;
  CTime m_end;
  // The performance counter, not the tick count: under Wine the tick count
  // is a copy its server refreshes when it runs, which on a loaded machine
  // was seen to put a 200 ms request at 142 ms.
  long long m_startUs = 0;
  long long m_endUs = 0;
  CAppSettings* m_settings = nullptr;
  std::atomic<int> m_cancelled{0};  // until the next request begins
};

// Runs the request on a temporary worker (index -1, no page dump) on the
// caller's thread; elapsedOut, when given, receives the milliseconds the
// request took.
int RunRequestNow(HWND window, int type, CObject* item, unsigned source, unsigned param, long* elapsedOut);
