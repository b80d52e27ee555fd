// The column sets: the table, the default lists of the four modes, key
// names, loading with damaged values, the header take-over and a save and
// load round trip through a store of maps.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/grid/GridColumns.h"

namespace {

// A registry profile and INI store in memory.
struct MapStore {
  // Both maps key entries as "section|key"; reads fall back to the given default when a key is
  // absent.
  std::map<std::string, int> profile, ini;
  GridColumnStore Store() {
    GridColumnStore s;
    s.ReadProfile = [this](const char* section, const char* key, int def) {
      auto it = profile.find(std::string(section) + "|" + key);
      return it != profile.end() ? it->second : def;
    };
    s.WriteProfile = [this](const char* section, const char* key, int value) {
      profile[std::string(section) + "|" + key] = value;
      // Writes always report success, so a save never fails here.
      return true;
    };
    // ReadIni reads a separate map that these tests leave empty, so every INI read gives its
    // default.
    s.ReadIni = [this](const char* section, const char* key, int def) {
      auto it = ini.find(std::string(section) + "|" + key);
      return it != ini.end() ? it->second : def;
    };
    return s;
  }
  void Put(int mode, const char* stem, int position, int value) {
    char key[48];
    // Builds the key the set reads: section "Views\\Grid", then the key from FormatColumnKey, such
    // as "02GrdColumn#5" for mode 2, position 5.
    profile[std::string("Views\\Grid|") + FormatColumnKey(key, sizeof(key), mode, stem, position)] = value;
  }
};

std::vector<int> Ids(const CObjectList& list) {
  std::vector<int> ids;
  for (CObject* o : list) ids.push_back(static_cast<CGridColumn*>(o)->Id());
  return ids;
}

std::vector<int> VisibleIds(const CObjectList& list) {
  std::vector<int> ids;
  for (CObject* o : list)
    if (static_cast<CGridColumn*>(o)->Visible) ids.push_back(static_cast<CGridColumn*>(o)->Id());
  return ids;
}

// The ids 0 to kGridColumnCount - 1, in the order of the column table.
std::vector<int> TableOrder() {
  std::vector<int> ids;
  for (int i = 0; i < kGridColumnCount; ++i) ids.push_back(i);
  return ids;
}

void Load(CGridColumnSet& set, MapStore& store) {
  // The store is installed before loading, since LoadColumnSet reads through it.
  set.Store = store.Store();
  set.LoadColumnSet();
}

}  // namespace

TEST(GridColumnTable, HasTwentyEightColumnsAndATerminator) {
  // 29 entries: 28 columns with ids 0 to 27, plus a terminator whose Name is null; FindColumnDef
  // gives null for 28 and for -1.
  EXPECT_EQ(GetColumnDefCount(), 29);
  EXPECT_EQ(GetColumnDefTable()[28].Name, nullptr);
  ASSERT_NE(FindColumnDef(3), nullptr);
  EXPECT_STREQ(FindColumnDef(3)->Name, "Item Description");
  EXPECT_EQ(FindColumnDef(3)->Width, 250);
  EXPECT_STREQ(FindColumnDef(27)->Name, "Start Price");
  EXPECT_EQ(FindColumnDef(28), nullptr);
  EXPECT_EQ(FindColumnDef(-1), nullptr);
}

TEST(GridColumnKeys, ModeZeroHasNoPrefixAndOtherModesTwoDigits) {
  char key[48];
  // A key is an optional two-digit mode, the stem, '#' and the position: mode 2, position 5 gives
  // "02GrdColSize#5", and mode 0 drops the prefix.
  EXPECT_STREQ(FormatColumnKey(key, sizeof(key), 2, "GrdColSize", 5), "02GrdColSize#5");
  EXPECT_STREQ(FormatColumnKey(key, sizeof(key), 0, "GrdColSize", 5), "GrdColSize#5");
  EXPECT_STREQ(FormatColumnKey(key, sizeof(key), 3, "GrdColBold", 27), "03GrdColBold#27");
  EXPECT_STREQ(FormatColumnKey(key, sizeof(key), 1, "GrdColumn", 0), "01GrdColumn#0");
}

TEST(GridColumnSets, DefaultListsOfTheFourModes) {
  MapStore store;
  CGridColumnSet set;
  Load(set, store);
  struct Case {
    int mode;
    std::vector<int> visible;
  };
  std::vector<int> everyButPicture = TableOrder();
  // Removes id 0, the hidden "Picture" column.
  everyButPicture.erase(everyButPicture.begin());
  const Case cases[] = {
      {0, everyButPicture},
      // Nothing stored: the presets stand in table order, not preset order.
      {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 14, 15}},
      {2, {0, 1, 2, 3, 5, 7, 11, 15, 21, 22, 23}},
      {3, everyButPicture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Every mode holds all 28 columns in table order; only which ones are visible differs, and
    // each width is its definition's width.
    EXPECT_EQ(Ids(set.ModeList(c.mode)), TableOrder());
    EXPECT_EQ(VisibleIds(set.ModeList(c.mode)), c.visible);
    for (CObject* o : set.ModeList(c.mode)) {
      auto* entry = static_cast<CGridColumn*>(o);
      EXPECT_EQ(entry->Width, entry->Def->Width);
    }
  }
  // With no stored ViewMode the set starts in mode 0.
  EXPECT_EQ(set.GetViewMode(), 0);
}

TEST(GridColumnSets, BeforeLoadingModeOneHoldsItsPresetOrder) {
  CGridColumnSet set;
  const std::vector<int> ids = Ids(set.ModeList(1));
  ASSERT_EQ(ids.size(), 28u);
  // Before loading, mode 1 holds 10, 11 and 14 in the order 11, 14, 10; a load with nothing stored
  // puts them back in table order.
  const std::vector<int> preset = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 14, 10, 15};
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 13), preset);
}

TEST(GridColumnSets, AStoredListWithADuplicateOrUnknownIdIsIgnoredAsAWhole) {
  for (int bad : {3, 99, -1}) {
    SCOPED_TRACE(bad);
    MapStore store;
    // Position 0 names column 5 and position 1 hides it: a valid list would
    // start 5, 1, ...
    store.Put(2, "GrdColumn", 0, 5);
    store.Put(2, "GrdColumn", 5, 0);
    store.Put(2, "GrdColSize", 0, 222);
    // With 3, position 7 names column 5 a second time; with 99 or -1 it names no column; either
    // way the whole stored list is dropped.
    store.Put(2, "GrdColumn", 7, bad == 3 ? 5 : bad);  // a second 5, or an unknown id
    CGridColumnSet set;
    const std::vector<int> built = Ids(set.ModeList(2));  // preset first
    Load(set, store);
    // The list keeps the order it had before loading, and the width 222 stored for position 0 is
    // not taken.
    EXPECT_EQ(Ids(set.ModeList(2)), built);
    EXPECT_EQ(set.FindModeColumn(5, 2)->Width, 60);
  }
}

TEST(GridColumnSets, AValidStoredListIsTaken) {
  MapStore store;
  store.Put(2, "GrdColumn", 0, 5);
  // Positions 0 and 5 exchange columns 0 and 5, which makes a valid list.
  store.Put(2, "GrdColumn", 5, 0);
  store.Put(2, "GrdColSize", 0, 222);
  store.Put(2, "GrdColUse", 1, 0);
  store.Put(2, "GrdColBold", 0, 1);
  CGridColumnSet set;
  Load(set, store);
  std::vector<int> expected = TableOrder();
  std::swap(expected[0], expected[5]);
  EXPECT_EQ(Ids(set.ModeList(2)), expected);
  // Width, use and bold are stored by position: size and bold at position 0 go to column 5, and
  // use 0 at position 1 hides column 1.
  EXPECT_EQ(set.FindModeColumn(5, 2)->Width, 222);
  EXPECT_EQ(set.FindModeColumn(5, 2)->Bold, 1);
  EXPECT_EQ(set.FindModeColumn(1, 2)->Visible, 0);
}

TEST(GridColumnSets, DamagedWidthsAndAModeOutOfRangeFallBack) {
  MapStore store;
  // Widths -40 and 1000000 are out of range and fall back, column 3 to its table width 250, while
  // 90 is taken as stored.
  store.Put(0, "GrdColSize", 3, -40);
  store.Put(0, "GrdColSize", 4, 1000000);
  store.Put(0, "GrdColSize", 6, 90);
  // View mode 7 lies outside the four modes and gives mode 0; so does -2 on a second load into the
  // same set.
  store.profile["Views\\Grid|ViewMode"] = 7;
  CGridColumnSet set;
  Load(set, store);
  EXPECT_EQ(set.GetViewMode(), 0);
  EXPECT_EQ(set.FindModeColumn(3, 0)->Width, 250);
  EXPECT_EQ(set.FindModeColumn(4, 0)->Width, 50);
  EXPECT_EQ(set.FindModeColumn(6, 0)->Width, 90);
  store.profile["Views\\Grid|ViewMode"] = -2;
  Load(set, store);
  EXPECT_EQ(set.GetViewMode(), 0);
}

TEST(GridColumnSets, SaveThenLoadGivesTheSameFourLists) {
  MapStore store;
  CGridColumnSet first;
  Load(first, store);
  // Change every mode a little: order, widths, visibility, bold.
  for (int mode = 0; mode < kViewModeCount; ++mode) {
    first.ApplyViewMode(mode);
    // Column 7's width 41 + mode differs in each mode, so any mix-up between modes shows after the
    // load.
    std::vector<HeaderColumn> header = {{7, 41 + mode}, {3, 300}, {1, 90}};
    first.StoreHeaderLayout(header);
    // Column 3 is bold only in the odd modes 1 and 3.
    first.FindModeColumn(3, mode)->Bold = mode & 1;
  }
  first.ApplyViewMode(2);
  // Saved with mode 2 current, so the load must come back in mode 2.
  first.SaveColumnSet();
  CGridColumnSet second;
  Load(second, store);
  EXPECT_EQ(second.GetViewMode(), 2);
  for (int mode = 0; mode < kViewModeCount; ++mode) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(Ids(second.ModeList(mode)), Ids(first.ModeList(mode)));
    for (int i = 0; i < kGridColumnCount; ++i) {
      auto* a = static_cast<CGridColumn*>(first.ModeList(mode).GetAt(i));
      auto* b = static_cast<CGridColumn*>(second.ModeList(mode).GetAt(i));
      EXPECT_EQ(a->Width, b->Width);
      EXPECT_EQ(a->Visible, b->Visible);
      EXPECT_EQ(a->Bold, b->Bold);
    }
  }
  // The mode's bold flags reach the master list.
  EXPECT_EQ(second.FindMasterColumn(3)->Bold, 0);
}

TEST(GridColumnSets, HeaderTakeOverKeepsHiddenEntriesAtTheirOldIndex) {
  CGridColumnSet set;
  set.ApplyViewMode(0);
  // The user dragged "High Bid" before "Item #" and dropped most columns.
  std::vector<HeaderColumn> header = {{5, 70}, {1, 110}, {3, 260}, {8, 35}};
  // Only columns 5, 1, 3 and 8 stay visible, in header order and with the widths given.
  set.StoreHeaderLayout(header);
  const std::vector<int> ids = Ids(set.CurrentList());
  ASSERT_EQ(ids.size(), 28u);
  // Hidden "Picture" stays at index 0, hidden "Flag" at 2, "My Bid" at 4 ...
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[2], 2);
  EXPECT_EQ(ids[4], 4);
  EXPECT_EQ(VisibleIds(set.CurrentList()), (std::vector<int>{5, 1, 3, 8}));
  EXPECT_EQ(set.FindCurrentColumn(5)->Width, 70);
  EXPECT_EQ(set.FindCurrentColumn(0)->Visible, 0);
  // The visible position counts the visible entries before an entry: column 3 has 5 and 1 ahead of
  // it, giving 2; hidden column 27, last in the list, has all 4 ahead of it.
  EXPECT_EQ(set.GetVisiblePosition(set.FindCurrentColumn(3)), 2);
  EXPECT_EQ(set.GetVisiblePosition(set.FindCurrentColumn(27)), 4);
}

TEST(GridColumnSets, VisiblePositionAndLookups) {
  CGridColumnSet set;
  set.ApplyViewMode(2);
  // One visible entry comes before column 1 in mode 2's list.
  EXPECT_EQ(set.GetVisiblePosition(set.FindCurrentColumn(1)), 1);
  // An entry of another mode's list is not in the current list and gives -1.
  EXPECT_EQ(set.GetVisiblePosition(set.FindModeColumn(1, 0)), -1);
  // GetMasterColumn takes ids 0 to 27 only, and FindCurrentColumn gives null for an id outside the
  // table.
  EXPECT_EQ(set.GetMasterColumn(28), nullptr);
  EXPECT_EQ(set.GetMasterColumn(-1), nullptr);
  ASSERT_NE(set.GetMasterColumn(27), nullptr);
  EXPECT_EQ(set.GetMasterColumn(27)->Id(), 27);
  EXPECT_EQ(set.FindCurrentColumn(40), nullptr);
}
