// The page scan answers every search exactly as a plain search of the page
// would, whatever order the questions come in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pages/PageScan.h"

namespace {
// The last '<' at or before `at`, 0 when there is none: the readers' walk.
size_t OpenByWalk(const std::string& page, size_t at) {
  // The walk starts on `at` itself, so a '<' exactly at `at` is its own answer; the loop stops at
  // 0 without testing page[0], so it never steps below zero. For "x<y z<w" at 4 it steps back to
  // the '<' at 1.
  size_t open = at;
  while (open > 0 && page[open] != '<') --open;
  return open;
}

// One page, one searched text, and the start offsets asked in that order. The offsets repeat, go
// backwards and pass the end, so a scan that keeps state between calls is tested out of order.
struct FindCase {
  const char* page;
  const char* what;
  std::vector<size_t> froms;
};
}  // namespace

// Every answer, including npos when nothing matches or the start is past the end, must equal
// std::string::find from the same start.
TEST(PageScan, FindAgreesWithThePlainSearchInAnyOrder) {
  const FindCase cases[] = {
      {"abcabcabc", "abc", {0, 1, 3, 4, 7, 9, 10, 2, 0, 6}},
      {"aaaaaaaaaa", "aa", {0, 1, 2, 9, 8, 0, 5, 3, 10}},
      {"<span>x</span><span>y</span>", "</span>", {0, 7, 8, 15, 22, 28, 3, 14}},
      {"no marker here at all", "zz", {0, 5, 20, 2, 21}},
      {"marker at the end: zz", "zz", {0, 19, 20, 3, 19, 21}},
      {"", "x", {0, 1}},
      {"x-_bidPrice y-_bidPrice z", "-_bidPrice", {0, 2, 13, 12, 1, 14, 0}},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " / " + c.what);
    std::string page = c.page;
    CPageScan scan(page);
    // The offset is streamed into the message so a failure names the start that disagreed.
    for (size_t from : c.froms) EXPECT_EQ(scan.Find(c.what, from), page.find(c.what, from)) << from;
  }
}

// Switching between two texts, and asking "</a>" again from from/2, checks that what the scan
// keeps for one text never affects another text or a lower start.
TEST(PageScan, FindKeepsSeveralTextsApart) {
  std::string page = "<a>1</a><b>2</b><a>3</a>";
  CPageScan scan(page);
  // `from` reaches page.size(), where both searches must give npos.
  for (size_t from = 0; from <= page.size(); ++from) {
    EXPECT_EQ(scan.Find("</a>", from), page.find("</a>", from));
    EXPECT_EQ(scan.Find("<b>", from), page.find("<b>", from));
    EXPECT_EQ(scan.Find("</a>", from / 2), page.find("</a>", from / 2));
  }
}

TEST(PageScan, TagOpenBeforeAgreesWithTheWalk) {
  const std::vector<std::string> pages = {"",    "abc",       "<a>bc",         "x<y z<w",
                                          "<<<", "ab<cd<ef<", "no tags at all"};
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    CPageScan scan(page);
    std::vector<size_t> order;
    // Positions are asked forward, then backward, then every second one from the end, so lookups
    // both advance and retreat.
    for (size_t at = 0; at < page.size(); ++at) order.push_back(at);
    for (size_t at = page.size(); at-- > 0;) order.push_back(at);
    for (size_t at = 0; at < page.size(); at += 2) order.push_back(page.size() - 1 - at);
    // For "<<<" each answer is `at` itself; for "no tags at all" each answer is 0.
    for (size_t at : order) EXPECT_EQ(scan.TagOpenBefore(at), OpenByWalk(page, at)) << at;
  }
}

// The limit bounds where a match may start, not where it ends: "<span" starts at 3 and ends at 8,
// so limit 4 finds it and limit 3 does not. A start of 13, past the "</span>" at 12, and a start
// of 5 beyond a limit of 2 both give npos.
TEST(PageScan, FindBeforeStopsAtTheLimit) {
  std::string page = "abc<span>def</span>";
  EXPECT_EQ(FindBefore(page, "<span", 0, 4), 3u);
  EXPECT_EQ(FindBefore(page, "<span", 0, 3), std::string::npos);
  EXPECT_EQ(FindBefore(page, "</span>", 0, 100), 12u);
  EXPECT_EQ(FindBefore(page, "</span>", 13, 100), std::string::npos);
  EXPECT_EQ(FindBefore(page, "abc", 5, 2), std::string::npos);
}
