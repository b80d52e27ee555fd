// CDropDownToolBar: a toolbar whose drop-down buttons open a menu from the
// resources below the button; the menu's commands go to the window the
// button's row names. UI thread only.
#pragma once
#include <vector>
#include "framework/ToolBarCtrl.h"

class CDropDownToolBar : public CToolBar {
public:
  struct DropDownRow {
    UINT buttonId;
    UINT menuId;  // the first popup of this menu resource is shown
    HWND owner;   // receives the menu's commands
  };
  void AddDropDown(UINT buttonId, UINT menuId, HWND owner) { m_rows.push_back({buttonId, menuId, owner}); }
  const std::vector<DropDownRow>& Rows() const { return m_rows; }

  // Shows the row's menu below the button; false when the button has no row
  // or the menu resource is missing.
  bool DropDown(UINT buttonId);

protected:
  bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  std::vector<DropDownRow> m_rows;
};
