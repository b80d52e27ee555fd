// Import runs: fill the auction list from eBay's own lists (the My eBay
// sets, one seller's listings, any search-result or list page), page by
// page, with sign-in, cancel, repeat and fixed-price filtering, selection
// and merge. One CImportTask describes one run; the caller owns it and
// finds the run's counters in it afterwards. A scheduled run works on the
// caller's thread; an interactive one on the progress dialog's worker
// (through the import services). Each run has its own cancel signal: a
// Cancel ends the run it belongs to and no other; the program's end ends
// every run's transfers.
#pragma once
#include <string>

#include "framework/Win.h"

class CEbayWorker;
class CImportItem;
class CImportTask;
class CObjectList;
struct InstanceMessage;

// Request source flags the run ORs into the job's Source.
constexpr unsigned kImportSourceScheduled = 0x4000000;
constexpr unsigned kImportSourceInteractive = 0x8000000;

// Kinds of run (the job's Type); old types 0, 1, 2 are read as 256, 512,
// 1024. The My eBay sets are one bit each of kImportMyEbayMask.
enum ImportKind : int {
  kImportSeller = 3,
  kImportListPage = 4,
  kImportBidding = 0x100,
  kImportWatching = 0x200,
  kImportSelling = 0x400,
  kImportWon = 0x800,
  kImportSold = 0x1000,
  kImportUnsold = 0x2000,
  kImportSavedSearches = 0x4000,
  kImportMyEbayMask = 0x7F00,
};

// Runs one job to its end; always 0.
int RunImport(CImportTask& job);
// The Cancel of the run that the job is in now (nothing outside a run):
// its transfers end and its page loops stop. Any thread, while RunImport
// runs the job.
void CancelImportRun(CImportTask& job);
// Whether the job's run was cancelled. The run's thread.
bool ImportRunCancelled(CImportTask& job);
// A page import (kind 4) from a handed-over address: Url, Limit and
// GroupID from the record, Message 1.
int RunUrlImport(HWND owner, const InstanceMessage& message, HWND textWindow);

// Work functions of the progress dialog: 1 rows were loaded or all were
// known, 0 failed or nothing, -1 cancelled.
int ImportListWork(CImportTask& job);
int ImportMyEbayWork(CImportTask& job);
int ImportListPages(CImportTask& job, int clearCounters);
int ImportMyEbayLists(CImportTask& job);
int ImportMyEbayPages(int setBit, CEbayWorker& worker, CImportTask& job, int clearCounters);

// The seller search address for a seller name (percent-encoded in it).
std::string BuildSellerSearchUrl(const char* seller);
// The address template of a My eBay set: "%s" the user, "%d" the page.
// The sold and unsold sets take their host from the current site.
std::string BuildMyEbayListUrl(int setBit);
// The template filled in (the user percent-encoded).
std::string FormatMyEbayListUrl(const std::string& pattern, const char* user, int page);
// 1 when the My eBay page's paging was understood (four readings), else 0
// with the next address empty.
int ParseMyEbayPaging(const std::string& page, const std::string& pageAddress, std::string& next,
                      int* currentPage, int* totalPages);

// The failure text, every "%" doubled (it is shown through a printf-style
// setter). signIn: the sign-in failed for user.
std::string FormatImportError(int code, int signIn, const char* user, const std::string& address);
// "TW import:" and one "key=value" line per field; the password as its
// length only.
std::string DescribeImportJob(const CImportTask& job);
// Removes "<span>", "</span>", "<b>", "</b>" and every blank.
std::string& StripInlineTags(std::string& text);
// 1 when the row is not yet among the collected rows (saved searches by
// name ignoring case, the others by item number).
int IsNotYetCollected(const CImportItem& row, const CObjectList& collected, int setBit);

// The end of a run: the selection, then the chosen rows into the auction
// list and the saved searches into the favourites. Always 1.
int MergeImportedAuctions(CImportTask& job);
// Imported saved searches as favourite searches under a "From eBay" folder;
// the number added.
int AddSavedSearchFavorites(CObjectList& favourites, CObjectList& rows);
