// The auction grid's own work: re-sorting 1,000 and 10,000 rows by title and
// by end time with its exchange sort, and the cell texts of one screen of
// rows (40 rows of every column).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/grid/AuctionGridCells.h"
#include "app/grid/GridColumns.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "base/ObjectList.h"
#include "base/SyncObjects.h"
#include "bench/BenchHarness.h"
#include "controls/grid/GridItemInfo.h"
#include "settings/AppSettings.h"
#include "site/Currency.h"

namespace {

// Titles and sellers index this table by key % 8 and (key / 8) % 8, so it must keep eight entries.
const char* kWords[] = {"Leica", "lens", "Nikon", "body", "tripod", "flash", "bag", "filter"};

void MakeAuctions(CObjectList& list, int count) {
  for (int i = 0; i < count; ++i) {
    auto* a = new CAuctionItem(0);
    // 7919 is prime and divides neither 1,000 nor 10,000, so this visits every key once in
    // shuffled order; with count 1000, i = 1 gives 919 and i = 2 gives 838.
    const int key = (i * 7919) % count;
    char text[64];
    std::snprintf(text, sizeof(text), "%d", 100000000 + key);
    CopyItemText(a->ItemNumber, text);
    std::snprintf(text, sizeof(text), "%s %s %d", kWords[key % 8], kWords[(key / 8) % 8], key);
    CopyItemText(a->Title, text);
    // Every fifth key is closed, and the rest are open.
    a->State = key % 5 == 0 ? kStateClosed : kStateOpen;
    a->ListingKind = kListingAuction;
    a->Currency = &GetCurrencyTable()[kUsDollarId];
    a->CurrentPrice = key * 13 % 50000;
    a->BidCount = key % 30;
    a->Quantity = 1;
    a->SellerFeedback = key % 1000;
    CopyItemText(a->Seller, kWords[key % 8]);
    // End times step 37 seconds per key, so they are distinct and lie in a different order from
    // the titles.
    a->EndTime = CTime(2026, 6, 1, 0, 0, 0) + CTimeSpan(key * 37);
    list.Add(a);
  }
}

void Resort(const CObjectList& base, int column, const char* name, int runs) {
  // The false marks rows as a non-owning list, so detaching and adding only move pointers while
  // base keeps the auctions.
  CObjectList rows(false);
  RunBenchmark(name, runs, [&] {
    while (!rows.IsEmpty()) rows.DetachAt(rows.GetSize() - 1);
    for (CObject* o : base) rows.Add(o);
    ExchangeSortAuctions(rows, column, 1);
  });
}

}  // namespace

int main() {
  char temp[MAX_PATH];
  ::GetTempPathA(sizeof(temp), temp);
  std::string root = std::string(temp) + "TarnwickGridBench";
  SetAppDataRootForTests(root.c_str());
  GetSyncObjects().CreateSyncObjects(".gridbench");
  GetAppSettings();

  // These lists own their auctions, which the non-owning row lists of Resort only borrow.
  CObjectList small(true), large(true);
  MakeAuctions(small, 1000);
  MakeAuctions(large, 10000);
  Resort(small, kColTitle, "re-sort 1,000 rows by title", 10);
  Resort(small, kColEndDate, "re-sort 1,000 rows by end time", 10);
  Resort(large, kColTitle, "re-sort 10,000 rows by title", 3);
  Resort(large, kColEndDate, "re-sort 10,000 rows by end time", 3);

  CGridColumnSet columns;
  CGridItemInfo info;
  size_t characters = 0;
  // One screen is 40 rows times kGridColumnCount columns, which the label counts as 28.
  RunBenchmark("cell texts of one screen (40 rows x 28 columns)", 20, [&] {
    for (int row = 0; row < 40; ++row) {
      auto* a = static_cast<CAuctionItem*>(small.GetAt(row));
      for (int column = 0; column < kGridColumnCount; ++column) {
        // Info is reset before every cell, so no text from the cell before carries over.
        info.Reset(true);
        GetAuctionCellText(a, column, columns, &info);
        characters += std::strlen(info.text);
      }
    }
  });
  // characters keeps growing over all 20 runs, so it is divided by 20 to give one screen's count.
  std::printf("(%zu characters of cell text per screen)\n", characters / 20);
  return 0;
}
