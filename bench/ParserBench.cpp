// Page reader benchmark: every page reader on pages made of one of the texts
// it searches for, to 64 KB, 256 KB and 1 MB, in each of several shapes:
// repeated, repeated inside one long element, as rows without end tags, as a
// few such rows followed by text, and as nested elements. A reader that goes
// back over the page for each occurrence of a marker shows as a time per
// byte that grows with the page. Prints, per reader and shape, the texts
// with the largest growth and the slowest 1 MB page, and a line for every
// text whose time per byte grows more than 2x or whose 1 MB page takes a
// second or more. Arguments select readers by name; "--all" prints every
// text's figures, "--marker=TEXT" measures only that text, "--shape=NAME"
// only that shape, "--new-shapes" every shape but the plain repetition.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/ObjectList.h"
#include "bench/BenchHarness.h"
#include "bench/ParserBenchHeap.h"
#include "bench/ParserBenchMarkers.h"
#include "engine/pages/AccountPages.h"
#include "engine/pages/BidHistory.h"
#include "engine/pages/BidPages.h"
#include "engine/pages/ItemPageParser.h"
#include "engine/pages/MyEbayReaders.h"
#include "engine/pages/ParsedItem.h"
#include "engine/pages/SearchPageParser.h"
#include "engine/pages/SignInPages.h"
#include "engine/pages/TimePage.h"
#include "engine/pages/WapItemPageParser.h"
#include "engine/pages/WebSnipeReplies.h"

namespace {
constexpr size_t kSizes[] = {64 * 1024, 256 * 1024, 1024 * 1024};
constexpr double kAllowedGrowth = 2.0;
constexpr double kLargestPageMs = 1000.0;

using Reader = std::function<void(std::string& page)>;

struct ReaderCase {
  const char* name;
  const char* const* markers;
  size_t markerCount;
  Reader read;
  // What stands before and after the repeated marker: the texts that take
  // the reader past its first test of the page.
  const char* lead = "";
  const char* tail = "";
};

CParsedItem Item() {
  CParsedItem item;
  std::snprintf(item.ItemNumber, sizeof item.ItemNumber, "%s", "110011223344");
  return item;
}

template <size_t N>
ReaderCase Case(const char* name, const char* const (&markers)[N], Reader read, const char* lead = "",
                const char* tail = "") {
  return {name, markers, N, std::move(read), lead, tail};
}

Reader Rows(int (*reader)(const std::string&, CObjectList&, int)) {
  return [reader](std::string& page) {
    CObjectList rows(true);
    reader(page, rows, 1);
  };
}

std::vector<ReaderCase> Readers() {
  return {
      Case("item page", kItemPageMarkers,
           [](std::string& page) {
             CParsedItem item = Item();
             ProcessItemPage(page, item);
           }),
      Case("mobile item page", kWapItemPageMarkers,
           [](std::string& page) {
             CParsedItem item = Item();
             ProcessWapItemPage(page, item, 1);
           }),
      Case("bid review page", kBidPagesMarkers,
           [](std::string& page) {
             CParsedItem item = Item();
             ParseBidReviewPage(page, item, 1);
           }),
      Case("bid result page", kBidPagesMarkers,
           [](std::string& page) {
             CParsedItem item = Item();
             ParseBidResultPage(page, item);
           }),
      Case("buy review page", kBidPagesMarkers,
           [](std::string& page) {
             CParsedItem item = Item();
             ParseBuyItNowReviewPage(page, item);
           }),
      Case("buy result page", kBidPagesMarkers,
           [](std::string& page) {
             CParsedItem item = Item();
             ParseBuyItNowResultPage(page, item);
           }),
      Case("my ebay watching", kMyEbayMarkers, Rows(ReadWatchingRows)),
      Case("my ebay bidding", kMyEbayMarkers, Rows(ReadBiddingRows)),
      Case("my ebay won", kMyEbayMarkers, Rows(ReadWonRows), "<table id=\"Won\">", "</table>"),
      Case("my ebay sold", kMyEbayMarkers, Rows(ReadSoldRows), "<table id=\"Sold\">", "</table>"),
      Case("my ebay saved searches", kMyEbayMarkers, Rows(ReadSavedSearchRows)),
      Case(
          "account fees", kAccountPagesMarkers,
          [](std::string& page) {
            CParsedItem item = Item();
            ParseAccountFees(page, item);
          },
          "<table><tr><th>Transaction type</th></tr>", "</table>"),
      Case("shipping cost", kAccountPagesMarkers,
           [](std::string& page) {
             CParsedItem item = Item();
             ParseShippingCost(page, item);
           }),
      Case("sign-in answer", kSignInMarkers,
           [](std::string& page) {
             int signedIn = 0, code = 0;
             std::string address, body;
             DetectSignInPage(page, &signedIn, &code, address, body);
             IsAdultSignInPage(page);
           }),
      Case(
          "bid history", kBidHistoryMarkers,
          [](std::string& page) {
            CParsedItem item = Item();
            ParseBidHistoryPage(page, item, 0);
          },
          "<h2>Bid History</h2>"),
      Case("list page", kListPagesMarkers,
           [](std::string& page) {
             CSearchPageParser parser;
             CObjectList rows(true);
             parser.ParseListPage(page, rows, nullptr);
           }),
      Case("time page", kTimePageMarkers,
           [](std::string& page) {
             ClockSyncResult result;
             ParseTimePage(page, &result, 0, 0);
           }),
      Case("web snipe reply", kWebSnipeMarkers,
           [](std::string& page) {
             std::string text;
             CObjectList auctions(true);
             ParseWebSnipeItems(page, text, auctions);
             std::vector<WebSnipeRow> snipes(3);
             ParseWebSnipeSendReply(page, text, snipes);
           }),
  };
}

// How the marker fills the page. A reader can be linear on one shape and go
// back over the page on another: each shape stands for a way real pages (a
// seller's description, a page cut short) have shown it.
enum class Shape {
  Repeated,      // the marker over and over
  InElement,     // the marker repeated inside one long element
  OpenRows,      // table rows that open with the marker and never end
  RowsThenText,  // a few such rows, then text to the end with no end tag
  Nested,        // elements opened by the marker, nested, closed once at the end
};

struct ShapeInfo {
  Shape shape;
  const char* name;
};
constexpr ShapeInfo kShapes[] = {{Shape::Repeated, "repeated"},
                                 {Shape::InElement, "in one element"},
                                 {Shape::OpenRows, "rows without ends"},
                                 {Shape::RowsThenText, "rows then text"},
                                 {Shape::Nested, "nested"}};
// One row per this many bytes of the page in the rows-then-text shape: the
// rows grow with the page, so a reader that reads the rest of the page for
// each row shows as growth.
constexpr size_t kBytesPerLeadingRow = 5000;

// The lead, the marker in the shape's surroundings with a running number
// over and over, and the tail: `size` bytes in all. The numbers make each
// occurrence's surroundings differ, as real rows do.
std::string ShapedPage(const ReaderCase& reader, const char* marker, size_t size, Shape shape) {
  std::string page = reader.lead;
  std::string close = shape == Shape::InElement || shape == Shape::Nested ? "</span>" : "";
  close += reader.tail;
  page.reserve(size + 64);
  if (shape == Shape::InElement) page += "<span>";
  const char* before = shape == Shape::OpenRows || shape == Shape::RowsThenText ? "<tr><td>"
                       : shape == Shape::Nested                                 ? "<span "
                                                                                : "";
  const size_t rows = shape == Shape::RowsThenText ? size / kBytesPerLeadingRow + 1 : SIZE_MAX;
  for (size_t i = 0; i < rows && page.size() + close.size() < size; ++i) {
    page += before;
    page += marker;
    page += std::to_string(i % 100000);
    page += ' ';
  }
  while (page.size() + close.size() < size) page += "filler text ";
  page.resize(size > close.size() ? size - close.size() : 0);
  page += close;
  return page;
}

std::string RepeatedPage(const ReaderCase& reader, const char* marker, size_t size) {
  return ShapedPage(reader, marker, size, Shape::Repeated);
}

// The time of one read, in milliseconds. Every size reads about as many
// bytes in a round: the small pages are read many times over, each from its
// own fresh copy, and a round is timed as a whole so that the small pages
// meet the machine's interruptions as often as the large one. The best of
// five rounds counts ("--rounds=N" for a quicker sweep).
int g_rounds = 5;

double ReadTime(const Reader& read, const std::string& page, size_t largest) {
  size_t runs = largest / page.size();
  if (runs < 1) runs = 1;
  double best = 1e300;
  for (int round = 0; round < g_rounds; ++round) {
    std::vector<std::string> copies(runs, page);
    double start = NowMs();
    for (std::string& copy : copies) read(copy);
    double ms = (NowMs() - start) / static_cast<double>(runs);
    if (ms < best) best = ms;
  }
  return best;
}

struct Figures {
  const char* marker;
  double nsPerByte[3];
  double largestMs;
  double growth;
};

Figures Measure(const ReaderCase& reader, const char* marker, Shape shape) {
  Figures f{marker, {}, 0, 0};
  for (int s = 0; s < 3; ++s) {
    std::string page = ShapedPage(reader, marker, kSizes[s], shape);
    double ms = ReadTime(reader.read, page, kSizes[2]);
    f.nsPerByte[s] = ms * 1e6 / static_cast<double>(kSizes[s]);
    if (s == 2) f.largestMs = ms;
  }
  f.growth = f.nsPerByte[2] / f.nsPerByte[0];
  return f;
}

std::string Printable(const char* text) {
  std::string out;
  for (const char* p = text; *p && out.size() < 48; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    out += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
  }
  return out;
}

void PrintFigures(const char* reader, const Figures& f, const char* note) {
  std::printf("  %-24s %-50s %7.2f %7.2f %7.2f ns/byte  1 MB %8.1f ms  growth %5.2fx%s\n", reader,
              Printable(f.marker).c_str(), f.nsPerByte[0], f.nsPerByte[1], f.nsPerByte[2], f.largestMs,
              f.growth, note);
}

// "--shape=NAME" keeps only that shape (as the table names it).
const char* OnlyShape(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--shape=", 8) == 0) return argv[i] + 8;
  return nullptr;
}

// "--marker=TEXT" keeps only that marker.
const char* OnlyMarker(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--marker=", 9) == 0) return argv[i] + 9;
  return nullptr;
}

bool Selected(const char* name, int argc, char** argv) {
  bool any = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--", 2) == 0) continue;
    any = true;
    if (std::strcmp(argv[i], name) == 0) return true;
  }
  return !any;
}
}  // namespace

int main(int argc, char** argv) {
  bool all = false;
  for (int i = 1; i < argc; ++i) all = all || std::strcmp(argv[i], "--all") == 0;
  const char* only = OnlyMarker(argc, argv);
  int failures = 0;
  double worstGrowth = 0, worstLargest = 0;
  std::printf("ParserBench: each reader on pages of each marker in each shape, %zu, %zu and %zu bytes\n",
              kSizes[0], kSizes[1], kSizes[2]);
  // The floor any reader stands on: a copy of the page and one search of it,
  // in a block reused as the benchmark's allocator does, and in fresh pages
  // of the system's allocator (what the allocator sets aside).
  {
    ReaderCase reused = Case("copy and search", kTimePageMarkers, [](std::string& page) {
      std::string copy = page;
      volatile size_t found = copy.find("no such text on the page");
      (void)found;
    });
    ReaderCase fresh = Case("fresh copy", kTimePageMarkers, [](std::string& page) {
      char* copy = static_cast<char*>(std::malloc(page.size()));
      std::memcpy(copy, page.data(), page.size());
      volatile char last = copy[page.size() - 1];
      (void)last;
      std::free(copy);
    });
    const char* names[] = {"(page copy + one search)", "(copy into fresh pages)"};
    const ReaderCase* cases[] = {&reused, &fresh};
    for (int b = 0; b < 2; ++b) {
      Figures f{names[b], {}, 0, 0};
      for (int s = 0; s < 3; ++s) {
        double ms = ReadTime(cases[b]->read, RepeatedPage(*cases[b], "abc", kSizes[s]), kSizes[2]);
        f.nsPerByte[s] = ms * 1e6 / static_cast<double>(kSizes[s]);
        if (s == 2) f.largestMs = ms;
      }
      f.growth = f.nsPerByte[2] / f.nsPerByte[0];
      PrintFigures("baseline", f, "");
    }
  }
  const char* onlyShape = OnlyShape(argc, argv);
  bool newShapes = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) g_rounds = std::max(1, std::atoi(argv[i] + 9));
    newShapes = newShapes || std::strcmp(argv[i], "--new-shapes") == 0;
  }
  for (const ReaderCase& reader : Readers()) {
    if (!Selected(reader.name, argc, argv)) continue;
    for (const ShapeInfo& shape : kShapes) {
      if (onlyShape && std::strcmp(onlyShape, shape.name) != 0) continue;
      if (newShapes && shape.shape == Shape::Repeated) continue;
      Figures mostGrowth{}, slowest{};
      double readerStart = NowMs();
      for (size_t m = 0; m < reader.markerCount; ++m) {
        if (only && std::strcmp(only, reader.markers[m]) != 0) continue;
        auto over = [](const Figures& f) {
          return f.growth > kAllowedGrowth || f.largestMs >= kLargestPageMs;
        };
        // The machine's other work comes and goes; a growth that is the
        // reader's own shows again every time, so a text over the limit is
        // measured up to three more times and its best figures count.
        Figures f = Measure(reader, reader.markers[m], shape.shape);
        for (int again = 0; again < 3 && over(f); ++again) {
          Figures next = Measure(reader, reader.markers[m], shape.shape);
          if (next.growth < f.growth) f = next;
        }
        bool bad = over(f);
        if (bad) ++failures;
        if (all || bad) PrintFigures(reader.name, f, bad ? "  TOO SLOW" : "");
        if (f.growth > mostGrowth.growth) mostGrowth = f;
        if (f.largestMs > slowest.largestMs) slowest = f;
      }
      if (mostGrowth.growth > worstGrowth) worstGrowth = mostGrowth.growth;
      if (slowest.largestMs > worstLargest) worstLargest = slowest.largestMs;
      std::printf("%s, %s: %zu markers in %.1f s\n", reader.name, shape.name, reader.markerCount,
                  (NowMs() - readerStart) / 1000);
      PrintFigures("  most growth", mostGrowth, "");
      PrintFigures("  slowest 1 MB", slowest, "");
      std::fflush(stdout);
    }
  }
  std::printf(
      "ParserBench: largest growth of time per byte %.2fx (allowed %.1fx), slowest 1 MB page %.1f ms "
      "(allowed %.0f ms), %d marker(s) over\n",
      worstGrowth, kAllowedGrowth, worstLargest, kLargestPageMs, failures);
  return failures ? 1 : 0;
}
