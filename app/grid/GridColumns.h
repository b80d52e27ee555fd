// The auction grid's column table and its column sets. The table lists the
// 28 columns the grid can show (id, caption, default width, alignment). A
// CGridColumnSet keeps, for each of the four view modes, which columns are
// shown, in which order, how wide and whether bold; one global set
// (GetGridColumnSet) is loaded and saved with the settings object (it is one
// of its options objects) in the registry profile, section "Views\Grid".
// User-interface thread only.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "base/LockableList.h"

struct GridColumnDef {
  int Id;
  const char* Name;  // null in the terminating row
  int Width;
  int Align;  // 0 left, 1 right, 2 centre
};

enum GridColumnId : int {
  kColPicture = 0,
  kColItemNumber = 1,
  kColFlag = 2,
  kColTitle = 3,
  kColMaxBid = 4,
  kColHighBid = 5,
  kColShipping = 6,
  kColBids = 7,
  kColQuantity = 8,
  kColBuyItNow = 9,
  kColPayPal = 10,
  kColTimeLeft = 11,
  kColTimeToBid = 12,
  kColEndDate = 13,
  kColSeller = 14,
  kColHighBidder = 15,
  kColBidGroup = 16,
  kColNotes = 17,
  kColTotal = 18,
  kColLocation = 19,
  kColShipsTo = 20,
  kColItemCost = 21,
  kColEbayFees = 22,
  kColProfit = 23,
  kColSnipeId = 24,
  kColAddedTime = 25,
  kColSold = 26,
  kColStartPrice = 27,
};
constexpr int kGridColumnCount = 28;
constexpr int kViewModeCount = 4;

// The table with its terminating row.
const GridColumnDef* GetColumnDefTable();
// 29: the rows with the terminator.
int GetColumnDefCount();
// The row of a column id among the 28; null for any other id.
const GridColumnDef* FindColumnDef(int id);

// "%s#%d" (stem, position) for mode 0, "%02d%s#%d" (mode, stem, position)
// for modes 1 to 3. Returns the buffer.
char* FormatColumnKey(char* buffer, size_t size, int mode, const char* stem, int position);

// One column of a mode (or of the master list).
class CGridColumn : public CObject {
public:
  explicit CGridColumn(const GridColumnDef* def) : Def(def) {}
  int Id() const { return Def->Id; }

  int Width = 0;
  int Visible = 1;
  int Bold = 0;
  const GridColumnDef* Def;
  int Working = 0;  // the column dialog's and the header take-over's visible flag
};

// A header item as the take-over reads it: column id and width.
struct HeaderColumn {
  int Id;
  int Width;
};

// Where the set keeps its values: the registry profile for the lists and
// "ViewMode", the INI store for "PictureView". Tests put maps behind them.
struct GridColumnStore {
  std::function<int(const char* section, const char* key, int defaultValue)> ReadProfile;
  std::function<bool(const char* section, const char* key, int value)> WriteProfile;
  std::function<int(const char* section, const char* key, int defaultValue)> ReadIni;
};
// The program's stores: the application object's registry profile (reads
// give their defaults while there is none) and the INI store.
GridColumnStore DefaultGridColumnStore();

class CGridColumnSet : public CLockableList {
public:
  static constexpr const char* kSection = "Views\\Grid";
  // Widths beyond this (or below 0) are taken as damaged.
  static constexpr int kMaxStoredWidth = 4000;

  // Master list and the four default lists, mode 0.
  CGridColumnSet();
  ~CGridColumnSet() override;

  // The settings object's options slots.
  int LoadOptions() override {
    LoadColumnSet();
    return 1;
  }
  int SaveOptions() override {
    SaveColumnSet();
    return 1;
  }

  void LoadColumnSet();
  void SaveColumnSet();
  // Builds the master list and the default lists of the four modes anew.
  void BuildDefaults();
  void LoadViewColumns(int mode);
  void SaveViewColumns(int mode);
  // Sets the current mode (0 for one outside 0-3) and copies each entry's
  // bold flag onto the master entry of its column.
  void ApplyViewMode(int mode);
  int GetViewMode() const { return m_mode; }

  CGridColumn* FindModeColumn(int id, int mode) const;
  CGridColumn* FindCurrentColumn(int id) const { return FindModeColumn(id, m_mode); }
  CGridColumn* GetMasterColumn(int index) const;
  CGridColumn* FindMasterColumn(int id) const;
  // Visible entries before entry in the current mode's list; -1 when absent.
  int GetVisiblePosition(const CGridColumn* entry) const;
  // The user's header layout becomes the current mode's list: the header's
  // columns in its order and widths, visible; the others hidden at their
  // old index.
  void StoreHeaderLayout(const std::vector<HeaderColumn>& header);

  CObjectList& ModeList(int mode) { return m_modes[ClampMode(mode)]; }
  const CObjectList& ModeList(int mode) const { return m_modes[ClampMode(mode)]; }
  CObjectList& CurrentList() { return ModeList(m_mode); }
  // The mode's list replaced by entries (taken over; the old ones deleted
  // unless they are among the new).
  void ReplaceModeList(int mode, std::vector<CGridColumn*> entries);

  static int ClampMode(int mode) { return mode >= 0 && mode < kViewModeCount ? mode : 0; }

  int PictureView = 0;
  GridColumnStore Store;

private:
  CObjectList m_modes[kViewModeCount];
  int m_mode = 0;
};

// The program's set; registered with the settings object on first use.
CGridColumnSet& GetGridColumnSet();
