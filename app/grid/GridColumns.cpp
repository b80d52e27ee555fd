/*
 * Keeps the grid's column definitions and its per-mode column lists, and moves them to and from
 * the stores. BuildDefaults makes a master list of all columns plus one list per view mode, and
 * each mode list holds its own entry for every column. LoadColumnSet rebuilds those defaults,
 * overlays each mode's stored order, visibility, width and bold flag, then ApplyViewMode picks the
 * mode and copies its bold flags to the master list; SaveColumnSet writes the same keys back. All
 * store access goes through the Store callbacks. LoadViewColumns, StoreHeaderLayout and the column
 * dialog reorder a mode list through ReplaceModeList, which deletes any entries it drops.
 */
#include "app/grid/GridColumns.h"

#include "base/HookCensus.h"
#include <cstdio>
#include <iterator>
#include <unordered_set>

#include "framework/App.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"

namespace {

// Rows are in id order, so row i has Id i, which LoadViewColumns uses as the default id at
// position i. The null-named last row ends the table and lies outside the kGridColumnCount rows
// that are searched.
const GridColumnDef kColumns[] = {
    {0, "Picture", 70, 2},      {1, "Item #", 100, 0},
    {2, "Flag", 18, 0},         {3, "Item Description", 250, 0},
    {4, "My Bid", 50, 1},       {5, "High Bid", 60, 1},
    {6, "Shipping", 60, 1},     {7, "Bids", 30, 1},
    {8, "Qty", 30, 1},          {9, "BuyItNow", 60, 1},
    {10, "PayPal", 18, 0},      {11, "Time Remaining", 80, 1},
    {12, "Time to Bid", 80, 1}, {13, "End Date", 120, 0},
    {14, "Seller", 120, 0},     {15, "High Bidder", 120, 0},
    {16, "Bid Group", 120, 0},  {17, "Notes", 120, 0},
    {18, "Total", 60, 1},       {19, "Location", 120, 0},
    {20, "Ships to", 120, 0},   {21, "Item Cost", 60, 1},
    {22, "eBay Fees", 60, 1},   {23, "Profit/Loss", 60, 1},
    {24, "Snipe id", 60, 0},    {25, "Time added", 80, 0},
    {26, "Sold", 30, 1},        {27, "Start Price", 30, 1},
    {0, nullptr, 0, 0},
};
static_assert(sizeof(kColumns) / sizeof(kColumns[0]) == kGridColumnCount + 1);

// In modes 1 and 2 these columns come first and visible, in this order; all other columns follow
// hidden.
const int kPresetMode1[] = {kColPicture, kColItemNumber, kColFlag,      kColTitle,    kColMaxBid,
                            kColHighBid, kColShipping,   kColBids,      kColQuantity, kColTimeLeft,
                            kColSeller,  kColPayPal,     kColHighBidder};
const int kPresetMode2[] = {kColPicture,  kColItemNumber, kColFlag,     kColTitle,    kColHighBid, kColBids,
                            kColTimeLeft, kColHighBidder, kColItemCost, kColEbayFees, kColProfit};

const char* const kStemColumn = "GrdColumn";
const char* const kStemUse = "GrdColUse";
const char* const kStemSize = "GrdColSize";
const char* const kStemBold = "GrdColBold";

// A new entry takes the definition's default width; Bold and Working start at 0.
CGridColumn* NewEntry(const GridColumnDef* def, int visible) {
  auto* entry = new CGridColumn(def);
  entry->Width = def->Width;
  entry->Visible = visible;
  return entry;
}

int Flag(int value) {
  return value != 0 ? 1 : 0;
}

}  // namespace

const GridColumnDef* GetColumnDefTable() {
  return kColumns;
}

int GetColumnDefCount() {
  return kGridColumnCount + 1;
}

const GridColumnDef* FindColumnDef(int id) {
  for (int i = 0; i < kGridColumnCount; ++i)
    if (kColumns[i].Id == id) return &kColumns[i];
  return nullptr;
}

// For example, mode 2, stem "GrdColUse" and position 3 give "02GrdColUse#3", while mode 0 gives
// "GrdColUse#3". The mode is not clamped here.
char* FormatColumnKey(char* buffer, size_t size, int mode, const char* stem, int position) {
  if (mode == 0)
    std::snprintf(buffer, size, "%s#%d", stem, position);
  else
    std::snprintf(buffer, size, "%02d%s#%d", mode, stem, position);
  return buffer;
}

GridColumnStore DefaultGridColumnStore() {
  GridColumnStore store;
  // Without an application object, reads return the default and writes return false.
  store.ReadProfile = [](const char* section, const char* key, int defaultValue) {
    CWinApp* app = GetApp();
    return app != nullptr ? static_cast<int>(app->GetProfileInt(section, key, defaultValue)) : defaultValue;
  };
  store.WriteProfile = [](const char* section, const char* key, int value) {
    CWinApp* app = GetApp();
    return app != nullptr && app->WriteProfileInt(section, key, value);
  };
  store.ReadIni = [](const char* section, const char* key, int defaultValue) {
    return GetProfileIntEx(section, key, defaultValue);
  };
  return store;
}

CGridColumnSet::CGridColumnSet() : Store(DefaultGridColumnStore()) {
  // The master list and the mode lists own separate CGridColumn objects, so changing a mode entry
  // leaves the master entry as it is.
  SetOwnsObjects(true);
  for (CObjectList& list : m_modes) list.SetOwnsObjects(true);
  BuildDefaults();
}

CGridColumnSet::~CGridColumnSet() = default;

void CGridColumnSet::BuildDefaults() {
  RemoveAll();
  for (int i = 0; i < kGridColumnCount; ++i) Add(NewEntry(&kColumns[i], 1));
  for (int mode = 0; mode < kViewModeCount; ++mode) {
    CObjectList& list = m_modes[mode];
    list.RemoveAll();
    const int* preset = nullptr;
    int presetCount = 0;
    // Modes 0 and 3 have no preset, so all their columns are visible in table order.
    if (mode == 1) {
      preset = kPresetMode1;
      presetCount = static_cast<int>(std::size(kPresetMode1));
    } else if (mode == 2) {
      preset = kPresetMode2;
      presetCount = static_cast<int>(std::size(kPresetMode2));
    }
    for (int i = 0; i < presetCount; ++i) list.Add(NewEntry(FindColumnDef(preset[i]), 1));
    for (int i = 0; i < kGridColumnCount; ++i) {
      if (FindModeColumn(kColumns[i].Id, mode) != nullptr) continue;
      // In modes 0 and 3 the picture column is put first and hidden. In modes 1 and 2 the preset
      // already holds it, so the check above skips it.
      if (kColumns[i].Id == kColPicture)
        list.InsertAt(0, NewEntry(&kColumns[i], 0));
      else
        list.Add(NewEntry(&kColumns[i], preset == nullptr ? 1 : 0));
    }
  }
  m_mode = 0;
}

void CGridColumnSet::LoadColumnSet() {
  // ViewMode is read before BuildDefaults and applied last, after every mode list is loaded.
  // PictureView comes from the INI store and is reduced to 0 or 1.
  const int mode = Store.ReadProfile ? Store.ReadProfile(kSection, "ViewMode", 0) : 0;
  PictureView = Flag(Store.ReadIni ? Store.ReadIni(kSection, "PictureView", 0) : 0);
  BuildDefaults();
  for (int m = 0; m < kViewModeCount; ++m) LoadViewColumns(m);
  ApplyViewMode(mode);
}

void CGridColumnSet::SaveColumnSet() {
  if (Store.WriteProfile) Store.WriteProfile(kSection, "ViewMode", m_mode);
  for (int m = 0; m < kViewModeCount; ++m) SaveViewColumns(m);
}

void CGridColumnSet::LoadViewColumns(int mode) {
  if (!Store.ReadProfile) return;
  CObjectList& list = ModeList(mode);
  struct Loaded {
    CGridColumn* entry;
    int visible, width, bold;
  };
  std::vector<Loaded> loaded;
  std::unordered_set<const CGridColumn*> taken;
  char key[48];
  for (int i = 0; i < list.GetSize(); ++i) {
    // Each position i names a column id and defaults to table row i's id. With nothing stored, the
    // list therefore comes out in table order, and each entry keeps its own visibility, width and
    // bold flag.
    const int defaultId = i < kGridColumnCount ? kColumns[i].Id : -1;
    const int id =
        Store.ReadProfile(kSection, FormatColumnKey(key, sizeof(key), mode, kStemColumn, i), defaultId);
    CGridColumn* entry = FindModeColumn(id, mode);
    // Unknown ids and ids already taken at an earlier position are skipped. Either case leaves
    // loaded shorter than the list, which rejects the whole stored list below.
    if (entry == nullptr || !taken.insert(entry).second) continue;
    Loaded l = {entry, entry->Visible, entry->Width, entry->Bold};
    l.visible =
        Flag(Store.ReadProfile(kSection, FormatColumnKey(key, sizeof(key), mode, kStemUse, i), l.visible));
    const int width =
        Store.ReadProfile(kSection, FormatColumnKey(key, sizeof(key), mode, kStemSize, i), l.width);
    // A damaged width keeps the entry's own; the rest of the list still counts.
    if (width >= 0 && width <= kMaxStoredWidth) l.width = width;
    l.bold = Flag(Store.ReadProfile(kSection, FormatColumnKey(key, sizeof(key), mode, kStemBold, i), l.bold));
    loaded.push_back(l);
  }
  // A list with a duplicated or unknown id is not the user's: the defaults stay.
  if (static_cast<int>(loaded.size()) != list.GetSize()) return;
  std::vector<CGridColumn*> order;
  for (const Loaded& l : loaded) {
    l.entry->Visible = l.visible;
    l.entry->Width = l.width;
    l.entry->Bold = l.bold;
    order.push_back(l.entry);
  }
  // The new order holds the same entries, so ReplaceModeList deletes none.
  ReplaceModeList(mode, std::move(order));
}

// Writes four keys per position; for example, "01GrdColumn#0" holds the id at position 0 of mode
// 1. The length is not stored, because loading reads as many positions as the list has.
void CGridColumnSet::SaveViewColumns(int mode) {
  if (!Store.WriteProfile) return;
  const CObjectList& list = ModeList(mode);
  char key[48];
  for (int i = 0; i < list.GetSize(); ++i) {
    const auto* entry = static_cast<const CGridColumn*>(list.GetAt(i));
    Store.WriteProfile(kSection, FormatColumnKey(key, sizeof(key), mode, kStemColumn, i), entry->Id());
    Store.WriteProfile(kSection, FormatColumnKey(key, sizeof(key), mode, kStemUse, i), entry->Visible);
    Store.WriteProfile(kSection, FormatColumnKey(key, sizeof(key), mode, kStemSize, i), entry->Width);
    Store.WriteProfile(kSection, FormatColumnKey(key, sizeof(key), mode, kStemBold, i), entry->Bold);
  }
}

void CGridColumnSet::ApplyViewMode(int mode) {
  m_mode = ClampMode(mode);
  // The master entries' bold flags follow the current mode, so switching modes needs ApplyViewMode
  // rather than a plain assignment to m_mode.
  for (CObject* object : m_modes[m_mode]) {
    auto* entry = static_cast<CGridColumn*>(object);
    if (CGridColumn* master = FindMasterColumn(entry->Id())) master->Bold = entry->Bold;
  }
}

CGridColumn* CGridColumnSet::FindModeColumn(int id, int mode) const {
  for (CObject* object : ModeList(mode)) {
    auto* entry = static_cast<CGridColumn*>(object);
    if (entry->Id() == id) return entry;
  }
  return nullptr;
}

CGridColumn* CGridColumnSet::GetMasterColumn(int index) const {
  if (index < 0 || index >= GetSize()) return nullptr;
  return static_cast<CGridColumn*>(GetAt(index));
}

CGridColumn* CGridColumnSet::FindMasterColumn(int id) const {
  for (CObject* object : *this) {
    auto* entry = static_cast<CGridColumn*>(object);
    if (entry->Id() == id) return entry;
  }
  return nullptr;
}

// For example, in the list [A hidden, B visible, C], C is at position 1, its index among the shown
// columns.
int CGridColumnSet::GetVisiblePosition(const CGridColumn* entry) const {
  int visible = 0;
  for (CObject* object : ModeList(m_mode)) {
    if (object == entry) return visible;
    if (static_cast<const CGridColumn*>(object)->Visible) ++visible;
  }
  return -1;
}

// Working marks entries already taken from the header, so unknown or repeated header ids are
// ignored and the first occurrence wins.
void CGridColumnSet::StoreHeaderLayout(const std::vector<HeaderColumn>& header) {
  CObjectList& list = CurrentList();
  for (CObject* object : list) static_cast<CGridColumn*>(object)->Working = 0;
  std::vector<CGridColumn*> order;
  for (const HeaderColumn& item : header) {
    CGridColumn* entry = FindCurrentColumn(item.Id);
    if (entry == nullptr || entry->Working) continue;
    entry->Working = 1;
    entry->Width = item.Width;
    order.push_back(entry);
  }
  // Entries missing from the header become hidden and return to their old index if it lies within
  // the new list; otherwise they are appended. For example, the old list [P hidden, A, B] with
  // header [B, A] gives [P, B, A].
  for (int i = 0; i < list.GetSize(); ++i) {
    auto* entry = static_cast<CGridColumn*>(list.GetAt(i));
    entry->Visible = entry->Working;
    if (entry->Working) continue;
    if (i <= static_cast<int>(order.size()))
      order.insert(order.begin() + i, entry);
    else
      order.push_back(entry);
  }
  ReplaceModeList(m_mode, std::move(order));
}

void CGridColumnSet::ReplaceModeList(int mode, std::vector<CGridColumn*> entries) {
  CObjectList& list = ModeList(mode);
  // Entries in the new vector are detached and added again, and any old entry not among them is
  // deleted. The list takes ownership of every pointer in the vector.
  std::unordered_set<const CObject*> kept(entries.begin(), entries.end());
  while (!list.IsEmpty()) {
    CObject* object = list.DetachAt(list.GetSize() - 1);
    if (kept.count(object) == 0) delete object;
  }
  for (CGridColumn* entry : entries) list.Add(entry);
}

CGridColumnSet& GetGridColumnSet() {
  // The settings object is made first, so it outlives the set it holds.
  CAppSettings& settings = GetAppSettings();
  // The set is created and registered with the settings object on the first call only; later calls
  // return the same object.
  static CGridColumnSet* set = [&settings] {
    static CGridColumnSet instance;
    settings.AddOptionsObject(&instance);
    return &instance;
  }();
  return *set;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("GridColumnStore", [](CHookCensus& census) {
  static constexpr char kWhy[] = "the registry profile and the INI store unless a test puts maps behind them";
  // Calling GetGridColumnSet here creates and registers the set if it does not exist yet; the
  // three rows record the callbacks of its Store.
  const GridColumnStore& store = GetGridColumnSet().Store;
  TW_HOOK_ROW(census, "GridColumnStore", store, ReadProfile, LinkSource::kDefault, kWhy);
  TW_HOOK_ROW(census, "GridColumnStore", store, WriteProfile, LinkSource::kDefault, kWhy);
  TW_HOOK_ROW(census, "GridColumnStore", store, ReadIni, LinkSource::kDefault, kWhy);
});
}  // namespace
