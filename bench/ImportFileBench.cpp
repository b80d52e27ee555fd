// Reading a 10,000-line CSV file for the file import against an auction
// list of 10,000 auctions: half of the file's numbers are already in the
// list (counted and dropped), half are new candidates; and the same file
// against an empty list.
#include <cstdio>
#include <string>

#include "bench/BenchHarness.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "base/SyncObjects.h"
#include "features/imports/ImportFileReader.h"
#include "tests/support/AuctionListAccess.h"

namespace {
constexpr int kAuctions = 10000;
constexpr int kLines = 10000;
}  // namespace

int main() {
  std::string scope = ".bench" + std::to_string(::GetCurrentProcessId());
  if (GetSyncObjects().CreateSyncObjects(scope.c_str()) != 0) return 1;
  char temp[MAX_PATH];
  ::GetTempPathA(sizeof(temp), temp);
  const std::string path =
      std::string(temp) + "ImportFileBench" + std::to_string(::GetCurrentProcessId()) + ".csv";

  // Lines like an exported list: a quoted title, the item number, a price.
  std::string content;
  char line[256];
  for (int k = 0; k < kLines; ++k) {
    std::snprintf(line, sizeof(line), "\"Vintage camera lens %d, 50mm\",\"%d\",12.50,seller_%d\r\n", k,
                  300000000 + 2 * k, k % 97);
    content += line;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 1;
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);

  int candidates = 0, already = 0;
  RunBenchmark("read 10000-line CSV, empty auction list", 10, [&] {
    CImportFileReader reader;
    candidates = reader.ReadFile(kImportFileCsv, path.c_str(), ",");
    already = reader.AlreadyImported;
  });
  std::printf("  %d candidates, %d already imported\n", candidates, already);

  CAuctionList& list = GetAuctionList();
  for (int k = 0; k < kAuctions; ++k) {
    CAuctionItem* auction = new CAuctionItem(0);
    std::snprintf(auction->ItemNumber, sizeof(auction->ItemNumber), "%d", 300000000 + k);
    ListedOf(list).Add(auction);
  }
  RunBenchmark("read 10000-line CSV against 10000 auctions", 10, [&] {
    CImportFileReader reader;
    candidates = reader.ReadFile(kImportFileCsv, path.c_str(), ",");
    already = reader.AlreadyImported;
  });
  std::printf("  %d candidates, %d already imported\n", candidates, already);

  RequireDone(list.ClearAll(1), "the emptying of the lists");
  ::DeleteFileA(path.c_str());
  return 0;
}
