// CListPageParser: walks an eBay result list (a seller's items, a search, any
// list page) page by page into CImportItem rows of an import job, dropping
// repeats, known auctions and (when asked) fixed-price offers. The base holds
// the page loop and the next-page reading; the row operations answer 201 and
// give no row until a subclass (CSearchPageParser) fills them in. The pages
// come through a ListPageSource, so the loop does not know the transport.
// One parser per run, used by the run's thread only.
#pragma once
#include <string>

#include "engine/pages/ImportItem.h"

class CImportTask;

// Answer of the row operations that a parser does not provide.
constexpr int kListNotAvailable = 201;

// What the page loop needs from the run: the two fetches, the progress line
// and the failure text. Codes are 0 or a transfer or sign-in result code.
class ListPageSource {
public:
  virtual ~ListPageSource() = default;
  // The first page; it may sign the run's account in when the page asks.
  virtual int FetchFirstPage(const std::string& address, std::string& page) = 0;
  virtual int FetchNextPage(const std::string& address, std::string& page) = 0;
  // A progress text; ReportProgress: one that also belongs in the run log.
  virtual void ShowProgress(const std::string& text) = 0;
  virtual void ReportProgress(const std::string& text) = 0;
  virtual std::string FormatFailure(int code, const std::string& address) = 0;
  // An address that stands for the fetched one when the page links are read
  // (empty: the fetched address is used).
  virtual std::string PageAddress() { return std::string(); }
  // Whether the run's own Cancel has ended it.
  virtual bool Cancelled() { return false; }
};

class CListPageParser {
public:
  virtual ~CListPageParser() = default;

  // 1 when rows were collected or all were known, 0 on failure or nothing,
  // -1 when the run's own Cancel ended it.
  virtual int ParsePages(CImportTask& job, int clearCounters, ListPageSource& source);
  // Appends the page's rows; the number of rows in the array.
  virtual int ParseListPage(std::string& page, CObjectList& rows, const CImportTask* job);
  virtual int GetStartUrl(const CImportTask& job, std::string& address);
  // 1 when a next address or the paging was understood, else 0 (next empty).
  virtual int ParseNextPageLink(const std::string& page, const std::string& pageAddress, std::string& next,
                                int* currentPage, int* totalPages);
  virtual int FindItemList(const std::string& page, std::string& list);
  virtual int GetListText(const std::string& text, std::string& out);
  // 0 when a row was found (*position moves on), else 205 (201 in the base).
  virtual int FindNextRow(const std::string& text, std::string& row, int* position);
  // A new row (the caller owns it) or null.
  virtual CImportItem* ParseRow(const std::string& row, int position);
  virtual int ParseRowTitle(const std::string& row, CImportItem& item);
  virtual int ParseRowItemNumber(const std::string& row, CImportItem& item);
  virtual int ParseRowBids(const std::string& row, CImportItem& item);
  virtual int ParseRowPrice(const std::string& row, CImportItem& item);
  virtual int ParseRowPayPal(const std::string& row, CImportItem& item);

protected:
  // Work texts of the row operations.
  std::string m_rowText;
  std::string m_elementText;
  std::string m_scratch[4];
};

// The page-parameter styles of the next-page addresses, in the order tried:
// {"QQ", "Z"}, {"&", "="}, {"?", "="}.
struct PageParameterStyle {
  const char* prefix;
  const char* sign;
};
extern const PageParameterStyle kPageParameterStyles[3];

// The link made absolute against base's host (scheme kept); empty when the
// link names another scheme than http or https. "&amp;" becomes "&".
std::string MakeAbsoluteLink(const std::string& link, const std::string& base);
// The value of the last "Location: " line of a page text (up to "\r").
std::string LastLocationHeader(const std::string& page);
// The number a text holds, commas removed; -1 when none.
int ReadPageNumber(std::string text);

// Whether a list row names an auction: its item number is an item number and
// fills less than the whole buffer (a number cut to 31 characters names
// another auction). Saved-search rows always pass.
bool IsImportableRow(const CImportItem& row);
// The auction collection's answer (under lock #1) whether the number is new,
// the deleted-items list included (hits there counted into *deleted).
// kNotChecked when the lock could not be had within its wait: a busy list
// is not "already loaded", and nothing unknown is added either.
enum class ImportRowCheck { kNew, kLoaded, kNotChecked };
[[nodiscard]] ImportRowCheck IsNewImportItem(const char* itemNumber, int* deleted);

// The look-ups of one page's rows: once lock #1 was not had within its
// wait, the page's later rows are not checked either (a wait for each row
// would hold the run up for minutes).
class CPageRowChecks {
public:
  [[nodiscard]] ImportRowCheck Check(const char* itemNumber, int* deleted);

private:
  bool m_busy = false;
};
// A row that could not be checked: the job keeps its item number for the
// import to tell, and the row is deleted.
void DropUncheckedRow(CImportTask& job, CImportItem* row);
// What an import says of the rows it could not check; empty when none.
std::string UncheckedRowsText(const CImportTask& job);
