// Fuzz benchmark: the fuzz cases' generators (tests/support/FuzzSupport.h)
// run longer than the suite's fixed counts, on every reader family of
// outside data: pages, the auction file, the INI store, import files,
// hand-over records, web snipe replies and the update manifest. Prints per
// family the count, the whole time and the slowest single call with its
// input's size. The count per family comes from TARNWICK_FUZZ_COUNT
// (default 2000), the seed from TARNWICK_FUZZ_SEED (default 20261214).
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program/CommandLine.h"
#include "auctions/AuctionFile.h"
#include "auctions/AuctionItem.h"
#include "auctions/BidGroupList.h"
#include "auctions/InstanceMessage.h"
#include "base/ObjectList.h"
#include "base/SyncObjects.h"
#include "bench/BenchHarness.h"
#include "engine/pages/BidPages.h"
#include "engine/pages/ItemPageParser.h"
#include "engine/pages/MyEbayReaders.h"
#include "engine/pages/ParsedItem.h"
#include "engine/pages/SearchPageParser.h"
#include "engine/pages/WebSnipeReplies.h"
#include "features/imports/ImportFileReader.h"
#include "features/update/UpdateManifest.h"
#include "settings/ProfileStore.h"
#include "tests/support/FakeSitePages.h"
#include "tests/support/FuzzSupport.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

namespace {

// An unset or empty variable gives the fallback. Text atoi cannot read gives 0, which for the
// count means no inputs at all.
int EnvNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

// A reader family: the seeds it mutates in turn, the fragments its mutator is built with, and the
// call that reads one input.
struct Family {
  const char* name;
  std::vector<std::string> seeds;
  std::vector<std::string> fragments;
  std::function<void(const std::string&)> read;
};

// Each family builds its own mutator from the same seed, so its inputs repeat for a given seed
// whatever families run before it.
void RunFamily(const Family& family, int count, uint32_t seed) {
  CFuzzMutator mutator(seed, family.fragments);
  double total = 0, slowest = 0;
  size_t slowestSize = 0;
  for (int i = 0; i < count; ++i) {
    // Seeds are taken round-robin by i % seeds.size(), so a family needs at least one seed; with
    // two, the even inputs start from the first.
    const std::string input = mutator.Mutate(family.seeds[static_cast<size_t>(i) % family.seeds.size()]);
    const double start = NowMs();
    family.read(input);
    // Only the read is timed, not the mutation that made its input.
    const double ms = NowMs() - start;
    total += ms;
    // Only a strictly slower call replaces the record, so among equal times the first input's size
    // is kept.
    if (ms > slowest) {
      slowest = ms;
      slowestSize = input.size();
    }
  }
  std::printf("  %-20s %7d inputs %9.1f ms in all, slowest call %8.2f ms (%zu bytes)\n", family.name, count,
              total, slowest, slowestSize);
  std::fflush(stdout);
}

CParsedItem Item() {
  CParsedItem item;
  std::snprintf(item.ItemNumber, sizeof item.ItemNumber, "%s", "110011223344");
  return item;
}

}  // namespace

int main() {
  UseTestDataRoot();
  const std::string scope = ".fuzzbench" + std::to_string(::GetCurrentProcessId());
  if (GetSyncObjects().CreateSyncObjects(scope.c_str()) != 0) return 1;
  const int count = EnvNumber("TARNWICK_FUZZ_COUNT", 2000);
  const uint32_t seed = static_cast<uint32_t>(EnvNumber("TARNWICK_FUZZ_SEED", 20261214));
  // The BackUp subfolder is made because each auction file's CAuctionFile is given it as its
  // second folder.
  TempFolder folder;
  ::CreateDirectoryA(folder.File("BackUp").c_str(), nullptr);
  // Profile writes from the INI family go to the temporary folder.
  SetProfileFolder(folder.Path().c_str());
  std::printf("FuzzBench: %d mutated inputs per family, seed %u\n", count, seed);

  std::vector<Family> families;

  std::vector<std::string> pages;
  for (const std::string& name : FixturePageNames()) pages.push_back(LoadFixturePage(name));
  for (const char* name :
       {"item-bidprice-marker-run.html", "bidding-link-repeated.html", "bidreview-error-span-nested.html"})
    pages.push_back(LoadFuzzInput(name));
  families.push_back({"pages",
                      pages,
                      {"</span>", "</td>", "</tr>", "</div>", "-_bidPrice", "class=\"error\">",
                       "<a href=", "item=", "urrent bid:", "<span>", "<tr>"},
                      [](const std::string& input) {
                        CParsedItem item = Item();
                        // Page is refilled from input before each parser that takes it, so each
                        // parser starts from the same mutated text whatever the one before left in
                        // it.
                        std::string page = input;
                        ProcessItemPage(page, item);
                        page = input;
                        ParseBidReviewPage(page, item, 1);
                        CObjectList rows(true);
                        // One row list collects the rows of both readers and of the search parser.
                        ReadBiddingRows(input, rows, 0);
                        ReadWatchingRows(input, rows, 0);
                        CSearchPageParser parser;
                        page = input;
                        parser.ParseListPage(page, rows, nullptr);
                      }});

  // The auction file: a load of the mutated file and a save of what it took.
  std::string auctionSeed = "<!TarnwickHeader!>\r\r\n";
  // Each item line is a 12-digit number followed by 49 tabs, and every line ends in "\r\r\n" like
  // the header.
  for (int i = 0; i < 3; ++i)
    auctionSeed += "11000000000" + std::to_string(i) + std::string(49, '\t') + "\r\r\n";
  auctionSeed += "<!BeginTarnwickGroup!>0000000001\r\r\n1\t0\tCameras\t120\t-1\t\r\r\n";
  families.push_back({"auction file",
                      {auctionSeed},
                      {"\t", "\r\r\n", "<!TarnwickHeader!>", "110000000001"},
                      [&folder](const std::string& input) {
                        // The lists are made fresh for every input, so nothing one load took
                        // carries into the next.
                        BenchAuctionLists lists;
                        CAuctionFile file(folder.Path(), folder.File("BackUp"), lists.Store());
                        const std::string path = folder.File("Fuzz.tw3");
                        WriteWholeFile(path, input);
                        file.SetFileName(path.c_str());
                        const AuctionFileResult loaded = file.LoadFile(0, 0);
                        // The save runs only after a load that was done or kept unreadable lines.
                        // It goes to Saved.tw3, which leaves the fuzz input as it was, and a save
                        // that is not done ends the program.
                        if (loaded.Done() || loaded.Is(kAuctionFileLinesKept)) {
                          file.SetFileName(folder.File("Saved.tw3").c_str());
                          RequireDone(file.SaveFile(1), "the save");
                        }
                      }});

  std::vector<std::string> iniSeeds;
  for (const char* name : {"ini-stray-cr-joins-lines.ini", "ini-cr-only.ini", "ini-lf-cr.ini",
                           "ini-utf8-mark.ini", "ini-utf16le-mark.ini", "ini-nul-in-line.ini"})
    iniSeeds.push_back(LoadFuzzInput(name));
  families.push_back({"INI store",
                      iniSeeds,
                      {"[", "]", "=", "[Options\\General]", "Key=", "\r", "\n"},
                      [&folder](const std::string& input) {
                        // The mutated text becomes Options.ini, and writing one key then makes the
                        // store read it and write it back.
                        WriteWholeFile(folder.File("Options.ini"), input);
                        WriteProfileStringEx("Options\\General", "Key", "fresh");
                      }});

  families.push_back(
      {"import files",
       {LoadFuzzInput("import-csv-cr-only.csv"), "110000000001,a\r\n110000000002,b\r\n"},
       {",", ";", "\"", "110000000003", "\r", "\n"},
       [&folder](const std::string& input) {
         const std::string path = folder.File("fuzz.csv");
         WriteWholeFile(path, input);
         // The same file is read once as each of four import kinds, all with a comma separator.
         for (int kind : {kImportFileCsv, kImportFileText, kImportFileTw3, kImportFileLotkeeper}) {
           CImportFileReader reader;
           reader.ReadFile(kind, path.c_str(), ",");
         }
       }});

  families.push_back(
      {"hand-over records",
       {"<ADD_TW_ATEM><URL>123456789012</URL><COUNT>3</COUNT></ADD_TW_END>",
        "<SYNHRO_TIME><EBAY_TIME>1700000000</EBAY_TIME><LOCAL_TIME>-3600</LOCAL_TIME></SYNHRO_TIME>"},
       {"<URL>", "</URL>", "<COUNT>", "<ADD_TW_ATEM>", "</ADD_TW_END>"},
       [](const std::string& input) {
         InstanceMessage record;
         int minimize = 0;
         ReadCommandLineTags(input.c_str(), &minimize, &record);
         std::string payload = input;
         // Longer input is cut and shorter input padded with zero bytes to exactly kSize, the size
         // given below.
         payload.resize(InstanceMessage::kSize, '\0');
         COPYDATASTRUCT data = {InstanceMessage::kSize, InstanceMessage::kSize, payload.data()};
         InstanceMessage out;
         // TakeReceived gets the padded record as a WM_COPYDATA payload would bring it.
         InstanceMessage::TakeReceived(data, &out);
       }});

  families.push_back(
      {"web snipe replies",
       {"<twres><id>0</id><text>done</text><cnt>1</cnt></twres><table n='res' b='1'><tr n='row'><td "
        "n='i'>123456789012</td><td n='q'>2</td><td n='p'>1550</td><td n='t'>8</td></tr></table>",
        "<twres><id>0</id><text>stored</text></twres><row000><a>111111</a><aerr>0</aerr><atxt>ok</atxt></"
        "row>"},
       {"<tr n='row'>", "</tr>", "<td n='i'>", "</td>", "<row000>", "</row>", "<twres>"},
       [](const std::string& input) {
         std::string text;
         CObjectList auctions(true);
         ParseWebSnipeItems(input, text, auctions);
         // Three rows are made before the reply is parsed into them.
         std::vector<WebSnipeRow> snipes(3);
         ParseWebSnipeSendReply(input, text, snipes);
       }});

  families.push_back({"update manifest",
                      {"version=3.1.0\r\nurl=https://x.test/a.exe\r\nsize=1500\r\nsha256=" +
                       std::string(64, 'a') + "\r\nnotes=https://x.test/n\r\n"},
                      {"version=", "url=", "size=", "sha256=", "https://", "\r\n"},
                      [](const std::string& input) {
                        UpdateManifest manifest;
                        ParseUpdateManifest(input, &manifest);
                      }});

  // Families run in the order they were added, each with the same count and seed.
  for (const Family& family : families) RunFamily(family, count, seed);
  // Profile calls go back to the default folder before the temporary folder goes out of scope.
  SetProfileFolder(nullptr);
  GetSyncObjects().CloseSyncObjects();
  return 0;
}
