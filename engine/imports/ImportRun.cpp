// The import run from start to end, the list-page work and the texts of a
// run (failure text, job description).
#include "engine/imports/ImportRun.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "auctions/AuctionList.h"
#include "auctions/InstanceMessage.h"
#include "engine/executor/EbayWorker.h"
#include "engine/http/HttpStream.h"
#include "engine/imports/ImportRunContext.h"
#include "engine/imports/ImportServices.h"
#include "engine/pages/PageTextTools.h"
#include "engine/pages/SearchPageParser.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "settings/ImportTask.h"
#include "settings/TextCodecs.h"
#include "site/EbayHosts.h"
#include "system/FileVersionInfo.h"

namespace {
// BuildSellerSearchUrl splices the seller into the one "%s" by string replacement, not through
// printf, so the other query fields stay exactly as written.
const char kSellerSearchPath[] = "/sch/%s/m.html?_ipg&_from&_nkw&_armrs=1&_sop=12";

// The page loop's pages through the run's worker: the first page with an
// empty account (a list page that asks for a sign-in fails the import).
class ImportPageSource : public ListPageSource {
public:
  // The context may be null; every fetch then goes through m_ownRecord instead of the run's
  // record.
  ImportPageSource(CEbayWorker& worker, CImportTask& job, ImportRunContext* context)
      : m_worker(worker), m_job(job), m_context(context) {}

  // The first page goes through GetImportData with the job's Source flags; later pages go through
  // FetchImportPage without them.
  int FetchFirstPage(const std::string& address, std::string& page) override {
    CImportFetchRecord& record = Record();
    record.Page = &page;
    record.Url = address;
    record.Account = &m_noAccount;
    return m_worker.GetImportData(&record, static_cast<unsigned>(m_job.Source));
  }
  int FetchNextPage(const std::string& address, std::string& page) override {
    CImportFetchRecord& record = Record();
    record.Page = &page;
    record.Url = address;
    record.Account = &m_noAccount;
    return m_worker.FetchImportPage(&record);
  }
  void ShowProgress(const std::string& text) override { ShowImportText(m_job, text.c_str()); }
  void ReportProgress(const std::string& text) override { ShowAndLogImportText(m_job, text.c_str()); }
  // The failure text is also kept in the job, so the caller finds it after the page loop ends;
  // signIn 0 gives the form that names the address.
  std::string FormatFailure(int code, const std::string& address) override {
    m_job.Failure = FormatImportError(code, 0, "", address);
    return m_job.Failure;
  }
  std::string PageAddress() override { return Record().PageAddress; }
  bool Cancelled() override { return ImportRunCancelled(m_job); }

private:
  // With a run context, each fetch uses the record whose Cancel the ImportRunContext constructor
  // pointed at the run's own signal.
  CImportFetchRecord& Record() { return m_context ? m_context->Fetch : m_ownRecord; }

  CEbayWorker& m_worker;
  CImportTask& m_job;
  ImportRunContext* m_context;
  CImportFetchRecord m_ownRecord;
  CEbayAccount m_noAccount;
};

// Writes one "key=value" line ended by CR LF; the value goes in as is, with no escaping of "=" or
// line breaks.
void AppendLine(std::string& text, const char* key, const std::string& value) {
  text += key;
  text += "=";
  text += value;
  text += "\r\n";
}
}  // namespace

ImportRunContext* RunContextOf(CImportTask& job) {
  return static_cast<ImportRunContext*>(job.PageRequest);
}

// Outside a run PageRequest is null and the call does nothing.
void CancelImportRun(CImportTask& job) {
  if (ImportRunContext* context = RunContextOf(job)) context->Cancel.store(1);
}

bool ImportRunCancelled(CImportTask& job) {
  ImportRunContext* context = RunContextOf(job);
  return context != nullptr && context->Cancel.load() != 0;
}

// vsnprintf cuts any output longer than 4095 characters at the buffer's end.
std::string FormatImportText(const char* format, ...) {
  char text[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

std::string BuildSellerSearchUrl(const char* seller) {
  // A null seller gives an empty name.
  std::string name = seller ? seller : "";
  UrlEncode(name);
  std::string path = kSellerSearchPath;
  path.replace(path.find("%s"), 2, name);
  return EbayHostAddress(kHostSearch, path.c_str());
}

std::string& StripInlineTags(std::string& text) {
  for (const char* tag : {"<span>", "</span>", "<b>", "</b>", " "}) RemoveAll(text, tag);
  return text;
}

// Codes above 7000 and below 8000 get a communication error text and 260 gets the CAPTCHA text;
// any other code leaves the text empty, as in "Import failed ()".
std::string FormatImportError(int code, int signIn, const char* user, const std::string& address) {
  char error[512] = "";
  if (code > 7000 && code < 8000)
    FormatCommError(code, error, sizeof error);
  else if (code == 260)
    std::snprintf(error, sizeof error, "eBay CAPTCHA security measure");
  std::string text;
  if (!signIn)
    text = std::string("Import failed (") + error + ")\r\n" + address + "\r\n";
  else if (user && user[0])
    text = std::string("Sign in for user ") + user + " failed\r\n" + error + "\r\n";
  else
    text = std::string("Sign in failed\r\n") + error + "\r\n";
  // Example: an address holding "%20" comes out as "%%20", which the printf-style display shows as
  // "%20" again.
  return ReplaceAll(text, "%", "%%");
}

std::string DescribeImportJob(const CImportTask& job) {
  std::string text = "TW import:\r\n";
  auto number = [](int value) { return std::to_string(value); };
  AppendLine(text, "Name", job.Name);
  AppendLine(text, "Favorite", job.Favorite);
  AppendLine(text, "Type", number(job.Type));
  AppendLine(text, "TimeHour", number(job.TimeHour));
  AppendLine(text, "TimeMin", number(job.TimeMin));
  AppendLine(text, "ImportOnStart", number(job.ImportOnStart));
  AppendLine(text, "NoFixedPrice", number(job.NoFixedPrice));
  AppendLine(text, "AlertOnNewItems", number(job.AlertOnNewItems));
  AppendLine(text, "BlockSeller", number(job.BlockSeller));
  AppendLine(text, "Url", job.Url);
  AppendLine(text, "GroupID", number(job.GroupID));
  AppendLine(text, "GroupName", job.GroupName);
  AppendLine(text, "Login", number(job.Login));
  AppendLine(text, "User", job.User);
  // Only the password's length goes in; strnlen stops at the array's size even when the field has
  // no terminator.
  AppendLine(text, "Pass", number(static_cast<int>(strnlen(job.Pass, sizeof job.Pass))));
  AppendLine(text, "Limit", number(job.Limit));
  AppendLine(text, "FixedAuctions", number(job.FixedAuctions));
  AppendLine(text, "AllAuctions", number(job.AllAuctions));
  AppendLine(text, "LoadedAuctions", number(job.LoadedAuctions));
  AppendLine(text, "DublicateAuctions", number(job.DublicateAuctions));
  AppendLine(text, "AddedAuctions", number(job.AddedAuctions));
  AppendLine(text, "Message", number(job.Message));
  AppendLine(text, "Sheduled", number(job.Sheduled));
  AppendLine(text, "CurrentPageOnly", number(job.CurrentPageOnly));
  if (job.Log) text += *job.Log;
  if (job.Login) {
    CEbayAccount account;
    // The check runs only when the named account is found; its stored password is compared with
    // the job's, and a difference adds a note after the log.
    if (GetAppSettings().CopyAccount(job.User, &account) == CAppSettings::kAccountFound &&
        std::strcmp(account.Password, job.Pass) != 0)
      text += " - password mismatch\r\n";
  }
  return text;
}

int ImportListPages(CImportTask& job, int clearCounters) {
  ImportRunContext* context = RunContextOf(job);
  // When the job is in a run, the worker writes into the run's page dump.
  CEbayWorker worker(-1, context ? &context->Dump : nullptr);
  ImportPageSource source(worker, job, context);
  CSearchPageParser parser;
  // The parser drives the page loop and reaches pages, progress texts and the cancel signal only
  // through the source.
  return parser.ParsePages(job, clearCounters, source);
}

// Counters start from zero here; the selling set of a My eBay run calls ImportListPages with 0 so
// that its counts add to the other sets'.
int ImportListWork(CImportTask& job) {
  return ImportListPages(job, 1);
}

int ImportMyEbayWork(CImportTask& job) {
  return ImportMyEbayLists(job);
}

int RunImport(CImportTask& job) {
  CTime now = CTime::GetCurrentTime();
  if (job.Sheduled) job.LastScheduledStart = now;
  job.LastRun = now;
  // A job with no target window uses the auction list's notice window.
  if (!job.TargetWindow) job.TargetWindow = GetAuctionList().NoticeWindow;

  std::string log;
  ImportRunContext context;
  std::string version;
  GetProgramVersion("FileVersion", version);
  // The dump goes to the settings' temp folder, tagged with the program's file version.
  context.Dump.SetTarget(GetAppSettings().GetTempFolder(), version);
  context.Dump.SetName("Import");
  // Both pointers lead to locals of this call and are cleared before it returns, so RunContextOf
  // and the log work only while the run lasts.
  job.Log = &log;
  job.PageRequest = &context;
  job.Failure.clear();
  job.EndedCancelled = 0;
  job.ListClears = GetAuctionList().ClearCount();
  job.Source |= static_cast<int>(job.Sheduled ? kImportSourceScheduled : kImportSourceInteractive);

  // Example: an old Type 1 becomes 256 << 1 = 512, kImportWatching; types 3 and 4 and any bit
  // values stay as they are.
  if (job.Type >= 0 && job.Type <= 2) job.Type = 256 << job.Type;
  ImportWorkFunction work = nullptr;
  // A Type that matches no branch leaves work null, so nothing is fetched, yet the merge and
  // clean-up below still run.
  if (job.Type == kImportSeller) {
    job.Address = BuildSellerSearchUrl(job.Url.c_str());
    work = ImportListWork;
  } else if (job.Type == kImportListPage) {
    work = ImportListWork;
  } else if (job.Type & kImportMyEbayMask) {
    work = ImportMyEbayWork;
  }
  // Run at once (a scheduled run), the work's own answer says whether a
  // Cancel ended it; a run with a dialog answers 1 whatever its end.
  if (work && RunImportProgress(work, job, job.Sheduled ? 0 : 1) == -1) job.EndedCancelled = 1;

  // Only an interactive run saves its page dump, with the job description appended.
  if (!job.Sheduled) {
    context.Dump.AppendExtra(DescribeImportJob(job));
    context.Dump.SavePageDump("Import");
  }
  // These are cleared before the merge, so during it RunContextOf gives null and
  // ImportRunCancelled answers false.
  job.Log = nullptr;
  job.PageRequest = nullptr;
  MergeImportedAuctions(job);
  job.Log = nullptr;
  job.PageRequest = nullptr;
  job.ProgressText = nullptr;
  job.TargetWindow = nullptr;
  job.OwnerWindow = nullptr;
  // Counters and Failure stay in the job for the caller; only the collected rows, the windows and
  // the clear-count snapshot are dropped.
  job.ListClears.reset();
  job.Items.RemoveAll();
  return 0;
}

int RunUrlImport(HWND owner, const InstanceMessage& message, HWND textWindow) {
  CImportTask job;
  job.Type = kImportListPage;
  // The address is copied up to its first zero or to the field's full size, whichever comes first.
  job.Url.assign(message.Address, strnlen(message.Address, sizeof message.Address));
  job.Limit = message.Count;
  job.GroupID = message.Group;
  job.Message = 1;
  job.TargetWindow = owner;
  job.ProgressText = textWindow;
  return RunImport(job);
}
