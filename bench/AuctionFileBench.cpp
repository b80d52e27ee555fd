// Saving and loading an auction file of 10,000 auctions and 20 bid groups;
// and saving it beside a large Options.ini, where the file keeps its name
// and count.
#include <cstdio>
#include <string>

#include "bench/BenchHarness.h"
#include "auctions/AuctionFile.h"
#include "auctions/AuctionItem.h"
#include "auctions/BidGroupList.h"
#include "base/SyncObjects.h"
#include "settings/ProfileStore.h"
#include "system/AtomicFileWriter.h"

namespace {
constexpr int kAuctions = 10000;

CAuctionItem* MakeAuction(int k) {
  CAuctionItem* a = new CAuctionItem(0);
  std::snprintf(a->ItemNumber, sizeof(a->ItemNumber), "%d", 300000000 + k);
  // The title holds a tab, the character that separates the auction file's fields in FuzzBench's
  // seed file, so every save meets it inside a field.
  std::snprintf(a->Title, sizeof(a->Title), "Vintage camera lens %d\twith case, 50mm f/1.8", k);
  std::snprintf(a->Seller, sizeof(a->Seller), "seller_%d", k % 97);
  std::snprintf(a->Location, sizeof(a->Location), "Leeds, United Kingdom");
  std::snprintf(a->PictureUrl, sizeof(a->PictureUrl), "http://pics.example/%d.jpg", k);
  std::snprintf(a->BidUserId, sizeof(a->BidUserId), "buyer");
  std::snprintf(a->BidPassword, sizeof(a->BidPassword), "password%d", k % 3);
  // Every tenth auction (k = 0, 10, 20, ...) carries bit 512 and goes to the deleted list, giving
  // 1,000 deleted and 9,000 main auctions.
  a->State = (k % 10 == 0) ? (1 | 512) : 33;
  a->CurrentPrice = 1000 + k;
  a->BidCount = k % 12;
  // End times fall one minute apart, so they differ for every auction.
  a->EndTime = CTime(1700000000 + k * 60);
  a->SnipeKind = 1;
  a->MaxBid = 5000;
  a->LeadSeconds = 8;
  a->GroupId = k % 20;
  return a;
}
}  // namespace

int main() {
  // The scope carries the process id, so two runs at once do not share sync object names.
  std::string scope = ".bench" + std::to_string(::GetCurrentProcessId());
  if (GetSyncObjects().CreateSyncObjects(scope.c_str()) != 0) return 1;
  char temp[MAX_PATH];
  ::GetTempPathA(sizeof(temp), temp);
  std::string folder = std::string(temp) + "AuctionFileBench" + std::to_string(::GetCurrentProcessId());
  ::CreateDirectoryA(folder.c_str(), nullptr);

  BenchAuctionLists lists;
  CObjectList& main = lists.main;
  CObjectList& deleted = lists.deleted;
  CBidGroupList& groups = lists.groups;
  // The folder is given as both of CAuctionFile's folders, where FuzzBench passes a separate
  // BackUp folder as the second.
  CAuctionFile file(folder, folder, lists.Store());
  file.SetFileName((folder + "\\Bench.tw3").c_str());
  for (int k = 0; k < kAuctions; ++k) {
    CAuctionItem* a = MakeAuction(k);
    ((a->State & 512) ? deleted : main).Add(a);
  }
  for (int g = 0; g < 20; ++g) groups.AddGroup()->Name = "Group " + std::to_string(g);

  RunBenchmark("save 10000 auctions", 10, [&] { RequireDone(file.SaveFile(1), "the save"); });
  // Each load reads the file the timed saves just wrote.
  RunBenchmark("load 10000 auctions", 10, [&] { RequireDone(file.LoadFile(0, 0), "the load"); });
  // A 410 KB Options.ini: a save that changes none of its values.
  SetProfileFolder(folder.c_str());
  std::string options = "[Options\\General]\r\n";
  // Lines are appended until the text reaches 410 * 1024 = 419,840 bytes.
  for (int k = 0; options.size() < 410 * 1024; ++k)
    options += "Value" + std::to_string(k) + "=text of value " + std::to_string(k) + "\r\n";
  WriteFileReplacing(folder + "\\Options.ini", options);
  // This untimed save comes first, so the timed saves below meet an Options.ini that already holds
  // what a save writes.
  RequireDone(file.SaveFile(1), "the save");
  RunBenchmark("save 10000 auctions beside a 410 KB Options.ini", 10,
               [&] { RequireDone(file.SaveFile(1), "the save"); });
  // Profile calls go back to the default folder before the benchmark's Options.ini is deleted.
  SetProfileFolder(nullptr);
  ::DeleteFileA((folder + "\\Options.ini").c_str());

  std::string bytes;
  // The file is read whole only for its size in the printout. The counts shown are what the last
  // timed load left in the lists.
  ReadFileWhole(file.GetFileName(), bytes);
  std::printf("loaded %d + %d deleted auctions, %d groups; file of %zu bytes\n", main.GetSize(),
              deleted.GetSize(), groups.GetSize(), bytes.size());
  ::DeleteFileA(file.GetFileName().c_str());
  ::RemoveDirectoryA(folder.c_str());
  GetSyncObjects().CloseSyncObjects();
  return 0;
}
