/*
 * Walks a result list page by page for an import job. ParsePages fetches pages through the
 * ListPageSource and asks ParseListPage for rows and ParseNextPageLink for the next address and
 * the paging. Each page's rows are filed into job.Items; repeats, auctions the auction list
 * already knows, and fixed-price offers (when the job excludes them) are counted and deleted.
 * Lookups take the data lock; once a wait for it fails, that page's later rows are kept as
 * unchecked numbers for UncheckedRowsText. The base's row operations answer 201 and give no rows.
 */
#include "engine/pages/ListPageParser.h"

#include <cstdio>
#include <cstring>

#include "engine/pages/PageTextTools.h"
#include "auctions/AuctionList.h"
#include "auctions/BusyReasons.h"
#include "base/ItemNumber.h"
#include "base/SyncObjects.h"
#include "settings/ImportTask.h"

namespace {
std::string Format2(const char* format, int a, int b) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Puts the page's rows into the job: repeats, known auctions and fixed-price
// offers are counted and deleted. Returns the page's repeat count; *limitHit
// tells whether the limit ended the page.
int TakePageRows(CImportTask& job, CObjectList& rows, bool* limitHit) {
  int repeats = 0;
  *limitHit = false;
  CPageRowChecks checks;
  while (!rows.IsEmpty()) {
    auto* row = static_cast<CImportItem*>(rows.DetachAt(0));
    row->DuplicateMark = 0;
    // A row already in job.Items counts as a repeat; ParsePages ends the walk when every row of a
    // page repeats.
    if (!IsItemNumberNotInArray(row->ItemNumber, job.Items)) {
      ++job.DublicateAuctions;
      ++repeats;
      delete row;
      continue;
    }
    switch (checks.Check(row->ItemNumber, &job.DeletedAuctions)) {
      case ImportRowCheck::kNew:
        // A bid count of -1 is taken as a fixed-price offer, which is dropped only when the job
        // asks for no fixed-price offers.
        if (job.NoFixedPrice && row->BidCount == -1) {
          ++job.FixedAuctions;
          delete row;
        } else {
          job.Items.Add(row);
        }
        break;
      case ImportRowCheck::kLoaded:
        ++job.LoadedAuctions;
        delete row;
        break;
      case ImportRowCheck::kNotChecked: DropUncheckedRow(job, row); break;
    }
    // Checked after each row, so job.Items stops exactly at a nonzero Limit; the rows not yet
    // taken stay in rows for the caller.
    if (job.Limit != 0 && job.Items.GetSize() >= job.Limit) {
      *limitHit = true;
      break;
    }
  }
  return repeats;
}
}  // namespace

bool IsImportableRow(const CImportItem& row) {
  if (row.Kind == kImportKindSavedSearch) return true;
  size_t length = strnlen(row.ItemNumber, sizeof row.ItemNumber);
  // A number that fills all but the buffer's last byte may have been cut short, so it is refused;
  // saved-search rows carry a text instead of a number and skip the check.
  return length < sizeof row.ItemNumber - 1 && IsItemNumber(row.ItemNumber);
}

ImportRowCheck IsNewImportItem(const char* itemNumber, int* deleted) {
  if (!AcquireLock(kLockData)) return ImportRowCheck::kNotChecked;
  const int isNew = GetAuctionList().IsNewItem(itemNumber, nullptr, 1, deleted);
  ReleaseLock(kLockData);
  return isNew != 0 ? ImportRowCheck::kNew : ImportRowCheck::kLoaded;
}

ImportRowCheck CPageRowChecks::Check(const char* itemNumber, int* deleted) {
  if (m_busy) return ImportRowCheck::kNotChecked;
  const ImportRowCheck answer = IsNewImportItem(itemNumber, deleted);
  // After a failed lookup m_busy stays set for this object's life, so every later row of the page
  // comes back kNotChecked without another wait for the lock.
  m_busy = answer == ImportRowCheck::kNotChecked;
  return answer;
}

void DropUncheckedRow(CImportTask& job, CImportItem* row) {
  job.UncheckedAuctions.emplace_back(row->ItemNumber);
  job.AppendLog(("Not checked (" + std::string(kDataBusyReason) + "): " + row->ItemNumber).c_str());
  delete row;
}

std::string UncheckedRowsText(const CImportTask& job) {
  if (job.UncheckedAuctions.empty()) return std::string();
  std::string numbers;
  for (const std::string& number : job.UncheckedAuctions) numbers += (numbers.empty() ? "" : ", ") + number;
  return "Not checked against the auction list, so not added (" + std::string(kDataBusyReason) +
         "): " + numbers + ". Please import them again.";
}

int CListPageParser::GetStartUrl(const CImportTask& job, std::string& address) {
  // Address is used when set, else Url; the answer is always 1.
  address = job.Address.empty() ? job.Url : job.Address;
  return 1;
}

int CListPageParser::ParsePages(CImportTask& job, int clearCounters, ListPageSource& source) {
  if (clearCounters) job.ResetCounters();
  std::string address;
  GetStartUrl(job, address);
  // Listings that end today or tomorrow are asked for as "ending first".
  ReplaceAll(address, "Q_dmdZ2", "Q_dmdZ1");
  ReplaceAll(address, "Q_dmdZ3", "Q_dmdZ1");
  job.AppendLog(address.c_str());

  source.ShowProgress("Loading ...");
  std::string page;
  int code = source.FetchFirstPage(address, page);
  // The fetched text goes to the job even when the fetch failed.
  job.AddText(page.c_str());
  if (code != 0) {
    // A transfer that the run's Cancel stopped ends the run as cancelled.
    if (source.Cancelled()) return -1;
    source.ReportProgress(source.FormatFailure(code, address));
    return 0;
  }
  std::string pageAddress = source.PageAddress();
  std::string next;
  int current = 0, total = 0;
  ParseNextPageLink(page, pageAddress.empty() ? address : pageAddress, next, &current, &total);
  // Without paging info the total is set to 1 and the walk goes on only while the next link keeps
  // changing; a current page of 0 or less becomes 1.
  bool unknownTotal = total <= 0;
  if (unknownTotal) {
    total = 1;
  } else {
    job.AppendLog(Format2("Page %d of %d \r\n", current, total).c_str());
  }
  if (current <= 0) current = 1;

  int result = 1;
  bool nextChanged = true;
  CObjectList rows(true);
  for (;;) {
    rows.RemoveAll();
    if (source.Cancelled()) {
      result = -1;
      break;
    }
    int before = job.Items.GetSize();
    int count = ParseListPage(page, rows, &job);
    int repeats = 0;
    bool limitHit = false;
    if (count > 0) {
      job.AllAuctions += count;
      repeats = TakePageRows(job, rows, &limitHit);
    }
    // The walk ends on a page of repeats, a page that added no row (known auctions included),
    // after the first page when Limit is 0 or CurrentPageOnly is set, on an empty page or a hit
    // limit, at the last known page, or when no next link is left.
    if (count > 0 && repeats == count) break;
    if (job.Items.GetSize() == before) break;
    if (job.Limit == 0 || job.CurrentPageOnly || count <= 0 || limitHit) break;
    if (!unknownTotal && current >= total) break;
    if (unknownTotal && !nextChanged) break;
    if (next.empty()) break;

    source.ShowProgress(unknownTotal ? Format2("Loading page %d", current + 1, 0)
                                     : Format2("Loading page %d of %d", current + 1, total));
    page.clear();
    code = source.FetchNextPage(next, page);
    job.AddText(page.c_str());
    if (code != 0) {
      // A page cut short by the run's Cancel ends the run as cancelled.
      if (source.Cancelled()) {
        result = -1;
        break;
      }
      source.ReportProgress(source.FormatFailure(code, next));
      break;
    }
    // fetched is the number of the page just loaded; with an unknown total, total stays one ahead
    // of it while links change, e.g. page 3 linking somewhere new gives total 4, so the walk goes
    // on.
    int fetched = current + 1;
    std::string previous = next;
    pageAddress = source.PageAddress();
    int newCurrent = 0, newTotal = 0;
    ParseNextPageLink(page, pageAddress.empty() ? previous : pageAddress, next, &newCurrent, &newTotal);
    if (unknownTotal) {
      // Without a total a page that keeps linking somewhere new keeps the
      // walk going; one that links back where it came from ends it.
      nextChanged = !next.empty() && !EqualsNoCase(next, previous);
      current = fetched;
      total = nextChanged ? fetched + 1 : fetched;
    } else {
      // With a known total the page number the new page states is taken, else fetched, along with
      // any new positive total, even a smaller one; a current page past the total ends the walk.
      current = newCurrent > 0 ? newCurrent : fetched;
      if (newTotal > 0) total = newTotal;
      if (current > total) break;
    }
  }
  rows.RemoveAll();
  // Nothing to offer is said also when every row was known already.
  if (job.Items.IsEmpty()) source.ReportProgress("No auction(s) to load\r\n");
  // Result 1 drops to 0 only when nothing was taken, known or left unchecked, so an import whose
  // rows were all known still answers 1.
  if (result == 1 && job.Items.IsEmpty() && job.LoadedAuctions == 0 && job.UncheckedAuctions.empty())
    result = 0;
  return result;
}

// ---- The base's answers: no list, no rows ----

int CListPageParser::ParseListPage(std::string&, CObjectList& rows, const CImportTask*) {
  // ParsePages empties rows before each call, so the base answers 0 and the walk ends after the
  // first page.
  return rows.GetSize() > 0 ? rows.GetSize() : 0;
}
int CListPageParser::FindItemList(const std::string&, std::string& list) {
  list.clear();
  return kListNotAvailable;
}
int CListPageParser::GetListText(const std::string&, std::string& out) {
  out.clear();
  return kListNotAvailable;
}
int CListPageParser::FindNextRow(const std::string&, std::string& row, int*) {
  row.clear();
  return kListNotAvailable;
}
CImportItem* CListPageParser::ParseRow(const std::string&, int) {
  return nullptr;
}
int CListPageParser::ParseRowTitle(const std::string&, CImportItem&) {
  return kListNotAvailable;
}
int CListPageParser::ParseRowItemNumber(const std::string&, CImportItem&) {
  return kListNotAvailable;
}
int CListPageParser::ParseRowBids(const std::string&, CImportItem&) {
  return kListNotAvailable;
}
int CListPageParser::ParseRowPrice(const std::string&, CImportItem&) {
  return kListNotAvailable;
}
int CListPageParser::ParseRowPayPal(const std::string&, CImportItem&) {
  return kListNotAvailable;
}
