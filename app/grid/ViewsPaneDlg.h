// CViewsPaneDlg: the drop-down pane in which the user picks the grid's view:
// a tree of the 15 views with their live counts (CViewTreeCtrl) and the
// "Auctions only" and "Buy It Now only" check buttons. The pane follows the
// mouse (hot selection), sends the chosen view to its owner as CUiMessage
// code 1 with a ViewRecord and closes; losing the focus puts the committed
// view back and closes it. It also paints the caption of the main window's
// button that opens it. User-interface thread only.
#pragma once
#include <string>

#include "app/grid/ViewTable.h"
#include "controls/lists/BaseTreeCtrl.h"
#include "controls/dialogs/PaneDlg.h"

class CViewsPaneDlg;

class CViewTreeCtrl : public CBaseTreeCtrl {
public:
  // Builds the nodes of the global view list and the tree from them.
  void BuildViewTree(CViewsPaneDlg* pane);
  CViewNode* GetSelectedNode() const;
  HTREEITEM GetCommitted() const { return m_committed; }
  void Commit(HTREEITEM item) { m_committed = item; }
  // The selected view becomes the committed one, goes to the owner (the
  // group cleared with clearGroup) and the pane closes: a click or Enter.
  void CommitSelection(int clearGroup);
  bool IsBuilt() const { return m_built != 0; }

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  CViewsPaneDlg* m_pane = nullptr;
  HTREEITEM m_committed = nullptr;
  int m_built = 0;
};

class CViewsPaneDlg : public CPaneDlg {
public:
  static constexpr const char* kSection = "Views\\View";

  CViewsPaneDlg();
  ~CViewsPaneDlg() override;

  bool CreatePane(CWnd* owner, DWORD flags) override;
  // Shows the pane with its top left corner at a screen point.
  void ShowPaneAtPoint(int x, int y);
  void ShowPaneAt(int left, int top, int right, int bottom) override {
    (void)top;
    (void)right;
    ShowPaneAtPoint(left, bottom);
  }
  // Hides an open pane (its button pressed again); it opens through
  // ShowPaneAt.
  void ShowPane(int show) override {
    if (!show && m_hWnd != nullptr && IsWindowVisible()) ClosePane();
  }
  void DrawButtonFace(const RECT& face, const RECT& item, DRAWITEMSTRUCT* dis) override;
  // Paints the pane button's face: the pane image, the view's image and the
  // caption text.
  void DrawPaneCaption(HDC dc, const RECT& rc, bool pressed);
  // The caption the button shows for the selected view.
  std::string GetCaptionText() const;

  // The owner's answer; 0 (nothing sent) while no view is selected.
  LRESULT SendViewSelection(int group, int clearGroup, int forceGroup);
  void SelectView(int viewId, int apply, int forceGroup);
  // Counts the views over the auctions and writes the texts.
  void UpdateViewCounts(const CObjectList& auctions, const CTime& now);
  void UpdateViewCounts(const CObjectList& auctions);
  void ClosePane() override;
  // Repaints the owner and the button that hosts the pane (its caption).
  void RepaintOwner() const;
  HWND GetHostButton() const { return m_hostButton; }

  CViewTreeCtrl& Tree() { return m_tree; }
  bool AuctionsOnly() const { return IsDlgButtonChecked(1054) == BST_CHECKED; }
  bool BuyItNowOnly() const { return IsDlgButtonChecked(1058) == BST_CHECKED; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  void OnDestroy() override;
  void OnCancel() override { ClosePane(); }
  // Enter anywhere in the pane chooses the highlighted view.
  void OnOK() override { m_tree.CommitSelection(0); }

private:
  void UpdateNodeTexts();

  CViewTreeCtrl m_tree;
  HWND m_hostButton = nullptr;
};
