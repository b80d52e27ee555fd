// The main window's own controls beside the grid: the two drop-down buttons
// that open the views pane and the bid group pane (each pane paints its
// button's face), the status line as an HTML label whose link selects the
// noticed auction, the item box with its cue, and the search box's clear
// button, shown only while there is a search text.
#include "app/program/MainDlg.h"

void CMainDlg::CreateDropDownButtons() {
  // A button that cannot be taken over still opens its pane through the
  // window's command (OnCommand), so the pane is made either way.
  if (m_viewsButton.Subclass(GetDlgItem(IDC_MAIN_VIEWS_BUTTON))) {
    m_viewsButton.AttachPane(&m_viewsPane, 0);
    m_viewsButton.SetToolTipText("Show selected items");
  } else {
    m_viewsPane.CreatePane(this, 0);
  }
  if (m_groupButton.Subclass(GetDlgItem(IDC_MAIN_GROUP_BUTTON))) {
    m_groupTree.SetHostButton(&m_groupButton);
    m_groupButton.AttachPane(&m_groupTree, 0);
    m_groupButton.SetToolTipText("Show selected bid group");
  } else {
    m_groupTree.CreatePane(this, 0);
  }
}

void CMainDlg::CreateStatusAndBoxes() {
  if (m_statusLabel.SubclassDlgItem(m_hWnd, IDC_MAIN_STATUS))
    m_statusLabel.SetAppLinks({{m_grid, WM_GRID_COMMAND, kGridSelectAuction, "MSG_GRID_SELECT_ITEM"}});
  m_itemBox.Subclass(GetDlgItem(IDC_MAIN_ITEM_BOX));
  HWND clear = GetDlgItem(IDC_MAIN_CLEAR_FIND);
  m_searchEdit.ShowClearButton = [clear](bool show) {
    if (clear != nullptr) ::ShowWindow(clear, show ? SW_SHOW : SW_HIDE);
  };
  // The box starts empty: nothing to clear yet.
  if (clear != nullptr) ::ShowWindow(clear, SW_HIDE);
}

bool CMainDlg::IsPaneButton(WORD id) const {
  if (id == IDC_MAIN_VIEWS_BUTTON) return m_viewsButton.m_hWnd != nullptr;
  if (id == IDC_MAIN_GROUP_BUTTON) return m_groupButton.m_hWnd != nullptr;
  return false;
}
