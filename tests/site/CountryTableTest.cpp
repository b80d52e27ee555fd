// The country table answers names by eBay's country ids.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "site/CountryTable.h"

// The table is not ordered by id (1, 3, 2, 77...). Ids absent from it, such as 0, 4, negatives and
// 999, give an empty string rather than null, so EXPECT_STREQ can compare them directly.
TEST(CountryTable, NamesByIdAndUnknownIdsGiveEmptyText) {
  struct Case {
    int id;
    const char* name;
  } cases[] = {
      {1, "United States"},
      {3, "United Kingdom"},
      {2, "Canada"},
      {77, "Germany"},
      {5, "Albania"},
      {217, "Virgin Islands (U.S.)"},
      {228, "Montenegro"},
      {53, "Croatia, Republic of"},
      {0, ""},
      {4, ""},
      {-1, ""},
      {999, ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(GetCountryName(c.id), c.name) << c.id;
}

// Every row must carry a non-empty name and a zero Reserved field. The set's size checks that the
// rows hold 101 distinct ids. The first row is id 5 and the last is 217 even though 228 is
// present, so the rows are not in ascending id order.
TEST(CountryTable, HasOneHundredAndOneDistinctRowsWithZeroThirdColumn) {
  const CountryRow* rows = GetCountryTable();
  std::set<int> ids;
  for (int i = 0; i < kCountryCount; ++i) {
    ids.insert(rows[i].CountryId);
    EXPECT_EQ(rows[i].Reserved, 0);
    EXPECT_FALSE(std::string(rows[i].Name).empty());
  }
  EXPECT_EQ(ids.size(), 101u);
  EXPECT_EQ(rows[0].CountryId, 5);
  EXPECT_EQ(rows[kCountryCount - 1].CountryId, 217);
}
