// The My eBay part of an import run: the sign-in, the sets in their order
// and each set's pages.
#include <cstdio>
#include <cstring>

#include "engine/executor/EbayWorker.h"
#include "engine/executor/SignInRecord.h"
#include "engine/imports/ImportRun.h"
#include "engine/imports/ImportRunContext.h"
#include "engine/imports/ImportServices.h"
#include "engine/pages/ListPageParser.h"
#include "engine/pages/MyEbayReaders.h"
#include "engine/pages/PageTextTools.h"
#include "base/SyncObjects.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "settings/ImportTask.h"
#include "settings/TextCodecs.h"
#include "site/EbayHosts.h"
#include "site/EbaySite.h"

namespace {
using RowReader = int (*)(const std::string& page, CObjectList& rows, int soldMode);

// One My eBay set: its Type bit, its address template, the reader that turns a page into rows, and
// a flag handed on to that reader.
struct MyEbaySet {
  int bit;
  const char* path;  // empty: not a My eBay page
  RowReader reader;
  int soldMode;
};

// The table's order is the order in which ImportMyEbayLists fetches the sets; for example, a Type
// with the bidding and watching bits loads watching first.
const MyEbaySet kMyEbaySets[] = {
    {kImportWatching,
     "/ws/eBayISAPI.dll?MyeBay&LogUID=%s&CurrentPage=MyeBayWatching&SessionId=0&GotoPage=%d&View=Watching&"
     "SubmitAction.ChangePage=x&ssPageName=STRK:ME:PAGE",
     ReadWatchingRows, 0},
    {kImportBidding,
     "/ws/"
     "eBayISAPI.dll?MyEbayBeta&CurrentPage=MyeBayNextBidding&ssPageName=STRK:ME:LNLK:MEBIDX&_trksid=p3984."
     "m2034.l3383",
     ReadBiddingRows, 0},
    {kImportWon,
     "/ws/eBayISAPI.dll?MyeBay&LogUID=%s&CurrentPage=MyeBayWon&GotoPage=%d&ssPageName=STRK:ME:LNLK",
     ReadWonRows, 0},
    {kImportSelling, "", nullptr, 0},
    {kImportSold,
     "/ws/eBayISAPI.dll?MyeBay&LogUID=%s&CurrentPage=MyeBaySold&SessionId=0&SoldReminders.Page=1&Sold.Page=1&"
     "Sold.Period=Last62Days&MiniSubscriptions.Page=1&SubscriptionPromos.Page=1&View=Sold&SubmitAction."
     "ChangePage=x&ssPageName=STRK:ME:PAGE&FolderId=&GotoPage=%d",
     ReadSoldRows, 1},
    {kImportUnsold,
     "/ws/eBayISAPI.dll?MyeBay&LogUID=%s&CurrentPage=MyeBayUnsold&SessionId=0&UnsoldReminders.Page=1&Unsold."
     "Page=1&Unsold.Period=Last62Days&MiniSubscriptions.Page=1&SubscriptionPromos.Page=1&SellingReminders."
     "Page=1&Selling.Page=1&Unsold.Page=1&Unsold.Period&GotoPage=%d",
     ReadSoldRows, 0},
    {kImportSavedSearches, "/ws/eBayISAPI.dll?MyEbay&gbh=1&CurrentPage=MyeBayAllFavorites",
     ReadSavedSearchRows, 0},
};

// Every set but selling, so a Type with only the selling bit and Login 0 runs without a sign-in.
constexpr int kSignInSets =
    kImportBidding | kImportWatching | kImportWon | kImportSold | kImportUnsold | kImportSavedSearches;
// Upper bound on the text between the page marker and its "</td>".
constexpr size_t kMaxPageCountText = 1024;

const MyEbaySet* FindSet(int bit) {
  for (const MyEbaySet& set : kMyEbaySets)
    if (set.bit == bit) return &set;
  return nullptr;
}

void ShowAndLog(CImportTask& job, const std::string& text) {
  ShowAndLogImportText(job, text.c_str());
}

void FillAccount(CEbayAccount& account, const CImportTask& job) {
  account.SetUserName(job.User);
  account.SetPassword(job.Pass);
}

// The page count from "Page 1</strong> of n" (-1 when the marker is
// missing).
int ReadPageCount(const std::string& page) {
  // Example: "Page 1</strong> of 1,234</td>" gives " 1,234", and the comma is removed from it
  // before ReadDigits reads it.
  size_t at = page.find("Page 1</strong> of");
  if (at == std::string::npos) return -1;
  at += std::strlen("Page 1</strong> of");
  size_t end = page.find("</td>", at);
  // A missing "</td>", or one more than kMaxPageCountText characters away, counts as no marker.
  if (end == std::string::npos || end - at > kMaxPageCountText) return -1;
  std::string text = page.substr(at, end - at);
  RemoveAll(text, ",");
  return ReadDigits(text);
}

int FetchPage(CEbayWorker& worker, CImportTask& job, CEbayAccount& account, const std::string& address,
              std::string& page) {
  ImportRunContext* context = RunContextOf(job);
  CImportFetchRecord own;
  // The run's record is used so that its Cancel link reaches the transfer; outside a run a local
  // record stands in.
  CImportFetchRecord& record = context ? context->Fetch : own;
  record.Page = &page;
  record.Url = address;
  record.Account = &account;
  // The address is logged before the fetch and the page text is added after it, whatever the
  // result.
  job.AppendLog(address.c_str());
  int code = worker.FetchImportPage(&record);
  job.AddText(page.c_str());
  if (code != 0) {
    job.Failure = FormatImportError(code, 0, "", address);
    ShowAndLog(job, job.Failure);
  }
  return code;
}
}  // namespace

std::string BuildMyEbayListUrl(int setBit) {
  const MyEbaySet* set = FindSet(setBit);
  // Unknown bits and the selling set, whose path is empty, give an empty address.
  if (!set || !set->path[0]) return "";
  if (setBit == kImportSold || setBit == kImportUnsold) {
    const CEbaySite* site = GetAppSettings().GetSite(-1);
    // A site with no domain falls back to the My eBay host.
    if (site && !site->Domain.empty()) return "https://my." + site->Domain + set->path;
  }
  return EbayHostAddress(kHostMyEbay, set->path);
}

std::string FormatMyEbayListUrl(const std::string& pattern, const char* user, int page) {
  std::string address = pattern;
  std::string name = user ? user : "";
  UrlEncode(name);
  // Each placeholder is replaced once and only if present, so a template without one comes back
  // unchanged for every page number.
  size_t at = address.find("%s");
  if (at != std::string::npos) address.replace(at, 2, name);
  at = address.find("%d");
  if (at != std::string::npos) address.replace(at, 2, std::to_string(page));
  return address;
}

int IsNotYetCollected(const CImportItem& row, const CObjectList& collected, int setBit) {
  // Every set but saved searches compares by item number.
  if (setBit != kImportSavedSearches) return IsItemNumberNotInArray(row.ItemNumber, collected);
  for (CObject* object : collected) {
    const auto* other = static_cast<const CImportItem*>(object);
    if (EqualsNoCase(other->Text, row.Text)) return 0;
  }
  return 1;
}

int ImportMyEbayPages(int setBit, CEbayWorker& worker, CImportTask& job, int clearCounters) {
  if (clearCounters) job.ResetCounters();
  ShowImportText(job, "Loading ..");
  CEbayAccount account;
  FillAccount(account, job);
  const MyEbaySet* set = FindSet(setBit);
  std::string pattern = BuildMyEbayListUrl(setBit);
  std::string address = pattern.empty() ? "" : FormatMyEbayListUrl(pattern, job.User, 1);

  std::string page;
  // A page whose transfer the Cancel stopped ends the run as cancelled.
  if (FetchPage(worker, job, account, address, page) != 0) return ImportRunCancelled(job) ? -1 : 0;
  std::string next;
  int current = 0, count = 0;
  // The "Page 1 of n" marker wins over the pager's total. For example, no marker and a total of 0
  // gives a count of 1, while a marker that reads 0 ends the set with no rows.
  int marked = ReadPageCount(page);
  ParseMyEbayPaging(page, address, next, &current, &count);
  if (marked >= 0) count = marked;
  // A short list without a pager is one page.
  if (marked < 0 && count <= 0) count = 1;
  if (!set || !set->reader || count == 0) {
    ShowAndLog(job, "No auction(s) to load");
    return 0;
  }
  ShowAndLog(job, FormatImportText("Loading page %d of %d", 1, count));

  CObjectList rows(true);
  for (int pageNumber = 1;; ++pageNumber) {
    if (pageNumber >= 2) {
      if (ImportRunCancelled(job)) return -1;
      ShowAndLog(job, FormatImportText("Loading page %d of %d", pageNumber, count));
      // From page 2 on, the pager's next link is preferred, and the template with the page number
      // is the fallback.
      address = !next.empty() ? next : FormatMyEbayListUrl(pattern, account.UserName, pageNumber);
      page.clear();
      if (FetchPage(worker, job, account, address, page) != 0) return ImportRunCancelled(job) ? -1 : 0;
      int c = 0, t = 0;
      // Only the next link from this reading is used; c and t are discarded.
      ParseMyEbayPaging(page, address, next, &c, &t);
    }
    rows.RemoveAll();
    // The number of rows held before this page, used to stop when a page adds none.
    int before = job.Items.GetSize();
    if (ImportRunCancelled(job)) return -1;

    set->reader(page, rows, set->soldMode);
    // Rows that name no auction are dropped before anything counts them.
    for (int i = rows.GetSize() - 1; i >= 0; --i)
      if (!IsImportableRow(*static_cast<CImportItem*>(rows.GetAt(i)))) rows.Remove(rows.GetAt(i));
    int pageRows = rows.GetSize();
    int pageRepeats = 0;
    bool limitHit = false;
    if (pageRows > 0) {
      // Counts every importable row of the page, repeats included.
      job.AllAuctions += pageRows;
      CPageRowChecks checks;
      while (!rows.IsEmpty()) {
        // Once detached, each row ends in job.Items, goes to DropUncheckedRow, or is deleted.
        auto* row = static_cast<CImportItem*>(rows.DetachAt(0));
        row->DuplicateMark = 0;
        if (IsNotYetCollected(*row, job.Items, setBit)) {
          // The unsold set skips the check and treats every row as new.
          const ImportRowCheck check = setBit != kImportUnsold
                                           ? checks.Check(row->ItemNumber, &job.DeletedAuctions)
                                           : ImportRowCheck::kNew;
          if (check == ImportRowCheck::kLoaded) {
            ++job.LoadedAuctions;
            delete row;
          } else if (check == ImportRowCheck::kNotChecked) {
            DropUncheckedRow(job, row);
          } else if (job.NoFixedPrice == 0 || row->BidCount != -1) {
            job.Items.Add(row);
          } else {
            ++job.FixedAuctions;
            delete row;
          }
        } else {
          ++job.DublicateAuctions;
          ++pageRepeats;
          delete row;
        }
        // Example: with Limit 50 and 49 rows held, the next added row ends both the page and the
        // set; a Limit of 0 sets no limit.
        if (job.Limit != 0 && job.Items.GetSize() >= job.Limit) {
          limitHit = true;
          break;
        }
      }
    }
    // The loop also ends after a page whose rows all repeated, after a page that added nothing to
    // rows already held, at the limit, on an empty page, or at the last counted page.
    if (job.CurrentPageOnly) break;
    if (pageRows > 0 && pageRepeats == pageRows) break;
    if (before != 0 && job.Items.GetSize() == before) break;
    if (limitHit || pageRows == 0 || pageNumber >= count) break;
  }
  // Drops the rows left over when the limit ended a page early.
  rows.RemoveAll();
  job.AppendLog(FormatImportText("All=%d\tTo Import=%d\tOld imported=%d\tdeleted=%d\tDublicate=%d",
                                 job.AllAuctions, job.Items.GetSize(), job.LoadedAuctions,
                                 job.DeletedAuctions, job.DublicateAuctions)
                    .c_str());
  if (job.Items.IsEmpty()) ShowAndLog(job, "No auction(s) to load");
  // A set whose pages were all fetched answers 1 even when it found nothing new.
  return 1;
}

int ImportMyEbayLists(CImportTask& job) {
  // Counters are cleared once here; each set is passed 0, so the counts add up across sets.
  job.ResetCounters();
  ImportRunContext* context = RunContextOf(job);
  // One worker does the sign-in and the fetches of every set but selling.
  CEbayWorker worker(-1, context ? &context->Dump : nullptr);
  if (job.Login || (job.Type & kSignInSets)) {
    CEbayAccount account;
    FillAccount(account, job);
    CSignInRecord record(nullptr, &account);
    int code = worker.ExecuteSignIn(&record, static_cast<unsigned>(job.Source));
    if (code != 0) {
      // A failed sign-in ends the run with 0 before any set is fetched, with the sign-in form of
      // the text naming the user.
      job.Failure = FormatImportError(code, 1, job.User, "");
      ShowAndLog(job, job.Failure);
      return 0;
    }
  }
  for (const MyEbaySet& set : kMyEbaySets) {
    if (!(job.Type & set.bit)) continue;
    if (set.bit == kImportSelling) {
      // The selling set reads the user's own listings through the seller search and the list-page
      // loop, which builds a worker of its own.
      job.Address = BuildSellerSearchUrl(job.User);
      ImportListPages(job, 0);
    } else {
      // The answers of the single sets are not used; the run's answer comes from the counters
      // below.
      ImportMyEbayPages(set.bit, worker, job, 0);
    }
  }
  // 1 when any row was found already loaded, was collected, or was left unchecked; 0 otherwise.
  return job.LoadedAuctions != 0 || !job.Items.IsEmpty() || !job.UncheckedAuctions.empty() ? 1 : 0;
}
