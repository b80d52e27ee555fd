// CCategoryHdr: the "Arranged By:" bar above the grid's column header. It
// shows the column the grid's rows are grouped by and the grid's sort order
// caption with a sort mark; its caption opens a popup (CCategoryMenu) of the
// groupable columns and "None", a click on the order caption flips the
// grouping direction. Created, laid out and deleted by the grid, which it
// reaches through IHeaderGrid. User-interface thread only.
#pragma once
#include "controls/header/FlatHeaderCtrl.h"
#include "controls/header/HeaderGridLink.h"

class CCategoryMenu;

class CCategoryHdr : public CFlatHeaderCtrl {
public:
  explicit CCategoryHdr(IHeaderGrid* grid = nullptr) : m_grid(grid) {}
  void SetGrid(IHeaderGrid* grid) { m_grid = grid; }

  // Sets the grid header's image list, inserts the three items, Refresh(0).
  virtual void InitItems();
  // Reads the arranged-by column and direction again (only the direction
  // and the order caption when directionOnly).
  void Refresh(bool directionOnly);
  // Shows the bar (always, or only while the grid is grouped).
  void UpdateVisibility();
  void SetShowOnlyWhileGrouped(bool on) { m_showOnlyGrouped = on ? 1 : 0; }
  int GetShownState() const { return m_shownState; }
  // Fits the bar to the grid header, then the grid header to the bar.
  void SyncWidths();
  // The popup while it is open (null otherwise).
  HMENU GetOpenMenu() const;

  virtual void DrawMenuItem(DRAWITEMSTRUCT* dis);
  virtual void MeasureMenuItem(MEASUREITEMSTRUCT* mis);

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  bool OnCommand(int id);

private:
  void OpenPopup(POINT pt);
  void CaptionOf(int column, char* buffer, int size, CategoryInfo* info);
  IHeaderGrid* m_grid;
  int m_showOnlyGrouped = 0;
  int m_shownState = 0;
  int m_pressOnDivider = 0;
  CCategoryMenu* m_menu = nullptr;
};
