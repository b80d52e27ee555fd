#include "tests/support/FakeSitePages.h"

#include <algorithm>

#include "framework/Win.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/TestPaths.h"

namespace {
std::string PagesFolder() {
  return WinPathOf(std::string(TW_TEST_DATA_DIR) + "/pages");
}
}  // namespace

std::string LoadFixturePage(const std::string& fileName) {
  return ReadWholeFile(PagesFolder() + "\\" + fileName);
}

std::vector<std::string> FixturePageNames() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((PagesFolder() + "\\*.html").c_str(), &data);
  // A missing folder gives an empty list.
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  // Sorted because the find API promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

void RegisterFixturePages(FakeAuctionSite& site) {
  for (const std::string& name : FixturePageNames()) {
    // Each page is read once here and captured by value, so edits to a file after registration are
    // not served.
    std::string body = LoadFixturePage(name);
    site.On("", "/pages/" + name,
            [body](const FakeRequest&, FakeSiteState&) { return FakeResponse::Html(body); });
  }
}
