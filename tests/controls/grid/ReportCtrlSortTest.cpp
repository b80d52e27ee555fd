// Sorting and grouping: the comparator, the relative date labels, stable
// two-key sorting, group rows, the group tree.
#include <gtest/gtest.h>

#include <string>
#include "controls/grid/GridCompare.h"
#include "controls/grid/RelativeDate.h"
#include "tests/controls/grid/GridTestHost.h"

namespace {
class GridSortTest : public GridTest {};

// OrderItems gives item indices in their current display order, and CellText reads the column for
// each one.
std::vector<std::string> ColumnInOrder(TestGrid& grid, int column) {
  std::vector<std::string> v;
  for (int item : grid.OrderItems()) v.push_back(CellText(grid, item, column));
  return v;
}
}  // namespace

TEST(GridCompare, TextRuleTable) {
  // expected is the result of CompareCellTexts: -1, 0 or 1.
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"Item 9", "Item 10", -1}, {"Item 10", "Item 9", 1},   {"A2", "B10", -1},       {"B10", "A2", 1},
      {"Lot 5a", "Lot 5b", -1},  {"apple", "APPLE", 0},      {"apple", "banana", -1}, {"", "x", -1},
      {"x9", "x10", -1},         {"x10", "X5", -1},          {"X5", "x9", -1},        {"7", "12", -1},
      {"12", "12", 0},           {"99999999999999", "1", 1},  // saturated, never overflows
  };
  // Digits compare by value ("Item 9" < "Item 10"), letter case is ignored ("apple" equals
  // "APPLE"), and an empty text comes first. The rows x9 < x10, x10 < X5 and X5 < x9 form a cycle,
  // so the rule is not transitive once case differs.
  for (const Case& c : cases) EXPECT_EQ(CompareCellTexts(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(RelativeDate, LabelsForAFixedWednesday) {
  DATE now = MakeOleDate(2026, 6, 17, 12, 0, 0);  // Wednesday 17 June 2026, noon
  // Each date has a fine label (third argument true) and a coarse one (false). The coarse set
  // merges the earlier and later parts of the week, month and year into This Week, This Month and
  // This year.
  struct Case {
    DATE date;
    const char* fine;
    const char* coarse;
  } cases[] = {
      {now, "Today", "Today"},
      {MakeOleDate(2026, 6, 17, 12, 0, 1), "Today", "Today"},
      {MakeOleDate(2026, 6, 17, 23, 59, 59), "Today", "Today"},
      {MakeOleDate(2026, 6, 17, 0, 0, 0), "Today", "Today"},
      {MakeOleDate(2026, 6, 18, 9), "Tomorrow", "Tomorrow"},
      {MakeOleDate(2026, 6, 20, 9), "Later this week", "This Week"},
      {MakeOleDate(2026, 6, 21, 9), "Next week", "Next week"},
      {MakeOleDate(2026, 6, 29, 9), "Later this Month", "This Month"},
      {MakeOleDate(2026, 7, 15), "Next Month", "Next Month"},
      {MakeOleDate(2026, 9, 1), "Later this year", "This year"},
      {MakeOleDate(2027, 3, 1), "Next year", "Next year"},
      {MakeOleDate(2028, 1, 1), "Later", "Later"},
      {MakeOleDate(2026, 6, 16, 8), "Yesterday", "Yesterday"},
      {MakeOleDate(2026, 6, 14, 8), "Earlier this week", "This Week"},
      {MakeOleDate(2026, 6, 8), "Last Week", "Last Week"},
      {MakeOleDate(2026, 6, 2), "Earlier this Month", "This Month"},
      {MakeOleDate(2026, 5, 3), "Last month", "Last month"},
      {MakeOleDate(2026, 2, 3), "Last Year", "Last Year"},  // as the table has it
      {MakeOleDate(2025, 1, 1), "Last Year", "Last Year"},
      {MakeOleDate(2024, 12, 31), "Earlier", "Earlier"},
  };
  // Both granularities are checked for every date, and the streamed DATE value names a failing
  // case.
  for (const Case& c : cases) {
    EXPECT_STREQ(GetRelativeDateGroup(c.date, now, true), c.fine) << c.date;
    EXPECT_STREQ(GetRelativeDateGroup(c.date, now, false), c.coarse) << c.date;
  }
  // A DATE far outside any calendar range gets an empty label instead of a group.
  EXPECT_STREQ(GetRelativeDateGroup(1e300, now, true), "");
}

TEST(RelativeDate, LabelsInJanuary) {
  DATE now = MakeOleDate(2027, 1, 13, 10);  // Wednesday 13 January 2027
  // Seen from January, the month before lies in the previous year and still counts as last month.
  // Earlier months of that year are Last Year, and the year before that is Earlier.
  EXPECT_STREQ(GetRelativeDateGroup(MakeOleDate(2026, 12, 5), now, true), "Last month");
  EXPECT_STREQ(GetRelativeDateGroup(MakeOleDate(2026, 11, 30), now, true), "Last Year");
  EXPECT_STREQ(GetRelativeDateGroup(MakeOleDate(2026, 1, 1), now, true), "Last Year");
  EXPECT_STREQ(GetRelativeDateGroup(MakeOleDate(2025, 12, 31), now, true), "Earlier");
  EXPECT_STREQ(GetRelativeDateGroup(MakeOleDate(2027, 2, 2), now, false), "Next Month");
  // IsSameDateGroup is true only when both dates get the same fine label. Two dates in last month
  // match; one in last month and one in the current month do not.
  EXPECT_TRUE(IsSameDateGroup(MakeOleDate(2026, 12, 5), MakeOleDate(2026, 12, 28), now, true));
  EXPECT_FALSE(IsSameDateGroup(MakeOleDate(2026, 12, 5), MakeOleDate(2027, 1, 2), now, true));
  // An out-of-range date matches nothing, not even itself.
  EXPECT_FALSE(IsSameDateGroup(1e300, 1e300, now, true));
}

TEST(RelativeDate, ParsesDateTextsUnderTheUserLocale) {
  DATE d = 0;
  // A year-month-day text with a time parses, and the result is stored through the pointer; a
  // non-date text and an empty string both return false.
  ASSERT_TRUE(ParseGridDate("2026-06-17 12:30:00", &d));
  EXPECT_NEAR(d, MakeOleDate(2026, 6, 17, 12, 30, 0), 1e-6);
  EXPECT_FALSE(ParseGridDate("not a date", &d));
  EXPECT_FALSE(ParseGridDate("", &d));
}

TEST_F(GridSortTest, ComparatorUsesImagesForEmptyTextsAndBytesForUnparsableDates) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 1);
  // Column 1 is defined as a captioned date column, so its texts compare as dates when they parse.
  GridColumnDesc d;
  d.format = HDF_LEFT | GCF_CAPTION | GCF_DATE;
  grid.DefineColumn(1, d);
  for (int i = 0; i < 4; ++i) grid.InsertItem(0);
  auto set = [&](int item, int column, UINT mask, int image, int image2, const char* text) {
    auto info = std::make_unique<CGridItemInfo>();
    info->item = item;
    info->subitem = column;
    info->mask = mask;
    info->image = image;
    info->image2 = image2;
    info->SetText(text);
    grid.SetItem(*info);
  };
  set(0, 0, GIF_IMAGE, 5, -1, "");
  set(1, 0, GIF_IMAGE, 2, -1, "");
  set(2, 0, GIF_IMAGE | GIF_IMAGE2, 9, 1, "");
  set(3, 0, GIF_IMAGE | GIF_IMAGE2, 0, 3, "");
  // With empty texts, column 0 compares the images: item 0 has image 5 and item 1 has image 2,
  // giving 1.
  EXPECT_EQ(grid.CompareItems(0, 0, 1, 0, false), 1);
  // The result follows the second images (1 < 3), not the first images (9 > 0).
  EXPECT_EQ(grid.CompareItems(2, 0, 3, 0, false), -1);  // second images decide
  set(0, 1, GIF_TEXT, -1, -1, "2026-01-02");
  set(1, 1, GIF_TEXT, -1, -1, "2025-12-30");
  set(2, 1, GIF_TEXT, -1, -1, "zzz");
  set(3, 1, GIF_TEXT, -1, -1, "Zzz");
  EXPECT_EQ(grid.CompareItems(0, 1, 1, 1, false), 1);   // as dates
  // "zzz" does not parse as a date, so the pair falls back to comparing bytes.
  EXPECT_EQ(grid.CompareItems(0, 1, 2, 1, false), -1);  // byte-wise: '2' < 'z'
  // In byte order 'z' is above 'Z', unlike CompareCellTexts, which treats case as equal.
  EXPECT_EQ(grid.CompareItems(2, 1, 3, 1, false), 1);   // byte-wise, case-sensitive
}

TEST_F(GridSortTest, SortingIsStableAndInsideEqualArrangedValuesKeepsTheFirstKey) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 3);
  // Items alternate between groups b and a, and each group gets the keys 1, 2 and 3 once.
  const char* group[] = {"b", "a", "b", "a", "b", "a"};
  const char* key[] = {"3", "2", "1", "1", "2", "3"};
  for (int i = 0; i < 6; ++i) {
    int item = grid.InsertItem(i);
    grid.SetItemText(item, 0, key[i]);
    grid.SetItemText(item, 1, group[i]);
    grid.SetItemText(item, 2, "same");
  }
  // All equal: the order stays as inserted, either direction.
  EXPECT_EQ(grid.SortItems(2, true), 1);
  // SortItems returns 1 when it sorts. Every value in column 2 is "same", so a stable sort keeps
  // insertion order in both directions.
  EXPECT_EQ(grid.OrderItems(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(grid.SortItems(2, false), 1);
  EXPECT_EQ(grid.OrderItems(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // Arranging by column 1 makes it the leading key, and the SortItems call that follows orders
  // only inside each group.
  grid.SetArrangedBy(1, 1);
  EXPECT_EQ(grid.SortItems(0, true), 1);
  EXPECT_EQ(ColumnInOrder(grid, 1), (std::vector<std::string>{"a", "a", "a", "b", "b", "b"}));
  EXPECT_EQ(ColumnInOrder(grid, 0), (std::vector<std::string>{"1", "2", "3", "1", "2", "3"}));
  EXPECT_EQ(grid.SortItems(0, false), 1);
  // Descending reverses the order inside each group but keeps group a ahead of b.
  EXPECT_EQ(ColumnInOrder(grid, 0), (std::vector<std::string>{"3", "2", "1", "3", "2", "1"}));
}

TEST_F(GridSortTest, ANonTransitiveComparatorStillEndsInsideTheRange) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 1);
  const char* cycle[] = {"x9", "x10", "X5"};
  for (int i = 0; i < 300; ++i) {
    int item = grid.InsertItem(i);
    // (i * 7) % 3 equals i % 3, so the three texts repeat in turn and each is used 100 times.
    grid.SetItemText(item, 0, cycle[(i * 7) % 3]);
  }
  // The three texts form a cycle under CompareCellTexts, so no true order exists. The test
  // requires only that each sort finishes and keeps every item exactly once.
  EXPECT_EQ(grid.SortItems(0, true), 1);
  // Both directions of the quick sort run over the whole range as well.
  grid.QuickSortRange(0, 0, 299, true);
  grid.QuickSortRange(0, 0, 299, false);
  std::vector<int> order = grid.OrderItems();
  std::sort(order.begin(), order.end());
  for (int i = 0; i < 300; ++i) ASSERT_EQ(order[i], i);  // a permutation: nothing lost or doubled
}

TEST_F(GridSortTest, QuickSortOrdersLikeTheMergeSortForAConsistentKey) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 1);
  for (int i = 0; i < 200; ++i) {
    char text[16];
    // (i * 37) % 101 scatters the numbers, for example i = 3 gives 111 % 101 = 10, and values
    // repeat past i = 100.
    wsprintfA(text, "Item %d", (i * 37) % 101);
    grid.SetItemText(grid.InsertItem(i), 0, text);
  }
  grid.QuickSortRange(0, 0, 199, true);
  std::vector<std::string> v = ColumnInOrder(grid, 0);
  // Only neighbouring pairs are checked; duplicate texts compare 0, which is allowed.
  for (size_t i = 1; i < v.size(); ++i) EXPECT_LE(CompareCellTexts(v[i - 1].c_str(), v[i].c_str()), 0) << i;
}

TEST_F(GridSortTest, OnDemandGridsAreNotSorted) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, GS_ONDEMAND));
  AddColumns(grid, 2);
  // An on-demand grid gets a count instead of stored rows. SortItems returns 0 on it, and
  // arranging is ignored, so GetArrangedBy stays -1.
  grid.SetItemCount(20, true);
  EXPECT_EQ(grid.SortItems(0, true), 0);
  grid.SetArrangedBy(1, 1);
  int dir = 0;
  EXPECT_EQ(grid.GetArrangedBy(&dir), -1);
}

TEST_F(GridSortTest, ArrangedByColumnMarksGroupStartsAndCollapsingHidesMembers) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 2);
  const char* group[] = {"x", "y", "x", "y", "x"};
  for (int i = 0; i < 5; ++i) {
    int item = grid.InsertItem(i);
    grid.SetItemText(item, 0, std::to_string(i).c_str());
    grid.SetItemText(item, 1, group[i]);
  }
  int h = grid.GetRowHeight();
  grid.SetArrangedBy(1, 1);
  int dir = 0;
  EXPECT_EQ(grid.GetArrangedBy(&dir), 1);
  EXPECT_EQ(dir, 1);
  // Arranging adds one pixel to the row height; the pixel is removed again when arranging ends.
  EXPECT_EQ(grid.GetRowHeight(), h + 1);
  EXPECT_EQ(grid.ColumnToPosition(1), -1);  // taken out of the header
  char caption[32];
  grid.GetSortOrderCaption(caption, sizeof(caption));
  // Direction 1 gives this caption.
  EXPECT_STREQ(caption, "Lowest on Top");
  EXPECT_EQ(ColumnInOrder(grid, 1), (std::vector<std::string>{"x", "x", "x", "y", "y"}));
  // All five rows still show: group starts are marked on existing lines, and no extra lines are
  // inserted.
  EXPECT_EQ(grid.GetLineCount(), 5);
  // A click on the first group's button collapses it: its two members hide.
  EXPECT_NE(grid.GetCategoryBar(), nullptr);
  int y = grid.GetRowsTop() + 3;
  ::SendMessageA(grid.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(4, y));
  EXPECT_EQ(grid.GetLineCount(), 3);
  EXPECT_EQ(grid.LineToItem(1), grid.OrderItems()[3]);
  ::SendMessageA(grid.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(4, y));
  // The same click again expands the group.
  EXPECT_EQ(grid.GetLineCount(), 5);
  // None again: the column comes back where it stood.
  grid.SetArrangedBy(-1, 1);
  EXPECT_EQ(grid.ColumnToPosition(1), 1);
  EXPECT_EQ(grid.GetRowHeight(), h);
  grid.GetSortOrderCaption(caption, sizeof(caption));
  EXPECT_STREQ(caption, "");
}

TEST_F(GridSortTest, DateColumnCaptionsAndCategoryInfo) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 1);
  GridColumnDesc d;
  d.format = HDF_LEFT | GCF_CAPTION | GCF_DATE | GCF_HEADERIMAGE;
  d.caption = "Ends";
  d.image = 4;
  grid.DefineColumn(1, d);
  grid.ShowColumn(1, 1, 0, false);
  AddRows(grid, {"a"});
  char caption[32];
  int image = 0;
  // Passing -1 describes the None entry and returns 1. The date column with a header image returns
  // 3 and fills caption and image from its definition.
  EXPECT_EQ(grid.GetCategoryInfo(-1, &image, caption, sizeof(caption)), 1);
  EXPECT_STREQ(caption, "None");
  EXPECT_EQ(grid.GetCategoryInfo(1, &image, caption, sizeof(caption)), 3);
  EXPECT_STREQ(caption, "Ends");
  EXPECT_EQ(image, 4);
  grid.SetArrangedBy(1, 0);
  grid.GetSortOrderCaption(caption, sizeof(caption));
  EXPECT_STREQ(caption, "Latest on Top");
  EXPECT_EQ(grid.GetCategoryInfo(1, &image, caption, sizeof(caption)), 3);  // hidden but arranged by
  grid.SetArrangedBy(-1, 0);
  grid.HideColumn(1, false);
  // Hidden and no longer arranged by, the column is not offered: the result is -1 and caption and
  // image keep their earlier values.
  EXPECT_EQ(grid.GetCategoryInfo(1, &image, caption, sizeof(caption)), -1);
  EXPECT_STREQ(caption, "Ends") << "a column that is not offered fills nothing";
  EXPECT_EQ(image, 4);
  // The struct form behaves the same way: for a column that is not offered, flags and caption are
  // left as they were.
  CategoryInfo info;
  info.column = 1;
  info.flags = 7;
  ::lstrcpynA(info.caption, "kept", sizeof(info.caption));
  EXPECT_EQ(grid.GetCategoryInfo(&info), -1);
  EXPECT_EQ(info.flags, 7);
  EXPECT_STREQ(info.caption, "kept");
  EXPECT_EQ(grid.GetCategoryInfo(5, &image, caption, sizeof(caption)), -1) << "no such column";
  EXPECT_STREQ(caption, "Ends");
}

TEST_F(GridSortTest, GroupTreeKeepsEqualKeysInOrderAndCollapsingHidesChildren) {
  TestGrid grid;
  // Under GS_GROUPED, the second argument of InsertItem names the parent, so rows form a tree.
  ASSERT_TRUE(grid.CreateIn(host, GS_GROUPED));
  AddColumns(grid, 2);
  int a = grid.InsertItem(0);
  grid.SetItemText(a, 0, "b-parent");
  int b = grid.InsertItem(1);
  grid.SetItemText(b, 0, "a-parent");
  int kids[4];
  const char* keys[] = {"k", "k", "j", "k"};
  for (int i = 0; i < 4; ++i) {
    // Four children go under "b-parent", and column 1 records their insertion order.
    kids[i] = grid.InsertItem(10 + i, a);
    grid.SetItemText(kids[i], 0, keys[i]);
    grid.SetItemText(kids[i], 1, std::to_string(i).c_str());
  }
  // Six lines: two parents plus four children under an expanded parent.
  EXPECT_EQ(grid.GetLineCount(), 6);
  EXPECT_EQ(grid.SortItems(0, true), 1);
  // Parents sort among themselves and children among their siblings. The three "k" children keep
  // insertion order 0, 1, 3.
  EXPECT_EQ(ColumnInOrder(grid, 0), (std::vector<std::string>{"a-parent", "b-parent", "j", "k", "k", "k"}));
  EXPECT_EQ(ColumnInOrder(grid, 1), (std::vector<std::string>{"", "", "2", "0", "1", "3"}));
  EXPECT_EQ(grid.SortItems(0, false), 1);
  // Descending puts "b-parent" first with children k, k, k, j; equal keys still keep 0, 1, 3
  // rather than reversing.
  EXPECT_EQ(ColumnInOrder(grid, 1), (std::vector<std::string>{"", "0", "1", "3", "2", ""}));
  grid.SelectItem(kids[1], false, false);
  // Here state 0 collapses and state 2 expands; 5 is refused with false.
  EXPECT_TRUE(grid.SetGroupExpanded(a, 0));
  EXPECT_EQ(grid.GetLineCount(), 2);
  // The selected child is hidden by the collapse, so the focus row moves to its parent.
  EXPECT_EQ(grid.PosToItem(grid.GetFocusRow()), a);  // the focus went to the parent
  EXPECT_TRUE(grid.SetGroupExpanded(a, 2));
  EXPECT_EQ(grid.GetLineCount(), 6);
  EXPECT_FALSE(grid.SetGroupExpanded(a, 5));
}
