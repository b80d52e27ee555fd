// The hand-written eBay pages in tests/data/pages/, for parser tests and for
// tests that fetch them from the fake auction site. Each page carries the
// markers of one classification or one set of fields and nothing that would
// trigger another.
#pragma once
#include <string>
#include <vector>

class FakeAuctionSite;

// The page's bytes; empty when the file is missing.
std::string LoadFixturePage(const std::string& fileName);
// Every fixture page's file name, sorted.
std::vector<std::string> FixturePageNames();
// Serves every fixture page at "/pages/<file name>" on any host.
void RegisterFixturePages(FakeAuctionSite& site);
