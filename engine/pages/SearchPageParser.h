// CSearchPageParser: the list parser of eBay's search-result and seller
// pages. eBay changed their markup many times, so it knows twelve row
// layouts, each keyed by the CSS classes of one generation of the page,
// tried in a fixed order (the first that yields rows wins), plus the walk
// of the oldest list pages through the row operations. One per run.
#pragma once
#include "engine/pages/ListPageParser.h"

// The row layouts in the order they are tried.
enum SearchRowLayout : int {
  kLayoutItemTable = 1,
  kLayoutLiNol,
  kLayoutLiRsit,
  kLayoutLiRows,
  kLayoutNol,
  kLayoutLyr,
  kLayoutRsittlref,
  kLayoutIttlOnly,
  kLayoutOldList,
  kLayoutLvt,
  kLayoutClu,
  kLayoutMyItl,
};

class CSearchPageParser : public CListPageParser {
public:
  int ParseListPage(std::string& page, CObjectList& rows, const CImportTask* job) override;
  int FindItemList(const std::string& page, std::string& list) override;
  int GetListText(const std::string& text, std::string& out) override;
  int FindNextRow(const std::string& text, std::string& row, int* position) override;
  CImportItem* ParseRow(const std::string& row, int position) override;
  int ParseRowTitle(const std::string& row, CImportItem& item) override;
  int ParseRowItemNumber(const std::string& row, CImportItem& item) override;
  int ParseRowBids(const std::string& row, CImportItem& item) override;
  int ParseRowPrice(const std::string& row, CImportItem& item) override;
  int ParseRowPayPal(const std::string& row, CImportItem& item) override;

  // One layout over the page (cleaned in place first): the rows appended.
  int ReadLayout(int layout, std::string& page, CObjectList& rows);
  // The layout that gave the rows of the last ParseListPage (0 none).
  int LastLayout() const { return m_lastLayout; }

private:
  int ReadOldList(std::string& page, CObjectList& rows);
  int m_lastLayout = 0;
};

// The price block of the newer layouts: price, bid count, Buy It Now price
// and shipping text of a row.
void ReadPriceBlock(const std::string& row, CImportItem& item);
